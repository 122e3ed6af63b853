// Input scripts: script text to sorted events and error lines.
#include "platform/host/input.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fifo_guard.h"

namespace {

// Turns script text into key events through a temporary file and checks the event table, the
// messages on both output streams and the times at which events are handed out. Load writes the
// text, loads it and returns the error lines, and most tests go through it. The loaded script is
// shared state behind free functions, so the fixture resets it before and after each test. In the
// expected codes a release is the press code with bit 7 set, as 0x4B and 0xCB for left.
struct Event {
    u32 time_ms;
    u8 code;
    bool operator==(const Event&) const = default;
};

// GoogleTest finds this by argument lookup and uses it in failure messages. The cast makes the
// code print as a number, since a u8 would come out as a character.
void PrintTo(const Event& e, std::ostream* os) { *os << "{" << e.time_ms << ", 0x" << std::hex << int(e.code) << "}"; }

struct ScriptCase {
    const char* label;
    std::string text;
    std::vector<Event> events;   // in sorted order
    std::vector<std::string> errors;  // after "velto: <path>:"
};

// Two cases rest on arithmetic. The tap at 4294967290 is released 120 ms later, which passes 2^32
// and leaves 114, so the release sorts between 10 and its own press. In the long line, "100 down a
// " has 11 characters and the filler 244, so the first read ends after 255 and "200 down b" is
// parsed as a line of its own; the filler after the key is ignored.
std::vector<ScriptCase> Cases() {
    return {
        {"down and up", "0 down left\n120 up left\n", {{0, 0x4B}, {120, 0xCB}}, {}},
        {"tap releases 120 ms later", "1500 tap space\n", {{1500, 0x39}, {1620, 0xB9}}, {}},
        {"skipped lines still count", "# comment\n\n\r\n5 down esc\nnonsense\n",
         {{5, 0x01}}, {"5: cannot parse"}},
        {"sorted by time, equal times keep file order",
         "300 down a\n100 down b\n300 down c\n100 up b\n300 down delete\n",
         {{100, 0x30}, {100, 0xB0}, {300, 0x1E}, {300, 0x2E}, {300, 0x53}}, {}},
        {"tap wraps past 2^32 to the front", "4294967290 tap enter\n10 down f10\n",
         {{10, 0x44}, {114, 0x9C}, {4294967290u, 0x1C}}, {}},
        {"largest time", "4294967295 down up\n", {{4294967295u, 0x48}}, {}},
        {"time out of range or negative", "4294967296 down a\n-1 down a\n-0 down a\n99999999999999999999 down a\n",
         {}, {"1: cannot parse", "2: cannot parse", "3: cannot parse", "4: cannot parse"}},
        {"time: optional plus, any leading zeros, digits up to the first non-digit",
         "+5 down a\n  " + std::string(40, '0') + "7 down b\n12x down a\n30down c\n+ down a\n",
         {{5, 0x1E}, {7, 0x30}, {30, 0x2E}},
         {"3: unknown action 'x'", "5: cannot parse"}},
        {"too few fields", "100 down\n", {}, {"1: cannot parse"}},
        {"key judged before action", "10 press nokey\n20 press a\n30 DOWN a\n40 down A\n",
         {}, {"1: unknown key 'nokey'", "2: unknown action 'press'", "3: unknown action 'DOWN'",
              "4: unknown key 'A'"}},
        {"long line reads as two", "100 down a " + std::string(244, 'x') + "200 down b\n",
         {{100, 0x1E}, {200, 0x30}}, {}},
    };
}

class InputScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        input_script_reset();
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/velto-script-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/script.txt";
    }
    void TearDown() override {
        input_script_reset();
        std::filesystem::remove_all(dir_);
    }
    // Loads text as a script; returns standard error's lines.
    std::vector<std::string> Load(const std::string& text) {
        // Mode "w" empties the file, so each call replaces the script of the call before.
        std::FILE* f = std::fopen(path_.c_str(), "w");
        std::fputs(text.c_str(), f);
        // Closing flushes the text to disk, which must happen before the loader opens the same
        // path.
        std::fclose(f);
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        input_script_load(path_.c_str());
        // Kept in a member because only the table test looks at it; the return value is left for
        // the error lines.
        stdout_ = ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < err.size()) {
            const std::size_t end = err.find('\n', start);
            lines.push_back(err.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
    std::string dir_, path_, stdout_;
};

TEST_F(InputScriptTest, ScriptTextBecomesSortedEventsAndErrorLines) {
    for (const ScriptCase& c : Cases()) {
        SCOPED_TRACE(c.label);
        // SetUp runs once for the whole table, so each case has to clear the events of the one
        // before.
        input_script_reset();
        std::vector<std::string> expected_errors;
        // The temporary path is known only at run time, so the cases hold just the line number and
        // message.
        for (const std::string& e : c.errors) expected_errors.push_back("velto: " + path_ + ":" + e);
        EXPECT_EQ(Load(c.text), expected_errors);

        std::vector<Event> events;
        for (int i = 0; i < input_script_event_count(); ++i) {
            const script_event e = input_script_event(i);
            events.push_back({e.time_ms, e.code});
        }
        EXPECT_EQ(events, c.events);
        // A script whose every line was rejected still counts as active; what matters is that the
        // file was read.
        EXPECT_TRUE(input_script_active());
        // The count is of events, not lines, so a single tap reports 2.
        EXPECT_EQ(stdout_, "velto: loaded " + std::to_string(c.events.size()) +
                               " scripted key events from " + path_ + "\n");
    }
}

TEST_F(InputScriptTest, EventsAreHandedOutWhenDue) {
    // Four events in all: the tap adds a press at 120 and a release at 240.
    Load("0 down left\n120 up left\n120 tap z\n");
    EXPECT_FALSE(input_script_finished());
    EXPECT_EQ(input_script_next(0), 0x4B);
    // Each call hands out at most one event, and 0 means that nothing more is due yet, not that
    // the script has ended.
    EXPECT_EQ(input_script_next(0), 0);
    EXPECT_EQ(input_script_next(119), 0);
    EXPECT_EQ(input_script_next(120), 0xCB);
    // Two events share time 120; they come out in file order, one per call with the same clock.
    EXPECT_EQ(input_script_next(120), 0x2C);
    EXPECT_EQ(input_script_next(120), 0);
    EXPECT_FALSE(input_script_finished());
    EXPECT_EQ(input_script_next(240), 0xAC);
    EXPECT_TRUE(input_script_finished());
    EXPECT_EQ(input_script_next(0xFFFFFFFFu), 0);
}

TEST_F(InputScriptTest, TableHoldsAtMost512EventsAndAFullTapKeepsItsPress) {
    std::string text;
    // 511 presses leave one free slot. The tap's press takes it, while its release at 1120 and the
    // later press of c are dropped.
    for (int i = 0; i < 511; ++i) text += std::to_string(i) + " down a\n";
    text += "1000 tap b\n2000 down c\n";
    // Events that do not fit are dropped without an error line.
    EXPECT_TRUE(Load(text).empty());
    ASSERT_EQ(input_script_event_count(), SCRIPT_MAX_EVENTS);
    const script_event last = input_script_event(SCRIPT_MAX_EVENTS - 1);
    EXPECT_EQ(last.time_ms, 1000u);
    EXPECT_EQ(last.code, 0x30);
}

// A named pipe or a folder as the script is refused with a line, never
// waited on.
TEST_F(InputScriptTest, WhatIsNoRegularFileIsRefusedAtOnce) {
    const std::string pipe = dir_ + "/pipe", folder = dir_ + "/folder";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directory(folder);
    for (const std::string& path : {pipe, folder}) {
        SCOPED_TRACE(path);
        std::string log;
        // Opening a pipe for reading normally blocks until a writer appears, and here there is
        // none, so the load runs under a guard.
        EXPECT_TRUE(velto_test::ReturnsWithoutWaitingOn(pipe, [&] {
            ::testing::internal::CaptureStderr();
            input_script_load(path.c_str());
            log = ::testing::internal::GetCapturedStderr();
        })) << "the load waited on the pipe";
        EXPECT_EQ(log, "velto: cannot open input script " + path + " (not a regular file)\n");
        // SetUp cleared the script and neither load may start one, so the loop needs no reset.
        EXPECT_FALSE(input_script_active());
    }
}

TEST_F(InputScriptTest, MissingFileOrNullLoadsNothing) {
    input_script_load(nullptr);
    EXPECT_FALSE(input_script_active());
    const std::string missing = dir_ + "/none.txt";
    ::testing::internal::CaptureStderr();
    input_script_load(missing.c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "velto: cannot open input script " + missing + " (No such file or directory)\n");
    EXPECT_FALSE(input_script_active());
    // Without a loaded script, finished stays false, so a caller waiting for the end of a script
    // does not stop at once.
    EXPECT_FALSE(input_script_finished());

    EXPECT_TRUE(Load("# only a comment\n").empty());
    EXPECT_TRUE(input_script_active());
    // A loaded script without events is finished from the start, unlike the missing file above.
    EXPECT_TRUE(input_script_finished());
}

TEST(KeyNamesTest, NamesMapToXtMakeCodes) {
    // Names must match whole and in lower case: "Esc" and "spacebar" give 0, the answer for an
    // unknown name.
    const struct { const char* name; u8 code; } cases[] = {
        {"esc", 0x01}, {"backspace", 0x0E}, {"enter", 0x1C}, {"lshift", 0x2A}, {"rshift", 0x36},
        {"space", 0x39}, {"f10", 0x44}, {"home", 0x47}, {"pagedown", 0x51}, {"delete", 0x53},
        {"Esc", 0}, {"f11", 0}, {"", 0}, {"spacebar", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(input_xt_from_name(c.name), c.code) << c.name;
}

}  // namespace

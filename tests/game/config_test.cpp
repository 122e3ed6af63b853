// Configuration file: the default file byte for byte, round trips, damaged
// files; the high-score table: insertion, name entry and erasing, checked on
// the screen as text.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "game/engine/draw.h"
#include "game/engine/input.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/music.h"
#include "game/engine/scancodes.h"
#include "game/engine/status_bar.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"
#include "game/frontend/config.h"
#include "game/session/session.h"
#include "game/session/startup.h"
#include "platform/pc/ega.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"
#include "tests/game/font_screen_fixture.h"
#include "tests/game/key_typer.h"
#include "tests/support/ega_decode.h"
#include "tests/support/fifo_guard.h"
#include "tests/support/interrupt_pump.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using velto_test::ReadFile;
using velto_test::WriteFile;

// The six key bytes that open the file, in the order north, south, west, east, jump, bomb, the
// same order Keys() reads them back. The music and sound switch bytes follow them, so score lines
// start at offset 8.
const std::string DEFAULT_KEYS = "\x48\x50\x4B\x4D\x39\x38";

struct Entry {
    u32 score;
    std::string name;
    bool operator==(const Entry&) const = default;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in Entry's namespace;
// a failed table comparison then prints scores and names instead of raw bytes.
void PrintTo(const Entry& e, std::ostream* os) { *os << "{" << e.score << ", \"" << e.name << "\"}"; }

std::vector<Entry> Table() {
    std::vector<Entry> table;
    for (int i = 0; i < HIGH_SCORE_COUNT; i++) table.push_back({highScoreValues[i], highScoreNames[i]});
    return table;
}

// Reads HIGH_SCORE_COUNT entries without checking the vector's size, so a shorter table may not be
// passed. snprintf ends each name with a zero and cuts it to HIGH_SCORE_NAME_SIZE - 1 characters.
void SetTable(const std::vector<Entry>& table) {
    for (int i = 0; i < HIGH_SCORE_COUNT; i++) {
        highScoreValues[i] = table[i].score;
        std::snprintf(highScoreNames[i], HIGH_SCORE_NAME_SIZE, "%s", table[i].name.c_str());
    }
}

// What a load gives when the file is absent or shorter than its eight header bytes. The same ten
// rows are spelled out as bytes in the golden string of the default-file test, so the two change
// together.
std::vector<Entry> DefaultTable() {
    return {{1000000, "NOVA"}, {900000, "QUASAR"}, {800000, "COMET"}, {700000, "ORBIT"}, {600000, "NEBULA"},
            {500000, "PULSAR"}, {400000, "ZENITH"}, {300000, "METEOR"}, {200000, "PHOTON"}, {0, ""}};
}

// The table after erasing, and also the base for a file with too few score lines: rows it does not
// supply are 0 and empty, not the defaults.
std::vector<Entry> EmptyTable() { return std::vector<Entry>(HIGH_SCORE_COUNT, Entry{0, ""}); }

// The names in a folder, sorted.
std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order; sorting makes the result comparable with a literal
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// Built from a list of characters and not from a C string, so a key code of 0 stays in the result
// as one of its six bytes.
std::string Keys() {
    return {static_cast<char>(scancodeNorth), static_cast<char>(scancodeSouth), static_cast<char>(scancodeWest),
            static_cast<char>(scancodeEast),  static_cast<char>(scancodeJump),  static_cast<char>(scancodeBomb)};
}

class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders.
        dir_ = fs::temp_directory_path() / ("velto-config-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Only the path is set here; no file exists until a test writes or saves one.
        path_ = (dir_ / CONFIG_FILE_NAME).string();
        ResetMarked();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Fresh globals with both switches at 7, neither default nor a byte a
    // saved file holds, so that after a load they show what the load set.
    static void ResetMarked() {
        ResetConfigGlobals();
        // The marks come after the reset, so nothing the reset does to the switches can replace
        // them.
        isMusicEnabled = 7;
        isSoundEnabled = 7;
    }
    // Loads path_ over freshly marked globals.
    void LoadFresh() const {
        ResetMarked();
        LoadConfigurationData(path_.c_str());
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(ConfigFileTest, MissingFileGivesDefaultsAndTheDefaultFileIsExact) {
    // With no file at the path the load fills in every default, and the save then writes exactly
    // those.
    LoadConfigurationData(path_.c_str());
    SaveConfigurationData(path_.c_str());
    // The switch bytes stand in a literal of their own: a hex escape takes every hex digit that
    // follows, so "\x01" directly before "1000000" would swallow the digits. The last line keeps
    // its separator although its name is empty.
    const std::string golden = DEFAULT_KEYS + "\x01\x01"
        "1000000 NOVA\n900000 QUASAR\n800000 COMET\n700000 ORBIT\n600000 NEBULA\n"
        "500000 PULSAR\n400000 ZENITH\n300000 METEOR\n200000 PHOTON\n0 \n";
    EXPECT_EQ(ReadFile(path_), golden);
    // The save leaves nothing beside the file, such as a temporary one.
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{CONFIG_FILE_NAME});
}

TEST_F(ConfigFileTest, WrittenFileReadsBackTheSameValues) {
    struct Case {
        const char* name;
        std::string keys;
        u16 music, sound;
        std::vector<Entry> table;
    };
    // Covers the largest u32, a name of 14 characters, spaces inside and around a name,
    // punctuation, equal scores, a score without a name and a name with score 0. "  SPACED  "
    // comes back whole, so only the first space after the score separates.
    std::vector<Entry> mixed = {{4294967295u, "ABCDEFGHIJKLMN"}, {123456, "TWO WORDS"}, {1000, ""},
                                {999, "-=;\",.?"},          {5, "A"},               {5, "B"},
                                {4, "  SPACED  "},          {1, "Z"},               {0, ""},
                                {0, "LAST"}};
    const Case cases[] = {
        {"defaults", DEFAULT_KEYS, 1, 1, EmptyTable()},
        {"keys and switches changed", "\x11\x1F\x1E\x20\x1D\x2A", 0, 0, mixed},
        {"music off only", "\x02\x03\x04\x05\x3B\x44", 0, 1, mixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scancodeNorth = static_cast<u8>(c.keys[0]);
        scancodeSouth = static_cast<u8>(c.keys[1]);
        scancodeWest = static_cast<u8>(c.keys[2]);
        scancodeEast = static_cast<u8>(c.keys[3]);
        scancodeJump = static_cast<u8>(c.keys[4]);
        scancodeBomb = static_cast<u8>(c.keys[5]);
        isMusicEnabled = c.music;
        isSoundEnabled = c.sound;
        SetTable(c.table);
        SaveConfigurationData(path_.c_str());

        // Between save and load the switches are set to 7, so matching values below must have come
        // through the file.
        LoadFresh();
        EXPECT_EQ(Keys(), c.keys);
        EXPECT_EQ(isMusicEnabled, c.music);
        EXPECT_EQ(isSoundEnabled.load(), c.sound);
        EXPECT_EQ(Table(), c.table);
    }
}

// Fewer than eight bytes count as no configuration: keys, switches and table are all defaults.
// From eight bytes on the header is used, each key is judged by itself, and score lines fill the
// table from the top with zeros below. A line that cannot be read spoils its own row and not the
// ones after it.
TEST_F(ConfigFileTest, DamagedFiles) {
    struct Case {
        const char* name;
        const char* bytes;  // null: no file
        // The length is given separately because the contents may hold zero bytes, where a C
        // string would end.
        size_t size;
        std::string keys;
        u16 music, sound;
        std::vector<Entry> expectFirst;  // the first entries; null table: the default table
        bool defaultTable = false;       // the rest are 0 and empty, or the whole table is the default
    };
    // Music on and sound off, so swapped switch bytes would show. The explicit length 2 keeps the
    // zero byte, at which the plain constructor would stop.
    const std::string header = DEFAULT_KEYS + std::string("\x01\x00", 2);
    // The middle line still takes its row, as 0 and empty, so "500 C" lands in the third row and
    // does not move up.
    const std::string notNumber = header + "1000 A\nxyz B\n500 C\n";
    // Without a space the score still counts and the name is empty.
    const std::string noSeparator = header + "1000\n2000 B\n";
    // The name is cut to 15 characters, A to O; the rest of the line is dropped, so the next row
    // reads 2000 B and not the leftover letters.
    const std::string longName = header + "1000 ABCDEFGHIJKLMNOPQRST\n2000 B\n";
    // The carriage return does not become part of a name, and the blank line takes no row: 3000 C
    // is third, not fourth.
    const std::string crlf = header + "1000 A\r\n2000 B\r\n\r\n3000 C\r\n";
    // The literals are split because "001B" and "C" are hex digits that the escapes before them
    // would absorb. The bytes FB, 01, 7F and FE are dropped and the printable ones around them
    // stay, giving "A001B" and "C".
    const std::string escape = header + "1000 A\xFB" "001B\n2000 \x01\x7F" "C\xFE\n";
    // The second and third keys, FF and 5A (90), lie past the key-name table and take their own
    // defaults, 50 and 4B. 55 (85) and 00 are inside it and stay. The switches are reversed
    // against the header above: music off, sound on.
    const std::string badKeys = std::string("\x48\xFF\x5A\x55\x00\x38", 6) + std::string("\x00\x01", 2) + "7 X\n";
    const std::string shortFile = "\x11\x1F\x1E\x20\x1D";
    // The last line has no line end and is still read as 2000 B.
    const std::string emptyName = header + "1000 \n2000 B";
    // The constructor stops at the zero, so the string holds six characters; the case passes a
    // size of 7, and its seventh byte is the string's own terminating zero.
    const std::string sevenBytes = "\x11\x1F\x1E\x20\x1D\x2A\x00";
    // Exactly eight bytes, the shortest file that is accepted: its keys and switches apply and the
    // table is empty instead of the default.
    const std::string headerOnly = "\x11\x1F\x1E\x20\x1D\x2A" + std::string("\x00\x00", 2);
    // Both switches come out as 1, though neither byte is 0 or 1.
    const std::string badSwitches = DEFAULT_KEYS + "\x02\xFF" + "5 E\n";
    // A score of 0 with an empty name reads the same with its separator and without it.
    const std::string erasedLines = header + "0 \n0 \n0\n";
    const std::string threeLines = header + "1000 A\n900 B\n800 C\n";
    const Case cases[] = {
        {"missing", nullptr, 0, DEFAULT_KEYS, 1, 1, {}, true},
        {"empty", "", 0, DEFAULT_KEYS, 1, 1, {}, true},
        {"five bytes", shortFile.data(), 5, DEFAULT_KEYS, 1, 1, {}, true},
        {"seven bytes", sevenBytes.data(), 7, DEFAULT_KEYS, 1, 1, {}, true},
        {"the eight bytes alone", headerOnly.data(), 8, "\x11\x1F\x1E\x20\x1D\x2A", 0, 0, {}},
        {"three score lines", threeLines.data(), threeLines.size(), DEFAULT_KEYS, 1, 0,
         {{1000, "A"}, {900, "B"}, {800, "C"}}},
        {"switch bytes other than 0 and 1", badSwitches.data(), badSwitches.size(), DEFAULT_KEYS, 1, 1, {{5, "E"}}},
        {"erased lines", erasedLines.data(), erasedLines.size(), DEFAULT_KEYS, 1, 0, {{0, ""}, {0, ""}, {0, ""}}},
        {"score that is not a number", notNumber.data(), notNumber.size(), DEFAULT_KEYS, 1, 0,
         {{1000, "A"}, {0, ""}, {500, "C"}}},
        {"no separator", noSeparator.data(), noSeparator.size(), DEFAULT_KEYS, 1, 0, {{1000, ""}, {2000, "B"}}},
        {"name of 20 characters", longName.data(), longName.size(), DEFAULT_KEYS, 1, 0,
         {{1000, "ABCDEFGHIJKLMNO"}, {2000, "B"}}},
        {"CRLF line ends", crlf.data(), crlf.size(), DEFAULT_KEYS, 1, 0, {{1000, "A"}, {2000, "B"}, {3000, "C"}}},
        {"bytes outside text in names", escape.data(), escape.size(), DEFAULT_KEYS, 1, 0,
         {{1000, "A001B"}, {2000, "C"}}},
        {"key codes past the key-name table", badKeys.data(), badKeys.size(), std::string("\x48\x50\x4B\x55\x00\x38", 6),
         0, 1, {{7, "X"}}},
        {"name missing after the separator", emptyName.data(), emptyName.size(), DEFAULT_KEYS, 1, 0,
         {{1000, ""}, {2000, "B"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path_);
        // The "empty" case has a non-null pointer and size 0, so it does create a file; only
        // "missing" leaves the path bare.
        if (c.bytes) WriteFile(path_, std::string(c.bytes, c.size));
        // A table left by an earlier load must not show through.
        SetTable(DefaultTable());
        LoadFresh();
        // The same file is loaded a second time over different leftovers, and the checks below see
        // the result of this second load.
        SetTable(std::vector<Entry>(HIGH_SCORE_COUNT, Entry{12345, "STALE"}));
        LoadFresh();
        EXPECT_EQ(Keys(), c.keys);
        EXPECT_EQ(isMusicEnabled, c.music);
        EXPECT_EQ(isSoundEnabled.load(), c.sound);
        std::vector<Entry> expected = c.defaultTable ? DefaultTable() : EmptyTable();
        // For the default-table cases expectFirst is empty and the copy changes nothing; otherwise
        // it overwrites the top rows of the empty table.
        std::copy(c.expectFirst.begin(), c.expectFirst.end(), expected.begin());
        EXPECT_EQ(Table(), expected);
    }
}

// A file that is there but cannot be opened or read, or is no regular file
// (a folder, a named pipe, a link to one, a link loop; none needs root): one
// line naming it and the reason, every default without waiting on a pipe,
// and after the exit-time write the thing at the name is what it was: the
// same node, its kind, a folder's file with its bytes, a link with its
// target. Another load of a readable file writes again.
TEST_F(ConfigFileTest, UnreadableFileIsNeverReplaced) {
    using enum velto_test::NotAFile;
    struct Case {
        const char* name;
        velto_test::NotAFile kind;
        std::string reason;
    };
    // The first three are recognised by their kind. The link loop cannot be resolved to any node,
    // so its reason is the system's text for ELOOP.
    const Case cases[] = {
        {"folder", FOLDER, "not a regular file"},
        {"named pipe", FIFO, "not a regular file"},
        {"link to a named pipe", LINK_TO_FIFO, "not a regular file"},
        {"link loop", LINK_LOOP, std::strerror(ELOOP)},
    };
    const fs::path pipe = dir_ / "pipe";
    const fs::path kept = fs::path(path_) / "kept";
    const std::string keptBytes = std::string("\x11\x22\x33\x44\x55\x66\x01\x00", 8) + "5 BYTES\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all and not remove, since the folder case leaves a folder with a file in it.
        fs::remove_all(path_);
        fs::remove_all(pipe);
        ASSERT_TRUE(velto_test::MakeNotAFile(path_, c.kind, pipe));
        if (c.kind == FOLDER) WriteFile(kept, keptBytes);
        // The node whose identity is compared before and after. For a link to a pipe that is the
        // pipe itself; the link is checked by its target further down.
        const fs::path node = c.kind == LINK_TO_FIFO ? pipe : fs::path(path_);
        struct stat before;
        // lstat does not follow links, so it also works on the link loop, where stat would fail.
        ASSERT_EQ(lstat(node.c_str(), &before), 0);
        // The pipe a blocking open would hang on: the one at path_ in the pipe case, otherwise the
        // name beside it.
        const std::string fifo = c.kind == FIFO ? path_ : pipe.string();

        SetTable(EmptyTable());
        std::string log;
        EXPECT_TRUE(velto_test::ReturnsWithoutWaitingOn(fifo, [&] {
            // Capturing inside the guarded call keeps the log to what the load itself prints.
            testing::internal::CaptureStderr();
            LoadFresh();
            log = testing::internal::GetCapturedStderr();
        })) << "the load waited on the pipe";
        EXPECT_EQ(log, "velto: cannot read " + path_ + " (" + c.reason + ")\n");
        EXPECT_EQ(Keys(), DEFAULT_KEYS);
        EXPECT_EQ(Table(), DefaultTable());

        testing::internal::CaptureStderr();
        // The save depends on the load before it: after a failed read it writes nothing and says
        // so, which protects settings that could not be seen.
        SaveConfigurationData(path_.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "velto: " + path_ + " is left as it was, since it could not be read at start\n");
        struct stat after;
        ASSERT_EQ(lstat(node.c_str(), &after), 0);
        // An equal inode shows the node was not replaced by a new one of the same kind; st_mode
        // covers both its type and its permissions.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (c.kind == FOLDER) {
            EXPECT_EQ(ReadFile(kept), keptBytes);
        }
        if (c.kind == LINK_TO_FIFO || c.kind == LINK_LOOP) {
            // The looping link points to its own file name, the other one to the pipe by its name
            // relative to the folder.
            EXPECT_EQ(fs::read_symlink(path_), c.kind == LINK_LOOP ? fs::path(CONFIG_FILE_NAME) : pipe.filename());
        }
        for (const auto& entry : fs::directory_iterator(dir_)) {
            EXPECT_EQ(entry.path().filename().string().find(".velto-tmp~"), std::string::npos) << entry.path();
        }
    }
    // With the path cleared, a fresh load finds no file, which is no failed read, so the save
    // after it is allowed again and makes a regular file.
    fs::remove_all(path_);
    fs::remove_all(pipe);
    LoadFresh();
    SaveConfigurationData(path_.c_str());
    EXPECT_TRUE(fs::is_regular_file(path_));
}

// Codes inside the key-name table stay, also those whose names are empty
// (85, 86, 89); from 90 on, past the table, a key takes its default.
TEST_F(ConfigFileTest, KeyCodesBelowNinetyStay) {
    struct Case {
        int code;
        bool kept;
    };
    const Case cases[] = {{0x00, true}, {0x01, true},  {84, true},  {85, true},   {86, true},
                          {87, true},   {88, true},    {89, true},  {90, false},  {91, false},
                          {0x7F, false}, {0x80, false}, {0xC8, false}, {0xFF, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const char code = static_cast<char>(c.code);
        // All six keys get the same code, so one load tests the limit for each of them. Eight
        // bytes in all is the least that is not treated as a damaged file.
        WriteFile(path_, std::string(6, code) + std::string("\x01\x01", 2));
        LoadFresh();
        const std::string expected = c.kept ? std::string(6, code) : DEFAULT_KEYS;
        EXPECT_EQ(Keys(), expected);
    }
}

TEST_F(ConfigFileTest, FailedWriteKeepsTheOldFile) {
    WriteFile(path_, "old configuration");
    // Loading from an absent path sets the defaults without reading the old contents, and leaves
    // the save permitted.
    LoadConfigurationData((dir_ / "absent").string().c_str());
    // Writes past 200 bytes fail (with EFBIG), as on a full disk; the table
    // takes 268 (the line on standard error, captured in a file, fits).
    SetTable(std::vector<Entry>(HIGH_SCORE_COUNT, Entry{4294967295u, "FOURTEEN CHARS"}));
    // The 268 bytes are the 8 of the header and ten lines of 26: ten digits, a space, 14
    // characters and a line end. The limit of 200 is thus hit in the middle of the table.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered; with the hard limit untouched, an ordinary process may raise
    // it back.
    small.rlim_cur = 200;
    // By default SIGXFSZ ends the process. Ignored, it lets the write return EFBIG, which the save
    // can report.
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    testing::internal::CaptureStderr();
    SaveConfigurationData(path_.c_str());
    std::string errors = testing::internal::GetCapturedStderr();
    // The limit and the handler are restored before the first check, so the test's own output is
    // not held to 200 bytes.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(ReadFile(path_), "old configuration");
    EXPECT_EQ(errors, std::string("velto: ") + CONFIG_FILE_NAME + " was not saved (" + std::strerror(EFBIG) +
                          "); the old file is kept: " + path_ + "\n");
    // The partly written data is gone too, not just kept out of the old file.
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{CONFIG_FILE_NAME});

    testing::internal::CaptureStderr();
    SaveConfigurationData((dir_ / "no-such-folder" / CONFIG_FILE_NAME).string().c_str());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("velto: "), std::string::npos);
}

TEST_F(ConfigFileTest, SaveReplacesTheOldFile) {
    WriteFile(path_, "old configuration, longer than nothing");
    LoadConfigurationData((dir_ / "absent").string().c_str());
    // One value differs from the defaults, so the file shows the current globals were written.
    highScoreValues[0] = 77;
    testing::internal::CaptureStderr();
    SaveConfigurationData(path_.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Sixteen characters are the six keys, two switches and the eight of "77 NOVA" with its line
    // end.
    EXPECT_EQ(ReadFile(path_).substr(0, 16), DEFAULT_KEYS + "\x01\x01" + "77 NOVA\n");
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{CONFIG_FILE_NAME});
}

// A folder at the file's path is no file to replace: it keeps what it
// holds, nothing is left beside it, and the line names it.
TEST_F(ConfigFileTest, FolderAtThePathIsLeftAsItIs) {
    // The load used another path and did not fail, so it is the save itself that refuses the
    // folder, with a different message from the one after an unreadable file.
    LoadConfigurationData((dir_ / "absent").string().c_str());
    fs::create_directories(path_);
    WriteFile(fs::path(path_) / "old", "old configuration");

    testing::internal::CaptureStderr();
    SaveConfigurationData(path_.c_str());
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadFile(fs::path(path_) / "old"), "old configuration");
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{CONFIG_FILE_NAME});
    EXPECT_EQ(errors, std::string("velto: ") + CONFIG_FILE_NAME +
                          " was not saved (not a regular file); it is left as it was: " + path_ + "\n");
}

// ---- High scores on the screen ----------------------------------------------

class HighScoreTest : public FontScreenTest {
protected:
    void SetUp() override {
        FontScreenTest::SetUp();
        ResetTimerGlobals();
        ResetMusicGlobals();
        ResetInputGlobals();
        ResetStatusBarGlobals();
        ResetSessionGlobals();
        ResetConfigGlobals();
        // Interrupts are off while the vector changes, so no key interrupt arrives during the
        // exchange. Vector 9 is the PC's keyboard interrupt.
        disable();
        setvect(9, KeyboardInterruptService);
        enable();
        lastScancode = 0x80;  // no key held: the first wait wants a press
        StartAdLib();
        // Printable characters by their glyphs (letters win the glyphs they share).
        for (int c = 32; c <= 126; c++) {
            const u8* glyph = FontGlyph(static_cast<u8>(c));
            // The glyph is laid over a plain cell of colour 0, and the decoder later looks up the
            // finished cell to find its character. Characters without a glyph are left out.
            if (glyph) dict_.add(ega_cell_from_masked_tile(glyph, ega_uniform_cell(0)), static_cast<char>(c));
        }
        // Ten different scores in falling order, so each row can be told apart and 100 is the
        // score to beat.
        SetTable({{1000, "ANNA"}, {900, "BO"}, {800, "CY"}, {700, "DEE"}, {600, "EVE"},
                  {500, "FAY"}, {400, "GUS"}, {300, "HAL"}, {200, "IDA"}, {100, "JO"}});
    }
    void TearDown() override {
        // Stops what StartAdLib began in SetUp, before the base fixture is taken down.
        StopAdLib();
        FontScreenTest::TearDown();
    }

    // Row `row` of page 0 from column `col`, `n` cells, unknown cells as '?'.
    std::string TextAt(int col, int row, int n) const {
        return ega_screen_text(ega_decode_screen(0), dict_)[row].substr(col, n);
    }
    // The table as shown: rank, score and name per row. The score is read
    // as its whole field, columns 10 to 17 and the cell after it, blank
    // cells reading '?' as after a name, so that a 0 never passes for the
    // end of a larger number.
    void ExpectShownTable(const std::vector<Entry>& table) const {
        for (int i = 0; i < HIGH_SCORE_COUNT; i++) {
            std::string rank = std::to_string(i + 1) + ".";
            std::string score = std::to_string(table[i].score);
            int row = i + 5;
            EXPECT_EQ(TextAt(10 - static_cast<int>(rank.size()), row, static_cast<int>(rank.size())), rank);
            EXPECT_EQ(TextAt(10, row, 9), std::string(8 - score.size(), '?') + score + "?") << "row " << row;
            std::string name = table[i].name;
            EXPECT_EQ(TextAt(19, row, static_cast<int>(name.size()) + 1), name + "?") << "row " << row;
        }
    }

    EgaCellDictionary dict_;
};

// A score enters only above a strictly smaller one: 800 goes below the 800 already in third place,
// to index 3, and 100 does not displace the tenth.
TEST_F(HighScoreTest, ScoresEnterByTheInsertionRule) {
    const std::vector<Entry> before = Table();
    struct Case {
        const char* name;
        u32 score;
        int rank;  // -1: does not enter
    };
    const Case cases[] = {
        {"equal to the tenth", 100, -1}, {"above the tenth", 150, 9}, {"equal to the third", 800, 3},
        {"zero", 0, -1},                 {"above the top", 5000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTable(before);
        gameScore = c.score;
        std::vector<u8> keys;
        // Name keys are queued only when a name is asked for; otherwise the first of them would be
        // the key that leaves the table.
        if (c.rank >= 0) keys = {SCANCODE_A, SCANCODE_B, SCANCODE_ENTER};
        keys.push_back(SCANCODE_ESC);  // leaves the table
        {
            // The block ends the typer and then the pump, in reverse order of their making, before
            // the table and the screen are examined.
            InterruptPump pump(8, 0);
            KeyTyper typer(keys);
            CheckHighScoreAndShow();
        }
        std::vector<Entry> expected = before;
        if (c.rank >= 0) {
            // Rows from the rank on move down by one and the old tenth drops out.
            expected.insert(expected.begin() + c.rank, Entry{c.score, "AB"});
            expected.pop_back();
        }
        EXPECT_EQ(Table(), expected);
        ExpectShownTable(expected);
        EXPECT_EQ(TextAt(14, 3, 12), "Hall of Fame");
        EXPECT_EQ(TextAt(9, 16, 23), "Press 'F10' to erase or");
        EXPECT_EQ(TextAt(9, 17, 22), "any other key to exit.");
    }
}

TEST_F(HighScoreTest, NameEntryTakesFourteenCharactersAndEscLeavesItEmpty) {
    struct Case {
        const char* name;
        std::vector<u8> keys;
        std::string stored;
    };
    std::vector<u8> sixteen(16, SCANCODE_A);
    // Fifteen As and then a B: with 14 As stored, the surplus keys neither extend the name nor
    // overwrite its last character.
    sixteen[15] = SCANCODE_B;
    sixteen.push_back(SCANCODE_ENTER);
    const Case cases[] = {
        {"Esc after typing", {SCANCODE_A, SCANCODE_B, SCANCODE_ESC}, ""},
        {"sixteen keys", sixteen, std::string(14, 'A')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTable({{1000, "ANNA"}, {900, "BO"}, {800, "CY"}, {700, "DEE"}, {600, "EVE"},
                  {500, "FAY"}, {400, "GUS"}, {300, "HAL"}, {200, "IDA"}, {100, "JO"}});
        gameScore = 2000;
        std::vector<u8> keys = c.keys;
        // The added Esc leaves the table. In the first case the Esc before it has only ended the
        // name entry.
        keys.push_back(SCANCODE_ESC);
        {
            InterruptPump pump(8, 0);
            KeyTyper typer(keys);
            CheckHighScoreAndShow();
        }
        // The score keeps its place even when Esc leaves the name empty.
        EXPECT_EQ(highScoreValues[0], 2000u);
        EXPECT_EQ(std::string(highScoreNames[0]), c.stored);
        EXPECT_EQ(TextAt(19, 5, 15), c.stored + std::string(15 - c.stored.size(), '?'));
    }
}

TEST_F(HighScoreTest, F10ThenYErasesAndAnotherKeyKeeps) {
    const std::vector<Entry> before = Table();
    {
        InterruptPump pump(8, 0);
        // Any key but Y at the question keeps the table; N stands for them here, and Esc then
        // leaves the screen.
        KeyTyper typer({SCANCODE_F10, SCANCODE_N, SCANCODE_ESC});
        ShowHighScoreTable();
    }
    EXPECT_EQ(Table(), before);
    ExpectShownTable(before);

    {
        InterruptPump pump(8, 0);
        KeyTyper typer({SCANCODE_F10, SCANCODE_Y, SCANCODE_ESC});
        ShowHighScoreTable();
    }
    EXPECT_EQ(Table(), EmptyTable());
    ExpectShownTable(EmptyTable());

    // An erased table takes any positive score at the top.
    gameScore = 1;
    {
        InterruptPump pump(8, 0);
        KeyTyper typer({SCANCODE_A, SCANCODE_ENTER, SCANCODE_ESC});
        CheckHighScoreAndShow();
    }
    EXPECT_EQ(highScoreValues[0], 1u);
    EXPECT_EQ(std::string(highScoreNames[0]), "A");
}

TEST_F(HighScoreTest, FadesOnlyOutsideAGame) {
    const std::vector<Entry> before = Table();
    struct Case {
        const char* name;
        u16 inGame;
        bool fadedIn;
    };
    const Case cases[] = {{"from the menu", 0, true}, {"from the help menu of a game", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        isInGame = c.inGame;
        // All registers start at 0, so a standard palette afterwards can only come from a fade-in.
        for (u8 i = 0; i < 16; i++) SetPaletteRegister(i, 0);
        {
            InterruptPump pump(8, 0);
            KeyTyper typer({SCANCODE_F10, SCANCODE_N, SCANCODE_ESC});
            ShowHighScoreTable();
        }
        for (int i = 0; i < 16; i++) {
            // The standard EGA palette holds 0 to 7 in its first eight registers and 16 to 23 in
            // the rest: register 8 holds 16.
            const int standard = i < 8 ? i : i + 8;
            EXPECT_EQ(ega_get_palette_register(i), c.fadedIn ? standard : 0) << "register " << i;
        }
        EXPECT_EQ(Table(), before);
        ExpectShownTable(before);
    }
}

// A configuration cut inside its table: its lines first, best first as the
// file holds them, and zeros below, so a new score ranks by the rule.
TEST_F(HighScoreTest, ConfigurationWithThreeLinesShowsThemAndZerosBelow) {
    const fs::path file = fs::temp_directory_path() / ("velto-three-lines-" + std::to_string(getpid()));
    WriteFile(file, DEFAULT_KEYS + "\x01\x01" + "1000 A\n900 B\n800 C\n");
    LoadConfigurationData(file.c_str());
    // Removed before any check, since this fixture has no folder of its own to clean up.
    fs::remove(file);
    std::vector<Entry> expected = EmptyTable();
    expected[0] = {1000, "A"};
    expected[1] = {900, "B"};
    expected[2] = {800, "C"};
    {
        InterruptPump pump(8, 0);
        KeyTyper typer({SCANCODE_ESC});
        ShowHighScoreTable();
    }
    ExpectShownTable(expected);

    gameScore = 5000;
    {
        InterruptPump pump(8, 0);
        KeyTyper typer({SCANCODE_D, SCANCODE_ENTER, SCANCODE_ESC});
        CheckHighScoreAndShow();
    }
    // The new score takes the top, the three lines move down, and one of the zero rows falls off
    // the end.
    expected.insert(expected.begin(), Entry{5000, "D"});
    expected.pop_back();
    ExpectShownTable(expected);
}

TEST_F(HighScoreTest, NamesAreShownAsTextOnly) {
    // A name that slipped past the reader with an escape byte in it.
    std::snprintf(highScoreNames[0], HIGH_SCORE_NAME_SIZE, "A\xFB" "001B");
    {
        InterruptPump pump(8, 0);
        KeyTyper typer({SCANCODE_ESC});
        ShowHighScoreTable();
    }
    // The display skips the FB byte and shows the digits after it as plain text: five characters,
    // then a blank cell.
    EXPECT_EQ(TextAt(19, 5, 6), "A001B?");
}

}  // namespace

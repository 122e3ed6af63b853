// The in-game and developer dialogs read back from the screen as one table
// (the state before, the rows after, the spinner cell of the key wait), and
// the music they stop and start, read from the OPL2 register log.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/engine/input.h"
#include "game/engine/music.h"
#include "game/engine/scancodes.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"
#include "game/frontend/menus.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/player_contact.h"
#include "game/session/debug_dialogs.h"
#include "game/session/startup.h"
#include "tests/game/font_screen_fixture.h"
#include "tests/game/spinner_typer.h"
#include "tests/game/ui_screen.h"
#include "tests/support/interrupt_pump.h"
#include "tests/support/wait_watch.h"

namespace {

// One expected piece of text: its first character belongs in cell (col, row) and the rest run to
// the right on the same row.
struct Line {
    int col, row;
    std::string text;
};

// The cell (col, row) is skipped: the spinner drew over it and blanked it.
std::string Mismatch(const std::vector<std::string>& screen, const std::vector<Line>& lines, SpinnerCell skip) {
    // Only the cells named by `lines` are compared, so other text on the screen goes unnoticed.
    // The first difference is returned with its whole row for the failure message, and an empty
    // string means a match. Nothing checks bounds here: each line has to fit on the screen.
    for (const Line& l : lines)
        for (std::size_t i = 0; i < l.text.size(); ++i) {
            const int col = l.col + static_cast<int>(i);
            if (col == skip.col && l.row == skip.row) continue;
            if (screen[l.row][col] != l.text[i])
                return "row " + std::to_string(l.row) + " col " + std::to_string(col) + ": \"" + screen[l.row] + "\"";
        }
    return "";
}

// A text centred on the screen as the frames centre their title and bottom text.
Line Centred(int row, const std::string& text) { return {20 - static_cast<int>(text.size()) / 2, row, text}; }

// Gives each test reset globals, a prepared screen and a started AdLib. TearDown stops the AdLib
// first, then resets the same globals in the reverse order of SetUp.
class DialogsTest : public FontScreenTest {
protected:
    void SetUp() override {
        FontScreenTest::SetUp();
        ResetTimerGlobals();
        ResetMusicGlobals();
        ResetInputGlobals();
        ResetPlayerContactGlobals();
        ResetActorGlobals();
        PrepareScreen();
        lastScancode = 0x80;  // no key held
        StartAdLib();
    }
    void TearDown() override {
        StopAdLib();
        // Start-up's own reset would free the buffers, the font among them.
        totalMemFreeBefore = totalMemFreeAfter = 0;
        ResetActorGlobals();
        ResetPlayerContactGlobals();
        ResetInputGlobals();
        ResetMusicGlobals();
        ResetTimerGlobals();
        FontScreenTest::TearDown();
    }
};

// ---- The boxes ----------------------------------------------------------------

TEST_F(DialogsTest, DialogBoxesShowTheirStateAndWaitAtTheirSpinner) {
    // `before` sets the globals the dialog reads, `dialog` blocks until its key arrives, and
    // `after` checks the globals it leaves. `top`, `rows` and `cols` describe the frame; its left
    // column follows from `cols`, because the boxes are centred.
    struct Case {
        const char* name;
        std::function<void()> before;
        std::function<void()> dialog;
        int top, rows, cols;
        std::vector<Line> lines;
        SpinnerCell spinner;
        std::function<bool()> after;
    };
    // "Game Paused." has 12 characters, so Centred puts it at column 20 - 6 = 14; the 14
    // characters of "Press ANY key." start at column 13.
    const std::vector<Line> pauseLines = {Centred(3, "Game Paused."), Centred(4, "Press ANY key.")};
    const Case cases[] = {
        {"sound off -> on", [] { isSoundEnabled = 0; }, ToggleSound, 2, 4, 24,
         {Centred(3, "Sound Toggle"), Centred(4, "The sound is now ON!")}, {30, 4}, [] { return isSoundEnabled == 1; }},
        {"sound on -> off", [] { isSoundEnabled = 1; }, ToggleSound, 2, 4, 24,
         {Centred(3, "Sound Toggle"), Centred(4, "The sound is now OFF!")}, {30, 4}, [] { return isSoundEnabled == 0; }},
        {"sound byte 2 -> off", [] { isSoundEnabled = 2; }, ToggleSound, 2, 4, 24,
         {Centred(4, "The sound is now OFF!")}, {30, 4}, [] { return isSoundEnabled == 0; }},
        {"music off -> on", [] { isMusicEnabled = 0; }, ToggleMusic, 2, 4, 24,
         {Centred(3, "Music Toggle"), Centred(4, "The music is now ON!")}, {30, 4}, [] { return isMusicEnabled == 1; }},
        {"music on -> off", [] { isMusicEnabled = 1; }, ToggleMusic, 2, 4, 24,
         {Centred(3, "Music Toggle"), Centred(4, "The music is now OFF!")}, {30, 4}, [] { return isMusicEnabled == 0; }},
        // Configuration bytes past the file's end load as 0xFFFF; 2 is any other byte.
        {"music byte 2 -> off", [] { isMusicEnabled = 2; }, ToggleMusic, 2, 4, 24,
         {Centred(4, "The music is now OFF!")}, {30, 4}, [] { return isMusicEnabled == 0; }},
        {"music 0xFFFF -> off", [] { isMusicEnabled = 0xFFFF; }, ToggleMusic, 2, 4, 24,
         {Centred(4, "The music is now OFF!")}, {30, 4}, [] { return isMusicEnabled == 0; }},
        {"god off -> on", [] { isGodMode = 0; }, ToggleGodMode, 2, 4, 28,
         {Centred(3, "God Toggle"), Centred(4, "The god mode is now ON!")}, {32, 4}, [] { return isGodMode == 1; }},
        {"god on -> off", [] { isGodMode = 1; }, ToggleGodMode, 2, 4, 28,
         {Centred(3, "God Toggle"), Centred(4, "The god mode is now OFF!")}, {32, 4}, [] { return isGodMode == 0; }},
        {"pause, music on", [] { isMusicEnabled = 1; }, ShowPauseMessage, 2, 4, 18, pauseLines, {27, 4},
         [] { return isMusicEnabled == 1; }},
        {"pause, music off", [] { isMusicEnabled = 0; }, ShowPauseMessage, 2, 4, 18, pauseLines, {27, 4},
         [] { return isMusicEnabled == 0; }},
        {"memory",
         [] {
             // Distinct values show which global lands on which line. The numbers are
             // right-aligned to end in column 30: 123456 fills columns 25 to 30, while 17 takes
             // only 29 and 30.
             totalMemFreeAfter = 123456;
             totalMemFreeBefore = 789012;
             numActors = 17;
         },
         ShowMemoryUsage, 2, 8, 30,
         {Centred(3, "- Memory Usage -"), {12, 4, "Memory free: 123456"}, {16, 5, "Take Up: 789012"},
          {7, 6, "Total Map Memory:  65049"}, {11, 7, "Total Actors:     17"}, Centred(8, "Press ANY key.")},
         {33, 8}, [] { return numActors == 17; }},
        {"cheat", [] {}, ShowCheatMessage, 3, 9, 32,
         {Centred(4, "You are now cheating!"), {5, 6, "  You have been awarded full"},
          {5, 7, " health and maximum amount of"}, {5, 8, "            bombs!"}, Centred(10, "Press ANY key.")},
         {34, 10}, [] { return true; }},
    };
    // Declared outside the loop so that interrupts keep running through the key wait of each
    // dialog.
    InterruptPump pump(8, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Video memory starts afresh for each case; otherwise the frame or text of the previous
        // box could satisfy the checks for this one.
        ega_init();
        SetVideoMode(0x0D);
        PrepareScreen();
        c.before();
        // The typer has to exist before the dialog is called, since the call returns only after a
        // key. One scancode is supplied, so typed() == 1 shows that the dialog waited for it.
        SpinnerTyper typer({SCANCODE_ENTER});
        c.dialog();
        const std::vector<SpinnerCell> cells = typer.Finish();
        ASSERT_EQ(typer.typed(), 1);
        EXPECT_EQ(cells[0], c.spinner) << cells[0].col << ", " << cells[0].row;
        const std::vector<std::string> screen = Screen();
        // The spinner's cell must be left out: "The sound is now OFF!" has 21 characters from
        // column 10, so its last one falls in column 30 of row 4, exactly where the spinner turns.
        EXPECT_EQ(Mismatch(screen, c.lines, c.spinner), "");
        // For the sound box, 24 columns and 4 rows from row 2 give left 8, right 31 and bottom 5.
        // In these cases the spinner sits one cell in from the bottom right corner, here (30, 4).
        const int left = 20 - c.cols / 2, right = left + c.cols - 1, bottom = c.top + c.rows - 1;
        for (auto [col, row] : {std::pair{left, c.top}, {right, c.top}, {left, bottom}, {right, bottom}})
            EXPECT_EQ(screen[row][col], '#') << col << ", " << row;
        // The four corners alone would also match a box that is too wide, as its edges run through
        // them. The cell left of the top corner and the one below the bottom corner rule out a
        // frame extending that way.
        EXPECT_NE(screen[c.top][left - 1], '#');
        EXPECT_NE(screen[bottom + 1][left], '#');
        EXPECT_TRUE(c.after());
    }
}

TEST_F(DialogsTest, MusicKeyWithoutAnAdLibChangesAndDrawsNothing) {
    // Set after SetUp has started the AdLib, so it overrides whatever that call found.
    isAdLibPresentPrivate = 0;
    InterruptPump pump(8, 0);
    for (u16 music : {0, 1}) {
        isMusicEnabled = music;
        const std::vector<std::string> before = Screen();
        ToggleMusic();  // no key is typed: a wait would never end
        EXPECT_EQ(isMusicEnabled, music);
        EXPECT_EQ(Screen(), before);
    }
}

// ---- The music ------------------------------------------------------------------

using Writes = std::vector<std::pair<int, int>>;

// Keeps the register writes in log order and skips other stderr lines. Both numbers are
// hexadecimal: "opl 42=3" becomes {0x42, 3}.
Writes ParseOplLog(const std::string& log) {
    Writes writes;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        unsigned reg, value;
        if (std::sscanf(line.c_str(), "opl %X=%X", &reg, &value) == 2) writes.push_back({int(reg), int(value)});
    }
    return writes;
}

// The ten writes that silence the OPL2: the rhythm register 0xBD, then the key-on registers 0xB0
// to 0xB8 of the nine channels. Find matches them as one unbroken run, so their order matters.
const Writes kNotesOff = [] {
    Writes w = {{0xBD, 0}};
    for (int r = 0xB0; r <= 0xB8; ++r) w.push_back({r, 0});
    return w;
}();

// The position of `part` in `writes` from `from` on, or npos.
std::size_t Find(const Writes& writes, const Writes& part, std::size_t from = 0) {
    // Clamping `from` lets a caller pass on the npos of an earlier search: the range is then empty
    // and the result is npos again.
    auto at = std::search(writes.begin() + static_cast<long>(std::min(from, writes.size())), writes.end(),
                          part.begin(), part.end());
    return at == writes.end() ? std::string::npos : static_cast<std::size_t>(at - writes.begin());
}

// Adds a small hand-made song to the dialog fixture. Its registers differ from those in kNotesOff,
// so a run of releases in the log must come from stopping or starting playback, not from the song.
class MusicDialogsTest : public DialogsTest {
protected:
    void SetUp() override {
        DialogsTest::SetUp();
        // A song of distinct records that never write a key-on register:
        // register 0x40 + i gets value i + 1, one music tick apart.
        song_.assign(2, 0);
        // Each record takes four bytes: register, value, and the delay of 1 with its low byte
        // first.
        for (int i = 0; i < 8; ++i) song_.insert(song_.end(), {u8(0x40 + i), u8(i + 1), 1, 0});
        // The two-byte header holds the length of the records without itself: 8 * 4 = 32, which
        // fits in the low byte.
        song_[0] = 8 * 4;
        // The music rate on, as after the first song was loaded.
        isAdLibServiceRunning = 1;
        // activeMusic borrows the vector's buffer, so it is set only after the last insert, which
        // could have moved the bytes. TearDown stops playback and clears the pointer before song_
        // is destroyed.
        activeMusic = song_.data();
    }
    void TearDown() override {
        StopAdLibPlayback();
        isAdLibServiceRunning = 0;
        activeMusic = nullptr;
        DialogsTest::TearDown();
    }

    // The register writes while the song plays past its third record, the
    // pause box waits for a key and the game goes on for `after` records.
    Writes PauseAndListen(int after) {
        setenv("VELTO_OPL_LOG", "1", 1);  // before the interrupt thread starts reading it
        testing::internal::CaptureStderr();
        {
            // This block ends the pump before the captured log is collected, so the interrupt
            // thread has finished its writes by then.
            InterruptPump pump(8, 0);
            StartAdLibPlayback(activeMusic);
            EXPECT_TRUE(PlayedPast(3));
            SpinnerTyper typer({SCANCODE_SPACE});
            ShowPauseMessage();
            EXPECT_EQ(typer.Finish().size(), 1u);
            // With no record to wait for, PlayedPast(0) would be true at once; the pause of 50 ms
            // instead gives unwanted writes time to appear in the log.
            if (after > 0) {
                EXPECT_TRUE(PlayedPast(after));
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        const std::string log = testing::internal::GetCapturedStderr();
        unsetenv("VELTO_OPL_LOG");
        return ParseOplLog(log);
    }

    bool PlayedPast(int records) {
        // The position is measured from the start of the song, past the two header bytes: for 3
        // records the target is byte 2 + 12 = 14, where the fourth record begins.
        const u8* target = song_.data() + 2 + 4 * records;
        const auto until = std::chrono::steady_clock::now() + WAIT_LIMIT;
        while (musicDataPtr.load() < target) {
            // The deadline turns a song that never advances into a failed expectation instead of
            // an endless wait.
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    std::vector<u8> song_;
};

TEST_F(MusicDialogsTest, PauseStopsTheMusicAndStartsTheSongAgainFromItsFirstRecord) {
    isMusicEnabled = 1;
    const Writes writes = PauseAndListen(2);
    // The song had played its third record before the pause.
    const std::size_t played = Find(writes, {{0x42, 3}});
    ASSERT_NE(played, std::string::npos);
    // Searching from the third record on passes over the releases written when the song was first
    // started.
    const std::size_t stop = Find(writes, kNotesOff, played);
    ASSERT_NE(stop, std::string::npos) << "the pause releases every note";
    // After the stop: only the restart's releases, then the song from record 0.
    const std::size_t restart = stop + kNotesOff.size();
    // The match must begin exactly at `restart`; any write between the two runs of releases would
    // move it.
    ASSERT_EQ(Find(writes, kNotesOff, restart), restart) << "no song record while the box waits";
    const std::size_t first = restart + kNotesOff.size();
    ASSERT_GE(writes.size(), first + 2);
    // Records 0 and 1 prove a fresh start: a song resumed after its third record would give 0x43 =
    // 4 here.
    EXPECT_EQ(writes[first], (std::pair<int, int>{0x40, 1}));
    EXPECT_EQ(writes[first + 1], (std::pair<int, int>{0x41, 2}));
    EXPECT_EQ(enableAdLib.load(), 1);
}

TEST_F(MusicDialogsTest, PauseWithTheMusicOffStartsNothing) {
    isMusicEnabled = 0;
    const Writes writes = PauseAndListen(0);
    // If the third record is missing, the inner npos carries through the outer search, so the one
    // assertion below covers both failures.
    const std::size_t stop = Find(writes, kNotesOff, Find(writes, {{0x42, 3}}));
    ASSERT_NE(stop, std::string::npos);
    EXPECT_EQ(writes.size(), stop + kNotesOff.size()) << "nothing after the releases";
    EXPECT_EQ(enableAdLib.load(), 0);
}

TEST_F(MusicDialogsTest, MusicToggleStopsOrStartsTheSong) {
    InterruptPump pump(8, 0);
    isMusicEnabled = 1;
    StartAdLibPlayback(activeMusic);
    ASSERT_TRUE(PlayedPast(3));
    {
        // Each typer lives in its own block, so the first is gone before the second supplies a key
        // for the next toggle.
        SpinnerTyper typer({SCANCODE_SPACE});
        ToggleMusic();
    }
    EXPECT_EQ(isMusicEnabled, 0);
    EXPECT_EQ(enableAdLib.load(), 0) << "off: the playback stops";
    {
        SpinnerTyper typer({SCANCODE_SPACE});
        ToggleMusic();
    }
    EXPECT_EQ(isMusicEnabled, 1);
    EXPECT_EQ(enableAdLib.load(), 1) << "on: the song starts again";
    // The head points at the first record, behind the two length bytes.
    EXPECT_EQ(musicDataHead, song_.data() + 2);
}

TEST_F(MusicDialogsTest, RestartWithNoSongLoadedDoesNothing) {
    InterruptPump pump(8, 0);
    // Replaces the song from SetUp. The pause with music on and the toggle from off to on are the
    // two paths that would start a song again.
    activeMusic = nullptr;
    isMusicEnabled = 1;
    {
        SpinnerTyper typer({SCANCODE_SPACE});
        ShowPauseMessage();
    }
    {
        isMusicEnabled = 0;
        SpinnerTyper typer({SCANCODE_SPACE});
        ToggleMusic();
    }
    // The setting still changes although there is nothing to play, while the playback flag and the
    // head keep their idle values.
    EXPECT_EQ(isMusicEnabled, 1);
    EXPECT_EQ(enableAdLib.load(), 0);
    EXPECT_EQ(musicDataHead, nullptr);
}

}  // namespace

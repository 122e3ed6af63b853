// The game redefine menu driven by a typing thread: its keys, the sound
// test, the keyboard list and its changes, and the joystick calibration on
// the emulated game port and on a stub stick.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/input.h"
#include "game/engine/music.h"
#include "game/engine/scancodes.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"
#include "game/frontend/menus.h"
#include "platform/pc/ports.h"
#include "tests/game/font_screen_fixture.h"
#include "tests/game/spinner_typer.h"
#include "tests/game/ui_screen.h"
#include "tests/support/interrupt_pump.h"

namespace {

// Runs ShowGameRedefineMenu on the test's own thread while a SpinnerTyper feeds it keys, then
// compares the text screen, the input and sound globals and the spinner cell at which each key was
// typed. RunMenu joins the two, and the typed keys or a simulated key press must bring the menu to
// its end, since the call returns only then. Sounds reach the tests through RecordSound, and the
// joystick tests swap joystickPortRead for a function that counts reads or plays a scripted stick.
// Those functions work on file-level counters, so a test sets them before it opens the menu.
constexpr u8 KEY_3 = 0x04;
constexpr u8 KEY_K = 0x25;
constexpr u8 KEY_M = 0x32;

// A cell is column first, then row. The spinner often follows the prompt directly: "Press ESC to
// quit." is 18 characters from column 11, so the menu's spinner stands at column 29 of row 13.
constexpr SpinnerCell MENU_SPINNER{29, 13};
constexpr SpinnerCell SOUND_TEST_SPINNER{35, 7};
constexpr SpinnerCell KEY_LIST_SPINNER{29, 16};
constexpr SpinnerCell NEW_KEY_SPINNER{26, 13};
constexpr SpinnerCell BUTTON_QUESTION_SPINNER{25, 15};

std::vector<u16> soundsStarted;
std::vector<u16> soundSwitchAtStart;
// The switch is sampled at the moment a sound starts, because the menu puts it back on Esc and a
// look after the return could not show it. Both vectors grow together, so equal indexes belong to
// the same sound.
void RecordSound(u16 n) {
    soundsStarted.push_back(n);
    soundSwitchAtStart.push_back(isSoundEnabled);
}

class RedefineMenuTest : public FontScreenTest {
protected:
    // The trace is hooked in last, after both vectors are emptied, so nothing started during the
    // set-up can appear in a test's record.
    void SetUp() override {
        FontScreenTest::SetUp();
        ResetTimerGlobals();
        ResetMusicGlobals();
        ResetInputGlobals();
        PrepareScreen();
        // The arrow glyphs the key names and the sound test use.
        for (char c : {'\x18', '\x19', '\x1B', '\x1C'})
            Dictionary().add(ega_cell_from_masked_tile(FontGlyph(static_cast<u8>(c)), ega_uniform_cell(0)), c);
        lastScancode = 0x80;  // no key held
        StartAdLib();
        soundsStarted.clear();
        soundSwitchAtStart.clear();
        startSoundTrace = RecordSound;
    }
    // The trace pointer is a global that outlives the fixture; left set, it would go on adding
    // other tests' sounds to these vectors.
    void TearDown() override {
        StopAdLib();
        startSoundTrace = nullptr;
        ResetInputGlobals();
        ResetMusicGlobals();
        ResetTimerGlobals();
        FontScreenTest::TearDown();
    }

    // Runs the menu on this thread with `keys` typed; the spinner cell of each.
    static std::vector<SpinnerCell> RunMenu(const std::vector<u8>& keys, const std::vector<SpinnerCell>& at = {}) {
        // The typer has to exist before the menu opens, because the menu then holds this thread
        // until it ends. The count check catches a menu that leaves early: keys still waiting to
        // be typed make it fall short.
        SpinnerTyper typer(keys, at);
        ShowGameRedefineMenu();
        std::vector<SpinnerCell> cells = typer.Finish();
        EXPECT_EQ(typer.typed(), static_cast<int>(keys.size()));
        return cells;
    }

    // The arguments are column, then row, while Screen() is indexed by row first. substr shortens
    // the result at the row's end but throws when the column lies beyond it.
    static std::string At(int col, int row, std::size_t n) { return Screen()[row].substr(col, n); }
};

// A line of the keyboard list from column 8: the label, the key's name at
// column 27, blanks to column 31.
std::string ListRow(const char* label, const std::string& name) {
    // The longest label used has 18 characters, so 19 leaves one blank before the name. The
    // padding to 24 covers a five-letter name such as SPACE, which makes remains of a longer old
    // name fail the comparison when a shorter one is drawn over it.
    std::string row = label;
    row.resize(19, ' ');
    row += name;
    row.resize(24, ' ');
    return row;
}

// ---- The menu -----------------------------------------------------------------

TEST_F(RedefineMenuTest, MenuShowsItsItemsIgnoresOtherKeysAndLeavesOnEsc) {
    InterruptPump pump(8, 0);
    // A and Enter each lead back to the same wait. If either ended the menu, Esc would have no
    // prompt to be typed at.
    const std::vector<SpinnerCell> cells = RunMenu({SCANCODE_A, SCANCODE_ENTER, SCANCODE_ESC});
    EXPECT_EQ(cells, (std::vector<SpinnerCell>{MENU_SPINNER, MENU_SPINNER, MENU_SPINNER}));
    EXPECT_EQ(At(14, 5, 13), "Game Redefine");
    const char* items[] = {" K)eyboard redefine", " J)oystick redefine", " S)ound toggle", " T)est sound",
                           " M)usic toggle"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(At(10, 7 + i, std::string(items[i]).size()), items[i]);
    EXPECT_EQ(At(11, 13, 18), "Press ESC to quit.");
    // These are opposite corners of the frame, indexed row then column; the text inside runs from
    // column 10 to 29 and from row 5 to 13.
    EXPECT_EQ(Screen()[4][9], '#');
    EXPECT_EQ(Screen()[14][30], '#');
}

TEST_F(RedefineMenuTest, SoundAndMusicToggleShowTheirBoxThenEndTheMenu) {
    InterruptPump pump(8, 0);
    isSoundEnabled = 1;
    // The second key is taken at the box, right behind its 20 characters from column 10. No third
    // key is needed, so dismissing the box also ends the menu.
    EXPECT_EQ(RunMenu({SCANCODE_S, SCANCODE_ENTER}), (std::vector<SpinnerCell>{MENU_SPINNER, {30, 4}}));
    EXPECT_EQ(isSoundEnabled, 0);
    EXPECT_EQ(At(10, 4, 20), "The sound is now OFF");

    // The music half needs the AdLib flag set: with it clear, M changes nothing and shows no box,
    // as the next test checks.
    isAdLibPresentPrivate = 1;
    isMusicEnabled = 0;
    EXPECT_EQ(RunMenu({KEY_M, SCANCODE_ENTER}), (std::vector<SpinnerCell>{MENU_SPINNER, {30, 4}}));
    EXPECT_EQ(isMusicEnabled, 1);
    EXPECT_EQ(At(10, 4, 20), "The music is now ON!");
}

TEST_F(RedefineMenuTest, MusicWithoutAnAdLibEndsTheMenuWithNoBox) {
    InterruptPump pump(8, 0);
    isAdLibPresentPrivate = 0;
    // Both switch values are tried, so that an M which forced the switch to a fixed value would
    // fail one of the passes.
    for (u16 music : {0, 1}) {
        isMusicEnabled = music;
        // The display is rebuilt for each pass; otherwise the menu drawn by the first pass could
        // satisfy the checks of the second.
        ega_init();
        SetVideoMode(0x0D);
        PrepareScreen();
        EXPECT_EQ(RunMenu({KEY_M}), (std::vector<SpinnerCell>{MENU_SPINNER}));
        EXPECT_EQ(isMusicEnabled, music);
        const std::vector<std::string> screen = Screen();
        // The menu's own frame starts on row 4, so only rows 0 to 3 are searched. A toggle box has
        // its text on row 4 and its frame above that, which is where it would show.
        for (int row = 0; row < 4; ++row) EXPECT_EQ(screen[row].find('#'), std::string::npos) << row;
        EXPECT_EQ(screen[5].substr(14, 13), "Game Redefine") << "the menu box stays as it was";
    }
}

// ---- Sound test -------------------------------------------------------------------

TEST_F(RedefineMenuTest, SoundTestPlaysWithSoundOffWithinOneToSixtyFive) {
    struct Case {
        const char* name;
        u16 soundSwitch;
        std::vector<u8> keys;  // after T, before Esc
        std::vector<u16> sounds;
        std::string number;  // columns 17-20 of row 6 at the end
    };
    // From sound 1, 64 steps up reach 65 and the last two must change nothing. Enter then plays
    // 65, and one more Up followed by Enter plays 65 again.
    const std::vector<u8> up66(66, SCANCODE_UP);
    std::vector<u8> toTop = up66;
    toTop.push_back(SCANCODE_ENTER);
    toTop.push_back(SCANCODE_UP);
    toTop.push_back(SCANCODE_ENTER);
    // Nine steps up lead from 1 to 10 and one down to 9. The number is right-aligned in columns 17
    // to 20, so the 1 of the 10 at column 19 must be blanked.
    std::vector<u8> tenThenNine(9, SCANCODE_UP);
    tenThenNine.push_back(SCANCODE_DOWN);
    // In the first case Enter plays 1, Up and Enter play 2, the first Down returns to 1, the
    // second Down stops at that lower limit, and Enter plays 1 again.
    const Case cases[] = {
        {"sound off", 0, {SCANCODE_ENTER, SCANCODE_UP, SCANCODE_ENTER, SCANCODE_DOWN, SCANCODE_DOWN, SCANCODE_ENTER},
         {1, 2, 1}, "   1"},
        {"sound on", 1, {SCANCODE_UP, SCANCODE_UP, SCANCODE_ENTER}, {3}, "   3"},
        {"top at 65", 0, toTop, {65, 65}, "  65"},
        {"nine after ten blanks the ten", 0, tenThenNine, {}, "   9"},
        {"other keys only redraw", 0, {SCANCODE_A, SCANCODE_SPACE}, {}, "   1"},
    };
    InterruptPump pump(8, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        soundsStarted.clear();
        soundSwitchAtStart.clear();
        isSoundEnabled = c.soundSwitch;
        std::vector<u8> keys = {SCANCODE_T};
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        // One Esc leaves both the sound test and the menu, so nothing is typed after it.
        keys.push_back(SCANCODE_ESC);
        const std::vector<SpinnerCell> cells = RunMenu(keys);
        ASSERT_EQ(cells.size(), keys.size());
        EXPECT_EQ(cells[0], MENU_SPINNER);
        for (std::size_t i = 1; i < cells.size(); ++i) EXPECT_EQ(cells[i], SOUND_TEST_SPINNER) << i;
        EXPECT_EQ(soundsStarted, c.sounds);
        // The parentheses matter: they build as many ones as there were sounds, while braces would
        // build a vector of two numbers.
        EXPECT_EQ(soundSwitchAtStart, std::vector<u16>(c.sounds.size(), 1)) << "sounds play with the switch on";
        EXPECT_EQ(isSoundEnabled, c.soundSwitch) << "Esc puts the switch back";
        EXPECT_EQ(At(17, 6, 4), c.number);
        EXPECT_EQ(At(15, 3, 10), "Test Sound");
        const std::string arrows = " Press \x18 or \x19 to change sound #.";
        EXPECT_EQ(At(4, 4, arrows.size()), arrows);
        EXPECT_EQ(At(4, 5, 29), "   Press Enter to hear sound.");
    }
}

// ---- Keyboard -------------------------------------------------------------------

TEST_F(RedefineMenuTest, KeyboardListShowsTheKeysAndEscTurnsTheJoystickOff) {
    InterruptPump pump(8, 0);
    // Set beforehand so that the drop to 0 can be seen after the menu has run.
    isJoystickReady = 1;
    EXPECT_EQ(RunMenu({KEY_K, SCANCODE_ESC}), (std::vector<SpinnerCell>{MENU_SPINNER, KEY_LIST_SPINNER}));
    EXPECT_EQ(isJoystickReady, 0);
    EXPECT_EQ(At(12, 4, 16), "Keyboard Config.");
    // The four arrow names are single glyphs, which Screen() can read back because SetUp adds them
    // to the dictionary.
    const std::string rows[] = {ListRow(" #1) Up key is:", "\x18"),    ListRow(" #2) Down key is:", "\x19"),
                                ListRow(" #3) Left key is:", "\x1B"),  ListRow(" #4) Right key is:", "\x1C"),
                                ListRow(" #5) Jump key is:", "SPACE"), ListRow(" #6) Bomb key is:", "ALT")};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(At(8, 6 + i, rows[i].size()), rows[i]) << i;
    EXPECT_EQ(At(8, 15, 25), "Select key # to change or");
    EXPECT_EQ(At(11, 16, 18), "Press ESC to quit.");
    EXPECT_EQ(Screen()[3][7], '#');
    EXPECT_EQ(Screen()[17][33], '#');
}

TEST_F(RedefineMenuTest, KeyboardRedefinitionStoresKeysOfTheNameTableAndRedraws) {
    struct Case {
        const char* name;
        std::vector<u8> keys;  // after K
        std::vector<SpinnerCell> cells;
        u8 codes[6];  // north, south, west, east, jump, bomb afterwards
        std::vector<std::pair<int, std::string>> rows;  // text at column 8 (rows 6-11) or 12 (rows 12, 13)
    };
    // The codes ResetInputGlobals leaves in place. A case names them for the keys it must not
    // touch, so a change stored in the wrong variable is caught too.
    const u8 d[6] = {SCANCODE_UP, SCANCODE_DOWN, SCANCODE_LEFT, SCANCODE_RIGHT, SCANCODE_SPACE, SCANCODE_ALT};
    const SpinnerCell L = KEY_LIST_SPINNER, N = NEW_KEY_SPINNER;
    // A refused code keeps the wait at the new-key prompt, which shows as a repeated N. Codes up
    // to 89 (0x59) are stored even when their name is empty, while 90 (0x5A) and 127 (0x7F) are
    // refused. Duplicates are allowed: key #1 can take Down while key #2 still holds it. After a
    // stored key the list is waited at again and the two prompt lines on rows 12 and 13 are blank;
    // Esc at the prompt leaves the menu with those lines still showing.
    const Case cases[] = {
        {"3 then Z", {KEY_3, SCANCODE_Z, SCANCODE_ESC}, {L, N, L},
         {d[0], d[1], SCANCODE_Z, d[3], d[4], d[5]},
         {{8, ListRow(" #3) Left key is:", "Z")}, {12, "               "}, {13, "              "}}},
        {"Esc at the new key leaves", {KEY_3, SCANCODE_ESC}, {L, N}, {d[0], d[1], d[2], d[3], d[4], d[5]},
         {{12, "Modifying LEFT."}, {13, "Enter new key:"}}},
        {"two keys alike, a menu key", {SCANCODE_1, SCANCODE_DOWN, 0x03, SCANCODE_Q, SCANCODE_ESC}, {L, N, L, N, L},
         {SCANCODE_DOWN, SCANCODE_Q, d[2], d[3], d[4], d[5]},
         {{6, ListRow(" #1) Up key is:", "\x19")}, {7, ListRow(" #2) Down key is:", "Q")}}},
        {"codes past the name table are refused", {0x05, 0x5A, 0x7F, SCANCODE_X, SCANCODE_ESC}, {L, N, N, N, L},
         {d[0], d[1], d[2], SCANCODE_X, d[4], d[5]}, {{9, ListRow(" #4) Right key is:", "X")}}},
        {"85, with an empty name, is kept", {SCANCODE_1, 0x55, SCANCODE_ESC}, {L, N, L},
         {0x55, d[1], d[2], d[3], d[4], d[5]}, {{6, ListRow(" #1) Up key is:", "")}}},
        {"86, with an empty name, is kept", {0x03, 0x56, SCANCODE_ESC}, {L, N, L},
         {d[0], 0x56, d[2], d[3], d[4], d[5]}, {{7, ListRow(" #2) Down key is:", "")}}},
        {"89, the table's last, is kept", {0x07, 0x5A, 0x59, SCANCODE_ESC}, {L, N, N, L},
         {d[0], d[1], d[2], d[3], d[4], 0x59}, {{11, ListRow(" #6) Bomb key is:", "")}}},
        {"other keys redraw the list", {SCANCODE_A, 0x08, SCANCODE_ESC}, {L, L, L},
         {d[0], d[1], d[2], d[3], d[4], d[5]}, {{6, ListRow(" #1) Up key is:", "\x18")}}},
        {"5 and 6", {0x06, SCANCODE_A, 0x07, SCANCODE_ENTER, SCANCODE_ESC}, {L, N, L, N, L},
         {d[0], d[1], d[2], d[3], SCANCODE_A, SCANCODE_ENTER},
         {{10, ListRow(" #5) Jump key is:", "A")}, {11, ListRow(" #6) Bomb key is:", "ENTR")}}},
    };
    InterruptPump pump(8, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Codes stored by the previous case would otherwise show up as unexpected changes in this
        // one. The reset also touches lastScancode's group of globals, so the no-key value is set
        // again after it.
        ResetInputGlobals();
        lastScancode = 0x80;
        std::vector<u8> keys = {KEY_K};
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        std::vector<SpinnerCell> expected = {MENU_SPINNER};
        expected.insert(expected.end(), c.cells.begin(), c.cells.end());
        EXPECT_EQ(RunMenu(keys), expected);
        const u8 now[6] = {scancodeNorth, scancodeSouth, scancodeWest, scancodeEast, scancodeJump, scancodeBomb};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(now[i], c.codes[i]) << "key #" << i + 1;
        // Key #n stands on row 5 + n, so key #4 is on row 9. Rows 12 and 13 hold the prompt, which
        // starts four columns further right.
        for (const auto& [row, text] : c.rows) EXPECT_EQ(At(row >= 12 ? 12 : 8, row, text.size()), text) << row;
    }
}

TEST_F(RedefineMenuTest, EachEntryNamesTheKeyItModifies) {
    const char* names[] = {"UP.", "DOWN.", "LEFT.", "RIGHT.", "JUMP.", "BOMB."};
    InterruptPump pump(8, 0);
    for (u8 i = 0; i < 6; ++i) {
        // The digit keys have consecutive scancodes, so 1 + i runs through the six entries. Esc at
        // the prompt ends the menu and leaves the text on screen to be read.
        RunMenu({KEY_K, static_cast<u8>(SCANCODE_1 + i), SCANCODE_ESC});
        const std::string text = std::string("Modifying ") + names[i];
        EXPECT_EQ(At(12, 12, text.size()), text);
    }
}

// ---- Joystick ---------------------------------------------------------------------

// The emulated game port, counting its reads; from the read numbered
// `pressAt` on the A key is down.
int portReads = 0;
// Reads are numbered from 1, because the counter is raised before it is compared.
int pressAt = 0;
// Pressing the key from inside a port read ties it to an exact point of the polling, which a
// typing thread could not do. The read itself still goes to the emulated port.
int CountingEmulatedPort(int port) {
    if (++portReads == pressAt) {
        isKeyDown[SCANCODE_A] = 1;
        lastScancode = SCANCODE_A;
    }
    return inportb(port);
}

TEST_F(RedefineMenuTest, CalibrationOnTheEmulatedPortLeavesOnlyOnAKey) {
    // Distinct bands and a set button flag are stored first, so that a calibration broken off by a
    // key can be shown to have left each of them alone.
    joystickBandLeft[1] = 100;
    joystickBandRight[1] = 300;
    joystickBandTop[1] = 110;
    joystickBandBottom[1] = 310;
    joystickBtn1Bombs = 1;
    portReads = 0;
    // At five reads a poll this is about 80 polls, enough to show that the port alone does not end
    // the wait.
    pressAt = 400;
    joystickPortRead = CountingEmulatedPort;
    InterruptPump pump(8, 0);
    EXPECT_EQ(RunMenu({SCANCODE_J}), (std::vector<SpinnerCell>{MENU_SPINNER}));
    // Five reads a poll: the axes, then the axes and buttons again.
    EXPECT_GE(portReads, pressAt) << "no button ever shows: only the key ends the polling";
    // After the press, at most the rest of the current poll and its follow-up may still read the
    // port, which bounds the overrun by one poll's five reads.
    EXPECT_LE(portReads, pressAt + 5);
    EXPECT_EQ(joystickBandLeft[1], 100);
    EXPECT_EQ(joystickBandRight[1], 300);
    EXPECT_EQ(joystickBandTop[1], 110);
    EXPECT_EQ(joystickBandBottom[1], 310);
    EXPECT_EQ(joystickBtn1Bombs, 1);
    EXPECT_EQ(isJoystickReady, 0);
    EXPECT_EQ(At(12, 4, 16), "Joystick Config.");
    EXPECT_EQ(At(6, 6, 25), " Hold the joystick in the");
    EXPECT_EQ(At(6, 7, 23), " UPPER LEFT and press a");
    EXPECT_EQ(At(6, 8, 8), " button.");
    EXPECT_EQ(Screen()[10].substr(6, 25), std::string(25, ' ')) << "the second corner never came";
}

// A stick held in the upper-left corner, then in the bottom-right one.
// ReadJoystickState reads the port as CountJoystickAxes does (a read whose
// byte is written back to fire the one-shots, then the axis reads until
// both bits are clear), then once more for the buttons; between its timing
// and its button read it clears the commands. The stub marks cmdWest when
// a timing ends: a read after a timing that finds the mark gone is a button
// read, any other read after a timing fires the one-shots again.
struct StubStick {
    // A count is the number of reads for which that axis bit stays set: with 120 it is set on
    // reads 1 to 120 and clear on read 121.
    u16 x[2], y[2];       // axis counts in each corner
    // Both ends are inclusive. The calibration test uses {4, 8} and {5, 8}: corner one's button is
    // down on reads 4 and 5, corner two's on read 8 alone.
    int downFrom[2];      // button read numbers from which a button is held, one per corner
    int downTo[2];        // ... up to this one
    int keyAt = 0;        // button read number at which a key goes down (0: never)
    // Progress
    bool timing = false, afterTiming = false;
    // axisReads starts over with each timing, while buttonReads runs on through the whole
    // calibration and selects the corner, the held button and the key press.
    int axisReads = 0, buttonReads = 0;
    int corner = 0;
};
StubStick stick;
// Neither 0 nor 1, so it cannot be confused with a command value written by ReadJoystickState.
constexpr u8 MARK = 0x77;
constexpr int CORNER_SWITCH = 6;  // button reads before the stick moves to the second corner

int StubStickPort(int port) {
    EXPECT_EQ(port, 0x201);
    const int c = stick.buttonReads >= CORNER_SWITCH ? 1 : 0;
    // Button bits are low while pressed: 0x30 means both up, 0x20 button 1 down and 0x10 button 2
    // down.
    u8 buttons = 0x30;
    if (stick.timing) {
        ++stick.axisReads;
        // With x = 120 and y = 80, reads 1 to 80 give 3, reads 81 to 120 give 1, and read 121
        // gives 0, which ends the timing.
        u8 bits = static_cast<u8>((stick.axisReads <= stick.x[c] ? 1 : 0) | (stick.axisReads <= stick.y[c] ? 2 : 0));
        if (bits == 0) {
            stick.timing = false;
            stick.afterTiming = true;
            cmdWest = MARK;
        }
        return 0xC0 | buttons | bits;
    }
    // A missing mark means the commands were cleared since the timing ended, so this is the button
    // read. With the mark still there, control falls through and a new timing begins.
    if (stick.afterTiming && cmdWest.load() != MARK) {
        stick.afterTiming = false;
        const int n = ++stick.buttonReads;
        for (int k = 0; k < 2; ++k)
            if (n >= stick.downFrom[k] && n <= stick.downTo[k]) buttons = k == 0 ? 0x20 : 0x10;
        // Read numbers start at 1, so a keyAt of 0 matches none of them.
        if (n == stick.keyAt) {
            isKeyDown[SCANCODE_A] = 1;
            lastScancode = SCANCODE_A;
        }
        return 0xC0 | buttons;
    }
    stick.afterTiming = false;
    stick.timing = true;
    stick.axisReads = 0;
    return 0xC0 | buttons;
}

// The waits longer than a tick, each with the button reads made before it.
std::vector<std::array<int, 2>> longWaits;
// One-tick waits are left out so that only the deliberate pause remains; the read count beside it
// tells where in the sequence it fell.
void RecordLongWait(u16 ticks) {
    if (ticks > 1) longWaits.push_back({ticks, stick.buttonReads});
}

TEST_F(RedefineMenuTest, CalibrationOnAStubStick) {
    struct Case {
        const char* name;
        u16 x1, y1, x2, y2;
        int keyAt;
        u8 answer;  // 0: none asked
        i32 left, right, top, bottom;
        u16 btn1Bombs, ready;
    };
    // Button reads: 1 before the lines (up), 2-3 corner one polls (up), 4 its
    // button (1), 5 still held after the pause, 6 released, 7 corner two
    // (up), 8 its button (2), 9 released.
    const i32 kOld = -1;
    // Each band lies a sixth of the travel in from its corner. For 120 and 420 the sixth is 50,
    // giving 170 and 370; for 100 and 417 it is 317 / 6 = 52, giving 152 and 365. Esc at the
    // question stores the bands but leaves the button choice at 7 and the joystick off, while a
    // key during either corner stores nothing.
    const Case cases[] = {
        {"D: button 1 bombs", 120, 80, 420, 380, 0, SCANCODE_D, 170, 370, 130, 330, 1, 1},
        {"J: button 1 jumps", 100, 100, 417, 405, 0, SCANCODE_J, 152, 365, 150, 355, 0, 1},
        {"Esc keeps the new bands only", 120, 80, 420, 380, 0, SCANCODE_ESC, 170, 370, 130, 330, 7, 0},
        // (100 - 407) / 6 is -51 (toward zero), as an unsigned 16-bit number 65485.
        {"reversed", 407, 300, 100, 60, 0, SCANCODE_D, 407 + 65485, 100 - 65485, 300 + 65496, 60 - 65496, 1, 1},
        {"key in corner one", 120, 80, 420, 380, 3, 0, kOld, kOld, kOld, kOld, 7, 0},
        {"key in corner two", 120, 80, 420, 380, 7, 0, kOld, kOld, kOld, kOld, 7, 0},
    };
    InterruptPump pump(8, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetInputGlobals();
        lastScancode = 0x80;
        // Neither -1 nor the 7 below is a result of a finished calibration in these cases, so a
        // value left untouched is recognizable.
        joystickBandLeft[1] = joystickBandRight[1] = joystickBandTop[1] = joystickBandBottom[1] = kOld;
        joystickBtn1Bombs = 7;
        // The initializer gives both x counts first, then both y counts. Fields not listed fall
        // back to their defaults, which also rewinds the counters for the new case.
        stick = StubStick{{c.x1, c.x2}, {c.y1, c.y2}, {4, 8}, {5, 8}, c.keyAt};
        joystickPortRead = StubStickPort;
        longWaits.clear();
        waitHardTrace = RecordLongWait;
        std::vector<u8> keys = {SCANCODE_J};
        // When a key ends the calibration the question is not asked, and an answer typed anyway
        // would have no prompt to go to.
        if (c.answer != 0) keys.push_back(c.answer);
        const std::vector<SpinnerCell> cells = RunMenu(keys, {MENU_SPINNER, BUTTON_QUESTION_SPINNER});
        EXPECT_EQ(cells[0], MENU_SPINNER);
        EXPECT_EQ(joystickBandLeft[1], c.left);
        EXPECT_EQ(joystickBandRight[1], c.right);
        EXPECT_EQ(joystickBandTop[1], c.top);
        EXPECT_EQ(joystickBandBottom[1], c.bottom);
        EXPECT_EQ(joystickBtn1Bombs, c.btn1Bombs);
        EXPECT_EQ(isJoystickReady, c.ready);
        // Between the corners, after corner one's button (read 4), a pause of
        // 160 ticks; none when a key ended corner one.
        const bool cornerOneDone = c.keyAt == 0 || c.keyAt > 4;
        using Waits = std::vector<std::array<int, 2>>;
        const Waits expectedWaits = cornerOneDone ? Waits{{160, 4}} : Waits{};
        EXPECT_EQ(longWaits, expectedWaits);
        // Unhooked ahead of the continue, so the cases that stop early do not leave it installed
        // either.
        waitHardTrace = nullptr;
        if (c.keyAt != 0) continue;
        EXPECT_EQ(stick.buttonReads, 9) << "each wait for the buttons read them until they were up";
        EXPECT_EQ(At(6, 11, 25), " BOTTOM RIGHT and press a");
        EXPECT_EQ(At(6, 12, 8), " button.");
        EXPECT_EQ(At(6, 14, 23), " Should button 1 (D)rop");
        EXPECT_EQ(At(6, 15, 18), " a bomb or (J)ump?");
        // Both cells directly follow " button.", eight characters from column 6, in the text of
        // each corner.
        for (SpinnerCell blank : {SpinnerCell{14, 8}, SpinnerCell{14, 12}})
            EXPECT_EQ(Screen()[blank.row][blank.col], ' ') << "the corner's spinner is blanked";
    }
}

TEST_F(RedefineMenuTest, ReversedCalibrationReadsEastAndSouthEverywhere) {
    // The left band becomes 65892 and the right one -65385, so any position from 0 to 499 is below
    // the left and above the right at once. The expected result is east alone, and likewise south
    // alone.
    joystickBandLeft[1] = 407 + 65485;
    joystickBandRight[1] = 100 - 65485;
    joystickBandTop[1] = 300 + 65496;
    joystickBandBottom[1] = 60 - 65496;
    for (u16 pos : {0, 100, 250, 499}) {
        // No read number is both at least 0 and at most -1, so no button is ever down here.
        stick = StubStick{{pos, pos}, {pos, pos}, {0, 0}, {-1, -1}};
        joystickPortRead = StubStickPort;
        ReadJoystickState(1);
        EXPECT_EQ(cmdEast, 1) << pos;
        EXPECT_EQ(cmdWest, 0) << pos;
        EXPECT_EQ(cmdSouth, 1) << pos;
        EXPECT_EQ(cmdNorth, 0) << pos;
    }
}

}  // namespace

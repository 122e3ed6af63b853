// The keyboard service through the emulated keyboard port and interrupt 9,
// the command step (keys, joystick, block flags), demo recording and
// playback, and the demo file's loading.
#include "game/engine/input.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/group_files.h"
#include "game/engine/level.h"
#include "game/engine/scancodes.h"
#include "game/frontend/config.h"
#include "game/session/ingame_keys.h"
#include "game/session/startup.h"
#include "platform/pc/dos_compat.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"
#include "tests/support/fifo_guard.h"
#include "tests/support/temp_folder.h"
#include "tools/mkepisode/group_writer.h"

namespace {

namespace fs = std::filesystem;

// Counts the calls of CountChained, which a test installs as savedInt9 to stand in for the old
// keyboard handler. SetUp zeroes it, so a test can compare it with absolute numbers.
int chainedCalls = 0;
void CountChained() { ++chainedCalls; }

// Keys travel the whole road here: Press delivers a scancode to KeyboardInterruptService, which
// updates isKeyDown and lastScancode, and ProcessGameInput then turns the table into the cmd flags
// that Commands packs. The fixture owns the buffer behind miscData, so a test can read recorded
// demo bytes straight from misc_.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        interrupts_init();
        hardware_init();
        ResetInputGlobals();
        ResetLevelGlobals();  // the demo's level-end flag
        ResetDrawGlobals();
        ResetConfigGlobals();
        misc_.assign(MISC_DATA_SIZE, 0);
        // Taken after the assign, which may move the vector's storage. A test that resized misc_
        // would leave miscData pointing at freed memory, so tests only fill or overwrite it.
        miscData = misc_.data();
        setvect(9, KeyboardInterruptService);
        chainedCalls = 0;
    }
    void TearDown() override {
        // misc_ is destroyed with the fixture, so the global pointer into it must not outlive the
        // test.
        miscData = nullptr;
        savedInt9 = nullptr;
        ResetInputGlobals();
        ResetLevelGlobals();
        ResetDrawGlobals();
    }

    // The host's road of one scancode: latch it in port 0x60, deliver interrupt 9.
    static void Press(u8 code) {
        keyboard_push_scancode(code);
        // A failed ASSERT in this helper returns from Press only. The test is marked failed but
        // goes on with its next step.
        ASSERT_TRUE(interrupt_deliver(9));
    }
    static void Hold(std::initializer_list<u8> keys) {
        for (u8 k : keys) Press(k);
    }

    // Packs the commands in the bit order of a demo byte, so the result can be compared with
    // recorded data: west and jump give 0x01 + 0x10 = 0x11. Each flag is tested for nonzero
    // because playback stores the masked bit in it, not 1. The level-end bit 0x40 is not included.
    static u8 Commands() {
        return static_cast<u8>((cmdWest ? 1 : 0) | (cmdEast ? 2 : 0) | (cmdNorth ? 4 : 0) |
                               (cmdSouth ? 8 : 0) | (cmdJump ? 16 : 0) | (cmdBomb ? 32 : 0));
    }

    std::vector<u8> misc_;
};

TEST_F(InputTest, ExtendedPrefixIsIgnoredAndArrowsCountAsTheirTwins) {
    Press(SCANCODE_EXTENDED_PREFIX);
    EXPECT_EQ(lastScancode, SCANCODE_EXTENDED_PREFIX);
    // The prefix has its high bit set like a break code. The whole table is checked so that an
    // entry set under any index would show.
    for (int k = 0; k < KEY_TABLE_SIZE; ++k) EXPECT_EQ(isKeyDown[k], 0) << "key " << k;

    Press(SCANCODE_UP);
    EXPECT_EQ(lastScancode, SCANCODE_UP);
    EXPECT_EQ(isKeyDown[SCANCODE_UP], 1);
    EXPECT_FALSE(keyboard_has_scancode()) << "acknowledged through port 0x61";
    // The service acknowledges a key by raising bit 7 of port 0x61 and lowering it again. Left
    // high, the bit would hold the keyboard off.
    EXPECT_EQ(inportb(0x61) & 0x80, 0) << "acknowledge bit cleared again";

    Press(SCANCODE_EXTENDED_PREFIX);
    EXPECT_EQ(isKeyDown[SCANCODE_UP], 1) << "the prefix changes nothing";
    // A break code is the make code with bit 7 set. It clears the entry of the low seven bits,
    // while lastScancode keeps the raw byte, so a release can be told from a press there.
    Press(SCANCODE_UP | 0x80);
    EXPECT_EQ(lastScancode, SCANCODE_UP | 0x80);
    EXPECT_EQ(isKeyDown[SCANCODE_UP], 0);
    EXPECT_EQ(isKeyDown[0x60], 0) << "a break code never sets an entry";
}

TEST_F(InputTest, ChainToTheOldHandlerOnlyInDeveloperModeWithBothKeys) {
    savedInt9 = CountChained;
    Hold({DEV_CHAIN_KEYS[0], DEV_CHAIN_KEYS[1]});
    EXPECT_EQ(chainedCalls, 0) << "developer mode off";

    // Both chain keys are still held from above, so the next interrupt of whatever key meets the
    // full condition.
    isDebugMode = 1;
    Press(SCANCODE_SPACE);
    EXPECT_EQ(chainedCalls, 1);
    EXPECT_EQ(isKeyDown[SCANCODE_SPACE], 1) << "the key state is kept before chaining";

    // The release itself runs the service once more. The count stays at 1 because the table is
    // updated before the chain keys are tested.
    Press(DEV_CHAIN_KEYS[1] | 0x80);
    EXPECT_EQ(chainedCalls, 1) << "one key released: no chain";
}

// The movement block covers west, east and jump (0x13), and the action block covers north, south
// and bomb (0x2C). With all six keys held, either block leaves exactly the other group: 0x3F less
// 0x13 is 0x2C.
TEST_F(InputTest, KeyboardCommandsWithTheBlockFlags) {
    struct Case {
        const char* name;
        std::initializer_list<u8> keys;
        u8 blockMovement;
        u16 blockAction;
        u8 expected;  // bits: west, east, north, south, jump, bomb
    };
    const Case cases[] = {
        {"nothing held", {}, 0, 0, 0x00},
        {"all six", {SCANCODE_LEFT, SCANCODE_RIGHT, SCANCODE_UP, SCANCODE_DOWN, SCANCODE_SPACE, SCANCODE_ALT}, 0, 0, 0x3F},
        {"movement blocked", {SCANCODE_LEFT, SCANCODE_RIGHT, SCANCODE_UP, SCANCODE_DOWN, SCANCODE_SPACE, SCANCODE_ALT}, 1, 0, 0x2C},
        {"actions blocked", {SCANCODE_LEFT, SCANCODE_RIGHT, SCANCODE_UP, SCANCODE_DOWN, SCANCODE_SPACE, SCANCODE_ALT}, 0, 1, 0x13},
        {"both blocked", {SCANCODE_LEFT, SCANCODE_RIGHT, SCANCODE_UP, SCANCODE_DOWN, SCANCODE_SPACE, SCANCODE_ALT}, 1, 1, 0x00},
        {"a shift past the byte", {SCANCODE_LEFT, SCANCODE_SPACE}, 200, 0, 0x00},
        {"extended arrow", {SCANCODE_EXTENDED_PREFIX, SCANCODE_RIGHT}, 0, 0, 0x02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the held keys and block flags of the case before. Without it the last case would
        // still have Left down and read 0x03 instead of 0x02.
        ResetInputGlobals();
        for (u8 k : c.keys) Press(k);
        blockMovementCmds = c.blockMovement;
        blockActionCmds = c.blockAction;
        EXPECT_EQ(ProcessGameInput(DEMO_STATE_NONE), 0);
        EXPECT_EQ(Commands(), c.expected);
    }
}

// Space stays held through both frames, so the first shows that the default jump key no longer
// counts and the second that J does. A changed key takes effect on the next input step, with
// nothing to reinstall.
TEST_F(InputTest, ConfiguredKeysAreTheOnesRead) {
    scancodeJump = SCANCODE_J;
    Hold({SCANCODE_SPACE});
    ProcessGameInput(DEMO_STATE_NONE);
    EXPECT_EQ(cmdJump, 0);
    Hold({SCANCODE_J});
    ProcessGameInput(DEMO_STATE_NONE);
    EXPECT_EQ(cmdJump, 1);
}

TEST_F(InputTest, ConfiguredCodesPastTheKeyTableReadAsNotHeld) {
    // A damaged configuration byte 0xFF names no entry of the 255-entry table.
    struct Case {
        // Points at the configuration global itself, so one loop can damage each of the six keys
        // in turn.
        u8* key;
        u8 bit;  // the command bit the key would give
    };
    const Case cases[] = {
        {&scancodeWest, 0x01}, {&scancodeEast, 0x02}, {&scancodeNorth, 0x04},
        {&scancodeSouth, 0x08}, {&scancodeJump, 0x10}, {&scancodeBomb, 0x20},
    };
    // Held once for all cases: the reset inside the loop restores the key assignments but leaves
    // isKeyDown alone.
    Hold({SCANCODE_LEFT, SCANCODE_RIGHT, SCANCODE_UP, SCANCODE_DOWN, SCANCODE_SPACE, SCANCODE_ALT});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bit);
        ResetConfigGlobals();
        *c.key = 0xFF;
        ASSERT_EQ(ProcessGameInput(DEMO_STATE_NONE), 0);
        // Only the damaged key's command is lost. With scancodeWest at 0xFF the result is 0x3F &
        // ~0x01 = 0x3E, so the other five keys still read normally.
        EXPECT_EQ(Commands(), 0x3F & ~c.bit);
    }
}

TEST_F(InputTest, RecordingPacksBitsAndEndsTheGameAtTheCap) {
    demoState = DEMO_STATE_RECORD;
    Hold({SCANCODE_LEFT, SCANCODE_SPACE});
    ASSERT_EQ(ProcessGameInput(DEMO_STATE_RECORD), 0);
    // West 0x01 plus jump 0x10.
    EXPECT_EQ(misc_[0], 0x11);
    EXPECT_EQ(winLevel, 0);

    Hold({SCANCODE_LEFT | 0x80, SCANCODE_SPACE | 0x80, SCANCODE_RIGHT, SCANCODE_UP, SCANCODE_DOWN, SCANCODE_ALT, DEV_DEMO_LEVEL_END_KEY});
    ASSERT_EQ(ProcessGameInput(DEMO_STATE_RECORD), 0);
    // East 0x02, north 0x04, south 0x08 and bomb 0x20 make 0x2E, and the level-end key adds 0x40.
    EXPECT_EQ(misc_[1], 0x6E);
    EXPECT_EQ(winLevel, 1) << "the level-end key ends the level while recording";

    // Held movement recorded as 0 while blocked, as the frame saw it.
    blockMovementCmds = 1;
    Press(DEV_DEMO_LEVEL_END_KEY | 0x80);
    ASSERT_EQ(ProcessGameInput(DEMO_STATE_RECORD), 0);
    // Right, Up, Down and Alt are still held. The block removes east, which leaves 0x04 + 0x08 +
    // 0x20.
    EXPECT_EQ(misc_[2], 0x2C);
    // The flag follows the key frame by frame while recording: with the key released it drops back
    // to 0.
    EXPECT_EQ(winLevel, 0);
    blockMovementCmds = 0;

    // Three frames are already stored at 0 to 2, so this loop fills the demo area exactly to its
    // last byte.
    for (u16 frame = 3; frame < DEMO_DATA_MAX; ++frame) ASSERT_EQ(ProcessGameInput(DEMO_STATE_RECORD), 0);
    EXPECT_EQ(demoDataLength, DEMO_DATA_MAX);
    EXPECT_EQ(demoDataPos, DEMO_DATA_MAX);
    EXPECT_EQ(ProcessGameInput(DEMO_STATE_RECORD), 1) << "the 5000th frame ends the game";
    EXPECT_EQ(demoDataLength, DEMO_DATA_MAX);
    EXPECT_EQ(misc_[DEMO_DATA_MAX], 0) << "nothing written past the demo area";
}

TEST_F(InputTest, PlaybackGivesMaskedBitsAndEndsAfterTheLastByte) {
    // West alone, then all six commands with the level-end bit 0x40, then jump and bomb.
    const u8 demo[] = {0x01, 0x7F, 0x30};
    std::copy(std::begin(demo), std::end(demo), misc_.begin());
    demoDataLength = 3;
    demoState = DEMO_STATE_PLAY;
    ASSERT_EQ(ProcessGameInput(DEMO_STATE_PLAY), 0);
    EXPECT_EQ(Commands(), 0x01);
    ASSERT_EQ(ProcessGameInput(DEMO_STATE_PLAY), 0);
    // Playback leaves each command holding its own bit, where a held key gives 1. Code that reads
    // the commands must test for nonzero and not compare with 1.
    EXPECT_EQ(cmdWest, 0x01);
    EXPECT_EQ(cmdEast, 0x02);
    EXPECT_EQ(cmdNorth, 0x04);
    EXPECT_EQ(cmdSouth, 0x08);
    EXPECT_EQ(cmdJump, 0x10);
    EXPECT_EQ(cmdBomb, 0x20);
    EXPECT_EQ(winLevel, 0x40);
    ASSERT_EQ(ProcessGameInput(DEMO_STATE_PLAY), 0);
    EXPECT_EQ(Commands(), 0x30);
    EXPECT_EQ(ProcessGameInput(DEMO_STATE_PLAY), 1) << "the frame at the length is the last";
}

TEST_F(InputTest, PlaybackIgnoresBlockFlagsAndEndsOnAKeyPress) {
    misc_[0] = 0x3F;
    misc_[1] = 0x3F;
    demoDataLength = 2;
    blockMovementCmds = 1;
    blockActionCmds = 1;
    ASSERT_EQ(ProcessGameInput(DEMO_STATE_PLAY), 0);
    EXPECT_EQ(Commands(), 0x3F);

    // The make code stays latched in port 0x60, which is how playback notices that someone pressed
    // a key.
    Press(SCANCODE_SPACE);
    // The first frame left west set. Clearing it by hand shows whether the interrupted frame still
    // decodes misc_[1], which would set it again.
    cmdWest = 0;
    EXPECT_EQ(ProcessGameInput(DEMO_STATE_PLAY), 1);
    EXPECT_EQ(demoDataPos, 1) << "the interrupted frame reads nothing";
    EXPECT_EQ(cmdWest, 0);
}

// A game port whose axis bits stay set for `axisReads` reads after the
// one-shots fire, with buttons reported by `buttons` (active low bits). The
// first read comes before the one-shots fire (its byte is written back to
// fire them), so it shows the axes idle.
int axisReads = 0;
// Counts port reads since the last reset to 0. It is the stub's clock for dropping the axis bits
// and also what the tests compare with the expected number of reads.
int readsSoFar = 0;
u8 buttons = 0x30;
int StubGamePort(int port) {
    EXPECT_EQ(port, 0x201);
    ++readsSoFar;
    // With axisReads at 250, reads 2 to 251 show both axis bits set and read 252 shows them clear.
    u8 axes = readsSoFar > 1 && readsSoFar - 1 <= axisReads ? 0x03 : 0x00;
    return 0xC0 | buttons | axes;
}

// Gives stick 1 a centre band of 100 to 300 on both axes. A count below it means west or north, a
// count above it east or south.
class JoystickTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // Must follow the base SetUp, whose ResetInputGlobals puts the real port reader back.
        joystickPortRead = StubGamePort;
        joystickBandLeft[1] = 100;
        joystickBandRight[1] = 300;
        joystickBandTop[1] = 100;
        joystickBandBottom[1] = 300;
    }
    // Needed before each reading of the stick. With readsSoFar left over from the last one, the
    // stub's axis bits would already have run out.
    static void Arm(int reads, u8 buttonBits) {
        axisReads = reads;
        readsSoFar = 0;
        buttons = buttonBits;
    }
};

TEST_F(JoystickTest, AxisCountsAndButtons) {
    struct Case {
        int axisReads;
        u8 buttonBits;  // 0x10 clear: button 1 down; 0x20 clear: button 2 down
        u16 btn1Bombs;
        u8 expected;    // bits: west, east, north, south, jump, bomb
        int readsUsed;
    };
    // The axis loop takes one read more than the count, the one that finds both bits clear: 250
    // set reads and 1 clear read make 251. At the limit of 500 it stops without that extra read.
    const Case cases[] = {
        // reads used: the one before firing, the axis reads, the button read
        {0, 0x30, 0, 0x05, 1 + 1 + 1},     // no count: west and north
        {250, 0x30, 0, 0x00, 1 + 251 + 1}, // centre
        {600, 0x30, 0, 0x0A, 1 + 500 + 1}, // stops at 500: east and south
        {250, 0x20, 0, 0x10, 1 + 251 + 1}, // button 1 jumps
        {250, 0x10, 0, 0x20, 1 + 251 + 1}, // button 2 bombs
        {250, 0x20, 1, 0x20, 1 + 251 + 1}, // swapped: button 1 bombs
        {250, 0x00, 1, 0x30, 1 + 251 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axisReads);
        Arm(c.axisReads, c.buttonBits);
        joystickBtn1Bombs = c.btn1Bombs;
        // The reading sets the cmd flags itself and also returns the buttons. Both must agree
        // after the button swap.
        JoystickState s = ReadJoystickState(1);
        EXPECT_EQ(Commands(), c.expected);
        EXPECT_EQ(s.unused, 0);
        EXPECT_EQ(s.jump, (c.expected & 0x10) ? 1 : 0);
        EXPECT_EQ(s.bomb, (c.expected & 0x20) ? 1 : 0);
        EXPECT_EQ(readsSoFar, c.readsUsed);
    }
}

TEST_F(JoystickTest, JoystickIgnoresTheMovementBlockButNotTheActionBlock) {
    isJoystickReady = 1;
    blockMovementCmds = 1;
    Arm(600, 0x00);  // east, south, both buttons
    ASSERT_EQ(ProcessGameInput(DEMO_STATE_NONE), 0);
    // East 0x02, south 0x08, jump 0x10 and bomb 0x20. From the keyboard, the same block would have
    // removed east and jump.
    EXPECT_EQ(Commands(), 0x3A);

    blockActionCmds = 1;
    Arm(0, 0x00);  // west, north, both buttons
    ASSERT_EQ(ProcessGameInput(DEMO_STATE_NONE), 0);
    // Both blocks are now on, yet west and jump remain. The action block takes north and bomb away
    // from the stick as it does from the keys.
    EXPECT_EQ(Commands(), 0x11);
}

TEST_F(JoystickTest, PortReaderDefaultsToTheGamePort) {
    ResetInputGlobals();
    EXPECT_EQ(joystickPortRead, &inportb);
    // The modelled port has no stick: axis bits clear, buttons up.
    joystickBandLeft[1] = 0;
    // The port without a stick counts 0 on both axes. With the lower limits at 0 that is not below
    // the band; with 100 it would read as west and north.
    joystickBandTop[1] = 0;
    ReadJoystickState(1);
    EXPECT_EQ(Commands(), 0x00);
}

// A game port whose bit 1 << b stays set for axisBitReads[b] reads after the
// one-shots fire (every bit clear on the first read, which fires them).
int axisBitReads[4] = {};
int StubTwoStickPort(int port) {
    EXPECT_EQ(port, 0x201);
    ++readsSoFar;
    u8 v = 0xF0;  // buttons up
    // Each axis bit runs out on its own count, so the two axes of a stick can end at different
    // reads.
    for (int b = 0; b < 4; ++b)
        if (readsSoFar > 1 && readsSoFar - 1 <= axisBitReads[b]) v = static_cast<u8>(v | (1 << b));
    return v;
}

TEST_F(JoystickTest, AxisCountsAreRawAndSetNoCommand) {
    joystickPortRead = StubTwoStickPort;
    struct Case {
        u16 stick;
        int bitReads[4];  // stick 1 x, stick 1 y, stick 2 x, stick 2 y
        u16 x, y;
        int readsUsed;
    };
    // Counting goes on until both bits of the chosen stick are clear, so the longer axis sets the
    // reads: 120 and 40 take 121 after the firing read. The shorter axis keeps its own count. In
    // the last case, reading stick 1's bits by mistake would take 301 reads.
    const Case cases[] = {
        {1, {120, 40, 0, 0}, 120, 40, 1 + 121},
        {1, {0, 0, 0, 0}, 0, 0, 1 + 1},
        {1, {700, 30, 0, 0}, 500, 30, 1 + 500},  // stops at 500
        {1, {30, 700, 0, 0}, 30, 500, 1 + 500},
        {2, {9, 9, 70, 200}, 70, 200, 1 + 201},  // stick 2 reads bits 2 and 3 only
        {2, {300, 300, 0, 0}, 0, 0, 1 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stick " << c.stick << " x " << c.x << " y " << c.y);
        std::copy(std::begin(c.bitReads), std::end(c.bitReads), axisBitReads);
        readsSoFar = 0;
        // West, north and jump make 0x15. They are set beforehand so that a count passed on
        // through the bands would show as a change.
        cmdWest = 1;
        cmdNorth = 1;
        cmdJump = 1;
        JoystickAxisCounts counts = CountJoystickAxes(c.stick);
        EXPECT_EQ(counts.x, c.x);
        EXPECT_EQ(counts.y, c.y);
        EXPECT_EQ(readsSoFar, c.readsUsed) << "no button read";
        EXPECT_EQ(Commands(), 0x15) << "the commands stay as they were";
    }
}

// The demo file, as a loose file in a temporary working folder.
class DemoFileTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        ResetGroupFilesGlobals();
        // The demo file's name is relative, so the tests write and load it in this folder.
        ASSERT_TRUE(folder_.Enter("velto-demo-"));
    }
    void TearDown() override {
        folder_.Leave();
        ResetGroupFilesGlobals();
        InputTest::TearDown();
    }
    static void WriteDemo(const std::vector<u8>& bytes) {
        ASSERT_TRUE(mkepisode::WriteFile(DEMO_FILE_NAME, bytes));
    }
    TempWorkingFolder folder_;
};

TEST_F(DemoFileTest, LoadClampsTheCountToTheDataAndTheDemoArea) {
    // Builds a demo file: a 16-bit count, low byte first, then the data. Count and data size are
    // separate so the header can promise more than is there. The values stay below 63 and cannot
    // be mistaken for the 0xAA filler.
    auto file = [](u16 count, std::size_t present) {
        std::vector<u8> f = {static_cast<u8>(count), static_cast<u8>(count >> 8)};
        for (std::size_t i = 0; i < present; ++i) f.push_back(static_cast<u8>(i % 63));
        return f;
    };
    struct Case {
        const char* name;
        bool exists;
        std::vector<u8> bytes;
        u16 length;
    };
    const Case cases[] = {
        {"missing", false, {}, 0},
        {"empty", true, {}, 0},
        {"one byte", true, {0x05}, 0},
        {"count 0", true, file(0, 10), 0},
        {"count as stored", true, file(12, 12), 12},
        {"count past the data", true, file(65535, 10), 10},
        {"count past the demo area", true, file(6000, 6000), DEMO_DATA_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(DEMO_FILE_NAME);
        if (c.exists) WriteDemo(c.bytes);
        std::fill(misc_.begin(), misc_.end(), 0xAA);
        // A leftover position, to show that loading rewinds the demo.
        demoDataPos = 7;
        LoadDemoData();
        EXPECT_EQ(miscDataContents, MISC_CONTENTS_DEMO);
        EXPECT_EQ(demoDataPos, 0);
        EXPECT_EQ(demoDataLength, c.length);
        for (u16 i = 0; i < c.length; ++i) ASSERT_EQ(misc_[i], i % 63);
        // An unclamped copy of the 6000-byte case would have put 5000 % 63 = 23 here.
        EXPECT_EQ(misc_[5000], 0xAA) << "the level music is never overwritten";
    }
}

TEST_F(DemoFileTest, ZeroLengthPlaybackEndsOnItsFirstFrame) {
    WriteDemo({0, 0});
    LoadDemoData();
    // Position 0 already equals length 0, so the frame ends the demo before a byte is read.
    EXPECT_EQ(ProcessGameInput(DEMO_STATE_PLAY), 1);
}

TEST_F(DemoFileTest, RecordingSavedAndPlayedBack) {
    const u8 frames[][2] = {{SCANCODE_LEFT, SCANCODE_SPACE}, {SCANCODE_RIGHT, SCANCODE_ALT}, {SCANCODE_UP, SCANCODE_DOWN}};
    for (auto& f : frames) {
        // Clears the table directly, so each frame holds its own two keys and none of the last
        // frame's.
        for (int k = 0; k < KEY_TABLE_SIZE; ++k) isKeyDown[k] = 0;
        Hold({f[0], f[1]});
        ASSERT_EQ(ProcessGameInput(DEMO_STATE_RECORD), 0);
    }
    ASSERT_TRUE(SaveDemoData());
    EXPECT_EQ(fs::file_size(DEMO_FILE_NAME), 2u + 3u);

    // Buffer and input state are both wiped, so what plays back can only come from the file.
    std::fill(misc_.begin(), misc_.end(), 0);
    ResetInputGlobals();
    Press(SCANCODE_UP | 0x80);  // port 0x60 holds a break code: no key press
    LoadDemoData();
    ASSERT_EQ(demoDataLength, 3);
    const u8 expected[] = {0x11, 0x22, 0x0C};
    for (u8 e : expected) {
        ASSERT_EQ(ProcessGameInput(DEMO_STATE_PLAY), 0);
        EXPECT_EQ(Commands(), e);
    }
    EXPECT_EQ(ProcessGameInput(DEMO_STATE_PLAY), 1);
}

// The frame pattern multiplies by 7, which shares no factor with 64, so each full run of 64 frames
// has every combination once. Adding i / 64 shifts each run: frame 0 gives 0 and frame 64 gives 1,
// so data displaced by a whole run would be noticed.
TEST_F(DemoFileTest, AFullRecordingOf4999FramesIsSavedWholeAndPlayedBack) {
    // Every combination of the six commands, in a varying order.
    auto frameBits = [](int i) { return static_cast<u8>((i * 7 + i / 64) % 64); };
    // In the order of the command bits, so bit b of a frame's pattern drives keys[b].
    const u8 keys[6] = {scancodeWest, scancodeEast, scancodeNorth, scancodeSouth, scancodeJump, scancodeBomb};
    int recorded = 0;
    for (;;) {
        for (int b = 0; b < 6; ++b) isKeyDown[keys[b]] = (frameBits(recorded) >> b) & 1;
        if (ProcessGameInput(DEMO_STATE_RECORD) != 0) break;
        // Counts only frames that were accepted, since the call that ends the recording breaks out
        // first. The limit keeps a recording that never ends from hanging the test.
        ASSERT_LT(++recorded, 6000) << "the recording never ends";
    }
    EXPECT_EQ(recorded, DEMO_DATA_MAX) << "the frame after the last one that fits ends the recording";
    EXPECT_EQ(demoDataLength, DEMO_DATA_MAX);
    EXPECT_EQ(misc_[DEMO_DATA_MAX], 0) << "nothing recorded into the level music";

    ASSERT_TRUE(SaveDemoData());
    std::ifstream in(DEMO_FILE_NAME, std::ios::binary);
    std::vector<u8> file((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(file.size(), 2u + DEMO_DATA_MAX);
    EXPECT_EQ(file[0] | file[1] << 8, DEMO_DATA_MAX);
    int wrong = 0;
    // Mismatches are summed, so a shifted file gives one failure and not thousands.
    for (int i = 0; i < DEMO_DATA_MAX; ++i) wrong += file[2 + i] != frameBits(i);
    EXPECT_EQ(wrong, 0) << "command bytes in the file";

    std::fill(misc_.begin(), misc_.end(), 0);
    ResetInputGlobals();
    Press(SCANCODE_UP | 0x80);  // port 0x60 holds a break code: no key press
    LoadDemoData();
    ASSERT_EQ(demoDataLength, DEMO_DATA_MAX);
    wrong = 0;
    for (int i = 0; i < DEMO_DATA_MAX; ++i) {
        ASSERT_EQ(ProcessGameInput(DEMO_STATE_PLAY), 0) << "frame " << i;
        wrong += Commands() != frameBits(i);
    }
    EXPECT_EQ(wrong, 0) << "frames played back";
    EXPECT_EQ(ProcessGameInput(DEMO_STATE_PLAY), 1) << "the playback ends after the last frame";
}

TEST_F(DemoFileTest, ADemoFileThatCannotBeCreatedIsReportedAndNothingIsWritten) {
    Hold({SCANCODE_LEFT});
    ASSERT_EQ(ProcessGameInput(DEMO_STATE_RECORD), 0);
    // A folder of the file's name: the file cannot be created, for root too.
    fs::create_directory(DEMO_FILE_NAME);
    // Cleared so that the later check shows the failed save itself marking the buffer as demo
    // data.
    miscDataContents = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveDemoData());
    // The line names the file by its full path: the data folder it is in.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("velto: ") + DEMO_FILE_NAME + " was not saved (not a regular file); it is left as it was: " +
                  (fs::current_path() / DEMO_FILE_NAME).string() + "\n");
    EXPECT_EQ(miscDataContents, MISC_CONTENTS_DEMO);
    EXPECT_TRUE(fs::is_directory(DEMO_FILE_NAME));
    EXPECT_TRUE(fs::is_empty(DEMO_FILE_NAME));
    EXPECT_EQ(demoDataLength, 1) << "the recording stays for another try";
    EXPECT_EQ(misc_[0], DEMO_BIT_WEST);
}

// A demo file that is no regular file (a named pipe, a folder, a device)
// plays as an empty demo without waiting, and its line says what it is, by
// its full path, never that it was not found.
TEST_F(DemoFileTest, ADemoFileThatIsNoRegularFileIsNamedAsSuch) {
    enum Kind { FIFO, FOLDER, DEVICE };
    for (Kind kind : {FIFO, FOLDER, DEVICE}) {
        SCOPED_TRACE(kind == FIFO ? "a named pipe" : kind == FOLDER ? "a folder" : "a device");
        fs::remove_all(DEMO_FILE_NAME);
        ResetGroupFilesGlobals();  // each case's line is its first
        if (kind == FIFO) {
            ASSERT_EQ(mkfifo(DEMO_FILE_NAME, 0600), 0);
        } else if (kind == FOLDER) {
            ASSERT_TRUE(fs::create_directory(DEMO_FILE_NAME));
        }
        if (kind == DEVICE) {
            // The null device's numbers, made here; only root may make one.
            const int made = mknod(DEMO_FILE_NAME, S_IFCHR | 0600, makedev(1, 3));
            // Without root rights a failed mknod is expected and the device case is skipped. For
            // root it is a real failure.
            if (geteuid() == 0) {
                ASSERT_EQ(made, 0) << std::strerror(errno);
            }
            if (made != 0) continue;
        }
        // A stale length, which the load must replace with 0 even though it reads nothing.
        demoDataLength = 7;
        std::string log;
        // Opening a named pipe for reading normally blocks until a writer comes, so the load runs
        // under a guard that reports a wait and does not hang the test.
        EXPECT_TRUE(velto_test::ReturnsWithoutWaitingOn(DEMO_FILE_NAME, [&] {
            testing::internal::CaptureStderr();
            LoadDemoData();
            log = testing::internal::GetCapturedStderr();
        })) << "the load waited on the pipe";
        EXPECT_EQ(demoDataLength, 0);
        EXPECT_EQ(log, "velto: cannot read " + (fs::current_path() / DEMO_FILE_NAME).string() +
                           " (not a regular file)\n");
    }
    // With nothing under the name the message is a different one, so a missing file and an
    // unreadable one can be told apart.
    fs::remove_all(DEMO_FILE_NAME);
    ResetGroupFilesGlobals();
    testing::internal::CaptureStderr();
    LoadDemoData();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("velto: group entry ") + DEMO_FILE_NAME + " not found\n");
}

}  // namespace

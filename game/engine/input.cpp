// Keyboard interrupt service, joystick, per-frame commands and the demo.
#include "game/engine/input.h"

#include <cstdio>
#include <cstring>

#include "game/engine/buffers.h"
#include "game/engine/draw.h"
#include "game/engine/group_files.h"
#include "game/engine/level.h"
#include "game/engine/scancodes.h"
#include "platform/files/atomic_file.h"
#include "platform/pc/dos_compat.h"
#include "platform/pc/ports.h"

std::atomic<u8> isKeyDown[KEY_TABLE_SIZE] = {};
std::atomic<u8> lastScancode{0};
std::atomic<u16> isDebugMode{0};
std::atomic<interrupt_handler> savedInt9{nullptr};

u8 scancodeNorth = DEFAULT_SCANCODE_NORTH;
u8 scancodeSouth = DEFAULT_SCANCODE_SOUTH;
u8 scancodeWest = DEFAULT_SCANCODE_WEST;
u8 scancodeEast = DEFAULT_SCANCODE_EAST;
u8 scancodeJump = DEFAULT_SCANCODE_JUMP;
u8 scancodeBomb = DEFAULT_SCANCODE_BOMB;

u8 cmdNorth = 0;
u8 cmdSouth = 0;
std::atomic<u8> cmdWest{0};
std::atomic<u8> cmdEast{0};
std::atomic<u8> cmdJump{0};
std::atomic<u8> cmdBomb{0};

u8 blockMovementCmds = 0;
u16 blockActionCmds = 0;

u16 isJoystickReady = 0;
i32 joystickBandLeft[3] = {0, 0, 0};
i32 joystickBandRight[3] = {0, 0, 0};
i32 joystickBandTop[3] = {0, 0, 0};
i32 joystickBandBottom[3] = {0, 0, 0};
u16 joystickBtn1Bombs = 0;
int (*joystickPortRead)(int port) = inportb;

u8 demoState = DEMO_STATE_NONE;
u16 demoDataPos = 0;
u16 demoDataLength = 0;

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

constexpr int PORT_KEYBOARD_DATA = 0x60;
constexpr int PORT_KEYBOARD_CONTROL = 0x61;  // bit 7: acknowledge
constexpr int PORT_PIC_COMMAND = 0x20;
constexpr int PORT_GAME = 0x201;
constexpr u8 PIC_END_OF_INTERRUPT = 0x20;
constexpr u16 JOYSTICK_COUNT_LIMIT = 500;

// A key's entry; a configured code past the table (a damaged configuration
// byte 0xFF) reads as a key never held.
u8 KeyState(u8 code) { return code < KEY_TABLE_SIZE ? isKeyDown[code].load(relaxed) : 0; }

bool KeyHeld(u8 code) { return KeyState(code) != 0; }

// A held key (1) shifted right by blockMovementCmds; shifts past the byte give 0.
u8 MovementKey(u8 code) {
    return blockMovementCmds >= 8 ? 0 : static_cast<u8>(KeyState(code) >> blockMovementCmds);
}

u8 Bit(u8 command) { return command != 0 ? 1 : 0; }

// Mode 2: the next recorded byte becomes the commands; any key press ends it.
u8 PlayDemoFrame() {
    if ((inportb(PORT_KEYBOARD_DATA) & 0x80) == 0) return 1;
    // The length was clamped to the demo area at load, so the read stays inside it.
    u8 b = (miscData != nullptr && demoDataPos <= DEMO_DATA_MAX) ? miscData[demoDataPos] : 0;
    cmdWest.store(b & DEMO_BIT_WEST, relaxed);
    cmdEast.store(b & DEMO_BIT_EAST, relaxed);
    cmdNorth = b & DEMO_BIT_NORTH;
    cmdSouth = b & DEMO_BIT_SOUTH;
    cmdJump.store(b & DEMO_BIT_JUMP, relaxed);
    cmdBomb.store(b & DEMO_BIT_BOMB, relaxed);
    winLevel = b & DEMO_BIT_LEVEL_END;
    demoDataPos = static_cast<u16>(demoDataPos + 1);
    return demoDataPos > demoDataLength ? 1 : 0;
}

// Mode 1: packs this frame's commands into the next demo byte.
u8 RecordDemoFrame() {
    if (demoDataLength > DEMO_DATA_MAX - 1 || demoDataPos >= DEMO_DATA_MAX) return 1;
    u8 levelEnd = KeyHeld(DEV_DEMO_LEVEL_END_KEY) ? 1 : 0;
    winLevel = levelEnd;
    u8 b = static_cast<u8>(Bit(cmdWest.load(relaxed)) | Bit(cmdEast.load(relaxed)) << 1 |
                           Bit(cmdNorth) << 2 | Bit(cmdSouth) << 3 |
                           Bit(cmdJump.load(relaxed)) << 4 | Bit(cmdBomb.load(relaxed)) << 5 |
                           levelEnd << 6);
    if (miscData != nullptr) miscData[demoDataPos] = b;
    demoDataPos = static_cast<u16>(demoDataPos + 1);
    demoDataLength = static_cast<u16>(demoDataLength + 1);
    return 0;
}

}  // namespace

void KeyboardInterruptService() {
    u8 code = static_cast<u8>(inportb(PORT_KEYBOARD_DATA));
    lastScancode.store(code, relaxed);

    u8 control = static_cast<u8>(inportb(PORT_KEYBOARD_CONTROL));
    outportb(PORT_KEYBOARD_CONTROL, control | 0x80);
    control = static_cast<u8>(inportb(PORT_KEYBOARD_CONTROL));
    outportb(PORT_KEYBOARD_CONTROL, control & 0x7F);

    // The extended prefix changes nothing: extended keys count as their plain twins.
    if (code != SCANCODE_EXTENDED_PREFIX) {
        if (code & 0x80)
            isKeyDown[code & 0x7F].store(0, relaxed);
        else
            isKeyDown[code].store(1, relaxed);
    }

    interrupt_handler chain = savedInt9.load(relaxed);
    if (isDebugMode.load(relaxed) != 0 && KeyHeld(DEV_CHAIN_KEYS[0]) && KeyHeld(DEV_CHAIN_KEYS[1]) &&
        chain != nullptr) {
        chain();  // the old handler acknowledges the controller itself
        return;
    }
    outportb(PORT_PIC_COMMAND, PIC_END_OF_INTERRUPT);
}

JoystickAxisCounts CountJoystickAxes(u16 stick) {
    bool first = stick == 1;
    u8 xBit = first ? 0x01 : 0x04;
    u8 yBit = first ? 0x02 : 0x08;

    // Writing the byte just read back (any value would do) fires the one-shots.
    outportb(PORT_GAME, static_cast<u8>(joystickPortRead(PORT_GAME)));
    JoystickAxisCounts counts{0, 0};
    for (;;) {
        u8 v = static_cast<u8>(joystickPortRead(PORT_GAME));
        if (v & xBit) ++counts.x;
        if (v & yBit) ++counts.y;
        if ((v & (xBit | yBit)) == 0 || counts.x >= JOYSTICK_COUNT_LIMIT || counts.y >= JOYSTICK_COUNT_LIMIT)
            break;
    }
    return counts;
}

JoystickState ReadJoystickState(u16 stick) {
    bool first = stick == 1;
    u16 band = first ? 1 : 2;
    JoystickAxisCounts counts = CountJoystickAxes(stick);
    u16 xCount = counts.x, yCount = counts.y;

    cmdWest.store(0, relaxed);
    cmdEast.store(0, relaxed);
    cmdNorth = 0;
    cmdSouth = 0;
    if (xCount > joystickBandRight[band])
        cmdEast.store(1, relaxed);
    else if (xCount < joystickBandLeft[band])
        cmdWest.store(1, relaxed);
    if (yCount > joystickBandBottom[band])
        cmdSouth = 1;
    else if (yCount < joystickBandTop[band])
        cmdNorth = 1;

    JoystickState state{0, 0, 0};
    if (!first) return state;  // stick 2's buttons are not read

    u8 v = static_cast<u8>(joystickPortRead(PORT_GAME));
    u8 button1 = (v & 0x10) == 0 ? 1 : 0;  // active low
    u8 button2 = (v & 0x20) == 0 ? 1 : 0;
    cmdJump.store(joystickBtn1Bombs ? button2 : button1, relaxed);
    cmdBomb.store(joystickBtn1Bombs ? button1 : button2, relaxed);
    state.jump = cmdJump.load(relaxed);
    state.bomb = cmdBomb.load(relaxed);
    return state;
}

u8 ReadGameCommands(u8 mode) {
    if (mode == DEMO_STATE_PLAY) return PlayDemoFrame();

    if (isJoystickReady) {
        ReadJoystickState(1);
    } else {
        cmdWest.store(MovementKey(scancodeWest), relaxed);
        cmdEast.store(MovementKey(scancodeEast), relaxed);
        cmdJump.store(MovementKey(scancodeJump), relaxed);
        cmdNorth = KeyState(scancodeNorth);
        cmdSouth = KeyState(scancodeSouth);
        cmdBomb.store(KeyState(scancodeBomb), relaxed);
    }
    if (blockActionCmds != 0) {
        cmdBomb.store(0, relaxed);
        cmdSouth = 0;
        cmdNorth = 0;
    }

    if (mode == DEMO_STATE_RECORD) return RecordDemoFrame();
    return 0;
}

void LoadDemoData() {
    // The count word and the most command bytes the demo area takes.
    static u8 file[2 + DEMO_DATA_MAX];
    FILE* fp = GroupEntryFp(DEMO_FILE_NAME);
    const std::size_t size = fp != nullptr ? ReadGroupEntry(fp, file, sizeof file) : 0;
    if (fp != nullptr) fclose(fp);
    LoadDemoBytes(file, size);
}

void LoadDemoBytes(const u8* bytes, std::size_t size) {
    miscDataContents = MISC_CONTENTS_DEMO;
    demoDataPos = 0;
    demoDataLength = 0;
    // The stored count is not trusted: a file too short for it counts 0, and
    // only the bytes present and the demo area (before the level music) count.
    const u16 wanted = size < 2 ? 0 : static_cast<u16>(bytes[0] | (bytes[1] << 8));
    const std::size_t present = size < 2 ? 0 : size - 2;
    const u16 area = wanted > DEMO_DATA_MAX ? DEMO_DATA_MAX : wanted;
    const u16 length = present < area ? static_cast<u16>(present) : area;
    if (miscData == nullptr) return;
    // What the count names beyond the bytes present reads as zero, as an entry's short read gives.
    std::memcpy(miscData, bytes + 2, length);
    std::memset(miscData + length, 0, area - length);
    demoDataLength = length;
}

namespace {

bool WriteDemoContents(FILE* fp) {
    const u16 length = demoDataLength > DEMO_DATA_MAX ? DEMO_DATA_MAX : demoDataLength;
    if (velto_putw(length, fp) == -1) return false;
    return length == 0 || miscData == nullptr || std::fwrite(miscData, 1, length, fp) == length;
}

}  // namespace

bool SaveDemoData() {
    miscDataContents = MISC_CONTENTS_DEMO;
    // By its full path, so that a failed write's line names the data folder
    // the file is in; the bare name reaches the same file when that path is
    // longer than the writer takes.
    const WorkingFolderPath path(DEMO_FILE_NAME);
    const bool fits = std::strlen(path.text) + ATOMIC_FILE_TEMPORARY_EXTRA < ATOMIC_FILE_PATH_SIZE;
    return WriteFileReplacing(fits ? path.text : DEMO_FILE_NAME, WriteDemoContents);
}

void SetDefaultKeyCodes() {
    scancodeNorth = DEFAULT_SCANCODE_NORTH;
    scancodeSouth = DEFAULT_SCANCODE_SOUTH;
    scancodeWest = DEFAULT_SCANCODE_WEST;
    scancodeEast = DEFAULT_SCANCODE_EAST;
    scancodeJump = DEFAULT_SCANCODE_JUMP;
    scancodeBomb = DEFAULT_SCANCODE_BOMB;
}

void ResetInputGlobals() {
    for (auto& key : isKeyDown) key.store(0, relaxed);
    lastScancode.store(0, relaxed);
    isDebugMode.store(0, relaxed);
    savedInt9.store(nullptr, relaxed);
    SetDefaultKeyCodes();
    cmdNorth = 0;
    cmdSouth = 0;
    cmdWest.store(0, relaxed);
    cmdEast.store(0, relaxed);
    cmdJump.store(0, relaxed);
    cmdBomb.store(0, relaxed);
    blockMovementCmds = 0;
    blockActionCmds = 0;
    isJoystickReady = 0;
    for (int i = 0; i < 3; ++i) {
        joystickBandLeft[i] = 0;
        joystickBandRight[i] = 0;
        joystickBandTop[i] = 0;
        joystickBandBottom[i] = 0;
    }
    joystickBtn1Bombs = 0;
    joystickPortRead = inportb;
    demoState = DEMO_STATE_NONE;
    demoDataPos = 0;
    demoDataLength = 0;
}

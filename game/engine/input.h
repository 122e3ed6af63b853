// Keyboard interrupt service, the joystick, the per-frame command step and
// the demo (recording and playback, one command byte per frame).
//
// Threads: KeyboardInterruptService runs on the host's main thread inside
// interrupt delivery; everything else runs on the game thread. The globals
// both threads reach (the key table, the last scancode, the developer mode)
// and the commands the host's status line reads are relaxed atomics.
#pragma once

#include <atomic>
#include <cstddef>

#include "game/engine/scancodes.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/types.h"

// ---- Key state (written by the keyboard service) ----------------------------

inline constexpr int KEY_TABLE_SIZE = 255;  // one entry per XT make code; 0-127 are written

// 1 while the key of that make code is held, 0 after its release. WaitSpinner
// clears the entry of the key it returns.
extern std::atomic<u8> isKeyDown[KEY_TABLE_SIZE];
// The last byte read from port 0x60: a make code, a break code (make + 0x80)
// or the extended-key prefix 0xE0.
extern std::atomic<u8> lastScancode;
// The hidden developer mode (switched by the in-game key step); the keyboard
// service reads it.
extern std::atomic<u16> isDebugMode;

// The keyboard vector found at start-up (stored with delivery masked); the
// orderly exit puts it back. The keyboard service chains to it in developer
// mode, on the main thread, hence atomic.
extern std::atomic<interrupt_handler> savedInt9;

// ---- The six game keys (XT make codes) -------------------------------------
// Read by the command step; the configuration file reads and writes them
// (game/frontend/config.h), the redefine menu changes them.

inline constexpr u8 DEFAULT_SCANCODE_NORTH = SCANCODE_UP;
inline constexpr u8 DEFAULT_SCANCODE_SOUTH = SCANCODE_DOWN;
inline constexpr u8 DEFAULT_SCANCODE_WEST = SCANCODE_LEFT;
inline constexpr u8 DEFAULT_SCANCODE_EAST = SCANCODE_RIGHT;
inline constexpr u8 DEFAULT_SCANCODE_JUMP = SCANCODE_SPACE;
inline constexpr u8 DEFAULT_SCANCODE_BOMB = SCANCODE_ALT;

extern u8 scancodeNorth;
extern u8 scancodeSouth;
extern u8 scancodeWest;
extern u8 scancodeEast;
extern u8 scancodeJump;
extern u8 scancodeBomb;
// Puts the six key codes back to their defaults.
void SetDefaultKeyCodes();

// ---- Hidden developer keys (XT make codes) -----------------------------------
// Each needs several keys held together, and no player's default key alone
// forms one. The level-end key is a single key but counts only while a demo
// is being recorded.
//
// | Role                                  | Keys held                     | Tested by          |
// |---------------------------------------|-------------------------------|--------------------|
// | chain to the old keyboard handler     | Ctrl + Backslash              | keyboard service, developer mode only |
// | level end of a recording              | F10                           | recording frames   |
// | developer mode on/off                 | Ctrl + Backspace + D          | in-game key step   |
// | god mode                              | Tab + G                       | in-game key step, developer mode only |
// | warp                                  | Tab + W                       | in-game key step, developer mode only |
// | freeze                                | Tab + F                       | in-game key step, developer mode only |
// | memory box                            | Tab + E                       | in-game key step, developer mode only |
// | win the episode                       | Tab + Z + X + C               | in-game key step, developer mode only |
// | cheat (once per game)                 | C + H + T                     | in-game key step   |
// | start a demo recording (main menu)    | F9                            | main menu, developer mode only |
inline constexpr u8 DEV_CHAIN_KEYS[2] = {SCANCODE_CTRL, SCANCODE_BACKSLASH};
inline constexpr u8 DEV_DEMO_LEVEL_END_KEY = SCANCODE_F10;
inline constexpr u8 DEV_MODE_KEYS[3] = {SCANCODE_CTRL, SCANCODE_BACKSPACE, SCANCODE_D};
inline constexpr u8 DEV_KEY = SCANCODE_TAB;
inline constexpr u8 DEV_GOD_KEY = SCANCODE_G;
inline constexpr u8 DEV_WARP_KEY = SCANCODE_W;
inline constexpr u8 DEV_FREEZE_KEY = SCANCODE_F;
inline constexpr u8 DEV_MEMORY_KEY = SCANCODE_E;
inline constexpr u8 DEV_WIN_KEYS[3] = {SCANCODE_Z, SCANCODE_X, SCANCODE_C};  // with DEV_KEY
inline constexpr u8 DEV_CHEAT_KEYS[3] = {SCANCODE_C, SCANCODE_H, SCANCODE_T};
inline constexpr u8 DEV_DEMO_RECORD_KEY = SCANCODE_F9;

// ---- Commands (written once per frame by ReadGameCommands or a demo) -------
// Nonzero while the command is active this frame. The keyboard and joystick
// store 0 or 1; demo playback stores the masked bit (0x10 for jump). Readers
// test for zero only. The four the status line reads are atomic.

extern u8 cmdNorth;
extern u8 cmdSouth;
extern std::atomic<u8> cmdWest;
extern std::atomic<u8> cmdEast;
extern std::atomic<u8> cmdJump;
extern std::atomic<u8> cmdBomb;

// Shift count applied to the west, east and jump keys (keyboard only): 1
// turns a held key into 0. Set by traps; InitializeLevel clears it.
extern u8 blockMovementCmds;
// Nonzero: north, south and bomb are forced to 0 (keyboard and joystick).
extern u16 blockActionCmds;

// ---- Joystick (calibrated by the redefine menu) -----------------------------

// Nonzero: the joystick replaces the keyboard for the six commands.
extern u16 isJoystickReady;
// Calibrated axis-count thresholds, indexed by stick number (1 or 2; the game uses 1).
extern i32 joystickBandLeft[3];
extern i32 joystickBandRight[3];
extern i32 joystickBandTop[3];
extern i32 joystickBandBottom[3];
// 0: button 1 jumps and button 2 bombs; nonzero: the other way round.
extern u16 joystickBtn1Bombs;

// The joystick's port reader: inportb by default. Tests point it at a stub
// that answers the game port's reads (port 0x201) as a stick would.
extern int (*joystickPortRead)(int port);

// Result of ReadJoystickState, buttons already assigned to their roles.
struct JoystickState {
    u16 unused;  // always 0
    u16 jump;    // 1 while the jump button is down
    u16 bomb;    // 1 while the bomb button is down
};

// ---- Demo -------------------------------------------------------------------

inline constexpr u8 DEMO_STATE_NONE = 0;
inline constexpr u8 DEMO_STATE_RECORD = 1;
inline constexpr u8 DEMO_STATE_PLAY = 2;
// Command bytes that fit the demo area before the level music at miscData + 5000.
inline constexpr u16 DEMO_DATA_MAX = 4999;
inline constexpr u16 MISC_CONTENTS_DEMO = 0xFFF1;
inline constexpr const char* DEMO_FILE_NAME = "PREVDEMO.MNI";

// Command byte bits of a demo frame.
inline constexpr u8 DEMO_BIT_WEST = 0x01;
inline constexpr u8 DEMO_BIT_EAST = 0x02;
inline constexpr u8 DEMO_BIT_NORTH = 0x04;
inline constexpr u8 DEMO_BIT_SOUTH = 0x08;
inline constexpr u8 DEMO_BIT_JUMP = 0x10;
inline constexpr u8 DEMO_BIT_BOMB = 0x20;
inline constexpr u8 DEMO_BIT_LEVEL_END = 0x40;

extern u8 demoState;        // DEMO_STATE_NONE / _RECORD / _PLAY (the session driver sets it)
extern u16 demoDataPos;     // next command byte to play or record (index into miscData)
extern u16 demoDataLength;  // bytes recorded, or available for playback

// The demo's level-end bit sets winLevel (game/engine/level.h).

// ---- Interfaces -------------------------------------------------------------

// Interrupt 9 handler (main thread, inside delivery): reads port 0x60 into
// lastScancode, acknowledges through port 0x61, keeps isKeyDown (0xE0 is
// ignored, so extended keys count as their plain twins) and sends the end
// of interrupt; in developer mode with DEV_CHAIN_KEYS held it passes control
// to savedInt9 instead of sending it. Startup sets savedInt9 with delivery
// masked before it installs this handler.
void KeyboardInterruptService();

// The frame's commands (game thread), mode = demoState. Modes 0 and 1 read
// the keyboard or the joystick into the six commands, clearing bomb, north
// and south while blockActionCmds is set; mode 1 also records the frame's
// byte. Mode 2 plays the next demo byte, and any key press ends it. The
// session's ProcessGameInput runs the in-game keys first in modes 0 and 1.
// Returns 0 go on, 1 the game ends now.
u8 ReadGameCommands(u8 mode);

// Raw axis counts of one stick.
struct JoystickAxisCounts {
    u16 x;
    u16 y;
};
// Times the axes of stick 1 (port bits 0 and 1) or stick 2 (bits 2 and 3)
// through joystickPortRead: writes the byte read back to port 0x201 to fire
// the one-shots, then reads until both axis bits read 0 or either count
// reaches 500, counting the reads with each bit set. Sets no command.
JoystickAxisCounts CountJoystickAxes(u16 stick);

// Reads stick 1 or 2 through joystickPortRead and sets the four direction
// commands; stick 1 also sets cmdJump and cmdBomb from its buttons (stick 2's
// buttons are not read: the game never asks for them).
JoystickState ReadJoystickState(u16 stick);

// Reads DEMO_FILE_NAME (a group entry, else the loose file) into miscData:
// miscDataContents = 0xFFF1, demoDataPos = 0, demoDataLength = the file's
// count, clamped to DEMO_DATA_MAX and to the command bytes present (an empty
// or missing file gives 0: the playback ends on its first frame).
void LoadDemoData();
// The same from the file's bytes in memory (`size` of them).
void LoadDemoBytes(const u8* bytes, std::size_t size);
// Writes the recording (count, then demoDataLength command bytes) to
// DEMO_FILE_NAME in the working folder, replacing an old file only by a
// complete new one (atomic_file.h); miscDataContents = 0xFFF1.
// Returns false when the file could not be written, after the writer's line,
// which names the file by its full path.
bool SaveDemoData();

// Program-start values of this module's globals (tests).
void ResetInputGlobals();

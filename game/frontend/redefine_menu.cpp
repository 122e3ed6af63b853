// The game redefine menu: keyboard redefinition, joystick calibration, the
// sound toggle, the sound test and the music toggle. Each action ends the
// menu when it is done.
#include "game/frontend/menus.h"

#include "game/engine/draw.h"
#include "game/engine/input.h"
#include "game/engine/scancodes.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"
#include "platform/pc/interrupts.h"

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

// The make code of 6, which scancodes.h does not name.
constexpr u8 KEY_6 = 0x07;

// ---- Sound test ---------------------------------------------------------------

constexpr u16 SOUND_TEST_FIRST = 1;
constexpr u16 SOUND_TEST_LAST = 65;

void TestSound() {
    const u16 wasEnabled = isSoundEnabled;
    // Sounds play during the test even while they are switched off.
    isSoundEnabled = 1;
    UnfoldTextFrame(2, 7, 34, "Test Sound", "Press ESC to quit.");
    DrawTextLine(4, 4, " Press \x18 or \x19 to change sound #.");
    DrawTextLine(4, 5, "   Press Enter to hear sound.");
    u16 sound = SOUND_TEST_FIRST;
    for (;;) {
        DrawNumberFlushRight(20, 6, sound);
        const u8 key = WaitSpinner(35, 7);
        if (key == SCANCODE_ESC) {
            isSoundEnabled = wasEnabled;
            return;
        }
        if (key == SCANCODE_DOWN && sound > SOUND_TEST_FIRST) --sound;
        if (key == SCANCODE_UP && sound < SOUND_TEST_LAST) ++sound;
        if (key == SCANCODE_ENTER) StartSound(sound);
        // The spinner left write mode 1 with all planes, as the tiles need.
        for (u16 x = 18; x <= 20; ++x) DrawUiTile(UI_TILE_INTERIOR, x, 6);
    }
}

// ---- Keyboard redefinition ------------------------------------------------------

struct GameKey {
    const char* label;      // the list line at column 8
    const char* modifying;  // the line once it is picked
    u8* code;
};

const GameKey GAME_KEYS[] = {
    {" #1) Up key is:", "Modifying UP.", &scancodeNorth},
    {" #2) Down key is:", "Modifying DOWN.", &scancodeSouth},
    {" #3) Left key is:", "Modifying LEFT.", &scancodeWest},
    {" #4) Right key is:", "Modifying RIGHT.", &scancodeEast},
    {" #5) Jump key is:", "Modifying JUMP.", &scancodeJump},
    {" #6) Bomb key is:", "Modifying BOMB.", &scancodeBomb},
};
constexpr u16 KEY_LIST_FIRST_ROW = 6;

// The name of make code `code`; empty for a code the table does not name.
const char* KeyNameOf(u8 code) { return code < KEY_NAME_COUNT ? keyNames[code] : ""; }

// A code that can be stored as a game key: one inside the key-name table,
// which the configuration file keeps. 85, 86 and 89 are keys with an empty
// name: the list shows them blank.
bool IsKeptKeyCode(u8 code) { return code < KEY_NAME_COUNT; }

void DrawKeyboardConfigFrame(bool unfold) {
    if (unfold)
        UnfoldTextFrame(3, 15, 27, "Keyboard Config.", "Press ESC to quit.");
    else
        DrawTextFrame(7, 3, 15, 27, "Keyboard Config.", "Press ESC to quit.", true);
}

void RedefineKeyboard() {
    // Choosing the keyboard puts the game back on it, even with no change.
    isJoystickReady = 0;
    DrawKeyboardConfigFrame(true);
    for (;;) {
        for (u16 i = 0; i < 6; ++i) {
            const u16 row = static_cast<u16>(KEY_LIST_FIRST_ROW + i);
            DrawTextLine(8, row, GAME_KEYS[i].label);
            DrawTextLine(27, row, KeyNameOf(*GAME_KEYS[i].code));
        }
        DrawTextLine(8, 15, "Select key # to change or");
        const u8 key = WaitSpinner(29, 16);
        if (key == SCANCODE_ESC) return;
        if (key >= SCANCODE_1 && key <= KEY_6) {
            const GameKey& picked = GAME_KEYS[key - SCANCODE_1];
            DrawTextLine(12, 12, picked.modifying);
            DrawTextLine(12, 13, "Enter new key:");
            u8 code;
            // A code past the key-name table could not be kept by the
            // configuration file: it is not taken, the wait goes on.
            do {
                code = WaitSpinner(26, 13);
                if (code == SCANCODE_ESC) return;
            } while (!IsKeptKeyCode(code));
            // Kept: the new key may equal another game key or a menu key.
            *picked.code = code;
        }
        DrawKeyboardConfigFrame(false);
    }
}

// ---- Joystick calibration ---------------------------------------------------------

constexpr u16 JOYSTICK_SPINNER_COLUMN = 14;
constexpr u16 JOYSTICK_CORNER_PAUSE_TICKS = 160;

bool KeyPressed() { return (lastScancode.load(relaxed) & 0x80) == 0; }

bool ButtonDown() {
    const JoystickState state = ReadJoystickState(1);
    return state.jump != 0 || state.bomb != 0;
}

void WaitForButtonsUp() {
    cpu_wait_begin("WaitForButtonsUp");
    while (ButtonDown()) cpu_halt("WaitForButtonsUp");
}

// Polls stick 1 until a button is down, animating the spinner at
// (14, spinnerRow); the axis counts of the last poll. False when a key was
// pressed first.
bool PollCorner(u16 spinnerRow, JoystickAxisCounts& counts) {
    cpu_wait_begin("PollCorner");
    for (;;) {
        counts = CountJoystickAxes(1);
        const bool button = ButtonDown();
        SpinnerStep(JOYSTICK_SPINNER_COLUMN, spinnerRow);
        if (KeyPressed()) return false;
        if (button) break;
        cpu_halt("PollCorner");
    }
    // The spinner left write mode 1 with all planes, as the tile needs.
    DrawUiTile(UI_TILE_INTERIOR, JOYSTICK_SPINNER_COLUMN, spinnerRow);
    return true;
}

// The sixth of a measured range as the game stores it: a signed division
// truncated toward zero, its result taken as an unsigned 16-bit number.
// Kept: corners given the wrong way round make the sixth huge, so the stick
// then reads east (or south) all the time.
i32 Sixth(u16 low, u16 high) {
    return static_cast<u16>((static_cast<i32>(high) - static_cast<i32>(low)) / 6);
}

void CalibrateJoystick() {
    UnfoldTextFrame(3, 16, 30, "Joystick Config.", "Press ANY key.");
    // The key that chose this must be up, and both buttons.
    cpu_wait_begin("CalibrateJoystick");
    while (KeyPressed()) cpu_halt("CalibrateJoystick");
    WaitForButtonsUp();

    DrawTextLine(6, 6, " Hold the joystick in the");
    DrawTextLine(6, 7, " UPPER LEFT and press a");
    DrawTextLine(6, 8, " button.");
    JoystickAxisCounts upperLeft{};
    if (!PollCorner(8, upperLeft)) return;
    WaitHard(JOYSTICK_CORNER_PAUSE_TICKS);
    WaitForButtonsUp();

    DrawTextLine(6, 10, " Hold the joystick in the");
    DrawTextLine(6, 11, " BOTTOM RIGHT and press a");
    DrawTextLine(6, 12, " button.");
    JoystickAxisCounts bottomRight{};
    if (!PollCorner(12, bottomRight)) return;
    WaitForButtonsUp();

    // The outer sixth of the range at each end is active, the middle neutral.
    const i32 dx = Sixth(upperLeft.x, bottomRight.x);
    const i32 dy = Sixth(upperLeft.y, bottomRight.y);
    joystickBandLeft[1] = upperLeft.x + dx;
    joystickBandRight[1] = bottomRight.x - dx;
    joystickBandTop[1] = upperLeft.y + dy;
    joystickBandBottom[1] = bottomRight.y - dy;

    DrawTextLine(6, 14, " Should button 1 (D)rop");
    DrawTextLine(6, 15, " a bomb or (J)ump?");
    const u8 key = WaitSpinner(25, 15);
    if (key == SCANCODE_D) {
        joystickBtn1Bombs = 1;
        isJoystickReady = 1;
    } else if (key == SCANCODE_J) {
        joystickBtn1Bombs = 0;
        isJoystickReady = 1;
    }
}

}  // namespace

void ShowGameRedefineMenu() {
    UnfoldTextFrame(4, 11, 22, "Game Redefine", "Press ESC to quit.");
    DrawTextLine(10, 7, " K)eyboard redefine");
    DrawTextLine(10, 8, " J)oystick redefine");
    DrawTextLine(10, 9, " S)ound toggle");
    DrawTextLine(10, 10, " T)est sound");
    DrawTextLine(10, 11, " M)usic toggle");
    for (;;) {
        switch (WaitSpinner(29, 13)) {
            case SCANCODE_ESC: return;
            case SCANCODE_K: RedefineKeyboard(); return;
            case SCANCODE_J: CalibrateJoystick(); return;
            case SCANCODE_S: ToggleSound(); return;
            case SCANCODE_T: TestSound(); return;
            // Without an AdLib the toggle shows nothing: the menu just ends.
            case SCANCODE_M: ToggleMusic(); return;
            default: break;
        }
    }
}

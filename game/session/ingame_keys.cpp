// The in-game keys of a normal or recording frame, and the help menu.
#include "game/session/ingame_keys.h"

#include "game/engine/draw.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/scancodes.h"
#include "game/engine/status_bar.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"
#include "game/episode/episode.h"
#include "game/frontend/config.h"
#include "game/frontend/menus.h"
#include "game/frontend/screens.h"
#include "game/gameplay/player.h"
#include "game/session/debug_dialogs.h"
#include "game/session/level_load.h"
#include "game/session/saves.h"
#include "platform/pc/interrupts.h"

u16 usedCheatCode = 0;

namespace {

constexpr u16 SOUND_KEY_CHIRP = 41;  // the developer keys, the cheat and the pause
constexpr u16 DEVELOPER_SWITCH_TICKS = 90;

// What the cheat gives.
constexpr u16 CHEAT_HEALTH_CELLS = 5;
constexpr u16 CHEAT_BOMBS = 9;
constexpr u16 CHEAT_HEALTH = 6;

// The warp box and its line: two characters echoed from column left + 22.
constexpr u16 WARP_INPUT_OFFSET = 21;
constexpr u16 WARP_INPUT_LENGTH = 2;

bool Held(u8 code) { return isKeyDown[code].load(std::memory_order_relaxed) != 0; }

template <int N>
bool AllHeld(const u8 (&codes)[N]) {
    for (u8 code : codes)
        if (!Held(code)) return false;
    return true;
}

// Waits, halted, until the key is (or is no longer) held.
void WaitForKeyState(u8 code, bool held) {
    cpu_wait_begin("WaitForKeyState");
    while (Held(code) != held) cpu_halt("WaitForKeyState");
}

// The value of the leading decimal digits of text; none give 0.
u16 LeadingNumber(const char* text) {
    u16 n = 0;
    for (; *text >= '0' && *text <= '9'; ++text) n = static_cast<u16>(n * 10 + (*text - '0'));
    return n;
}

// The warp box: a level number 1 ... the episode's count loads the
// level-start state and starts that level's map; anything else closes the
// box. True when a level was started.
bool PromptWarp() {
    const episode::WarpList& warp = episode::settings.warp;
    const u16 left = UnfoldTextFrame(2, 4, 28, "Warp Mode!", warp.prompt);
    char buffer[WARP_INPUT_LENGTH + 1] = {};
    ReadAndEchoText(static_cast<u16>(left + WARP_INPUT_OFFSET), 4, buffer, WARP_INPUT_LENGTH);
    const u16 n = LeadingNumber(buffer);
    if (n < 1 || n > warp.count) return false;
    levelNum = static_cast<u16>(n - 1);
    LoadGameState(LEVEL_START_SLOT);
    InitializeLevel(warp.maps[n - 1]);
    return true;
}

// The game stands still until the freeze key has been released, pressed
// and released again.
void Freeze() {
    StartSound(SOUND_KEY_CHIRP);
    WaitForKeyState(DEV_FREEZE_KEY, false);
    WaitForKeyState(DEV_FREEZE_KEY, true);
    WaitForKeyState(DEV_FREEZE_KEY, false);
}

void GiveCheat() {
    StartSound(SOUND_KEY_CHIRP);
    usedCheatCode = 1;
    ShowCheatMessage();
    playerHealthCells = CHEAT_HEALTH_CELLS;
    playerBombs = CHEAT_BOMBS;
    sawBombHint = 1;
    playerHealth = CHEAT_HEALTH;
    UpdateBombs();
    UpdateHealth();
}

}  // namespace

u8 ShowHelpMenu() {
    const u16 left = UnfoldTextFrame(2, 12, 22, "HELP MENU", "Press ESC to quit.");
    DrawTextLine(left, 5, " S)ave your game");
    DrawTextLine(left, 6, " R)estore a game");
    DrawTextLine(left, 7, " H)elp");
    DrawTextLine(left, 8, " G)ame redefine");
    DrawTextLine(left, 9, " V)iew High Scores");
    DrawTextLine(left, 10, " Q)uit Game");
    for (;;) {
        switch (WaitSpinner(29, 12)) {
        case SCANCODE_ESC:
            return IN_GAME_KEYS_GO_ON;
        case SCANCODE_Q:
            return PromptQuitConfirm() != 0 ? IN_GAME_KEYS_GAME_ENDS : IN_GAME_KEYS_GO_ON;
        case SCANCODE_R: {
            const u8 restored = PromptRestoreGame();
            if (restored == 1) {
                InitializeLevel(levelNum);
                return IN_GAME_KEYS_LEVEL_STARTED;
            }
            if (restored == 0) ShowRestoreGameError();
            return IN_GAME_KEYS_GO_ON;
        }
        case SCANCODE_S:
            ShowSaveGameDialog();
            return IN_GAME_KEYS_GO_ON;
        case SCANCODE_G:
            ShowGameRedefineMenu();
            return IN_GAME_KEYS_GO_ON;
        case SCANCODE_H:
            ShowHintsAndKeys(1);
            return IN_GAME_KEYS_GO_ON;
        case SCANCODE_V:
            ShowHighScoreTable();
            return IN_GAME_KEYS_GO_ON;
        default:
            break;  // not on the menu: wait again
        }
    }
}

u8 ProcessInGameKeys() {
    if (AllHeld(DEV_MODE_KEYS)) {
        isDebugMode.store(isDebugMode.load(std::memory_order_relaxed) != 0 ? 0 : 1, std::memory_order_relaxed);
        StartSound(SOUND_KEY_CHIRP);
        WaitHard(DEVELOPER_SWITCH_TICKS);
    }

    if (isDebugMode.load(std::memory_order_relaxed) != 0 && Held(DEV_KEY)) {
        if (Held(DEV_GOD_KEY)) ToggleGodMode();
        if (Held(DEV_WARP_KEY) && PromptWarp()) return IN_GAME_KEYS_LEVEL_STARTED;
        if (Held(DEV_FREEZE_KEY)) Freeze();
        if (Held(DEV_MEMORY_KEY)) ShowMemoryUsage();
        if (AllHeld(DEV_WIN_KEYS)) winGame = 1;
    }

    if (AllHeld(DEV_CHEAT_KEYS) && usedCheatCode == 0) GiveCheat();

    if (Held(SCANCODE_S)) {
        ToggleSound();
    } else if (Held(SCANCODE_M)) {
        ToggleMusic();
    } else if (Held(SCANCODE_ESC) || Held(SCANCODE_Q)) {
        if (PromptQuitConfirm() != 0) return IN_GAME_KEYS_GAME_ENDS;
    } else if (Held(SCANCODE_F1)) {
        const u8 result = ShowHelpMenu();
        if (result != IN_GAME_KEYS_GO_ON) return result;
    } else if (Held(SCANCODE_P)) {
        StartSound(SOUND_KEY_CHIRP);
        ShowPauseMessage();
    }
    return IN_GAME_KEYS_GO_ON;
}

u8 ProcessGameInput(u8 mode) {
    if (mode != DEMO_STATE_PLAY) {
        const u8 result = ProcessInGameKeys();
        if (result != IN_GAME_KEYS_GO_ON) return result;
    }
    return ReadGameCommands(mode);
}

void ResetInGameKeysGlobals() { usedCheatCode = 0; }

// The in-game keys of a normal or recording frame.
#include "game/session/ingame_keys.h"

#include "game/engine/draw.h"
#include "game/engine/input.h"
#include "game/engine/scancodes.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"
#include "game/frontend/menus.h"
#include "game/session/saves.h"

namespace {

constexpr u16 SOUND_DEVELOPER_SWITCH = 41;
constexpr u16 DEVELOPER_SWITCH_TICKS = 90;

bool Held(u8 code) { return isKeyDown[code].load(std::memory_order_relaxed) != 0; }

}  // namespace

void ShowHelpMenu() {
    const u16 left = UnfoldTextFrame(2, 12, 22, "HELP MENU", "Press ESC to quit.");
    DrawTextLine(left, 5, " S)ave your game");
    DrawTextLine(left, 6, " R)estore a game");
    DrawTextLine(left, 7, " H)elp");
    DrawTextLine(left, 8, " G)ame redefine");
    DrawTextLine(left, 9, " V)iew High Scores");
    DrawTextLine(left, 10, " Q)uit Game");
    for (;;) {
        const u8 key = WaitSpinner(29, 12);
        if (key == SCANCODE_ESC) return;
        if (key == SCANCODE_S) {
            ShowSaveGameDialog();
            return;
        }
    }
}

u8 ProcessInGameKeys() {
    if (Held(DEV_MODE_KEYS[0]) && Held(DEV_MODE_KEYS[1]) && Held(DEV_MODE_KEYS[2])) {
        isDebugMode.store(isDebugMode.load(std::memory_order_relaxed) != 0 ? 0 : 1, std::memory_order_relaxed);
        StartSound(SOUND_DEVELOPER_SWITCH);
        WaitHard(DEVELOPER_SWITCH_TICKS);
    }
    if (Held(SCANCODE_ESC) || Held(SCANCODE_Q)) {
        if (PromptQuitConfirm() != 0) return 1;
    } else if (Held(SCANCODE_F1)) {
        ShowHelpMenu();
    }
    return 0;
}

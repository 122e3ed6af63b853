// The main menu, the quit question and the in-game dialogs.
#include "game/frontend/menus.h"

#include "game/engine/draw.h"
#include "game/engine/music.h"
#include "game/engine/scancodes.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"
#include "game/episode/episode.h"
#include "platform/pc/interrupts.h"

void DrawMainMenu() {
    const episode::MainMenu& menu = episode::settings.mainMenu;
    const u16 column = UnfoldTextFrame(menu.top, menu.rows, menu.columns, "MAIN MENU", "");
    for (u16 i = 0; i < menu.itemCount; ++i) DrawTextLine(column, menu.items[i].row, menu.items[i].text);
}

u8 PromptQuitConfirm() {
    UnfoldTextFrame(11, 4, 18, "", "");
    DrawTextLine(12, 12, "Are you sure you");
    DrawTextLine(13, 13, "want to quit? ");
    return WaitSpinner(26, 13) == SCANCODE_Y ? 1 : 0;
}

namespace {

// The song loaded last, from its first record, with the stepping on.
void PlayActiveMusicFromStart() {
    // Nothing is loaded before the first song: there is nothing to start.
    if (activeMusic == nullptr) return;
    StartAdLibPlayback(activeMusic);
    // Set even when the music rate is off, so the song steps once it is on.
    int flag = SaveInterruptFlag();
    disable();
    enableAdLib = 1;
    RestoreInterruptFlag(flag);
}

}  // namespace

void ToggleSound() {
    isSoundEnabled = isSoundEnabled != 0 ? 0 : 1;
    UnfoldTextFrame(2, 4, 24, "Sound Toggle",
                    isSoundEnabled != 0 ? "The sound is now ON!" : "The sound is now OFF!");
    WaitSpinner(30, 4);
}

void ToggleMusic() {
    if (isAdLibPresentPrivate == 0) return;
    // Any nonzero byte from the configuration file counts as on, so the
    // flip goes to exactly 0 or 1 (a bitwise flip of 2 would stay on).
    isMusicEnabled = isMusicEnabled != 0 ? 0 : 1;
    UnfoldTextFrame(2, 4, 24, "Music Toggle",
                    isMusicEnabled != 0 ? "The music is now ON!" : "The music is now OFF!");
    if (isMusicEnabled != 0)
        PlayActiveMusicFromStart();
    else
        StopAdLibPlayback();
    WaitSpinner(30, 4);
}

void ShowPauseMessage() {
    UnfoldTextFrame(2, 4, 18, "Game Paused.", "Press ANY key.");
    StopAdLibPlayback();
    WaitSpinner(27, 4);
    // The song starts again from its beginning, not where it stopped.
    if (isMusicEnabled != 0) PlayActiveMusicFromStart();
}

void ShowCheatMessage() {
    UnfoldTextFrame(3, 9, 32, "You are now cheating!", "Press ANY key.");
    DrawTextLine(5, 6, "  You have been awarded full");
    DrawTextLine(5, 7, " health and maximum amount of");
    DrawTextLine(5, 8, "            bombs!");
    WaitSpinner(34, 10);
}

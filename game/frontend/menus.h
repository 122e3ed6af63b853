// The main-menu box, the quit question, and the screens the main menu and
// the game open. Game thread.
#pragma once

#include "platform/pc/types.h"

// The main-menu box of the episode's settings (episode::settings.mainMenu),
// titled "MAIN MENU", with its items at the box's first inner column. The
// caller waits for the key at the settings' spinner cell.
void DrawMainMenu();

// "Are you sure you want to quit?": 1 when the answer is Y, else 0.
u8 PromptQuitConfirm();

// The in-game dialogs: each draws its box and waits for a key.
// Flips isSoundEnabled and shows the new state.
void ToggleSound();
// Flips isMusicEnabled and shows it (nothing without an AdLib); music off
// stops the playback, on starts activeMusic again from its first record.
void ToggleMusic();
// "Game Paused.": the music stops for the wait and starts again after it.
void ShowPauseMessage();
// Announces the cheat (the caller raises health and bombs).
void ShowCheatMessage();
// The game redefine menu (keyboard, joystick, sound, sound test, music);
// it returns when the chosen action ends and the caller redraws its screen.
void ShowGameRedefineMenu();

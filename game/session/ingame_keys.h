// The per-frame input step (ProcessGameInput) and the in-game keys it runs
// before the commands (ProcessInGameKeys): the developer-mode switch and
// the developer keys, the cheat, sound, music, quit, help and pause; and
// the help menu. Game thread only; the dialogs draw on the page selected for drawing (the frame
// loop selects the displayed one first).
//
// Order of the tests in a frame (keys in game/engine/input.h):
//   1. DEV_MODE_KEYS flip isDebugMode (sound 41, 90 ticks); held, again
//      every frame.
//   2. In developer mode with DEV_KEY held: god mode, warp, freeze, memory
//      box, and with DEV_WIN_KEYS winGame = 1.
//   3. DEV_CHEAT_KEYS, once per game: full health, cells and bombs.
//   4. The first of S (sound), M (music), Esc or Q (quit question), F1 (the
//      help menu), P (pause).
// A test that ends the game answers 1 at once, one that starts a level 2.
#pragma once

#include "platform/pc/types.h"

// The cheat was used in this game: cleared by every new game, demo and
// recording; travels in the saved-game record.
extern u16 usedCheatCode;

// What the in-game keys and the help menu answer.
inline constexpr u8 IN_GAME_KEYS_GO_ON = 0;
inline constexpr u8 IN_GAME_KEYS_GAME_ENDS = 1;
inline constexpr u8 IN_GAME_KEYS_LEVEL_STARTED = 2;

// The in-game keys of a normal or recording frame, run first by
// ProcessGameInput. Returns 0 to go on with the commands, 1 when the game
// ends, 2 when a level was (re)started.
u8 ProcessInGameKeys();

// The per-frame input step (game thread), mode = demoState. Modes 0 and 1
// run the in-game keys first, then read the keyboard or the joystick into
// the six commands (ReadGameCommands); mode 1 also records the frame's
// byte. Mode 2 plays the next demo byte, and any key press ends it.
// Returns 0 go on, 1 the game ends now, 2 a level was (re)started.
u8 ProcessGameInput(u8 mode);

// The help menu (F1): S the save dialog, R restore, H the hints and keys,
// G the redefine menu, V the high scores, Q the quit question, Esc closes;
// other keys are ignored. Answers 1 when the game ends (quit confirmed), 2
// when a restored game's level was started, else 0 (the menu closed).
u8 ShowHelpMenu();

// Program-start values of this module's globals (tests).
void ResetInGameKeysGlobals();

// Places where the engine and the actors call into modules that do not
// exist yet. Each hook does nothing until its module fills it in (and then
// moves it there).
#pragma once

#include "platform/types.h"

// The in-game keys of a normal or recording frame, run first by
// ProcessGameInput: the hidden developer combinations, the cheat, sound,
// music, quit, the help menu and pause. Returns 0 to go on with the
// commands, 1 when the game ends (quit confirmed), 2 when a level was
// (re)started (warp, restore). Empty for now: returns 0.
u8 ProcessInGameKeys();

// Whether frame `frame` of actor sprite `sprite` at (x, y) overlaps the
// player's box (false while the player is dead). Empty for now: false.
bool IsTouchingPlayer(u16 sprite, u16 frame, u16 x, u16 y);
// The player loses one health unless protected. Empty for now: nothing.
void HurtPlayer();

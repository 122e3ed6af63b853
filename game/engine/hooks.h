// Places where the engine calls into modules that do not exist yet. Each
// hook does nothing until its module fills it in (and then moves it there).
#pragma once

#include "platform/pc/types.h"

// The in-game keys of a normal or recording frame, run first by
// ProcessGameInput: the hidden developer combinations, the cheat, sound,
// music, quit, the help menu and pause. Returns 0 to go on with the
// commands, 1 when the game ends (quit confirmed), 2 when a level was
// (re)started (warp, restore). Empty for now: returns 0.
u8 ProcessInGameKeys();

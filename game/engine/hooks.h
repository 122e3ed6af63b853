// Places where the engine calls into modules that do not exist yet, and the
// list of globals parked away from their owners. Each hook does nothing until
// its module fills it in (and then moves it there).
//
// Parked globals: defined in a module that is not their owner, because the
// owner does not exist yet or lies in a layer above a reader. Each moves to
// its owner when that module appears (or the reader moves up).
//
// | Global                | Parked in              | Owner                                  |
// |-----------------------|------------------------|----------------------------------------|
// | scrollX, scrollY      | game/engine/draw.cpp   | the level module (map position)        |
// | mapYPower             | game/engine/draw.cpp   | the level module (map width)           |
// | playerPushForceFrame  | game/engine/draw.cpp   | the player modules                     |
// | playerHurtCooldown    | game/engine/draw.cpp   | the player modules                     |
// | activeTransporter     | game/engine/draw.cpp   | the player modules (transporters)      |
// | winLevel              | game/engine/input.cpp  | the frame loop (game/session)          |
// | isInGame              | game/engine/hooks.cpp  | the session driver (game/session); the |
// |                       |                        | high-score table (game/frontend) reads |
#pragma once

#include "platform/pc/types.h"

// 1 while a game runs, 0 in the title and menus. Set by the session driver.
extern u16 isInGame;

// The in-game keys of a normal or recording frame, run first by
// ProcessGameInput: the hidden developer combinations, the cheat, sound,
// music, quit, the help menu and pause. Returns 0 to go on with the
// commands, 1 when the game ends (quit confirmed), 2 when a level was
// (re)started (warp, restore). Empty for now: returns 0.
u8 ProcessInGameKeys();

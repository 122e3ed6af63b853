// Places where the engine and the actors call into modules that do not
// exist yet, and the
// list of globals parked away from their owners. Each hook does nothing until
// its module fills it in (and then moves it there).
//
// Parked globals: defined in a module that is not their owner, because the
// owner does not exist yet or lies in a layer above a reader. Each moves to
// its owner when that module appears (or the reader moves up).
//
// | Global                | Parked in              | Owner                                  |
// |-----------------------|------------------------|----------------------------------------|
// | isInGame              | game/engine/hooks.cpp  | the session driver (game/session); the |
// |                       |                        | high-score table (game/frontend) reads |
//
// playerPushForceFrame and playerHurtCooldown are the player's
// (game/gameplay/player.cpp), activeTransporter the vehicles'
// (game/gameplay/vehicles.cpp); draw.h declares them, for DrawPlayer in this
// layer.
#pragma once

#include "platform/pc/types.h"

// 1 while a game runs, 0 in the title and menus. Set by the session driver.
extern u16 isInGame;

// Program-start values of the hooks' traces and parked globals (tests).
void ResetHookGlobals();

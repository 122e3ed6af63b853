// The session driver: the game's entry and the state of the session between
// games. Game thread.
#pragma once

#include "game/engine/hooks.h"
#include "platform/pc/types.h"

// The session driver writes isInGame (parked in game/engine/hooks.h, since
// the high-score table below reads it).

// 1 from the start of a new game until its first level has started.
extern u16 isNewGame;

// Program-start values of this module's globals and of isInGame (tests).
void ResetSessionGlobals();

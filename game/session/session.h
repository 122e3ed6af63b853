// The session driver: the game's entry and the state of the session between
// games. Game thread.
#pragma once

#include "game/engine/hooks.h"
#include "platform/pc/types.h"

// The session driver writes isInGame (parked in game/engine/hooks.h, since
// the high-score table below reads it).

// Program-start values of this module's globals and of isInGame (tests).
void ResetSessionGlobals();

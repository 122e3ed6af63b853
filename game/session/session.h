// The session driver: the game's entry and the state of the session between
// games. Game thread.
#pragma once

#include "platform/pc/types.h"

// 1 while a game runs, 0 in the title and menus.
extern u16 isInGame;

// Program-start values of this module's globals (tests).
void ResetSessionGlobals();

// The player's position and life state that actors and effects read.
// Game thread only.
#pragma once

#include "platform/pc/types.h"

// The player's left column and bottom row (map cells).
extern u16 playerX;
extern u16 playerY;
// 0 while the player is alive, else the step of the death sequence.
extern u16 playerDeadTime;

// Program-start values of this module's globals (tests).
void ResetPlayerGlobals();

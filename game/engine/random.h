// The game's own pseudo-random generator, standing in for the C library's
// rand wherever the game draws one: 15-bit results 0..32767.
//
// The state starts fixed at program start and is never reseeded, so the
// same input gives the same draws and a recorded demo replays alike. Game
// thread only.
#pragma once

#include "platform/pc/types.h"

inline constexpr u16 RAND15_MAX = 32767;

// The next number, 0..32767.
u16 Rand15();

// Tests only: when set, Rand15 returns its values instead (null in the game).
extern u16 (*rand15Script)();

// Back to the program-start state (tests).
void ResetRandomGlobals();

// The game's 16-bit word arithmetic: results wrap as the machine words the
// game state holds, and flag words flip between 0 and 1.
#pragma once

#include "platform/pc/types.h"

// An integer result as the 16-bit word it is stored in (wrapping).
inline constexpr u16 U16(i32 v) { return static_cast<u16>(v); }

// A flag word flipped: 0 gives 1, anything else 0.
inline constexpr u16 Toggled(u16 w) { return w == 0 ? 1 : 0; }

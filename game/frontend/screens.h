// The information screens and boxes of the front end. Game thread.
#pragma once

#include "platform/pc/types.h"

// How long the credits box stays up unless a key is down (about 5 s).
inline constexpr u16 CREDITS_BOX_TICKS = 700;

// The credits box, once after loading: drawn over the current screen, up
// until CREDITS_BOX_TICKS ticks have passed or port 0x60 holds a make code,
// then faded out. The key is neither awaited nor cleared.
void ShowCopyright();

// "Can't find that game to restore!": the chosen slot has no saved game.
// Waits for a key.
void ShowRestoreGameError();

// "Altered file error!!": a saved game failed its check. Waits for a key;
// the caller then ends the program.
void ShowAlteredFileError();

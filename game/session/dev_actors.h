// The developer view of actors and effects (environment variable
// VELTO_DEV_ACTORS): after the credits box, the game screen with a few
// actors built by NewActor, a barrel broken open, an explosion and a
// repeating decoration, running frame after frame until a key is pressed.
// Game thread only. It stands until the title and menu loop and the frame
// loop exist.
#pragma once

#include "platform/pc/types.h"

// True when VELTO_DEV_ACTORS is set (any value).
bool IsActorDeveloperViewWanted();

// Builds the scene on an empty 64-wide map with a row of ceiling cells and
// runs 13-tick frames (clear the play window, draw the live actors, step
// the four pools, flip). A key press ends the program through ExitClean.
[[noreturn]] void RunActorDeveloperView();

// The map index of VELTO_LEVEL: true with `level` set when it names one of
// the 30 maps; false when unset, and false with one log line for another
// value.
bool LevelDeveloperViewWanted(u16& level);

// Starts map index `level` (no demo) with the masked tiles loaded, then
// runs 13-tick frames of the world objects over the map: palette
// animation, platforms, fountains, the map, fountain water, the live
// actors drawn where they stand (not moved), the pools with ice sparkle and
// rain, the light beams, flip. A key press ends the program through
// ExitClean.
[[noreturn]] void RunLevelDeveloperView(u16 level);

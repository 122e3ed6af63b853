// The actor constructor: turns an actor type number (0..265) and a map
// position into a complete Actor record. Map loading, NewActor, the spawners
// and many behaviours build their actors through it. Game thread only.
//
// The table of types is the index of the actors: each type's row gives its
// sprite, its place relative to the map position, its flags, its five data
// words, its tick function (defined in its family's file pair) and what
// building it does to the level (barrel and eye-plant counts, the platform
// and light switches, the mystery wall, the worm crate's random delay).
#pragma once

#include "platform/pc/types.h"

inline constexpr u16 ACTOR_TYPE_COUNT = 266;

// Builds an actor of `type` at (x, y) into actors[index], writing every
// field (nothing of a previous occupant survives), and applies the type's
// level-wide effect. Returns 1 when built; 0 with nothing touched for a type
// without a row, a type above 265 or an index past the table.
u16 NewActorAtIndex(u16 index, u16 type, u16 x, u16 y);

// Enemies that fly and crawl along walls: their tick functions (called once per frame with the
// actor's slot index). Game thread only.
//
// None of them is held by gravity. The spark runs around solid blocks, the roamer slug crawls in
// four directions, the suction walker walks on floors and ceilings and flips between them, the
// dragonfly flies back and forth, the bird swoops at the player, the ghost creeps up while the
// player looks away, the flying wisp rises and dives, the moon blinks toward the player. Touch,
// pounces, hit counts and points are player contact's. Map cells outside the map read as cells
// without attribute bits.
#pragma once

#include "platform/pc/types.h"

void ActBird(u16 index);
void ActDragonfly(u16 index);
void ActFlyingWisp(u16 index);
void ActGhost(u16 index);
void ActMoon(u16 index);
void ActRoamerSlug(u16 index);
void ActSpark(u16 index);
void ActSuctionWalker(u16 index);

// Whether the suction walker in slot `index` may flip: toFloor 1 when it hangs from a ceiling
// and looks for a floor within rows y .. y+14, 0 when it stands on a floor and looks for a
// ceiling within rows y-4 .. y-18 (both columns x and x+2 must have it). Draws one GameRand
// value whatever the outcome; an even draw refuses. 0 for an index past the table.
u16 CanSuctionWalkerFlip(u16 index, u16 toFloor);

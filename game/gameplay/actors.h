// The actor table and the services every actor behaviour shares: placing a
// new actor, the on-screen test, the tile test of a sprite box and the
// walking correction, the game's pseudo-random steps and the eight-way
// direction tables. Game thread only.
//
// Coordinates are map cells: an actor's x is its left column, its y its
// bottom row. Frame f of sprite s covers columns x .. x+w-1 and rows
// y-h+1 .. y, with (h, w) from the actor sprite information table
// (ActorFrameSize). Positions are u16 and wrap.
#pragma once

#include "platform/pc/types.h"

// The behaviour of an actor, called once per frame with its slot index.
using ActorTick = void (*)(u16 index);

struct Actor {
    u16 sprite;       // sprite type drawn
    u16 frame;
    u16 x;            // left column
    u16 y;            // bottom row
    u16 forceActive;  // 1: ticked even off screen (and then not drawn)
    u16 stayActive;   // 1: forceActive is set the first time it is seen
    u16 edgeFree;     // 1: AdjustActorMove lets it walk off a ledge
    u16 weighted;     // 1: gravity applies
    u16 westFree;     // last westward AdjustActorMove: 1 the move stood
    u16 eastFree;     // the same eastward
    u16 data1;        // per-type state words
    u16 data2;
    u16 data3;
    u16 data4;
    u16 data5;
    u16 dead;         // nonzero: the slot is free
    u16 fallTime;     // gravity step 0..5
    u8 hurtCooldown;  // counted down once per frame while nonzero
    ActorTick tick;
};

inline constexpr u16 MAX_ACTORS = 410;
// NewActor appends only while numActors is at most this (slots 408 and 409
// are for map loading only).
inline constexpr u16 NEW_ACTOR_APPEND_LIMIT = 407;

extern Actor actors[MAX_ACTORS];
// Slots in use from slot 0: a high-water mark for the level.
extern u16 numActors;

// Eight-way directions: 0 none, 1 north, 2 north-east, 3 east, 4 south-east,
// 5 south, 6 south-west, 7 west, 8 north-west.
inline constexpr u16 DIR8_COUNT = 9;
extern const i32 dir8X[DIR8_COUNT];
extern const i32 dir8Y[DIR8_COUNT];

// Move-test directions and results.
inline constexpr u16 DIR4_NORTH = 0;
inline constexpr u16 DIR4_SOUTH = 1;
inline constexpr u16 DIR4_WEST = 2;
inline constexpr u16 DIR4_EAST = 3;
inline constexpr u16 MOVE_FREE = 0;
inline constexpr u16 MOVE_BLOCKED = 1;
inline constexpr u16 MOVE_SLOPED = 2;

// GameRand's table and step (InitializeLevel sets the step to 0).
inline constexpr u16 RAND_TABLE_SIZE = 36;
extern const u16 randtable[RAND_TABLE_SIZE];
extern u16 randStepCount;

// Builds an actor of `type` at (x, y) in the first dead slot, else appends
// it while numActors <= 407; else nothing. A type the constructor refuses
// takes no slot. A new type-86 actor (parachute ball) gets forceActive 1.
void NewActor(u16 type, u16 x, u16 y);

// 1 when the frame's box overlaps the 38 x 18 play window, else 0 (sums in
// ordinary integers: a frame below the window whose top reaches into it
// counts as visible).
u16 IsSpriteVisible(u16 sprite, u16 frame, u16 x, u16 y);

// The tile test of the frame's box placed at (x, y) in direction dir:
// MOVE_FREE, MOVE_BLOCKED or MOVE_SLOPED. North (and any unknown code)
// tests the top row for TILE_BLOCK_NORTH, south the bottom row y (slopes
// first per cell), west column x (x = 0 is blocked before anything else),
// east column x+w-1 (x + w = mapWidth is blocked). A zero extent is free.
u16 TestSpriteMove(u16 dir, u16 sprite, u16 frame, u16 x, u16 y);

// TestSpriteMove's answers as the behaviours ask them. SolidBelow: the box
// placed with its bottom in `row` meets a floor or slope (south). BlockedAbove:
// the box placed with its bottom in `row` meets a ceiling (north). FreeWest /
// FreeEast: the box moved one column west / east of x stays free.
bool SolidBelow(u16 sprite, u16 frame, u16 x, u16 row);
bool BlockedAbove(u16 sprite, u16 frame, u16 x, u16 row);
bool FreeWest(u16 sprite, u16 frame, u16 x, u16 y);
bool FreeEast(u16 sprite, u16 frame, u16 x, u16 y);

// Corrects the one-column move a walking behaviour has just made (x - 1 for
// DIR4_WEST, x + 1 for any other dir): climbs and descends slopes, undoes a
// blocked move, stops at ledges unless edgeFree, and records the outcome in
// westFree or eastFree.
void AdjustActorMove(u16 index, u16 dir);

// Moves actor `index` one column (west for DIR4_WEST, east for any other
// dir) and corrects the move with AdjustActorMove: true when it stood.
bool StepActor(u16 index, u16 dir);

// The game's in-place pseudo-random step: advances randStepCount (35 wraps
// to 0) and returns randtable[step] + step + scrollX + scrollY + playerX +
// playerY in 16 bits.
u16 GameRand();

// Program-start values of this module's globals (tests).
void ResetActorGlobals();

// The effect pools beside the actor table: decorations (little animations
// that drift and vanish), spawners (an actor's sprite rising until it
// becomes a real actor), explosions (the eight-frame blast) and shards
// (fragments that fly up, fall and bounce); their creation rules, their
// per-frame steps with drawing, the explosion proximity test, the pounce
// burst and the breaking of barrels. Game thread only.
//
// Slots are searched in index order and a new record takes the lowest free
// one; a full pool creates nothing and reports nothing. Positions are map
// cells (x the left column, y the bottom row).
#pragma once

#include "platform/pc/types.h"

struct Decoration {
    u16 alive;      // nonzero: slot in use
    u16 sprite;
    u16 numFrames;  // frames 0 .. numFrames-1
    u16 x;
    u16 y;
    u16 dir;        // eight-way step taken every frame (dir8X / dir8Y)
    u16 numTimes;   // runs left; 0 repeats until off screen
};

struct Spawner {
    u16 actorType;  // the actor to release; 0 = slot free
    u16 x;
    u16 y;
    u16 age;
};

struct Explosion {
    u16 age;  // 0 = slot free, 1..8 while it runs
    u16 x;
    u16 y;    // the given row + 2
};

struct Shard {
    u16 sprite;
    u16 x;
    u16 y;
    u16 frame;
    u16 age;      // 0 = slot free, else frames of flight 1..40
    u16 xMode;    // 0 east 1, 1 west 1, 2 none, 3 east 2, 4 west 2
    u16 bounced;  // 1 after its one bounce
};

inline constexpr u16 MAX_DECORATIONS = 10;
inline constexpr u16 MAX_SPAWNERS = 6;
inline constexpr u16 MAX_EXPLOSIONS = 7;
inline constexpr u16 MAX_SHARDS = 16;

extern Decoration decorations[MAX_DECORATIONS];
extern u16 decorationFrame[MAX_DECORATIONS];
extern Spawner spawners[MAX_SPAWNERS];
extern Explosion explosions[MAX_EXPLOSIONS];
extern Shard shards[MAX_SHARDS];
// The x-mode of the next shard: 0 -> 1 -> 2 -> 3 -> 4 -> 0 before every
// shard creation, also when the pool is full. Never reset by a level.
extern u16 xmode;

// Decorations several behaviours make: the dust puff and the smoke.
inline constexpr u16 SPRITE_PUFF = 97;
inline constexpr u16 PUFF_FRAMES = 6;
inline constexpr u16 SPRITE_SMOKE = 98;
inline constexpr u16 SMOKE_FRAMES = 6;
// The explosion's sprite (eight frames, one per age).
inline constexpr u16 SPRITE_EXPLOSION = 26;

void NewDecoration(u16 sprite, u16 numFrames, u16 x, u16 y, u16 dir, u16 numTimes);
// The sparkle (sprite 15, four frames) standing at (x, y), run `numTimes`
// times: a collected item, a rising wall, the start of a transport.
void NewSparkle(u16 x, u16 y, u16 numTimes);
// Two puffs of dust at row y, going north-west from x and north-east from
// x + 3: where the boss lands, and where a pounce strikes it.
void BossDust(u16 x, u16 y);
void NewSpawner(u16 actorType, u16 x, u16 y);
// Starts sound 10 when a slot was taken.
void NewExplosion(u16 x, u16 y);
void NewShard(u16 sprite, u16 frame, u16 x, u16 y);
// Six sparks (sprite 21, 6 frames, run twice) bursting from around (x, y).
void NewPounceDecoration(u16 x, u16 y);

// 1 when the box of the frame at (x, y) overlaps a running explosion (with
// an explosion placed west of column 0, whose x has wrapped, counted as
// reaching column 0), else 0.
u16 IsNearExplosion(u16 sprite, u16 frame, u16 x, u16 y);

// Breaks the barrel or basket in actor slot `index`: four shards of its
// shard sprite (data2), sound 12 or 61 by GameRand, a spawner of its
// content (data1), and for the last barrel of the level the bonus bubble.
// Nothing for an index past the table.
void DestroyBarrel(u16 index);

// Frees every slot of the four pools (xmode stays).
void ClearEffectPools();

// The per-frame steps, in the frame loop's order around the level's own
// effects: shards, spawners, (ice sparkle, rain), explosions, decorations.
void MoveShards();
void MoveSpawners();
void DrawExplosions();
void MoveDecorations();

// Program-start values of this module's globals, xmode included (tests).
void ResetEffectGlobals();

// Objects that explosions destroy: the monument, the worm crate, the tulip
// launcher, the standing and hanging pyramids and the satellite dish. Each
// watches for explosions itself, flashes or waits a few ticks after a hit and
// then breaks into shards, often releasing something. Map cells they place
// and clear go through the bounded setter: cells past the map's edges are
// dropped instead of landing in another row.
#include "game/gameplay/destructibles.h"

#include "game/engine/draw.h"
#include "game/engine/level.h"
#include "game/engine/status_bar.h"
#include "game/engine/timer.h"
#include "game/engine/word.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "game/gameplay/player_contact.h"

namespace {

constexpr u16 SPRITE_MONUMENT = 64;
constexpr u16 SPRITE_WORM_CRATE = 130;
constexpr u16 SPRITE_CRATE_SHARDS = 131;
constexpr u16 SPRITE_PARACHUTE_BALL = 86;
constexpr u16 SPRITE_SATELLITE = 143;
constexpr u16 SPRITE_DISH_SHARDS = 144;

constexpr u16 TYPE_PINK_WORM = 124;
constexpr u16 TYPE_PARACHUTE_BALL = 86;
constexpr u16 TYPE_HEALTH_CELL = 82;

constexpr u16 SOUND_DISH_BREAKS = 18;
constexpr u16 SOUND_BREAKS = 25;
constexpr u16 SOUND_PYRAMID_LANDS = 27;
constexpr u16 SOUND_TULIP_SPITS = 47;

constexpr u16 DIR_NORTH = 1;
constexpr u16 DIR_NORTH_EAST = 2;
constexpr u16 DIR_NORTH_WEST = 8;

// The monument: a solid column of nine cells one column in from its left
// edge, three hits, and ten ticks after each hit in which explosions are
// ignored.
constexpr u16 MONUMENT_CELL = 15752;
constexpr u16 MONUMENT_COLUMN_CELLS = 9;
constexpr u16 MONUMENT_LAST_DAMAGE = 2;
constexpr u16 MONUMENT_HIT_PAUSE = 10;
constexpr u32 MONUMENT_POINTS = 25600;
constexpr u16 MONUMENT_SHARD_FRAME = 3;

// The worm crate: a solid top of four cells two rows over its bottom, and
// the mark a bombed crate carries in eastFree.
constexpr u16 CRATE_TOP_CELL = 80;
constexpr u16 CRATE_TOP_CELLS = 4;
constexpr u16 CRATE_TOP_ABOVE = 2;
constexpr u16 CRATE_BOMBED = 0xF1F1;

// The tulip launcher: the mouth's open cycle, the ticks it stays shut
// between two spits, the flash after a hit and the hits it takes.
constexpr u16 TULIP_STEPS = 5;
constexpr u16 tulipframes[TULIP_STEPS] = {0, 2, 1, 0, 1};
constexpr u16 TULIP_SPIT_STEP = 2;
constexpr u16 TULIP_CLOSED_FRAME = 1;
constexpr u16 TULIP_CLOSED_TICKS = 100;
constexpr u16 TULIP_HOLD_LAST = 6;  // the hold's last ticks, counted down in eastFree
constexpr u16 TULIP_FLASH = 15;
constexpr u16 TULIP_HITS = 2;
constexpr u16 TULIP_BALL_SHARDS = 5;
constexpr u16 tulipBallShardFrames[TULIP_BALL_SHARDS] = {0, 2, 4, 9, 3};

// The pyramid: the columns of the hanging one's trigger, relative to its
// own, and the fuse after the last explosion touching it.
constexpr i32 PYRAMID_REACH_WEST = 6;
constexpr i32 PYRAMID_REACH_EAST = 4;
constexpr u16 PYRAMID_FUSE = 2;
constexpr u32 PYRAMID_POINTS = 200;

constexpr u16 SATELLITE_FLASH = 15;

// A floor in row y under the width of frame 0 of `sprite` at column x.
bool FloorUnder(u16 sprite, u16 x, u16 y) { return HasFloorCell(x, y, ActorFrameSize(sprite, 0).width); }

void SetMonumentColumn(u16 value, u16 x, u16 y) {
    for (u16 k = 0; k < MONUMENT_COLUMN_CELLS; ++k) SetMapTile(value, U16(x + 1), U16(y - k));
}

void SetCrateTop(u16 value, u16 x, u16 y) {
    const u16 row = U16(y - CRATE_TOP_ABOVE);
    for (u16 k = 0; k < CRATE_TOP_CELLS; ++k) SetMapTile(value, U16(x + k), row);
}

void BreakMonument(Actor& a) {
    // The score effects may take this slot: nothing of it is read after them.
    const u16 x = a.x, y = a.y;
    a.dead = 1;
    nextDrawMode = DRAW_MODE_HIDDEN;
    NewShard(SPRITE_MONUMENT, MONUMENT_SHARD_FRAME, x, U16(y - 8));
    NewShard(SPRITE_MONUMENT, MONUMENT_SHARD_FRAME, x, U16(y - 7));
    NewShard(SPRITE_MONUMENT, MONUMENT_SHARD_FRAME, x, U16(y - 6));
    NewShard(SPRITE_MONUMENT, MONUMENT_SHARD_FRAME, x, y);
    NewShard(SPRITE_MONUMENT, MONUMENT_SHARD_FRAME, U16(x + 1), y);
    NewShard(SPRITE_MONUMENT, MONUMENT_SHARD_FRAME, U16(x + 2), y);
    NewDecoration(SPRITE_PUFF, PUFF_FRAMES, x, y, DIR_NORTH, 2);
    NewDecoration(SPRITE_PUFF, PUFF_FRAMES, x, y, DIR_NORTH_EAST, 2);
    NewDecoration(SPRITE_PUFF, PUFF_FRAMES, x, y, DIR_NORTH_WEST, 2);
    NewDecoration(SPRITE_PUFF, PUFF_FRAMES, x, U16(y - 4), DIR_NORTH, 3);
    AddScore(MONUMENT_POINTS);
    NewActor(ACTOR_SCORE_12800, U16(x - 2), U16(y - 9));
    NewActor(ACTOR_SCORE_12800, U16(x + 2), U16(y - 9));
    StartSound(SOUND_BREAKS);
}

void OpenCrate(Actor& a) {
    // The worm may take this slot: nothing of it is read after it.
    const u16 x = a.x, y = a.y;
    const bool bombed = a.eastFree == CRATE_BOMBED;
    a.dead = 1;
    if (bombed) NewExplosion(U16(x - 1), U16(y - 1));
    SetCrateTop(0, x, y);
    NewActor(TYPE_PINK_WORM, x, y);
    nextDrawMode = DRAW_MODE_WHITE;
    NewShard(SPRITE_CRATE_SHARDS, 0, U16(x - 1), U16(y + 3));
    NewShard(SPRITE_CRATE_SHARDS, 1, x, U16(y - 1));
    NewShard(SPRITE_CRATE_SHARDS, 2, U16(x + 1), y);
    NewShard(SPRITE_CRATE_SHARDS, 3, x, y);
    NewShard(SPRITE_CRATE_SHARDS, 4, U16(x + 3), U16(y + 2));
    NewShard(SPRITE_CRATE_SHARDS, 5, x, y);
    NewShard(SPRITE_CRATE_SHARDS, 6, U16(x + 5), U16(y + 5));
    StartSound(SOUND_BREAKS);
}

void BreakSatellite(Actor& a) {
    const u16 x = a.x, y = a.y;
    a.dead = 1;
    nextDrawMode = DRAW_MODE_WHITE;
    StartSound(SOUND_DISH_BREAKS);
    for (u16 d = 1; d < DIR8_COUNT; ++d)
        NewDecoration(SPRITE_PUFF, PUFF_FRAMES, U16(x + 3), U16(y - 3), d, 3);
    NewPounceDecoration(x, U16(y + 5));
    NewShard(SPRITE_DISH_SHARDS, 0, x, U16(y - 2));
    NewShard(SPRITE_DISH_SHARDS, 1, U16(x + 1), U16(y - 2));
    NewShard(SPRITE_DISH_SHARDS, 2, U16(x + 7), U16(y + 2));
    NewShard(SPRITE_DISH_SHARDS, 3, U16(x + 3), U16(y - 2));
    NewShard(SPRITE_DISH_SHARDS, 4, U16(x - 1), U16(y - 8));
    NewShard(SPRITE_DISH_SHARDS, 5, U16(x + 2), U16(y + 3));
    NewShard(SPRITE_DISH_SHARDS, 6, U16(x + 6), U16(y - 2));
    NewShard(SPRITE_DISH_SHARDS, 7, U16(x - 4), U16(y + 1));
    NewSpawner(TYPE_HEALTH_CELL, U16(x + 4), y);
}

}  // namespace

void ActMonument(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    if (a.data2 != 0) {
        BreakMonument(a);
        return;
    }
    if (a.westFree == 0) {
        a.westFree = 1;
        SetMonumentColumn(MONUMENT_CELL, a.x, a.y);
    }
    if (a.data1 > 0) {
        a.data1 = U16(a.data1 - 1);
        if (a.data1 & 1) {
            nextDrawMode = DRAW_MODE_WHITE;
            return;
        }
        if (a.data1 != 0) return;
    }
    if (IsNearExplosion(SPRITE_MONUMENT, 0, a.x, a.y) != 0) {
        a.data1 = MONUMENT_HIT_PAUSE;
        if (a.frame == MONUMENT_LAST_DAMAGE) {
            a.data2 = 1;  // breaks on the next tick
            SetMonumentColumn(0, a.x, a.y);
        } else {
            a.frame = U16(a.frame + 1);
        }
    }
}

void ActWormCrate(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    if (a.data4 == 0) {
        SetCrateTop(CRATE_TOP_CELL, a.x, a.y);
        a.data4 = 1;
        return;
    }
    if (!FloorUnder(SPRITE_WORM_CRATE, a.x, U16(a.y + 1))) {
        SetCrateTop(0, a.x, a.y);
        a.y = U16(a.y + 1);
        if (FloorUnder(SPRITE_WORM_CRATE, a.x, U16(a.y + 1))) SetCrateTop(CRATE_TOP_CELL, a.x, a.y);
        return;
    }
    if (IsSpriteVisible(SPRITE_WORM_CRATE, 0, a.x, a.y) == 0) return;
    if (IsNearExplosion(a.sprite, a.frame, a.x, a.y) != 0) {
        a.eastFree = CRATE_BOMBED;
        a.data5 = 0;
        return;
    }
    if (a.data5 > 0) {
        a.data5 = U16(a.data5 - 1);
        return;
    }
    OpenCrate(a);
}

void ActTulipLauncher(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    // The last ticks of a hold: the player is about to be thrown out.
    if (a.eastFree >= 1 && a.eastFree <= TULIP_HOLD_LAST) return;
    if (a.data3 > 0) {
        a.data3 = U16(a.data3 - 1);
        if (a.data3 & 1) nextDrawMode = DRAW_MODE_WHITE;
        return;
    }
    if (IsNearExplosion(a.sprite, a.frame, a.x, a.y) != 0) {
        a.data3 = TULIP_FLASH;
        a.data5 = U16(a.data5 + 1);
        if (a.data5 == TULIP_HITS) {
            a.dead = 1;
            const u16 mouthX = U16(a.x + 2), mouthY = U16(a.y - 5);
            for (u16 f : tulipBallShardFrames) NewShard(SPRITE_PARACHUTE_BALL, f, mouthX, mouthY);
            NewShard(a.sprite, a.frame, a.x, a.y);
            return;
        }
    }
    if (a.data2 > 0) {
        a.frame = TULIP_CLOSED_FRAME;
        a.data2 = U16(a.data2 - 1);
        return;
    }
    // Mended: a step past the cycle (only a damaged actor record holds one)
    // reads nothing and leaves the plant as it is.
    if (a.data1 >= TULIP_STEPS) return;
    a.frame = tulipframes[a.data1];
    a.data1 = U16(a.data1 + 1);
    if (a.data1 == TULIP_SPIT_STEP && a.westFree == 0) {
        NewSpawner(TYPE_PARACHUTE_BALL, U16(a.x + 2), U16(a.y - 5));
        StartSound(SOUND_TULIP_SPITS);
    }
    if (a.data1 == TULIP_STEPS) {
        a.data1 = 0;
        a.data2 = TULIP_CLOSED_TICKS;
        a.westFree = 0;
    }
}

void ActPyramid(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    if (a.data5 != 0) {
        nextDrawMode = DRAW_MODE_FLIPPED;
        if (a.data1 == 0) {
            const i32 px = playerX, x = a.x;
            if (playerY > a.y && px >= x - PYRAMID_REACH_WEST && px <= x + PYRAMID_REACH_EAST) {
                a.data1 = 1;
                a.weighted = 1;  // the frame loop's gravity takes it down
            }
        }
        if (a.data1 != 0 && FloorUnder(a.sprite, a.x, U16(a.y + 1))) {
            a.dead = 1;
            NewDecoration(SPRITE_PUFF, PUFF_FRAMES, a.x, a.y, DIR_NORTH, 3);
            StartSound(SOUND_PYRAMID_LANDS);
            nextDrawMode = DRAW_MODE_HIDDEN;
            return;
        }
    }
    if (IsNearExplosion(a.sprite, a.frame, a.x, a.y) != 0) {
        a.data2 = PYRAMID_FUSE;
        return;
    }
    if (a.data2 > 0) {
        a.data2 = U16(a.data2 - 1);
        if (a.data2 == 0) {
            NewExplosion(U16(a.x - 1), U16(a.y + 1));
            a.dead = 1;
            AddScore(PYRAMID_POINTS);
            NewShard(a.sprite, 0, a.x, a.y);
        }
    }
}

void ActSatellite(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    if (a.data2 > 0) {
        a.data2 = U16(a.data2 - 1);
        if (a.data2 != 0) {
            if (a.data2 & 1) nextDrawMode = DRAW_MODE_WHITE;
            return;
        }
    }
    if (IsNearExplosion(SPRITE_SATELLITE, 0, a.x, a.y) == 0) return;
    if (a.data1 == 0) {
        a.data1 = 1;
        a.data2 = SATELLITE_FLASH;
    } else {
        BreakSatellite(a);
    }
}

// The four effect pools.
#include "game/gameplay/effects.h"

#include "game/engine/draw.h"
#include "game/engine/level.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/random.h"
#include "game/engine/timer.h"
#include "game/episode/episode.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/player.h"
#include "game/gameplay/player_contact.h"

// Four fixed pools hold the short-lived effects, and a slot whose marker (alive, actorType or age)
// is zero is free. The New functions fill the first free slot and do nothing more when none is
// left; the Move functions and DrawExplosions then step and draw each live slot once per call and
// free it when it ends. The pools feed one another: an explosion opens with a flash and ends in
// smoke, both decorations, and a spawner ends as a real actor. IsNearExplosion only reads the
// explosion pool, so objects must ask while a blast is still live.
Decoration decorations[MAX_DECORATIONS] = {};
// Parallel to decorations: entry k is the animation frame of slot k, so both must be reset
// together.
u16 decorationFrame[MAX_DECORATIONS] = {};
Spawner spawners[MAX_SPAWNERS] = {};
Explosion explosions[MAX_EXPLOSIONS] = {};
Shard shards[MAX_SHARDS] = {};
// The last horizontal mode dealt to a shard. NewShard advances it even when the pool is full.
u16 xmode = 0;

namespace {

constexpr u16 XMODE_COUNT = 5;
constexpr u16 SHARD_LAST_AGE = 40;
constexpr u16 SHARD_VISIBLE_AGE = 16;  // older shards off screen are dropped
constexpr u16 SPAWNER_FAST_AGE = 8;    // 2 rows a frame up to this age
constexpr u16 SPAWNER_RELEASE_AGE = 11;
constexpr u16 EXPLOSION_LAST_AGE = 8;

constexpr u16 SPRITE_SPARKLE = 15;
constexpr u16 SPARKLE_FRAMES = 4;
constexpr u16 SPRITE_SPARK = 21;
constexpr u16 SPRITE_FLASH = 23;
constexpr u16 SPRITE_RAINDROP = 27;
constexpr u16 SPRITE_ICE_SPARKLE = 99;

constexpr u16 DIR_NORTH_EAST = 2;
constexpr u16 DIR_NORTH_WEST = 8;

constexpr u16 SOUND_EXPLOSION = 10;
constexpr u16 SOUND_BARREL_ODD = 12;
constexpr u16 SOUND_BARREL_EVEN = 61;
constexpr u16 SOUND_SHARD_BOUNCE = 46;

constexpr u8 FLASH_PALETTE_ANIMATION = 6;
constexpr u8 FLASH_PALETTE_REGISTER = 5;
// Indexed by age - 1, so it needs one entry for each age from 1 to EXPLOSION_LAST_AGE.
constexpr u8 flashColors[EXPLOSION_LAST_AGE] = {0x17, 0x16, 0x17, 0x00, 0x16, 0x17, 0x16, 0x00};

void BounceShard(Shard& s, u16 y) {
    s.age = 3;  // the step's increment restarts the arc at age 4
    s.bounced = 1;
    s.y = y;
    StartSound(SOUND_SHARD_BOUNCE);
}

// One shard's step; false when it was dropped without being drawn.
bool StepShard(Shard& s) {
    u16 w = ActorFrameSize(s.sprite, s.frame).width;
    u16 below = static_cast<u16>(s.y + 1);
    // Modes 0 and 3 drift east by one and two columns, 1 and 4 west by one and two; mode 2 stays
    // in its column.
    switch (s.xMode) {  // tested one row below the shard
    case 0:
    case 3:
        if (FreeEast(s.sprite, s.frame, s.x, below))
            s.x = static_cast<u16>(s.x + (s.xMode == 0 ? 1 : 2));
        break;
    case 1:
    case 4:
        if (FreeWest(s.sprite, s.frame, s.x, below))
            s.x = static_cast<u16>(s.x - (s.xMode == 1 ? 1 : 2));
        break;
    default: break;
    }

    u16 y0 = s.y;
    // The arc hangs on age alone: a new shard climbs 2 rows at ages 1 to 4 and 1 at age 5, 9 in
    // all, hovers for two steps, drops 1 row at age 8 and then 2 a step.
    if (s.age <= 4) {
        s.y = static_cast<u16>(y0 - 2);
    } else if (s.age == 5) {
        s.y = static_cast<u16>(y0 - 1);
    } else if (s.age <= 7) {
        // hovers
    } else if (s.age == 8) {
        // Kept: a shard on the floor at the top of its fall hops again, silently.
        if (HasFloorCell(s.x, static_cast<u16>(y0 + 1), w)) s.age = 3;
        else s.y = static_cast<u16>(y0 + 1);
    } else if (s.age > SHARD_VISIBLE_AGE && !IsSpriteVisible(s.sprite, s.frame, s.x, s.y)) {
        // The caller must skip its increment after this, or the age would become 1 and the freed
        // shard would live again.
        s.age = 0;
        return false;
    } else if (s.bounced == 1) {
        s.y = static_cast<u16>(y0 + 2);  // a bounced shard falls through everything
    } else if (HasFloorCell(s.x, static_cast<u16>(y0 + 1), w)) {
        // Both bounces start two rows above the resting row. From row 20, a floor in row 21 gives
        // 18; a floor in row 22 means resting at 21 and gives 19. Testing both rows keeps the
        // two-row fall from passing a floor.
        BounceShard(s, static_cast<u16>(y0 - 2));
    } else if (HasFloorCell(s.x, static_cast<u16>(y0 + 2), w)) {
        BounceShard(s, static_cast<u16>(y0 - 1));
    } else {
        s.y = static_cast<u16>(y0 + 2);
    }
    return true;
}

// The spawner's actor comes alive at (x, y); its sprite is drawn there once
// more and the slot is freed, also when the actor table is full.
void ReleaseSpawner(Spawner& sp, u16 x, u16 y, u16 mode) {
    // The type number doubles as the sprite number, here and in MoveSpawners.
    u16 type = sp.actorType;
    NewActor(type, x, y);
    DrawSprite(type, 0, x, y, mode);
    sp.actorType = 0;
}

}  // namespace

void NewDecoration(u16 sprite, u16 numFrames, u16 x, u16 y, u16 dir, u16 numTimes) {
    for (u16 k = 0; k < MAX_DECORATIONS; ++k) {
        if (decorations[k].alive != 0) continue;
        decorations[k] = {1, sprite, numFrames, x, y, dir, numTimes};
        // A decoration dropped out of view leaves its frame where it stopped, so a reused slot
        // must start again at 0.
        decorationFrame[k] = 0;
        return;
    }
}

void NewSparkle(u16 x, u16 y, u16 numTimes) { NewDecoration(SPRITE_SPARKLE, SPARKLE_FRAMES, x, y, 0, numTimes); }

void BossDust(u16 x, u16 y) {
    NewDecoration(SPRITE_PUFF, PUFF_FRAMES, x, y, DIR_NORTH_WEST, 1);
    NewDecoration(SPRITE_PUFF, PUFF_FRAMES, static_cast<u16>(x + 3), y, DIR_NORTH_EAST, 1);
}

void NewSpawner(u16 actorType, u16 x, u16 y) {
    for (Spawner& sp : spawners) {
        if (sp.actorType != 0) continue;
        sp = {actorType, x, y, 0};  // type 0 leaves the slot free
        return;
    }
}

void NewExplosion(u16 x, u16 y) {
    for (Explosion& e : explosions) {
        if (e.age != 0) continue;
        // The stored row is two below the one passed in: a call with y = 10 gives a blast whose
        // bottom row is 12. Age starts at 1 because 0 means free.
        e = {1, x, static_cast<u16>(y + 2)};
        StartSound(SOUND_EXPLOSION);
        return;
    }
}

void NewShard(u16 sprite, u16 frame, u16 x, u16 y) {
    xmode = static_cast<u16>(xmode + 1);
    if (xmode >= XMODE_COUNT) xmode = 0;
    for (Shard& s : shards) {
        if (s.age != 0) continue;
        s = {sprite, x, y, frame, 1, xmode, 0};
        return;
    }
}

// Six sparks in a ring five columns wide and five rows high, each sent outward and played twice.
void NewPounceDecoration(u16 x, u16 y) {
    NewDecoration(SPRITE_SPARK, 6, static_cast<u16>(x + 1), y, 6, 2);
    NewDecoration(SPRITE_SPARK, 6, static_cast<u16>(x + 3), y, 4, 2);
    NewDecoration(SPRITE_SPARK, 6, static_cast<u16>(x + 4), static_cast<u16>(y - 2), 3, 2);
    NewDecoration(SPRITE_SPARK, 6, static_cast<u16>(x + 3), static_cast<u16>(y - 4), 2, 2);
    NewDecoration(SPRITE_SPARK, 6, static_cast<u16>(x + 1), static_cast<u16>(y - 4), 8, 2);
    NewDecoration(SPRITE_SPARK, 6, x, static_cast<u16>(y - 2), 7, 2);
}

u16 IsNearExplosion(u16 sprite, u16 frame, u16 x, u16 y) {
    FrameSize box = ActorFrameSize(sprite, frame);
    FrameSize blast = ActorFrameSize(SPRITE_EXPLOSION, 0);
    // Widened to signed so that subtracting a height near row 0 goes negative instead of wrapping.
    i32 sx = x, sy = y, sh = box.height, sw = box.width, eh = blast.height, ew = blast.width;
    for (const Explosion& e : explosions) {
        if (e.age == 0) continue;
        i32 ex = e.x, ey = e.y;
        // y is a box's bottom row. A blast 6 rows high at row 12 covers rows 7 to 12, so an object
        // whose bottom row is 6 is missed.
        if (!(sy > ey - eh && ey > sy - sh)) continue;
        bool columns;
        // An object at column 0 that explodes at x - 1 stores 65535. With a blast 6 wide the sum
        // wraps to 5, so columns 0 to 4 count as hit.
        if (ex <= mapWidth) {
            columns = (sx < ex + ew && ex < sx + sw) || (ex == sx && ew > 0);
        } else {
            // Placed west of column 0: its x has wrapped past the map's width.
            columns = (sx == 0 && sw != 0) || static_cast<u16>(ex + ew) > sx;
        }
        if (columns) return 1;
    }
    return 0;
}

void DestroyBarrel(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    // data1 holds the type to release and data2 the shard sprite. A content of 0 releases nothing,
    // since NewSpawner then leaves its slot free.
    u16 x = a.x, y = a.y, shard = a.data2, content = a.data1;
    a.dead = 1;
    NewShard(shard, 0, static_cast<u16>(x - 1), y);
    NewShard(shard, 1, static_cast<u16>(x + 1), static_cast<u16>(y - 1));
    NewShard(shard, 2, static_cast<u16>(x + 3), y);
    NewShard(shard, 3, static_cast<u16>(x + 2), static_cast<u16>(y + 2));
    StartSound((GameRand() & 1) ? SOUND_BARREL_ODD : SOUND_BARREL_EVEN);
    NewSpawner(content, static_cast<u16>(x + 1), y);
    // Tested before the decrement, so 1 means this is the last barrel.
    if (numBarrels == 1)
        NewBubble(ACTOR_BUBBLE_BONUS);
    numBarrels = static_cast<u16>(numBarrels - 1);
}

void ClearEffectPools() {
    for (u16 k = 0; k < MAX_DECORATIONS; ++k) {
        decorations[k] = {};
        decorationFrame[k] = 0;
    }
    for (Spawner& sp : spawners) sp = {};
    for (Explosion& e : explosions) e = {};
    for (Shard& s : shards) s = {};
}

void MoveShards() {
    for (Shard& s : shards) {
        if (s.age == 0) continue;
        if (!StepShard(s)) continue;
        // Stepping comes first, so a shard is first seen already moved. Only that first drawing is
        // white, as a bounce restarts the age at 4.
        DrawSprite(s.sprite, s.frame, s.x, s.y, s.age == 1 ? DRAW_MODE_WHITE : DRAW_MODE_FLIPPED);
        s.age = static_cast<u16>(s.age + 1);
        if (s.age > SHARD_LAST_AGE) s.age = 0;
    }
}

void MoveSpawners() {
    for (Spawner& sp : spawners) {
        if (sp.actorType == 0) continue;
        u16 t = sp.actorType, x = sp.x, y0 = sp.y;
        u16 up1 = static_cast<u16>(y0 - 1), up2 = static_cast<u16>(y0 - 2);
        sp.y = up1;
        sp.age = static_cast<u16>(sp.age + 1);
        // Each of the two rows is tested by itself, so the actor is released in the last free row
        // below a ceiling.
        if (BlockedAbove(t, 0, x, up1)) {
            ReleaseSpawner(sp, x, y0, DRAW_MODE_NORMAL);
        } else if (sp.age <= SPAWNER_FAST_AGE) {
            sp.y = up2;
            if (BlockedAbove(t, 0, x, up2)) ReleaseSpawner(sp, x, up1, DRAW_MODE_NORMAL);
            else DrawSprite(t, 0, x, up2, DRAW_MODE_FLIPPED);
        } else if (sp.age == SPAWNER_RELEASE_AGE) {
            // An unhindered spawner climbs 8 x 2 + 2 x 1 + 1 = 19 rows: started at row 50, its
            // actor appears at row 31.
            ReleaseSpawner(sp, x, up1, DRAW_MODE_FLIPPED);
        } else {
            DrawSprite(t, 0, x, up1, DRAW_MODE_FLIPPED);
        }
    }
}

void DrawExplosions() {
    for (Explosion& e : explosions) {
        if (e.age == 0) continue;
        if constexpr (episode::settings.explosionPaletteFlash) {
            // The age limit keeps the table index in range.
            if (paletteAnimationNum == FLASH_PALETTE_ANIMATION && e.age <= EXPLOSION_LAST_AGE)
                SetPaletteRegister(FLASH_PALETTE_REGISTER, flashColors[e.age - 1]);
        }
        if (e.age == 1) NewDecoration(SPRITE_FLASH, 8, static_cast<u16>(e.x + 2), static_cast<u16>(e.y - 2), 0, 1);
        // Ages 1 to 8 show frames 0, 1, 2, 3 twice, and the player can be hurt on each of them.
        u16 frame = static_cast<u16>((e.age - 1) % 4);
        DrawSprite(SPRITE_EXPLOSION, frame, e.x, e.y, DRAW_MODE_NORMAL);
        HurtIfTouching(SPRITE_EXPLOSION, frame, e.x, e.y);
        if (e.age >= EXPLOSION_LAST_AGE) {
            e.age = 0;
            NewDecoration(SPRITE_SMOKE, SMOKE_FRAMES, static_cast<u16>(e.x + 1), static_cast<u16>(e.y - 1), 1, 1);
        } else {
            e.age = static_cast<u16>(e.age + 1);
        }
    }
}

void MoveDecorations() {
    for (u16 k = 0; k < MAX_DECORATIONS; ++k) {
        Decoration& d = decorations[k];
        if (d.alive == 0) continue;
        u16& frame = decorationFrame[k];
        if (!IsSpriteVisible(d.sprite, frame, d.x, d.y)) {
            d.alive = 0;
            continue;
        }
        // Drawn before it moves, so the first frame appears exactly where it was placed.
        DrawSprite(d.sprite, frame, d.x, d.y, d.sprite == SPRITE_ICE_SPARKLE ? DRAW_MODE_IN_FRONT : DRAW_MODE_NORMAL);
        if (d.sprite == SPRITE_RAINDROP) {
            // This drift of one column west and 0 to 2 rows down comes on top of the movement by
            // dir.
            d.x = static_cast<u16>(d.x - 1);
            d.y = static_cast<u16>(d.y + Rand15() % 3);
        }
        // A direction outside the tables is read as entry 0.
        u16 dir = d.dir < DIR8_COUNT ? d.dir : 0;
        d.x = static_cast<u16>(d.x + dir8X[dir]);
        d.y = static_cast<u16>(d.y + dir8Y[dir]);
        frame = static_cast<u16>(frame + 1);
        if (frame == d.numFrames) {
            frame = 0;
            // A count of 0 is not counted down, so such a decoration loops until it leaves the
            // view. With 6 frames and a count of 2 it is drawn 12 times.
            if (d.numTimes != 0) {
                d.numTimes = static_cast<u16>(d.numTimes - 1);
                if (d.numTimes == 0) d.alive = 0;
            }
        }
    }
}

// Also restarts the shard modes, which ClearEffectPools leaves alone; the next shard then gets
// mode 1.
void ResetEffectGlobals() {
    ClearEffectPools();
    xmode = 0;
}

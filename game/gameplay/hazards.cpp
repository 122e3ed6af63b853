// Hazards and traps: jump pads, spikes, the spear, flames, smoke, arrow
// pistons, fireball launchers, force fields, the bear trap and the mystery
// wall.
#include "game/gameplay/hazards.h"

#include "game/engine/draw.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/status_bar.h"
#include "game/engine/timer.h"
#include "game/engine/word.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "game/gameplay/player_contact.h"

namespace {

constexpr u16 SPRITE_MYSTERY_WALL = 62;
constexpr u16 DIR_NORTH = 1;

constexpr u16 SOUND_CLANK = 9;
constexpr u16 SOUND_FIREBALL_HIT = 27;
constexpr u16 SOUND_FIREBALL_SHOT = 36;
constexpr u16 SOUND_TRAP_SHUT = 40;
constexpr u16 SOUND_FLAME = 54;

// Spikes: frames 0 out, 1 half, 2 in (hidden); the 20-tick timer.
constexpr u16 SPIKES_LAST_STEP = 19;
constexpr u16 SPIKES_IN = 2;

// Spear: 31-step cycle, down over steps 15..22, up over 23..30.
constexpr u16 SPEAR_LAST_STEP = 30;
constexpr u16 SPEAR_DOWN_FIRST = 15;
constexpr u16 SPEAR_UP_FIRST = 23;

constexpr u16 SMALL_FLAME_LAST_FRAME = 5;

// Flame pulse: 16 shown ticks, then a 30-tick pause; frame 2 puffs.
constexpr u16 PULSE_STEPS = 16;
constexpr u16 pulseframes[PULSE_STEPS] = {0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 1, 0};
constexpr u16 PULSE_PAUSE = 30;
constexpr u16 PULSE_PUFF_FRAME = 2;
constexpr u16 PULSE_PUFF_RISE = 3;

constexpr u16 SMOKE_CHANCE_MASK = 31;

// Arrow piston: 32-step cycle, out over 26..28, back over 29..31.
constexpr u16 PISTON_LAST_STEP = 31;
constexpr u16 PISTON_OUT_FIRST = 26;
constexpr u16 PISTON_BACK_FIRST = 29;

// Fireball: the countdown sounds at 29 and flies from 30.
constexpr u16 FIREBALL_SHOT_STEP = 29;
constexpr u16 FIREBALL_FLYING = 30;

constexpr u16 FORCE_FIELD_LAST_BEAM_FRAME = 2;

// Bear trap: a 27-step closing sequence; the player is let go from step 24.
constexpr u16 TRAP_STEPS = 27;
constexpr u16 frames[TRAP_STEPS] = {0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 0};
constexpr u16 TRAP_SHUT_STEP = 1;
constexpr u16 TRAP_SHUT_FRAME = 2;
constexpr u16 TRAP_HOLD_LAST_STEP = 23;
constexpr u16 TRAP_LAST_STEP = 26;
constexpr u32 TRAP_BLAST_POINTS = 250;

// The mystery wall's block: upper row west and east, lower row west and east.
constexpr u16 WALL_UPPER_WEST = 15864;
constexpr u16 WALL_UPPER_EAST = 15872;
constexpr u16 WALL_LOWER_WEST = 15880;
constexpr u16 WALL_LOWER_EAST = 15888;

// A ceiling over the mystery wall at (x, y): a cell with TILE_BLOCK_NORTH in
// the row above its top. Mended: with no ceiling up to row 0 the row above
// the map counts as one, so the wall stops at the top edge instead of its
// row wrapping around.
bool WallMeetsCeiling(u16 x, u16 y) {
    FrameSize size = ActorFrameSize(SPRITE_MYSTERY_WALL, 0);
    if (y < size.height) return true;
    return BlockedAbove(SPRITE_MYSTERY_WALL, 0, x, U16(y - 1));
}

// Beam segment k of a force field: east of the emitter (type 123) or above
// it (type 122). False past the map's edge: a beam with no blocking cell in
// its way ends there (mended: it would run on around the map for ever).
bool ForceFieldSegment(const Actor& a, u16 k, u16& column, u16& row) {
    if (a.data5 != 0) {
        if (static_cast<u32>(a.x) + k >= mapWidth) return false;
        column = U16(a.x + k);
        row = a.y;
    } else {
        if (k > a.y) return false;
        column = a.x;
        row = U16(a.y - k);
    }
    return true;
}

}  // namespace

void ActJumpPad(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    if (a.data1 > 0) {
        a.data1 = U16(a.data1 - 1);
        a.frame = 1;
    } else {
        a.frame = 0;
    }
    if (a.data5 != 0) {  // the hanging pad drops two rows while sprung
        nextDrawMode = DRAW_MODE_FLIPPED;
        a.y = a.frame == 1 ? a.data4 : a.data3;
    }
}

void ActReciprocatingSpikes(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    a.data2 = a.data2 == SPIKES_LAST_STEP ? 0 : U16(a.data2 + 1);
    bool step = true;
    if (a.data2 == 0) {
        if (a.frame == 0) {  // retraction begins next tick
            a.data1 = 0;
            StartSound(SOUND_CLANK);
            step = false;
        } else if (a.frame == SPIKES_IN) {  // extension begins next tick
            a.data1 = 1;
            StartSound(SOUND_CLANK);
            step = false;
        }
    }
    if (step) {
        if (a.data1 == 0) {
            if (a.frame < SPIKES_IN) a.frame = U16(a.frame + 1);
        } else if (a.frame > 0) {
            a.frame = U16(a.frame - 1);
        }
    }
    if (a.frame == SPIKES_IN) nextDrawMode = DRAW_MODE_HIDDEN;
}

void ActReciprocatingSpear(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    if (a.data1 >= SPEAR_LAST_STEP) {
        a.data1 = 0;
        return;
    }
    a.data1 = U16(a.data1 + 1);
    if (a.data1 >= SPEAR_UP_FIRST) a.y = U16(a.y - 1);
    else if (a.data1 >= SPEAR_DOWN_FIRST) a.y = U16(a.y + 1);
}

void ActSmallFlame(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    a.frame = a.frame == SMALL_FLAME_LAST_FRAME ? 0 : U16(a.frame + 1);
}

void ActFlamePulse(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    if (a.data1 > 0) {
        a.data1 = U16(a.data1 - 1);
        nextDrawMode = DRAW_MODE_HIDDEN;
        return;
    }
    // Mended: the step is looked up only inside the table; past it the frame
    // stays and nothing puffs.
    if (a.data2 < PULSE_STEPS) {
        a.frame = pulseframes[a.data2];
        if (a.frame == PULSE_PUFF_FRAME) {
            NewDecoration(SPRITE_PUFF, PUFF_FRAMES, U16(a.x - a.data5), U16(a.y - PULSE_PUFF_RISE), DIR_NORTH, 1);
            StartSound(SOUND_FLAME);  // also when no puff could be made
        }
    }
    if (a.data2 == PULSE_STEPS - 1) {
        a.data1 = PULSE_PAUSE;
        a.data2 = 0;
    } else {
        a.data2 = U16(a.data2 + 1);
    }
}

void ActSmokeEmitter(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    nextDrawMode = DRAW_MODE_HIDDEN;
    a.data1 = GameRand() & SMOKE_CHANCE_MASK;
    if (a.data1 != 0) return;
    if (a.data5 != 0) NewDecoration(SPRITE_PUFF, PUFF_FRAMES, U16(a.x - 1), a.y, DIR_NORTH, 1);
    else NewDecoration(SPRITE_SMOKE, SMOKE_FRAMES, U16(a.x - 2), a.y, DIR_NORTH, 1);
}

void ActArrowPiston(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    if (a.data1 >= PISTON_LAST_STEP) {
        a.data1 = 0;
        return;
    }
    a.data1 = U16(a.data1 + 1);
    u16 n = a.data1;
    // Heard by where the piston stood before this tick's move.
    if ((n == PISTON_OUT_FIRST || n == PISTON_BACK_FIRST) && IsSpriteVisible(a.sprite, 0, a.x, a.y))
        StartSound(SOUND_CLANK);
    if (n < PISTON_OUT_FIRST) return;
    bool outward = n < PISTON_BACK_FIRST;
    bool west = (a.data5 == 0) == outward;  // type 3 strikes west, type 4 east
    a.x = west ? U16(a.x - 1) : U16(a.x + 1);
}

void ActFireball(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    if (a.data1 < FIREBALL_SHOT_STEP) {
        a.data1 = U16(a.data1 + 1);
    } else if (a.data1 == FIREBALL_SHOT_STEP) {
        StartSound(SOUND_FIREBALL_SHOT);
        a.data1 = FIREBALL_FLYING;
    } else {
        u16 from = a.x;
        u16 puffX;
        bool free;
        if (a.data5 == 0) {
            a.x = U16(a.x - 1);
            free = TestSpriteMove(DIR4_WEST, a.sprite, 0, a.x, a.y) == MOVE_FREE;
            a.westFree = free ? 1 : 0;
            puffX = from;
        } else {
            a.x = U16(a.x + 1);
            free = TestSpriteMove(DIR4_EAST, a.sprite, 0, a.x, a.y) == MOVE_FREE;
            a.eastFree = free ? 1 : 0;
            puffX = U16(from - 1);
        }
        if (!free) {  // a wall or a slope ends the flight
            a.data1 = 0;
            NewDecoration(SPRITE_PUFF, PUFF_FRAMES, puffX, a.y, DIR_NORTH, 1);
            a.x = a.data2;
            a.y = a.data3;
            StartSound(SOUND_FIREBALL_HIT);
        }
    }
    if (IsSpriteVisible(a.sprite, a.frame, a.x, a.y) == 0) {
        a.data1 = 0;
        a.x = a.data2;
        a.y = a.data3;
    }
    a.frame = U16(1 - a.frame);
}

void ActForceField(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    nextDrawMode = DRAW_MODE_HIDDEN;  // only the beam is drawn
    a.data1 = 0;
    a.data4 = a.data4 == FORCE_FIELD_LAST_BEAM_FRAME ? 0 : U16(a.data4 + 1);
    if (areForceFieldsActive == 0) {
        a.dead = 1;
        return;
    }
    u8 stop = a.data5 != 0 ? TILE_BLOCK_EAST : TILE_BLOCK_NORTH;
    u16 column = 0, row = 0;
    for (;; a.data1 = U16(a.data1 + 1)) {
        if (!ForceFieldSegment(a, a.data1, column, row)) break;
        if (HurtIfTouching(a.sprite, 0, column, row)) break;
        if (CellAttribute(column, row) & stop) break;
        DrawSprite(a.sprite, a.data4, column, row, DRAW_MODE_NORMAL);
    }
}

void ActBearTrap(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    if (a.data2 != 0) {
        if (a.data3 == TRAP_SHUT_STEP) {
            StartSound(SOUND_TRAP_SHUT);
            a.frame = TRAP_SHUT_FRAME;
            a.data3 = U16(TRAP_SHUT_STEP + 1);
        } else {
            u16 was = a.data3;
            // Mended: the step is looked up only inside the table; past it
            // the frame stays.
            if (was < TRAP_STEPS) a.frame = frames[was];
            a.data3 = U16(was + 1);
            if (a.data3 > TRAP_HOLD_LAST_STEP) blockMovementCmds = 0;
            if (was == TRAP_LAST_STEP) {  // open and armed again
                a.data2 = 0;
                a.data3 = 0;
            }
        }
    }
    if (IsNearExplosion(a.sprite, a.frame, a.x, a.y) != 0) {
        AddScore(TRAP_BLAST_POINTS);
        NewShard(a.sprite, a.frame, a.x, a.y);
        if (a.data2 != 0) blockMovementCmds = 0;
        a.dead = 1;
    }
}

void ActMysteryWall(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    if (mysteryWallTime != 0) {  // the switch starts (or restarts) the rise
        a.data1 = 1;
        a.forceActive = 1;
    } else if (a.data1 == 0) {
        return;
    }
    u16 above = U16(a.y - 1);
    u16 east = U16(a.x + 1);
    if (a.data1 & 1) {  // stamp a two-row block
        SetMapTile(WALL_UPPER_WEST, a.x, above);
        SetMapTile(WALL_UPPER_EAST, east, above);
        SetMapTile(WALL_LOWER_WEST, a.x, a.y);
        SetMapTile(WALL_LOWER_EAST, east, a.y);
        if (WallMeetsCeiling(a.x, a.y)) {
            a.dead = 1;
            return;
        }
    } else {
        if (WallMeetsCeiling(a.x, a.y)) {
            SetMapTile(WALL_LOWER_WEST, a.x, above);
            SetMapTile(WALL_LOWER_EAST, east, above);
            a.dead = 1;
            return;
        }
        NewSparkle(U16(a.x - 1), above, 1);
    }
    a.y = above;
    a.data1 = U16(a.data1 + 1);
}

// Enemies that stand and shoot, and their shots.
#include "game/gameplay/shooters.h"

#include "game/engine/draw.h"
#include "game/engine/random.h"
#include "game/engine/timer.h"
#include "game/engine/word.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"

namespace {

constexpr u16 SPRITE_SLIME_DROP = 43;  // frame 6 is the drop, for every slime
constexpr u16 SLIME_DROP_FRAME = 6;
constexpr u16 SPRITE_IVY_PLANT = 145;
constexpr u16 SPRITE_PROJECTILE = 68;
constexpr u16 SPRITE_JUMPING_BULLET = 46;

constexpr u16 TYPE_BABY_GHOST = 65;
constexpr u16 TYPE_SHOT_SOUTH_WEST = 66;
constexpr u16 TYPE_SHOT_SOUTH_EAST = 67;
constexpr u16 TYPE_SHOT_SOUTH = 68;
constexpr u16 TYPE_SHOT_WEST = 109;
constexpr u16 TYPE_SHOT_EAST = 110;

constexpr u16 SPRITE_SHELL_TOP_WEST = 76;
constexpr u16 SPRITE_SHELL_TOP_EAST = 77;
constexpr u16 SPRITE_SHELL_BOTTOM_WEST = 132;
constexpr u16 SPRITE_SHELL_BOTTOM_EAST = 133;
constexpr u16 SHELL_RUNS = 5;

constexpr u16 SOUND_SLIME_DRIP = 21;
constexpr u16 SOUND_SHOT = 26;
constexpr u16 SOUND_EGG_WAKES = 33;
constexpr u16 SOUND_EGG_HATCHES = 34;
constexpr u16 SOUND_BULLET_BOUNCE = 37;
constexpr u16 SOUND_IVY_GROWS = 53;
constexpr u16 SOUND_PLANT_OPENS = 63;

constexpr u16 DIR_NORTH_EAST = 2;
constexpr u16 DIR_EAST = 3;
constexpr u16 DIR_WEST = 7;
constexpr u16 DIR_NORTH_WEST = 8;

// The clam waits this long shut (counting from 0 the first time, from 1
// after each closing).
constexpr u16 CLAM_SHUT_TICKS = 16;

// The eye plant blinks when rand() % EYE_BLINK_RANGE reaches EYE_BLINK_FROM.
constexpr int EYE_BLINK_RANGE = 40;
constexpr int EYE_BLINK_FROM = 38;
constexpr u16 EYE_BLINK_BASE = 3;

constexpr u16 IVY_RISE_ROWS = 7;
constexpr u16 IVY_WAIT_AFTER_SINK = 12;
constexpr u16 IVY_LAST_WAVE_FRAME = 3;

constexpr u16 WALL_PLANT_OPENS = 41;
constexpr u16 WALL_PLANT_SPITS = 44;
constexpr u16 WALL_PLANT_CYCLE_END = 49;
constexpr u16 WALL_PLANT_SPITS_WEST = 2;

constexpr u16 TURRET_VOLLEY_STEP_TICKS = 3;
constexpr u16 TURRET_VOLLEY_END = 3;
constexpr u16 TURRET_RELOAD_TICKS = 27;
constexpr u16 TURRET_LAST_FRAME = 14;

constexpr u16 YJUMP_SIZE = 16;
// The entries sum to 0 (11 rows up, then 11 down), so a full hop of 16 ticks ends on the row it
// started from. Changing one entry alone would make the bullet drift up or down with each hop.
constexpr i32 yjump[YJUMP_SIZE] = {-2, -2, -2, -2, -1, -1, -1, 0, 0, 1, 1, 1, 2, 2, 2, 2};

constexpr u16 THROB_SIZE = 6;
constexpr u16 throbframes[THROB_SIZE] = {0, 1, 2, 3, 2, 1};
constexpr u16 SLIME_DRIP_AT = 14;
constexpr u16 SLIME_DRIP_FRAME = 4;

constexpr u16 EGG_WOBBLE_ODDS = 70;
constexpr u16 EGG_WAKE_COUNTDOWN = 19;

}  // namespace

// Springs when the player is above it in exactly its column. data1 stays 1 for the whole snap, so
// the trigger is not tested again until frame 0 is back. With the half-speed toggle in data2 a
// snap takes six ticks: frame 1 on the 2nd, frame 2 on the 4th, frame 0 on the 6th.
void ActHeartPlant(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    if (a.data1 == 0 && playerY < a.y && playerX == a.x) a.data1 = 1;
    if (a.data1 != 1) return;
    if (a.data2 == 0) {  // half speed: every second tick
        a.data2 = 1;
        return;
    }
    a.data2 = 0;
    switch (a.frame) {
    case 0:
        a.frame = 1;
        a.x = U16(a.x - 1);  // the open frame is drawn one column west
        StartSound(SOUND_PLANT_OPENS);
        break;
    case 1:
        a.frame = 2;
        // Undoes the column taken on opening; the two steps must stay paired or the plant creeps
        // sideways with each snap.
        a.x = U16(a.x + 1);
        break;
    case 2:
        a.frame = 0;
        a.data1 = 0;
        break;
    default: break;
    }
}

// data2 is the state and data1 the shut counter. After the first wait a cycle is 23 ticks: 16
// shut, 4 opening (frames 1 to 4) and 3 closing (frames 3 to 1).
void ActClamPlant(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    nextDrawMode = a.data5;
    switch (a.data2) {
    case 0:  // shut
        if (a.data1 < CLAM_SHUT_TICKS) {
            a.data1 = U16(a.data1 + 1);
            a.frame = 0;
        } else {
            a.data1 = 0;
            a.data2 = 1;
        }
        break;
    case 1: {  // opening
        u16 old = a.frame;
        a.frame = U16(old + 1);
        if (old == 0) StartSound(SOUND_PLANT_OPENS);
        // old is the frame before the step, so the clam turns round with frame 4 showing.
        if (old == 3) a.data2 = 2;
        break;
    }
    case 2: {  // closing
        u16 old = a.frame;
        a.frame = U16(old - 1);
        if (old == 2) {
            // Closing stops at frame 1; the next tick, the first shut one, draws frame 0. Starting
            // the count at 1 makes up for that.
            a.data1 = 1;
            a.data2 = 0;
        }
        break;
    }
    default: break;
    }
}

void ActEyePlant(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    nextDrawMode = a.data5;
    // Values 38 and 39 out of 0 to 39 blink, so about one tick in 20 uses frames 3 to 5 instead of
    // 0 to 2.
    u16 base = Rand15() % EYE_BLINK_RANGE >= EYE_BLINK_FROM ? EYE_BLINK_BASE : 0;
    a.data2 = base;
    // Signed copies keep x - 2 from wrapping near the map's west edge. With x 10, a player at 7 or
    // less is west, 8 to 11 is straight ahead and 12 or more is east.
    i32 px = playerX, x = a.x;
    if (px < x - 2) a.frame = base;  // looking west
    else if (px > x + 1) a.frame = U16(base + 2);
    else a.frame = U16(base + 1);
}

// data4 counts the rows still to rise: 7 is fully sunk, 0 fully grown. data2 set means sinking;
// data1 is the length of the wait before rising and data3 its counter.
void ActIvyPlant(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    if (a.data2 != 0) {  // sinking back the rows it had risen
        a.y = U16(a.y + 1);
        a.data4 = U16(a.data4 + 1);
        if (a.data4 == IVY_RISE_ROWS) {
            a.data1 = IVY_WAIT_AFTER_SINK;
            a.data2 = 0;
            a.data3 = 0;
        }
        return;
    }
    // While it waits, the tick ends here, so an explosion near the sunken ivy has no effect.
    if (a.data3 < a.data1) {
        a.data3 = U16(a.data3 + 1);
        return;
    }
    a.frame = a.frame == IVY_LAST_WAVE_FRAME ? 0 : U16(a.frame + 1);
    if (a.data4 != 0) {
        if (a.data4 == IVY_RISE_ROWS) StartSound(SOUND_IVY_GROWS);
        a.data4 = U16(a.data4 - 1);
        a.y = U16(a.y - 1);
    }
    // Tested after the rise step, so data4 is already below 7 when sinking begins. Tested before
    // it, data4 could go from 7 to 8, miss the equality that ends the sinking, and the ivy would
    // keep going down.
    if (IsNearExplosion(SPRITE_IVY_PLANT, 0, a.x, a.y) != 0) a.data2 = 1;
}

void ActSpittingWallPlant(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    // The steps compare the count from before the increment. It runs 0 to 49, a cycle of 50 ticks
    // with one shot at 44; the mouth stays at frame 2 until 49.
    u16 count = a.data4;
    a.data4 = U16(a.data4 + 1);
    if (count == WALL_PLANT_OPENS) {
        a.frame = 1;
    } else if (count == WALL_PLANT_SPITS) {
        a.frame = 2;
        if (a.data5 == WALL_PLANT_SPITS_WEST) NewActor(TYPE_SHOT_WEST, U16(a.x - 1), U16(a.y - 1));
        else NewActor(TYPE_SHOT_EAST, U16(a.x + 4), U16(a.y - 1));
    } else if (count == WALL_PLANT_CYCLE_END) {
        a.data4 = 0;
        a.frame = 0;
    }
}

// data2 counts down to the next step and data1 is the volley step, 0 while aiming. Aim frames are
// multiples of 3 and a volley adds 1 twice, firing on the second: aim 6 goes to 7, then 8, which
// shoots south. A full round is 33 ticks. data2 must start above 0, or the first decrement wraps
// to 65535.
void ActSpittingTurret(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    a.data2 = U16(a.data2 - 1);
    if (a.data2 == 0) {  // the next step of a volley
        a.data1 = U16(a.data1 + 1);
        a.data2 = TURRET_VOLLEY_STEP_TICKS;
        if (a.data1 == TURRET_VOLLEY_END) {
            a.data1 = 0;
            a.data2 = TURRET_RELOAD_TICKS;
            return;
        }
        a.frame = U16(a.frame + 1);
        // A frame left at 14 by the last volley and not re-aimed since steps to 15 here, is put
        // back to 14 and fires nothing.
        if (a.frame > TURRET_LAST_FRAME) {
            a.frame = TURRET_LAST_FRAME;
            return;
        }
        u16 x = a.x, y = a.y;
        switch (a.frame) {
        case 2: NewActor(TYPE_SHOT_WEST, U16(x - 1), U16(y - 1)); break;
        case 5: NewActor(TYPE_SHOT_SOUTH_WEST, U16(x - 1), U16(y + 1)); break;
        case 8: NewActor(TYPE_SHOT_SOUTH, U16(x + 1), U16(y + 1)); break;
        case 11: NewActor(TYPE_SHOT_SOUTH_EAST, U16(x + 5), U16(y + 1)); break;
        case 14: NewActor(TYPE_SHOT_EAST, U16(x + 5), U16(y - 1)); break;
        default: break;
        }
        return;
    }

    // x is still last tick's column, so the limits shift with the aim. With home 20, a level
    // player at 22 turns it east and moves x to 21; now 22 is the column that changes nothing, and
    // only 21 or less turns it back west.
    if (a.data1 == 0) {  // aiming; the aim moves x between the home column and the next
        u16 home = a.data3, x = a.x;
        // Below means at least three rows lower. The signed casts keep playerY - 2 from wrapping
        // near the map's top.
        if (static_cast<i32>(a.y) < static_cast<i32>(playerY) - 2) {  // the player is below
            if (playerX < U16(x - 2)) a.frame = 3;
            else if (playerX > U16(x + 3)) a.frame = 9;
            else a.frame = 6;
            a.x = U16(home + 1);
        } else if (playerX <= x) {
            a.frame = 0;
            a.x = home;
        } else if (playerX > U16(x + 1)) {
            a.frame = 12;
            a.x = U16(home + 1);
        }  // one column east and level: the last frame stays
    }
    if (a.frame > TURRET_LAST_FRAME) a.frame = TURRET_LAST_FRAME;
}

void ActProjectile(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    // Tested before the move and the sound, so a shot created out of view is removed silently.
    if (IsSpriteVisible(SPRITE_PROJECTILE, 0, a.x, a.y) == 0) {
        a.dead = 1;
        return;
    }
    // data1 marks the first tick, so the shot sounds once.
    if (a.data1 == 0) {
        a.data1 = 1;
        StartSound(SOUND_SHOT);
    }
    a.frame = Toggled(a.frame);
    // data5 is the heading, 0 to 4 from west through south to east; with another value the shot
    // stays in place.
    switch (a.data5) {
    case 0: a.x = U16(a.x - 1); break;
    case 1:
        a.x = U16(a.x - 1);
        a.y = U16(a.y + 1);
        break;
    case 2: a.y = U16(a.y + 1); break;
    case 3:
        a.x = U16(a.x + 1);
        a.y = U16(a.y + 1);
        break;
    case 4: a.x = U16(a.x + 1); break;
    default: break;
    }
}

void ActJumpingBullet(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    // Mended: the hop table is read only within its 16 entries; a step
    // count past it changes no row.
    if (a.data3 < YJUMP_SIZE) a.y = U16(a.y + yjump[a.data3]);
    a.x = a.data2 != 0 ? U16(a.x + 1) : U16(a.x - 1);
    u16 step = a.data3;
    a.data3 = U16(a.data3 + 1);
    // The last entry has just been applied, so the turn falls on the landing row. The bullet
    // covers 16 columns one way, then 16 back.
    if (step == YJUMP_SIZE - 1) {
        a.data2 = Toggled(a.data2);
        if (IsSpriteVisible(SPRITE_JUMPING_BULLET, 0, a.x, a.y) != 0) StartSound(SOUND_BULLET_BOUNCE);
        a.data3 = 0;
    }
}

// With data5 set the slime alternates between hanging (data4 0) and falling (data4 1). data2 holds
// its home row, which must be set beforehand, since the slime returns there after each drop.
void ActRedGreenSlime(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    if (a.data5 == 0) {  // throbbing, no drips
        // Mended: the throb table is read only within its six entries; a
        // step past it leaves the frame as it is.
        if (a.data3 < THROB_SIZE) a.frame = throbframes[a.data3];
        a.data3 = a.data3 == THROB_SIZE - 1 ? 0 : U16(a.data3 + 1);
        return;
    }
    if (a.data4 == 0) {  // hanging at home
        // Here data3 runs up to 14, past the table's end, hence the modulo. A drip starts on every
        // 15th hanging tick.
        a.frame = throbframes[a.data3 % THROB_SIZE];
        if (a.data3 == SLIME_DRIP_AT) {
            a.data3 = 0;
            a.data4 = 1;
            a.frame = SLIME_DRIP_FRAME;
            if (IsSpriteVisible(SPRITE_SLIME_DROP, SLIME_DROP_FRAME, a.x, a.data2) != 0) StartSound(SOUND_SLIME_DRIP);
        } else {
            a.data3 = U16(a.data3 + 1);
        }
        return;
    }
    if (a.data4 != 1) return;
    // Frames 5 and 6 come while the drop is already falling a row per tick. Floors are not tested;
    // only leaving the view ends the fall.
    if (a.frame < SLIME_DROP_FRAME) a.frame = U16(a.frame + 1);  // the drop forms
    a.y = U16(a.y + 1);
    if (IsSpriteVisible(SPRITE_SLIME_DROP, SLIME_DROP_FRAME, a.x, a.y) == 0) {  // out of view: home again
        a.frame = 0;
        a.y = a.data2;
        a.data4 = 0;
    }
}

// data2 is 0 while the egg rests, then the hatch countdown. data1 latches the waking, and data3
// holds the wobble frame for one more tick.
void ActBabyGhostEgg(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    if (a.data2 != 0) {  // hatching
        a.frame = 2;
        if (a.data3 != 0) {
            a.data3 = U16(a.data3 - 1);
            a.frame = 1;
        }
    } else {
        // Drawn on each resting tick, even when a running wobble leaves the result unused, so the
        // number of draws does not depend on the wobble.
        u16 r = GameRand();
        if (a.data3 == 0 && r % EGG_WOBBLE_ODDS == 0) {
            a.data3 = 1;
            a.frame = 1;
        } else {
            a.frame = 0;
            if (a.data3 != 0) {
                a.data3 = U16(a.data3 - 1);
                a.frame = 1;
            }
        }
    }

    // Wakes for a player level with the egg or below it, from five columns west to three east.
    // With data5 set this test is skipped, and the egg hatches only if data2 is set elsewhere.
    if (a.data5 == 0 && a.data1 == 0) {
        if (playerY >= a.y && playerX >= U16(a.x - 5) && playerX <= U16(a.x + 3)) {
            a.data1 = 1;
            StartSound(SOUND_EGG_WAKES);
            a.data2 = EGG_WAKE_COUNTDOWN;
            return;
        }
    }

    // Stops at 1 and leaves a resting egg's 0 alone. From 19 the count reaches 1 on the 18th tick
    // after waking, and the egg hatches in that same tick.
    if (a.data2 > 1) a.data2 = U16(a.data2 - 1);
    if (a.data2 != 1) return;
    // Hatch. Read the place first: the baby ghost may take this very slot.
    u16 x = a.x, y = a.y;
    // Must come before NewActor: if the ghost takes this slot, setting dead afterwards would
    // remove the ghost.
    a.dead = 1;
    nextDrawMode = DRAW_MODE_HIDDEN;
    NewActor(TYPE_BABY_GHOST, x, y);
    NewDecoration(SPRITE_SHELL_TOP_WEST, 1, x, U16(y - 1), DIR_NORTH_WEST, SHELL_RUNS);
    NewDecoration(SPRITE_SHELL_TOP_EAST, 1, U16(x + 1), U16(y - 1), DIR_NORTH_EAST, SHELL_RUNS);
    NewDecoration(SPRITE_SHELL_BOTTOM_WEST, 1, x, y, DIR_EAST, SHELL_RUNS);
    NewDecoration(SPRITE_SHELL_BOTTOM_EAST, 1, U16(x + 1), y, DIR_WEST, SHELL_RUNS);
    StartSound(SOUND_EGG_HATCHES);
}

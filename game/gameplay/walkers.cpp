// Enemies that walk and jump: the cabbage, the pink worm and its slime, the
// red chomper, the jump-pad robot, the parachute ball, the baby ghost and the
// stone head. The red jumper's tick differs by episode (walkers_e1.cpp,
// walkers_e3.cpp).
#include "game/gameplay/walkers.h"

#include "game/engine/draw.h"
#include "game/engine/random.h"
#include "game/engine/timer.h"
#include "game/engine/word.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"

namespace {

// Each function moves one actor on by one tick as a small state machine, kept wholly in that
// actor's record: position, frame and the counters data1 to data5. A counter means different
// things from one enemy to the next, so read it only within its own function. As a rule a running
// pause or countdown ends the tick early, and otherwise the enemy walks, hops, rises or falls.
// Sideways steps go through StepActor, whose false answer turns the worm, the chomper and the
// robot round and stops the ball. An index at or past MAX_ACTORS is ignored.
constexpr u16 SPRITE_JUMP_PAD_ROBOT = 16;
constexpr u16 SPRITE_CABBAGE = 25;
constexpr u16 SPRITE_STONE_HEAD = 47;
constexpr u16 SPRITE_BABY_GHOST = 65;
constexpr u16 SPRITE_PARACHUTE_BALL = 86;

constexpr u16 SOUND_STONE_HEAD_LANDS = 37;
constexpr u16 SOUND_GHOST_RISES = 58;
constexpr u16 SOUND_GHOST_LANDS = 59;

constexpr u16 DIR_NORTH_EAST = 2;
constexpr u16 DIR_NORTH_WEST = 8;

// Cabbage: rows changed by each of its three hop steps; it rests until its
// counter (data2) reaches this.
constexpr u16 CABBAGE_HOP_STEPS = 3;
// Added to y, so -1 is one row up: a hop from row 20 passes rows 19, 18 and 18, and gravity does
// the rest.
constexpr i16 yjump[CABBAGE_HOP_STEPS] = {-1, -1, 0};
constexpr u16 CABBAGE_REST_TICKS = 10;

// Pink worm: one draw in this many pauses it ...
constexpr u16 WORM_RAND_RANGE = 40;
// Draws run from 0 to 39, so 38 and 39 qualify, and then only while data2 is 0.
constexpr u16 WORM_PAUSE_FROM = 38;  // ... when it is at least this
constexpr u16 WORM_PAUSE_TICKS = 3;
constexpr u16 WORM_PAUSE_LOOK = 2;   // the pause step that shows the look frame

// Pink worm slime: frames 1 .. 8, then 2 .. 8 over and over.
constexpr u16 SLIME_LAST_FRAME = 8;
constexpr u16 SLIME_LOOP_FRAME = 2;

// Red chomper: a chew (data5 9 down to 0) and a look-around (12 up to 16).
constexpr u16 CHOMPER_CHEW_CHANCE = 95;
constexpr u16 CHOMPER_LOOK_CHANCE = 100;
constexpr u16 CHOMPER_CHEW_START = 9;
constexpr u16 CHOMPER_CHEW_LAST = 10;
constexpr u16 CHOMPER_LOOK_START = 12;
// A look-around starts at 12, so elements 1 to 5 are read; the starting tick itself sets the frame
// that element 0 holds.
constexpr u16 CHOMPER_LOOK_BASE = 11;  // searchframes[data5 - 11]
constexpr u16 CHOMPER_LOOK_LAST = 16;
constexpr u16 SEARCH_FRAME_COUNT = 6;
constexpr u16 searchFramesEast[SEARCH_FRAME_COUNT] = {10, 9, 8, 8, 9, 10};
constexpr u16 searchFramesWest[SEARCH_FRAME_COUNT] = {8, 9, 10, 10, 9, 8};

// Jump-pad robot: the squashed frame, also the one its visibility is tested with.
constexpr u16 ROBOT_SQUASHED_FRAME = 2;

// Parachute ball.
constexpr u16 BALL_FALL_DATA2 = 20;
constexpr u16 BALL_CHUTE_FROM = 2;   // fallTime 2..4: the open parachute
constexpr u16 BALL_LIFT_FROM = 5;    // fallTime 5: the lifting parachute
constexpr u16 BALL_CHUTE_FRAME = 8;
constexpr u16 BALL_LIFT_FRAME = 9;
constexpr u16 BALL_FALL_FRAME = 10;
constexpr u16 BALL_CHUTE_ABOVE = 2;  // the parachute's bottom row above the ball's
// data2 is raised before the table is read, so a full idle shows elements 1 to 26. A fall leaves
// data2 at 20, which cuts the next idle to elements 21 to 26.
constexpr u16 BALL_IDLE_LAST = 26;
constexpr u16 IDLE_FRAME_COUNT = 28;
constexpr u8 idleframes[IDLE_FRAME_COUNT] = {2, 2, 2, 0, 3, 3, 3, 0, 0, 2, 2, 0, 0, 1,
                                             1, 0, 1, 3, 3, 3, 0, 1, 1, 0, 1, 1, 1, 0};
constexpr u16 BALL_WALK_WEST = 1;
constexpr u16 BALL_WALK_EAST = 2;
constexpr u16 BALL_WIND_UP = 5;
constexpr u16 BALL_WEST_LAST_STEP = 15;
constexpr u16 BALL_EAST_LAST_STEP = 11;
constexpr u8 walkFramesEast[4] = {4, 5, 6, 7};
constexpr u8 walkFramesWest[4] = {7, 6, 5, 4};

// Baby ghost.
constexpr u16 GHOST_RISE_STEPS = 4;
constexpr u16 GHOST_SIT_TICKS = 3;
constexpr u16 GHOST_HANG_TICKS = 3;

// Stone head.
constexpr u16 STONE_HEAD_REACH = 6;
constexpr u16 STONE_HEAD_WAITING = 0;
constexpr u16 STONE_HEAD_DROPPING = 1;
constexpr u16 STONE_HEAD_RISING = 2;

// data4 is both the facing and the resting frame, 0 west and 2 east, with the hop frame one above
// it. A player in the same column counts as east.
void FacePlayerCabbage(Actor& a) {
    if (playerX < a.x) {
        a.frame = 0;
        a.data4 = 0;
    } else {
        a.frame = 2;
        a.data4 = 2;
    }
}

void LandCabbage(Actor& a) {
    a.data2 = 0;
    a.data3 = 0;
    FacePlayerCabbage(a);
}

void NewDust(u16 x, u16 y) {
    NewDecoration(SPRITE_PUFF, PUFF_FRAMES, U16(x + 1), y, DIR_NORTH_EAST, 1);
    NewDecoration(SPRITE_PUFF, PUFF_FRAMES, x, y, DIR_NORTH_WEST, 1);
}

}  // namespace

// data2 counts ten resting ticks on the ground, data3 then goes through the three hop steps, and
// the first test waits for the ground. Facing is renewed only while resting and on landing, so a
// hop does not follow the player.
void ActCabbage(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    u16 hopFrame = a.data4 == 0 ? 1 : 3;
    if (a.data2 == CABBAGE_REST_TICKS && a.data3 == CABBAGE_HOP_STEPS) {
        if (SolidBelow(SPRITE_CABBAGE, 0, a.x, U16(a.y + 1))) LandCabbage(a);
        else a.frame = hopFrame;  // gravity takes it down
        return;
    }
    // Without ground below, the rest is skipped and the hop steps run even with data2 under 10.
    if (a.data2 < CABBAGE_REST_TICKS && SolidBelow(SPRITE_CABBAGE, 0, a.x, U16(a.y + 1))) {
        a.data2 = U16(a.data2 + 1);
        FacePlayerCabbage(a);
        return;
    }
    if (a.data3 < CABBAGE_HOP_STEPS) {
        a.y = U16(a.y + yjump[a.data3]);
        // The row has already changed, so the step is made from the new height. Its answer is
        // ignored: a blocked cabbage still uses up the hop step.
        if (a.data4 != 0) StepActor(index, DIR4_EAST);
        else StepActor(index, DIR4_WEST);
        a.data3 = U16(a.data3 + 1);
        a.frame = a.data4 == 0 ? 1 : 3;
        return;
    }
    LandCabbage(a);
}

void ActPinkWorm(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    a.data4 = Toggled(a.data4);
    if (a.data4 == 1) return;  // half speed
    // Drawn even while the worm is paused; moving it below the pause would change which numbers
    // later callers of Rand15 get.
    u16 r = U16(Rand15() % WORM_RAND_RANGE);

    if (a.data3 != 0) {
        // On acting ticks data3 goes 3, 2, 1, 0: the look frame shows at 2, the standing frame at
        // the others.
        a.data3 = U16(a.data3 - 1);
        if (a.data3 == WORM_PAUSE_LOOK) {
            if (a.data1 == 0) a.frame = 2;
            else if (a.data2 == 0) a.frame = 5;
        } else {
            a.frame = a.data1 != 0 ? 3 : 0;
        }
        return;
    }
    // data2 is 1 only while the worm is stretched eastward, so a pause never starts in mid-stride.
    if (r >= WORM_PAUSE_FROM && a.data2 == 0) {
        a.data3 = WORM_PAUSE_TICKS;
        a.frame = a.data1 != 0 ? 3 : 0;
        return;
    }
    // Eastward a stride takes two acting ticks: data2 becomes 1 and the worm stretches in place,
    // then it returns to 0 and the worm steps.
    if (a.data1 != 0) {
        a.data2 = Toggled(a.data2);
        if (a.data2 == 1) {
            a.frame = 4;  // stretched
            return;
        }
        a.frame = 1;
        if (!StepActor(index, DIR4_EAST)) a.data1 = 0;
        a.frame = U16(a.data2 + 3);
    } else {
        // Westward the frame itself counts the stride: a step is tried only when it becomes 1.
        a.frame = Toggled(a.frame);
        if (a.frame == 1 && !StepActor(index, DIR4_WEST)) a.data1 = 1;
    }
}

void ActPinkWormSlime(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    // data5 is a delay that holds the current frame until it runs out; nothing here sets it again.
    if (a.data5 != 0) {
        a.data5 = U16(a.data5 - 1);
        return;
    }
    a.frame = a.frame == SLIME_LAST_FRAME ? SLIME_LOOP_FRAME : U16(a.frame + 1);
}

void ActRedChomper(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    a.data4 = Toggled(a.data4);
    bool walkingTick = a.data4 == 1;

    // Both draws come before the running action, so a new chew or look-around can cut off one in
    // progress. The second draw is made only if the first starts no chew.
    if (GameRand() % CHOMPER_CHEW_CHANCE == 0) {
        a.data5 = CHOMPER_CHEW_START;
        a.frame = 6;
        return;
    }
    if (GameRand() % CHOMPER_LOOK_CHANCE == 0) {
        a.frame = a.data1 != 0 ? 10 : 8;
        a.data5 = CHOMPER_LOOK_START;
        return;
    }
    if (a.data5 >= 1 && a.data5 <= CHOMPER_CHEW_LAST) {
        u16 was = a.data5;
        a.data5 = U16(a.data5 - 1);
        if (was == CHOMPER_CHEW_START) {
            a.frame = 5;
        } else {
            a.data2 = Toggled(a.data2);
            a.frame = U16(6 + a.data2);
        }
        // Decided once, on the chew's last tick, and only for an odd draw; otherwise the old
        // direction stays.
        if (was == 1 && (GameRand() & 1)) a.data1 = a.x < playerX ? 1 : 0;  // turn toward the player
        return;
    }
    if (a.data5 > CHOMPER_CHEW_LAST) {
        // Mended: a step past the table (data5 above 16, never set by the
        // game) keeps the frame instead of reading beyond it.
        u16 step = U16(a.data5 - CHOMPER_LOOK_BASE);
        if (step < SEARCH_FRAME_COUNT) a.frame = a.data1 != 0 ? searchFramesEast[step] : searchFramesWest[step];
        // 16 goes straight to 0, since counting down from here would pass through the chew's
        // values 1 to 10.
        a.data5 = a.data5 == CHOMPER_LOOK_LAST ? 0 : U16(a.data5 + 1);
        return;
    }
    // Chews, look-arounds and their draws run on every tick; only the walk is held to every second
    // one.
    if (!walkingTick) return;
    if (a.data1 != 0) {
        a.data3 = Toggled(a.data3);
        a.frame = U16(2 + a.data3);
        if (!StepActor(index, DIR4_EAST)) {
            a.data1 = 0;
            a.frame = 4;
        }
    } else {
        a.frame = Toggled(a.frame);
        if (!StepActor(index, DIR4_WEST)) {
            a.data1 = 1;
            a.frame = 4;
        }
    }
}

void ActJumpPadRobot(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    // data1 counts the ticks left squashed; until it is 0 the robot neither walks nor turns.
    if (a.data1 != 0) {
        a.frame = ROBOT_SQUASHED_FRAME;
        a.data1 = U16(a.data1 - 1);
    } else {
        a.frame = Toggled(a.frame);
        bool stood = StepActor(index, a.data2 != 0 ? DIR4_EAST : DIR4_WEST);
        if (!stood) a.data2 = Toggled(a.data2);
    }
    if (!IsSpriteVisible(SPRITE_JUMP_PAD_ROBOT, ROBOT_SQUASHED_FRAME, a.x, a.y)) a.frame = 0;
}

void ActParachuteBall(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    // A fall overrides idling and walking. It leaves data3 alone, so an interrupted wind-up runs
    // down during the next idle.
    if (a.fallTime != 0) {
        a.data1 = 0;
        a.data2 = BALL_FALL_DATA2;
        if (a.fallTime >= BALL_LIFT_FROM) {
            a.y = U16(a.y - 1);  // held up against gravity's two rows
            DrawSprite(SPRITE_PARACHUTE_BALL, BALL_LIFT_FRAME, a.x, U16(a.y - BALL_CHUTE_ABOVE), DRAW_MODE_NORMAL);
        } else if (a.fallTime >= BALL_CHUTE_FROM) {
            DrawSprite(SPRITE_PARACHUTE_BALL, BALL_CHUTE_FRAME, a.x, U16(a.y - BALL_CHUTE_ABOVE), DRAW_MODE_NORMAL);
        }
        a.frame = BALL_FALL_FRAME;
        return;
    }

    if (a.data1 == 0) {
        a.data2 = U16(a.data2 + 1);
        // Mended: an idle step past the table (data2 above 27, never left by
        // the game) keeps the frame instead of reading beyond it.
        if (a.data2 < IDLE_FRAME_COUNT) a.frame = idleframes[a.data2];
        if (a.data2 == BALL_IDLE_LAST) {
            a.data2 = 0;
            bool choose = a.y == playerY || (GameRand() & 1) == 0;
            if (choose) {
                // The player must be at least two columns away: with the ball at 20, a player at
                // 18 starts the walk (19 < 20) and one at 19 does not. If neither side qualifies,
                // another idle begins.
                if (U16(playerX + 1) < a.x) {
                    a.data1 = BALL_WALK_WEST;
                    a.frame = 2;
                    a.data3 = BALL_WIND_UP;
                    return;
                }
                if (U16(a.x + 1) < playerX) {
                    a.data1 = BALL_WALK_EAST;
                    a.frame = 3;
                    a.data3 = BALL_WIND_UP;
                    return;
                }
            }
        }
        if (a.data3 != 0) a.data3 = U16(a.data3 - 1);
        return;
    }

    if (a.data3 != 0) {  // the wind-up
        a.data3 = U16(a.data3 - 1);
        return;
    }
    bool west = a.data1 == BALL_WALK_WEST;
    if (!StepActor(index, west ? DIR4_WEST : DIR4_EAST)) {
        a.data1 = 0;
        a.data2 = 0;
        a.frame = 0;
        return;
    }
    // The low two bits of the step count pick the frame: step 5 reads element 1, frame 6 going
    // west and 5 going east. Counting from 0, a full walk is 16 steps west or 12 east.
    u16 step = a.data2 & 3;
    a.frame = west ? walkFramesWest[step] : walkFramesEast[step];
    if (a.data2 == (west ? BALL_WEST_LAST_STEP : BALL_EAST_LAST_STEP)) {
        a.data1 = 0;
        a.data2 = 0;
    } else {
        a.data2 = U16(a.data2 + 1);
    }
}

// The ghost sits, rises four rows, hangs, comes down and sits again. data4 delays whatever comes
// next, and data1 is 1 from a landing to the top of the rise. This function changes y only on the
// way up.
void ActBabyGhost(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    if (a.data4 != 0) {
        a.data4 = U16(a.data4 - 1);
        return;
    }
    if (a.data1 == 1) {
        a.frame = 0;
        a.y = U16(a.y - 1);
        // data2 is 4 only on the first rising tick, which alone may play the sound. From row 20
        // the four ticks give rows 19, 18, 17 and 16, where data2 reaches 0.
        if (a.data2 == GHOST_RISE_STEPS) {
            a.data2 = GHOST_RISE_STEPS - 1;
            if (IsSpriteVisible(SPRITE_BABY_GHOST, 0, a.x, a.y)) StartSound(SOUND_GHOST_RISES);
        } else {
            a.data2 = U16(a.data2 - 1);
            if (a.data2 == 0) {
                a.data1 = 0;
                a.data5 = GHOST_HANG_TICKS;
                a.weighted = 1;
            }
        }
        return;
    }
    if (SolidBelow(SPRITE_BABY_GHOST, 0, a.x, U16(a.y + 1))) {
        a.frame = 1;
        a.weighted = 0;
        a.data1 = 1;
        a.data2 = GHOST_RISE_STEPS;
        a.data3 = 1;
        a.data4 = GHOST_SIT_TICKS;
        if (IsSpriteVisible(SPRITE_BABY_GHOST, 0, a.x, a.y)) StartSound(SOUND_GHOST_LANDS);
        return;
    }
    if (a.data5 != 0) {
        a.data5 = U16(a.data5 - 1);  // hangs
        return;
    }
    a.frame = 1;
    // data3 becomes 1 at the first landing; until then this delay lets the ghost act only on every
    // second tick.
    if (a.data3 == 0) a.data4 = 1;
}

void ActStoneHeadCrusher(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    u16 oldToggle = a.data4;
    a.data4 = Toggled(a.data4);

    if (a.data1 == STONE_HEAD_WAITING) {
        // Both sides add the reach, because a u16 difference could wrap below 0. A head at column
        // 10 is set off by a lower player in columns 4 to 16.
        if (a.y < playerY && a.x <= U16(playerX + STONE_HEAD_REACH) && playerX <= U16(a.x + STONE_HEAD_REACH)) {
            a.data2 = a.y;
            a.data1 = STONE_HEAD_DROPPING;
            a.frame = 1;
        } else {
            a.frame = 0;
        }
    } else if (a.data1 == STONE_HEAD_DROPPING) {
        a.frame = 1;
        // It falls two rows a tick, so both rows are tested, the nearer first. When only the
        // second is blocked it drops the one row left; without that test it would sink into the
        // floor.
        if (SolidBelow(SPRITE_STONE_HEAD, 0, a.x, U16(a.y + 1))) {
            a.data1 = STONE_HEAD_RISING;
            if (IsSpriteVisible(SPRITE_STONE_HEAD, 0, a.x, U16(a.y + 1))) {
                StartSound(SOUND_STONE_HEAD_LANDS);
                NewDust(a.x, U16(a.y + 1));
            }
        } else if (SolidBelow(SPRITE_STONE_HEAD, 0, a.x, U16(a.y + 2))) {
            a.y = U16(a.y + 1);
            a.data1 = STONE_HEAD_RISING;
            StartSound(SOUND_STONE_HEAD_LANDS);
            NewDust(a.x, U16(a.y + 1));
        } else {
            a.y = U16(a.y + 2);
        }
    } else if (a.data1 == STONE_HEAD_RISING) {
        a.frame = 0;
        // Climbing one row every second tick, it cannot skip the exact match with data2, the row
        // it dropped from.
        if (a.y == a.data2) a.data1 = STONE_HEAD_WAITING;
        else if (oldToggle == 0) a.y = U16(a.y - 1);
    }
}

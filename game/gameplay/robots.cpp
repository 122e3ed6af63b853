// Robots that patrol, push and shoot.
#include "game/gameplay/robots.h"

#include "game/engine/draw.h"
#include "game/engine/level.h"
#include "game/engine/timer.h"
#include "game/engine/word.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "game/gameplay/player_contact.h"

u16 beamframe = 0;

namespace {

constexpr u16 SPRITE_SHARP_ROBOT = 80;
constexpr u16 SPRITE_BEAM_ROBOT = 90;

constexpr u16 TYPE_PRIZE = 1;
constexpr u16 TYPE_SHOT_WEST = 109;
constexpr u16 TYPE_SHOT_EAST = 110;

constexpr u16 SOUND_PUSH = 20;

// Sharp robot: the pause where its rail ends or a wall stands.
constexpr u16 SHARP_PAUSE = 4;

// Sentry robot: one draw in 50 (the one left at 49) starts a shot; the wind-up counts 9 down
// and the shot leaves on the acting tick it counts down from 2.
constexpr u16 SENTRY_SHOT_CHANCE = 50;
constexpr u16 SENTRY_SHOT_DRAW = SENTRY_SHOT_CHANCE - 1;
constexpr u16 SENTRY_WINDUP = 9;
constexpr u16 SENTRY_FIRE_AT = 2;
constexpr u16 SENTRY_BLOCKED_FRAME = 4;
constexpr u16 SENTRY_WEST_FRAME = 2;
constexpr u16 SENTRY_EAST_AIM_FRAME = 5;
constexpr u16 SENTRY_WEST_AIM_FRAME = 6;

// Pusher robot: where the player must stand to be pushed (its row, these columns from the
// robot's x), the push, the rest after it and the cooldown before the next.
constexpr u16 PUSH_EAST_REACH = 4;   // playerX = x + 4
constexpr u16 PUSH_WEST_REACH = 3;   // x = playerX + 3
constexpr u16 PUSH_DIR_EAST = 3;
constexpr u16 PUSH_DIR_WEST = 7;
constexpr u16 PUSH_FRAMES = 5;
constexpr u16 PUSH_SPEED = 2;
constexpr u16 PUSH_EAST_PLAYER_FRAME = 17;
constexpr u16 PUSH_WEST_PLAYER_FRAME = 40;
constexpr u16 PUSH_REST = 8;
constexpr u16 PUSH_COOLDOWN = 3;
constexpr u16 PUSHER_WALK_FRAME = 3;  // 3 or 4 by the column's parity
constexpr u16 PUSHER_PUSH_EAST_FRAME = 5;
constexpr u16 PUSHER_PUSH_WEST_FRAME = 2;
constexpr u16 PUSHER_SOLID = 1;       // data5 1: drawn normally (else translucent)

// Beam robot: its frames, the beam's rows (from y - 2 up to y - 20 at most) and one prize and
// explosion for every four rows of a destroyed beam.
constexpr u16 BEAM_PIECE_FRAME = 2;     // the box tested for a ceiling
constexpr u16 BEAM_TOP_FRAME = 2;       // 2 or 3 with the body's toggle
constexpr u16 BEAM_SEGMENT_FRAME = 4;   // 4 .. 7 by beamframe
constexpr u16 BEAM_FIRST_ROW = 2;
constexpr u16 BEAM_LAST_ROW = 20;
constexpr u16 BEAM_PRIZE_ROWS = 4;

// The pusher's shove: the player is pushed away for five frames, turned to face the robot,
// and the first time in the level told about it.
void PushPlayer(Actor& a, bool east) {
    a.frame = east ? PUSHER_PUSH_EAST_FRAME : PUSHER_PUSH_WEST_FRAME;
    a.data2 = PUSH_REST;
    if (east) SetPlayerPush(PUSH_DIR_EAST, PUSH_FRAMES, PUSH_SPEED, PUSH_EAST_PLAYER_FRAME, 0, 1);
    else SetPlayerPush(PUSH_DIR_WEST, PUSH_FRAMES, PUSH_SPEED, PUSH_WEST_PLAYER_FRAME, 0, 1);
    playerBaseFrame = east ? PLAYER_BASE_WEST : PLAYER_BASE_EAST;
    StartSound(SOUND_PUSH);
    a.data4 = PUSH_COOLDOWN;
    nextDrawMode = DRAW_MODE_NORMAL;
    BubbleOnce(sawPusherRobotBubble, ACTOR_BUBBLE_TRAP);
}

}  // namespace

void ActSharpRobot(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    a.data3 = Toggled(a.data3);
    if (a.data3 != 1) return;
    if (a.data4 != 0) {
        a.data4 = U16(a.data4 - 1);
    } else {
        const bool east = a.data2 != 0;
        const u16 dir = east ? DIR4_EAST : DIR4_WEST;
        const u16 d = east ? U16(a.x + 1) : U16(a.x - 1);
        // It keeps below a run of blocking cells: a free column one row up means the rail ends.
        if (TestSpriteMove(dir, SPRITE_SHARP_ROBOT, 0, d, a.y) != MOVE_FREE ||
            TestSpriteMove(dir, SPRITE_SHARP_ROBOT, 0, d, U16(a.y - 1)) == MOVE_FREE) {
            a.data4 = SHARP_PAUSE;
            a.data2 = Toggled(a.data2);
        } else {
            a.x = d;
        }
    }
    a.frame = Toggled(a.frame);
}

void ActSentryRobot(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    if (a.hurtCooldown != 0) return;  // frozen while a pounce shows
    a.data3 = Toggled(a.data3);
    if (a.data3 != 0) return;

    bool shotStarts = false;
    if (areLightsActive != 0) {
        // Drawn on every acting tick while the lights are on; in the dark it only patrols.
        if (GameRand() % SENTRY_SHOT_CHANCE == SENTRY_SHOT_DRAW && a.data4 == 0) {
            a.data4 = SENTRY_WINDUP;
            a.data2 = Toggled(a.data2);
            shotStarts = true;
        }
    }
    if (!shotStarts && a.data4 == 0) {
        const bool east = a.data1 != 0;
        if (StepActor(index, east ? DIR4_EAST : DIR4_WEST)) {
            if (east) {
                a.frame = Toggled(a.frame);
            } else {
                a.data2 = Toggled(a.data2);
                a.frame = U16(SENTRY_WEST_FRAME + a.data2);
            }
        } else {
            a.data1 = east ? 0 : 1;
            a.frame = SENTRY_BLOCKED_FRAME;
        }
        return;
    }
    // Kept: the tick a shot starts only sets the wind-up's frame (no count, no toggle).
    if (!shotStarts) {
        const u16 was = a.data4;
        a.data4 = U16(a.data4 - 1);
        a.data2 = Toggled(a.data2);
        if (was == SENTRY_FIRE_AT) {
            // A full table drops the shot; the robot turns and aims all the same.
            if (a.x < playerX) {
                a.data1 = 1;
                NewActor(TYPE_SHOT_EAST, U16(a.x + 3), U16(a.y - 1));
            } else {
                a.data1 = 0;
                NewActor(TYPE_SHOT_WEST, U16(a.x - 1), U16(a.y - 1));
            }
        }
    }
    if (a.data1 != 0) a.frame = a.data2 != 0 ? SENTRY_EAST_AIM_FRAME : 0;
    else a.frame = a.data2 != 0 ? SENTRY_WEST_AIM_FRAME : SENTRY_WEST_FRAME;
}

void ActPusherRobot(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    nextDrawMode = a.data5 == PUSHER_SOLID ? DRAW_MODE_NORMAL : DRAW_MODE_TRANSLUCENT;
    if (a.data2 != 0) {
        // Resting after a push, drawn normally.
        a.data2 = U16(a.data2 - 1);
        nextDrawMode = DRAW_MODE_NORMAL;
        return;
    }
    if (a.data4 != 0) a.data4 = U16(a.data4 - 1);
    const bool walking = a.data3 == 0;
    a.data3 = Toggled(a.data3);

    if (a.data1 != 0) {
        if (a.y == playerY && U16(a.x + PUSH_EAST_REACH) == playerX && a.data4 == 0) {
            PushPlayer(a, true);
        } else if (walking) {
            if (StepActor(index, DIR4_EAST)) {
                a.frame = U16(PUSHER_WALK_FRAME + (a.x & 1));
            } else {
                a.frame = Toggled(a.frame);
                a.data1 = 0;
            }
        }
    } else {
        if (a.y == playerY && a.x == U16(playerX + PUSH_WEST_REACH) && a.data4 == 0) {
            PushPlayer(a, false);
        } else if (walking) {
            if (StepActor(index, DIR4_WEST)) {
                a.frame = Toggled(a.frame);
            } else {
                a.data1 = 1;
                a.frame = U16(PUSHER_WALK_FRAME + (a.x & 1));
            }
        }
    }
}

void ActBeamRobot(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    nextDrawMode = DRAW_MODE_HIDDEN;  // it draws itself

    if (a.data2 != 0) {
        // Bombed: an explosion and a prize for every four rows of its beam.
        for (u32 off = 0; off < a.data2; off += BEAM_PRIZE_ROWS) {
            NewExplosion(a.x, U16(a.y - off));
            NewActor(TYPE_PRIZE, a.x, U16(a.y - off));
        }
        a.dead = 1;
        return;
    }

    a.data5 = Toggled(a.data5);
    a.data4 = U16(a.data4 + 1);
    const bool west = a.data1 != 0;
    if (a.data4 & 1) a.x = west ? U16(a.x - 1) : U16(a.x + 1);
    // Kept: the correction runs on the ticks without a step as well, so at a wall it steps
    // back one column then.
    AdjustActorMove(index, west ? DIR4_WEST : DIR4_EAST);
    if ((west ? a.westFree : a.eastFree) == 0) a.data1 = west ? 0 : 1;

    DrawSprite(SPRITE_BEAM_ROBOT, a.data5, a.x, a.y, DRAW_MODE_NORMAL);
    HurtIfTouching(SPRITE_BEAM_ROBOT, 0, a.x, a.y);
    beamframe = U16(beamframe + 1);

    const u16 beamX = U16(a.x + 1);
    u16 k = BEAM_LAST_ROW + 1;
    for (u16 i = BEAM_FIRST_ROW; i <= BEAM_LAST_ROW; ++i) {
        const u16 row = U16(a.y - i);
        if (BlockedAbove(SPRITE_BEAM_ROBOT, BEAM_PIECE_FRAME, beamX, row)) {
            k = i;
            break;
        }
        DrawSprite(SPRITE_BEAM_ROBOT, U16(BEAM_SEGMENT_FRAME + (beamframe & 3)), beamX, row, DRAW_MODE_NORMAL);
        HurtIfTouching(SPRITE_BEAM_ROBOT, BEAM_SEGMENT_FRAME, beamX, row);
    }
    DrawSprite(SPRITE_BEAM_ROBOT, U16(BEAM_TOP_FRAME + a.data5), beamX, U16(a.y - k + 1), DRAW_MODE_NORMAL);
    HurtIfTouching(SPRITE_BEAM_ROBOT, 0, a.x, U16(a.y + 1));

    if (IsNearExplosion(a.sprite, a.frame, a.x, a.y)) a.data2 = k;
}

void ResetRobotGlobals() { beamframe = 0; }

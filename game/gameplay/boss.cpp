// The boss.
#include "game/gameplay/boss.h"

#include "game/engine/draw.h"
#include "game/engine/level.h"
#include "game/engine/music.h"
#include "game/engine/status_bar.h"
#include "game/engine/timer.h"
#include "game/engine/word.h"
#include "game/episode/episode.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "game/gameplay/player_contact.h"

namespace {

constexpr u16 TYPE_PARACHUTE_BALL = 86;

constexpr u16 SOUND_BOSS_WALL = 37;  // a wall met in the flight, the last landing of the stomps
constexpr u16 SOUND_BOSS_STOMP = 50;
constexpr u16 SOUND_BOSS_PUFF = 56;  // each bob cycle, and the defeat's smoke
constexpr u16 SOUND_PARACHUTE_BALL = 65;

constexpr u16 DIR_SOUTH = 5;

// Frames of sprite 102: the body, and the upper part while it has its top
// (before the fourth hit), turned to the player (west, ahead, east) and
// flashing, falling or beaten.
constexpr u16 FRAME_BODY = 0;
constexpr u16 FRAME_TOP = 1;
constexpr u16 FRAME_FACE_WEST = 2;
constexpr u16 FRAME_FACE_AHEAD = 3;
constexpr u16 FRAME_FACE_EAST = 4;
constexpr u16 FRAME_BEATEN = 5;
constexpr u16 HITS_TOP_LOST = 4;
constexpr u16 UPPER_ABOVE = 4;  // rows between the body's bottom and the upper part's

// Phases (data1).
constexpr u16 PHASE_RISE = 0;
constexpr u16 PHASE_HOVER = 1;
constexpr u16 PHASE_FLIGHT = 2;
constexpr u16 PHASE_STOMPS = 3;
constexpr u16 PHASE_LIFT = 4;

constexpr u16 RISE_TICKS = 6;  // two rows a tick
constexpr u16 LIFT_TICKS = 6;  // one row a tick

// The flight (data2 counts its ticks): bobbing in place, then sweeping.
constexpr u16 BOB_STEPS = 14;
constexpr i32 yjump[BOB_STEPS] = {2, 2, 1, 0, -1, -2, -2, -2, -2, -1, 0, 1, 2, 2};
constexpr u16 SWEEP_FIRST = 30;
constexpr u16 SWEEP_LAST = 199;
constexpr u16 BALL_TICK_FIRST = 100;
constexpr u16 BALL_TICK_SECOND = 102;
constexpr u16 FLIGHT_END = 200;

// The stomps: data3 is the jump's step, rising at 0..5, falling from 6 on;
// the fight enters them falling. After this many ticks the fall is the last.
constexpr u16 STOMP_RISE_LAST = 5;
constexpr u16 STOMP_ENTRY_STEP = 8;
constexpr u16 STOMP_LAST_FALL_AFTER = 101;

// The defeat (eastFree counts down): it sits while the count is above
// DEFEAT_RISE_FROM, then rises; it can end out of view from DEFEAT_OUT_OF_VIEW.
constexpr u16 DEFEAT_TICKS = 80;
constexpr u16 DEFEAT_RISE_FROM = 39;
constexpr u16 DEFEAT_OUT_OF_VIEW = 29;
constexpr u16 DEFEAT_LAST = 1;
constexpr u16 DEFEAT_SMOKE_EVERY = 3;
constexpr u32 DEFEAT_POINTS = 100000;

// Mended: the rises test no ceiling, so near the map's top the row would
// wrap and the boss be dropped as fallen out of the map; a rise stops at
// row 0 instead.
u16 Above(u16 y, u16 rows) { return y > rows ? U16(y - rows) : 0; }

// A puff dropping south from the wall the flight met.
void WallPuff(u16 x, u16 m) { NewDecoration(SPRITE_PUFF, PUFF_FRAMES, x, U16(m - 2), DIR_SOUTH, 1); }

void DrawBoss(const Actor& a, u16 upperFrame, u16 upperX, u16 mode) {
    DrawSprite(SPRITE_BOSS, FRAME_BODY, a.x, a.y, mode);
    DrawSprite(SPRITE_BOSS, upperFrame, upperX, U16(a.y - UPPER_ABOVE), mode);
}

// The fighting boss's drawing: its top, or once the top is gone the upper
// part one column east, turned to the player.
void DrawFighting(const Actor& a) {
    if (a.data5 < HITS_TOP_LOST) {
        DrawBoss(a, FRAME_TOP, a.x, DRAW_MODE_NORMAL);
        return;
    }
    i32 x = a.x, px = playerX;
    u16 face = x >= px ? FRAME_FACE_WEST : x + 2 >= px ? FRAME_FACE_AHEAD : FRAME_FACE_EAST;
    DrawBoss(a, face, U16(a.x + 1), DRAW_MODE_NORMAL);
}

u16 ModeByParity(u16 v) { return (v & 1) != 0 ? DRAW_MODE_WHITE : DRAW_MODE_NORMAL; }

void Flight(Actor& a) {
    const u16 k = a.data3;
    const i32 w = yjump[k % BOB_STEPS];
    u16 m;
    if (w == 2 && SolidBelow(SPRITE_BOSS, FRAME_BODY, a.x, U16(a.y + 2))) m = a.y;  // no move into a floor
    else if (w == 1 && SolidBelow(SPRITE_BOSS, FRAME_BODY, a.x, U16(a.y + 1))) m = Above(a.y, 1);  // bounces up
    else if (w < 0) m = Above(a.y, U16(-w));
    else m = U16(a.y + w);
    a.y = m;
    a.data3 = U16(k + 1);
    if (k % BOB_STEPS == 0) StartSound(SOUND_BOSS_PUFF);

    const u16 n = a.data2;
    a.data2 = U16(n + 1);
    if (n >= SWEEP_FIRST && n <= SWEEP_LAST) {
        if ((n == BALL_TICK_FIRST || n == BALL_TICK_SECOND) && episode::settings.boss.dropsParachuteBalls) {
            NewSpawner(TYPE_PARACHUTE_BALL, U16(a.x + 2), U16(m - 5));
            StartSound(SOUND_PARACHUTE_BALL);
        }
        if (a.data4 == 1) {
            if (FreeEast(SPRITE_BOSS, FRAME_BODY, a.x, m)) {
                a.x = U16(a.x + 1);
            } else {
                a.data4 = 0;
                StartSound(SOUND_BOSS_WALL);
                WallPuff(U16(a.x + 3), m);
            }
        } else if (FreeWest(SPRITE_BOSS, FRAME_BODY, a.x, m)) {
            a.x = U16(a.x - 1);
        } else {
            a.data4 = 1;
            StartSound(SOUND_BOSS_WALL);
            WallPuff(a.x, m);
        }
    }
    if (n >= FLIGHT_END) {
        a.data1 = PHASE_STOMPS;
        a.data2 = 0;
        a.data3 = STOMP_ENTRY_STEP;
    }
}

void Stomps(Actor& a) {
    const u16 n = U16(a.data2 + 1);
    a.data2 = n;
    if (a.data3 <= STOMP_RISE_LAST) {
        a.data3 = U16(a.data3 + 1);
        a.y = Above(a.y, 2);
        return;
    }
    if (n <= STOMP_LAST_FALL_AFTER) {
        a.weighted = 1;  // gravity pulls it from the next frame on
        if (SolidBelow(SPRITE_BOSS, FRAME_BODY, a.x, U16(a.y + 1))) {
            a.data3 = 0;
            a.weighted = 0;
            a.fallTime = 0;
            StartSound(SOUND_BOSS_STOMP);
            BossDust(a.x, a.y);
            return;
        }
        i32 x = a.x, px = playerX;
        if (x >= px) {
            if (FreeWest(SPRITE_BOSS, FRAME_BODY, a.x, a.y)) a.x = U16(a.x - 1);
        } else if (x + 3 < px) {
            if (FreeEast(SPRITE_BOSS, FRAME_BODY, a.x, a.y)) a.x = U16(a.x + 1);
        }
        return;
    }
    if (SolidBelow(SPRITE_BOSS, FRAME_BODY, a.x, U16(a.y + 1)) || SolidBelow(SPRITE_BOSS, FRAME_BODY, a.x, a.y)) {
        a.data1 = PHASE_LIFT;
        a.data2 = 0;
        a.data3 = 0;
        a.weighted = 0;
        a.fallTime = 0;
        StartSound(SOUND_BOSS_WALL);
        BossDust(a.x, a.y);
        return;
    }
    a.y = U16(a.y + 1);
}

void Phases(Actor& a) {
    if (a.westFree != 0) {
        a.westFree = U16(a.westFree - 1);
        DrawBoss(a, a.data5 < HITS_TOP_LOST ? FRAME_TOP : FRAME_BEATEN, a.x, ModeByParity(a.westFree));
    }
    switch (a.data1) {
    case PHASE_RISE:
        a.y = Above(a.y, 2);
        a.data2 = U16(a.data2 + 1);
        if (a.data2 == RISE_TICKS) a.data1 = PHASE_HOVER;
        break;
    case PHASE_HOVER:
        if (a.data2 != 0) a.data2 = U16(a.data2 - 1);
        else a.data1 = PHASE_FLIGHT;
        break;
    case PHASE_FLIGHT: Flight(a); break;
    case PHASE_STOMPS: Stomps(a); break;
    case PHASE_LIFT:
        a.y = Above(a.y, 1);
        a.weighted = 0;
        a.fallTime = 0;
        a.data2 = U16(a.data2 + 1);
        if (a.data2 == LIFT_TICKS) {
            a.data1 = PHASE_FLIGHT;
            a.data2 = 0;
            a.data3 = 0;
        }
        break;
    default: break;  // no phase: it only draws
    }
    if (a.westFree == 0) DrawFighting(a);
}

// After its last hit it drops a row a tick, flashing, and its defeat starts
// on the floor (a boss already standing on one is not drawn that tick).
void Fall(Actor& a) {
    if (SolidBelow(SPRITE_BOSS, FRAME_BODY, a.x, U16(a.y + 1))) {
        a.eastFree = DEFEAT_TICKS;
        return;
    }
    a.y = U16(a.y + 1);
    DrawBoss(a, FRAME_BEATEN, a.x, ModeByParity(a.y));
    if (SolidBelow(SPRITE_BOSS, FRAME_BODY, a.x, U16(a.y + 1))) a.eastFree = DEFEAT_TICKS;
}

void Defeat(Actor& a) {
    const episode::BossRules& rules = episode::settings.boss;
    const u16 d = U16(a.eastFree - 1);
    a.eastFree = d;
    a.weighted = 0;
    a.fallTime = 0;
    if (d <= DEFEAT_RISE_FROM) a.y = Above(a.y, 1);

    // The frame loop ends the fight after this frame, so this runs once.
    bool end = d == DEFEAT_LAST ||
               (d <= DEFEAT_OUT_OF_VIEW && IsSpriteVisible(SPRITE_BOSS, FRAME_BODY, a.x, a.y) == 0) ||
               (rules.defeatEndsAtRowZero && a.y == 0);
    if (end) {
        if (rules.defeatWinsEpisode) winGame = 1;
        else winLevel = 1;
        AddScore(DEFEAT_POINTS);
    }
    if (d >= 1 && d <= DEFEAT_RISE_FROM && d % DEFEAT_SMOKE_EVERY == 0) {
        BossDust(a.x, a.y);
        StartSound(SOUND_BOSS_PUFF);
    }
    DrawBoss(a, FRAME_BEATEN, a.x, ModeByParity(d));
    if (d > DEFEAT_RISE_FROM && (d & 1) != 0) BossDust(a.x, a.y);
}

}  // namespace

void ActBoss(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    nextDrawMode = DRAW_MODE_HIDDEN;  // it draws itself
    if (sawBossBubble == 0) {
        sawBossBubble = 1;
        NewBubble(ACTOR_BUBBLE_EVENT);
        // The boss music starts even when the bubble found no slot.
        StopMusic();
        StartGameMusic(MUSIC_BOSS);
    }
    if (a.eastFree != 0) Defeat(a);
    // Mended: from its last hit on, not only at it. Contact still takes
    // pounces past that count, and a pounce during the fall would otherwise
    // send it back to its phases, where it could no longer be beaten.
    else if (a.data5 >= episode::settings.boss.fallHits) Fall(a);
    else Phases(a);
}

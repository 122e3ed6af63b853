// Mechanisms and movers. The splitting platform, the falling floor and the
// pedestal make the player able to stand on them by writing solid cells
// into the map over their sprite and taking them away again.
#include "game/gameplay/mechanisms.h"

#include "game/engine/draw.h"
#include "game/engine/level.h"
#include "game/engine/timer.h"
#include "game/engine/word.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "game/gameplay/player_contact.h"

namespace {

constexpr u16 SPRITE_SPLITTING_PLATFORM = 91;
constexpr u16 SPRITE_VERTICAL_MOVER = 20;
constexpr u16 SPRITE_FALLING_FLOOR = 163;
constexpr u16 SPRITE_CRUSHER = 45;
constexpr u16 SPRITE_PEDESTAL = 192;

constexpr u16 SOUND_FLOOR_SHATTERS = 25;
constexpr u16 SOUND_MOVER = 35;
constexpr u16 SOUND_CRUSHER_CRASH = 37;

constexpr u16 DIR_NORTH = 1;

// Solid cells: the platform's top, the slab's top, the pedestal's top
// (an invisible marker value).
constexpr u16 PLATFORM_CELL = 15824;
constexpr u16 PLATFORM_CELLS = 4;
constexpr u16 FLOOR_CELL = 80;
constexpr u16 PEDESTAL_CELL = 72;

// Splitting platform: states, and the split steps at which it opens and ends.
constexpr u16 PLATFORM_ARMING = 0;
constexpr u16 PLATFORM_ARMED = 1;
constexpr u16 PLATFORM_SPLITTING = 2;
constexpr u16 PLATFORM_CLOSING = 3;
constexpr u16 SPLIT_OPEN_STEP = 5;
constexpr u16 SPLIT_LAST_STEP = 7;
constexpr u16 CLOSE_LAST_STEP = 3;
constexpr u16 FRAME_LEFT_HALF = 1;
constexpr u16 FRAME_RIGHT_HALF = 2;

constexpr u16 FALLING_FLOOR_DELAY = 6;

// Crusher: the rest before a drop, its states, the rows of each drop stage
// (by the frame before a drop, after a rise) and the weight's frame and
// place relative to the actor.
constexpr u16 CRUSHER_REST_TICKS = 19;
constexpr u16 CRUSHER_RESTING = 0;
constexpr u16 CRUSHER_DOWN = 1;
constexpr u16 CRUSHER_UP = 2;
constexpr u16 CRUSHER_STAGES = 3;
constexpr u16 crusherStep[CRUSHER_STAGES] = {1, 2, 4};
constexpr u16 WEIGHT_FRAME = 4;

constexpr u16 PEDESTAL_SEGMENT_FRAME = 1;
constexpr u16 PEDESTAL_TOP_FRAME = 0;
constexpr u16 PEDESTAL_HIT = 2;  // data2 of a pedestal an explosion reached: it sinks on the next tick
constexpr u16 PEDESTAL_SINK_PACE = 2;  // then one segment every two ticks
constexpr u16 PEDESTAL_HALF_WIDTH = 2;

void SetPlatformCells(u16 value, u16 x, u16 y) {
    for (u16 i = 0; i < PLATFORM_CELLS; ++i) SetMapTile(value, U16(x + i), U16(y - 1));
}

void SetPedestalTop(u16 value, u16 x, u16 row) {
    for (i32 dx = -PEDESTAL_HALF_WIDTH; dx <= PEDESTAL_HALF_WIDTH; ++dx) SetMapTile(value, U16(x + dx), row);
}

// One step of a horizontal mover in its direction; turns it (with its
// pause) when the step was undone.
void StepHorizontalMover(u16 index) {
    Actor& a = actors[index];
    if (a.data2 == 1) {
        if (!StepActor(index, DIR4_EAST)) {
            a.data2 = 0;
            a.data4 = a.data1;
        }
    } else {
        if (!StepActor(index, DIR4_WEST)) {
            a.data2 = 1;
            a.data4 = a.data1;
        }
    }
}

}  // namespace

void ActSplittingPlatform(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    a.westFree = U16(a.westFree + 1);  // its own tick counter: the odd ticks step the split
    bool stepTick = (a.westFree & 1) != 0;
    switch (a.data1) {
    case PLATFORM_ARMING:
        a.data1 = PLATFORM_ARMED;
        SetPlatformCells(PLATFORM_CELL, a.x, a.y);
        return;
    case PLATFORM_ARMED: {
        if (playerY == U16(a.y - 2) && playerX >= U16(a.x - 2) && playerX <= U16(a.x + 3)) {
            a.data1 = PLATFORM_SPLITTING;
            a.data2 = 0;
            queuePlayerDizzy = 0;
            playerDizzyLeft = 0;
        }
        return;
    }
    case PLATFORM_SPLITTING:
        if (stepTick) {
            a.data2 = U16(a.data2 + 1);
            if (a.data2 == SPLIT_OPEN_STEP) SetPlatformCells(0, a.x, a.y);  // the player falls through
        }
        if (a.data2 >= SPLIT_OPEN_STEP && a.data2 <= SPLIT_LAST_STEP) {
            nextDrawMode = DRAW_MODE_HIDDEN;
            DrawSprite(SPRITE_SPLITTING_PLATFORM, FRAME_LEFT_HALF, U16(a.x + 5 - a.data2), a.y, DRAW_MODE_NORMAL);
            DrawSprite(SPRITE_SPLITTING_PLATFORM, FRAME_RIGHT_HALF, U16(a.x + a.data2 - 3), a.y, DRAW_MODE_NORMAL);
        }
        if (a.data2 != SPLIT_LAST_STEP) return;
        a.data1 = PLATFORM_CLOSING;
        a.data2 = 0;
        [[fallthrough]];  // closing starts in the same tick
    case PLATFORM_CLOSING:
        nextDrawMode = DRAW_MODE_HIDDEN;
        DrawSprite(SPRITE_SPLITTING_PLATFORM, FRAME_LEFT_HALF, U16(a.x - 2 + a.data2), a.y, DRAW_MODE_NORMAL);
        DrawSprite(SPRITE_SPLITTING_PLATFORM, FRAME_RIGHT_HALF, U16(a.x + 4 - a.data2), a.y, DRAW_MODE_NORMAL);
        if (stepTick) a.data2 = U16(a.data2 + 1);
        if (a.data2 == CLOSE_LAST_STEP) {
            nextDrawMode = DRAW_MODE_NORMAL;  // whole again
            SetPlatformCells(0, a.x, a.y);
            a.data1 = PLATFORM_ARMING;  // solid again from the next tick
        }
        return;
    default: return;
    }
}

void ActVerticalMover(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    a.frame = U16(1 - a.frame);
    if (IsSpriteVisible(a.sprite, 0, a.x, a.y) != 0) StartSound(SOUND_MOVER);
    FrameSize size = ActorFrameSize(a.sprite, 0);
    if (a.data1 == 1) {  // up: turns under a ceiling
        if (BlockedAbove(a.sprite, 0, a.x, U16(a.y - 1))) a.data1 = 0;
        else a.y = U16(a.y - 1);
    } else if (HasFloorCell(a.x, U16(a.y + 1), size.width)) {
        a.data1 = 1;
    } else {
        a.y = U16(a.y + 1);
    }
}

void ActHorizontalMover(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    if (a.sprite == SPRITE_VERTICAL_MOVER) {  // type 22: full speed
        a.data3 = 1;
        if (IsSpriteVisible(SPRITE_VERTICAL_MOVER, 0, a.x, a.y) != 0) StartSound(SOUND_MOVER);
        bool paused = false;
        if (a.data4 > 0) {
            a.data4 = U16(a.data4 - 1);
            paused = a.data4 > 0;
        }
        if (!paused) StepHorizontalMover(index);
    } else {  // type 78: half speed; the pause counts down on every tick
        bool halfTick = a.data3 == 1;
        a.data3 = U16(1 - a.data3);
        if (a.data4 > 0) a.data4 = U16(a.data4 - 1);
        if (halfTick) return;
        if (a.data4 == 0) StepHorizontalMover(index);
    }
    a.frame = U16(a.frame + 1);
    if (a.frame > a.data5) a.frame = 0;
}

void ActFallingFloor(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    if (HasFloorCell(a.x, U16(a.y + 1), ActorFrameSize(SPRITE_FALLING_FLOOR, 0).width)) {
        a.dead = 1;
        NewShard(SPRITE_FALLING_FLOOR, 1, a.x, a.y);
        NewShard(SPRITE_FALLING_FLOOR, 2, a.x, a.y);
        StartSound(SOUND_FLOOR_SHATTERS);
        nextDrawMode = DRAW_MODE_WHITE;  // its last drawing
        return;
    }
    u16 row = U16(a.y - 1);
    u16 east = U16(a.x + 1);
    if (a.data1 == 0) {
        a.westFree = GetMapTile(a.x, row);  // the cells it covers, for its drop
        a.eastFree = GetMapTile(east, row);
        SetMapTile(FLOOR_CELL, a.x, row);
        SetMapTile(FLOOR_CELL, east, row);
        a.data1 = 1;
    }
    // Held while the player stands on it.
    if (playerY == U16(a.y - 2) && playerX >= U16(a.x - 2) && playerX <= U16(a.x + 1)) {
        a.data2 = FALLING_FLOOR_DELAY;
        return;
    }
    if (a.data2 == 0) return;
    a.data2 = U16(a.data2 - 1);
    if (a.data2 != 0) return;
    a.weighted = 1;
    SetMapTile(a.westFree, a.x, row);
    SetMapTile(a.eastFree, east, row);
}

void ActTwoTonsCrusher(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    if (a.data1 <= CRUSHER_REST_TICKS) {
        a.data1 = U16(a.data1 + 1);
        if (a.data1 == CRUSHER_REST_TICKS) a.data2 = CRUSHER_DOWN;
    }

    if (a.data2 == CRUSHER_DOWN) {
        if (a.frame < CRUSHER_STAGES) {
            a.data3 = crusherStep[a.frame];
            a.y = U16(a.y + a.data3);
            a.frame = U16(a.frame + 1);
        } else if (a.frame == CRUSHER_STAGES) {
            a.data2 = CRUSHER_UP;
            if (IsSpriteVisible(SPRITE_CRUSHER, WEIGHT_FRAME, U16(a.x - 1), U16(a.y + 3)) != 0)
                StartSound(SOUND_CRUSHER_CRASH);
        }
    }
    if (a.data2 == CRUSHER_UP) {
        if (a.frame == 0) {
            a.data1 = 0;
            a.data2 = CRUSHER_RESTING;
            a.data3 = 0;
        } else if (a.frame <= CRUSHER_STAGES) {
            a.frame = U16(a.frame - 1);
            a.data3 = crusherStep[a.frame];
            a.y = U16(a.y - a.data3);
        }
    }

    // Only the weight hurts, also at rest.
    u16 wx = U16(a.x - 1), wy = U16(a.y + 3);
    HurtIfTouching(SPRITE_CRUSHER, WEIGHT_FRAME, wx, wy);
    DrawSprite(SPRITE_CRUSHER, WEIGHT_FRAME, wx, wy, DRAW_MODE_NORMAL);
}

void ActPedestal(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    nextDrawMode = DRAW_MODE_HIDDEN;
    for (u16 i = 0; i < a.data1; ++i)
        DrawSprite(SPRITE_PEDESTAL, PEDESTAL_SEGMENT_FRAME, a.x, U16(a.y - i), DRAW_MODE_NORMAL);
    u16 top = U16(a.y - a.data1);
    DrawSprite(SPRITE_PEDESTAL, PEDESTAL_TOP_FRAME, U16(a.x - PEDESTAL_HALF_WIDTH), top, DRAW_MODE_NORMAL);
    SetPedestalTop(PEDESTAL_CELL, a.x, top);

    if (a.data2 == 0) {  // only an untouched pedestal feels an explosion at its foot
        if (IsNearExplosion(SPRITE_PEDESTAL, PEDESTAL_SEGMENT_FRAME, a.x, a.y) != 0) a.data2 = PEDESTAL_HIT;
        return;
    }
    if (a.data2 > 1) {
        a.data2 = U16(a.data2 - 1);
        if (a.data2 > 1) return;
    }
    a.data2 = PEDESTAL_SINK_PACE + 1;
    SetPedestalTop(0, a.x, top);
    a.data1 = U16(a.data1 - 1);
    if (a.data1 == 1) {
        a.dead = 1;
        NewShard(SPRITE_PEDESTAL, PEDESTAL_TOP_FRAME, a.x, a.y);
    } else {
        NewShard(SPRITE_PEDESTAL, PEDESTAL_SEGMENT_FRAME, a.x, a.y);
        NewDecoration(SPRITE_PUFF, PUFF_FRAMES, U16(a.x - 1), U16(a.y + 1), DIR_NORTH, 1);
    }
}

// The bombs and the rocket.
#include "game/gameplay/bombs.h"

#include "game/engine/draw.h"
#include "game/engine/level.h"
#include "game/engine/timer.h"
#include "game/engine/word.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "game/gameplay/player_contact.h"

namespace {

constexpr u16 SPRITE_BOMB_IDLE = 57;
constexpr u16 SPRITE_ROCKET = 188;

constexpr u16 SOUND_ROCKET = 49;

// The armed bomb's fuse: frames 0-2 last FUSE_STAGE_TICKS ticks each, then
// frame 3 flashes until the tick its stage counter was FUSE_LAST_FLASH.
constexpr u16 FUSE_LAST_FRAME = 3;
constexpr u16 FUSE_STAGE_TICKS = 5;
constexpr u16 FUSE_LAST_FLASH = 9;

// The lying bomb goes off on the tick its ignition count is this.
constexpr u16 IGNITION_LAST = 2;

// The rocket's countdown smokes below this, and its launch step
// (data2, from 10) puffs while at least LAUNCH_PUFF_STEP, counts down to
// 1 and flies fast with the flame from FAST_FLIGHT_STEP down.
constexpr u16 COUNTDOWN_SMOKE = 29;
constexpr u16 LAUNCH_PUFF_STEP = 8;
constexpr u16 LAUNCH_LAST_STEP = 1;
constexpr u16 FAST_FLIGHT_STEP = 4;
constexpr u16 FLAME_FRAME = 4;    // frames 4 and 5 alternate
constexpr u16 FLAME_BELOW = 6;    // the flame's bottom row under the rocket's
constexpr u16 CARRY_RECOIL = 16;  // the bounce a carried player gets

constexpr u16 DIR_NORTH_EAST = 2;
constexpr u16 DIR_EAST = 3;
constexpr u16 DIR_SOUTH = 5;
constexpr u16 DIR_WEST = 7;
constexpr u16 DIR_NORTH_WEST = 8;

// A ceiling over the rocket at (x, y): a cell with TILE_BLOCK_NORTH in the
// row above its top. Mended: row 0 counts as a ceiling, so a rocket with
// nothing above it stops at the map's top edge instead of climbing until
// its row wraps around.
bool RocketMeetsCeiling(u16 x, u16 y) {
    FrameSize size = ActorFrameSize(SPRITE_ROCKET, 0);
    if (y <= size.height) return true;
    return BlockedAbove(SPRITE_ROCKET, 0, x, U16(y - 1));
}

// One climb of a row, or the ceiling noted in data5.
void ClimbRocket(Actor& a) {
    if (RocketMeetsCeiling(a.x, a.y)) a.data5 = 1;
    else a.y = U16(a.y - 1);
}

void NewPuff(u16 x, u16 y, u16 dir) { NewDecoration(SPRITE_PUFF, PUFF_FRAMES, x, y, dir, 1); }

// A player standing on the rocket's nose (exactly its column, feet within
// rows y-7 .. y-4) is put on row y-5 and bounced up with it.
void CarryPlayer(u16 x, u16 y) {
    if (playerX != x || playerY < U16(y - 7) || playerY > U16(y - 4)) return;
    playerRecoilLeft = CARRY_RECOIL;
    isPlayerRecoiling = 1;
    queuePlayerDizzy = 0;
    playerDizzyLeft = 0;
    isPlayerLongJumping = 0;
    if (playerY == U16(y - 7)) playerY = U16(playerY + 1);
    if (playerY == U16(y - 6)) playerY = U16(playerY + 1);
    if (playerY == U16(y - 4)) playerY = U16(playerY - 1);
}

}  // namespace

void ActBombArmed(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    if (a.frame < FUSE_LAST_FRAME) {
        a.data1 = U16(a.data1 + 1);
        if (a.data1 == FUSE_STAGE_TICKS) {
            a.data1 = 0;
            a.frame = U16(a.frame + 1);
        }
    } else {
        bool flash = (a.data1 & 1) == 0;
        bool last = a.data2 == FUSE_LAST_FLASH;
        a.data1 = U16(a.data1 + 1);
        a.data2 = U16(a.data2 + 1);
        if (flash) nextDrawMode = DRAW_MODE_WHITE;
        if (last) {
            a.dead = 1;
            NewPounceDecoration(U16(a.x - 2), U16(a.y + 2));
            nextDrawMode = DRAW_MODE_HIDDEN;
            NewExplosion(U16(a.x - 2), a.y);
        }
    }
    // Lifts a bomb that gravity or its throw sank into a slope or floor, one
    // row a tick (its last tick too).
    if (HasFloorCell(a.x, a.y, ActorFrameSize(a.sprite, 0).width)) a.y = U16(a.y - 1);
}

void ActBombIdle(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    if (a.data1 == IGNITION_LAST) {
        NewExplosion(U16(a.x - 2), a.y);
        a.dead = 1;  // gone even when no explosion could start
    } else if (a.data1 != 0) {
        a.data1 = U16(a.data1 + 1);
    } else if (IsNearExplosion(SPRITE_BOMB_IDLE, 0, a.x, a.y)) {
        a.data1 = 1;
    }
}

void ActRocket(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    if (a.data1 != 0) {
        a.data1 = U16(a.data1 - 1);
        if (a.data1 > COUNTDOWN_SMOKE) return;
        if (a.data1 & 1) NewPuff(U16(a.x - 1), U16(a.y + 1), DIR_NORTH_WEST);
        else NewPuff(U16(a.x + 1), U16(a.y + 1), DIR_NORTH_EAST);
        return;
    }

    if (a.data2 >= LAUNCH_PUFF_STEP) {
        NewPuff(U16(a.x - 1), U16(a.y + 1), DIR_WEST);
        NewPuff(U16(a.x + 1), U16(a.y + 1), DIR_EAST);
        StartSound(SOUND_ROCKET);
        a.data2 = U16(a.data2 - 1);
    } else if (a.data2 > LAUNCH_LAST_STEP) {
        a.data2 = U16(a.data2 - 1);
    }

    ClimbRocket(a);
    if (IsSpriteVisible(SPRITE_ROCKET, 0, a.x, a.y)) StartSound(SOUND_ROCKET);

    if (a.data2 <= FAST_FLIGHT_STEP) {
        ClimbRocket(a);
        a.data4 = U16(1 - a.data4);
        u16 flameY = U16(a.y + FLAME_BELOW);
        DrawSprite(SPRITE_ROCKET, U16(FLAME_FRAME + a.data4), a.x, flameY, DRAW_MODE_NORMAL);
        // Kept: the touch test uses the first flame frame whichever is drawn.
        HurtIfTouching(SPRITE_ROCKET, FLAME_FRAME, a.x, flameY);
        if (a.data4 == 1) NewPuff(a.x, flameY, DIR_SOUTH);
    }

    CarryPlayer(a.x, a.y);

    if (a.data2 > FAST_FLIGHT_STEP && (a.data2 & 1)) NewPuff(a.x, U16(a.y + 2), DIR_SOUTH);

    if (a.data5 != 0) {
        a.dead = 1;
        NewShard(SPRITE_ROCKET, 1, a.x, a.y);
        NewShard(SPRITE_ROCKET, 2, U16(a.x + 1), a.y);
        NewShard(SPRITE_ROCKET, 3, U16(a.x + 2), a.y);
        NewExplosion(U16(a.x - 4), a.y);
        NewExplosion(U16(a.x + 1), a.y);
        nextDrawMode = DRAW_MODE_WHITE;  // its last drawing
    }
}

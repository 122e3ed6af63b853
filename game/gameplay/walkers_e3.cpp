// The red jumper: it turns to the player, crouches, leaps toward the player
// along its own jump steps and lands.
#include "game/engine/draw.h"
#include "game/engine/timer.h"
#include "game/engine/word.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/player.h"
#include "game/gameplay/walkers.h"

namespace {

constexpr u16 SPRITE_RED_JUMPER = 101;
constexpr u16 SOUND_JUMPER_TAKE_OFF = 31;
constexpr u16 SOUND_JUMPER_LANDS = 32;

// Red jumper: jump steps (data2, even) and the (vertical action, frame
// offset) pairs, read at elements data2 and data2 + 1 (its own jumptable,
// not the player's).
constexpr u16 JUMPER_FACE_UNTIL = 4;
constexpr u16 JUMPER_TAKE_OFF = 14;
constexpr u16 JUMPER_AIR_FROM = 18;
constexpr u16 JUMPER_AIR_LAST = 38;
constexpr u16 JUMPER_HEAD_BUMP = 36;
constexpr u16 JUMPER_FALL = 40;
constexpr u16 JUMPER_FACE_EAST = 3;
constexpr u16 JUMPER_TABLE_SIZE = 42;
namespace redjumper {
constexpr i32 jumptable[JUMPER_TABLE_SIZE] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,      // steps 0-6: level
    0, 1, 0, 1,                                    // 7 (never read), 8
    -2, 2, -2, 2, -2, 2, -2, 2,                    // 9-12: up two rows
    -1, 2, -1, 2, -1, 2,                           // 13-15: up one
    0, 2, 0, 2,                                    // 16-17: level
    1, 1, 1, 1,                                    // 18-19: down one
    1, 1,                                          // 20 (never read: the fall)
};
}  // namespace redjumper

}  // namespace

void ActRedJumper(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    if (a.data2 <= JUMPER_FACE_UNTIL) a.data1 = playerX < a.x ? 0 : JUMPER_FACE_EAST;

    if (a.data2 == JUMPER_TAKE_OFF) {
        if (IsSpriteVisible(SPRITE_RED_JUMPER, 0, a.x, a.y)) StartSound(SOUND_JUMPER_TAKE_OFF);
        a.frame = U16(a.data1 + 1);
        a.data2 = JUMPER_TAKE_OFF + 2;
        return;
    }

    if (a.data2 >= JUMPER_FALL) {
        bool landed = SolidBelow(SPRITE_RED_JUMPER, 0, a.x, U16(a.y + 1));
        if (!landed) {
            a.y = U16(a.y + 1);
            landed = SolidBelow(SPRITE_RED_JUMPER, 0, a.x, U16(a.y + 1));
        }
        if (!landed) {
            a.y = U16(a.y + 1);
            a.frame = U16(a.data1 + 1);
            return;
        }
        a.data2 = 0;
        if (IsSpriteVisible(SPRITE_RED_JUMPER, 0, a.x, a.y)) StartSound(SOUND_JUMPER_LANDS);
        return;
    }

    if (a.data2 >= JUMPER_AIR_FROM && a.data2 <= JUMPER_AIR_LAST) {
        if (a.data1 == 0) {
            if (FreeWest(SPRITE_RED_JUMPER, 0, a.x, a.y)) a.x = U16(a.x - 1);
        } else if (FreeEast(SPRITE_RED_JUMPER, 0, a.x, a.y)) {
            a.x = U16(a.x + 1);
        }
    }

    // data2 is below 40 here, so both elements lie inside the table.
    i32 action = redjumper::jumptable[a.data2];
    i32 frameOffset = redjumper::jumptable[a.data2 + 1];
    bool bump = false;
    if (action == -1 || action == -2) {
        for (i32 row = 0; row > action && !bump; --row) {
            if (BlockedAbove(SPRITE_RED_JUMPER, 0, a.x, U16(a.y - 1))) bump = true;
            else a.y = U16(a.y - 1);
        }
    } else if (action == 1) {
        if (!SolidBelow(SPRITE_RED_JUMPER, 0, a.x, U16(a.y + 1))) a.y = U16(a.y + 1);
    }
    if (bump) {
        a.frame = U16(a.data1 + 2);
        a.data2 = JUMPER_HEAD_BUMP;
        return;
    }
    a.frame = U16(a.data1 + frameOffset);
    a.data2 = U16(a.data2 + 2);
}

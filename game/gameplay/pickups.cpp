// Pickups, switches, doors, exits, pipes, hint globes and speech bubbles.
#include "game/gameplay/pickups.h"

#include "game/engine/draw.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/random.h"
#include "game/engine/status_bar.h"
#include "game/engine/timer.h"
#include "game/frontend/hints.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "game/gameplay/player_contact.h"

namespace {

constexpr u16 SPRITE_STAR_SPARKLE = 23;
constexpr u16 SPRITE_BASKET = 29;
constexpr u16 SPRITE_FOOT_SWITCH = 60;
constexpr u16 SPRITE_PIPE_END = 105;
constexpr u16 SPRITE_HINT_GLOBE = 125;
constexpr u16 SPRITE_EXIT_MONSTER = 149;
constexpr u16 SPRITE_EXIT_PLANT = 186;
constexpr u16 SPRITE_PRIZE_NO_SPARKLE = 202;
constexpr u16 SPRITE_BONUS_BUBBLE = 246;


constexpr u16 SOUND_DOOR = 8;
constexpr u16 SOUND_SWITCH_PRESS = 15;
constexpr u16 SOUND_SWITCH_FIRED = 16;
constexpr u16 SOUND_HINT = 30;
constexpr u16 SOUND_MOUTH_OPENS = 38;
constexpr u16 SOUND_BUBBLE = 57;

// Foot switch: its top (four cells), the row left behind by the first press
// (the value minus 64) and by the others, and the press count that fires it.
constexpr u16 SWITCH_TOP[4] = {15752, 15760, 15768, 15776};
constexpr u16 SWITCH_SUNK[4] = {15784, 15792, 15800, 15808};
constexpr u16 SWITCH_FIRST_PRESS_OFFSET = 64;
constexpr u16 SWITCH_PRESSES = 4;
constexpr u16 SWITCH_PLATFORMS = 59;
constexpr u16 SWITCH_MYSTERY_WALL = 61;
constexpr u16 SWITCH_LIGHTS = 120;
constexpr u16 SWITCH_FORCE_FIELDS = 121;
constexpr u16 MYSTERY_WALL_TIME = 4;

// Door: five cells of the column east of its left one, from its bottom row up.
constexpr u16 DOOR_CELLS = 5;
constexpr u16 DOOR_CELL = 15816;
// A door's westFree: 0 before its first tick, then closed (its cells saved),
// then reopened once its switch has put them back.
constexpr u16 DOOR_CLOSED = 1;
constexpr u16 DOOR_REOPENED = 2;
constexpr u16 HEAD_SWITCH_LAST_STEP = 3;

constexpr u16 EXIT_PLANT_DELAY = 30;
constexpr u16 EXIT_PLANT_SWALLOW_STEPS = 16;
constexpr u16 exitPlantChew[4] = {5, 6, 7, 8};
constexpr u16 exitPlantSwallow[EXIT_PLANT_SWALLOW_STEPS] = {1, 1, 1, 1, 1, 1, 1, 2, 3, 4, 1, 1, 1, 1, 1, 1};

constexpr u16 EXIT_MONSTER_DELAY = 10;
constexpr u16 tongueframes[4] = {2, 3, 4, 3};

constexpr u16 ORB_FRAME_COUNT = 6;
constexpr u16 orbframes[ORB_FRAME_COUNT] = {0, 4, 5, 6, 5, 4};

constexpr u16 INVINCIBILITY_BLINK_AFTER = 200;
constexpr u16 INVINCIBILITY_END = 240;
constexpr u16 invincibilityFrames[4] = {0, 1, 2, 1};

constexpr u16 SPEECH_BUBBLE_END = 20;
constexpr u32 BONUS_BUBBLE_POINTS = 50000;
constexpr u32 BARREL_BLAST_POINTS = 1600;

constexpr u16 SCORE_RISE_END = 3;
constexpr u16 SCORE_DRIFT_START = 32;
constexpr u16 SCORE_END = 100;
constexpr u16 XMOVES_COUNT = 10;
constexpr i16 xmoves[XMOVES_COUNT] = {-2, -1, 0, 1, 2, 2, 1, 0, -1, -2};

// 1, 2, 3, 1, ... (from 0: 1).
u16 CycleOneToThree(u16 value) { return value >= 3 ? 1 : static_cast<u16>(value + 1); }

void WriteSwitchRow(const u16 (&cells)[4], u16 minus, u16 x, u16 y) {
    for (u16 i = 0; i < 4; ++i) SetMapTile(static_cast<u16>(cells[i] - minus), static_cast<u16>(x + i), y);
}

// The fired switch's function by its data5.
void FireFootSwitch(u16 function) {
    switch (function) {
    case SWITCH_PLATFORMS: arePlatformsActive = 1; break;
    case SWITCH_MYSTERY_WALL:
        mysteryWallTime = MYSTERY_WALL_TIME;
        BubbleOnce(sawMysteryWallBubble, ACTOR_BUBBLE_EVENT);
        break;
    case SWITCH_LIGHTS: areLightsActive = 1; break;
    case SWITCH_FORCE_FIELDS: areForceFieldsActive = 0; break;
    default: break;
    }
}

// Puts back the five cells a closed door saved.
void ReopenDoor(Actor& door) {
    u16 cx = static_cast<u16>(door.x + 1);
    SetMapTile(door.data1, cx, door.y);
    const u16 above[4] = {door.data2, door.data3, door.data4, door.data5};
    for (u16 j = 0; j < 4; ++j) SetMapTile(above[j], cx, static_cast<u16>(door.y - 1 - j));
    door.westFree = DOOR_REOPENED;
}

}  // namespace

void ActPrize(u16 index) {
    Actor& a = actors[index];
    if (a.data1 != 0) nextDrawMode = DRAW_MODE_FLIPPED;

    bool advance = true;
    if (a.data4 != 0) {  // half speed
        advance = a.data3 == 0;
        a.data3 = a.data3 == 0 ? 1 : 0;
    }
    if (advance) a.frame = static_cast<u16>(a.frame + 1);
    if (a.frame == a.data5) a.frame = 0;

    if (a.data5 == 1 && a.data4 == 0 && a.sprite != SPRITE_PRIZE_NO_SPARKLE && (Rand15() & 63) == 0) {
        u16 r1 = Rand15();
        u16 r2 = Rand15();
        // A zero sparkle width or height would divide by zero: such a prize
        // does not sparkle (the draws are still taken).
        if (a.data1 != 0 && a.data2 != 0) {
            NewDecoration(SPRITE_STAR_SPARKLE, 8, static_cast<u16>(a.x + r2 % a.data1),
                          static_cast<u16>(a.y + r1 % a.data2), 0, 1);
        }
    }
}

void ActBarrel(u16 index) {
    Actor& a = actors[index];
    // Barrels are tested with the basket's box, whatever their sprite.
    if (IsNearExplosion(SPRITE_BASKET, 0, a.x, a.y) == 0) return;
    // Read first: breaking the barrel frees the slot, which the bonus bubble may take.
    u16 x = a.x, y = a.y;
    DestroyBarrel(index);
    AddScore(BARREL_BLAST_POINTS);
    NewActor(ACTOR_SCORE_1600, x, y);
}

void ActFootSwitch(u16 index) {
    Actor& a = actors[index];
    if (a.sprite != SPRITE_FOOT_SWITCH) return;  // the passive objects that share this tick

    if (a.westFree == 0) {
        a.westFree = 1;
        WriteSwitchRow(SWITCH_TOP, 0, a.x, a.y);
    }

    if (a.data4 != 0) {  // carry out the press: the switch sinks one row
        a.data4 = 0;
        WriteSwitchRow(SWITCH_SUNK, a.data3, a.x, a.y);
        a.y = static_cast<u16>(a.y + 1);
        WriteSwitchRow(SWITCH_TOP, 0, a.x, a.y);
        if (a.data1 == SWITCH_PRESSES) {
            StartSound(SOUND_SWITCH_FIRED);
            FireFootSwitch(a.data5);
            return;
        }
        StartSound(SOUND_SWITCH_PRESS);
    }

    // An explosion presses the switch as the player's foot does (kept: one
    // still over it presses again on the tick that carries out a press).
    if (a.data1 < SWITCH_PRESSES && a.data4 == 0 && IsNearExplosion(SPRITE_FOOT_SWITCH, 0, a.x, a.y) != 0) {
        a.data1 = static_cast<u16>(a.data1 + 1);
        if (a.data2 == 0) {
            a.data3 = SWITCH_FIRST_PRESS_OFFSET;
            a.data2 = 1;
        } else {
            a.data3 = 0;
        }
        a.data4 = 1;
    }
}

void ActHeadSwitch(u16 index) {
    Actor& a = actors[index];
    if (a.frame == 0) return;  // not hit yet
    if (a.data1 < HEAD_SWITCH_LAST_STEP) a.data1 = static_cast<u16>(a.data1 + 1);
    u16 step = a.data1, doorSprite = a.data5;
    for (u16 i = 0; i < numActors; ++i) {
        Actor& door = actors[i];
        // Only live doors: a dead one was removed already (a second switch of
        // the colour would restore and kill it again).
        if (door.dead != 0 || door.sprite != doorSprite) continue;
        if (step == 1) {
            // Only a door that has closed its column holds its cells; one that
            // never ticked would write zeros over the map.
            if (door.westFree == DOOR_CLOSED) ReopenDoor(door);
        } else if (step == 2) {
            // Mended: a door off screen at step 1 had not ticked; coming into
            // view since, it closed its column, which would stay sealed for
            // the rest of the level. It puts the cells back before it goes.
            if (door.westFree == DOOR_CLOSED) ReopenDoor(door);
            door.dead = 1;
            StartSound(SOUND_DOOR);
            NewDecoration(door.sprite, 1, door.x, door.y, 5, 5);  // sinks away south
        }
    }
}

void ActDoor(u16 index) {
    Actor& a = actors[index];
    if (a.westFree != 0) return;
    a.westFree = DOOR_CLOSED;
    u16* saved[DOOR_CELLS] = {&a.data1, &a.data2, &a.data3, &a.data4, &a.data5};
    u16 cx = static_cast<u16>(a.x + 1);
    for (u16 k = 0; k < DOOR_CELLS; ++k) {
        u16 cy = static_cast<u16>(a.y - k);
        *saved[k] = GetMapTile(cx, cy);
        SetMapTile(DOOR_CELL, cx, cy);
    }
}

void ActPipeCorner(u16) { nextDrawMode = DRAW_MODE_HIDDEN; }

void ActPipeEnd(u16 index) {
    Actor& a = actors[index];
    if (a.data2 == 0) return;  // an exit: nothing to animate
    a.data3 = static_cast<u16>(a.data3 + 1);
    a.frame = (a.data3 & 1) ? 4 : 0;
    a.data1 = CycleOneToThree(a.data1);
    DrawSprite(SPRITE_PIPE_END, a.data1, a.x, static_cast<u16>(a.y + 3), DRAW_MODE_NORMAL);
}

void ActExitLineVertical(u16 index) {
    nextDrawMode = DRAW_MODE_HIDDEN;
    if (static_cast<i32>(actors[index].x) <= static_cast<i32>(playerX) + 3) winLevel = 1;
}

void ActExitLineHorizontal(u16 index) {
    const Actor& a = actors[index];
    nextDrawMode = DRAW_MODE_HIDDEN;
    if (a.data1 == 0) {
        if (playerY >= a.y) winLevel = 1;
    } else if (playerY <= a.y) {
        winGame = 1;
    }
}

void ActExitPlant(u16 index) {
    Actor& a = actors[index];
    if (a.data3 != 0) {  // closed while the delay runs
        a.data3 = static_cast<u16>(a.data3 - 1);
        if (a.data3 > 0) {
            a.frame = 1;
            return;
        }
        a.frame = 0;
    }

    if (a.data5 == 0) {
        if (a.frame == 0) {
            DrawSprite(SPRITE_EXIT_PLANT, exitPlantChew[a.data1 & 3], static_cast<u16>(a.x + 2),
                       static_cast<u16>(a.y - 3), DRAW_MODE_NORMAL);
            a.data1 = static_cast<u16>(a.data1 + 1);
        }
    } else {  // swallowing the player
        a.frame = exitPlantSwallow[a.data5 - 1];
        if (a.data5 == EXIT_PLANT_SWALLOW_STEPS) winLevel = 1;
        else a.data5 = static_cast<u16>(a.data5 + 1);
    }

    if (IsSpriteVisible(SPRITE_EXIT_PLANT, 1, a.x, a.y) == 0) {
        a.data3 = EXIT_PLANT_DELAY;
        a.data5 = 0;
        a.frame = 1;
    }
}

void ActExitMonsterWest(u16 index) {
    Actor& a = actors[index];
    if (a.data1 == 0) {
        a.data2 = static_cast<u16>(a.data2 + 1);
        if (a.data2 == EXIT_MONSTER_DELAY) {
            a.data1 = 1;
            a.data2 = EXIT_MONSTER_DELAY + 1;
            a.frame = 1;
            a.data5 = 1;
            StartSound(SOUND_MOUTH_OPENS);
        }
    }

    if (a.frame != 0) {  // the tongue, while the mouth is open
        DrawSprite(SPRITE_EXIT_MONSTER, tongueframes[a.data3 & 3], static_cast<u16>(a.x + 6 - a.data5),
                   static_cast<u16>(a.y - 3), DRAW_MODE_NORMAL);
        a.data3 = static_cast<u16>(a.data3 + 1);
    }

    if (IsSpriteVisible(SPRITE_EXIT_MONSTER, 1, a.x, a.y) == 0) {
        a.data1 = 0;
        a.data2 = 0;
        a.frame = 0;
        a.data5 = 0;
    }

    nextDrawMode = DRAW_MODE_HIDDEN;
    DrawSprite(SPRITE_EXIT_MONSTER, 1, a.x, a.y, DRAW_MODE_NORMAL);
    if (a.data5 >= 1 && a.data5 <= 3) a.data5 = static_cast<u16>(a.data5 + 1);  // the upper jaw rises
    DrawSprite(SPRITE_EXIT_MONSTER, 0, a.x, static_cast<u16>(a.y - 1 - a.data5), DRAW_MODE_NORMAL);
}

void ActEpisode1End(u16 index) {
    Actor& a = actors[index];
    nextDrawMode = DRAW_MODE_HIDDEN;
    if (a.data2 != 0) return;
    i32 y = a.y, py = playerY;
    if (y >= py - 4 && y <= py) {
        ShowE1CliffhangerMessage(a.data1);
        a.data2 = 1;
    }
}

void HintGlobeTouched(u16 index) {
    const Actor& a = actors[index];
    isPlayerNearHintGlobe = 1;
    bool asked = cmdNorth != 0 && scooterMounted == 0;
    bool automatic = demoState == DEMO_STATE_NONE && sawAutoHintGlobe == 0;
    if (asked || automatic) {
        StartSound(SOUND_HINT);
        ShowHintGlobeMessage(static_cast<i16>(a.data5));
    }
    sawAutoHintGlobe = 1;
}

void ActHintGlobe(u16 index) {
    Actor& a = actors[index];
    if (a.data4 == 0) a.data3 = static_cast<u16>(a.data3 + 1);
    a.data4 = a.data4 == 0 ? 1 : 0;
    u16 orbY = static_cast<u16>(a.y - 2);
    DrawSprite(SPRITE_HINT_GLOBE, orbframes[a.data3 % ORB_FRAME_COUNT], a.x, orbY, DRAW_MODE_NORMAL);
    a.data2 = CycleOneToThree(a.data2);
    DrawSprite(SPRITE_HINT_GLOBE, a.data2, a.x, a.y, DRAW_MODE_NORMAL);
    nextDrawMode = DRAW_MODE_HIDDEN;
    if (playerDeadTime == 0 && IsTouchingPlayer(SPRITE_HINT_GLOBE, 0, a.x, orbY)) HintGlobeTouched(index);
}

void ActInvincibilityBubble(u16 index) {
    Actor& a = actors[index];
    isPlayerInvincible = 1;
    a.data1 = static_cast<u16>(a.data1 + 1);
    u16 n = a.data1;
    a.frame = invincibilityFrames[n & 3];
    if (n > INVINCIBILITY_BLINK_AFTER) {
        if (n & 1) nextDrawMode = DRAW_MODE_HIDDEN;
        if (n == INVINCIBILITY_END) {
            isPlayerInvincible = 0;
            a.dead = 1;
            nextDrawMode = DRAW_MODE_HIDDEN;
            return;
        }
    }
    a.x = static_cast<u16>(playerX - 1);
    a.y = static_cast<u16>(playerY + 1);
}

void ActSpeechBubble(u16 index) {
    Actor& a = actors[index];
    nextDrawMode = DRAW_MODE_HIDDEN;
    u16 bx = static_cast<u16>(playerX - 1), by = static_cast<u16>(playerY - 5);
    if (a.data1 == 0) {
        StartSound(SOUND_BUBBLE);
        if (a.sprite != SPRITE_BONUS_BUBBLE) {
            a.data1 = 1;
            DrawSprite(a.sprite, 0, bx, by, DRAW_MODE_IN_FRONT);
            return;
        }
        AddScore(BONUS_BUBBLE_POINTS);
    }
    a.data1 = static_cast<u16>(a.data1 + 1);
    if (a.data1 == SPEECH_BUBBLE_END) {
        a.dead = 1;
        return;
    }
    DrawSprite(a.sprite, 0, bx, by, DRAW_MODE_IN_FRONT);
}

void ActScoreEffect(u16 index) {
    Actor& a = actors[index];
    nextDrawMode = DRAW_MODE_HIDDEN;
    a.frame = a.frame == 0 ? 1 : 0;
    a.data1 = static_cast<u16>(a.data1 + 1);
    u16 n = a.data1;
    if (n <= SCORE_RISE_END) {
        a.y = static_cast<u16>(a.y - 1);
    } else if (n >= SCORE_DRIFT_START) {
        a.y = static_cast<u16>(a.y - 1);
        a.x = static_cast<u16>(a.x + xmoves[(n - SCORE_DRIFT_START) % XMOVES_COUNT]);
        if (n == SCORE_END) {
            a.dead = 1;
            DrawSprite(a.sprite, a.frame, a.x, a.y, DRAW_MODE_IN_FRONT);
            return;
        }
    }
    if (IsSpriteVisible(a.sprite, a.frame, a.x, a.y) == 0) a.dead = 1;  // still drawn this once
    DrawSprite(a.sprite, a.frame, a.x, a.y, DRAW_MODE_IN_FRONT);
}

void ActFrozenVorkel(u16) {}

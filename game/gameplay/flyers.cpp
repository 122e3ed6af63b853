// Enemies that fly and crawl along walls.
#include "game/gameplay/flyers.h"

#include "game/engine/draw.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/random.h"
#include "game/engine/word.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/player.h"

namespace {

constexpr u16 SPRITE_ROAMER_SLUG = 69;
constexpr u16 SPRITE_SUCTION_WALKER = 106;
constexpr u16 SPRITE_DRAGONFLY = 129;

// Roamer slug headings (data1) and the frame base each one shows.
constexpr u16 SLUG_HEADINGS = 4;
constexpr u16 SLUG_NORTH = 0;
constexpr u16 SLUG_SOUTH = 1;
constexpr u16 SLUG_WEST = 2;
constexpr u16 SLUG_EAST = 3;
constexpr u16 slugFrameBase[SLUG_HEADINGS] = {0, 4, 6, 2};

// Spark headings (data1).
constexpr u16 SPARK_WEST = 0;
constexpr u16 SPARK_EAST = 1;
constexpr u16 SPARK_NORTH = 2;
constexpr u16 SPARK_SOUTH = 3;

// Suction walker modes (data2), frames and its random wish to flip.
constexpr u16 WALKER_FLOOR = 0;
constexpr u16 WALKER_CEILING = 1;
constexpr u16 WALKER_RISING = 2;
constexpr u16 WALKER_DROPPING = 3;
constexpr u16 WALKER_FLOOR_EAST_FRAME = 2;
constexpr u16 WALKER_CEILING_WEST_FRAME = 4;
constexpr u16 WALKER_CEILING_EAST_FRAME = 6;
constexpr u16 WALKER_FLIP_EAST_FRAME = 8;
constexpr u16 WALKER_FLIP_WEST_FRAME = 9;
constexpr u16 WALKER_FLIP_CHANCE = 50;   // one draw in 50 looks for a flip on a clear way
constexpr u16 WALKER_EAST_COLUMN = 3;    // the single-cell checks east of the walker: x + 3
constexpr u16 WALKER_RIGHT_FOOT = 2;     // its second column for the flip scan: x + 2
constexpr u16 WALKER_CEILING_ROW = 4;    // the ceiling it hangs from: row y - 4
constexpr u16 WALKER_FLIP_ROWS = 15;     // rows scanned for a floor or ceiling to flip to

// Bird states (data1), its timings and frames.
constexpr u16 BIRD_WAITING = 0;
constexpr u16 BIRD_HOVERING = 1;
constexpr u16 BIRD_SWOOPING = 2;
constexpr u16 BIRD_WAIT_TICKS = 30;
constexpr u16 BIRD_HOVER_END = 20;
constexpr u16 BIRD_CLIMB_LAST = 9;       // hover steps 1, 3, .. 9 climb a row
constexpr u16 BIRD_AFTER_SWOOP = 10;     // the hover step a swoop hands back to
constexpr u16 BIRD_WAIT_WEST_FRAME = 0;
constexpr u16 BIRD_WAIT_EAST_FRAME = 4;
constexpr u16 BIRD_FLY_WEST_FRAME = 2;
constexpr u16 BIRD_FLY_EAST_FRAME = 6;
constexpr u16 BIRD_BLINK_CHANCE = 10;
constexpr u16 BIRD_SWOOP_STEPS = 15;
// Rows each swoop step adds (down nine rows and back up).
constexpr i8 yjump[BIRD_SWOOP_STEPS] = {2, 2, 2, 1, 1, 1, 0, 0, 0, -1, -1, -1, -2, -2, -2};

// Ghost: its step counter runs 0..3, one step every three ticks; it moves on step 0.
constexpr u16 GHOST_STEP_TICKS = 3;
constexpr u16 GHOST_STEPS = 4;
// Watched, it shows one of two still frames, each now and then with a face.
constexpr u16 GHOST_STILL_FRAME = 2;
constexpr u16 GHOST_STILL_FACE_FRAME = 6;
constexpr u16 GHOST_TURNED_FRAME = 5;
constexpr u16 GHOST_TURNED_FACE_FRAME = 7;
constexpr u16 GHOST_CREEP_EAST_FRAME = 3;
constexpr u16 GHOST_FACE_CHANCE = 35;
constexpr u16 GHOST_PLAYER_WIDTH = 2;    // compared against playerX + 2

// Flying wisp: the steps of its 64-tick cycle.
constexpr u16 WISP_CYCLE_LAST = 63;
constexpr u16 WISP_RISE_FAST_FIRST = 35;
constexpr u16 WISP_RISE_FAST_LAST = 44;
constexpr u16 WISP_RISE_SLOW_LAST = 46;
constexpr u16 WISP_DIVE_FIRST = 51;
constexpr u16 WISP_DIVE_SLOW_LAST = 54;

constexpr u16 MOON_EAST_FRAME = 2;

bool SlugHeadingOpen(const Actor& a, u16 heading) {
    switch (heading) {
    case SLUG_NORTH: return !BlockedAbove(SPRITE_ROAMER_SLUG, 0, a.x, U16(a.y - 1));
    case SLUG_SOUTH: return !SolidBelow(SPRITE_ROAMER_SLUG, 0, a.x, U16(a.y + 1));
    case SLUG_WEST: return FreeWest(SPRITE_ROAMER_SLUG, 0, a.x, a.y);
    case SLUG_EAST: return FreeEast(SPRITE_ROAMER_SLUG, 0, a.x, a.y);
    default: return false;  // callers pass headings below SLUG_HEADINGS
    }
}

// The suction walker's floor and ceiling walks: steps 1 to 4 of either, on the walker
// facing `east`, with `moving` the ticks it steps on.
void WalkSuctionWalker(u16 index, Actor& a, bool moving, bool ceiling) {
    const bool east = a.data1 != 0;
    if (moving) a.data3 = Toggled(a.data3);
    if (ceiling) a.frame = U16((east ? WALKER_CEILING_EAST_FRAME : WALKER_CEILING_WEST_FRAME) + a.data3);
    else a.frame = U16((east ? WALKER_FLOOR_EAST_FRAME : 0) + a.data3);

    const u16 ahead = east ? U16(a.x + 1) : U16(a.x - 1);
    const u16 aheadColumn = east ? U16(a.x + WALKER_EAST_COLUMN) : U16(a.x - 1);
    const u16 dir = east ? DIR4_EAST : DIR4_WEST;
    const u16 test = TestSpriteMove(dir, SPRITE_SUCTION_WALKER, 0, ahead, a.y);
    if (ceiling && !east && test == MOVE_SLOPED) {
        // Climbs a slope on the ceiling diagonally; between steps it looks for a flip.
        if (moving) {
            a.y = U16(a.y - 1);
            a.x = U16(a.x - 1);
            return;
        }
    } else {
        // Kept: the ceiling's continuation is its TILE_BLOCK_WEST bit, the floor's TILE_BLOCK_SOUTH.
        const bool continues = ceiling
            ? (CellAttribute(aheadColumn, U16(a.y - WALKER_CEILING_ROW)) & TILE_BLOCK_WEST) != 0
            : (CellAttribute(aheadColumn, U16(a.y + 1)) & TILE_BLOCK_SOUTH) != 0;
        // The draw is made only when the way is clear.
        if (test == MOVE_FREE && continues && GameRand() % WALKER_FLIP_CHANCE != 0) {
            if (moving) a.x = ahead;
            return;
        }
    }
    if (CanSuctionWalkerFlip(index, ceiling ? 1 : 0)) {
        a.data2 = ceiling ? WALKER_DROPPING : WALKER_RISING;
        a.frame = east ? WALKER_FLIP_EAST_FRAME : WALKER_FLIP_WEST_FRAME;
    } else {
        a.data1 = U16(1 - a.data1);
    }
}

}  // namespace

void ActSpark(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    a.data5 = U16(a.data5 + 1);
    a.frame = Toggled(a.frame);
    if (a.data5 & 1) return;
    // Moves one cell, then looks around from its new place, keeping the solid on its left.
    switch (a.data1) {
    case SPARK_WEST:
        a.x = U16(a.x - 1);
        if (!FreeWest(a.sprite, 0, a.x, a.y)) a.data1 = SPARK_NORTH;
        else if (!SolidBelow(a.sprite, 0, a.x, U16(a.y + 1))) a.data1 = SPARK_SOUTH;
        break;
    case SPARK_NORTH:
        a.y = U16(a.y - 1);
        if (BlockedAbove(a.sprite, 0, a.x, U16(a.y - 1))) a.data1 = SPARK_EAST;
        else if (FreeWest(a.sprite, 0, a.x, a.y)) a.data1 = SPARK_WEST;
        break;
    case SPARK_EAST:
        a.x = U16(a.x + 1);
        if (!FreeEast(a.sprite, 0, a.x, a.y)) a.data1 = SPARK_SOUTH;
        else if (!BlockedAbove(a.sprite, 0, a.x, U16(a.y - 1))) a.data1 = SPARK_NORTH;
        break;
    case SPARK_SOUTH:
        a.y = U16(a.y + 1);
        if (SolidBelow(a.sprite, 0, a.x, U16(a.y + 1))) a.data1 = SPARK_WEST;
        else if (FreeEast(a.sprite, 0, a.x, a.y)) a.data1 = SPARK_EAST;
        break;
    default:
        break;
    }
}

void ActRoamerSlug(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    if (a.data5 != 0) {
        // Choosing: one random heading a tick, taken when open.
        const u16 d = GameRand() & (SLUG_HEADINGS - 1);
        if (SlugHeadingOpen(a, d)) {
            a.data1 = d;
            a.data5 = 0;
        }
    } else if (a.data1 < SLUG_HEADINGS) {
        if (SlugHeadingOpen(a, a.data1)) {
            switch (a.data1) {
            case SLUG_NORTH: a.y = U16(a.y - 1); break;
            case SLUG_SOUTH: a.y = U16(a.y + 1); break;
            case SLUG_WEST: a.x = U16(a.x - 1); break;
            case SLUG_EAST: a.x = U16(a.x + 1); break;
            }
        } else {
            a.data5 = 1;
        }
        a.data3 = slugFrameBase[a.data1];
    }
    a.data4 = Toggled(a.data4);
    a.frame = U16(a.data3 + a.data4);
}

void ActSuctionWalker(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    const bool moving = a.data4 == 0;
    a.data4 = Toggled(a.data4);
    switch (a.data2) {
    case WALKER_FLOOR: WalkSuctionWalker(index, a, moving, false); break;
    case WALKER_CEILING: WalkSuctionWalker(index, a, moving, true); break;
    case WALKER_RISING:
        // Two rows a tick, keeping the frame and the facing.
        for (int step = 0; step < 2; ++step) {
            if (BlockedAbove(SPRITE_SUCTION_WALKER, 0, a.x, U16(a.y - 1))) {
                a.data2 = WALKER_CEILING;
                break;
            }
            a.y = U16(a.y - 1);
        }
        break;
    case WALKER_DROPPING:
        for (int step = 0; step < 2; ++step) {
            if (SolidBelow(SPRITE_SUCTION_WALKER, 0, a.x, U16(a.y + 1))) {
                a.data2 = WALKER_FLOOR;
                break;
            }
            a.y = U16(a.y + 1);
        }
        break;
    default:
        break;
    }
}

u16 CanSuctionWalkerFlip(u16 index, u16 toFloor) {
    // An even draw refuses, so a walker at a wall may turn several times before it flips.
    if ((GameRand() & 1) == 0) return 0;
    if (index >= MAX_ACTORS) return 0;
    const Actor& a = actors[index];
    const u16 right = U16(a.x + WALKER_RIGHT_FOOT);
    // Rows past the map's top or bottom (16-bit, wrapping below 0) read as empty cells.
    for (u16 i = 0; i < WALKER_FLIP_ROWS; ++i) {
        const u16 row = toFloor != 0 ? U16(a.y + i) : U16(a.y - WALKER_CEILING_ROW - i);
        const u8 bit = toFloor != 0 ? TILE_BLOCK_SOUTH : TILE_BLOCK_WEST;
        if ((CellAttribute(a.x, row) & bit) && (CellAttribute(right, row) & bit)) return 1;
    }
    return 0;
}

void ActDragonfly(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    // A wall or a slope ahead turns it back without a move.
    if (a.data1 != 0) {
        if (!FreeEast(SPRITE_DRAGONFLY, 0, a.x, a.y)) {
            a.data1 = 0;
            return;
        }
        a.x = U16(a.x + 1);
        a.data2 = Toggled(a.data2);
        a.frame = U16(2 + a.data2);
    } else {
        if (!FreeWest(SPRITE_DRAGONFLY, 0, a.x, a.y)) {
            a.data1 = 1;
            return;
        }
        a.x = U16(a.x - 1);
        a.frame = Toggled(a.frame);
    }
}

void ActBird(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    const bool playerEast = a.x < playerX;
    switch (a.data1) {
    case BIRD_WAITING: {
        const bool blink = Rand15() % BIRD_BLINK_CHANCE == 0;
        a.frame = U16((playerEast ? BIRD_WAIT_EAST_FRAME : BIRD_WAIT_WEST_FRAME) + (blink ? 1 : 0));
        a.data3 = U16(a.data3 + 1);
        if (a.data3 == BIRD_WAIT_TICKS) {
            a.data1 = BIRD_HOVERING;
            a.data3 = 0;
        }
        break;
    }
    case BIRD_HOVERING: {
        const u16 n = U16(a.data3 + 1);
        a.data3 = n;
        if (n == BIRD_HOVER_END) {
            // The swoop heads for the side the player is on now.
            a.data3 = 0;
            a.data1 = BIRD_SWOOPING;
            a.data4 = playerEast ? 1 : 0;
            a.frame = playerEast ? BIRD_FLY_EAST_FRAME : BIRD_FLY_WEST_FRAME;
        } else {
            if (n <= BIRD_CLIMB_LAST && (n & 1)) a.y = U16(a.y - 1);
            a.frame = U16((n & 1) + (playerEast ? BIRD_FLY_EAST_FRAME : BIRD_FLY_WEST_FRAME));
        }
        break;
    }
    case BIRD_SWOOPING: {
        const u16 n = U16(a.data3 + 1);
        a.data3 = n;
        const bool east = a.data4 == 1;
        a.frame = U16((n & 1) + (east ? BIRD_FLY_EAST_FRAME : BIRD_FLY_WEST_FRAME));
        a.x = east ? U16(a.x + 1) : U16(a.x - 1);
        // Mended: a step past the table (only from a step counter gone wrong) changes no row,
        // instead of reading the bytes after it.
        if (n >= 1 && n <= BIRD_SWOOP_STEPS) a.y = U16(a.y + yjump[n - 1]);
        if (n == BIRD_SWOOP_STEPS) {
            a.data1 = BIRD_HOVERING;
            a.data3 = BIRD_AFTER_SWOOP;
        }
        break;
    }
    default:
        break;
    }
}

void ActGhost(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    a.data4 = U16(a.data4 + 1);
    if (a.data4 % GHOST_STEP_TICKS == 0) {
        a.data1 = U16(a.data1 + 1);
        if (a.data1 == GHOST_STEPS) a.data1 = 0;
    }
    // Watched: keeps still and shows a face now and then (one rand draw).
    auto watched = [&a](u16 plain, u16 face) { a.frame = Rand15() % GHOST_FACE_CHANCE == 0 ? face : plain; };
    bool moved = false;
    if (playerBaseFrame != 0) {  // the player faces east
        if (a.x >= playerX) {
            watched(GHOST_STILL_FRAME, GHOST_STILL_FACE_FRAME);
        } else if (playerClingDir == DIR4_EAST && cmdWest != 0) {
            watched(GHOST_TURNED_FRAME, GHOST_TURNED_FACE_FRAME);
        } else {
            a.frame = U16(GHOST_CREEP_EAST_FRAME + (a.data1 & 1));
            if (a.data1 == 0) {
                a.x = U16(a.x + 1);
                moved = true;
            }
        }
    } else {
        if (a.x > U16(playerX + GHOST_PLAYER_WIDTH) && playerClingDir == DIR4_WEST && cmdEast != 0) {
            watched(GHOST_STILL_FRAME, GHOST_STILL_FACE_FRAME);
        } else if (playerX >= a.x) {
            watched(GHOST_TURNED_FRAME, GHOST_TURNED_FACE_FRAME);
        } else {
            a.frame = a.data1 & 1;
            if (a.data1 == 0) {
                a.x = U16(a.x - 1);
                moved = true;
            }
        }
    }
    if (moved) {
        if (a.y < playerY) a.y = U16(a.y + 1);
        else if (a.y > playerY) a.y = U16(a.y - 1);
    }
}

void ActFlyingWisp(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    a.frame = Toggled(a.frame);
    if (a.data1 >= WISP_CYCLE_LAST) {
        a.data1 = 0;
        return;
    }
    const u16 n = U16(a.data1 + 1);
    a.data1 = n;
    if (n >= WISP_RISE_FAST_FIRST && n <= WISP_RISE_FAST_LAST) {
        a.y = U16(a.y - 2);
    } else if (n > WISP_RISE_FAST_LAST && n <= WISP_RISE_SLOW_LAST) {
        a.y = U16(a.y - 1);
    } else if (n >= WISP_DIVE_FIRST) {
        a.y = U16(a.y + (n <= WISP_DIVE_SLOW_LAST ? 1 : 2));
        nextDrawMode = DRAW_MODE_FLIPPED;  // it dives upside down
    }
}

void ActMoon(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    a.data3 = Toggled(a.data3);
    if (a.data3 != 0) return;
    a.data2 = U16(a.data2 + 1);
    a.frame = U16((a.data2 & 1) + (a.x < playerX ? MOON_EAST_FRAME : 0));
}

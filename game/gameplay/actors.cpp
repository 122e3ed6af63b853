// The actor table, placement, the box tests and GameRand.
#include "game/gameplay/actors.h"

#include "game/engine/draw.h"
#include "game/engine/level.h"
#include "game/gameplay/actor_types.h"
#include "game/gameplay/player.h"

// Keeps the table of actors and answers the movement questions asked about them. New actors go
// into the first dead slot or onto the end of the table, so a slot index can pass to a different
// actor. A walking step flows from StepActor through AdjustActorMove to TestSpriteMove, which
// reads tile attributes; the correction is written straight back into the actor's position and its
// westFree or eastFree. Box sizes come from the sprite and frame, so changing either changes what
// collides.
Actor actors[MAX_ACTORS] = {};
u16 numActors = 0;

// Rows grow downward, so north is -1 in dir8Y. Entry 0 is no movement.
const i32 dir8X[DIR8_COUNT] = {0, 0, 1, 1, 1, 0, -1, -1, -1};
const i32 dir8Y[DIR8_COUNT] = {0, -1, -1, 0, 1, 1, 1, 0, -1};

const u16 randtable[RAND_TABLE_SIZE] = {31, 12, 17, 233, 99, 8,  64, 12, 199, 49, 5,  6,
                                        143, 1, 35, 46,  52, 5,  8,  21, 44,  8,  3,  77,
                                        2,  103, 34, 23, 78, 2,  67, 2,  79,  46, 1,  98};
u16 randStepCount = 0;

static constexpr u16 TYPE_PARACHUTE_BALL = 86;
static constexpr i32 PLAY_WINDOW_LAST_COLUMN = 37;  // scrollX + 37
static constexpr i32 PLAY_WINDOW_LAST_ROW = 17;     // scrollY + 17

static void BuildNewActor(u16 index, u16 type, u16 x, u16 y) {
    if (NewActorAtIndex(index, type, x, y) == 0) return;
    // Must follow the build, which writes every field and would overwrite an earlier 1.
    if (type == TYPE_PARACHUTE_BALL) actors[index].forceActive = 1;
    // Only an append raises the count; refilling a dead slot leaves it alone.
    if (index == numActors) numActors = static_cast<u16>(numActors + 1);
}

void NewActor(u16 type, u16 x, u16 y) {
    for (u16 i = 0; i < numActors; ++i) {
        if (actors[i].dead != 0) {
            // A refused type leaves the dead slot dead: nothing stale comes alive.
            BuildNewActor(i, type, x, y);
            return;
        }
    }
    if (numActors > NEW_ACTOR_APPEND_LIMIT) return;
    BuildNewActor(numActors, type, x, y);
}

u16 IsSpriteVisible(u16 sprite, u16 frame, u16 x, u16 y) {
    FrameSize size = ActorFrameSize(sprite, frame);
    i32 left = x, bottom = y, sx = scrollX, sy = scrollY;
    bool columns = left < sx ? left + size.width > sx : left <= sx + PLAY_WINDOW_LAST_COLUMN;
    // The box's top row is bottom - height + 1. With scrollY 10, a height of 5 and bottom 30, the
    // top is 26, within the last row 27, so it counts as visible.
    bool rows = bottom >= sy && bottom - size.height + 1 <= sy + PLAY_WINDOW_LAST_ROW;
    return columns && rows ? 1 : 0;
}

u16 TestSpriteMove(u16 dir, u16 sprite, u16 frame, u16 x, u16 y) {
    FrameSize size = ActorFrameSize(sprite, frame);
    u16 h = size.height, w = size.width;
    u16 top = static_cast<u16>(y - h + 1);
    switch (dir) {
    case DIR4_SOUTH:
        for (u16 i = 0; i < w; ++i) {
            // Cells are read left to right and the first hit decides: a blocking cell to the left
            // of a slope gives MOVE_BLOCKED.
            u8 attr = CellAttribute(static_cast<u16>(x + i), y);
            if (attr & TILE_SLOPED) return MOVE_SLOPED;
            if (attr & TILE_BLOCK_SOUTH) return MOVE_BLOCKED;
        }
        return MOVE_FREE;
    case DIR4_WEST:
    case DIR4_EAST: {
        u8 block = dir == DIR4_WEST ? TILE_BLOCK_WEST : TILE_BLOCK_EAST;
        if (dir == DIR4_WEST ? x == 0 : static_cast<u16>(x + w) == mapWidth) return MOVE_BLOCKED;
        if (h == 0) return MOVE_FREE;
        u16 c = dir == DIR4_WEST ? x : static_cast<u16>(x + w - 1);
        // Only the bottom cell can make the move a slope, and only if the cell above it doesn't
        // block this direction. Otherwise the loop below decides from the block bits alone.
        if ((CellAttribute(c, y) & TILE_SLOPED) && !(CellAttribute(c, static_cast<u16>(y - 1)) & block))
            return MOVE_SLOPED;
        for (u16 r = 0; r < h; ++r) {
            if (CellAttribute(c, static_cast<u16>(y - r)) & block) return MOVE_BLOCKED;
        }
        return MOVE_FREE;
    }
    default:  // DIR4_NORTH and any other code
        for (u16 i = 0; i < w; ++i) {
            if (CellAttribute(static_cast<u16>(x + i), top) & TILE_BLOCK_NORTH) return MOVE_BLOCKED;
        }
        return MOVE_FREE;
    }
}

bool SolidBelow(u16 sprite, u16 frame, u16 x, u16 row) {
    return TestSpriteMove(DIR4_SOUTH, sprite, frame, x, row) != MOVE_FREE;
}
bool BlockedAbove(u16 sprite, u16 frame, u16 x, u16 row) {
    return TestSpriteMove(DIR4_NORTH, sprite, frame, x, row) != MOVE_FREE;
}
bool FreeWest(u16 sprite, u16 frame, u16 x, u16 y) {
    return TestSpriteMove(DIR4_WEST, sprite, frame, static_cast<u16>(x - 1), y) == MOVE_FREE;
}
bool FreeEast(u16 sprite, u16 frame, u16 x, u16 y) {
    return TestSpriteMove(DIR4_EAST, sprite, frame, static_cast<u16>(x + 1), y) == MOVE_FREE;
}

void AdjustActorMove(u16 index, u16 dir) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    u16 w = ActorFrameSize(a.sprite, a.frame).width;
    bool west = dir == DIR4_WEST;
    u16& free = west ? a.westFree : a.eastFree;
    u16 r = TestSpriteMove(west ? DIR4_WEST : DIR4_EAST, a.sprite, a.frame, a.x, a.y);
    free = r == MOVE_FREE ? 1 : 0;
    // The raised row is not tested again here.
    if (r == MOVE_SLOPED) {  // climb the slope
        free = 1;
        a.y = static_cast<u16>(a.y - 1);
        return;
    }
    if (r == MOVE_BLOCKED) {  // undo the move
        a.x = west ? static_cast<u16>(a.x + 1) : static_cast<u16>(a.x - 1);
        return;
    }
    u16 below = static_cast<u16>(a.y + 1);
    if (HasFloorCell(a.x, below, w)) return;

    // The cells around the column just left behind: westward it is measured
    // with the width of frame 0, whatever frame is shown.
    u16 behind, slopeBelow, edge;
    // Both branches pick the trailing side. Going west from x = 10 with frame 0 three wide, behind
    // is 13 and edge is 12; going east, behind is 9 and edge is 10.
    if (west) {
        u16 w0 = ActorFrameSize(a.sprite, 0).width;
        behind = static_cast<u16>(a.x + w0);
        edge = static_cast<u16>(a.x + w0 - 1);
    } else {
        behind = static_cast<u16>(a.x - 1);
        edge = a.x;
    }
    slopeBelow = static_cast<u16>(a.y + 2);
    // A descent needs two slope cells in a diagonal: one behind at y + 1 and one under the
    // trailing edge at y + 2.
    if ((CellAttribute(behind, below) & TILE_SLOPED) && (CellAttribute(edge, slopeBelow) & TILE_SLOPED)) {
        // Descending slope.
        u8 attr = CellAttribute(edge, below);
        if (attr & TILE_BLOCK_SOUTH) return;
        free = 1;
        // If the cell under the edge is itself sloped, the row stays as it is and the move still
        // stands.
        if (!(attr & TILE_SLOPED)) a.y = below;
        return;
    }
    // The actor stays over the gap at the same row, with the move recorded as free.
    if (a.edgeFree != 0) return;
    if (TestSpriteMove(west ? DIR4_WEST : DIR4_EAST, a.sprite, a.frame, a.x, below) != MOVE_FREE) return;
    if (CellAttribute(edge, below) & TILE_SLOPED) return;
    // A ledge: step back.
    a.x = west ? static_cast<u16>(a.x + 1) : static_cast<u16>(a.x - 1);
    // Reported like a blocked move, so StepActor returns false at a ledge too.
    free = 0;
}

// The index must be below MAX_ACTORS, since the slot is changed before AdjustActorMove checks it.
bool StepActor(u16 index, u16 dir) {
    Actor& a = actors[index];
    bool west = dir == DIR4_WEST;
    a.x = west ? static_cast<u16>(a.x - 1) : static_cast<u16>(a.x + 1);
    AdjustActorMove(index, dir);
    return (west ? a.westFree : a.eastFree) != 0;
}

// Advances before reading, so the first call after a reset uses entry 1: 12 + 1 = 13 plus the
// scroll and player positions. Entry 0 is reached only by wrapping from step 35.
u16 GameRand() {
    u16 step = static_cast<u16>(randStepCount + 1);
    if (step > RAND_TABLE_SIZE - 1) step = 0;
    randStepCount = step;
    return static_cast<u16>(randtable[step] + step + scrollX + scrollY + playerX + playerY);
}

void ResetActorGlobals() {
    for (Actor& a : actors) a = Actor{};
    numActors = 0;
    randStepCount = 0;
}

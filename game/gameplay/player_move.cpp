// The player's box test and MovePlayer: the order of its phases, slope
// sliding, walking and turning, the jump, the bounce, head bumps and the fall.
#include "game/engine/draw.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/timer.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/player.h"
#include "game/gameplay/player_phases.h"

static constexpr u16 SOUND_JUMP = 2;
static constexpr u16 SOUND_LAND = 3;
static constexpr u16 SOUND_CLING = 4;
static constexpr u16 SOUND_HEAD_BUMP = 5;

// Sloped and slippery, not blocking the way down.
static bool IsSlipperySlope(u8 attr) { return (attr & (TILE_SLOPED | TILE_SLIPPERY | TILE_BLOCK_SOUTH)) == (TILE_SLOPED | TILE_SLIPPERY); }

bool IsPlayerTopRow(u16 y) { return y == 2 || y == 3; }

bool IsCeilingInRow(u16 row) {
    for (u16 i = 0; i < 3; ++i)
        if (CellAttribute(U16(playerX + i), row) & TILE_BLOCK_NORTH) return true;
    return false;
}

// The wall test of column c for a box whose feet are in row y.
static u16 TestWall(u16 c, u16 y, u8 block) {
    canPlayerCling = CellAttribute(c, U16(y - 2)) & TILE_CLINGABLE;
    u8 feet = CellAttribute(c, y);
    if (feet & block) return MOVE_BLOCKED;
    if (feet & TILE_SLOPED) return (CellAttribute(c, U16(y - 1)) & block) ? MOVE_BLOCKED : MOVE_SLOPED;
    for (u16 i = 1; i <= 4; ++i)
        if (CellAttribute(c, U16(y - i)) & block) return MOVE_BLOCKED;
    return MOVE_FREE;
}

static u16 TestFloor(u16 x, u16 y) {
    // Kept: the shortcut looks at the global playerY, not y: a player whose
    // feet are on the map's last row drops out of it.
    if (playerY == U16(maxScrollY + 18)) return MOVE_FREE;
    u8 cells[3] = {CellAttribute(x, y), CellAttribute(U16(x + 1), y), CellAttribute(U16(x + 2), y)};
    u16 result = MOVE_FREE;
    if (IsSlipperySlope(cells[0])) {
        isPlayerSlidingEast = 1;
        if (IsSlipperySlope(cells[2])) isPlayerSlidingWest = 1;
        result = MOVE_SLOPED;
    } else {
        if (IsSlipperySlope(cells[2])) isPlayerSlidingWest = 1;
        for (u8 a : cells) {
            if (a & TILE_SLOPED) {
                result = MOVE_SLOPED;
                break;
            }
            if (a & TILE_BLOCK_SOUTH) {
                result = MOVE_BLOCKED;
                break;
            }
        }
    }
    if (result != MOVE_FREE) pounceStreak = 0;
    return result;
}

u16 TestPlayerMove(u16 dir, u16 x, u16 y) {
    isPlayerSlidingEast = 0;
    isPlayerSlidingWest = 0;
    switch (dir) {
    case DIR4_WEST:
        return TestWall(x, y, TILE_BLOCK_WEST);
    case DIR4_EAST:
        return TestWall(U16(x + 2), y, TILE_BLOCK_EAST);
    case DIR4_SOUTH:
        return TestFloor(x, y);
    default:
        // Kept: the top-of-map test reads the global playerY.
        if (IsPlayerTopRow(playerY)) return MOVE_BLOCKED;
        for (u16 i = 0; i < 3; ++i)
            if (CellAttribute(U16(x + i), U16(y - 4)) & TILE_BLOCK_NORTH) return MOVE_BLOCKED;
        return MOVE_FREE;
    }
}

static u16 TestGround() { return TestPlayerMove(DIR4_SOUTH, playerX, U16(playerY + 1)); }

// ---- Falling ----------------------------------------------------------------

static void Land(u16 y, bool sound) {
    if (sound) StartSound(SOUND_LAND);
    isPlayerFalling = 0;
    playerY = y;
    playerJumpStep = 0;
    cmdJumpLatch = cmdJump != 0 ? 1 : 0;
    playerFallTime = 1;
}

static void FallStep() {
    if (isPlayerRecoiling != 0) return;
    u16 y = playerY;
    u32 t = playerFallTime;
    if (TestGround() != MOVE_FREE) {
        Land(y, t != 0);
        return;
    }
    if (t == 0) {
        playerFallTime = 1;  // the hanging frame
        return;
    }
    if (t <= 3) {
        playerY = U16(y + 1);
        playerFallTime = t + 1;
        return;
    }
    u16 scrollBefore = scrollY;
    playerY = U16(y + 2);
    scrollY = U16(scrollY + 1);
    if (TestPlayerMove(DIR4_SOUTH, playerX, U16(y + 2)) == MOVE_FREE) {
        if (t < FALL_TIME_MAX) playerFallTime = t + 1;
    } else {
        Land(U16(y + 1), true);
        scrollY = scrollBefore;
    }
}

// Standing or walking: marks the player falling for one test, which lands
// at once (silently) when there is ground.
static void GroundTest() {
    isPlayerFalling = 1;
    playerFallTime = 0;
    FallStep();
}

// ---- Rising -------------------------------------------------------------------

static void HeadBump(bool bounceRunning) {
    if (playerJumpStep != 0 || bounceRunning) StartSound(SOUND_HEAD_BUMP);
    playerRecoilLeft = 0;
    isPlayerRecoiling = 0;
    u16 y = playerY;
    playerY = (IsPlayerTopRow(y) || IsCeilingInRow(U16(y - 3))) ? U16(y + 2) : U16(y + 1);
    isPlayerLongJumping = 0;
    playerJumpStep = static_cast<u8>(playerJumpStep + 1);
    isPlayerFalling = 1;
    playerFallTime = 0;
    if (cmdJump != 0) cmdJumpLatch = 1;
    FallStep();
}

static bool IsHeadBlocked() { return IsPlayerTopRow(playerY) || IsCeilingInRow(U16(playerY - 4)); }

// The end of a jump step k (also of a finished bounce, as k = 0).
static void EndJumpStep(u8 k) {
    playerJumpStep = static_cast<u8>(k + 1);
    if (k > 6) {
        isPlayerFalling = 1;
        playerFallTime = 0;
        if (cmdJump != 0) cmdJumpLatch = 1;
        FallStep();
    } else if (isPlayerFalling == 0) {
        // A held, unused press goes on rising next frame; a release ends the rise.
        if (cmdJump == 0 || cmdJumpLatch != 0) GroundTest();
    } else {
        if (cmdJump != 0) cmdJumpLatch = 1;
        FallStep();
    }
}

void PlayerJumpStep(bool addTable) {
    u8 k = playerJumpStep;
    // Mended: the table is read only within its 16 entries (the step counter
    // goes on counting in a long fall after a pending jump); past it, 0.
    if (addTable && k < JUMP_TABLE_SIZE) playerY = U16(playerY + jumptable[k]);
    if (k == 0 && (IsPlayerTopRow(playerY) || IsCeilingInRow(U16(playerY - 3)))) playerY = U16(playerY + 1);
    playerClingDir = 0;
    isPlayerSlidingEast = 0;
    isPlayerSlidingWest = 0;
    isPlayerRecoiling = 0;
    if (IsHeadBlocked()) {
        HeadBump(false);
        return;
    }
    if (k == 0) StartSound(SOUND_JUMP);
    EndJumpStep(k);
}

void PlayerBounceStep() {
    playerRecoilLeft = U16(playerRecoilLeft - 1);
    u16 r = playerRecoilLeft;
    if (r > 13) {
        playerRecoilLeft = U16(playerRecoilLeft - 1);
        playerY = U16(playerY - 1);
        if (IsHeadBlocked()) {
            HeadBump(true);
            return;
        }
        playerY = U16(playerY - 1);
    } else if (r >= 10) {
        playerY = U16(playerY - 1);
    } else if (r >= 2) {
        playerY = U16(playerY - 1);
        isPlayerLongJumping = 0;
    } else if (r == 1) {
        isPlayerLongJumping = 0;
    } else {
        playerJumpStep = 0;
        isPlayerRecoiling = 0;
        playerFallTime = 0;
        cmdJumpLatch = 1;
    }
    playerClingDir = 0;
    isPlayerSlidingEast = 0;
    isPlayerSlidingWest = 0;
    if (IsHeadBlocked()) {
        HeadBump(r >= 1);
        return;
    }
    if (r == 0) {
        EndJumpStep(0);
        return;
    }
    if (isPlayerFalling == 0) {
        if (!(cmdJump != 0 && cmdJumpLatch == 0)) {
            isPlayerFalling = 1;
            playerFallTime = 0;
        }
    } else if (cmdJump != 0) {
        cmdJumpLatch = 1;
    }
}

// ---- Sliding and walking -----------------------------------------------------------

static void SlideOnSlopes() {
    TestGround();
    if (isPlayerSlidingWest != 0 && isPlayerSlidingEast != 0) return;
    if (isPlayerSlidingWest != 0) {
        if (playerClingDir == 0) {
            playerX = U16(playerX - 1);
            if (TestGround() == MOVE_FREE) playerY = U16(playerY + 1);
        } else {
            TestGround();
        }
        if (U16(playerY - scrollY) > 14) scrollY = U16(scrollY + 1);
        if (U16(playerX - scrollX) <= 11 && scrollX > 0) scrollX = U16(scrollX - 1);
        playerClingDir = 0;
    }
    // As the last test left it: a slide west onto a slope slides back east.
    if (isPlayerSlidingEast != 0) {
        if (playerClingDir == 0) {
            playerX = U16(playerX + 1);
            if (TestGround() == MOVE_FREE) playerY = U16(playerY + 1);
        } else {
            TestGround();
        }
        if (U16(playerY - scrollY) > 14) scrollY = U16(scrollY + 1);
        if (U16(playerX - scrollX) > 23 && static_cast<i32>(scrollX) < static_cast<i32>(mapWidth) - 38)
            scrollX = U16(scrollX + 1);
        playerClingDir = 0;
    }
}

static void StartCling(u8 wall) {
    playerClingDir = wall;
    isPlayerRecoiling = 0;
    playerRecoilLeft = 0;
    StartSound(SOUND_CLING);
    playerJumpStep = 0;
    isPlayerFalling = 0;
    playerFallTime = 0;
    cmdJumpLatch = cmdJump != 0 ? 1 : 0;
}

static void Walk() {
    bool west = cmdWest != 0;
    if (west == (cmdEast != 0)) return;
    u16 south0 = TestGround();
    u16 dir = west ? DIR4_WEST : DIR4_EAST;
    i32 step = west ? -1 : 1;
    if (playerFaceDir == dir) playerX = U16(playerX + step);
    else playerFaceDir = dir;  // a turn costs the step
    playerBaseFrame = west ? PLAYER_BASE_WEST : PLAYER_BASE_EAST;

    bool climbed = false;
    bool atEdge;
    if (west) {
        // Mended: a step west from column 0 wraps to 65535; it gives column 1.
        atEdge = playerX == 0 || playerX == 0xFFFF;
        if (atEdge) playerX = 1;
    } else {
        // Kept: a turn east made this far east moves the player one column west.
        atEdge = playerX >= U16(mapWidth - 3);
        if (atEdge) playerX = U16(playerX - 1);
    }
    if (!atEdge) {
        u16 r = TestPlayerMove(dir, playerX, playerY);
        if (r == MOVE_BLOCKED) {
            playerX = U16(playerX - step);
            if (TestGround() == MOVE_FREE && canPlayerCling != 0) StartCling(static_cast<u8>(dir));
        } else if (r == MOVE_SLOPED) {
            playerY = U16(playerY - 1);
            climbed = true;
        }
    }
    if (!climbed && south0 == MOVE_SLOPED && TestGround() == MOVE_FREE) {
        playerY = U16(playerY + 1);  // down the slope instead of falling
        isPlayerFalling = 0;
    }
}

// Phase 7 for a player not clinging.
static void BounceJumpOrFall() {
    if (playerRecoilLeft != 0 && isPlayerRecoiling != 0) {
        PlayerBounceStep();
    } else if (playerRecoilLeft != 0) {
        PlayerJumpStep(true);
    } else if (cmdJump == 0) {
        if (isPlayerFalling != 0) FallStep();
        else GroundTest();
    } else if (isPlayerFalling != 0) {
        cmdJumpLatch = 1;
        FallStep();
    } else if (cmdJumpLatch == 0) {
        PlayerJumpStep(true);
    } else {
        GroundTest();
    }
}

void MovePlayer() {
    canPlayerCling = 0;
    if (playerDeadTime != 0 || activeTransporter != 0 || scooterMounted != 0 || playerDizzyLeft != 0 ||
        blockActionCmds != 0)
        return;
    movecount = U16(movecount + 1);

    if (isPlayerPushed != 0 && PlayerPushPhase()) return;

    bool slidDownWall = false;
    PlayerClingUpkeep(slidDownWall);
    if (playerClingDir == 0 && PlayerBombPhase()) {
        ScrollViewToPlayer(false);
        return;
    }
    SlideOnSlopes();
    if (playerClingDir == 0) Walk();
    if (playerClingDir != 0) PlayerClingBranch();
    else BounceJumpOrFall();
    if (!ChoosePlayerFrame(slidDownWall)) return;
    ScrollViewToPlayer(slidDownWall);
}

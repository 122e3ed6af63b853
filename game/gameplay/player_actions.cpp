// The player's forced push, clinging, bombs, frame choice with looking up and
// down, the view scroll, and the carry by platforms and fountains.
#include "game/engine/buffers.h"
#include "game/engine/draw.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/random.h"
#include "game/engine/status_bar.h"
#include "game/engine/timer.h"
#include "game/frontend/hints.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/player.h"
#include "game/gameplay/player_phases.h"

// Applies the player's forced movement, wall cling, bomb throws, pose and view scroll, one step
// per call. The routines share global state: they read the cmd flags and change playerX and
// playerY, the feet-row corner of a box three columns wide and five rows high, together with
// scrollX and scrollY. A push started by SetPlayerPush is advanced by PlayerPushPhase until time,
// a wall or a jump ends it. PlayerClingUpkeep reports a slide through slidDownWall, which
// ChoosePlayerFrame and ScrollViewToPlayer take so that the view can move an extra row.
static constexpr u16 SOUND_FOOTSTEP = 19;
static constexpr u16 SOUND_NO_BOMB = 28;
static constexpr u16 SOUND_BOMB_THROWN = 29;
static constexpr u16 ACTOR_BOMB_ARMED = 24;

// Probes the row below the feet without moving the player; anything but MOVE_FREE means there is
// something to stand on.
static u16 TestGround() { return TestPlayerMove(DIR4_SOUTH, playerX, U16(playerY + 1)); }

// The last row a box may stand on: the map's bottom row.
static u16 LastMapRow() { return U16(maxScrollY + 18); }

// ---- Push -------------------------------------------------------------------------

void SetPlayerPush(u16 dir, u16 maxTime, u16 speed, u16 forceFrame, u8 abortable, u16 blockable) {
    // The time restarts at 0, so a new push replaces a running one in full. With maxTime 5 and
    // speed 2, as the monument uses, an unhindered push covers ten cells: the fifth call of
    // PlayerPushPhase still makes its two steps before it ends the push.
    playerPushTime = 0;
    queuePlayerDizzy = 0;
    playerDizzyLeft = 0;
    isPlayerPushAbortable = abortable;
    playerPushDir = dir;
    playerPushMaxTime = maxTime;
    playerPushSpeed = speed;
    playerPushForceFrame = forceFrame;
    isPlayerPushed = 1;
    scooterMounted = 0;
    isPlayerPushBlockable = blockable;
    // A bounce in progress is dropped, or it would resume with its remaining height after the
    // push.
    isPlayerRecoiling = 0;
    playerRecoilLeft = 0;
}

// Ends a push by starting a fresh fall, with playerFallTime at 0 so that earlier falling does not
// count towards the long-fall frames. isPlayerPushBlockable keeps its value, as SetPlayerPush
// writes it for each new push.
void ClearPlayerPush() {
    isPlayerPushed = 0;
    playerPushDir = 0;
    playerPushMaxTime = 0;
    playerPushTime = 0;
    playerPushSpeed = 0;
    playerPushForceFrame = 0;
    isPlayerRecoiling = 0;
    playerRecoilLeft = 0;
    isPlayerPushAbortable = 0;
    isPlayerFalling = 1;
    playerFallTime = 0;
}

// Whether the box at the player's place enters a wall, floor, ceiling or slope.
static bool IsPushBlocked() {
    // Both sides are tested at the place already entered, whatever the push direction.
    if (TestPlayerMove(DIR4_WEST, playerX, playerY) != MOVE_FREE) return true;
    if (TestPlayerMove(DIR4_EAST, playerX, playerY) != MOVE_FREE) return true;
    isPlayerSlidingEast = 0;
    isPlayerSlidingWest = 0;
    if (IsPlayerTopRow(playerY) || IsCeilingInRow(U16(playerY - 4))) return true;
    // This tests playerY itself, not the row below as TestGround does, so feet resting on a floor
    // do not block the push; feet inside it do.
    return TestPlayerMove(DIR4_SOUTH, playerX, playerY) != MOVE_FREE;
}

// Answers true while the push goes on after this call, and false once it was cancelled by a jump,
// blocked or has run out of time.
bool PlayerPushPhase() {
    if (cmdJump != 0 && isPlayerPushAbortable != 0) {
        isPlayerPushed = 0;  // the other push fields keep their values
        return false;
    }
    // Mended: a direction past the table's end does not move.
    i32 dx = 0, dy = 0;
    if (playerPushDir < DIR8_COUNT) {
        dx = dir8X[playerPushDir];
        dy = dir8Y[playerPushDir];
    }
    // The push moves one cell at a time and a blockable one is tested after each, so a speed above
    // 1 cannot carry the box through a thin wall. Steps made before the blocked one stay.
    for (u16 s = 0; s < playerPushSpeed; ++s) {
        u16 yBefore = playerY;
        i32 stepY = dy;
        if (isPlayerPushBlockable == 0) {
            // Mended: an unblockable push keeps the box inside the map (feet
            // on rows 4 to the last); the view does not follow a step not taken.
            i32 y = playerY + stepY;
            if (y < 4 || y > LastMapRow()) stepY = 0;
        }
        // Keeps playerX from 1 to mapWidth - 3, since the box also fills the two columns to its
        // right; on a map 64 columns wide the last place is 61.
        if (playerX + dx > 0 && playerX + dx + 2 < mapWidth) playerX = U16(playerX + dx);
        playerY = U16(playerY + stepY);
        // Mended: the sideways limit is signed, so a map narrower than 38
        // columns never scrolls sideways.
        if (scrollX + dx > 0 && scrollX + dx < static_cast<i32>(mapWidth) - 37) scrollX = U16(scrollX + dx);
        // The view moves only if it ends on row 3 or below, so a push upwards leaves it at 3, and
        // one downwards does not move a view still at row 0 or 1.
        if (scrollY + stepY > 2) scrollY = U16(scrollY + stepY);
        if (isPlayerPushBlockable != 0 && IsPushBlocked()) {
            // Kept: the step is taken back by the full step, also where the
            // map edge or the view limit had held a coordinate.
            playerX = U16(playerX - dx);
            scrollX = U16(scrollX - dx);
            scrollY = U16(scrollY - stepY);
            playerY = yBefore;
            ClearPlayerPush();
            return false;
        }
    }
    playerPushTime = U16(playerPushTime + 1);
    if (playerPushTime >= playerPushMaxTime) {
        ClearPlayerPush();
        return false;
    }
    playerClingDir = 0;
    return true;
}

// ---- Clinging ------------------------------------------------------------------

static u16 ClingWallColumn() { return playerClingDir == DIR4_WEST ? U16(playerX - 1) : U16(playerX + 3); }

// Checks the wall again and lets a slippery one pull the player down a row. slidDownWall is only
// ever set here, never cleared, so the caller must start it as false.
void PlayerClingUpkeep(bool& slidDownWall) {
    if (playerClingDir == 0) return;
    // The grip is judged by one cell: the column just outside the box, at the middle of its five
    // rows.
    u8 wall = CellAttribute(ClingWallColumn(), U16(playerY - 2));
    if ((wall & TILE_CLINGABLE) == 0) {
        playerClingDir = 0;
        return;
    }
    if ((wall & TILE_SLIPPERY) == 0) return;
    if (TestGround() != MOVE_FREE) {
        playerClingDir = 0;  // standing on ground
        return;
    }
    playerY = U16(playerY + 1);
    // The player is now one row lower, so another wall cell counts. A cell that is slippery but
    // not clingable still holds here; the first test of the next call lets go.
    wall = CellAttribute(ClingWallColumn(), U16(playerY - 2));
    if ((wall & (TILE_SLIPPERY | TILE_CLINGABLE)) == 0) playerClingDir = 0;
    else slidDownWall = true;
}

// Jumps off or along the wall. With both directions held the one towards the wall wins, being
// tested first; only the direction away turns the player round.
static void ClingJump() {
    bool towardsWall = playerClingDir == DIR4_WEST ? cmdWest != 0 : cmdEast != 0;
    if (towardsWall) {
        PlayerJumpStep(true);
        return;
    }
    bool away = playerClingDir == DIR4_WEST ? cmdEast != 0 : cmdWest != 0;
    if (away) playerBaseFrame = playerClingDir == DIR4_WEST ? PLAYER_BASE_EAST : PLAYER_BASE_WEST;
    PlayerJumpStep(false);
}

// A bounce or jump with height left goes on without a new press. Otherwise a jump needs the latch
// open, and the latch opens only when the key is seen released, so holding jump does not start
// another.
void PlayerClingBranch() {
    if (playerRecoilLeft != 0) {
        if (isPlayerRecoiling != 0) PlayerBounceStep();
        else ClingJump();
    } else if (cmdJump != 0 && cmdJumpLatch == 0) {
        ClingJump();
    } else if (cmdJump == 0) {
        cmdJumpLatch = 0;
    }
}

// ---- Bombs -------------------------------------------------------------------

static void ShowBombHintOnce() {
    // Picking up a bomb sets the same flag, so a player who has once found a bomb is not shown
    // this hint.
    sawBombHint = 1;
    ShowBombHint();
}

// Turns a held key into a single press: held for three calls it answers true, false, false, and a
// call with the key up opens the latch again. The caller owns the latch.
bool TakeBombPress(u16& latch) {
    if (cmdBomb == 0) {
        latch = 0;
        return false;
    }
    if (latch != 0) {
        cmdBomb = 0;  // one bomb per press
        return false;
    }
    latch = 1;
    return true;
}

void ThrowBomb(bool mayShowHint) {
    const u16 row = U16(playerY - 2);
    const bool west = playerBaseFrame == PLAYER_BASE_WEST;
    // Mended: from column 0 or 1 the cells tested west of the map read as
    // open air, not as the last cells of the row above.
    const bool blocked = west ? (CellAttribute(U16(playerX - 1), row) & TILE_BLOCK_WEST) ||
                                    (CellAttribute(U16(playerX - 2), row) & TILE_BLOCK_WEST)
                              : (CellAttribute(U16(playerX + 3), row) & TILE_BLOCK_EAST) ||
                                    (CellAttribute(U16(playerX + 4), row) & TILE_BLOCK_EAST);
    if (playerBombs != 0 && !blocked) {
        // The bomb starts in the two columns just tested: playerX - 2 is the western one of the
        // west pair, playerX + 3 the western one of the east pair.
        NewActor(ACTOR_BOMB_ARMED, west ? U16(playerX - 2) : U16(playerX + 3), row);
        // The bomb is used up even when the actor table had no room for it.
        playerBombs = U16(playerBombs - 1);
        UpdateBombs();
        StartSound(SOUND_BOMB_THROWN);
        return;
    }
    // A throw stopped by a wall with bombs in hand skips the hint and only makes the sound.
    if (mayShowHint && playerBombs == 0 && sawBombHint == 0) {
        ShowBombHintOnce();
        if (west) return;  // facing west the hint comes without the sound
    }
    StartSound(SOUND_NO_BOMB);
}

// Answers true when the throwing pose takes this frame. In the air, or as a jump starts, the bomb
// is still thrown but the answer is false and the pose is left alone.
bool PlayerBombPhase() {
    if (!TakeBombPress(bombcooldown)) return false;
    ThrowBomb(true);
    bool startingJump = cmdJump != 0 && cmdJumpLatch == 0;
    if (playerJumpStep != 0 || isPlayerFalling != 0 || startingJump) return false;
    // The turn follows ThrowBomb, so the bomb leaves by the old facing even when the opposite
    // direction is held.
    if (cmdWest != 0) {
        playerFaceDir = DIR4_WEST;
        playerBaseFrame = PLAYER_BASE_WEST;
    } else if (cmdEast != 0) {
        playerFaceDir = DIR4_EAST;
        playerBaseFrame = PLAYER_BASE_EAST;
    }
    idlecount = 0;
    playerFrame = PLAYER_FRAME_THROW;
    return true;
}

// ---- Frame choice and looking ------------------------------------------------

static u16 BounceFrame() {
    // The last two steps of a bounce already show the fall.
    if (playerRecoilLeft <= 2) return PLAYER_FRAME_FALL;
    return isPlayerLongJumping != 0 ? PLAYER_FRAME_LONG_BOUNCE : PLAYER_FRAME_RISE;
}

// The long-fall frames by playerFallTime, else `otherwise`.
static u16 LongFallFrame(u16 otherwise) {
    if (playerFallTime >= 10 && playerFallTime < FALL_TIME_MAX) return PLAYER_FRAME_LONG_FALL;
    if (playerFallTime == FALL_TIME_MAX) {
        // Choosing this frame also queues the dizziness, so call this function only for a frame
        // that will be shown.
        queuePlayerDizzy = 1;
        return PLAYER_FRAME_LONG_FALL_END;
    }
    return otherwise;
}

static void Look(bool slidDownWall) {
    idlecount = 0;
    bool clinging = playerClingDir != 0;
    if (cmdNorth != 0 && isPlayerNearTransporter == 0 && isPlayerNearHintGlobe == 0) {
        // Looking up stops once the feet are 17 rows below the view's top. After a slide the next
        // line moves the view down again, following the player.
        if (scrollY > 0 && U16(playerY - scrollY) <= 16) scrollY = U16(scrollY - 1);
        if (slidDownWall) scrollY = U16(scrollY + 1);
        playerFrame = clinging ? PLAYER_FRAME_CLING_LOOK_UP : PLAYER_FRAME_LOOK_UP;
    } else if (cmdSouth != 0) {
        u16 before = scrollY;
        // Looking down stops with the feet three rows below the view's top: with playerY 20,
        // scrollY goes from 16 to 17 and stays. A sliding player gets a second row if that limit
        // still allows it.
        if (U16(scrollY + 3) < playerY) {
            scrollY = U16(scrollY + 1);
            bool sliding = isPlayerSlidingEast != 0 || isPlayerSlidingWest != 0 || slidDownWall;
            if (sliding && U16(before + 4) < playerY) scrollY = U16(before + 2);
        }
        playerFrame = clinging ? PLAYER_FRAME_CLING_LOOK_DOWN : PLAYER_FRAME_LOOK_DOWN;
    }
}

// The idle cycle of a player standing still: frame and blink test by the
// count of standing frames before this one.
static void StandingFrame() {
    // Drawn before any branch, so each call uses exactly one random number whichever frame is
    // chosen.
    u16 r = Rand15();
    playerFrame = PLAYER_FRAME_STAND;
    bool blink = true;
    // ChoosePlayerFrame comes here only when west and east are equal, so this means both are held.
    if (cmdWest != 0 || cmdEast != 0) {
        idlecount = 0;
    } else {
        // Counts 100 to 108 look up, 139 to 148 look down, 179 to 183 run through frames 19, 20,
        // 21, 20, 19, and 184 starts over.
        u16 c = idlecount;
        idlecount = U16(idlecount + 1);
        if (c >= 100 && c <= 108) {
            playerFrame = PLAYER_FRAME_LOOK_UP;
            blink = false;
        } else if (c >= 139 && c <= 148) {
            playerFrame = PLAYER_FRAME_LOOK_DOWN;
            blink = false;
        } else if (c == 179 || c == 183) {
            playerFrame = 19;
        } else if (c == 180 || c == 182) {
            playerFrame = 20;
        } else if (c == 181) {
            playerFrame = 21;
        } else if (c >= 184) {
            idlecount = 0;
        }
    }
    // Two remainders out of fifty blink, and a blink may also replace frames 19 to 21.
    if (blink && (r % 50 == 0 || r % 50 == 31)) playerFrame = PLAYER_FRAME_BLINK;
}

// Answers false only when Look chose the frame and handled the view itself. The order of the tests
// is the priority: clinging, falling, jumping, bouncing, walking, standing.
bool ChoosePlayerFrame(bool slidDownWall) {
    bool west = cmdWest != 0, east = cmdEast != 0;
    bool clinging = playerClingDir != 0;
    bool bouncing = isPlayerRecoiling != 0;
    if ((cmdNorth != 0 || cmdSouth != 0) && !west) {
        if (east) {
            if (clinging) {
                playerFrame = playerClingDir == DIR4_WEST ? PLAYER_FRAME_CLING_AWAY : PLAYER_FRAME_CLING;
                idlecount = 0;
                return true;
            }
        } else if (isPlayerFalling != 0 || cmdJump != 0) {
            if (clinging) {
                playerFrame = PLAYER_FRAME_CLING;
                idlecount = 0;
                return true;
            }
        } else {
            Look(slidDownWall);
            return false;
        }
    }
    if (clinging) {
        bool away = playerClingDir == DIR4_WEST ? east : west;
        playerFrame = away ? PLAYER_FRAME_CLING_AWAY : PLAYER_FRAME_CLING;
    } else if (isPlayerFalling != 0) {
        playerFrame = bouncing ? BounceFrame() : LongFallFrame(PLAYER_FRAME_FALL);
    } else if (playerJumpStep > 6) {
        playerFrame = bouncing ? LongFallFrame(PLAYER_FRAME_RISE) : PLAYER_FRAME_FALL;
    } else if (cmdJump != 0 && cmdJumpLatch == 0) {
        playerFrame = bouncing ? BounceFrame() : PLAYER_FRAME_RISE;
    } else if (bouncing) {
        playerFrame = BounceFrame();
    } else if (west != east) {
        // The walk advances on odd movecount only, with a footstep on leaving frames 1 and 3.
        // Frame 3 becomes 4 and wraps to 0, as does a higher frame left by another pose.
        if (movecount & 1) {
            if (playerFrame & 1) StartSound(SOUND_FOOTSTEP);
            playerFrame = U16(playerFrame + 1);
        }
        if (playerFrame > 3) playerFrame = 0;
    } else {
        StandingFrame();  // keeps its own count
        return true;
    }
    idlecount = 0;
    return true;
}

// ---- View --------------------------------------------------------------------

static bool MayScrollEast() { return static_cast<i32>(scrollX) < static_cast<i32>(mapWidth) - 38; }

// Pulls the view one step towards keeping the feet 7 to 14 rows below its top and playerX 12 to 23
// columns from its left edge. A distance of 15 rows scrolls down one, to 14.
void ScrollViewToPlayer(bool slidDownWall) {
    bool skipUp = false;
    if (U16(playerY - scrollY) >= 15) {
        scrollY = U16(scrollY + 1);
        if (slidDownWall && U16(playerY - scrollY) >= 15) {
            scrollY = U16(scrollY + 1);
            skipUp = true;
        }
    }
    if (!skipUp) {
        // A bounce with more than ten steps left may lift the view two rows; the distance is
        // tested again before the second.
        int times = playerRecoilLeft > 10 ? 2 : 1;
        for (int i = 0; i < times; ++i)
            if (U16(playerY - scrollY) <= 6 && scrollY > 0) scrollY = U16(scrollY - 1);
    }
    if (U16(playerX - scrollX) >= 24) {
        // Maps 32 columns wide never scroll sideways.
        if (MayScrollEast() && mapYPower > 5) scrollX = U16(scrollX + 1);
    } else if (U16(playerX - scrollX) <= 11 && scrollX > 0) {
        scrollX = U16(scrollX - 1);
    }
}

// ---- Platforms and fountains ---------------------------------------------------

void (*movePlayerPlatformTrace)(u16, u16, u16, u16) = nullptr;

// Carries the player along with something moving underneath. Only columns are compared here, so
// the caller must settle that the feet are at the right height; no walls are tested on the way.
void MovePlayerPlatform(u16 left, u16 right, u16 dirXIndex, u16 dirYIndex) {
    if (movePlayerPlatformTrace != nullptr) movePlayerPlatformTrace(left, right, dirXIndex, dirYIndex);
    if (scooterMounted != 0) return;
    if (playerClingDir != 0 && TestGround() != MOVE_FREE) playerClingDir = 0;
    SpriteFrameInfo frame0;
    LookUpSpriteFrame(playerInfoData, playerInfoDataSize, 0, 0, frame0);
    // The last column of the box. Either edge within left to right is enough, so a player hanging
    // over the side is still carried.
    u16 rightColumn = U16(playerX + frame0.width - 1);
    bool onIt = (playerX >= left && playerX <= right) || (rightColumn >= left && rightColumn <= right);
    if (!onIt) return;
    // Directions past the tables' end do not move.
    i32 dx = dirXIndex < DIR8_COUNT ? dir8X[dirXIndex] : 0;
    i32 dy = dirYIndex < DIR8_COUNT ? dir8Y[dirYIndex] : 0;
    playerX = U16(playerX + dx);
    playerY = U16(playerY + dy);

    bool sideways = cmdWest != 0 || cmdEast != 0;
    if (cmdNorth != 0 && !sideways && scrollY > 0 && U16(playerY - scrollY) <= 16) scrollY = U16(scrollY - 1);
    if (cmdSouth != 0 && !sideways &&
        (U16(scrollY + 4) < playerY || (dy == 1 && U16(scrollY + 3) < playerY)))
        scrollY = U16(scrollY + 1);
    // Applies after the look keys, with wider limits than ScrollViewToPlayer so that a view moved
    // by looking is not pulled straight back.
    if (U16(playerY - scrollY) > 17) scrollY = U16(scrollY + 1);
    else if (U16(playerY - scrollY) <= 2) scrollY = U16(scrollY - 1);

    // Mended: the sideways limit is signed, as in the view scroll.
    if (U16(playerX - scrollX) > 23 && MayScrollEast()) scrollX = U16(scrollX + 1);
    else if (U16(playerX - scrollX) <= 11 && scrollX > 0) scrollX = U16(scrollX - 1);

    // Vertical travel may add one more row: carried down with the feet 16 rows below the view's
    // top, the view follows to 15.
    if (dy == 1 && U16(playerY - scrollY) > 14) scrollY = U16(scrollY + 1);
    else if (dy == -1 && U16(playerY - scrollY) <= 2) scrollY = U16(scrollY - 1);
}

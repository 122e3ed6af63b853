// The player's forced push, bombs, clinging (the wall slide and the jump off
// a wall), the frame choice with the idle cycle and looking, the view scroll
// and the carry by platforms, on small maps.
#include "game/gameplay/player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/status_bar.h"
#include "game/frontend/hints.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/player_phases.h"
#include "tests/support/gameplay/gameplay_kit.h"

namespace {

// Side walls without the south flag: they stop a player coming from either side but are not floors
// to stand on.
constexpr u8 WALLS = TILE_BLOCK_WEST | TILE_BLOCK_EAST;
// 'C' and 'I' differ in the slippery flag alone, which decides whether a clinging player stays put
// or slides. The tile value 88 of '|' is the one the tests later plant by hand with SetMapTile
// when they need a plain wall.
const std::vector<MapLegendEntry> kLegend = {
    {'_', 80, TILE_BLOCK_SOUTH},
    {'|', 88, WALLS},
    {'C', 96, WALLS | TILE_CLINGABLE},
    {'I', 104, WALLS | TILE_CLINGABLE | TILE_SLIPPERY},
};

class PlayerActionsTest : public ::testing::Test {
protected:
    // The player's sprite is 5 rows high and 3 columns wide, which explains many expected numbers
    // below: at x = 20 it covers columns 20 to 22, and with the head on row 0 the feet are on row
    // 4. Sprite 24 is the bomb, 2 by 2, so a bomb thrown west from x = 20 starts at x = 18.
    void SetUp() override {
        kit.PlayerFrame(0, 5, 3);
        kit.ActorSprite(24, 2, 2);
        kit.InstallSprites();
    }
    // Puts the view so that the player is 15 columns and 10 rows into it, or at 0 near the west
    // and top edges, where the unsigned subtraction would wrap. For x = 20, y = 19 this gives
    // scrollX = 5 and scrollY = 9. There is no clamp towards the east, so tests that care about
    // that edge set scrollX themselves.
    void Start(const std::vector<std::string>& rows, u16 x, u16 y, u16 width = 64) {
        kit.Map(rows, kLegend, width);
        kit.PlacePlayer(x, y);
        scrollX = x > 15 ? static_cast<u16>(x - 15) : 0;
        scrollY = y > 10 ? static_cast<u16>(y - 10) : 0;
    }
    // Floor on row 20, the player standing on it at column x.
    void StartStanding(u16 x) {
        // The floor string is 64 long because Start is called with its default width. One frame
        // without commands runs before the test proper, and clearing the traces afterwards keeps
        // that frame's sounds out of later exact comparisons.
        auto rows = OpenRows(40);
        rows[20] = std::string(64, '_');
        Start(rows, x, 19);
        kit.Step();
        kit.ClearTraces();
    }
    GameplayKit kit;
};

// ---- Push ---------------------------------------------------------------------

struct PushCase {
    const char* name;
    u16 width;
    int wallColumn;  // a wall from row 0 to 200, -1 none
    // The feet are on row y and the leftmost column is x.
    u16 x, y;
    u16 dir, speed, maxTime, blockable;
    int frames;
    u16 x2, y2;       // after `frames` frames
    // Expected isPlayerPushed at the end. When it is 0 the test also checks that the player has
    // begun to fall and that the forced frame is cleared.
    u16 pushed;
    int scrollX2;     // -1: not checked
    // These come last and have defaults so that most rows of the table can leave them out.
    int scrollX0 = -1, scrollY0 = -1, scrollY2 = -1;  // -1: the usual start, not checked
};

// Speed is the number of one-cell steps a frame and maxTime the number of frames. In the first
// case 10 frames of 2 steps move the player 20 cells both ways, from 20, 100 to 40, 80, and the
// push is over. In the second, x stops at 61 because 61 + 3 is the map's width, while y still
// makes its 20 steps. With the wall on column 26, the fourth step would put the right column on
// it, so x ends at 23.
TEST_F(PlayerActionsTest, PushTable) {
    const PushCase cases[] = {
        {"north-east, speed 2, 10 frames", 128, -1, 20, 100, 2, 2, 10, 0, 10, 40, 80, 0, -1},
        {"north-east into the east edge: x stops, y does not", 64, -1, 50, 100, 2, 2, 10, 0, 10, 61, 80, 0, -1},
        {"blockable into a wall at once: put back", 64, 23, 20, 100, 3, 2, 10, 1, 1, 20, 100, 0, -1},
        {"blockable, the wall after four steps", 64, 26, 20, 100, 3, 2, 10, 1, 2, 23, 100, 0, -1},
        {"unblockable passes walls", 64, 23, 20, 100, 3, 1, 5, 0, 4, 24, 100, 1, -1},
        {"speed 0 holds in place", 64, -1, 20, 100, 3, 0, 5, 0, 4, 20, 100, 1, -1},
        {"direction past the table does not move", 64, -1, 20, 100, 9, 2, 5, 0, 4, 20, 100, 1, -1},
        {"unblockable north stops with the head on row 0", 64, -1, 20, 8, 1, 2, 10, 0, 4, 20, 4, 1, -1},
        {"unblockable south stops on the last row", 64, -1, 20, 508, 5, 2, 10, 0, 4, 20, 511, 1, -1},
        {"the view follows east", 64, -1, 20, 100, 3, 1, 5, 0, 3, 23, 100, 1, 8},
        {"a 32-wide map never scrolls sideways", 32, -1, 10, 100, 3, 1, 5, 0, 3, 13, 100, 1, 0},
        {"the view stops at column 1 going west", 64, -1, 20, 100, 7, 1, 5, 0, 3, 17, 100, 1, 1, 3},
        {"the view stops 37 columns short of the east end", 64, -1, 40, 100, 3, 1, 5, 0, 3, 43, 100, 1, 26, 24},
        {"the view stops at row 3 going north", 64, -1, 20, 20, 1, 1, 5, 0, 3, 20, 17, 1, -1, -1, 5, 3},
    };
    for (const auto& c : cases) {
        // Keeps the map within 32768 cells and at most 600 rows: 256 rows at width 128, 512 at
        // width 64, 600 at width 32. The 512 rows matter to the southward case, whose last row is
        // 511. The smallest height, 256, still has room for the 200-row wall.
        auto rows = OpenRows(32768 / c.width > 600 ? 600 : 32768 / c.width, c.width);
        if (c.wallColumn >= 0)
            for (int r = 0; r < 200; ++r) rows[r][c.wallColumn] = '|';
        Start(rows, c.x, c.y, c.width);
        // Replaces the view column that Start chose, so that scrollX2 can be read against a fixed
        // 5: three steps east give 8. The cases about the view's limits then set their own start a
        // few cells from the limit, such as 3 going west, where three steps end at 1 and not 0.
        scrollX = c.width == 32 ? 0 : 5;
        if (c.scrollX0 >= 0) scrollX = static_cast<u16>(c.scrollX0);
        if (c.scrollY0 >= 0) scrollY = static_cast<u16>(c.scrollY0);
        // The time goes before the speed here, the reverse of the order in PushCase. The 17 is the
        // forced frame and the 0 after it makes the push not abortable.
        SetPlayerPush(c.dir, c.maxTime, c.speed, 17, 0, c.blockable);
        for (int f = 0; f < c.frames; ++f) kit.Step();
        EXPECT_EQ(playerX, c.x2) << c.name;
        EXPECT_EQ(playerY, c.y2) << c.name;
        EXPECT_EQ(isPlayerPushed, c.pushed) << c.name;
        if (c.pushed == 0) {
            EXPECT_EQ(isPlayerFalling, 1) << c.name;  // falls from where the push left it
            EXPECT_EQ(playerPushForceFrame, 0) << c.name;
        }
        if (c.scrollX2 >= 0) {
            EXPECT_EQ(scrollX, c.scrollX2) << c.name;
        }
        if (c.scrollY2 >= 0) {
            EXPECT_EQ(scrollY, c.scrollY2) << c.name;
        }
    }
}

// Each field is first given a value other than zero, so the zeros afterwards must come from
// SetPlayerPush itself. The leftover playerPushTime of 7 matters because a new push has to count
// its time from the start.
TEST_F(PlayerActionsTest, SetPlayerPushTakesThePlayerOffTheScooterAndOutOfABounce) {
    StartStanding(20);
    scooterMounted = 1;
    queuePlayerDizzy = 1;
    playerDizzyLeft = 3;
    isPlayerRecoiling = 1;
    playerRecoilLeft = 9;
    playerPushTime = 7;
    SetPlayerPush(7, 5, 2, 40, 1, 1);
    EXPECT_EQ(scooterMounted, 0);
    // One sum stands for five checks: a failure shows the total, not which field was left set.
    EXPECT_EQ(queuePlayerDizzy + playerDizzyLeft + isPlayerRecoiling + playerRecoilLeft + playerPushTime, 0);
    EXPECT_EQ(isPlayerPushed, 1);
    EXPECT_EQ(playerPushForceFrame, 40);
    EXPECT_EQ(isPlayerPushAbortable, 1);
    EXPECT_EQ(isPlayerPushBlockable, 1);
}

// The first frame moves the player from 20 to 21 and brings the push time to 1. In the second, the
// jump ends the push before it can take another step, so x stays 21 and the time stays 1, while
// the same frame makes the first jump step of two rows, from 19 to 17.
TEST_F(PlayerActionsTest, AnAbortablePushEndsOnAJumpKeepingItsFields) {
    StartStanding(20);
    SetPlayerPush(3, 5, 1, 17, 1, 0);
    kit.Step();
    EXPECT_EQ(playerX, 21);
    kit.Step({.jump = 1});
    EXPECT_EQ(isPlayerPushed, 0);
    EXPECT_EQ(playerPushDir, 3);
    EXPECT_EQ(playerPushTime, 1);
    EXPECT_EQ(playerX, 21);
    EXPECT_EQ(playerY, 17);  // the frame went on: a jump
    // Not abortable: the jump command does not end it.
    StartStanding(20);
    // The same push with the abortable argument 0: two frames with the jump held give two steps
    // east, to 22, and no rise.
    SetPlayerPush(3, 5, 1, 17, 0, 0);
    kit.Step({.jump = 1});
    kit.Step({.jump = 1});
    EXPECT_EQ(isPlayerPushed, 1);
    EXPECT_EQ(playerX, 22);
    EXPECT_EQ(playerY, 19);
}

// ---- Bombs ------------------------------------------------------------------------

struct BombCase {
    const char* name;
    bool west;
    u16 bombs;
    // Counted from the player's near edge: facing west from x = 20 these are columns 19 and 18,
    // facing east 23 and 24, the two columns a bomb would fill.
    int wallAt;  // 0 none, 1 or 2 columns ahead of the box
    // The value of sawBombHint before the frame. With no bombs left, 0 brings up the hint and sets
    // the flag.
    u16 saw;
    // Makes the actor table look full, so that no bomb can be created though the player has some.
    bool fullTable;
    int thrownX;  // -1 none
    // Compared as a whole, so order and number count. In this table 29 goes with a bomb used up,
    // 28 with a refused throw and 2 with a jump.
    std::vector<u16> sounds;
    bool jump = false;  // the jump pressed in the same frame
};

// Facing west and east are listed apart because they differ on the first try without bombs: west
// gives the hint in silence, east gives the hint and sound 28. Code that treats both sides alike
// would fail one of the two rows.
TEST_F(PlayerActionsTest, BombTable) {
    const BombCase cases[] = {
        {"west", true, 3, 0, 1, false, 18, {29}},
        {"west, wall one column away", true, 3, 1, 1, false, -1, {28}},
        {"west, wall two columns away", true, 3, 2, 1, false, -1, {28}},
        {"west, no bombs, first time: the hint, silent", true, 0, 0, 0, false, -1, {}},
        {"west, no bombs after the hint", true, 0, 0, 1, false, -1, {28}},
        {"east", false, 3, 0, 0, false, 23, {29}},
        {"east, wall one column away", false, 3, 1, 1, false, -1, {28}},
        {"east, wall two columns away", false, 3, 2, 1, false, -1, {28}},
        {"east, no bombs, first time: the hint and the sound", false, 0, 0, 0, false, -1, {28}},
        {"east, no bombs after the hint", false, 0, 0, 1, false, -1, {28}},
        {"east, full actor table: used up all the same", false, 3, 0, 1, true, -1, {29}},
        {"east with the jump pressed too: thrown, and the jump goes on", false, 3, 0, 1, false, 23, {29, 2}, true},
    };
    // Static because the lambda below has no captures and so cannot use an ordinary local. The
    // count is set back to 0 for each case.
    static int bombHints;
    showBombHintTrace = [] { ++bombHints; };
    for (const auto& c : cases) {
        // Empties the actor table, so that a bomb thrown in this case is actors[0] and the 408
        // left by the full-table case does not carry over.
        ResetActorGlobals();
        StartStanding(20);
        bombHints = 0;
        if (c.wallAt != 0) {
            u16 column = c.west ? static_cast<u16>(20 - c.wallAt) : static_cast<u16>(22 + c.wallAt);
            // Row 17 is two rows above the feet on row 19, the row where the bomb appears and
            // where the way ahead is checked.
            SetMapTile(88, column, 17);
        }
        // Done after StartStanding, which places the player afresh. The east cases set nothing and
        // rely on the facing that this placement gives.
        if (c.west) {
            playerFaceDir = DIR4_WEST;
            playerBaseFrame = PLAYER_BASE_WEST;
        }
        playerBombs = c.bombs;
        sawBombHint = c.saw;
        // Only the count is changed; the 408 entries are not filled in. The expected result is
        // that the bomb is spent and sound 29 plays, but the count of actors stays as it was.
        if (c.fullTable) numActors = 408;
        u16 actorsBefore = numActors;
        kit.Step({.jump = c.jump, .bomb = 1});
        EXPECT_EQ(kit.sounds(), c.sounds) << c.name;
        EXPECT_EQ(sawBombHint, c.bombs == 0 ? 1 : c.saw) << c.name;
        EXPECT_EQ(bombHints, c.bombs == 0 && c.saw == 0 ? 1 : 0) << c.name;
        // A bomb is spent when it was thrown and also when the table had no room for it. A wall
        // ahead leaves the count alone.
        bool used = c.thrownX >= 0 || c.fullTable;
        EXPECT_EQ(playerBombs, used ? c.bombs - 1 : c.bombs) << c.name;
        if (c.thrownX >= 0) {
            ASSERT_EQ(numActors, 1) << c.name;
            EXPECT_EQ(actors[0].sprite, 24) << c.name;
            EXPECT_EQ(actors[0].x, c.thrownX) << c.name;
            EXPECT_EQ(actors[0].y, 17) << c.name;
        } else {
            EXPECT_EQ(numActors, actorsBefore) << c.name;
        }
        // A jump in the same frame keeps the player from taking the throwing pose: the first jump
        // step goes two rows up, from 19 to 17, with the rising frame, so the pose checks below do
        // not apply.
        if (c.jump) {
            // No pose: the player rises.
            EXPECT_EQ(playerY, 17) << c.name;
            EXPECT_EQ(playerFrame, PLAYER_FRAME_RISE) << c.name;
            continue;
        }
        // The throwing pose whether or not a bomb left the hand.
        EXPECT_EQ(playerFrame, PLAYER_FRAME_THROW) << c.name;
        EXPECT_EQ(playerFaceDir, c.west ? DIR4_WEST : DIR4_EAST) << c.name;
    }
}

TEST_F(PlayerActionsTest, BombChecksPastTheMapEdgesAreOpenAir) {
    // Columns -1 and 64 of row 17 lie outside the map; read row-major they
    // would be the last cell of row 16 and the first of row 18.
    StartStanding(1);
    // In a row-major map 64 wide, column -1 of row 17 is cell 17 x 64 - 1 = 1087, the same as
    // column 63 of row 16. The wall planted there would stop the throw if the column were not
    // checked against the map first.
    SetMapTile(88, 63, 16);
    SetMapTile(88, 0, 18);
    playerFaceDir = DIR4_WEST;
    playerBaseFrame = PLAYER_BASE_WEST;
    playerBombs = 2;
    kit.Step({.bomb = 1});
    EXPECT_EQ(kit.sounds(), std::vector<u16>{29});
    ASSERT_EQ(numActors, 1);
    EXPECT_EQ(actors[0].x, 0xFFFF);  // thrown partly west of column 0, as the bomb's x wraps

    ResetActorGlobals();
    // At x = 60 the player covers columns 60 to 62, so the two columns ahead are 63 and 64. Cell
    // 17 x 64 + 64 = 1152 is column 0 of row 18, where the wall goes; it is planted again because
    // StartStanding builds a new map.
    StartStanding(60);
    SetMapTile(88, 0, 18);
    playerBombs = 2;
    kit.Step({.bomb = 1});
    EXPECT_EQ(kit.sounds(), std::vector<u16>{29});
    ASSERT_EQ(numActors, 1);
    EXPECT_EQ(actors[0].x, 63);
}

// Three frames with the command held use up one bomb, 5 to 4. The frame without it makes the next
// press count as new, which takes the count to 3 and the actors to 2.
TEST_F(PlayerActionsTest, OneBombPerPress) {
    StartStanding(20);
    playerBombs = 5;
    for (int f = 0; f < 3; ++f) kit.Step({.bomb = 1});
    EXPECT_EQ(playerBombs, 4);
    EXPECT_EQ(playerFrame, PLAYER_FRAME_STAND);  // held: no more poses either
    kit.Step();
    kit.Step({.bomb = 1});
    EXPECT_EQ(playerBombs, 3);
    EXPECT_EQ(numActors, 2);
}

// The order within the frame shows in the numbers: the bomb appears at 20 + 3 = 23, east of the
// player, because it leaves before the turn to the west. The pose then takes the place of the
// step, so x stays 20.
TEST_F(PlayerActionsTest, ThePoseTurnsTheWayHeldAndStopsTheWalk) {
    StartStanding(20);
    playerBombs = 1;
    kit.Step({.west = 1, .bomb = 1});
    EXPECT_EQ(playerX, 20);
    EXPECT_EQ(playerFaceDir, DIR4_WEST);
    EXPECT_EQ(playerBaseFrame, PLAYER_BASE_WEST);
    EXPECT_EQ(playerFrame, PLAYER_FRAME_THROW);
    ASSERT_EQ(numActors, 1);
    EXPECT_EQ(actors[0].x, 23);  // thrown the way it faced, then the turn
}

// The bomb is still spent in the air, but the fall goes on and chooses its own frame.
TEST_F(PlayerActionsTest, ABombInTheAirTakesNoPose) {
    auto rows = OpenRows(60);
    Start(rows, 20, 10);
    playerBombs = 1;
    kit.Step();
    kit.Step({.bomb = 1});
    EXPECT_EQ(playerBombs, 0);
    EXPECT_NE(playerFrame, PLAYER_FRAME_THROW);
    EXPECT_EQ(playerY, 11);  // the fall went on
}

// ---- Clinging ------------------------------------------------------------------

// A wall of `cell` on column 19 over rows first..last, the player clinging to
// it from the east (column 20) with the feet on row y.
void ClingTo(GameplayKit& kit, char cell, int first, int last, int floorRow, u16 y) {
    auto rows = OpenRows(60);
    for (int r = first; r <= last; ++r) rows[r][19] = cell;
    // The floor replaces the whole row, the wall's cell in it included. A negative floorRow leaves
    // the player with no ground below.
    if (floorRow >= 0) rows[floorRow] = std::string(64, '_');
    kit.Map(rows, kLegend);
    kit.PlacePlayer(20, y);
    // Set after PlacePlayer, whose own values would otherwise win. The clinging direction, the
    // facing and the base frame have to agree, and falling is switched off so that the first frame
    // starts from a settled cling.
    playerFaceDir = DIR4_WEST;
    playerBaseFrame = PLAYER_BASE_WEST;
    playerClingDir = DIR4_WEST;
    isPlayerFalling = 0;
    // Makes a jump in the next frame count as a new press. The test of a held jump sets the latch
    // again after this call.
    cmdJumpLatch = 0;
    scrollX = 5;
    // The view starts 10 rows above the feet, so y must be at least 10 or the unsigned value
    // wraps.
    scrollY = static_cast<u16>(y - 10);
}

// The wall ends on row 20. With the feet on row 22 the cell that counts is row 20, its last one;
// on row 23 it is row 21, open air, and the cling ends. The floor on row 50 is far enough down to
// play no part.
TEST_F(PlayerActionsTest, ASlipperyWallIsSlidDownUntilItEnds) {
    ClingTo(kit, 'I', 0, 20, 50, 14);
    std::vector<u16> ys, clinging;
    for (int f = 0; f < 9; ++f) {
        kit.Step();
        ys.push_back(playerY);
        clinging.push_back(playerClingDir);
    }
    // One row a frame while the cell two rows above the feet is slippery;
    // the player lets go one row lower.
    EXPECT_EQ(ys, (std::vector<u16>{15, 16, 17, 18, 19, 20, 21, 22, 23}));
    // The 2 is DIR4_WEST, the direction ClingTo set; 0 means not clinging.
    EXPECT_EQ(clinging, (std::vector<u16>{2, 2, 2, 2, 2, 2, 2, 2, 0}));
    EXPECT_EQ(playerFrame, PLAYER_FRAME_FALL);
}

// The floor on row 19 stops the feet on row 18, although the wall goes on below. The frame that
// reaches row 18 still reports the cling, and the next one ends it without moving the player.
TEST_F(PlayerActionsTest, ASlipperyWallIsSlidDownToTheGround) {
    ClingTo(kit, 'I', 0, 40, 19, 14);
    std::vector<u16> ys, clinging;
    for (int f = 0; f < 6; ++f) {
        kit.Step();
        ys.push_back(playerY);
        clinging.push_back(playerClingDir);
    }
    EXPECT_EQ(ys, (std::vector<u16>{15, 16, 17, 18, 18, 18}));
    EXPECT_EQ(clinging, (std::vector<u16>{2, 2, 2, 2, 0, 0}));
}

TEST_F(PlayerActionsTest, AWallThatIsNoLongerClingableIsLetGo) {
    ClingTo(kit, 'C', 0, 40, 50, 14);
    kit.Step();
    EXPECT_EQ(playerClingDir, DIR4_WEST);
    EXPECT_EQ(playerY, 14);
    // Row 12 is two rows above the feet on row 14, the cell that decides whether the cling holds.
    // The new tile still blocks from the side, so it is the missing clingable flag that makes the
    // player let go.
    SetMapTile(88, 19, 12);  // a plain wall now
    kit.Step();
    EXPECT_EQ(playerClingDir, 0);
    EXPECT_EQ(isPlayerFalling, 1);
}

TEST_F(PlayerActionsTest, JumpingOffAWall) {
    // Away from the wall: the frames turn, no rise in the first frame, the
    // jump sound, then an ordinary rise.
    ClingTo(kit, 'C', 0, 40, 50, 30);
    kit.Step({.east = 1, .jump = 1});
    EXPECT_EQ(playerY, 30);
    EXPECT_EQ(playerClingDir, 0);
    EXPECT_EQ(playerBaseFrame, PLAYER_BASE_EAST);
    // The facing still points at the wall after this frame, while the base frame has already
    // turned away from it. The two are separate state and do not change together here.
    EXPECT_EQ(playerFaceDir, DIR4_WEST);
    EXPECT_EQ(playerJumpStep, 1);
    EXPECT_EQ(kit.sounds(), std::vector<u16>{2});
    kit.Step({.east = 1, .jump = 1});
    EXPECT_EQ(playerY, 29);

    // Towards the wall: an ordinary first step, and the walk back into the
    // wall clings again.
    kit.ClearTraces();
    ClingTo(kit, 'C', 0, 40, 50, 30);
    kit.Step({.west = 1, .jump = 1});
    // Two rows in the first frame, 30 to 28, against none when jumping away.
    EXPECT_EQ(playerY, 28);
    EXPECT_EQ(playerClingDir, 0);
    kit.Step({.west = 1, .jump = 1});
    EXPECT_EQ(playerClingDir, DIR4_WEST);
    EXPECT_EQ(playerY, 28);
    // 2 is the jump and 4 the new hold on the wall in the second frame.
    EXPECT_EQ(kit.sounds(), (std::vector<u16>{2, 4}));

    // Held on: no jump without a fresh press, the latch clears on release.
    ClingTo(kit, 'C', 0, 40, 50, 30);
    // Stands for a jump command still held from before the cling began.
    cmdJumpLatch = 1;
    kit.Step({.jump = 1});
    EXPECT_EQ(playerClingDir, DIR4_WEST);
    EXPECT_EQ(cmdJumpLatch, 1);
    kit.Step();
    EXPECT_EQ(cmdJumpLatch, 0);
    EXPECT_EQ(playerY, 30);
}

// ---- Frames and looking -------------------------------------------------------

// The standing frame for idle count c, and whether it may blink.
std::pair<u16, bool> IdleFrame(int c) {
    // The first value is the frame and the second whether a blink may replace it. Frames 5 and 6
    // are the looks up and down, during which no blink shows. From 179 to 183 the frames run 19,
    // 20, 21, 20, 19, and count 184 is a plain standing frame before the cycle starts again.
    if (c >= 100 && c <= 108) return {5, false};
    if (c >= 139 && c <= 148) return {6, false};
    if (c == 179 || c == 183) return {19, true};
    if (c == 180 || c == 182) return {20, true};
    if (c == 181) return {21, true};
    return {4, true};
}

TEST_F(PlayerActionsTest, TheIdleCycleRunsOver185StandingFrames) {
    StartStanding(20);
    // StartStanding has already run a frame, so the count is set back to make loop index 0 the
    // first frame of the cycle.
    idlecount = 0;
    int blinks = 0;
    for (int i = 0; i < 2 * 185; ++i) {
        kit.Step();
        auto [frame, mayBlink] = IdleFrame(i % 185);
        // Blinks depend on random values, so one is accepted wherever the cycle allows it and
        // skips the exact comparison.
        if (mayBlink && playerFrame == PLAYER_FRAME_BLINK) {
            ++blinks;
            continue;
        }
        ASSERT_EQ(playerFrame, frame) << "standing frame " << i;
    }
    // Without this the test would also pass if the blink were never shown.
    EXPECT_GT(blinks, 0);
    EXPECT_EQ(idlecount, 0);  // 370 = 2 x 185: the cycle just restarted
    // Takes the count well away from 0, so that the reset by one step east can be seen.
    for (int i = 0; i < 50; ++i) kit.Step();
    kit.Step({.east = 1});
    EXPECT_EQ(idlecount, 0);
}

TEST_F(PlayerActionsTest, TheBlinkTestByIdleCountAndRandomValue) {
    // The blink shows when the value drawn is 0 or 31 modulo 50, wherever
    // the cycle allows it, the idle animation's frames too.
    struct Case {
        u16 idle, r, frame;
    };
    // Values 50 and 32750 leave 0 modulo 50, and 81 leaves 31; 30, 32, 1 and 49 lie just beside
    // the two hits. At idle counts 100 and 139 the values 0 and 31 would be hits, but the looks up
    // and down stay.
    const Case cases[] = {
        {0, 0, PLAYER_FRAME_BLINK},    {0, 31, PLAYER_FRAME_BLINK},  {0, 50, PLAYER_FRAME_BLINK},
        {0, 81, PLAYER_FRAME_BLINK},   {0, 32750, PLAYER_FRAME_BLINK}, {0, 1, PLAYER_FRAME_STAND},
        {0, 30, PLAYER_FRAME_STAND},   {0, 32, PLAYER_FRAME_STAND},  {0, 49, PLAYER_FRAME_STAND},
        {0, 25, PLAYER_FRAME_STAND},   {100, 0, PLAYER_FRAME_LOOK_UP}, {139, 31, PLAYER_FRAME_LOOK_DOWN},
        {179, 31, PLAYER_FRAME_BLINK}, {180, 0, PLAYER_FRAME_BLINK}, {181, 31, PLAYER_FRAME_BLINK},
        {181, 30, 21},                 {183, 50, PLAYER_FRAME_BLINK}, {184, 31, PLAYER_FRAME_BLINK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "idle " << c.idle << ", value " << c.r);
        StartStanding(20);
        idlecount = c.idle;
        // Set after StartStanding, whose own frame could otherwise use up the scripted value.
        ScriptRand({c.r}, 1);
        kit.Step();
        // One value is drawn even at counts 100 and 139, where no blink can show. Skipping the
        // draw there would shift the random values that follow.
        EXPECT_EQ(randAt, 1u);
        EXPECT_EQ(playerFrame, c.frame);
    }
}

// The limits are distances from the top of the view to the feet, py - sy. Looking up goes on at 19
// - 3 = 16 and stops at 19 - 2 = 17; looking down still moves at 19 - 15 = 4.
TEST_F(PlayerActionsTest, LookingMovesTheViewWithinItsLimits) {
    struct Case {
        const char* name;
        u8 north, south;
        u16 py, sy, sy2;
    };
    const Case cases[] = {
        {"up, feet 16 rows down: one up", 1, 0, 19, 3, 2},
        {"up, feet 17 rows down: stays", 1, 0, 19, 2, 2},
        {"up at the top: stays", 1, 0, 10, 0, 0},
        {"down, feet 4 rows down: one down", 0, 1, 19, 15, 16},
    };
    for (const auto& c : cases) {
        auto rows = OpenRows(40);
        rows[c.py + 1] = std::string(64, '_');
        Start(rows, 20, c.py);
        kit.Step();
        // Set after the first frame, because that frame may scroll the view itself.
        scrollY = c.sy;
        kit.Step({.north = c.north, .south = c.south});
        EXPECT_EQ(scrollY, c.sy2) << c.name;
    }
}

TEST_F(PlayerActionsTest, LookingUpAndDown) {
    StartStanding(20);
    scrollY = 5;  // feet 14 rows below the top
    kit.Step({.north = 1});
    EXPECT_EQ(playerFrame, PLAYER_FRAME_LOOK_UP);
    // The feet are now 19 - 4 = 15 rows down, the distance at which the ordinary scroll moves the
    // view down one. Had it run after the look, scrollY would be back at 5.
    EXPECT_EQ(scrollY, 4);  // and no view scroll after it
    kit.Step({.south = 1});
    EXPECT_EQ(playerFrame, PLAYER_FRAME_LOOK_DOWN);
    EXPECT_EQ(scrollY, 5);
    scrollY = 16;  // feet only 3 rows below the top: no further down
    kit.Step({.south = 1});
    EXPECT_EQ(scrollY, 16);

    // At a transporter or hint globe north is theirs: no look, no change.
    scrollY = 5;
    kit.Step();
    // Taken after a frame without commands, so that it is the plain standing frame and not the
    // look down from before.
    u16 before = playerFrame;
    isPlayerNearTransporter = 1;
    kit.Step({.north = 1});
    EXPECT_EQ(playerFrame, before);
    EXPECT_EQ(scrollY, 5);
    isPlayerNearTransporter = 0;
    isPlayerNearHintGlobe = 1;
    kit.Step({.north = 1});
    EXPECT_EQ(playerFrame, before);
    isPlayerNearHintGlobe = 0;

    // With a jump held the frames are the jump's.
    kit.Step({.north = 1, .jump = 1});
    EXPECT_EQ(playerFrame, PLAYER_FRAME_RISE);
}

// Away from the wall wins over looking up, and holding towards the wall also keeps the look from
// showing. None of these commands ends the cling by itself; that takes a jump or the loss of the
// wall.
TEST_F(PlayerActionsTest, ClingingFrames) {
    struct Case {
        FrameCommands c;
        u16 frame;
    };
    const Case cases[] = {
        {{}, PLAYER_FRAME_CLING},
        {{.east = 1}, PLAYER_FRAME_CLING_AWAY},
        {{.north = 1}, PLAYER_FRAME_CLING_LOOK_UP},
        {{.south = 1}, PLAYER_FRAME_CLING_LOOK_DOWN},
        {{.east = 1, .north = 1}, PLAYER_FRAME_CLING_AWAY},
        {{.west = 1, .north = 1}, PLAYER_FRAME_CLING},
    };
    for (const auto& c : cases) {
        ClingTo(kit, 'C', 0, 40, 50, 30);
        kit.Step(c.c);
        EXPECT_EQ(playerFrame, c.frame) << c.frame;
        EXPECT_EQ(playerClingDir, DIR4_WEST) << c.frame;
    }
}

struct AirFrameCase {
    // The fields are copied straight into the player's globals, so a case can set up a moment of a
    // jump, fall or bounce without playing the frames that lead to it.
    const char* name;
    u8 falling;
    u8 jumpStep;
    u16 recoiling, recoilLeft, longJump;
    u32 fallTime;
    u8 jump, latch;
    u16 frame;
    u16 dizzy;
};

// A fall time of 10 to 24 gives the long fall and 25 its end, which also queues the dizziness. A
// bounce with 5 left shows its own frame, with 2 left the falling one. Past the top of a jump, a
// fall time of 12 wins over the bounce.
TEST_F(PlayerActionsTest, FramesInTheAir) {
    const AirFrameCase cases[] = {
        {"falling", 1, 0, 0, 0, 0, 5, 0, 1, PLAYER_FRAME_FALL, 0},
        {"a long fall", 1, 0, 0, 0, 0, 10, 0, 1, PLAYER_FRAME_LONG_FALL, 0},
        {"a long fall, still", 1, 0, 0, 0, 0, 24, 0, 1, PLAYER_FRAME_LONG_FALL, 0},
        {"the end of a long fall: dizzy", 1, 0, 0, 0, 0, 25, 0, 1, PLAYER_FRAME_LONG_FALL_END, 1},
        {"bouncing", 1, 0, 1, 5, 0, 0, 0, 1, PLAYER_FRAME_RISE, 0},
        {"a long bounce", 1, 0, 1, 5, 1, 0, 0, 1, PLAYER_FRAME_LONG_BOUNCE, 0},
        {"the end of a bounce", 1, 0, 1, 2, 1, 0, 0, 1, PLAYER_FRAME_FALL, 0},
        {"past the top of a jump", 0, 7, 0, 0, 0, 1, 0, 1, PLAYER_FRAME_FALL, 0},
        {"past the top, bouncing", 0, 7, 1, 5, 0, 1, 0, 1, PLAYER_FRAME_RISE, 0},
        {"past the top, bouncing, long fall time", 0, 7, 1, 5, 0, 12, 0, 1, PLAYER_FRAME_LONG_FALL, 0},
        {"rising", 0, 3, 0, 0, 0, 1, 1, 0, PLAYER_FRAME_RISE, 0},
        {"bouncing on the ground", 0, 0, 1, 5, 1, 1, 0, 1, PLAYER_FRAME_LONG_BOUNCE, 0},
    };
    for (const auto& c : cases) {
        kit.Map(OpenRows(40), kLegend);
        kit.PlacePlayer(20, 30);
        isPlayerFalling = c.falling;
        playerJumpStep = c.jumpStep;
        isPlayerRecoiling = c.recoiling;
        playerRecoilLeft = c.recoilLeft;
        isPlayerLongJumping = c.longJump;
        playerFallTime = c.fallTime;
        cmdJump = c.jump;
        cmdJumpLatch = c.latch;
        // Any value but 0 would do: it shows that a frame chosen in the air restarts the idle
        // cycle.
        idlecount = 50;
        EXPECT_TRUE(ChoosePlayerFrame(false)) << c.name;
        EXPECT_EQ(playerFrame, c.frame) << c.name;
        EXPECT_EQ(queuePlayerDizzy, c.dizzy) << c.name;
        EXPECT_EQ(idlecount, 0) << c.name;
    }
}

// ---- View ----------------------------------------------------------------------

struct ViewCase {
    const char* name;
    u16 width;
    u16 px, py, sx, sy;
    u16 recoilLeft;
    bool slid;
    u16 sx2, sy2;
};

// Distances are py - sy and px - sx. After a wall slide the scroll down may take two rows: 26 - 10
// = 16 gives 12, but 25 - 10 = 15 gives 11, as the second row is no longer due. In the same way a
// bounce with 11 left goes up two rows from a distance of 4, but one from 6. The view's last
// column on a 64-wide map is 26.
TEST_F(PlayerActionsTest, ViewScrollThresholds) {
    const ViewCase cases[] = {
        {"feet 15 rows down: one down", 64, 30, 25, 15, 10, 0, false, 15, 11},
        {"14 rows down: stays", 64, 30, 24, 15, 10, 0, false, 15, 10},
        {"16 rows down after a wall slide: two down", 64, 30, 26, 15, 10, 0, true, 15, 12},
        {"15 rows down after a wall slide: one down", 64, 30, 25, 15, 10, 0, true, 15, 11},
        {"6 rows down: one up", 64, 30, 16, 15, 10, 0, false, 15, 9},
        {"7 rows down: stays", 64, 30, 17, 15, 10, 0, false, 15, 10},
        {"6 rows down at the top: stays", 64, 30, 6, 15, 0, 0, false, 15, 0},
        {"a high bounce: two up", 64, 30, 14, 15, 10, 11, false, 15, 8},
        {"a high bounce, 6 then 7 rows: one up", 64, 30, 16, 15, 10, 11, false, 15, 9},
        {"a low bounce: one up", 64, 30, 14, 15, 10, 10, false, 15, 9},
        {"24 columns in: one east", 64, 39, 20, 15, 10, 0, false, 16, 10},
        {"23 columns in: stays", 64, 38, 20, 15, 10, 0, false, 15, 10},
        {"11 columns in: one west", 64, 26, 20, 15, 10, 0, false, 14, 10},
        {"12 columns in: stays", 64, 27, 20, 15, 10, 0, false, 15, 10},
        {"11 columns in at the west end: stays", 64, 11, 20, 0, 10, 0, false, 0, 10},
        {"at the east end: stays", 64, 50, 20, 26, 10, 0, false, 26, 10},
        {"32 wide: never east", 32, 28, 20, 0, 10, 0, false, 0, 10},
    };
    for (const auto& c : cases) {
        // One row is enough, though the player is placed on rows 6 to 26: what the cases vary is
        // the coordinates and the map's width, not its cells.
        kit.Map(OpenRows(1, c.width), kLegend, c.width);
        playerX = c.px;
        playerY = c.py;
        scrollX = c.sx;
        scrollY = c.sy;
        playerRecoilLeft = c.recoilLeft;
        ScrollViewToPlayer(c.slid);
        EXPECT_EQ(scrollX, c.sx2) << c.name;
        EXPECT_EQ(scrollY, c.sy2) << c.name;
    }
}

TEST_F(PlayerActionsTest, TheViewFollowsAWalkEast) {
    StartStanding(20);
    scrollX = 0;
    for (int f = 0; f < 10; ++f) kit.Step({.east = 1});
    EXPECT_EQ(playerX, 30);
    // The view stays at 0 until x = 24, then moves with each step, so at x = 30 it has moved 7
    // columns.
    EXPECT_EQ(scrollX, 30 - 23);  // one column a step once 24 columns in
}

// ---- Platforms ------------------------------------------------------------------

struct CarryCase {
    const char* name;
    u16 width;
    u16 px, py, sx, sy;
    // left and right are the first and last columns of the platform. dirX and dirY are separate
    // entries into the direction table, so a platform can move the player along one axis alone: 0
    // and 1 carry straight up.
    u16 left, right, dirX, dirY;
    u16 scooter;
    u16 px2, py2, sx2, sy2;
    u8 north = 0, south = 0;
};

// Only the player's edge columns, 20 and 22, are tested against the span, so a span of column 21
// alone does not carry. The distances to the feet are taken after the carry: from row 29 carried
// down to 30 with the view at 15 they are 15, and the view goes down one. Standing in place the
// view waits until 18, and looking down needs 5 rows instead of the 4 that suffice when carried
// down.
TEST_F(PlayerActionsTest, PlatformCarryTable) {
    const CarryCase cases[] = {
        {"left column on the span", 64, 20, 30, 5, 20, 18, 20, 3, 3, 0, 21, 30, 5, 20},
        {"right column on the span", 64, 20, 30, 5, 20, 22, 24, 3, 3, 0, 21, 30, 5, 20},
        {"neither column on the span", 64, 20, 30, 5, 20, 23, 25, 3, 3, 0, 20, 30, 5, 20},
        {"a span between the edge columns", 64, 20, 30, 5, 20, 21, 21, 3, 3, 0, 20, 30, 5, 20},
        {"on the scooter", 64, 20, 30, 5, 20, 18, 22, 3, 3, 1, 20, 30, 5, 20},
        {"direction past the table", 64, 20, 30, 5, 20, 18, 22, 9, 9, 0, 20, 30, 5, 20},
        {"carried down: the view follows", 64, 20, 30, 5, 15, 18, 22, 5, 5, 0, 20, 31, 5, 16},
        {"carried up near the top", 64, 20, 20, 5, 19, 18, 22, 0, 1, 0, 20, 19, 5, 17},
        {"east on a 64-wide map", 64, 30, 20, 6, 10, 28, 32, 3, 3, 0, 31, 20, 7, 10},
        {"east on a 32-wide map", 32, 30, 20, 0, 10, 28, 32, 3, 3, 0, 31, 20, 0, 10},
        // The view's limits, carried in place (direction 0) unless said.
        {"looking up, feet 16 rows down: one up", 64, 20, 30, 5, 14, 18, 22, 0, 0, 0, 20, 30, 5, 13, 1},
        {"looking up, feet 17 rows down: stays", 64, 20, 30, 5, 13, 18, 22, 0, 0, 0, 20, 30, 5, 13, 1},
        {"looking up at the top: stays", 64, 20, 10, 5, 0, 18, 22, 0, 0, 0, 20, 10, 5, 0, 1},
        {"looking up, feet 18 rows down: the view still goes down", 64, 20, 30, 5, 12, 18, 22, 0, 0, 0, 20, 30, 5, 13,
         1},
        {"looking down, feet 5 rows down: one down", 64, 20, 30, 5, 25, 18, 22, 0, 0, 0, 20, 30, 5, 26, 0, 1},
        {"looking down, feet 4 rows down: stays", 64, 20, 30, 5, 26, 18, 22, 0, 0, 0, 20, 30, 5, 26, 0, 1},
        {"looking down carried down, feet 4 rows down: one down", 64, 20, 30, 5, 27, 18, 22, 0, 5, 0, 20, 31, 5, 28,
         0, 1},
        {"looking down carried down, feet 3 rows down: stays", 64, 20, 30, 5, 28, 18, 22, 0, 5, 0, 20, 31, 5, 28, 0,
         1},
        {"feet 18 rows down: one down", 64, 20, 30, 5, 12, 18, 22, 0, 0, 0, 20, 30, 5, 13},
        {"feet 17 rows down: stays", 64, 20, 30, 5, 13, 18, 22, 0, 0, 0, 20, 30, 5, 13},
        {"feet 2 rows down: one up", 64, 20, 30, 5, 28, 18, 22, 0, 0, 0, 20, 30, 5, 27},
        {"feet 3 rows down: stays", 64, 20, 30, 5, 27, 18, 22, 0, 0, 0, 20, 30, 5, 27},
        {"24 columns in: one east", 64, 30, 20, 6, 10, 28, 32, 0, 0, 0, 30, 20, 7, 10},
        {"23 columns in: stays", 64, 30, 20, 7, 10, 28, 32, 0, 0, 0, 30, 20, 7, 10},
        {"11 columns in: one west", 64, 20, 20, 9, 10, 18, 22, 0, 0, 0, 20, 20, 8, 10},
        {"12 columns in: stays", 64, 20, 20, 8, 10, 18, 22, 0, 0, 0, 20, 20, 8, 10},
        {"11 columns in at the west end: stays", 64, 10, 20, 0, 10, 8, 12, 0, 0, 0, 10, 20, 0, 10},
        {"one column short of the east end: one east", 64, 50, 20, 25, 10, 48, 52, 0, 0, 0, 50, 20, 26, 10},
        {"at the east end: stays", 64, 50, 20, 26, 10, 48, 52, 0, 0, 0, 50, 20, 26, 10},
        {"carried down, feet 15 rows down: one down", 64, 20, 29, 5, 15, 18, 22, 5, 5, 0, 20, 30, 5, 16},
        {"carried down, feet 14 rows down: stays", 64, 20, 29, 5, 16, 18, 22, 5, 5, 0, 20, 30, 5, 16},
        {"carried up, feet 1 row down: two up", 64, 20, 31, 5, 29, 18, 22, 0, 1, 0, 20, 30, 5, 27},
        {"carried up, feet 2 rows down: one up", 64, 20, 31, 5, 28, 18, 22, 0, 1, 0, 20, 30, 5, 27},
    };
    for (const auto& c : cases) {
        kit.Map(OpenRows(60, c.width), kLegend, c.width);
        kit.PlacePlayer(c.px, c.py);
        scrollX = c.sx;
        scrollY = c.sy;
        scooterMounted = c.scooter;
        // MovePlayerPlatform is called directly, without kit.Step to set the commands, so they are
        // written to the globals here and cleared after the call to keep a look out of the next
        // case.
        cmdNorth = c.north;
        cmdSouth = c.south;
        MovePlayerPlatform(c.left, c.right, c.dirX, c.dirY);
        cmdNorth = cmdSouth = 0;
        EXPECT_EQ(playerX, c.px2) << c.name;
        EXPECT_EQ(playerY, c.py2) << c.name;
        EXPECT_EQ(scrollX, c.sx2) << c.name;
        EXPECT_EQ(scrollY, c.sy2) << c.name;
    }
}

// Direction 0 leaves the player in place, so what differs between the halves is the floor on row
// 31, just under the feet on row 30. Without it the same call keeps the cling.
TEST_F(PlayerActionsTest, APlatformWithGroundUnderTheFeetEndsACling) {
    ClingTo(kit, 'C', 0, 40, 31, 30);
    MovePlayerPlatform(18, 22, 0, 0);
    EXPECT_EQ(playerClingDir, 0);
    ClingTo(kit, 'C', 0, 40, -1, 30);
    MovePlayerPlatform(18, 22, 0, 0);
    EXPECT_EQ(playerClingDir, DIR4_WEST);
}

TEST_F(PlayerActionsTest, LookingWhileCarried) {
    kit.Map(OpenRows(60), kLegend);
    kit.PlacePlayer(20, 30);
    scrollX = 5;
    scrollY = 15;
    cmdNorth = 1;
    MovePlayerPlatform(18, 22, 3, 3);
    EXPECT_EQ(scrollY, 14);
    cmdNorth = 0;
    cmdSouth = 1;
    MovePlayerPlatform(18, 22, 3, 3);
    EXPECT_EQ(scrollY, 15);
    // The look down is still held and the feet are 15 rows down, well within its limit, so the
    // unchanged scrollY comes from the walk command.
    cmdWest = 1;  // walking: no look
    MovePlayerPlatform(18, 22, 3, 3);
    EXPECT_EQ(scrollY, 15);
}

}  // namespace

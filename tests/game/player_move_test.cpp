// The player's box test and its movement on small maps: walking, turning,
// the map edges, slopes and slides, jumps under ceilings, the bounce, the
// fall and clinging to a wall from a walk.
#include "game/gameplay/player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/vehicles.h"
#include "tests/support/gameplay/gameplay_kit.h"

namespace {

constexpr u8 SLIPPERY_SLOPE = TILE_SLOPED | TILE_SLIPPERY;
constexpr u8 WALLS = TILE_BLOCK_WEST | TILE_BLOCK_EAST;
const std::vector<MapLegendEntry> kLegend = {
    {'_', 80, TILE_BLOCK_SOUTH},
    {'^', 88, TILE_BLOCK_NORTH},
    {'#', 96, TILE_BLOCK_SOUTH | TILE_BLOCK_NORTH | WALLS},
    {'/', 104, TILE_SLOPED},
    {'z', 112, SLIPPERY_SLOPE},
    {'Z', 120, SLIPPERY_SLOPE | TILE_BLOCK_SOUTH},  // slippery slope with a floor
    {'|', 128, WALLS},
    {'C', 136, WALLS | TILE_CLINGABLE},
    {'S', 144, TILE_SLOPED | TILE_BLOCK_SOUTH},
    {'w', 152, TILE_BLOCK_WEST},
    {'e', 160, TILE_BLOCK_EAST},
    {'c', 168, TILE_CLINGABLE},
};

// Rows of a map `width` columns wide, all open air.
class PlayerMoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit.PlayerFrame(0, 5, 3);
        kit.InstallSprites();
    }
    // Builds the map and places the player with the view around it.
    void Start(const std::vector<std::string>& rows, u16 x, u16 y, u16 width = 64) {
        kit.Map(rows, kLegend, width);
        kit.PlacePlayer(x, y);
        scrollX = x > 15 ? static_cast<u16>(x - 15) : 0;
        scrollY = y > 10 ? static_cast<u16>(y - 10) : 0;
    }
    // playerY after each of `frames` steps with the same commands.
    std::vector<u16> Ys(int frames, const FrameCommands& c = {}) {
        std::vector<u16> ys;
        for (int i = 0; i < frames; ++i) {
            kit.Step(c);
            ys.push_back(playerY);
        }
        return ys;
    }
    GameplayKit kit;
};

// ---- TestPlayerMove ----------------------------------------------------------

struct SouthCase {
    const char* cells;  // row 11, columns 4..6 (L, M, R)
    u16 result;
    u16 slidingEast, slidingWest;
};

TEST_F(PlayerMoveTest, SouthTestReadsTheFeetCellsLeftToRight) {
    const SouthCase cases[] = {
        {"...", MOVE_FREE, 0, 0},    {"z..", MOVE_SLOPED, 1, 0},  {"z.z", MOVE_SLOPED, 1, 1},
        {"..z", MOVE_SLOPED, 0, 1},  {"_.z", MOVE_BLOCKED, 0, 1}, {"./_", MOVE_SLOPED, 0, 0},
        {"_/.", MOVE_BLOCKED, 0, 0}, {"S..", MOVE_SLOPED, 0, 0},  {"Z..", MOVE_SLOPED, 0, 0},
        {".._", MOVE_BLOCKED, 0, 0}, {"zz.", MOVE_SLOPED, 1, 0},
    };
    for (const auto& c : cases) {
        auto rows = OpenRows(20);
        rows[11].replace(4, 3, c.cells);
        kit.Map(rows, kLegend);
        playerY = 10;
        pounceStreak = 5;
        isPlayerSlidingEast = isPlayerSlidingWest = 1;
        EXPECT_EQ(TestPlayerMove(DIR4_SOUTH, 4, 11), c.result) << c.cells;
        EXPECT_EQ(isPlayerSlidingEast, c.slidingEast) << c.cells;
        EXPECT_EQ(isPlayerSlidingWest, c.slidingWest) << c.cells;
        // Ground clears the pounce streak; open air keeps it.
        EXPECT_EQ(pounceStreak, c.result == MOVE_FREE ? 5 : 0) << c.cells;
    }
}

TEST_F(PlayerMoveTest, SouthTestIsFreeWhileTheGlobalPlayerYIsTheLastRow) {
    auto rows = OpenRows(20);
    rows[11] = std::string(64, '_');
    rows[0] = std::string(64, '_');
    kit.Map(rows, kLegend);
    pounceStreak = 3;
    playerY = static_cast<u16>(maxScrollY + 18);  // not the y tested
    EXPECT_EQ(TestPlayerMove(DIR4_SOUTH, 4, 11), MOVE_FREE);
    EXPECT_EQ(pounceStreak, 3);
    playerY = 10;
    EXPECT_EQ(TestPlayerMove(DIR4_SOUTH, 4, 11), MOVE_BLOCKED);
    // Below the last row is open air: nothing wraps round to row 0.
    u16 belowMap = static_cast<u16>(maxScrollY + 19);
    EXPECT_EQ(TestPlayerMove(DIR4_SOUTH, 4, belowMap), MOVE_FREE);
    EXPECT_EQ(TestPlayerMove(DIR4_SOUTH, 4, 0), MOVE_BLOCKED);
}

struct WallCase {
    const char* name;
    u16 dir;
    int row;      // row of the cell put into the tested column (feet at 10)
    char cell;
    char above;   // cell put at row - 1 ('.' none)
    u16 result;
    u16 cling;
};

TEST_F(PlayerMoveTest, WallTestsLookAtTheLeadingColumn) {
    // The box at x = 4, feet on row 10: west tests column 4, east column 6.
    const WallCase cases[] = {
        {"west wall at the feet", DIR4_WEST, 10, 'w', '.', MOVE_BLOCKED, 0},
        {"west wall at the head", DIR4_WEST, 6, 'w', '.', MOVE_BLOCKED, 0},
        {"west wall over the head", DIR4_WEST, 5, 'w', '.', MOVE_FREE, 0},
        {"east-blocking cell going west", DIR4_WEST, 10, 'e', '.', MOVE_FREE, 0},
        {"slope", DIR4_WEST, 10, '/', '.', MOVE_SLOPED, 0},
        {"slope under a wall", DIR4_WEST, 10, '/', 'w', MOVE_BLOCKED, 0},
        {"clingable wall", DIR4_WEST, 8, 'C', '.', MOVE_BLOCKED, TILE_CLINGABLE},
        {"clingable air", DIR4_WEST, 8, 'c', '.', MOVE_FREE, TILE_CLINGABLE},
        {"east wall at the feet", DIR4_EAST, 10, 'e', '.', MOVE_BLOCKED, 0},
        {"east wall at the head", DIR4_EAST, 6, 'e', '.', MOVE_BLOCKED, 0},
        {"east slope", DIR4_EAST, 10, '/', '.', MOVE_SLOPED, 0},
        {"east slope under a wall", DIR4_EAST, 10, '/', 'e', MOVE_BLOCKED, 0},
        {"east clingable wall", DIR4_EAST, 8, 'C', '.', MOVE_BLOCKED, TILE_CLINGABLE},
    };
    for (const auto& c : cases) {
        auto rows = OpenRows(20);
        int column = c.dir == DIR4_WEST ? 4 : 6;
        rows[c.row][column] = c.cell;
        if (c.above != '.') rows[c.row - 1][column] = c.above;
        kit.Map(rows, kLegend);
        isPlayerSlidingEast = isPlayerSlidingWest = 1;
        canPlayerCling = 0x55;
        EXPECT_EQ(TestPlayerMove(c.dir, 4, 10), c.result) << c.name;
        EXPECT_EQ(canPlayerCling, c.cling) << c.name;
        EXPECT_EQ(isPlayerSlidingEast + isPlayerSlidingWest, 0) << c.name;
    }
}

TEST_F(PlayerMoveTest, NorthTestLooksAtTheNewTopRowAndTheGlobalPlayerY) {
    auto rows = OpenRows(20);
    rows[6][6] = '^';
    kit.Map(rows, kLegend);
    playerY = 15;
    EXPECT_EQ(TestPlayerMove(DIR4_NORTH, 4, 10), MOVE_BLOCKED);  // row 6, column 6
    EXPECT_EQ(TestPlayerMove(DIR4_NORTH, 4, 11), MOVE_FREE);
    EXPECT_EQ(TestPlayerMove(DIR4_NORTH, 7, 10), MOVE_FREE);
    EXPECT_EQ(TestPlayerMove(7, 4, 10), MOVE_BLOCKED);  // any other direction is north
    // The top-of-map test reads the global playerY, whatever y is asked.
    for (u16 py : {2, 3}) {
        playerY = py;
        EXPECT_EQ(TestPlayerMove(DIR4_NORTH, 20, 15), MOVE_BLOCKED) << py;
    }
    playerY = 4;
    EXPECT_EQ(TestPlayerMove(DIR4_NORTH, 20, 3), MOVE_FREE);
}

// ---- Walking -------------------------------------------------------------------

TEST_F(PlayerMoveTest, TurningCostsTheStepAndFramesFollowTheFacing) {
    auto rows = OpenRows(30);
    rows[20] = std::string(64, '_');
    Start(rows, 30, 19);
    kit.Step();
    ASSERT_EQ(playerY, 19);
    kit.Step({.west = 1});
    EXPECT_EQ(playerX, 30);
    EXPECT_EQ(playerFaceDir, DIR4_WEST);
    EXPECT_EQ(playerBaseFrame, PLAYER_BASE_WEST);
    kit.Step({.west = 1});
    EXPECT_EQ(playerX, 29);
    kit.Step({.west = 1, .east = 1});  // both: no walking
    EXPECT_EQ(playerX, 29);
    kit.Step({.east = 1});
    EXPECT_EQ(playerX, 29);
    EXPECT_EQ(playerBaseFrame, PLAYER_BASE_EAST);
    kit.Step({.east = 1});
    EXPECT_EQ(playerX, 30);
}

TEST_F(PlayerMoveTest, WalkingAnimatesOnOddCallsWithFootsteps) {
    auto rows = OpenRows(30);
    rows[20] = std::string(64, '_');
    rows[19][40] = '|';  // a wall to walk against
    Start(rows, 36, 19);
    std::vector<u16> frames;
    for (int i = 0; i < 6; ++i) {
        kit.Step({.east = 1});
        frames.push_back(playerFrame);
    }
    EXPECT_EQ(playerX, 37);  // stopped by the wall at column 40
    EXPECT_EQ(frames, (std::vector<u16>{1, 1, 2, 2, 3, 3}));
    kit.ClearTraces();
    kit.Step({.east = 1});  // leaves frame 3: a footstep; 4 wraps to 0
    EXPECT_EQ(playerFrame, 0);
    EXPECT_EQ(kit.sounds(), std::vector<u16>{19});
}

struct EdgeCase {
    const char* name;
    u16 x;
    u16 faceDir;
    bool west;
    u16 expectedX;
};

TEST_F(PlayerMoveTest, MapEdgesKeepThePlayerInsideColumnsOneToWidthMinusFour) {
    const EdgeCase cases[] = {
        {"west at column 1", 1, DIR4_WEST, true, 1},
        {"west from column 0 (start there)", 0, DIR4_WEST, true, 1},
        {"turn west at column 0", 0, DIR4_EAST, true, 1},
        {"east at the last column", 60, DIR4_EAST, false, 60},
        {"east one short of it", 59, DIR4_EAST, false, 60},
        {"turn east at width - 3", 61, DIR4_WEST, false, 60},
    };
    for (const auto& c : cases) {
        auto rows = OpenRows(30);
        rows[20] = std::string(64, '_');
        Start(rows, c.x, 19);
        playerFaceDir = c.faceDir;
        FrameCommands cmd;
        (c.west ? cmd.west : cmd.east) = 1;
        kit.Step(cmd);
        EXPECT_EQ(playerX, c.expectedX) << c.name;
        EXPECT_EQ(playerY, 19) << c.name;
    }
}

TEST_F(PlayerMoveTest, SlopesAreClimbedAndDescendedARowAtATime) {
    auto rows = OpenRows(30);
    rows[20] = std::string(64, '_');
    rows[19][13] = 'S';
    Start(rows, 10, 19);
    kit.Step();
    std::vector<std::pair<u16, u16>> trace;
    for (int i = 0; i < 4; ++i) {
        kit.Step({.east = 1});
        trace.push_back({playerX, playerY});
        EXPECT_EQ(isPlayerFalling, 0);
    }
    // Up onto the slope cell, along it, and down beside it without a fall.
    EXPECT_EQ(trace, (std::vector<std::pair<u16, u16>>{{11, 18}, {12, 18}, {13, 18}, {14, 19}}));
    EXPECT_EQ(kit.sounds(), std::vector<u16>{19});  // a footstep, no landing
}

TEST_F(PlayerMoveTest, SlipperySlopeUnderTheWestFootSlidesEastAndDown) {
    auto rows = OpenRows(40);
    for (int i = 0; i < 4; ++i) rows[20 + i][10 + i] = 'z';
    rows[24] = std::string(64, '_');
    Start(rows, 10, 19);
    std::vector<std::pair<u16, u16>> trace;
    for (int i = 0; i < 5; ++i) {
        kit.Step();
        trace.push_back({playerX, playerY});
    }
    EXPECT_EQ(trace, (std::vector<std::pair<u16, u16>>{{11, 20}, {12, 21}, {13, 22}, {14, 23}, {14, 23}}));

    // Both feet on slippery slopes: nothing slides.
    rows = OpenRows(40);
    rows[20][10] = 'z';
    rows[20][12] = 'z';
    Start(rows, 10, 19);
    for (int i = 0; i < 3; ++i) kit.Step();
    EXPECT_EQ(playerX, 10);
    EXPECT_EQ(playerY, 19);
}

TEST_F(PlayerMoveTest, SlipperySlopeUnderTheEastFootSlidesWest) {
    auto rows = OpenRows(40);
    rows[20][12] = 'z';
    rows[21] = std::string(64, '_');
    Start(rows, 10, 19);
    kit.Step();
    EXPECT_EQ(playerX, 9);
    EXPECT_EQ(playerY, 20);  // nothing under it at the new column: one row down
}

struct SlideViewCase {
    const char* name;
    bool east;  // the slope under the west foot: a slide east (else under the east foot: west)
    u16 x, sx, sy;
    u16 sx2, sy2;
};

TEST_F(PlayerMoveTest, TheViewFollowsASlideWithinItsLimits) {
    // North held next to a transporter: no look and no view scroll of the
    // frame's end, so only the slide moves the view. Each slide goes one
    // column and one row down, to feet on row 20.
    const SlideViewCase cases[] = {
        {"east, feet 15 rows down: one down", true, 10, 0, 5, 0, 6},
        {"east, feet 14 rows down: stays", true, 10, 0, 6, 0, 6},
        {"east, 24 columns in: one east", true, 40, 17, 6, 18, 6},
        {"east, 23 columns in: stays", true, 40, 18, 6, 18, 6},
        {"east, one column short of the east end: one east", true, 48, 25, 6, 26, 6},
        {"east at the east end: stays", true, 49, 26, 6, 26, 6},
        {"west, feet 15 rows down: one down", false, 40, 27, 5, 27, 6},
        {"west, 11 columns in: one west", false, 40, 28, 6, 27, 6},
        {"west, 12 columns in: stays", false, 40, 27, 6, 27, 6},
        {"west at the west end: stays", false, 10, 0, 6, 0, 6},
    };
    for (const auto& c : cases) {
        auto rows = OpenRows(40);
        rows[20][c.east ? c.x : c.x + 2] = 'z';
        rows[21] = std::string(64, '_');
        Start(rows, c.x, 19);
        scrollX = c.sx;
        scrollY = c.sy;
        isPlayerNearTransporter = 1;
        kit.Step({.north = 1});
        isPlayerNearTransporter = 0;
        EXPECT_EQ(playerX, c.east ? c.x + 1 : c.x - 1) << c.name;
        EXPECT_EQ(playerY, 20) << c.name;
        EXPECT_EQ(scrollX, c.sx2) << c.name;
        EXPECT_EQ(scrollY, c.sy2) << c.name;
    }
}

// ---- Jumping ----------------------------------------------------------------

struct JumpCase {
    const char* name;
    int ceilingRow;    // -1: open sky (feet on row 19, head top on row 15)
    int heldFrames;    // frames with the jump command set
    std::vector<u16> ys;
    std::vector<u16> sounds;
    int ceilingRows = 1;  // ceiling rows from ceilingRow down
    u16 feetRow = 19;     // the floor is the two rows under it
};

TEST_F(PlayerMoveTest, JumpTraces) {
    const JumpCase cases[] = {
        {"held under open sky", -1, 16,
         {17, 16, 15, 14, 13, 12, 11, 11, 12, 13, 14, 16, 18, 19, 19, 19}, {2, 3}},
        {"released after the second step", -1, 2, {17, 16, 16, 17, 18, 19, 19}, {2, 3}},
        {"ceiling right above the head", 14, 4, {19, 19, 19, 19}, {}},
        {"ceiling two rows above the head", 13, 4, {18, 19, 19, 19}, {3}},
        {"bump on the third step", 11, 8, {17, 16, 16, 17, 18, 19, 19, 19}, {2, 5, 3}},
        // The bump drops two rows when the head is also in a ceiling cell (the
        // head in row 15, a ceiling over it in row 14) or at the map's top.
        {"ceiling over a head inside one", 14, 4, {20, 20, 20, 20}, {}, 2},
        {"bump at the map's top", -1, 8, {4, 5, 6, 6, 6, 6, 6, 6}, {2, 5, 3}, 1, 6},
    };
    for (const auto& c : cases) {
        auto rows = OpenRows(30);
        rows[c.feetRow + 1] = std::string(64, '_');
        rows[c.feetRow + 2] = std::string(64, '_');
        for (int r = 0; c.ceilingRow >= 0 && r < c.ceilingRows; ++r) rows[c.ceilingRow + r] = std::string(64, '^');
        Start(rows, 30, c.feetRow);
        kit.Step();
        kit.ClearTraces();
        std::vector<u16> ys;
        for (std::size_t f = 0; f < c.ys.size(); ++f) {
            kit.Step({.jump = static_cast<u8>(static_cast<int>(f) < c.heldFrames)});
            ys.push_back(playerY);
        }
        EXPECT_EQ(ys, c.ys) << c.name;
        EXPECT_EQ(kit.sounds(), c.sounds) << c.name;
    }
}

TEST_F(PlayerMoveTest, AFreshPressIsNeededForTheNextJump) {
    auto rows = OpenRows(30);
    rows[20] = std::string(64, '_');
    Start(rows, 30, 19);
    Ys(20, {.jump = 1});
    ASSERT_EQ(playerY, 19);
    EXPECT_EQ(cmdJumpLatch, 1);
    kit.Step();  // released
    EXPECT_EQ(cmdJumpLatch, 0);
    kit.Step({.jump = 1});
    EXPECT_EQ(playerY, 17);
}

struct BounceCase {
    u16 recoilLeft;
    std::vector<u16> ys, frames;
    u16 longJump = 0;  // isPlayerLongJumping at the start
};

TEST_F(PlayerMoveTest, BounceRisesTwoRowsAStepWhileMoreThanThirteenAreLeft) {
    // A bounce of 15 rises 2 rows in its first frame (14 left after the first
    // decrement, 13 afterwards), then 1 row a frame; one of 16 rises 2 rows
    // only in its first frame too (15 left, then 14, then 13: one row); one
    // of 20 in its first three. The falling frame once two steps are left.
    // A long bounce (20 steps, the shortest a pounce makes long) shows frame
    // 22 while 10 or more steps are left: the steps below 10 clear the flag.
    const BounceCase cases[] = {
        {15, {28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 17, 17, 18},
         {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8}},
        {16, {28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 16, 16, 17},
         {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8}},
        {20, {28, 26, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 12, 12, 13},
         {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8}},
        {20, {28, 26, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 12, 12, 13},
         {22, 22, 22, 22, 22, 22, 22, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.recoilLeft << (c.longJump != 0 ? " long" : ""));
        auto rows = OpenRows(40);
        rows[31] = std::string(64, '_');
        Start(rows, 30, 30);
        kit.Step();
        kit.ClearTraces();
        isPlayerRecoiling = 1;
        playerRecoilLeft = c.recoilLeft;
        isPlayerLongJumping = c.longJump;
        std::vector<u16> ys, frames;
        for (std::size_t f = 0; f < c.ys.size(); ++f) {
            kit.Step();
            ys.push_back(playerY);
            frames.push_back(playerFrame);
            if (f == 0) {
                EXPECT_EQ(playerRecoilLeft, c.recoilLeft - 2);
            }
        }
        EXPECT_EQ(ys, c.ys);
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(isPlayerRecoiling, 0);
        EXPECT_TRUE(kit.sounds().empty());
    }
}

TEST_F(PlayerMoveTest, BounceIntoACeilingBumpsWithSound) {
    auto rows = OpenRows(40);
    rows[31] = std::string(64, '_');
    rows[22] = std::string(64, '^');
    Start(rows, 30, 30);
    kit.Step();
    kit.ClearTraces();
    isPlayerRecoiling = 1;
    playerRecoilLeft = 12;
    Ys(5);
    EXPECT_EQ(playerRecoilLeft, 0);
    EXPECT_EQ(isPlayerRecoiling, 0);
    EXPECT_EQ(kit.sounds(), std::vector<u16>{5});
}

TEST_F(PlayerMoveTest, APendingJumpStepPastTheTableAddsNothing) {
    // A jump step left pending (steps left, no bounce) keeps counting while
    // the player falls; the table is not read past its 16 entries.
    auto rows = OpenRows(60);
    Start(rows, 30, 20);
    isPlayerFalling = 1;
    playerFallTime = 0;
    playerRecoilLeft = 1;
    playerJumpStep = 200;
    kit.Step();
    EXPECT_EQ(playerY, 20);  // the hanging frame of the fall
    EXPECT_EQ(playerJumpStep, 201);
    kit.Step();  // each such step starts the fall afresh: it hangs again
    EXPECT_EQ(playerY, 20);
    EXPECT_EQ(playerJumpStep, 202);
}

// ---- Falling -----------------------------------------------------------------

TEST_F(PlayerMoveTest, LongFallHangsThenSpeedsUpAndEndsDizzy) {
    auto rows = OpenRows(120);
    rows[90] = std::string(64, '_');
    Start(rows, 30, 10);
    scrollY = 0;
    std::vector<u16> ys;
    for (int f = 0; f < 30; ++f) {
        kit.Step();
        ys.push_back(playerY);
        if (playerFallTime >= 10 && playerFallTime < 25) {
            EXPECT_EQ(playerFrame, PLAYER_FRAME_LONG_FALL) << f;
        }
    }
    EXPECT_EQ(std::vector<u16>(ys.begin(), ys.begin() + 7), (std::vector<u16>{10, 11, 12, 13, 15, 17, 19}));
    EXPECT_EQ(playerFallTime, 25u);  // capped
    EXPECT_EQ(playerFrame, PLAYER_FRAME_LONG_FALL_END);
    EXPECT_EQ(queuePlayerDizzy, 1);
    kit.ClearTraces();
    Ys(20);
    EXPECT_EQ(playerY, 89);
    EXPECT_EQ(isPlayerFalling, 0);
    EXPECT_EQ(kit.sounds(), std::vector<u16>{3});
}

TEST_F(PlayerMoveTest, FallOfTwoRowsMovesTheViewAndLandsOneRowDown) {
    auto rows = OpenRows(60);
    rows[25] = std::string(64, '_');
    Start(rows, 30, 10);
    Ys(5);  // hang, three single rows, one double
    ASSERT_EQ(playerY, 15);
    scrollY = 8;
    kit.ClearTraces();
    std::vector<u16> ys, scrolls;
    for (int f = 0; f < 5; ++f) {
        kit.Step();
        ys.push_back(playerY);
        scrolls.push_back(scrollY);
    }
    // Each double row takes the view one row down; the landing one row down
    // (the second row was the floor) puts it back.
    EXPECT_EQ(ys, (std::vector<u16>{17, 19, 21, 23, 24}));
    EXPECT_EQ(scrolls, (std::vector<u16>{9, 10, 11, 12, 12}));
    EXPECT_EQ(isPlayerFalling, 0);
    EXPECT_EQ(kit.sounds(), std::vector<u16>{3});
}

TEST_F(PlayerMoveTest, AFallPastTheLastRowNeverWrapsToRowZero) {
    auto rows = OpenRows(1024, 32);
    rows[0] = std::string(32, '_');
    Start(rows, 10, 1015, 32);
    for (int f = 0; f < 12; ++f) kit.Step();
    EXPECT_GT(playerY, maxScrollY + 21);  // the frame loop's fall death
    EXPECT_LT(playerY, 1100);
    EXPECT_EQ(isPlayerFalling, 1);
}

// ---- Clinging from a walk -------------------------------------------------------

TEST_F(PlayerMoveTest, WalkingIntoAClingableWallInTheAirStartsACling) {
    auto rows = OpenRows(40);
    for (int r = 0; r < 30; ++r) rows[r][14] = 'C';
    rows[30] = std::string(64, '_');
    Start(rows, 11, 15);
    isPlayerFalling = 1;
    playerFallTime = 3;
    kit.Step({.east = 1});
    EXPECT_EQ(playerX, 11);
    EXPECT_EQ(playerY, 15);
    EXPECT_EQ(playerClingDir, DIR4_EAST);
    EXPECT_EQ(isPlayerFalling, 0);
    EXPECT_EQ(playerFrame, PLAYER_FRAME_CLING);
    EXPECT_EQ(kit.sounds(), std::vector<u16>{4});
    Ys(3);  // a clinging player does not fall
    EXPECT_EQ(playerY, 15);
    EXPECT_EQ(playerClingDir, DIR4_EAST);

    // With ground under the feet no cling starts.
    Start(rows, 11, 29);
    kit.Step();
    kit.ClearTraces();
    kit.Step({.east = 1});
    EXPECT_EQ(playerClingDir, 0);
    EXPECT_TRUE(kit.sounds().empty());
}

TEST_F(PlayerMoveTest, RefusedWhileDeadHeldDizzyRidingOrInTransport) {
    auto rows = OpenRows(40);
    Start(rows, 20, 10);
    u16* refusals[] = {&playerDeadTime, &activeTransporter, &scooterMounted, &playerDizzyLeft, &blockActionCmds};
    for (u16* flag : refusals) {
        *flag = 1;
        movecount = 0;
        canPlayerCling = TILE_CLINGABLE;
        kit.Step({.east = 1, .jump = 1});
        EXPECT_EQ(playerX, 20);
        EXPECT_EQ(playerY, 10);
        EXPECT_EQ(movecount, 0);
        EXPECT_EQ(canPlayerCling, 0);
        *flag = 0;
    }
}

}  // namespace

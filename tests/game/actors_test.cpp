// The actor table's services: placement, the on-screen test, the box tests
// on small ASCII maps, the walking correction and GameRand.
#include "game/gameplay/actors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/level.h"
#include "game/gameplay/actor_types.h"
#include "game/gameplay/player.h"
#include "tests/support/gameplay/gameplay_kit.h"

namespace {

// Legend of the move-test maps: floors, ceilings, walls, slopes.
constexpr u16 V_FLOOR = 80, V_CEIL = 88, V_WALL_W = 96, V_WALL_E = 104, V_SLOPE = 112, V_BLOCK = 120,
              V_SLOPE_FLOOR = 128, V_SLOPE_WEST = 136;
const std::vector<MapLegendEntry> kLegend = {
    {'_', V_FLOOR, TILE_BLOCK_SOUTH},
    {'^', V_CEIL, TILE_BLOCK_NORTH},
    {'[', V_WALL_W, TILE_BLOCK_WEST},
    {']', V_WALL_E, TILE_BLOCK_EAST},
    {'/', V_SLOPE, TILE_SLOPED},
    {'#', V_BLOCK, TILE_BLOCK_SOUTH | TILE_BLOCK_NORTH | TILE_BLOCK_WEST | TILE_BLOCK_EAST},
    {'S', V_SLOPE_FLOOR, TILE_SLOPED | TILE_BLOCK_SOUTH},
    {'Z', V_SLOPE_WEST, TILE_SLOPED | TILE_BLOCK_WEST},
};

// Sprites of the tests: 1 is 2 rows x 2 columns; 2 is 1 x 1; 3 has a 0 x 3
// frame 0 and a 2 x 0 frame 1; 4 is 3 x 1 in frame 0 and 3 x 3 in frame 1;
// 5 is 1 x 3 in frame 0 and 1 x 1 in frame 1.
class ActorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit.ActorSprite(1, 2, 2);
        kit.ActorSprite(2, 1, 1);
        kit.ActorFrame(3, 0, 0, 3);
        kit.ActorFrame(3, 1, 2, 0);
        kit.ActorFrame(4, 0, 3, 1);
        kit.ActorFrame(4, 1, 3, 3);
        kit.ActorFrame(5, 0, 1, 3);
        kit.ActorFrame(5, 1, 1, 1);
        kit.ActorSprite(32, 2, 2);  // a passive object type (sprite = type)
        kit.InstallSprites();
    }
    GameplayKit kit;
};

TEST_F(ActorsTest, FrameSizesComeFromTheTableAndAreZeroOutsideIt) {
    EXPECT_EQ(ActorFrameSize(1, 0).height, 2);
    EXPECT_EQ(ActorFrameSize(4, 1).width, 3);
    FrameSize none = ActorFrameSize(6, 0);  // below the highest sprite, without frames
    EXPECT_EQ(none.height, 0);
    EXPECT_EQ(none.width, 0);
    FrameSize far = ActorFrameSize(1, 9000);  // its record lies past the table
    EXPECT_EQ(far.height, 0);
    EXPECT_EQ(far.width, 0);
    EXPECT_EQ(ActorFrameSize(60000, 0).width, 0);
}

struct VisibleCase {
    u16 sprite, frame, x, y, scrollX, scrollY;
    u16 expected;
};

TEST_F(ActorsTest, IsSpriteVisibleAtTheWindowEdges) {
    const VisibleCase cases[] = {
        {1, 0, 47, 15, 10, 5, 1},   // x = scrollX + 37
        {1, 0, 48, 15, 10, 5, 0},   // x = scrollX + 38
        {1, 0, 8, 15, 10, 5, 0},    // x + w = scrollX
        {1, 0, 9, 15, 10, 5, 1},    // one column reaches in
        {1, 0, 20, 5, 10, 5, 1},    // bottom row on the top row
        {1, 0, 20, 4, 10, 5, 0},    // above the window
        {1, 0, 20, 22, 10, 5, 1},   // bottom row = scrollY + 17
        {1, 0, 20, 24, 10, 5, 0},   // top row y - 1 below the window
        {4, 0, 20, 24, 10, 5, 1},   // a tall frame below the window reaching into it
        {4, 0, 20, 25, 10, 5, 0},
        {1, 0, 0, 1, 0, 0, 1},      // no wrap at column 0
        {1, 0, 65535, 1, 0, 0, 0},  // ordinary integers: 65535 is far east
    };
    for (const auto& c : cases) {
        scrollX = c.scrollX;
        scrollY = c.scrollY;
        EXPECT_EQ(IsSpriteVisible(c.sprite, c.frame, c.x, c.y), c.expected)
            << "sprite " << c.sprite << " at " << c.x << "," << c.y;
    }
}

struct MoveCase {
    const char* name;
    std::vector<std::string> rows;
    u16 dir, sprite, frame, x, y;
    u16 expected;
};

TEST_F(ActorsTest, TestSpriteMoveCases) {
    const MoveCase cases[] = {
        {"north blocked by a ceiling in the top row", {"..^.", "....", "...."}, DIR4_NORTH, 1, 0, 1, 1, MOVE_BLOCKED},
        {"north free beside it", {"^...", "....", "...."}, DIR4_NORTH, 1, 0, 1, 1, MOVE_FREE},
        {"north ignores other bits", {".#_.", "....", "...."}, DIR4_NORTH, 1, 0, 1, 1, MOVE_BLOCKED},
        {"unknown dir tests north", {".^..", "....", "...."}, 7, 1, 0, 1, 1, MOVE_BLOCKED},
        {"north with width 0 is free", {"^^^^", "^^^^"}, DIR4_NORTH, 3, 1, 0, 1, MOVE_FREE},
        {"south floor", {"....", ".._."}, DIR4_SOUTH, 1, 0, 1, 1, MOVE_BLOCKED},
        {"south slope", {"....", "./.."}, DIR4_SOUTH, 1, 0, 1, 1, MOVE_SLOPED},
        {"south: first deciding cell wins", {"....", "._/."}, DIR4_SOUTH, 1, 0, 1, 1, MOVE_BLOCKED},
        {"south: slope before floor in one cell", {"....", ".S.."}, DIR4_SOUTH, 1, 0, 1, 1, MOVE_SLOPED},
        {"south with width 0 is free", {"____"}, DIR4_SOUTH, 3, 1, 0, 0, MOVE_FREE},
        {"west at x 0 is blocked", {"....", "...."}, DIR4_WEST, 1, 0, 0, 1, MOVE_BLOCKED},
        {"west at x 0 with height 0", {"...."}, DIR4_WEST, 3, 0, 0, 0, MOVE_BLOCKED},
        {"west height 0 is free", {"[[[["}, DIR4_WEST, 3, 0, 1, 0, MOVE_FREE},
        {"west wall in the column", {".[..", "...."}, DIR4_WEST, 1, 0, 1, 1, MOVE_BLOCKED},
        {"west wall beside the column", {"[...", "...."}, DIR4_WEST, 1, 0, 1, 1, MOVE_FREE},
        {"west slope climbs", {"....", "./.."}, DIR4_WEST, 1, 0, 1, 1, MOVE_SLOPED},
        {"west slope under a wall, two rows", {".[..", "./.."}, DIR4_WEST, 1, 0, 1, 1, MOVE_BLOCKED},
        {"west slope under a wall, one row: the slope cell decides", {".[..", "./.."}, DIR4_WEST, 2, 0, 1, 1, MOVE_FREE},
        {"west slope with its own wall bit, one row", {".[..", ".Z.."}, DIR4_WEST, 2, 0, 1, 1, MOVE_BLOCKED},
        {"east at the map's edge", {"................................"}, DIR4_EAST, 1, 0, 30, 1, MOVE_BLOCKED},
        {"east short of the edge", {"................................"}, DIR4_EAST, 1, 0, 29, 1, MOVE_FREE},
        {"east past the edge is not the edge", {"................................"}, DIR4_EAST, 1, 0, 31, 1, MOVE_FREE},
        {"east wall in the leading column", {"..]."}, DIR4_EAST, 1, 0, 1, 0, MOVE_BLOCKED},
        {"east wall in the trailing column", {".]..", "...."}, DIR4_EAST, 1, 0, 1, 1, MOVE_FREE},
        {"east slope", {"....", "../."}, DIR4_EAST, 1, 0, 1, 1, MOVE_SLOPED},
        {"east height 0 is free", {"]]]]"}, DIR4_EAST, 3, 0, 1, 0, MOVE_FREE},
        {"box above row 0 reads nothing there", {"....", ".^.."}, DIR4_NORTH, 4, 0, 1, 0, MOVE_FREE},
        {"box west of column 0 reads nothing there", {"[...", "[..."}, DIR4_WEST, 1, 0, 65535, 1, MOVE_FREE},
    };
    for (const auto& c : cases) {
        kit.Map(c.rows, kLegend);
        EXPECT_EQ(TestSpriteMove(c.dir, c.sprite, c.frame, c.x, c.y), c.expected) << c.name;
    }
}

struct AdjustCase {
    const char* name;
    std::vector<std::string> rows;
    u16 sprite, frame, x, y;  // the position after the caller's move
    u16 dir, edgeFree;
    u16 x1, y1, freeAfter;
};

// Rows: the actor's bottom row is row 1, its floor row 2 (sprite 1 is 2 x 2,
// so it covers rows 0 and 1).
TEST_F(ActorsTest, AdjustActorMoveOnSmallMaps) {
    const AdjustCase cases[] = {
        {"east on a flat floor stands", {"......", "......", "______"}, 1, 0, 2, 1, DIR4_EAST, 0, 2, 1, 1},
        {"east off a ledge is pulled back", {"......", "......", "___..."}, 1, 0, 3, 1, DIR4_EAST, 0, 2, 1, 0},
        {"east off a ledge with edgeFree", {"......", "......", "___..."}, 1, 0, 3, 1, DIR4_EAST, 1, 3, 1, 1},
        {"east half over the ledge stands", {"......", "......", "____.."}, 1, 0, 3, 1, DIR4_EAST, 0, 3, 1, 1},
        {"west off a ledge is pulled back", {"......", "......", "...___"}, 1, 0, 1, 1, DIR4_WEST, 0, 2, 1, 0},
        {"west off a ledge with edgeFree", {"......", "......", "...___"}, 1, 0, 1, 1, DIR4_WEST, 1, 1, 1, 1},
        {"east into a wall is undone", {"....].", "......", "______"}, 1, 0, 3, 1, DIR4_EAST, 0, 2, 1, 0},
        {"west into a wall is undone", {"......", ".[....", "______"}, 1, 0, 1, 1, DIR4_WEST, 0, 2, 1, 0},
        {"east up a slope climbs", {"......", "..../.", "______"}, 1, 0, 3, 1, DIR4_EAST, 0, 3, 0, 1},
        {"west up a slope climbs", {"......", "./....", "______"}, 1, 0, 1, 1, DIR4_WEST, 0, 1, 0, 1},
        {"east down a slope steps down", {"......", "......", "_/....", "__/..."}, 1, 0, 2, 1, DIR4_EAST, 0, 2, 2, 1},
        {"a sloped cell under the box is a floor", {"......", "......", "_//...", "__/..."}, 1, 0, 2, 1, DIR4_EAST, 0,
         2, 1, 1},
        {"west down a slope steps down", {"......", "......", "..../.", ".../.."}, 1, 0, 2, 1, DIR4_WEST, 0, 2, 2, 1},
        {"a wall below the leading edge lets it step off", {"......", "......", "___.]."}, 1, 0, 3, 1, DIR4_EAST, 0,
         3, 1, 1},
        {"a wall below the leading edge west", {"......", "......", "...[.."}, 1, 0, 3, 1, DIR4_WEST, 0, 3, 1, 1},
        // The descent's cells lie outside the floor test only for a frame
        // narrower than the box they stand for: east a 0-wide frame (sprite 3,
        // frame 1), west a frame narrower than frame 0 (sprite 5, frame 1).
        {"east descent onto a floor cell stands", {"......", "......", "../_..", ".../.."}, 3, 1, 3, 1, DIR4_EAST, 0,
         3, 1, 1},
        {"east descent onto a sloped cell stays level", {"......", "......", "..//..", ".../.."}, 3, 1, 3, 1,
         DIR4_EAST, 0, 3, 1, 1},
        {"east over a sloped leading cell stands", {"......", "......", ".../..", "......"}, 3, 1, 3, 1, DIR4_EAST, 0,
         3, 1, 1},
        {"west descent onto a floor cell stands", {"......", "......", "..._/.", ".../.."}, 5, 1, 1, 1, DIR4_WEST, 0,
         1, 1, 1},
        {"west descent onto a sloped cell stays level", {"......", "......", "...//.", ".../.."}, 5, 1, 1, 1,
         DIR4_WEST, 0, 1, 1, 1},
        {"west over a sloped leading cell stands", {"......", "......", ".../..", "......"}, 5, 1, 1, 1, DIR4_WEST, 0,
         1, 1, 1},
    };
    for (const auto& c : cases) {
        ResetActorGlobals();
        kit.Map(c.rows, kLegend);
        Actor& a = actors[0];
        a.sprite = c.sprite;
        a.frame = c.frame;
        a.x = c.x;
        a.y = c.y;
        a.edgeFree = c.edgeFree;
        a.westFree = a.eastFree = 7;
        numActors = 1;
        AdjustActorMove(0, c.dir);
        EXPECT_EQ(a.x, c.x1) << c.name;
        EXPECT_EQ(a.y, c.y1) << c.name;
        EXPECT_EQ(c.dir == DIR4_WEST ? a.westFree : a.eastFree, c.freeAfter) << c.name;
        EXPECT_EQ(c.dir == DIR4_WEST ? a.eastFree : a.westFree, 7) << c.name << ": the other side's word";
    }
}

// Westward the column left behind is measured with frame 0's width:
// sprite 5 shows its 1-wide frame 1, but its frame 0 is 3 wide, so the slope
// it steps down is looked for at (x + 3, y + 1) and (x + 2, y + 2).
TEST_F(ActorsTest, WestDescentMeasuresTheColumnBehindWithFrameZero) {
    kit.Map({"......", "......", "..../.", ".../.."}, kLegend);
    Actor& a = actors[0];
    a.sprite = 5;
    a.frame = 1;
    a.x = 1;
    a.y = 1;
    numActors = 1;
    AdjustActorMove(0, DIR4_WEST);
    EXPECT_EQ(a.x, 1);
    EXPECT_EQ(a.y, 2);
    EXPECT_EQ(a.westFree, 1);

    // Eastward the cells are fixed by x alone: the same slope mirrored.
    kit.Map({"......", "......", "./....", "../..."}, kLegend);
    a.x = 2;
    a.y = 1;
    a.eastFree = 0;
    AdjustActorMove(0, DIR4_EAST);
    EXPECT_EQ(a.x, 2);
    EXPECT_EQ(a.y, 2);
    EXPECT_EQ(a.eastFree, 1);
}

TEST_F(ActorsTest, NewActorReusesTheFirstDeadSlot) {
    NewActor(32, 1, 1);
    NewActor(32, 2, 1);
    NewActor(32, 3, 1);
    ASSERT_EQ(numActors, 3);
    actors[2].dead = 1;
    actors[1].dead = 1;
    NewActor(32, 9, 9);
    EXPECT_EQ(numActors, 3);
    EXPECT_EQ(actors[1].dead, 0);
    EXPECT_EQ(actors[1].x, 9);
    EXPECT_EQ(actors[2].dead, 1);
}

TEST_F(ActorsTest, NewActorAppendsUpTo408Slots) {
    for (u16 i = 0; i < 407; ++i) NewActor(32, i, 1);
    ASSERT_EQ(numActors, 407);
    NewActor(32, 1000, 1);
    EXPECT_EQ(numActors, 408);
    EXPECT_EQ(actors[407].x, 1000);
    actors[408].x = 4242;
    NewActor(32, 2000, 1);
    EXPECT_EQ(numActors, 408);
    EXPECT_EQ(actors[408].x, 4242);  // untouched
    actors[5].dead = 1;
    NewActor(32, 3000, 1);  // a dead slot is still taken
    EXPECT_EQ(actors[5].x, 3000);
}

TEST_F(ActorsTest, NewActorOfTheParachuteBallForcesItActive) {
    NewActor(86, 4, 4);
    EXPECT_EQ(actors[0].forceActive, 1);
    EXPECT_EQ(actors[0].stayActive, 1);
    // Built directly (as map loading does) it keeps its row's 0.
    ASSERT_EQ(NewActorAtIndex(1, 86, 4, 4), 1);
    EXPECT_EQ(actors[1].forceActive, 0);
}

TEST_F(ActorsTest, NewActorOfARefusedTypeTakesNoSlot) {
    NewActor(32, 1, 1);
    actors[0].dead = 1;
    actors[0].x = 77;
    NewActor(60, 5, 5);  // no row
    EXPECT_EQ(actors[0].dead, 1);
    EXPECT_EQ(actors[0].x, 77);
    EXPECT_EQ(numActors, 1);
    actors[0].dead = 0;
    NewActor(300, 5, 5);
    EXPECT_EQ(numActors, 1);
}

TEST_F(ActorsTest, GameRandStepsThroughItsTableAndWraps) {
    scrollX = 3;
    scrollY = 4;
    playerX = 5;
    playerY = 6;
    randStepCount = 0;
    EXPECT_EQ(GameRand(), 12 + 1 + 18);  // step 1
    EXPECT_EQ(randStepCount, 1);
    randStepCount = 34;
    EXPECT_EQ(GameRand(), 98 + 35 + 18);
    EXPECT_EQ(GameRand(), 31 + 0 + 18);  // 35 wraps to step 0
    EXPECT_EQ(randStepCount, 0);
    playerX = 65500;
    scrollX = 100;
    EXPECT_EQ(GameRand(), static_cast<u16>(12 + 1 + 100 + 4 + 65500 + 6));  // 16-bit sum
}

}  // namespace

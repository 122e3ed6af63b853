// Mechanisms and movers on small maps: the splitting platform's split,
// closing and rearming, the vertical mover between floor and ceiling, the
// horizontal movers' speeds, pauses, walls and ledges, the falling floor's
// hold, drop and shattering, the crusher's 25-tick cycle and its weight,
// and the pedestal's solid top and its sinking after an explosion.
#include "game/gameplay/mechanisms.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/level.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "game/gameplay/player_contact.h"
#include "tests/support/gameplay/gameplay_kit.h"

namespace {

// The values are multiples of 8 because a cell's attribute is looked up at its value divided by 8,
// which gives each kind its own entry.
constexpr u16 V_FLOOR = 8, V_CEIL = 16, V_WALL = 24;
// The floor stops only downward movement and the ceiling only upward movement, so a test can block
// one direction without the other.
const std::vector<MapLegendEntry> kLegend = {
    {'_', V_FLOOR, TILE_BLOCK_SOUTH},
    {'^', V_CEIL, TILE_BLOCK_NORTH},
    {'#', V_WALL, TILE_BLOCK_SOUTH | TILE_BLOCK_NORTH | TILE_BLOCK_WEST | TILE_BLOCK_EAST}};

int LiveDecorationCount() {
    int n = 0;
    for (const Decoration& d : decorations) n += d.alive != 0;
    return n;
}

// Sprites: the platform 91 (1 x 4, halves 1 x 2), the movers 20 and 78
// (2 x 3), the slab 163 (1 x 2, shards 1 x 1), the crusher 45 (3 x 3 stages,
// the weight 2 x 5), the pedestal 192 (top 1 x 5, segment 1 x 1), the puff
// 97, the explosion 26 (4 x 6).
class MechanismsTest : public ::testing::Test {
protected:
    // Sizes are passed as height, then width. An actor's y is its bottom row and its x its west
    // column, so a 2 x 3 mover at (10, 10) covers rows 9-10 and columns 10-12.
    void SetUp() override {
        kit.ActorFrame(91, 0, 1, 4);
        kit.ActorFrame(91, 1, 1, 2);
        kit.ActorFrame(91, 2, 1, 2);
        kit.ActorSprite(20, 2, 3, 2);
        kit.ActorSprite(78, 2, 3, 2);
        kit.ActorFrame(163, 0, 1, 2);
        kit.ActorFrame(163, 1, 1, 1);
        kit.ActorFrame(163, 2, 1, 1);
        kit.ActorSprite(45, 3, 3, 4);
        kit.ActorFrame(45, 4, 2, 5);
        kit.ActorFrame(192, 0, 1, 5);
        kit.ActorFrame(192, 1, 1, 1);
        kit.ActorSprite(97, 1, 1, 6);
        kit.ActorSprite(26, 4, 6, 4);
        kit.InstallSprites();
        kit.Map(OpenRows(40), kLegend, 64);
        playerX = 60;  // out of everyone's way
        playerY = 39;
    }
    // Reads through the bounds-safe accessor, so cells beyond the map come back as 0.
    static std::vector<u16> Row(u16 x, u16 y, u16 n) {
        std::vector<u16> cells;
        for (u16 i = 0; i < n; ++i) cells.push_back(GetMapTile(static_cast<u16>(x + i), y));
        return cells;
    }
    // Characters other than the three legend marks write 0, so a string can also open cells. A
    // later kit.Map call lays a new map, so tests that use both call Put afterwards.
    static void Put(const char* cells, u16 x, u16 y) {
        for (u16 i = 0; cells[i] != 0; ++i) {
            u16 v = cells[i] == '_' ? V_FLOOR : cells[i] == '^' ? V_CEIL : cells[i] == '#' ? V_WALL : 0;
            SetMapTile(v, static_cast<u16>(x + i), y);
        }
    }
    GameplayKit kit;
};

// The platform writes this value into the four cells of the row above its own, which are what the
// player stands on.
const std::vector<u16> kPlatformCells(4, 15824);
const std::vector<u16> kNoCells(4, 0);

// ---- Splitting platform -------------------------------------------------------

TEST_F(MechanismsTest, SplittingPlatformSplitsUnderThePlayerClosesAndRearms) {
    u16 s = PlaceActor(91, 10, 10);
    playerX = 10;
    playerY = 8;  // standing on the cells of row 9
    // Both dizziness values start nonzero so that their clearing can be seen when the platform
    // notices the player on tick 2.
    queuePlayerDizzy = 1;
    playerDizzyLeft = 5;
    using Draws = std::vector<DrawCall>;
    // Frames 1 and 2 are the left and right halves, each two columns wide. At 10 and 12 they still
    // meet; one step apart they are at 9 and 13.
    auto halves = [](int left, int right) {
        return Draws{{91, 1, static_cast<u16>(left), 10, DRAW_MODE_NORMAL},
                     {91, 2, static_cast<u16>(right), 10, DRAW_MODE_NORMAL}};
    };
    const Draws whole = {{91, 0, 10, 10, DRAW_MODE_NORMAL}};
    std::vector<Draws> expected(10, whole);            // arming, then split steps 0-4
    expected.insert(expected.end(), 2, halves(10, 12));  // step 5: open
    expected.insert(expected.end(), 2, halves(9, 13));
    Draws seven = halves(8, 14);  // step 7, then closing step 0 in the same tick
    seven.insert(seven.end(), seven.begin(), seven.end());
    expected.push_back(seven);
    expected.insert(expected.end(), 2, halves(9, 13));
    Draws closed = halves(10, 12);
    expected.push_back(closed);
    closed.push_back(whole[0]);  // step 3: whole again
    expected.push_back(closed);
    expected.push_back(whole);
    expected.push_back(whole);
    for (int t = 1; t <= 21; ++t) {
        SCOPED_TRACE("tick " + std::to_string(t));
        kit.ClearTraces();
        kit.ActorPass();
        EXPECT_EQ(kit.DrawsOf(91), expected[t - 1]);
        // The cells are open for ticks 11 to 19. They go as soon as the halves are drawn, even
        // while these still touch, and return one tick after the whole platform is drawn again.
        bool solid = t <= 10 || t >= 20;
        EXPECT_EQ(Row(10, 9, 4), solid ? kPlatformCells : kNoCells);
        if (t == 1) {
            EXPECT_EQ(actors[s].data1, 1);  // the first tick only writes the cells
            EXPECT_EQ(queuePlayerDizzy, 1);
        }
        if (t == 2) {
            EXPECT_EQ(actors[s].data1, 2);
            EXPECT_EQ(queuePlayerDizzy, 0);
            EXPECT_EQ(playerDizzyLeft, 0);
        }
    }
    // The player has not moved, so the rearmed platform reacts to the same position again.
    EXPECT_EQ(actors[s].data1, 2);  // rearmed on tick 20, split again on 21
}

TEST_F(MechanismsTest, SplittingPlatformNoticesAPlayerFromTwoWestToThreeEast) {
    // Each case is player x, player y and whether the platform at (10, 10) reacts. The columns are
    // 8 to 13, and the row must be exactly 8, just above the platform's cells.
    const std::array<u16, 3> cases[] = {{7, 8, 0}, {8, 8, 1}, {13, 8, 1}, {14, 8, 0}, {10, 7, 0}, {10, 9, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c[0]) + "," + std::to_string(c[1]));
        ResetActorGlobals();
        u16 s = PlaceActor(91, 10, 10);
        playerX = c[0];
        playerY = c[1];
        // The first call only writes the cells and sets data1 to 1. The player is looked for on
        // the second, which sets data1 to 2 when he is found.
        ActSplittingPlatform(s);
        ActSplittingPlatform(s);
        EXPECT_EQ(actors[s].data1, c[2] ? 2 : 1);
    }
}

// ---- Vertical mover -------------------------------------------------------------

TEST_F(MechanismsTest, VerticalMoverShuttlesBetweenFloorAndCeiling) {
    // The mover is two rows high, so it stops at y 14 above the floor in row 15, and at y 5, where
    // its top is in row 4 under the ceiling in row 3. A turn costs one tick without movement,
    // which is why 14 and 5 appear twice.
    Put("___", 10, 15);
    Put("^^^", 10, 3);
    u16 s = PlaceActor(20, 10, 10);
    std::vector<u16> ys, frames;
    int sounds = 0;
    for (int t = 1; t <= 16; ++t) {
        kit.ClearTraces();
        ActVerticalMover(s);
        ys.push_back(actors[s].y);
        frames.push_back(actors[s].frame);
        sounds += static_cast<int>(kit.sounds().size());
    }
    // Down to the floor of row 15, turn, up until the row over its top is the ceiling's.
    EXPECT_EQ(ys, (std::vector<u16>{11, 12, 13, 14, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 5, 6}));
    // The frame alternates on the turning ticks too.
    for (int t = 0; t < 16; ++t) EXPECT_EQ(frames[t], (t + 1) & 1);
    EXPECT_EQ(sounds, 16);  // in view: every tick
}

TEST_F(MechanismsTest, VerticalMoverInATightShaftTurnsEveryTickWithoutMoving) {
    // One blocking cell under or over any part of the mover is enough: here the floor is below its
    // middle column and the ceiling above its east one. data1 is 0 on the way down and 1 on the
    // way up.
    Put("_", 11, 11);
    Put("^", 12, 8);
    u16 s = PlaceActor(20, 10, 10);
    std::vector<u16> dirs;
    for (int t = 0; t < 4; ++t) {
        ActVerticalMover(s);
        EXPECT_EQ(actors[s].y, 10);
        dirs.push_back(actors[s].data1);
    }
    EXPECT_EQ(dirs, (std::vector<u16>{1, 0, 1, 0}));
}

TEST_F(MechanismsTest, VerticalMoverOutOfViewIsSilent) {
    // Column 50 is beyond the view, which silences the mover but does not stop it.
    u16 s = PlaceActor(20, 50, 10);
    ActVerticalMover(s);
    EXPECT_TRUE(kit.sounds().empty());
    EXPECT_EQ(actors[s].y, 11);
}

// ---- Horizontal movers ----------------------------------------------------------

TEST_F(MechanismsTest, FullSpeedMoverRunsBetweenWallsWithoutPausing) {
    auto rows = OpenRows(40);
    rows[15] = std::string(64, '_');
    kit.Map(rows, kLegend, 64);
    // The walls cover the rows the mover occupies. Being three columns wide, it turns at x 6
    // beside the wall in column 5, and at x 17, where its east column 19 meets the wall in column
    // 20.
    for (u16 y = 12; y <= 14; ++y) {
        Put("#", 5, y);
        Put("#", 20, y);
    }
    u16 s = PlaceActor(22, 8, 14);
    std::vector<u16> xs;
    int sounds = 0;
    for (int t = 1; t <= 16; ++t) {
        kit.ClearTraces();
        ActHorizontalMover(s);
        xs.push_back(actors[s].x);
        EXPECT_EQ(actors[s].frame, t & 1) << t;
        sounds += static_cast<int>(kit.sounds().size());
    }
    // A turn takes one tick in place, and the next tick already moves the other way.
    EXPECT_EQ(xs, (std::vector<u16>{7, 6, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 17, 16}));
    EXPECT_EQ(sounds, 16);
}

TEST_F(MechanismsTest, HalfSpeedMoverPausesEightTicksAfterATurn) {
    auto rows = OpenRows(40);
    rows[15] = std::string(64, '_');
    kit.Map(rows, kLegend, 64);
    for (u16 y = 12; y <= 14; ++y) Put("#", 5, y);
    u16 s = PlaceActor(78, 8, 14);
    std::vector<u16> xs, frames;
    for (int t = 1; t <= 15; ++t) {
        ActHorizontalMover(s);
        xs.push_back(actors[s].x);
        frames.push_back(actors[s].frame);
    }
    // It steps on every other tick: to 7 on tick 1 and to 6 on tick 3. On tick 5 the wall turns
    // it, and its first step back comes eight ticks later, on tick 13.
    EXPECT_EQ(xs, (std::vector<u16>{7, 7, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 8}));
    // The frame changes every second tick and keeps doing so through the pause.
    EXPECT_EQ(frames, (std::vector<u16>{1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0}));
    EXPECT_TRUE(kit.sounds().empty());
}

TEST_F(MechanismsTest, HalfSpeedMoverBetweenTwoWallsTurnsBackAndForth) {
    auto rows = OpenRows(40);
    rows[15] = std::string(64, '_');
    kit.Map(rows, kLegend, 64);
    // The space between the walls is columns 6-8, exactly the mover's width, so each attempt to
    // step ends in a turn. The eight-tick pause puts the turns on ticks 1, 9 and 17.
    for (u16 y = 12; y <= 14; ++y) {
        Put("#", 5, y);
        Put("#", 9, y);
    }
    u16 s = PlaceActor(78, 6, 14);
    std::vector<int> turns;
    u16 dir = actors[s].data2;
    for (int t = 1; t <= 20; ++t) {
        ActHorizontalMover(s);
        EXPECT_EQ(actors[s].x, 6);
        if (actors[s].data2 != dir) turns.push_back(t);
        dir = actors[s].data2;
    }
    EXPECT_EQ(turns, (std::vector<int>{1, 9, 17}));
}

TEST_F(MechanismsTest, OnlyTheHalfSpeedMoverTurnsAtALedge) {
    auto rows = OpenRows(40);
    // The floor covers columns 8-20, so its west edge is at column 8.
    rows[15].replace(8, 13, std::string(13, '_'));
    kit.Map(rows, kLegend, 64);
    u16 fast = PlaceActor(22, 9, 14);
    for (int t = 0; t < 4; ++t) ActHorizontalMover(fast);
    // At x 5 the mover covers columns 5-7, none of them over the floor, and data2 still says west.
    EXPECT_EQ(actors[fast].x, 5);  // off the ledge (gravity takes it)
    EXPECT_EQ(actors[fast].data2, 0);
    u16 slow = PlaceActor(78, 9, 14);
    for (int t = 0; t < 7; ++t) ActHorizontalMover(slow);
    // At x 6 its east column is the last one over the floor; at 5 none would be. The turn falls on
    // tick 7, after steps on ticks 1, 3 and 5, and starts the pause count at 8.
    EXPECT_EQ(actors[slow].x, 6);
    EXPECT_EQ(actors[slow].data2, 1);
    EXPECT_EQ(actors[slow].data4, 8);
}

// ---- Falling floor -----------------------------------------------------------

TEST_F(MechanismsTest, FallingFloorHoldsUnderThePlayerDropsSixTicksAfterAndShatters) {
    auto rows = OpenRows(40);
    rows[16] = std::string(64, '_');  // the window's second last row: the break is drawn
    kit.Map(rows, kLegend, 64);
    // Two different values show that each covered cell is saved and put back in its own column.
    SetMapTile(5, 10, 9);  // what the slab covers
    SetMapTile(6, 11, 9);
    u16 s = PlaceActor(163, 10, 10);
    playerX = 10;
    playerY = 8;
    for (int t = 0; t < 30; ++t) kit.ActorPass();
    EXPECT_EQ(Row(10, 9, 2), (std::vector<u16>{80, 80}));
    EXPECT_EQ(actors[s].weighted, 0);
    EXPECT_EQ(actors[s].y, 10);

    playerX = 30;  // steps off
    // The countdown stands at 6 while the player is on the slab, so five passes leave it solid.
    // The sixth brings it to 0, gives the slab weight and restores the covered cells.
    for (int t = 1; t <= 5; ++t) kit.ActorPass();
    EXPECT_EQ(actors[s].weighted, 0);
    EXPECT_EQ(Row(10, 9, 2), (std::vector<u16>{80, 80}));
    kit.ActorPass();
    EXPECT_EQ(actors[s].weighted, 1);
    EXPECT_EQ(Row(10, 9, 2), (std::vector<u16>{5, 6}));

    int ticks = 0;
    // The limit makes a slab that never lands fail the assertion below instead of looping forever.
    // Traces are cleared before each pass, so the later checks see just the pass in which it
    // broke.
    while (actors[s].dead == 0 && ticks < 40) {
        kit.ClearTraces();
        kit.ActorPass();
        ++ticks;
    }
    ASSERT_NE(actors[s].dead, 0);
    // The slab lands at y 15 on the floor of row 16, and its two halves become shards there.
    EXPECT_EQ(LiveShards(), (std::vector<ShardRecord>{{163, 1, 10, 15}, {163, 2, 10, 15}}));
    EXPECT_EQ(kit.sounds(), std::vector<u16>{25});
    EXPECT_EQ(kit.DrawsOf(163), (std::vector<DrawCall>{{163, 0, 10, 15, DRAW_MODE_WHITE}}));
    // Breaking must not write the saved cells again at the landing place or disturb the ones
    // already restored.
    EXPECT_EQ(Row(10, 9, 2), (std::vector<u16>{5, 6}));
}

TEST_F(MechanismsTest, FallingFloorIsHeldFromTwoWestToOneEast) {
    // Each case is player x, player y and whether the slab is held. A held slab resets its
    // countdown from 1 to 6; otherwise the count reaches 0 and the slab gets its weight.
    const std::array<u16, 3> cases[] = {{7, 8, 0}, {8, 8, 1}, {11, 8, 1}, {12, 8, 0}, {10, 7, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c[0]) + "," + std::to_string(c[1]));
        ResetActorGlobals();
        u16 s = PlaceActor(163, 10, 10);
        actors[s].data2 = 1;  // would drop on this tick
        playerX = c[0];
        playerY = c[1];
        ActFallingFloor(s);
        EXPECT_EQ(actors[s].data2, c[2] ? 6 : 0);
        EXPECT_EQ(actors[s].weighted, c[2] ? 0 : 1);
    }
}

TEST_F(MechanismsTest, FallingFloorOnAFloorBreaksOnItsFirstTick) {
    // The floor is under the slab's east half only, which is enough to break it. The two cells
    // above it must end up open again.
    Put("_", 11, 11);
    u16 s = PlaceActor(163, 10, 10);
    ActFallingFloor(s);
    EXPECT_NE(actors[s].dead, 0);
    EXPECT_EQ(Row(10, 9, 2), (std::vector<u16>{0, 0}));
    EXPECT_EQ(LiveShards().size(), 2u);
    EXPECT_EQ(kit.sounds(), std::vector<u16>{25});
}

TEST_F(MechanismsTest, FallingFloorAtTheMapsEastEdgeWritesOnlyItsOwnRow) {
    // The slab's second cell would be at column 64. In a flat array of 64-cell rows that is column
    // 0 of row 10, so both the writing and the restoring tick are checked there.
    SetMapTile(7, 63, 9);
    u16 s = PlaceActor(163, 63, 10);
    ActFallingFloor(s);
    EXPECT_EQ(GetMapTile(63, 9), 80);
    EXPECT_EQ(GetMapTile(0, 10), 0);  // (64, 9) is past the map, not the next row
    EXPECT_EQ(GetMapTile(0, 9), 0);
    actors[s].data2 = 1;
    ActFallingFloor(s);
    EXPECT_EQ(GetMapTile(63, 9), 7);
    EXPECT_EQ(GetMapTile(0, 10), 0);
}

// ---- Two-tons crusher ----------------------------------------------------------

TEST_F(MechanismsTest, CrusherRestsDropsSevenRowsAndRisesEvery25Ticks) {
    isTouchingPlayerAnswer = AnswerTouch;
    u16 s = PlaceActor(45, 10, 5);
    std::vector<u16> ys, frames;
    std::vector<int> crashes;
    for (int t = 1; t <= 50; ++t) {
        kit.ClearTraces();
        touchTests.clear();
        ActTwoTonsCrusher(s);
        ys.push_back(actors[s].y);
        frames.push_back(actors[s].frame);
        for (u16 n : kit.sounds())
            if (n == 37) crashes.push_back(t);
        // The weight is five columns wide under a crusher of three, so it hangs one column further
        // west, three rows below the crusher's y. The same frame and position are used for drawing
        // and for the touch test.
        u16 wy = static_cast<u16>(actors[s].y + 3);
        EXPECT_EQ(kit.DrawsOf(45), (std::vector<DrawCall>{{45, 4, 9, wy, DRAW_MODE_NORMAL}})) << t;
        EXPECT_EQ(touchTests, (std::vector<std::array<u16, 4>>{{45, 4, 9, wy}})) << t;
    }
    // One cycle is 18 ticks at rest, then y 6, 8 and 12 on ticks 19 to 21, and the way back up
    // until tick 25. The crash sounds on tick 22, the first one rising, and again 25 ticks later.
    std::vector<u16> cycleY(18, 5), cycleFrame(18, 0);
    cycleY.insert(cycleY.end(), {6, 8, 12, 8, 6, 5, 5});
    cycleFrame.insert(cycleFrame.end(), {1, 2, 3, 2, 1, 0, 0});
    for (int t = 0; t < 50; ++t) {
        int k = t < 25 ? t : (t - 25);  // the second cycle starts at tick 26
        EXPECT_EQ(ys[t], cycleY[k]) << "tick " << t + 1;
        EXPECT_EQ(frames[t], cycleFrame[k]) << "tick " << t + 1;
    }
    EXPECT_EQ(crashes, (std::vector<int>{22, 47}));
    EXPECT_EQ(hurts, 0);
}

TEST_F(MechanismsTest, CrusherHurtsOnlyThroughItsWeight) {
    isTouchingPlayerAnswer = AnswerTouch;
    hurtPlayerTrace = CountHurt;
    u16 s = PlaceActor(45, 10, 5);
    touchAnswer = true;
    ActTwoTonsCrusher(s);  // resting: the weight still hurts
    EXPECT_EQ(hurts, 1);
    EXPECT_EQ(touchTests.size(), 1u);
    playerDeadTime = 1;  // a dead player is not tested at all
    // Both counters stay at 1 although the touch answer is still true, so the check for a dead
    // player comes before the touch test.
    ActTwoTonsCrusher(s);
    EXPECT_EQ(hurts, 1);
    EXPECT_EQ(touchTests.size(), 1u);
}

TEST_F(MechanismsTest, CrusherOutOfViewCrashesSilently) {
    u16 s = PlaceActor(45, 50, 5);
    for (int t = 0; t < 25; ++t) ActTwoTonsCrusher(s);
    EXPECT_TRUE(kit.sounds().empty());
    EXPECT_EQ(actors[s].data1, 0);  // back at rest: a full cycle ran
}

// ---- Pedestal ------------------------------------------------------------------

TEST_F(MechanismsTest, PedestalDrawsItsSegmentsAndKeepsItsTopSolid) {
    // The three actor types differ here in their segment count, data1, and all draw sprite 192.
    const std::array<u16, 2> cases[] = {{190, 13}, {191, 19}, {192, 25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        ResetActorGlobals();
        // A fresh map for each case removes the solid cells left by the previous pedestal.
        kit.Map(OpenRows(40), kLegend, 64);
        u16 s = PlaceActor(c[0], 10, 30);
        EXPECT_EQ(actors[s].data1, c[1]);
        kit.ClearTraces();
        ActPedestal(s);
        auto draws = kit.DrawsOf(192);
        ASSERT_EQ(draws.size(), c[1] + 1u);
        // Segments are drawn upwards from the base and the top comes last. With 13 segments they
        // fill rows 30 down to 18, and the top lies in row 17.
        for (u16 i = 0; i < c[1]; ++i) EXPECT_EQ(draws[i], (DrawCall{192, 1, 10, static_cast<u16>(30 - i), 0}));
        u16 top = static_cast<u16>(30 - c[1]);
        EXPECT_EQ(draws.back(), (DrawCall{192, 0, 8, top, 0}));
        // The top covers columns 8-12, two to either side of the shaft. One more cell is read at
        // each end to show that nothing spills over.
        EXPECT_EQ(Row(7, top, 7), (std::vector<u16>{0, 72, 72, 72, 72, 72, 0}));
        // The actor has drawn all its parts itself, so the normal drawing of its sprite is
        // switched off.
        EXPECT_EQ(nextDrawMode, DRAW_MODE_HIDDEN);
        // Written again every tick.
        SetMapTile(0, 10, top);
        ActPedestal(s);
        EXPECT_EQ(GetMapTile(10, top), 72);
    }
}

TEST_F(MechanismsTest, PedestalSinksEverySecondTickAfterAHitAndDiesOnThe23rd) {
    u16 s = PlaceActor(190, 10, 16);
    ActPedestal(s);
    // The explosion is added after the first tick, so that tick only sets up the solid top. The
    // next one registers the hit by setting data2.
    explosions[0] = {1, 10, 16};  // stays there: later hits change nothing
    ActPedestal(s);
    EXPECT_EQ(actors[s].data2, 2);
    std::vector<int> sinks;
    int died = 0;
    for (int t = 1; t <= 30 && died == 0; ++t) {
        u16 before = actors[s].data1;
        // Taken before the call, so this is the row the top is leaving if the pedestal sinks on
        // this tick, and its current row if it does not.
        u16 oldTop = static_cast<u16>(16 - before);
        ActPedestal(s);
        if (actors[s].data1 != before) {
            sinks.push_back(t);
            EXPECT_EQ(Row(8, oldTop, 5), std::vector<u16>(5, 0)) << t;  // the old top is open
        } else {
            EXPECT_EQ(Row(8, oldTop, 5), std::vector<u16>(5, 72)) << t;  // the top followed a row down
        }
        if (actors[s].dead) died = t;
    }
    std::vector<int> expected;
    // Twelve sinks on odd ticks take data1 from 13 to 1, and the last of them, on tick 23,
    // destroys the pedestal.
    for (int t = 1; t <= 23; t += 2) expected.push_back(t);
    EXPECT_EQ(sinks, expected);
    EXPECT_EQ(died, 23);
    EXPECT_EQ(actors[s].data1, 1);
    auto live = LiveShards();
    ASSERT_EQ(live.size(), 12u);
    // Eleven sinks each throw off a segment shard at the base; the twelfth leaves the top as a
    // shard instead.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(live[i], (ShardRecord{192, 1, 10, 16}));
    EXPECT_EQ(live[11], (ShardRecord{192, 0, 10, 16}));
    EXPECT_EQ(decorations[0].sprite, 97);
    EXPECT_EQ(decorations[0].x, 9);
    EXPECT_EQ(decorations[0].y, 17);
    EXPECT_EQ(decorations[0].dir, 1);
    EXPECT_EQ(LiveDecorationCount(), 10);  // the eleventh puff found the pool full
}

TEST_F(MechanismsTest, PedestalAtColumnOneKeepsItsTopInsideItsRow) {
    // The top would begin at column -1, so only its other four cells, columns 0-3, are written.
    // With 13 segments it lies in row 7.
    u16 s = PlaceActor(190, 1, 20);
    ActPedestal(s);
    EXPECT_EQ(Row(0, 7, 4), (std::vector<u16>{72, 72, 72, 72}));
    EXPECT_EQ(GetMapTile(63, 6), 0);  // a wrapped column would land here
    EXPECT_EQ(GetMapTile(63, 7), 0);
}

}  // namespace

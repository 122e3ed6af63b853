// The enemies that fly and crawl along walls on small kit maps: the spark
// around a block and in the open, the roamer slug's runs and random tries,
// the suction walker's walks, flips and slopes (also at column 0 and row 0,
// where its checks reach outside the map), the dragonfly at walls, slopes and
// map edges, the bird's schedule, the ghost watched and unwatched, the
// flying wisp's cycle and the moon's blink.
#include "game/gameplay/flyers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/random.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/player.h"
#include "tests/support/gameplay/gameplay_kit.h"

namespace {

constexpr u16 V_SOLID = 80, V_SLOPE = 88, V_FLOOR = 96, V_CEIL = 104;
// '#' blocks every way, '/' is a slope, '_' a floor (blocks the way down
// only), '~' a ceiling of west-blocking cells (what the walker hangs from)
// that also stops a rise.
const std::vector<MapLegendEntry> kLegend = {{'#', V_SOLID, 0x0F},
                                             {'/', V_SLOPE, TILE_SLOPED},
                                             {'_', V_FLOOR, TILE_BLOCK_SOUTH},
                                             {'~', V_CEIL, TILE_BLOCK_WEST | TILE_BLOCK_NORTH}};

// Draws a scripted GameRand must make: an odd or even one, one
// that is or is not a multiple of 50.
bool Odd(u16 v) { return (v & 1) != 0; }
bool Even(u16 v) { return (v & 1) == 0; }
bool Fifty(u16 v) { return v % 50 == 0; }
bool NotFifty(u16 v) { return v % 50 != 0; }

struct Place {
    u16 x, y;
    bool operator==(const Place&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Place& p) { return os << "(" << p.x << ", " << p.y << ")"; }

// Sprite sizes (height x width): spark 1 x 1, slug 2 x 2, walker 4 x 3 (its
// east checks at x + 3, its ceiling at y - 4), dragonfly 2 x 3, bird 2 x 3,
// ghost 3 x 3, wisp 2 x 2, moon 2 x 2.
class FlyersTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit.ActorSprite(92, 1, 1, 2);
        kit.ActorSprite(69, 2, 2, 8);
        kit.ActorSprite(106, 4, 3, 10);
        kit.ActorSprite(129, 2, 3, 4);
        kit.ActorSprite(187, 2, 3, 8);
        kit.ActorSprite(51, 3, 3, 8);
        kit.ActorSprite(44, 2, 2, 2);
        kit.ActorSprite(54, 2, 2, 4);
        kit.InstallSprites();
        kit.Map(OpenRows(40), kLegend, 64);
        randScript.clear();
        randAt = 0;
        playerX = 1000;
        playerY = 1000;
    }
    void TearDown() override { randScript.clear(); }
    void Script(std::vector<u16> values) {
        ScriptRand(std::move(values), 1);  // past the script it answers 1
    }
    static Place At(u16 slot) { return {actors[slot].x, actors[slot].y}; }
    // GameRand steps taken since `before` (the step counter wraps at 36).
    static int Draws(u16 before) { return (randStepCount + 36 - before) % 36; }

    GameplayKit kit;
};

// ---- Spark ------------------------------------------------------------------------

TEST_F(FlyersTest, SparkInTheOpenCirclesInPlaceOneCellEveryTwoTicks) {
    u16 s = PlaceActor(92, 10, 10);
    const std::vector<Place> moves = {{9, 10}, {9, 11}, {10, 11}, {10, 10}};
    for (int tick = 1; tick <= 16; ++tick) {
        SCOPED_TRACE(tick);
        Place before = At(s);
        ActSpark(s);
        EXPECT_EQ(actors[s].frame, tick & 1);
        EXPECT_EQ(At(s), (tick & 1) ? before : moves[(tick / 2 - 1) % 4]);
    }
}

TEST_F(FlyersTest, SparkRunsAroundABlockWithTheBlockOnItsLeft) {
    auto rows = OpenRows(40);
    rows[10][10] = '#';
    kit.Map(rows, kLegend, 64);
    u16 s = PlaceActor(92, 10, 9);  // on top, heading west
    // Over the top west, down the west face, east along the underside, up the east face.
    const std::vector<Place> path = {{9, 9}, {9, 10}, {9, 11}, {10, 11}, {11, 11}, {11, 10}, {11, 9}, {10, 9}};
    std::vector<Place> seen;
    for (int tick = 1; tick <= 32; ++tick) {
        ActSpark(s);
        if (tick % 2 == 0) seen.push_back(At(s));
    }
    std::vector<Place> twice = path;
    twice.insert(twice.end(), path.begin(), path.end());
    EXPECT_EQ(seen, twice);
}

// ---- Roamer slug ---------------------------------------------------------------------

TEST_F(FlyersTest, RoamerSlugBoxedInStaysAndDrawsOneGameRandATick) {
    auto rows = OpenRows(40);
    rows[8].replace(10, 2, "##");
    rows[11].replace(10, 2, "##");
    rows[9][9] = rows[10][9] = '#';
    rows[9][12] = rows[10][12] = '#';
    kit.Map(rows, kLegend, 64);
    u16 s = PlaceActor(69, 10, 10);
    randStepCount = 0;
    for (int tick = 1; tick <= 40; ++tick) {
        SCOPED_TRACE(tick);
        u16 before = randStepCount;
        ActRoamerSlug(s);
        EXPECT_EQ(At(s), (Place{10, 10}));
        // The first tick finds its heading blocked; every later one tries a random heading.
        EXPECT_EQ(Draws(before), tick == 1 ? 0 : 1);
        EXPECT_EQ(actors[s].data5, 1);
        EXPECT_EQ(actors[s].frame, tick & 1);  // frame base 0 (north) plus the toggle
    }
}

TEST_F(FlyersTest, RoamerSlugRunsStraightUntilBlockedThenTriesRandomHeadings) {
    auto rows = OpenRows(40);
    for (int r = 0; r < 40; ++r) rows[r][15] = '#';
    kit.Map(rows, kLegend, 64);
    u16 s = PlaceActor(69, 10, 10);
    actors[s].data1 = 3;  // east
    // Tick 5 draws east (blocked again), tick 6 north (open).
    ASSERT_TRUE(ArrangeGameRand({[](u16 v) { return (v & 3) == 3; }, [](u16 v) { return (v & 3) == 0; }}));
    struct Expect {
        Place at;
        u16 frame, data1, data5;
        int draws;
    };
    const std::vector<Expect> trace = {
        {{11, 10}, 3, 3, 0, 0}, {{12, 10}, 2, 3, 0, 0}, {{13, 10}, 3, 3, 0, 0},
        {{13, 10}, 2, 3, 1, 0},  // blocked: choosing from the next tick
        {{13, 10}, 3, 3, 1, 1},  // east again: still choosing
        {{13, 10}, 2, 0, 0, 1},  // north taken; the frame base stays east's until it moves
        {{13, 9}, 1, 0, 0, 0},   {{13, 8}, 0, 0, 0, 0},
    };
    for (std::size_t t = 0; t < trace.size(); ++t) {
        SCOPED_TRACE(t + 1);
        u16 before = randStepCount;
        ActRoamerSlug(s);
        EXPECT_EQ(At(s), trace[t].at);
        EXPECT_EQ(actors[s].frame, trace[t].frame);
        EXPECT_EQ(actors[s].data1, trace[t].data1);
        EXPECT_EQ(actors[s].data5, trace[t].data5);
        EXPECT_EQ(Draws(before), trace[t].draws);
    }
}

TEST_F(FlyersTest, RoamerSlugFrameBasesByHeadingAndAHeadingPastTheFourStaysPut) {
    const std::vector<std::pair<u16, u16>> bases = {{0, 0}, {1, 4}, {2, 6}, {3, 2}};
    for (auto [heading, base] : bases) {
        SCOPED_TRACE(heading);
        ResetActorGlobals();
        u16 s = PlaceActor(69, 20, 20);
        actors[s].data1 = heading;
        ActRoamerSlug(s);
        EXPECT_EQ(actors[s].data3, base);
        EXPECT_EQ(actors[s].frame, base + 1);
    }
    ResetActorGlobals();
    u16 s = PlaceActor(69, 20, 20);
    actors[s].data1 = 7;
    actors[s].data3 = 4;
    u16 before = randStepCount;
    ActRoamerSlug(s);
    EXPECT_EQ(At(s), (Place{20, 20}));
    EXPECT_EQ(actors[s].data5, 0);
    EXPECT_EQ(actors[s].frame, 5);
    EXPECT_EQ(Draws(before), 0);
}

// ---- Suction walker ------------------------------------------------------------------

class SuctionWalkerTest : public FlyersTest {
protected:
    // A floor on row 11 across the map; a ceiling row 3 (west-blocking cells)
    // when asked, seven rows over a walker standing at row 10.
    void Room(bool ceiling, const std::vector<std::pair<int, int>>& solids = {}) {
        auto rows = OpenRows(40);
        rows[11] = std::string(64, '_');
        if (ceiling) rows[3] = std::string(64, '~');
        for (auto [x, y] : solids) rows[y][x] = '#';
        kit.Map(rows, kLegend, 64);
    }
};

TEST_F(SuctionWalkerTest, WalksTheFloorAColumnEveryOtherTickDrawingOnEveryClearTick) {
    Room(false);
    u16 w = PlaceActor(106, 20, 10);
    ASSERT_TRUE(ArrangeGameRand(std::vector<std::function<bool(u16)>>(13, NotFifty)));
    const std::vector<u16> frames = {1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0};
    for (int tick = 1; tick <= 12; ++tick) {
        SCOPED_TRACE(tick);
        u16 before = randStepCount;
        ActSuctionWalker(w);
        EXPECT_EQ(actors[w].x, 20 - (tick + 1) / 2);
        EXPECT_EQ(actors[w].frame, frames[tick - 1]);
        EXPECT_EQ(Draws(before), 1);
    }
    // Facing east the frames are 2 and 3.
    actors[w].data1 = 1;
    actors[w].data4 = 0;
    ActSuctionWalker(w);
    EXPECT_EQ(actors[w].frame, 3);
    EXPECT_EQ(actors[w].x, 15);
}

TEST_F(SuctionWalkerTest, FlipOrTurnAtAWallByTheParityOfOneDraw) {
    struct Case {
        const char* name;
        bool wall, ceiling;
        std::vector<std::function<bool(u16)>> draws;
        u16 data1, data2, frame;
        u16 x;
    };
    const std::vector<Case> cases = {
        {"wall, odd flip draw: rises", true, true, {Odd}, 0, 2, 9, 20},
        {"wall, even flip draw: turns although a ceiling is near", true, true, {Even}, 1, 0, 1, 20},
        {"wall, no ceiling within reach: turns", true, false, {Odd}, 1, 0, 1, 20},
        {"clear way, a multiple of 50, odd flip draw: rises", false, true, {Fifty, Odd}, 0, 2, 9, 20},
        {"clear way, a multiple of 50, even flip draw: turns", false, true, {Fifty, Even}, 1, 0, 1, 20},
        {"clear way, another draw: walks", false, true, {NotFifty}, 0, 0, 1, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        Room(c.ceiling, c.wall ? std::vector<std::pair<int, int>>{{19, 9}} : std::vector<std::pair<int, int>>{});
        u16 w = PlaceActor(106, 20, 10);
        ASSERT_TRUE(ArrangeGameRand(c.draws));
        u16 before = randStepCount;
        ActSuctionWalker(w);
        EXPECT_EQ(Draws(before), static_cast<int>(c.draws.size()));
        EXPECT_EQ(actors[w].data1, c.data1);
        EXPECT_EQ(actors[w].data2, c.data2);
        EXPECT_EQ(actors[w].frame, c.frame);
        EXPECT_EQ(actors[w].x, c.x);
    }
}

TEST_F(SuctionWalkerTest, TheFloorEndingAheadIsNotAClearWay) {
    auto rows = OpenRows(40);
    rows[11] = std::string(64, '_');
    rows[11][19] = '.';  // the cell under the ahead column (x - 1)
    kit.Map(rows, kLegend, 64);
    u16 w = PlaceActor(106, 20, 10);
    ASSERT_TRUE(ArrangeGameRand({Even}));
    u16 before = randStepCount;
    ActSuctionWalker(w);
    EXPECT_EQ(Draws(before), 1);  // the flip test's draw only
    EXPECT_EQ(actors[w].data1, 1);
    // Facing east the ahead column is x + 3.
    rows[11] = std::string(64, '_');
    rows[11][23] = '.';
    kit.Map(rows, kLegend, 64);
    ASSERT_TRUE(ArrangeGameRand({Even}));
    before = randStepCount;
    ActSuctionWalker(w);
    EXPECT_EQ(Draws(before), 1);
    EXPECT_EQ(actors[w].data1, 0);
}

TEST_F(SuctionWalkerTest, FlipsUpAndDownTwoRowsATickKeepingFrameAndFacing) {
    Room(true, {{19, 9}});
    u16 w = PlaceActor(106, 20, 10);
    ASSERT_TRUE(ArrangeGameRand({Odd}));
    ActSuctionWalker(w);  // at the wall: flips
    ASSERT_EQ(actors[w].data2, 2);
    ActSuctionWalker(w);
    EXPECT_EQ(actors[w].y, 8);
    EXPECT_EQ(actors[w].data2, 2);
    ActSuctionWalker(w);  // one row more, then the ceiling (row 3) stops it
    EXPECT_EQ(actors[w].y, 7);
    EXPECT_EQ(actors[w].data2, 1);
    EXPECT_EQ(actors[w].frame, 9);
    EXPECT_EQ(actors[w].data1, 0);

    // On the ceiling the way west is clear; a multiple of 50 makes it flip down.
    ASSERT_TRUE(ArrangeGameRand({Fifty, Odd}));
    ActSuctionWalker(w);
    ASSERT_EQ(actors[w].data2, 3);
    EXPECT_EQ(actors[w].frame, 9);
    ActSuctionWalker(w);
    EXPECT_EQ(actors[w].y, 9);
    ActSuctionWalker(w);  // row 10, then the floor on row 11
    EXPECT_EQ(actors[w].y, 10);
    EXPECT_EQ(actors[w].data2, 0);
}

TEST_F(SuctionWalkerTest, CeilingWalkFramesAndTheCeilingEndingAhead) {
    auto rows = OpenRows(40);
    rows[3] = std::string(64, '~');
    rows[3][19] = '.';  // ahead of a west-facing walker hanging at (20, 7): (x - 1, y - 4)
    kit.Map(rows, kLegend, 64);
    u16 w = PlaceActor(106, 30, 7);
    actors[w].data2 = 1;
    ASSERT_TRUE(ArrangeGameRand(std::vector<std::function<bool(u16)>>(2, NotFifty)));
    ActSuctionWalker(w);
    EXPECT_EQ(actors[w].frame, 5);
    EXPECT_EQ(actors[w].x, 29);
    ActSuctionWalker(w);
    EXPECT_EQ(actors[w].frame, 5);
    actors[w].x = 20;
    ASSERT_TRUE(ArrangeGameRand({Even}));
    u16 before = randStepCount;
    ActSuctionWalker(w);  // the ceiling ends: no clear way, the flip draw is even, it turns
    EXPECT_EQ(Draws(before), 1);
    EXPECT_EQ(actors[w].data1, 1);
    EXPECT_EQ(actors[w].data2, 1);
    EXPECT_EQ(actors[w].frame, 4);
    ASSERT_TRUE(ArrangeGameRand({NotFifty, NotFifty}));
    ActSuctionWalker(w);  // facing east: frames 6 and 7, a step on the moving tick
    EXPECT_EQ(actors[w].frame, 6);
    EXPECT_EQ(actors[w].x, 20);
    ActSuctionWalker(w);
    EXPECT_EQ(actors[w].frame, 7);
    EXPECT_EQ(actors[w].x, 21);
}

TEST_F(SuctionWalkerTest, ASlopeAheadIsBlockedOnTheFloorAndClimbedOnTheCeilingOnMovingTicks) {
    // On the floor: a slope at (x - 1, y) ahead.
    auto rows = OpenRows(40);
    rows[11] = std::string(64, '_');
    rows[10][19] = '/';
    kit.Map(rows, kLegend, 64);
    u16 w = PlaceActor(106, 20, 10);
    ASSERT_TRUE(ArrangeGameRand({Even}));
    u16 before = randStepCount;
    ActSuctionWalker(w);
    EXPECT_EQ(Draws(before), 1);
    EXPECT_EQ(actors[w].data1, 1);
    EXPECT_EQ(actors[w].x, 20);

    // On the ceiling facing west: the same slope is climbed on a moving tick.
    ResetActorGlobals();
    rows = OpenRows(40);
    rows[10][19] = '/';
    kit.Map(rows, kLegend, 64);
    w = PlaceActor(106, 20, 10);
    actors[w].data2 = 1;
    before = randStepCount;
    ActSuctionWalker(w);
    EXPECT_EQ(At(w), (Place{19, 9}));
    EXPECT_EQ(Draws(before), 0);
    EXPECT_EQ(actors[w].frame, 5);
    // On a tick between steps it looks for a flip instead (no floor below: it turns).
    actors[w].x = 20;
    actors[w].y = 10;
    ASSERT_TRUE(ArrangeGameRand({Odd}));
    before = randStepCount;
    ActSuctionWalker(w);
    EXPECT_EQ(At(w), (Place{20, 10}));
    EXPECT_EQ(Draws(before), 1);
    EXPECT_EQ(actors[w].data1, 1);
}

TEST_F(SuctionWalkerTest, FlipTestScansFifteenRowsOnBothColumns) {
    struct Case {
        const char* name;
        u16 toFloor;
        int row;       // the one row holding the cells
        bool both;     // both columns x and x + 2, or x only
        u16 answer;
    };
    // The walker stands at (20, 20): a floor is looked for in rows 20..34, a ceiling in 16..2.
    const std::vector<Case> cases = {
        {"floor at its own row", 1, 20, true, 1},  {"floor 14 rows down", 1, 34, true, 1},
        {"floor 15 rows down", 1, 35, true, 0},    {"floor under one column", 1, 25, false, 0},
        {"ceiling 4 rows up", 0, 16, true, 1},     {"ceiling 18 rows up", 0, 2, true, 1},
        {"ceiling 19 rows up", 0, 1, true, 0},     {"ceiling 3 rows up", 0, 17, true, 0},
        {"ceiling over one column", 0, 10, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        auto rows = OpenRows(40);
        char cell = c.toFloor ? '_' : '~';
        rows[c.row][20] = cell;
        if (c.both) rows[c.row][22] = cell;
        kit.Map(rows, kLegend, 64);
        u16 w = PlaceActor(106, 20, 20);
        ASSERT_TRUE(ArrangeGameRand({Odd}));
        u16 before = randStepCount;
        EXPECT_EQ(CanSuctionWalkerFlip(w, c.toFloor), c.answer);
        EXPECT_EQ(Draws(before), 1);
        // The floor's cells do not count for a ceiling, nor the other way round.
        ASSERT_TRUE(ArrangeGameRand({Odd}));
        EXPECT_EQ(CanSuctionWalkerFlip(w, c.toFloor ? 0 : 1), 0);
    }
}

TEST_F(SuctionWalkerTest, AtColumnZeroAndRowZeroItsChecksReadOutsideTheMapAsEmpty) {
    // 512 rows of 64. A wrapped index would read column -1 as the last column
    // of the row above (solid everywhere here) and rows above row 0 or below
    // the last row as the map's other end (a ceiling at the bottom, a floor
    // at the top).
    auto rows = OpenRows(512);
    rows[4] = std::string(64, '_');
    for (int r = 0; r < 512; ++r) rows[r][63] = '#';
    for (int r = 497; r < 512; ++r) rows[r] = std::string(63, '~') + "#";
    kit.Map(rows, kLegend, 64);
    u16 w = PlaceActor(106, 0, 3);  // facing west, its top row is row 0
    ASSERT_TRUE(ArrangeGameRand({Odd}));
    u16 before = randStepCount;
    ActSuctionWalker(w);
    // No floor under column -1 and no ceiling above row 0: no clear way, no flip; it turns.
    EXPECT_EQ(Draws(before), 1);
    EXPECT_EQ(actors[w].data1, 1);
    EXPECT_EQ(actors[w].data2, 0);
    EXPECT_EQ(At(w), (Place{0, 3}));
    // Near the last row the floor scan finds nothing past it.
    actors[w].y = 509;
    ASSERT_TRUE(ArrangeGameRand({Odd}));
    EXPECT_EQ(CanSuctionWalkerFlip(w, 1), 0);
    // Within the map the same scans find what is there.
    actors[w].y = 1;
    ASSERT_TRUE(ArrangeGameRand({Odd}));
    EXPECT_EQ(CanSuctionWalkerFlip(w, 1), 1);
    actors[w].y = 511;
    ASSERT_TRUE(ArrangeGameRand({Odd}));
    EXPECT_EQ(CanSuctionWalkerFlip(w, 0), 1);
}

TEST_F(SuctionWalkerTest, ARiseStopsOnlyAtANorthBlockingCell) {
    // Kept: the flip scan looks for west-blocking cells, the rise stops at
    // north-blocking ones. Under a ceiling with only the first it rises on
    // through it and past row 0 (reading nothing there).
    const std::vector<MapLegendEntry> legend = {{'_', V_FLOOR, TILE_BLOCK_SOUTH}, {'w', V_CEIL, TILE_BLOCK_WEST}};
    auto rows = OpenRows(40);
    rows[11] = std::string(64, '_');
    rows[3] = std::string(64, 'w');
    kit.Map(rows, legend, 64);
    u16 w = PlaceActor(106, 20, 10);
    actors[w].data2 = 2;
    for (int tick = 1; tick <= 8; ++tick) ActSuctionWalker(w);
    EXPECT_EQ(actors[w].y, static_cast<u16>(10 - 16));
    EXPECT_EQ(actors[w].data2, 2);
}

// ---- Dragonfly -----------------------------------------------------------------------

TEST_F(FlyersTest, DragonflyTurnsAtWallsSlopesAndTheMapEdgesWithoutAMove) {
    struct Case {
        const char* name;
        u16 x, data1;
        int wallX;      // a solid cell at (wallX, 10), or -1
        bool slope;     // the cell is a slope instead
        u16 xAfter, data1After, frame;
    };
    // The dragonfly (3 wide) at row 10; east tests look at column x + 3.
    const std::vector<Case> cases = {
        {"east, open", 20, 1, -1, false, 21, 1, 3},
        {"east, wall", 20, 1, 23, false, 20, 0, 0},
        {"east, slope", 20, 1, 23, true, 20, 0, 0},
        {"east, one short of the last column", 60, 1, -1, false, 60, 0, 0},
        {"west, open", 20, 0, -1, false, 19, 0, 1},
        {"west, wall", 20, 0, 19, false, 20, 1, 0},
        {"west, slope", 20, 0, 19, true, 20, 1, 0},
        {"west, at column 1", 1, 0, -1, false, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        auto rows = OpenRows(40);
        if (c.wallX >= 0) rows[10][c.wallX] = c.slope ? '/' : '#';
        kit.Map(rows, kLegend, 64);
        u16 d = PlaceActor(129, c.x, 10);
        actors[d].data1 = c.data1;
        ActDragonfly(d);
        EXPECT_EQ(actors[d].x, c.xAfter);
        EXPECT_EQ(actors[d].data1, c.data1After);
        EXPECT_EQ(actors[d].frame, c.frame);
    }
}

TEST_F(FlyersTest, DragonflyBouncesBetweenTheMapEdges) {
    kit.Map(OpenRows(40, 32), kLegend, 32);
    u16 d = PlaceActor(129, 3, 10);
    u16 lo = 3, hi = 3;
    std::vector<u16> frames;
    for (int tick = 1; tick <= 70; ++tick) {
        ActDragonfly(d);
        lo = std::min(lo, actors[d].x);
        hi = std::max(hi, actors[d].x);
        if (tick <= 6) frames.push_back(actors[d].frame);
    }
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 28);  // its right column stops at 30, one short of the last
    EXPECT_EQ(frames, (std::vector<u16>{1, 0, 0, 3, 2, 3}));
}

// ---- Bird ----------------------------------------------------------------------------

TEST_F(FlyersTest, BirdWaitsClimbsSwoopsTowardThePlayerAndHoversTenTicks) {
    u16 b = PlaceActor(187, 20, 20);
    playerX = 30;  // east of the bird
    playerY = 20;
    std::vector<u16> script(30, 1);
    script[4] = 0;   // a blink on tick 5
    script[29] = 10; // and one on tick 30 (a multiple of 10)
    Script(script);
    const std::vector<i8> yjump = {2, 2, 2, 1, 1, 1, 0, 0, 0, -1, -1, -1, -2, -2, -2};
    u16 x = 20, y = 20;
    for (int tick = 1; tick <= 70; ++tick) {
        SCOPED_TRACE(tick);
        const u16 side = x < playerX ? 6 : 2;  // hover frames face the player's side now
        ActBird(b);
        u16 frame;
        if (tick <= 30) {
            frame = (tick == 5 || tick == 30) ? 5 : 4;
        } else if (tick <= 49) {
            int n = tick - 30;
            if (n <= 9 && (n & 1)) --y;
            frame = static_cast<u16>((n & 1) + side);
        } else if (tick == 50) {
            frame = 6;
        } else if (tick <= 65) {
            int n = tick - 50;
            ++x;
            y = static_cast<u16>(y + yjump[n - 1]);
            frame = static_cast<u16>((n & 1) + 6);
        } else {
            int n = tick - 65 + 10;
            frame = static_cast<u16>((n & 1) + side);
        }
        EXPECT_EQ(At(b), (Place{x, y}));
        EXPECT_EQ(actors[b].frame, frame);
    }
    EXPECT_EQ(randAt, 30u);  // one draw on each waiting tick only
    EXPECT_EQ(y, 15);
    EXPECT_EQ(x, 35);
    // Tick 75 starts the next swoop, here with the player west of it.
    playerX = 5;
    for (int tick = 71; tick <= 75; ++tick) ActBird(b);
    EXPECT_EQ(actors[b].data1, 2);
    EXPECT_EQ(actors[b].data4, 0);
    EXPECT_EQ(actors[b].frame, 2);
    ActBird(b);
    EXPECT_EQ(At(b), (Place{34, 17}));
    EXPECT_EQ(actors[b].frame, 3);
}

TEST_F(FlyersTest, BirdWaitingFramesFollowThePlayerEachTickTheSwoopOnlyAtItsStart) {
    u16 b = PlaceActor(187, 20, 20);
    Script({});
    playerX = 10;  // west
    ActBird(b);
    EXPECT_EQ(actors[b].frame, 0);
    playerX = 21;  // east
    ActBird(b);
    EXPECT_EQ(actors[b].frame, 4);
    playerX = 20;  // level with it counts as west
    ActBird(b);
    EXPECT_EQ(actors[b].frame, 0);
    randScript = {0};
    randAt = 0;
    ActBird(b);
    EXPECT_EQ(actors[b].frame, 1);
    // The swoop starts with the player east, who then moves west: it goes on east.
    actors[b].data1 = 1;
    actors[b].data3 = 19;
    playerX = 40;
    ActBird(b);
    ASSERT_EQ(actors[b].data4, 1);
    playerX = 0;
    for (int n = 1; n <= 15; ++n) ActBird(b);
    EXPECT_EQ(actors[b].x, 35);
    EXPECT_EQ(actors[b].y, 20);
    EXPECT_EQ(actors[b].data1, 1);
    EXPECT_EQ(actors[b].data3, 10);
}

TEST_F(FlyersTest, BirdSwoopStepPastItsTableChangesNoRow) {
    u16 b = PlaceActor(187, 20, 20);
    actors[b].data1 = 2;
    actors[b].data4 = 1;
    for (u16 step : {15, 16, 200, 65535}) {
        SCOPED_TRACE(step);
        actors[b].data3 = step;
        actors[b].x = 20;
        actors[b].y = 20;
        ActBird(b);
        EXPECT_EQ(At(b), (Place{21, 20}));
        EXPECT_EQ(actors[b].data1, 2);
        EXPECT_EQ(actors[b].frame, static_cast<u16>(((step + 1) & 1) + 6));
    }
}

// ---- Ghost ---------------------------------------------------------------------------

TEST_F(FlyersTest, GhostWatchedOrCreeping) {
    struct Case {
        const char* name;
        u16 base;  // playerBaseFrame
        u16 ghostX;
        u8 cling, west, east;
        u16 rand;
        u16 frame;
        u16 xAfter;
        bool draws;
    };
    // The player at (20, 12), the ghost at row 10 on a tick it may move (data1 0).
    const std::vector<Case> cases = {
        {"faces east, ghost behind: creeps east", 23, 15, 0, 0, 0, 1, 3, 16, false},
        {"faces east, ghost level: watched", 23, 20, 0, 0, 0, 1, 2, 20, true},
        {"faces east, ghost ahead: watched with a face", 23, 25, 0, 0, 0, 35, 6, 25, true},
        {"faces east clinging east, pressing west: watched", 23, 15, 3, 1, 0, 1, 5, 15, true},
        {"... with a face", 23, 15, 3, 1, 0, 0, 7, 15, true},
        {"faces east clinging east, not pressing: creeps", 23, 15, 3, 0, 0, 1, 3, 16, false},
        {"faces east clinging west, pressing west: creeps", 23, 15, 2, 1, 0, 1, 3, 16, false},
        {"faces west, ghost behind: creeps west", 0, 25, 0, 0, 0, 1, 0, 24, false},
        {"faces west, ghost level: watched", 0, 20, 0, 0, 0, 1, 5, 20, true},
        {"faces west, ghost ahead: watched with a face", 0, 15, 0, 0, 0, 0, 7, 15, true},
        {"faces west clinging west, pressing east: watched", 0, 25, 2, 0, 1, 1, 2, 25, true},
        {"... with a face", 0, 25, 2, 0, 1, 70, 6, 25, true},
        {"faces west clinging west, ghost within playerX + 2: creeps", 0, 22, 2, 0, 1, 1, 0, 21, false},
        {"faces west clinging east, pressing east: creeps", 0, 25, 3, 0, 1, 1, 0, 24, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        u16 g = PlaceActor(51, c.ghostX, 10);
        actors[g].data1 = 3;
        actors[g].data4 = 2;  // this tick's count is 3: data1 wraps to 0
        playerX = 20;
        playerY = 12;
        playerBaseFrame = c.base;
        playerClingDir = c.cling;
        cmdWest = c.west;
        cmdEast = c.east;
        Script({c.rand});
        ActGhost(g);
        EXPECT_EQ(actors[g].data1, 0);
        EXPECT_EQ(actors[g].frame, c.frame);
        EXPECT_EQ(actors[g].x, c.xAfter);
        EXPECT_EQ(actors[g].y, c.draws ? 10 : 11);  // a row toward the player with each step
        EXPECT_EQ(randAt, c.draws ? 1u : 0u);
    }
}

TEST_F(FlyersTest, GhostMovesThreeTicksInTwelveAndLosesTheStepsItIsWatchedOn) {
    u16 g = PlaceActor(51, 10, 10);
    playerX = 40;
    playerY = 12;
    playerBaseFrame = 23;
    Script({});
    std::vector<int> moved;
    for (int tick = 1; tick <= 26; ++tick) {
        // Watched on ticks 12 to 14 (the player turns round).
        playerBaseFrame = tick >= 12 && tick <= 14 ? 0 : 23;
        u16 x = actors[g].x;
        ActGhost(g);
        if (actors[g].x != x) moved.push_back(tick);
    }
    EXPECT_EQ(moved, (std::vector<int>{1, 2, 24, 25, 26}));
    EXPECT_EQ(actors[g].y, 12);  // one row per step toward the player, then level
    // The creeping frames alternate with the step counter: 3 on steps 0 and 2, 4 on 1 and 3.
    ResetActorGlobals();
    g = PlaceActor(51, 10, 12);
    std::vector<u16> frames;
    for (int tick = 1; tick <= 12; ++tick) {
        ActGhost(g);
        frames.push_back(actors[g].frame);
    }
    EXPECT_EQ(frames, (std::vector<u16>{3, 3, 4, 4, 4, 3, 3, 3, 4, 4, 4, 3}));
}

// ---- Flying wisp and moon --------------------------------------------------------------

TEST_F(FlyersTest, FlyingWispRisesAndDivesTwentyTwoRowsEverySixtyFourTicks) {
    u16 w = PlaceActor(44, 10, 30);
    std::vector<int> rise, dive;
    int still = 0, flipped = 0;
    for (int cycle = 0; cycle < 2; ++cycle) {
        for (int tick = 1; tick <= 64; ++tick) {
            SCOPED_TRACE(tick);
            u16 y = actors[w].y;
            nextDrawMode = DRAW_MODE_NORMAL;
            ActFlyingWisp(w);
            int dy = static_cast<i16>(static_cast<u16>(actors[w].y - y));
            EXPECT_EQ(actors[w].frame, tick & 1);
            if (cycle == 1) continue;
            if (dy < 0) rise.push_back(-dy);
            else if (dy > 0) dive.push_back(dy);
            else ++still;
            if (nextDrawMode == DRAW_MODE_FLIPPED) {
                ++flipped;
                EXPECT_GT(dy, 0);
            }
            if (tick <= 34 || tick == 64) {
                EXPECT_EQ(dy, 0);
            }
        }
        EXPECT_EQ(actors[w].y, 30);
        EXPECT_EQ(actors[w].data1, 0);
    }
    EXPECT_EQ(rise, (std::vector<int>{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1}));
    EXPECT_EQ(dive, (std::vector<int>{1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(still, 34 + 4 + 1);
    EXPECT_EQ(flipped, 13);
}

TEST_F(FlyersTest, MoonBlinksEveryOtherTickFacingThePlayer) {
    u16 m = PlaceActor(54, 20, 10);
    playerX = 30;
    std::vector<u16> frames;
    for (int tick = 1; tick <= 6; ++tick) {
        if (tick == 5) playerX = 10;
        ActMoon(m);
        frames.push_back(actors[m].frame);
    }
    EXPECT_EQ(frames, (std::vector<u16>{0, 3, 3, 2, 2, 1}));
    playerX = 20;  // level with it: the west frames
    ActMoon(m);
    ActMoon(m);
    EXPECT_EQ(actors[m].frame, 0);
}

// A tick for a slot past the table touches nothing: no actor, no draw or
// sound, no random draw, no effect, the player and the map as they were.
TEST_F(FlyersTest, TicksPastTheTableDoNothing) {
    for (u16 type : {92, 69, 106, 129, 187, 51, 44, 54}) PlaceActor(type, 20, 20);
    playerX = 22;
    playerY = 20;
    nextDrawMode = DRAW_MODE_NORMAL;
    std::vector<u8> table(sizeof actors);
    std::memcpy(table.data(), actors, sizeof actors);
    const u16 actorsBefore = numActors, randBefore = randStepCount;
    for (auto tick : {ActSpark, ActRoamerSlug, ActSuctionWalker, ActDragonfly, ActBird, ActGhost, ActFlyingWisp,
                      ActMoon}) {
        tick(MAX_ACTORS);
        tick(65535);
    }
    EXPECT_EQ(std::memcmp(table.data(), actors, sizeof actors), 0) << "the actor table changed";
    EXPECT_EQ(numActors, actorsBefore);
    EXPECT_TRUE(kit.draws().empty());
    EXPECT_TRUE(kit.sounds().empty());
    EXPECT_EQ(randStepCount, randBefore);
    EXPECT_EQ(randAt, 0u);
    EXPECT_TRUE(LiveDecorations().empty());
    EXPECT_TRUE(LiveShards().empty());
    EXPECT_TRUE(LiveExplosions().empty());
    EXPECT_EQ(playerX, 22);
    EXPECT_EQ(playerY, 20);
    EXPECT_EQ(nextDrawMode, DRAW_MODE_NORMAL);
    for (u16 y = 0; y < 40; ++y)
        for (u16 x = 0; x < 64; ++x) ASSERT_EQ(GetMapTile(x, y), 0) << x << "," << y;
    u16 before = randStepCount;
    EXPECT_EQ(CanSuctionWalkerFlip(MAX_ACTORS, 1), 0);
    EXPECT_EQ(Draws(before), 1);
}

}  // namespace

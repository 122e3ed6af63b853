// The destructible objects on small kit maps: the monument's three hits with
// their pauses, its solid column and its rewards; the worm crate's top, its
// fall, its countdown in view and its bombed opening; the tulip launcher's
// spitting cycle, its hold and its two hits; the pyramids' trigger window,
// fall and fuse; the satellite dish's two hits. Cells written at the map's
// edges stay inside the map.
#include "game/gameplay/destructibles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/level.h"
#include "game/engine/random.h"
#include "game/engine/status_bar.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "tests/support/gameplay/gameplay_kit.h"

namespace {

constexpr u16 V_FLOOR = 88;
const std::vector<MapLegendEntry> kLegend = {{'_', V_FLOOR, TILE_BLOCK_SOUTH}};

int Count(const std::vector<u16>& v, u16 n) { return static_cast<int>(std::count(v.begin(), v.end(), n)); }

// Every nonzero cell of the map as (x, y, value), row by row.
std::vector<std::array<u16, 3>> SetCells() {
    std::vector<std::array<u16, 3>> cells;
    const u16 rows = static_cast<u16>(MAP_CELL_COUNT >> mapYPower);
    for (u16 y = 0; y < rows; ++y)
        for (u16 x = 0; x < mapWidth; ++x)
            if (u16 v = GetMapTile(x, y)) cells.push_back({x, y, v});
    return cells;
}

// An explosion record that stays as it is (the pools' own step is not run
// by tests that call ticks directly or the actor pass alone).
void HoldBlast(u16 x, u16 y) { explosions[0] = {1, x, y}; }
void EndBlast() { explosions[0] = {}; }

// Sprite sizes (height x width): monument 64 (9 x 3, frames 0-3), crate
// 130 (3 x 4) and its shards 131, worm 124, score effect 184, tulip 152
// (6 x 5, frames 0-2), parachute ball 86 (frames 0-9), pyramid 49 (2 x 1),
// dish 143 (5 x 7) and its shards 144, health cell 82, puffs 97, sparks
// 21, the explosion 26 (4 x 6).
class DestructiblesTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit.ActorSprite(64, 9, 3, 4);
        kit.ActorSprite(130, 3, 4);
        kit.ActorSprite(131, 1, 1, 7);
        kit.ActorSprite(124, 2, 3, 4);
        kit.ActorSprite(184, 1, 2, 2);
        kit.ActorSprite(152, 6, 5, 3);
        kit.ActorSprite(86, 2, 2, 10);
        kit.ActorSprite(49, 2, 1);
        kit.ActorSprite(143, 5, 7);
        kit.ActorSprite(144, 1, 1, 8);
        kit.ActorSprite(82, 1, 1);
        kit.ActorSprite(97, 1, 1, 6);
        kit.ActorSprite(21, 1, 1, 6);
        kit.ActorSprite(26, 4, 6, 8);
        kit.InstallSprites();
        FloorMap();
        // The player far from everything unless a test places it.
        playerX = 1000;
        playerY = 1000;
        ScriptRand({});
    }
    // Open rows, 64 wide, with a floor on row 12.
    void FloorMap() {
        auto rows = OpenRows(40);
        rows[12] = std::string(64, '_');
        kit.Map(rows, kLegend, 64);
    }
    // One actor pass; the draw of `sprite` as frame and mode (N normal, W
    // white, F flipped), "-" when not drawn.
    std::string PassDraw(u16 sprite) {
        kit.ClearTraces();
        kit.ActorPass();
        auto d = kit.DrawsOf(sprite);
        if (d.empty()) return "-";
        const char* modes = "NHWTF";
        return std::to_string(d[0].frame) + (d[0].mode < 5 ? modes[d[0].mode] : '?');
    }
    GameplayKit kit;
};

// ---- The monument -----------------------------------------------------------------

// An explosion held over the monument from its first tick hits it on ticks
// 1, 11 and 21: after each hit nine ticks ignore it, five of them white.
TEST_F(DestructiblesTest, MonumentHeldExplosionCountsEveryTenthTick) {
    u16 slot = PlaceActor(64, 10, 11);
    HoldBlast(8, 11);
    std::vector<std::string> trace;
    for (int t = 1; t <= 21; ++t) trace.push_back(PassDraw(64));
    const std::vector<std::string> expected = {"1N", "1W", "1N", "1W", "1N", "1W", "1N", "1W", "1N", "1W", "2N",
                                               "2W", "2N", "2W", "2N", "2W", "2N", "2W", "2N", "2W", "2N"};
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(actors[slot].dead, 0);
    EXPECT_EQ(actors[slot].data2, 1);
    EXPECT_EQ(PassDraw(64), "-");  // tick 22 breaks it
    EXPECT_EQ(actors[slot].sprite, 184);  // a score effect in its slot
    EXPECT_EQ(randAt, 0u);
}

struct PauseCase {
    const char* name;
    int from, to;  // ticks after the first hit (tick 1) with an explosion
    u16 frame;     // after tick 12
};

TEST_F(DestructiblesTest, MonumentIgnoresExplosionsUntilTheTenthTickAfterAHit) {
    const PauseCase cases[] = {
        {"touching through the pause only", 2, 10, 1},
        {"arriving on the tenth tick", 11, 11, 2},
        {"touching through the pause and the tenth tick", 2, 11, 2},
        {"arriving on the twelfth tick", 12, 12, 2},
        {"none after the first", 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        u16 slot = PlaceActor(64, 10, 11);
        for (int t = 1; t <= 12; ++t) {
            if (t == 1 || (t >= c.from && t <= c.to)) HoldBlast(12, 5);
            else EndBlast();
            ActMonument(slot);
        }
        EXPECT_EQ(actors[slot].frame, c.frame);
    }
}

TEST_F(DestructiblesTest, MonumentPlacesItsColumnAndBreaksWithRewards) {
    u16 slot = PlaceActor(64, 10, 11);
    ASSERT_EQ(slot, 0);
    ActMonument(slot);
    std::vector<std::array<u16, 3>> column;
    for (u16 k = 0; k < 9; ++k) column.push_back({11, static_cast<u16>(3 + k), 15752});
    std::vector<std::array<u16, 3>> expected = column;
    for (u16 x = 0; x < 64; ++x) expected.push_back({x, 12, V_FLOOR});
    std::sort(expected.begin(), expected.end(), [](auto a, auto b) { return a[1] != b[1] ? a[1] < b[1] : a[0] < b[0]; });
    EXPECT_EQ(SetCells(), expected);

    // Three hits, the third clearing the column.
    actors[slot].frame = 2;
    HoldBlast(8, 11);
    ActMonument(slot);
    EndBlast();
    EXPECT_EQ(actors[slot].data2, 1);
    EXPECT_EQ(GetMapTile(11, 11), 0);
    EXPECT_EQ(GetMapTile(11, 3), 0);
    EXPECT_EQ(GetMapTile(10, 12), V_FLOOR);

    gameScore = 0;
    kit.ClearTraces();
    nextDrawMode = DRAW_MODE_NORMAL;
    ActMonument(slot);
    EXPECT_EQ(nextDrawMode, DRAW_MODE_HIDDEN);
    const std::vector<ShardRecord> shards = {{64, 3, 10, 3},  {64, 3, 10, 4},  {64, 3, 10, 5},
                                             {64, 3, 10, 11}, {64, 3, 11, 11}, {64, 3, 12, 11}};
    EXPECT_EQ(LiveShards(), shards);
    const std::vector<DecorationRecord> puffs = {
        {97, 6, 10, 11, 1, 2}, {97, 6, 10, 11, 2, 2}, {97, 6, 10, 11, 8, 2}, {97, 6, 10, 7, 1, 3}};
    EXPECT_EQ(LiveDecorations(), puffs);
    EXPECT_EQ(gameScore, 25600u);
    EXPECT_EQ(kit.sounds(), std::vector<u16>{25});
    // The first score effect took the monument's own slot.
    ASSERT_EQ(numActors, 2);
    EXPECT_EQ(actors[0].dead, 0);
    EXPECT_EQ(actors[0].sprite, 184);
    EXPECT_EQ(PoseOf(0), (Pose{0, 8, 2}));
    EXPECT_EQ(actors[1].sprite, 184);
    EXPECT_EQ(PoseOf(1), (Pose{0, 12, 2}));
    EXPECT_EQ(randAt, 0u);
}

// Off screen the monument neither ticks nor places its column.
TEST_F(DestructiblesTest, MonumentOffScreenDoesNothing) {
    PlaceActor(64, 45, 11);
    HoldBlast(43, 11);
    kit.ActorPass();
    EXPECT_EQ(GetMapTile(46, 11), 0);
    EXPECT_EQ(actors[0].frame, 0);
}

// With every other slot taken the first score effect takes the monument's
// own slot and the second is dropped; the points and the sound still come.
TEST_F(DestructiblesTest, FullActorTableDropsTheSecondScoreEffect) {
    u16 monument = PlaceActor(64, 10, 11);
    for (u16 k = 1; k <= NEW_ACTOR_APPEND_LIMIT; ++k) actors[k] = Actor{};  // live, doing nothing
    numActors = NEW_ACTOR_APPEND_LIMIT + 1;
    actors[monument].data2 = 1;
    gameScore = 0;
    kit.ClearTraces();
    ActMonument(monument);
    EXPECT_EQ(numActors, NEW_ACTOR_APPEND_LIMIT + 1);
    EXPECT_EQ(actors[monument].sprite, 184);
    EXPECT_EQ(PoseOf(monument), (Pose{0, 8, 2}));
    for (u16 k = 1; k <= NEW_ACTOR_APPEND_LIMIT; ++k) ASSERT_EQ(actors[k].sprite, 0);
    EXPECT_EQ(gameScore, 25600u);
    EXPECT_EQ(kit.sounds(), std::vector<u16>{25});
    EXPECT_EQ(LiveShards().size(), 6u);
}

// ---- The worm crate ---------------------------------------------------------------

TEST_F(DestructiblesTest, CrateCountsDownInViewAndOpensIntoAWorm) {
    u16 slot = PlaceActor(130, 10, 11);
    actors[slot].data5 = 3;
    EXPECT_EQ(PassDraw(130), "0N");  // places its top, nothing else
    EXPECT_EQ(GetMapTile(10, 9), 80);
    EXPECT_EQ(GetMapTile(13, 9), 80);
    EXPECT_EQ(GetMapTile(14, 9), 0);
    EXPECT_EQ(actors[slot].data5, 3);
    for (u16 left : {2, 1, 0}) {
        EXPECT_EQ(PassDraw(130), "0N");
        EXPECT_EQ(actors[slot].data5, left);
    }
    kit.ClearTraces();
    nextDrawMode = DRAW_MODE_NORMAL;
    ActWormCrate(slot);
    EXPECT_EQ(nextDrawMode, DRAW_MODE_WHITE);
    // The worm in the crate's own slot, at its place.
    EXPECT_EQ(actors[slot].dead, 0);
    EXPECT_EQ(actors[slot].sprite, 124);
    EXPECT_EQ(PoseOf(slot), (Pose{0, 10, 11}));
    EXPECT_EQ(numActors, 1);
    const std::vector<ShardRecord> shards = {{131, 0, 9, 14},  {131, 1, 10, 10}, {131, 2, 11, 11}, {131, 3, 10, 11},
                                             {131, 4, 13, 13}, {131, 5, 10, 11}, {131, 6, 15, 16}};
    EXPECT_EQ(LiveShards(), shards);
    EXPECT_TRUE(LiveExplosions().empty());
    EXPECT_EQ(kit.sounds(), std::vector<u16>{25});
    for (u16 x = 10; x <= 13; ++x) EXPECT_EQ(GetMapTile(x, 9), 0);
    EXPECT_EQ(randAt, 0u);
}

TEST_F(DestructiblesTest, CrateCountsDownOnlyInView) {
    u16 slot = PlaceActor(130, 45, 11);  // east of the play window
    actors[slot].data5 = 5;
    for (int t = 0; t < 4; ++t) kit.ActorPass();
    EXPECT_EQ(actors[slot].data5, 5);
    EXPECT_EQ(GetMapTile(45, 9), 80);  // forced active: its top is placed all the same
    scrollX = 20;
    for (int t = 0; t < 4; ++t) kit.ActorPass();
    EXPECT_EQ(actors[slot].data5, 1);
}

// Falling from row 5 onto the floor of row 12: six ticks with no solid
// cells, then the top at its new place on the tick it lands.
TEST_F(DestructiblesTest, CrateFallsARowATickAndGetsItsTopBackOnLanding) {
    for (u16 x : {10, 45}) {  // in view and off screen alike
        SCOPED_TRACE(x);
        ResetActorGlobals();
        FloorMap();
        u16 slot = PlaceActor(130, x, 5);
        kit.ActorPass();
        EXPECT_EQ(GetMapTile(x, 3), 80);
        std::vector<u16> ys;
        for (int t = 0; t < 7; ++t) {
            kit.ActorPass();
            ys.push_back(actors[slot].y);
            const u16 solids = static_cast<u16>(SetCells().size() - 64);
            EXPECT_EQ(solids, actors[slot].y == 11 ? 4 : 0);
        }
        EXPECT_EQ(ys, (std::vector<u16>{6, 7, 8, 9, 10, 11, 11}));
        for (u16 k = 0; k < 4; ++k) EXPECT_EQ(GetMapTile(static_cast<u16>(x + k), 9), 80);
    }
}

TEST_F(DestructiblesTest, BombedCrateOpensWithItsOwnExplosion) {
    u16 slot = PlaceActor(130, 10, 11);
    actors[slot].data5 = 40;
    kit.ActorPass();
    HoldBlast(5, 11);  // reaches column 10
    for (int t = 0; t < 3; ++t) {
        kit.ActorPass();
        EXPECT_EQ(actors[slot].eastFree, 0xF1F1);
        EXPECT_EQ(actors[slot].data5, 0);
        EXPECT_EQ(actors[slot].sprite, 130);
    }
    EndBlast();
    kit.ClearTraces();
    ActWormCrate(slot);
    EXPECT_EQ(LiveExplosions(), (std::vector<ExplosionRecord>{{1, 9, 12}}));
    EXPECT_EQ(kit.sounds(), (std::vector<u16>{10, 25}));
    EXPECT_EQ(actors[slot].sprite, 124);
    EXPECT_EQ(PoseOf(slot), (Pose{0, 10, 11}));
}

// An explosion while the crate is off screen leaves no mark: the crate's
// own countdown runs on once in view and it opens without an explosion.
TEST_F(DestructiblesTest, CrateBombedOffScreenIsNotMarked) {
    u16 slot = PlaceActor(130, 45, 11);
    actors[slot].data5 = 2;
    kit.ActorPass();
    HoldBlast(42, 11);
    for (int t = 0; t < 3; ++t) kit.ActorPass();
    EndBlast();
    EXPECT_EQ(actors[slot].eastFree, 0);
    EXPECT_EQ(actors[slot].data5, 2);
    scrollX = 20;
    for (int t = 0; t < 3; ++t) kit.ActorPass();
    EXPECT_EQ(actors[slot].sprite, 124);
    EXPECT_TRUE(LiveExplosions().empty());
}

// ---- Cells at the map's edges -----------------------------------------------------

struct EdgeCase {
    const char* name;
    u16 type, x, y;
    std::vector<std::array<u16, 3>> cells;  // every nonzero cell after one tick
};

// Mended: cells past the east edge or above row 0 are dropped instead of
// landing in the neighbouring row or at the map's end.
TEST_F(DestructiblesTest, ColumnAndTopStayInsideTheMap) {
    const EdgeCase cases[] = {
        {"monument in the last column", 64, 63, 11, {}},
        {"monument at row 3", 64, 10, 3, {{11, 0, 15752}, {11, 1, 15752}, {11, 2, 15752}, {11, 3, 15752}}},
        {"crate two columns from the east edge", 130, 62, 11, {{62, 9, 80}, {63, 9, 80}}},
        {"crate at row 1", 130, 10, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        kit.Map(OpenRows(40), kLegend, 64);
        u16 slot = PlaceActor(c.type, c.x, c.y);
        if (c.type == 64) ActMonument(slot);
        else ActWormCrate(slot);
        EXPECT_EQ(SetCells(), c.cells);
        // And cleared again where they were placed.
        if (c.type == 64) {
            actors[slot].frame = 2;
            HoldBlast(c.x, c.y);
            ActMonument(slot);
            EndBlast();
        } else {
            ActWormCrate(slot);  // no floor: it falls
        }
        EXPECT_TRUE(SetCells().empty());
    }
}

// Mended: a crate falling past the map's last row writes nothing there (a
// row past the end, wrapped, would be the map's first rows; a column past
// the east edge the next row's first cells).
TEST_F(DestructiblesTest, CrateFallingOutOfTheMapWritesNothing) {
    kit.Map(OpenRows(40), kLegend, 64);
    const u16 last = static_cast<u16>((MAP_CELL_COUNT >> mapYPower) - 1);
    const std::vector<std::array<u16, 3>> marks = {{0, 0, 7}, {62, 0, 7}, {63, 0, 7}, {0, 1, 7}, {1, 1, 7}};
    for (const auto& m : marks) SetMapTile(m[2], m[0], m[1]);
    u16 slot = PlaceActor(130, 62, static_cast<u16>(last - 1));
    for (int t = 0; t < 8; ++t) ActWormCrate(slot);
    EXPECT_EQ(actors[slot].y, last + 6);
    EXPECT_EQ(SetCells(), marks);
}

// ---- The tulip launcher -----------------------------------------------------------

TEST_F(DestructiblesTest, TulipSpitsOnTicks32And137) {
    u16 slot = PlaceActor(152, 10, 11);
    std::vector<int> spits;
    std::string frames;
    for (int t = 1; t <= 140; ++t) {
        kit.ClearTraces();
        ActTulipLauncher(slot);
        const bool spawned = spawners[0].actorType != 0;
        EXPECT_EQ(Count(kit.sounds(), 47) == 1, spawned);
        if (spawned) {
            spits.push_back(t);
            EXPECT_EQ(spawners[0].actorType, 86);
            EXPECT_EQ(spawners[0].x, 12);
            EXPECT_EQ(spawners[0].y, 6);
            EXPECT_EQ(spawners[1].actorType, 0);
        }
        if ((t >= 29 && t <= 37) || (t >= 134 && t <= 141)) frames += static_cast<char>('0' + actors[slot].frame);
        ClearEffectPools();
    }
    EXPECT_EQ(spits, (std::vector<int>{32, 137}));
    EXPECT_EQ(frames, "110210111" "1102101");
    EXPECT_EQ(randAt, 0u);
}

// Caught or thrown (westFree 1, the cycle restarted at step 1): no spit.
TEST_F(DestructiblesTest, TulipHoldingThePlayerDoesNotSpit) {
    u16 slot = PlaceActor(152, 10, 11);
    actors[slot].westFree = 1;
    actors[slot].data1 = 1;
    actors[slot].data2 = 0;
    kit.ClearTraces();
    for (int t = 0; t < 4; ++t) ActTulipLauncher(slot);
    EXPECT_TRUE(kit.sounds().empty());
    EXPECT_EQ(actors[slot].data2, 100);
    EXPECT_EQ(actors[slot].westFree, 0);
}

// The last six ticks of a hold (eastFree 1 .. 6) change nothing, not even
// for a second explosion.
TEST_F(DestructiblesTest, TulipIsFrozenInTheLastTicksOfAHold) {
    struct {
        u16 eastFree;
        bool frozen;
    } const cases[] = {{0, false}, {1, true}, {6, true}, {7, false}, {20, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.eastFree);
        ResetActorGlobals();
        u16 slot = PlaceActor(152, 10, 11);
        actors[slot].eastFree = c.eastFree;
        actors[slot].data5 = 1;
        HoldBlast(10, 11);
        ActTulipLauncher(slot);
        EndBlast();
        EXPECT_EQ(actors[slot].dead != 0, !c.frozen);
        // Unhit, the closed countdown runs only when not frozen.
        ResetActorGlobals();
        slot = PlaceActor(152, 10, 11);
        actors[slot].eastFree = c.eastFree;
        ActTulipLauncher(slot);
        EXPECT_EQ(actors[slot].data2, c.frozen ? 30 : 29);
    }
}

TEST_F(DestructiblesTest, TulipTakesTwoHitsAndFlashesBetween) {
    u16 slot = PlaceActor(152, 10, 11);
    HoldBlast(10, 11);
    EXPECT_EQ(PassDraw(152), "1N");  // first hit: the cycle goes on this tick
    EndBlast();
    EXPECT_EQ(actors[slot].data5, 1);
    EXPECT_EQ(actors[slot].data2, 29);
    std::string modes;
    for (int t = 0; t < 15; ++t) modes += PassDraw(152)[1];
    EXPECT_EQ(modes, "NWNWNWNWNWNWNWN");
    EXPECT_EQ(actors[slot].data2, 29);  // paused while flashing
    HoldBlast(10, 11);
    gameScore = 0;
    kit.ClearTraces();
    actors[slot].frame = 2;
    ActTulipLauncher(slot);
    EXPECT_NE(actors[slot].dead, 0);
    const std::vector<ShardRecord> shards = {{86, 0, 12, 6}, {86, 2, 12, 6}, {86, 4, 12, 6},
                                             {86, 9, 12, 6}, {86, 3, 12, 6}, {152, 2, 10, 11}};
    EXPECT_EQ(LiveShards(), shards);
    EXPECT_EQ(gameScore, 0u);
    EXPECT_TRUE(kit.sounds().empty());
}

TEST_F(DestructiblesTest, TulipSpitSoundsWithAFullSpawnerPool) {
    for (u16 k = 0; k < MAX_SPAWNERS; ++k) NewSpawner(82, 40, 5);
    u16 slot = PlaceActor(152, 10, 11);
    actors[slot].data2 = 0;
    actors[slot].data1 = 1;
    kit.ClearTraces();
    ActTulipLauncher(slot);
    EXPECT_EQ(kit.sounds(), std::vector<u16>{47});
    for (const Spawner& s : spawners) EXPECT_EQ(s.actorType, 82);
}

// Mended: a cycle step past the frame table reads nothing and changes nothing.
TEST_F(DestructiblesTest, TulipStepPastTheCycleIsANoOp) {
    u16 slot = PlaceActor(152, 10, 11);
    actors[slot].data2 = 0;
    for (u16 step : {5, 6, 65535}) {
        actors[slot].data1 = step;
        actors[slot].frame = 2;
        kit.ClearTraces();
        ActTulipLauncher(slot);
        EXPECT_EQ(actors[slot].data1, step);
        EXPECT_EQ(actors[slot].frame, 2);
        EXPECT_TRUE(kit.sounds().empty());
    }
}

// ---- The pyramids -----------------------------------------------------------------

TEST_F(DestructiblesTest, HangingPyramidTriggerWindow) {
    struct {
        const char* name;
        u16 type, px, py;
        bool falls;
    } const cases[] = {
        {"below, x - 6", 50, 4, 11, true},     {"below, x + 4", 50, 14, 11, true},
        {"below, x - 7", 50, 3, 11, false},    {"below, x + 5", 50, 15, 11, false},
        {"on its bottom row", 50, 10, 5, false}, {"one row below", 50, 10, 6, true},
        {"above", 50, 10, 2, false},           {"standing one never falls", 49, 10, 11, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        u16 slot = PlaceActor(c.type, 10, c.type == 49 ? 4 : 5);  // both at row 5
        ASSERT_EQ(actors[slot].y, 5);
        playerX = c.px;
        playerY = c.py;
        nextDrawMode = DRAW_MODE_NORMAL;
        ActPyramid(slot);
        EXPECT_EQ(actors[slot].data1 != 0, c.falls);
        EXPECT_EQ(actors[slot].weighted != 0, c.falls);
        EXPECT_EQ(nextDrawMode, c.type == 50 ? DRAW_MODE_FLIPPED : DRAW_MODE_NORMAL);
        EXPECT_EQ(actors[slot].dead, 0);
    }
}

TEST_F(DestructiblesTest, HangingPyramidFallsAndBreaksOnTheFloor) {
    u16 slot = PlaceActor(50, 10, 3);
    playerX = 12;
    playerY = 30;  // below the floor, out of reach
    int ticks = 0;
    while (actors[slot].dead == 0 && ticks < 40) {
        kit.ClearTraces();
        kit.ActorPass();
        ++ticks;
        if (actors[slot].dead == 0) {
            ASSERT_EQ(kit.DrawsOf(49).size(), 1u);
            EXPECT_EQ(kit.DrawsOf(49)[0].mode, DRAW_MODE_FLIPPED);
        }
    }
    ASSERT_NE(actors[slot].dead, 0);
    EXPECT_GT(ticks, 2);
    EXPECT_EQ(actors[slot].y, 11);
    EXPECT_TRUE(kit.DrawsOf(49).empty());
    EXPECT_EQ(LiveDecorations(), (std::vector<DecorationRecord>{{97, 6, 10, 11, 1, 3}}));
    EXPECT_EQ(kit.sounds(), std::vector<u16>{27});
    EXPECT_TRUE(LiveShards().empty());
}

// An explosion that lingers keeps re-arming the two-tick fuse: the pyramid
// goes off two ticks after the last tick it was touched.
TEST_F(DestructiblesTest, PyramidFuseReArmedByALingeringExplosion) {
    for (u16 type : {49, 50}) {
        SCOPED_TRACE(type);
        ResetActorGlobals();
        ClearEffectPools();
        u16 slot = PlaceActor(type, 10, type == 49 ? 10 : 11);
        ASSERT_EQ(actors[slot].y, 11);
        gameScore = 0;
        int died = 0;
        for (int t = 1; t <= 8 && died == 0; ++t) {
            if (t <= 4) HoldBlast(8, 11);
            else EndBlast();
            kit.ClearTraces();
            ActPyramid(slot);
            if (actors[slot].dead) died = t;
        }
        EXPECT_EQ(died, 6);
        EXPECT_EQ(LiveExplosions(), (std::vector<ExplosionRecord>{{1, 9, 14}}));
        EXPECT_EQ(kit.sounds(), std::vector<u16>{10});
        EXPECT_EQ(gameScore, 200u);
        EXPECT_EQ(LiveShards(), (std::vector<ShardRecord>{{49, 0, 10, 11}}));
    }
}

// ---- The satellite dish -----------------------------------------------------------

// A second explosion on tick k after the first hit (tick 1): ignored for k
// up to 15 (the flash), counted from tick 16 on.
TEST_F(DestructiblesTest, SatelliteIgnoresASecondHitDuringItsFlash) {
    for (int k = 2; k <= 17; ++k) {
        SCOPED_TRACE(k);
        ResetActorGlobals();
        u16 slot = PlaceActor(143, 10, 11);
        for (int t = 1; t <= 17; ++t) {
            if (t == 1 || t == k) HoldBlast(10, 11);
            else EndBlast();
            ActSatellite(slot);
        }
        EXPECT_EQ(actors[slot].dead != 0, k >= 16);
    }
}

TEST_F(DestructiblesTest, SatelliteFlashesWhiteOnEverySecondTick) {
    u16 slot = PlaceActor(143, 10, 11);
    HoldBlast(10, 11);
    std::string modes;
    for (int t = 1; t <= 15; ++t) modes += PassDraw(143)[1];
    EXPECT_EQ(modes, "NNWNWNWNWNWNWNW");
    EXPECT_EQ(actors[slot].dead, 0);
    EXPECT_EQ(PassDraw(143), "0W");  // tick 16: the second hit, its last drawing
    EXPECT_NE(actors[slot].dead, 0);
}

TEST_F(DestructiblesTest, SatelliteBreaksIntoPuffsShardsAndAHealthCell) {
    u16 slot = PlaceActor(143, 10, 11);
    actors[slot].data1 = 1;
    HoldBlast(10, 11);
    kit.ClearTraces();
    nextDrawMode = DRAW_MODE_NORMAL;
    ActSatellite(slot);
    EXPECT_NE(actors[slot].dead, 0);
    EXPECT_EQ(nextDrawMode, DRAW_MODE_WHITE);
    EXPECT_EQ(kit.sounds(), std::vector<u16>{18});
    // Eight puffs, then the pounce burst's first two sparks fill the pool.
    auto decorations = LiveDecorations();
    ASSERT_EQ(decorations.size(), MAX_DECORATIONS);
    for (u16 d = 1; d <= 8; ++d) EXPECT_EQ(decorations[d - 1], (DecorationRecord{97, 6, 13, 8, d, 3}));
    EXPECT_EQ(decorations[8][0], 21);
    EXPECT_EQ(decorations[9][0], 21);
    const std::vector<ShardRecord> shards = {{144, 0, 10, 9},  {144, 1, 11, 9}, {144, 2, 17, 13}, {144, 3, 13, 9},
                                             {144, 4, 9, 3},   {144, 5, 12, 14}, {144, 6, 16, 9},  {144, 7, 6, 12}};
    EXPECT_EQ(LiveShards(), shards);
    EXPECT_EQ(spawners[0].actorType, 82);
    EXPECT_EQ(spawners[0].x, 14);
    EXPECT_EQ(spawners[0].y, 11);
    EXPECT_EQ(spawners[1].actorType, 0);
    EXPECT_EQ(randAt, 0u);
}

// Past the table: nothing happens.
TEST_F(DestructiblesTest, TicksIgnoreAnIndexPastTheTable) {
    for (auto tick : {ActMonument, ActWormCrate, ActTulipLauncher, ActPyramid, ActSatellite}) tick(MAX_ACTORS);
    EXPECT_EQ(SetCells().size(), 64u);
    EXPECT_TRUE(LiveShards().empty());
}

}  // namespace

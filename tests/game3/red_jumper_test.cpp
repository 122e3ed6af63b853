// The red jumper of this episode: its jump timeline with its sounds, head
// bumps and ceilings, walls, the map's top and a data word past its steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/level.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/player.h"
#include "game/gameplay/walkers.h"
#include "tests/support/gameplay/gameplay_kit.h"

namespace {

constexpr u16 V_FLOOR = 80, V_WALL = 88, V_CEIL = 96;
const std::vector<MapLegendEntry> kLegend = {{'_', V_FLOOR, TILE_BLOCK_SOUTH},
                                             {'|', V_WALL, TILE_BLOCK_WEST | TILE_BLOCK_EAST},
                                             {'^', V_CEIL, TILE_BLOCK_NORTH}};

class RedJumperTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit.ActorSprite(101, 3, 2, 6);
        kit.PlayerFrame(0, 5, 3);
        kit.InstallSprites();
        // Far from the jumper (no contact), until a test moves it.
        playerX = 60;
        playerY = 39;
    }
    // Open rows with a floor on row 15.
    void FloorMap() {
        auto rows = OpenRows(40);
        rows[15] = std::string(64, '_');
        kit.Map(rows, kLegend, 64);
    }
    GameplayKit kit;
};

struct JumperTick {
    Pose pose;
    u16 data2;
    std::vector<u16> sounds;
};

TEST_F(RedJumperTest, RedJumperJumpTimelineWithItsSounds) {
    FloorMap();
    u16 slot = PlaceActor(101, 10, 14);
    playerX = 30;
    std::vector<JumperTick> got;
    for (int t = 0; t < 24; ++t) {
        kit.ClearTraces();
        ActRedJumper(slot);
        got.push_back({PoseOf(slot), actors[slot].data2, kit.sounds()});
    }
    std::vector<JumperTick> want;
    for (u16 k = 0; k < 7; ++k) want.push_back({{3, 10, 14}, static_cast<u16>(2 * k + 2), {}});
    want.push_back({{4, 10, 14}, 16, {31}});
    want.push_back({{4, 10, 14}, 18, {}});
    u16 x = 10, y = 14;
    for (u16 k = 9; k <= 19; ++k) {
        ++x;
        y = static_cast<u16>(y + (k <= 12 ? -2 : k <= 15 ? -1 : k <= 17 ? 0 : 1));
        want.push_back({{static_cast<u16>(k <= 17 ? 5 : 4), x, y}, static_cast<u16>(2 * k + 2), {}});
    }
    // Now at row 5: falls two rows a tick (offset 1) toward the floor.
    EXPECT_EQ(y, 5);
    for (u16 r : {7, 9, 11, 13}) want.push_back({{4, x, r}, 40, {}});
    EXPECT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("tick " + std::to_string(i + 1));
        EXPECT_EQ(got[i].pose, want[i].pose);
        EXPECT_EQ(got[i].data2, want[i].data2);
        EXPECT_EQ(got[i].sounds, want[i].sounds);
    }
    // Row 13 to the floor: one row, then landed with sound 32.
    kit.ClearTraces();
    ActRedJumper(slot);
    EXPECT_EQ(PoseOf(slot), (Pose{4, x, 14}));
    EXPECT_EQ(actors[slot].data2, 0);
    EXPECT_EQ(kit.sounds(), std::vector<u16>{32});
    // The next jump begins at once, facing re-chosen.
    playerX = 0;
    ActRedJumper(slot);
    EXPECT_EQ(PoseOf(slot), (Pose{0, x, 14}));
}

TEST_F(RedJumperTest, RedJumperHeadBumpOnItsFirstRisingTick) {
    auto rows = OpenRows(40);
    rows[15] = std::string(64, '_');
    // The first rising tick moves it to column 9 (facing west); a ceiling
    // cell two rows over its top there stops the second row of the rise.
    rows[10][9] = '^';
    kit.Map(rows, kLegend, 64);
    u16 slot = PlaceActor(101, 10, 14);
    playerX = 0;
    actors[slot].data1 = 0;
    actors[slot].data2 = 18;
    ActRedJumper(slot);
    EXPECT_EQ(PoseOf(slot), (Pose{2, 9, 13}));
    EXPECT_EQ(actors[slot].data2, 36);
    ActRedJumper(slot);  // descends at once
    EXPECT_EQ(PoseOf(slot), (Pose{1, 8, 14}));
    EXPECT_EQ(actors[slot].data2, 38);
}

TEST_F(RedJumperTest, RedJumperCeilingRightOverItsHeadStopsTheRiseAtOnce) {
    auto rows = OpenRows(40);
    rows[15] = std::string(64, '_');
    rows[11][11] = '^';
    kit.Map(rows, kLegend, 64);
    u16 slot = PlaceActor(101, 10, 14);
    actors[slot].data1 = 3;
    actors[slot].data2 = 26;  // one row up a tick
    ActRedJumper(slot);
    EXPECT_EQ(PoseOf(slot), (Pose{5, 11, 14}));
    EXPECT_EQ(actors[slot].data2, 36);
}

TEST_F(RedJumperTest, RedJumperAtTheMapsTopReadsRowsOutsideTheMapAsOpen) {
    kit.Map(OpenRows(40), kLegend, 64);
    // Ceilings where a wrapped row would land in the map's last rows (512
    // rows of 64): rows above 0 must read as open, not as these.
    for (u16 row : {509, 510, 511})
        for (u16 col : {11, 12}) SetMapTile(V_CEIL, col, row);
    u16 slot = PlaceActor(101, 10, 1);
    actors[slot].data1 = 3;
    actors[slot].data2 = 18;
    ActRedJumper(slot);  // top row goes from -1 to -3 (wrapped): outside, open
    EXPECT_EQ(PoseOf(slot), (Pose{5, 11, 0xFFFF}));
    EXPECT_EQ(actors[slot].data2, 20);
}

TEST_F(RedJumperTest, RedJumperSidestepBlockedByAWallAndLandingOutOfViewIsSilent) {
    auto rows = OpenRows(40);
    rows[15] = std::string(64, '_');
    rows[12][12] = '|';
    kit.Map(rows, kLegend, 64);
    u16 slot = PlaceActor(101, 10, 14);
    actors[slot].data1 = 3;
    actors[slot].data2 = 34;  // level, then down
    ActRedJumper(slot);
    EXPECT_EQ(PoseOf(slot), (Pose{5, 10, 14}));
    // Out of view, falling onto the floor: no sound.
    scrollX = 20;
    actors[slot].data2 = 40;
    actors[slot].y = 13;
    kit.ClearTraces();
    ActRedJumper(slot);
    EXPECT_EQ(actors[slot].y, 14);
    EXPECT_EQ(actors[slot].data2, 0);
    EXPECT_TRUE(kit.sounds().empty());
    scrollX = 0;
}

TEST_F(RedJumperTest, RedJumperOddStepReadsInsideItsTable) {
    // data2 is always even in play; an odd one (39, the last before the
    // fall) still reads elements 39 and 40 of the table.
    FloorMap();
    u16 slot = PlaceActor(101, 10, 14);
    actors[slot].data1 = 3;
    actors[slot].data2 = 39;
    ActRedJumper(slot);
    EXPECT_EQ(PoseOf(slot), (Pose{4, 10, 14}));  // past step 38: no side step; on the floor
    EXPECT_EQ(actors[slot].data2, 41);
}

}  // namespace

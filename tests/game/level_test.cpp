// Map cells through the bounds-safe accessor, the attribute lookup, and the
// game's 15-bit generator.
#include "game/engine/level.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/engine/random.h"
#include "game/engine/buffers.h"
#include "tests/support/gameplay/gameplay_kit.h"

namespace {

class LevelTest : public ::testing::Test {
protected:
    GameplayKit kit;
};

// A 32 x 1024 map with its four corners marked.
TEST_F(LevelTest, CellsOutsideTheMapReadZeroAndDropWrites) {
    kit.Map({"A..............................B"}, {{'A', 8, 0}, {'B', 16, 0}}, 32);
    SetMapTile(24, 0, 1023);
    SetMapTile(32, 31, 1023);
    EXPECT_EQ(GetMapTile(0, 0), 8);
    EXPECT_EQ(GetMapTile(31, 0), 16);
    EXPECT_EQ(GetMapTile(0, 1023), 24);
    EXPECT_EQ(GetMapTile(31, 1023), 32);

    struct Off {
        u16 x, y;
    };
    // East of the last column (never the next row's first cell), below the
    // last row, and the wrapped values of west of column 0 and above row 0.
    for (Off o : {Off{32, 0}, Off{33, 0}, Off{0, 1024}, Off{65535, 1}, Off{0, 65535}, Off{65535, 65535}}) {
        EXPECT_EQ(GetMapTile(o.x, o.y), 0) << o.x << "," << o.y;
        SetMapTile(999, o.x, o.y);
    }
    EXPECT_EQ(GetMapTile(0, 1), 0);  // (32, 0) did not wrap into row 1
    for (u32 i = 0; i < MAP_CELL_COUNT; ++i) {
        u16 v = mapData[i];
        ASSERT_TRUE(v == 0 || v == 8 || v == 16 || v == 24 || v == 32) << "cell " << i << " = " << v;
    }
}

TEST_F(LevelTest, AttributeOfAValueIsItsEntryDividedByEight) {
    kit.Map({"#"}, {{'#', 80, TILE_BLOCK_SOUTH | TILE_BLOCK_NORTH}});
    EXPECT_EQ(TileAttribute(80), TILE_BLOCK_SOUTH | TILE_BLOCK_NORTH);
    EXPECT_EQ(TileAttribute(87), TILE_BLOCK_SOUTH | TILE_BLOCK_NORTH);
    EXPECT_EQ(TileAttribute(88), 0);
    EXPECT_EQ(CellAttribute(0, 0), TILE_BLOCK_SOUTH | TILE_BLOCK_NORTH);
    EXPECT_EQ(CellAttribute(40, 0), 0);  // outside the 32-wide map
    // Entry 6999 is the table's last; values from 56000 lie past it.
    tileAttributeData[6999] = TILE_SLOPED;
    EXPECT_EQ(TileAttribute(55992), TILE_SLOPED);
    EXPECT_EQ(TileAttribute(56000), 0);
    EXPECT_EQ(TileAttribute(65535), 0);
}

TEST(RandomTest, FifteenBitRangeAndTheSameDrawsAfterAReset) {
    ResetRandomGlobals();
    std::vector<u16> first;
    std::set<u16> seen;
    u16 highest = 0;
    int below1500 = 0;
    for (int i = 0; i < 20000; ++i) {
        u16 r = Rand15();
        ASSERT_LE(r, RAND15_MAX);
        highest = std::max(highest, r);
        if (r <= 1499) ++below1500;
        if (i < 100) first.push_back(r);
        seen.insert(r);
    }
    EXPECT_GT(highest, 32000);     // the whole range is used
    EXPECT_GT(below1500, 500);     // about 4.6 %: a "r <= 1499" chance comes up
    EXPECT_GT(seen.size(), 10000u);
    ResetRandomGlobals();
    for (u16 expected : first) ASSERT_EQ(Rand15(), expected);
    ResetRandomGlobals();
}

}  // namespace

// The map of the breakable objects, the vehicles and the boss: each of its
// eleven actor types once, where it should stand, and the cells around them
// (floors under the standing ones, the ceiling over the hanging pyramid, the
// boss's closed chamber with room for its rise, the drop onto the scooter).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/mkepisode/content.h"
#include "tools/mkepisode/episode.h"
#include "tools/mkepisode/formats.h"
#include "tools/mkepisode/level_boss.h"
#include "tools/mkepisode/level_episode1.h"

namespace mkepisode {
namespace {

const std::vector<u8>& Attributes() {
  static const std::vector<u8> attributes = MakeTileAttributes();
  return attributes;
}

// A boss map: episode three's and one's map 28, and episode one's A3 (map 4).
struct BossMapOf {
  int episode;
  int index;
};

class BossMap : public ::testing::TestWithParam<BossMapOf> {
 protected:
  void SetUp() override {
    // Read back from the encoded entry, as the game loads it.
    const std::vector<u8> entry = EncodeMap(MakeLevel(GetParam().episode, GetParam().index));
    MapHeader h;
    ASSERT_TRUE(DecodeMapHeader(entry, &h));
    width = h.width;
    objects = h.objects;
    for (int i = 0; i < kMapCells; ++i) cells.push_back(GetU16(entry, h.cellsOffset + 2 * static_cast<size_t>(i)));
  }
  u8 Attr(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= kMapCells / width) return 0;
    return Attributes()[cells[static_cast<size_t>(y) * width + x] / 8];
  }
  bool Open(int x, int y) const { return (Attr(x, y) & kBlockAll) == 0; }
  bool Floor(int x, int y) const { return (Attr(x, y) & kBlockSouth) != 0; }
  std::vector<MapObject> Of(int type) const {
    std::vector<MapObject> out;
    for (const MapObject& o : objects) {
      if (o.code == kObjectFirstActor + type) out.push_back(o);
    }
    return out;
  }
  int width = 0;
  std::vector<MapObject> objects;
  std::vector<u16> cells;
};

// Every actor sprite of the generated episode is 2 x 2 tiles.
constexpr int kSize = 2;

TEST_P(BossMap, HoldsEachTypeOnceWhereItShould) {
  struct Expected {
    const char* name;
    int type, x, y;
  };
  const int walk = kBossWalkRow;
  const Expected expected[] = {
      {"monument", 64, kBossMonumentX, walk},
      {"worm crate", 130, kBossWormCrateX, walk},
      {"tulip launcher", 152, kBossTulipX, walk},
      {"standing pyramid", 49, kBossStandingPyramidX, walk - 1},
      {"hanging pyramid", 50, kBossHangingPyramidX, kBossLowCeilingRow + kSize},
      {"satellite dish", 143, kBossSatelliteX, walk},
      {"scooter", 114, kBossScooterX, kBossFloorRow + kBossPitDepth - 2},
      {"transporter 107", 107, kBossPartnerTransporterX, walk},
      {"transporter 108", 108, kBossStartTransporterX, walk},
      {"exit transporter", 203, kBossExitTransporterX, walk},
      {"boss", 102, kBossX, walk},
  };
  int actors = 0;
  for (const MapObject& o : objects) actors += o.code >= kObjectFirstActor;
  EXPECT_EQ(actors, 12);  // the eleven and the exit line
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    const auto found = Of(e.type);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].x, e.x);
    EXPECT_EQ(found[0].y, e.y);
    // Its box is open; the standing pyramid's box is one row lower.
    const int bottom = e.type == 49 ? e.y + 1 : e.y;
    for (int dx = 0; dx < kSize; ++dx) {
      for (int dy = 0; dy < kSize; ++dy) EXPECT_TRUE(Open(e.x + dx, bottom - dy));
    }
    if (e.type == 50) {
      // Hanging under the low ceiling over the walk, open down to the floor.
      for (int dx = 0; dx < kSize; ++dx) EXPECT_FALSE(Open(e.x + dx, bottom - kSize));
      for (int y = bottom + 1; y <= walk; ++y) EXPECT_TRUE(Open(e.x, y));
      EXPECT_TRUE(Floor(e.x, walk + 1));
    } else if (e.type == 114) {
      // One free row over the pit's floor, at the foot of the drop.
      EXPECT_TRUE(Open(e.x, bottom + 1));
      EXPECT_TRUE(Floor(e.x, bottom + 2));
      EXPECT_TRUE(Floor(e.x - 1, kBossFloorRow));
      for (int y = kBossFloorRow; y <= bottom - kSize; ++y) EXPECT_TRUE(Open(e.x, y));
    } else {
      for (int dx = 0; dx < kSize; ++dx) EXPECT_TRUE(Floor(e.x + dx, bottom + 1));
    }
  }
  ASSERT_EQ(Of(150).size(), 1u);
  EXPECT_GT(Of(150)[0].x, kBossMonumentX);
}

// The map index names a file of its own (bonus names recur in the list and
// only their first index is written).
TEST_P(BossMap, HasAMapFileOfItsOwn) {
  const std::vector<std::string> names = MapNames(GetParam().episode);
  EXPECT_EQ(std::count(names.begin(), names.end(), names[GetParam().index]), 1);
  EXPECT_EQ(width, kBossMapWidth);
}

TEST_P(BossMap, StartsAtTheTransporterWithItsPartnerAViewAway) {
  MapObject start{};
  for (const MapObject& o : objects) {
    if (o.code == kObjectPlayerStart) start = o;
  }
  EXPECT_EQ(start.x, kBossStartTransporterX + 1);  // where an arrival puts the player
  EXPECT_EQ(start.y, kBossWalkRow);
  EXPECT_GE(kBossPartnerTransporterX - kBossStartTransporterX, 38);
  // From the start the chamber's wall is in the way: only the transporter leads on.
  for (int y = kBossChamberCeiling; y <= kBossWalkRow; ++y) EXPECT_FALSE(Open(kBossChamberWest, y));
}

// The boss rises twelve rows, bobs five more and draws its upper part up to
// five rows over its bottom row: the chamber holds all of it, in view of
// the start (columns 0-37, rows from the start's row - 10, 18 rows).
TEST_P(BossMap, BossChamberIsClosedWithHeadroomInViewOfTheStart) {
  const int top = kBossWalkRow - 12 - 5 - 5;
  EXPECT_GT(top, kBossChamberCeiling);
  for (int y = kBossChamberCeiling; y <= kBossWalkRow; ++y) {
    EXPECT_FALSE(Open(kBossChamberWest, y));
    EXPECT_FALSE(Open(kBossChamberEast, y));
  }
  for (int x = kBossChamberWest; x <= kBossChamberEast; ++x) EXPECT_FALSE(Open(x, kBossChamberCeiling));
  for (int x = kBossChamberWest + 1; x < kBossChamberEast; ++x) {
    for (int y = kBossChamberCeiling + 1; y <= kBossWalkRow; ++y) ASSERT_TRUE(Open(x, y)) << x << "," << y;
    EXPECT_TRUE(Floor(x, kBossFloorRow));
  }
  const int viewTop = kBossWalkRow - 10;
  EXPECT_GE(kBossWalkRow - 1, viewTop);
  EXPECT_LE(kBossX + kSize, 38);
}

INSTANTIATE_TEST_SUITE_P(BothEpisodes, BossMap,
                         ::testing::Values(BossMapOf{3, kBossMapIndex}, BossMapOf{1, kBossMapIndex},
                                           BossMapOf{1, kE1BossMapIndex}),
                         [](const ::testing::TestParamInfo<BossMapOf>& info) {
                           return "Episode" + std::to_string(info.param.episode) + "Map" +
                                  std::to_string(info.param.index);
                         });

}  // namespace
}  // namespace mkepisode

// The map of the breakable objects, the vehicles and the boss.
#include "tools/mkepisode/level_boss.h"

#include "tools/mkepisode/content.h"

namespace mkepisode {
namespace {

constexpr int kTypeMonument = 64;
constexpr int kTypeWormCrate = 130;
constexpr int kTypeTulipLauncher = 152;
constexpr int kTypeStandingPyramid = 49;
constexpr int kTypeHangingPyramid = 50;
constexpr int kTypeSatellite = 143;
constexpr int kTypeScooter = 114;
constexpr int kTypeTransporterPartner = 107;
constexpr int kTypeTransporterStart = 108;
constexpr int kTypeExitTransporter = 203;
constexpr int kTypeBoss = 102;
constexpr int kTypeExitLine = 150;

u16 BrickAt(int x, int y) { return SolidCell(kTileBrick + (x + y) % 3); }

void Put(LevelMap& map, int type, int x, int y) {
  map.objects.push_back({static_cast<u16>(kObjectFirstActor + type), static_cast<u16>(x), static_cast<u16>(y)});
}

}  // namespace

void BuildBossLevel(LevelMap& map) {
  map.width = kBossMapWidth;
  const int rows = map.Rows();
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < map.width; ++x) {
      const bool solid = y == 0 || y >= kBossFloorRow || x == 0 || x == map.width - 1;
      map.Cell(x, y) = solid ? BrickAt(x, y) : 0;
    }
  }
  // The boss's chamber: it rises twelve rows and bobs five more, so the
  // ceiling leaves it room; it never gets out and the player never in.
  for (int y = kBossChamberCeiling; y < kBossFloorRow; ++y) {
    map.Cell(kBossChamberWest, y) = BrickAt(kBossChamberWest, y);
    map.Cell(kBossChamberEast, y) = BrickAt(kBossChamberEast, y);
  }
  for (int x = kBossChamberWest; x <= kBossChamberEast; ++x) map.Cell(x, kBossChamberCeiling) = BrickAt(x, 0);
  // The low ceiling the hanging pyramid hangs from, over the walk.
  for (int x = kBossLowCeilingFirst; x <= kBossLowCeilingLast; ++x) map.Cell(x, kBossLowCeilingRow) = BrickAt(x, 0);
  // The pit and the ramp of slopes back up to the floor.
  const int pitFloor = kBossFloorRow + kBossPitDepth;
  for (int x = kBossPitFirst; x < kBossRampFirst + kBossPitDepth; ++x) {
    for (int y = kBossFloorRow; y < pitFloor; ++y) map.Cell(x, y) = 0;
  }
  for (int k = 0; k < kBossPitDepth; ++k) {
    const int x = kBossRampFirst + k, top = pitFloor - 1 - k;
    map.Cell(x, top) = SolidCell(kTileSlopeUp);
    for (int y = top + 1; y < pitFloor; ++y) map.Cell(x, y) = BrickAt(x, y);
  }

  map.objects.push_back({kObjectPlayerStart, kBossStartTransporterX + 1, kBossWalkRow});
  Put(map, kTypeTransporterStart, kBossStartTransporterX, kBossWalkRow);
  Put(map, kTypeBoss, kBossX, kBossWalkRow);
  Put(map, kTypeTransporterPartner, kBossPartnerTransporterX, kBossWalkRow);
  Put(map, kTypeWormCrate, kBossWormCrateX, kBossWalkRow);
  Put(map, kTypeTulipLauncher, kBossTulipX, kBossWalkRow);
  Put(map, kTypeStandingPyramid, kBossStandingPyramidX, kBossWalkRow - 1);
  Put(map, kTypeHangingPyramid, kBossHangingPyramidX, kBossLowCeilingRow + 2);
  Put(map, kTypeSatellite, kBossSatelliteX, kBossWalkRow);
  Put(map, kTypeScooter, kBossScooterX, pitFloor - 2);
  Put(map, kTypeExitTransporter, kBossExitTransporterX, kBossWalkRow);
  Put(map, kTypeMonument, kBossMonumentX, kBossWalkRow);
  Put(map, kTypeExitLine, kBossExitLineX, kBossWalkRow);
}

}  // namespace mkepisode

// The map that holds one of each breakable object, both vehicles and the
// boss: a closed chamber with the boss in view of the start, a pair of
// transporters from the start past it, and a walk east over the breakable
// objects, a drop onto the scooter and a ramp up to the exit transporter.
#pragma once

#include "tools/mkepisode/formats.h"

namespace mkepisode {

inline constexpr int kBossMapIndex = 28;
inline constexpr int kBossMapWidth = 256;
inline constexpr int kBossFloorRow = 40;  // the player walks on row 39
inline constexpr int kBossWalkRow = kBossFloorRow - 1;

// The boss's chamber: brick walls in columns kBossChamberWest and
// kBossChamberEast from the ceiling row down to the floor.
inline constexpr int kBossChamberWest = 14;
inline constexpr int kBossChamberEast = 36;
inline constexpr int kBossChamberCeiling = 14;
inline constexpr int kBossX = 24;

// Columns of the objects on the walk row unless said.
inline constexpr int kBossStartTransporterX = 4;  // type 108; the player starts at its column + 1
inline constexpr int kBossPartnerTransporterX = 44;  // type 107
inline constexpr int kBossWormCrateX = 54;
inline constexpr int kBossTulipX = 66;
inline constexpr int kBossStandingPyramidX = 76;  // object one row up: the constructor moves it down
inline constexpr int kBossLowCeilingRow = 30;     // columns 84-96, the hanging pyramid under it
inline constexpr int kBossLowCeilingFirst = 84;
inline constexpr int kBossLowCeilingLast = 96;
inline constexpr int kBossHangingPyramidX = 90;
inline constexpr int kBossSatelliteX = 102;
// The pit: the floor drops kBossPitDepth rows from column kBossPitFirst on;
// the scooter hovers a free row over its floor at the edge, a ramp of
// slopes leads back up at kBossRampFirst.
inline constexpr int kBossPitFirst = 110;
inline constexpr int kBossPitDepth = 4;
inline constexpr int kBossScooterX = kBossPitFirst;
inline constexpr int kBossRampFirst = 122;  // four slopes rising east
inline constexpr int kBossExitTransporterX = 132;  // type 203
inline constexpr int kBossMonumentX = 140;
inline constexpr int kBossExitLineX = 150;

// Builds the map's cells and objects (the flags are the caller's).
void BuildBossLevel(LevelMap& map);

}  // namespace mkepisode

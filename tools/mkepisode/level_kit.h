// What the map builders share: the room's rows, the object codes they place
// and the cell writers. A map with a file of its own (level_<name>.cpp)
// defines its builder, declared at the end of this header, and MakeLevel
// calls it for its map index (one line there).
#pragma once

#include <vector>

#include "platform/pc/types.h"
#include "tools/mkepisode/formats.h"

namespace mkepisode {

inline constexpr int kFloorRow = 18;  // of every map with more than 19 rows
inline constexpr u16 kActorStar = 1;         // a floating star
inline constexpr u16 kActorExitLine = 150;   // ends the level when the player walks past it
inline constexpr u16 kObjectPlatform = 1;

// A marker cell for the moving platforms: dir8 index 1 N, 3 E, 5 S, 7 W.
constexpr u16 Marker(int direction) { return static_cast<u16>(direction * 8); }

// An object of actor type (code type + 31) at (x, y).
void AddActor(LevelMap& map, int type, int x, int y);
// A brick cell, its tile varying with the place.
u16 Brick(int x, int y);
// Ceiling, floor (solid down to the last row) and climbing walls at both
// ends and at eastWall.
void BuildShell(LevelMap& map, int floorRow, int eastWall);
// A column's ground: tile at (x, row) with bricks under it down to the floor.
void Ground(LevelMap& map, int x, int row, int tile);
// Cells (x0..x1, y) of one solid tile.
void FillRow(LevelMap& map, int y, int x0, int x1, int tile);
// Cells (x0..x1, y0..y1) open.
void Clear(LevelMap& map, int x0, int y0, int x1, int y1);

// Maps built in files of their own.
void BuildHazardBays(LevelMap& map);  // map 21 (level_hazards.cpp)

// level_walkers.cpp: one of each walking, jumping, flying and robot enemy in
// closed bays over a walkway (tools/README.md lists them).
inline constexpr int kWalkersMapIndex = 25;
inline constexpr int kWalkersMapWidth = 256;
inline constexpr int kWalkersBayFirstX = 12;  // the west wall of the first bay
inline constexpr int kWalkersBayWidth = 8;    // a wall and 7 open columns
inline constexpr int kWalkersBayTop = 7, kWalkersBayBottom = 11;  // the open rows
void BuildWalkersLevel(LevelMap& map);
// The enemy types of the bays, west to east, and where each is placed.
struct BayActor {
  int type;
  int y;  // the map object's row (the constructor may move it)
};
const std::vector<BayActor>& WalkersBayActors();

}  // namespace mkepisode

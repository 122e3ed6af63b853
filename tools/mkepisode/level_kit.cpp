/*
 * Writes cells and objects straight into a LevelMap; BuildShell assigns every cell, so it has to
 * run before the writers that change parts of the map.
 */
#include "tools/mkepisode/level_kit.h"

#include "tools/mkepisode/content.h"

namespace mkepisode {

void AddActor(LevelMap& map, int type, int x, int y) {
  map.objects.push_back({static_cast<u16>(kObjectFirstActor + type), static_cast<u16>(x), static_cast<u16>(y)});
}

// Adjacent cells differ: (4, 3) gives 7 % 3 = 1, the second of three tiles.
u16 Brick(int x, int y) { return SolidCell(kTileBrick + (x + y) % 3); }

void BuildShell(LevelMap& map, int floorRow, int eastWall) {
  const int width = map.width;
  for (int y = 0; y < map.Rows(); ++y) {
    for (int x = 0; x < width; ++x) {
      u16 v = 0;
      if (y == 0 || y >= floorRow) v = Brick(x, y);
      // Tested after the bricks, so the walls replace them in the ceiling and floor rows too.
      if (x == 0 || x == eastWall || x == width - 1) v = SolidCell(kTileClimb);
      map.Cell(x, y) = v;
    }
  }
}

void Ground(LevelMap& map, int x, int row, int tile) {
  map.Cell(x, row) = SolidCell(tile);
  // Ends at row 17 whatever floorRow BuildShell was given.
  for (int y = row + 1; y < kFloorRow; ++y) map.Cell(x, y) = Brick(x, y);
}

void FillRow(LevelMap& map, int y, int x0, int x1, int tile) {
  for (int x = x0; x <= x1; ++x) map.Cell(x, y) = SolidCell(tile);
}

void Clear(LevelMap& map, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) map.Cell(x, y) = 0;
  }
}

}  // namespace mkepisode

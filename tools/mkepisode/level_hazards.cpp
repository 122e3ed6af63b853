// The hazard bays: a walkway under the ceiling over seven bays, each one
// view wide, holding one of each hazard, trap, standing shooter and mover.
// The player walks on row kBaysWalkRow with the view at the map's top (it
// never scrolls up past row 0), so every bay's rows 7-17 stay in view; what
// flies, drops, rises or shoots is below the walkway and passes the player.
#include <array>

#include "tools/mkepisode/content.h"
#include "tools/mkepisode/level_kit.h"

namespace mkepisode {
namespace {

constexpr int kWalkwayFloor = kBaysWalkRow + 1;  // 6
constexpr int kBayTop = kWalkwayFloor + 1;       // 7: the first open row of a bay
constexpr int kBayFloor = kFloorRow;             // bricks from here down

void Solid(LevelMap& map, int x, int y) { map.Cell(x, y) = Brick(x, y); }

// The ceiling's bricks change colour from column to column by a scrambled
// rule, so that any 38 columns of it tell where the view stands.
u16 CeilingCell(int x) {
  const unsigned h = static_cast<unsigned>(x) * 2654435761u;
  return SolidCell(kTileBrick + static_cast<int>((h >> 13) % 15));
}

}  // namespace

void BuildHazardBays(LevelMap& map) {
  const int width = map.width;
  for (int y = 0; y < map.Rows(); ++y) {
    for (int x = 0; x < width; ++x) {
      u16 v = 0;
      if (y == 0) v = CeilingCell(x);
      if (y >= kWalkwayFloor || x == 0 || x >= kBaysWalkEnd) v = Brick(x, y);
      map.Cell(x, y) = v;
    }
  }
  for (int k = 0; k < kBayCount; ++k) {
    const int b = BayFirstColumn(k);
    for (int y = kBayTop; y < kBayFloor; ++y) {
      for (int x = b; x < b + kBayWidth; ++x) map.Cell(x, y) = 0;
    }
  }
  // The start stands in a pit west of the bays (its index digits above it);
  // a ramp of slopes east of it climbs to the walkway.
  for (int x = 1; x < kBaysRampX; ++x) {
    for (int y = kWalkwayFloor; y <= kBaysStartRow; ++y) map.Cell(x, y) = 0;
  }
  for (int i = 0; kBaysStartRow - i >= kWalkwayFloor; ++i) {
    for (int y = kWalkwayFloor; y < kBaysStartRow - i; ++y) map.Cell(kBaysRampX + i, y) = 0;
    map.Cell(kBaysRampX + i, kBaysStartRow - i) = SolidCell(kTileSlopeUp);
  }
  map.objects.push_back({kObjectPlayerStart, kBaysStartX, kBaysStartRow});
  // The walk ends at the wall; the level's exit line stands behind it.
  AddActor(map, kActorExitLine, kBaysWalkEnd + 2, kBaysWalkRow);

  // Bay 0, in view at the start: the loose projectiles (they fly at once and
  // die on leaving the view), the ivy (it grows once, when first seen),
  // spikes, the small flame and the jump pads.
  int b = BayFirstColumn(0);
  AddActor(map, 2, b + 1, 17);     // jump pad on the floor
  AddActor(map, 18, b + 4, 17);    // spikes
  AddActor(map, 151, b + 7, 17);   // small flame
  AddActor(map, 88, b + 25, 8);    // spikes under the walkway
  AddActor(map, 217, b + 21, 7);   // hanging jump pad (rests a row lower)
  AddActor(map, 145, b + 9, 10);   // ivy: starts seven rows lower, on the floor, grows to row 10
  AddActor(map, 67, b + 4, 1);     // south-east, from under the ceiling east of the start
  AddActor(map, 66, b + 26, 1);    // south-west
  AddActor(map, 68, b + 16, 3);    // south, two rows behind the other two
  AddActor(map, 109, b + 24, 12);  // west
  AddActor(map, 110, b + 0, 14);   // east

  // Bay 1: flame pulses, smoke emitters, the spear and the bear trap.
  b = BayFirstColumn(1);
  AddActor(map, 233, b + 3, 17);  // placed a column west
  AddActor(map, 234, b + 8, 17);
  AddActor(map, 248, b + 13, 17);
  // Three eggs between the emitters draw a random number each tick too: with
  // five draws a tick each emitter meets every step of the game's table, not
  // a fixed part of it.
  for (int egg : {5, 10, 21}) AddActor(map, 75, b + egg, 17);
  AddActor(map, 249, b + 19, 17);
  AddActor(map, 41, b + 24, 8);  // the spear hangs under the walkway
  AddActor(map, 162, b + 27, 17);

  // Bay 2: fireballs flying at the bay's walls, arrow pistons, force fields
  // with a brick on each beam's path.
  b = BayFirstColumn(2);
  AddActor(map, 5, b + 9, 9);     // flies west to the wall at b - 1
  AddActor(map, 6, b + 21, 9);    // home b + 20, flies east to the wall at b + kBayWidth
  AddActor(map, 3, b + 3, 17);    // pushes west
  AddActor(map, 4, b + 20, 17);   // placed four columns west; pushes east
  AddActor(map, 122, b + 10, 17);  // beam up to the brick in row 12
  Solid(map, b + 10, 12);
  Solid(map, b + 11, 12);
  AddActor(map, 123, b + 14, 14);  // beam east to the brick at b + 22
  Solid(map, b + 22, 14);

  // Bay 3: the other plants and the eggs (the player walks above them: the heart plant
  // opens as it passes, the eggs never hatch).
  b = BayFirstColumn(3);
  AddActor(map, 55, b + 2, 17);
  AddActor(map, 83, b + 6, 17);
  AddActor(map, 84, b + 6, 6);  // hangs: placed two rows lower
  AddActor(map, 95, b + 10, 17);
  AddActor(map, 96, b + 10, 7);    // hangs: placed a row lower
  AddActor(map, 74, b + 20, 17);
  AddActor(map, 75, b + 24, 17);

  // Bay 4: the spitting wall plants, the turret, the jumping bullet (in the
  // floor row: its hop tops out under the walkway) and the slimes.
  b = BayFirstColumn(4);
  AddActor(map, 111, b, 12);        // spits east from b + 4, row 11
  AddActor(map, 112, b + 29, 14);   // placed three columns west; spits west, row 13
  AddActor(map, 113, b + 14, 17);   // turret: shots along row 16
  AddActor(map, 46, b + 22, kBayFloor);
  AddActor(map, 42, b + 3, 7);  // slimes hang from the walkway (placed a row lower)
  AddActor(map, 236, b + 7, 7);
  AddActor(map, 43, b + 18, 7);  // these two drip
  AddActor(map, 237, b + 27, 7);

  // Bay 5: movers. The splitting platform floats; the vertical mover runs
  // between the floor and the walkway; the horizontal movers each pace a
  // pen of their own; the crusher hangs under the walkway; the falling floor
  // is a slab of the walkway itself (its two cells start open).
  b = BayFirstColumn(5);
  AddActor(map, 45, b + 1, 8);
  AddActor(map, 91, b + 4, 13);
  AddActor(map, 20, b + 9, 12);
  for (int y = 15; y < kBayFloor; ++y) {
    Solid(map, b + 11, y);
    Solid(map, b + 20, y);
  }
  AddActor(map, 22, b + 14, 17);
  AddActor(map, 78, b + 24, 17);
  map.Cell(kBaysFallingFloorX, kWalkwayFloor) = 0;
  map.Cell(kBaysFallingFloorX + 1, kWalkwayFloor) = 0;
  AddActor(map, 163, kBaysFallingFloorX, kWalkwayFloor + 1);

  // Bay 6: three pedestals with their feet in the rock, their tops in row 8;
  // a mystery-wall foot switch in the floor before its wall.
  b = BayFirstColumn(6);
  static constexpr std::array<int, 3> kPedestals = {190, 191, 192};
  static constexpr std::array<int, 3> kSegments = {13, 19, 25};
  for (int i = 0; i < 3; ++i) AddActor(map, kPedestals[i], b + 4 + 8 * i, 8 + kSegments[i]);
  AddActor(map, 61, b + 25, kBayFloor);
  AddActor(map, 62, b + 28, 17);
}

}  // namespace mkepisode

// Map 25: the walking, jumping, flying and robot enemies, one of each type in
// a closed bay of its own over a walkway. The bays stand on a brick floor
// just over the walking player's head, so nothing in them reaches the
// player while each acts in view as the player walks east under them. The
// two cabbage types share a sprite: they stand in the first and last bays,
// never in one view.
#include "tools/mkepisode/content.h"
#include "tools/mkepisode/level_kit.h"

namespace mkepisode {
namespace {

constexpr int kBayFloorRow = kWalkersBayBottom + 1;  // 12, a row over the walking player's head
constexpr int kOnFloor = kWalkersBayBottom;          // standing on the bay's floor
constexpr int kInAir = kWalkersBayTop + 2;           // flying in the middle of the bay
constexpr int kUnderCeiling = kWalkersBayTop + 1;    // a 2-row sprite hanging from the ceiling
// The flying wisp rises 22 rows through anything and dives back: it waits
// in a pit under the walkway's floor, in view, and its flight passes
// through the walkway and its bay.
constexpr int kWispType = 44;
constexpr int kWispPitBottom = kFloorRow + 6;  // 24: the view's last row while the player walks

}  // namespace

const std::vector<BayActor>& WalkersBayActors() {
  static const std::vector<BayActor> bays = {
      // The parachute ball walks toward a player it sees to its west or
      // east, and the bird waits 30 ticks before it climbs from the floor
      // (five rows) and swoops: both stand in bays in view from the start.
      {25, kOnFloor},      {86, kOnFloor},   {187, kOnFloor},        {124, kOnFloor},  {128, kOnFloor},
      {118, kOnFloor},     {16, kOnFloor},   {101, kOnFloor},        {65, kOnFloor},   {47, kUnderCeiling},
      {92, kOnFloor},      {69, kOnFloor},   {106, kOnFloor},        {129, kInAir},    {51, kInAir},
      {44, kWispPitBottom}, {54, kInAir},
      // The sharp robot runs under a rail: it hangs under the bay's ceiling
      // (its constructor puts it two rows below its object).
      {80, kUnderCeiling - 2}, {127, kOnFloor}, {126, kOnFloor}, {90, kOnFloor}, {251, kOnFloor},
  };
  return bays;
}

void BuildWalkersLevel(LevelMap& map) {
  const int bays = static_cast<int>(WalkersBayActors().size());
  const int east = kWalkersBayFirstX + bays * kWalkersBayWidth;  // the last bay's east wall
  // The player's walk ends at a climbing wall a few columns past the bays.
  BuildShell(map, kFloorRow, east + 8);
  map.objects.push_back({kObjectPlayerStart, 2, static_cast<u16>(kFloorRow - 1)});
  // The level's exit line stands past the east wall: the walk never wins the level.
  AddActor(map, kActorExitLine, east + 12, kFloorRow - 1);
  for (int y = 1; y <= kBayFloorRow; ++y) {
    for (int x = kWalkersBayFirstX; x <= east; ++x) {
      const bool open = y >= kWalkersBayTop && y <= kWalkersBayBottom && (x - kWalkersBayFirstX) % kWalkersBayWidth != 0;
      map.Cell(x, y) = open ? 0 : Brick(x, y);
    }
  }
  for (int i = 0; i < bays; ++i) {
    const BayActor& b = WalkersBayActors()[i];
    const int x0 = kWalkersBayFirstX + i * kWalkersBayWidth;
    AddActor(map, b.type, x0 + 3, b.y);
    if (b.type == kWispType) Clear(map, x0 + 1, kFloorRow + 1, x0 + kWalkersBayWidth - 1, kWispPitBottom);
  }
}

}  // namespace mkepisode

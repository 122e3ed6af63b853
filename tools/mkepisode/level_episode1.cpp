// Episode one's own maps A1 and A2 (constants in level_episode1.h).
#include "tools/mkepisode/level_episode1.h"

#include "tools/mkepisode/content.h"
#include "tools/mkepisode/level_kit.h"

namespace mkepisode {
namespace {

constexpr u16 kObjectLightMiddle = 7;
constexpr int kTypeArmedBomb = 24;
constexpr int kTypeBomb = 57;
constexpr int kTypeRedJumper = 101;
constexpr int kTypeCliffhangerFirst = 164;  // 164, 165, 166: the last ends the episode

}  // namespace

void BuildEpisodeOneFirstMap(LevelMap& map) {
  BuildShell(map, kFloorRow, map.width - 1);
  const int walk = kFloorRow - 1;
  // The pit under the lamp: twelve open rows from the lamp down, then its floor.
  Clear(map, kE1PitFirst, kFloorRow, kE1PitLast, kE1PitFloorRow - 1);
  map.objects.push_back({kObjectPlayerStart, kE1FirstStartX, static_cast<u16>(walk)});
  AddActor(map, HintGlobeType(0), kE1HintZeroX, walk);
  map.objects.push_back({kObjectLightMiddle, kE1LampX, kE1LampRow});
  AddActor(map, kTypeArmedBomb, kE1ArmedBombX, walk);
  AddActor(map, kTypeBomb, kE1BombPickupX, walk);
  AddActor(map, kTypeRedJumper, kE1RedJumperX, walk);
  AddActor(map, HintGlobeType(18), kE1HintEighteenX, walk);
  AddActor(map, kActorExitLine, kE1FirstExitX, walk);
}

void BuildEpisodeOneSecondMap(LevelMap& map) {
  BuildShell(map, kFloorRow, map.width - 1);
  const int walk = kFloorRow - 1;
  map.objects.push_back({kObjectPlayerStart, kE1SecondStartX, static_cast<u16>(walk)});
  for (int i = 0; i < 4; ++i) AddActor(map, HintGlobeType(kE1SecondGlobeHints[i]), kE1GlobeFirstX + i * kE1GlobeStep, walk);
  // The pit: the player falls past the cliffhangers' rows one after another.
  Clear(map, kE1CliffPitFirst, kFloorRow, kE1CliffPitLast, kE1CliffPitFloorRow - 1);
  for (int i = 0; i < 3; ++i) AddActor(map, kTypeCliffhangerFirst + i, kE1CliffhangerX, kE1CliffhangerRows[i]);
  AddActor(map, kActorExitLine, kE1SecondExitX, walk);
}

}  // namespace mkepisode

// Episode one's own maps: A1 (index 0) with a lamp over twelve open rows, a
// bomb that goes off, a red jumper and two hint globes (the first at the
// start); A2 (index 1) with four hint globes on the walk and the three
// cliffhangers down a pit; A3 (index 4) is the boss map (level_boss.h). The
// other indexes are built as in episode three.
#pragma once

#include "tools/mkepisode/formats.h"

namespace mkepisode {

// A1: the player walks on row 17 over the floor row 18, the ceiling in row 0.
inline constexpr int kE1FirstMapIndex = 0;
inline constexpr int kE1FirstMapWidth = 128;
inline constexpr int kE1FirstStartX = 14;
inline constexpr int kE1FirstPaletteAnimation = 6;  // the explosion flash
inline constexpr int kE1FirstBackdrop = 0;          // no intensity colours: a lit cell always shows
// The hint globe of hint 0 (type 125) stands on the start: touched at once.
inline constexpr int kE1HintZeroX = kE1FirstStartX + 1;
// West of the start, in its view, the lamp (code 7) hangs at (kE1LampX,
// kE1LampRow) over a pit in the floor (columns kE1PitFirst..kE1PitLast, open
// down to kE1PitFloorRow): twelve open rows under it, then the pit's floor.
// The walk east never passes it.
inline constexpr int kE1LampX = 5;
inline constexpr int kE1LampRow = 8;
inline constexpr int kE1LampOpenRows = 12;
inline constexpr int kE1PitFirst = 4;
inline constexpr int kE1PitLast = 6;
inline constexpr int kE1PitFloorRow = kE1LampRow + kE1LampOpenRows + 1;  // 21
// An armed bomb (type 24) that goes off at the level's start, far from the
// start; a bomb to pick up (57) further east, out of its reach.
inline constexpr int kE1ArmedBombX = 32;
inline constexpr int kE1BombPickupX = 44;
inline constexpr int kE1RedJumperX = 52;     // type 101
inline constexpr int kE1HintEighteenX = 60;  // type 255
inline constexpr int kE1FirstExitX = 120;

// A2: the start at column 2 on row 17; the globes of hints 15, 16, 17 and 19
// (types 243, 253, 254, 256) every kE1GlobeStep columns from kE1GlobeFirstX;
// then a pit (columns kE1CliffPitFirst..kE1CliffPitLast) open from the floor
// row down to kE1CliffPitFloorRow, with the cliffhangers 164, 165 and 166 at
// the rows kE1CliffhangerRows in it; the exit line east of the pit.
inline constexpr int kE1SecondMapIndex = 1;
inline constexpr int kE1SecondMapWidth = 512;
inline constexpr int kE1SecondStartX = 2;
inline constexpr int kE1GlobeFirstX = 12;
inline constexpr int kE1GlobeStep = 12;
inline constexpr int kE1CliffPitFirst = 60;
inline constexpr int kE1CliffPitLast = 65;
inline constexpr int kE1CliffPitFloorRow = 62;
inline constexpr int kE1CliffhangerX = 62;
inline constexpr int kE1CliffhangerRows[3] = {30, 42, 54};
inline constexpr int kE1SecondExitX = 80;

// A3: the boss map.
inline constexpr int kE1BossMapIndex = 4;

// The hint numbers of the globes of A2, west to east, and their types.
inline constexpr int kE1SecondGlobeHints[4] = {15, 16, 17, 19};
// The actor type of a hint globe of hint number n (0-25).
constexpr int HintGlobeType(int n) {
  return n == 0 ? 125 : n <= 9 ? 203 + n : n <= 15 ? 228 + n : 237 + n;
}

void BuildEpisodeOneFirstMap(LevelMap& map);   // A1
void BuildEpisodeOneSecondMap(LevelMap& map);  // A2

}  // namespace mkepisode

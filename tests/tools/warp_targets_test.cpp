// The developer warp's targets in the generated episodes: every map index of
// each episode's warp list names a map entry the episode holds, and that map
// shows its own index in digits over the player start, so a screenshot
// after a warp tells which map was started.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/episode/episode1_settings.h"
#include "game/episode/episode3_settings.h"
#include "tools/mkepisode/content.h"
#include "tools/mkepisode/episode.h"
#include "tools/mkepisode/formats.h"

namespace mkepisode {
namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// An entry of either group file of the episode, by the name the game asks for.
std::optional<std::vector<u8>> FindEntry(int e, const std::string& name) {
  for (GroupFile file : {GroupFile::kStn, GroupFile::kVol}) {
    for (const GroupEntrySource& entry : BuildGroupFile(e, file)) {
      if (Upper(entry.name) == Upper(name)) return entry.bytes;
    }
  }
  return std::nullopt;
}

// The number written in kTileDigit blocks (3 x 5 cells a digit, a blank
// column between digits) from (left, top); -1 when no digit is there.
int ReadDigits(const std::vector<u8>& entry, const MapHeader& h, int left, int top) {
  auto lit = [&](int x, int y) {
    const size_t at = h.cellsOffset + 2 * (static_cast<size_t>(y) * h.width + x);
    return at + 1 < entry.size() && GetU16(entry, at) == SolidCell(kTileDigit);
  };
  int number = -1;
  for (int d = 0; d < 2; ++d) {
    int found = -1;
    for (int digit = 0; digit <= 9 && found < 0; ++digit) {
      bool same = true;
      for (int row = 0; row < 5 && same; ++row)
        for (int col = 0; col < 3 && same; ++col)
          same = lit(left + 4 * d + col, top + row) == ((DigitRow(digit, row) & (4 >> col)) != 0);
      if (same) found = digit;
    }
    if (found < 0) break;
    number = number < 0 ? found : number * 10 + found;
  }
  return number;
}

TEST(WarpTargets, EachIsAMapOfTheEpisodeShowingItsIndexAtTheStart) {
  struct Episode {
    int number;
    const episode::EpisodeSettings& settings;
  };
  for (const Episode& e : {Episode{3, episode::episodeThree}, Episode{1, episode::episodeOne}}) {
    const episode::WarpList& warp = e.settings.warp;
    ASSERT_GE(warp.count, 1);
    ASSERT_LE(static_cast<size_t>(warp.count), std::size(warp.maps));
    const std::vector<std::string> names = MapNames(e.number);
    std::set<int> targets;
    for (int n = 1; n <= warp.count; ++n) {
      const int map = warp.maps[n - 1];
      SCOPED_TRACE("episode " + std::to_string(e.number) + ", level " + std::to_string(n) + ", map " +
                   std::to_string(map));
      targets.insert(map);
      ASSERT_LT(map, static_cast<int>(names.size()));
      // The game's level list and the generator's agree on the name.
      EXPECT_EQ(Upper(e.settings.mapNames[map]), Upper(names[map]));
      const std::optional<std::vector<u8>> entry = FindEntry(e.number, names[map]);
      ASSERT_TRUE(entry.has_value()) << names[map];
      MapHeader h;
      ASSERT_TRUE(DecodeMapHeader(*entry, &h));
      int starts = 0;
      for (const MapObject& o : h.objects) {
        if (o.code != kObjectPlayerStart) continue;
        ++starts;
        const int top = std::max(1, o.y - kDigitRowsAboveStart);
        EXPECT_EQ(ReadDigits(*entry, h, o.x + 1, top), map);
      }
      EXPECT_EQ(starts, 1);
    }
    EXPECT_EQ(static_cast<int>(targets.size()), warp.count) << "no map twice";
  }
}

}  // namespace
}  // namespace mkepisode

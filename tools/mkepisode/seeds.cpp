#include "tools/mkepisode/seeds.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <vector>

#include "tools/mkepisode/episode.h"
#include "tools/mkepisode/group_writer.h"

namespace mkepisode {

namespace {

constexpr int kEpisode = 3;
constexpr std::size_t kGroupSeedBody = 16;  // entry bytes kept in the group seed

// The command bytes a level seed plays after its map (the demo's bits: 1
// west, 2 east, 4 north, 8 south, 16 jump, 32 bomb): a walk east, a jump, a
// look up and down, a walk west, a bomb.
constexpr u8 kLevelSeedCommands[] = {2, 2, 2, 18, 18, 2, 0, 4, 8, 0, 1, 1, 17, 1, 32, 0};

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The reader folder of an entry, or "" for one no target reads.
std::string ReaderOf(const std::string& name) {
  if (Contains(MapNames(kEpisode), name)) return "map";
  if (Contains(MusicNames(), name)) return "music";
  if (name.rfind("SOUNDS", 0) == 0) return "sound";
  if (name == "ACTRINFO.MNI" || name == "PLYRINFO.MNI" || name == "CARTINFO.MNI") return "sprite";
  if (name == "FONTS.MNI") return "font";
  if (name == "PREVDEMO.MNI") return "demo";
  if (name == "PRETITLE.MNI" || name == "TITLE3.MNI" || name == "CREDIT.MNI" || name == "BONUS.MNI" ||
      name == "END3.MNI" || name == "ONEMOMNT.MNI") {
    return "picture";
  }
  return "";
}

// The level target's input: the map entry, the commands, the count of the
// commands. Only the entry's first 4096 bytes (the header, the objects and
// the first cells) are kept, so the seed fits the target's input limit
// (tests/fuzz/level.options), which would otherwise cut off the commands.
bool WriteLevelSeed(const std::filesystem::path& root, const GroupEntrySource& map, std::string* error) {
  constexpr std::size_t kLevelSeedEntryBytes = 4096;
  std::vector<u8> seed(map.bytes.begin(), map.bytes.begin() + std::min(map.bytes.size(), kLevelSeedEntryBytes));
  seed.insert(seed.end(), std::begin(kLevelSeedCommands), std::end(kLevelSeedCommands));
  seed.push_back(static_cast<u8>(std::size(kLevelSeedCommands)));
  std::error_code ec;
  std::filesystem::create_directories(root / "level", ec);
  const std::string path = (root / "level" / map.name).string();
  if (ec || !WriteFile(path, seed)) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace

bool WriteFuzzSeeds(const std::string& dir, std::string* error) {
  const std::filesystem::path root(dir);
  std::vector<u8> stn, vol;
  for (GroupFile file : {GroupFile::kStn, GroupFile::kVol}) {
    std::vector<GroupEntrySource> entries = BuildGroupFile(kEpisode, file);
    for (GroupEntrySource& entry : entries) {
      const std::string reader = ReaderOf(entry.name);
      if (reader.empty()) continue;
      std::error_code ec;
      std::filesystem::create_directories(root / reader, ec);
      const std::string path = (root / reader / entry.name).string();
      if (ec || !WriteFile(path, entry.bytes)) {
        *error = "cannot write " + path;
        return false;
      }
      if (reader == "map" && !WriteLevelSeed(root, entry, error)) return false;
    }
    for (GroupEntrySource& entry : entries) {
      if (entry.bytes.size() > kGroupSeedBody) entry.bytes.resize(kGroupSeedBody);
    }
    (file == GroupFile::kStn ? stn : vol) = EncodeGroupFile(entries);
  }
  std::vector<u8> group = {static_cast<u8>(stn.size()), static_cast<u8>(stn.size() >> 8)};
  group.insert(group.end(), stn.begin(), stn.end());
  group.insert(group.end(), vol.begin(), vol.end());
  std::error_code ec;
  std::filesystem::create_directories(root / "group", ec);
  const std::string path = (root / "group" / "episode3-directories").string();
  if (ec || !WriteFile(path, group)) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace mkepisode

#include "tools/mkepisode/seeds.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <vector>

#include "tools/mkepisode/content.h"
#include "tools/mkepisode/episode.h"
#include "tools/mkepisode/formats.h"
#include "tools/mkepisode/group_writer.h"

namespace mkepisode {

namespace {

constexpr int kEpisode = 3;
constexpr std::size_t kGroupSeedBody = 16;  // entry bytes kept in the group seed
constexpr std::size_t kLevelSeedModulus = 30;  // the level list's maps: the target's map index is the size mod this

// The command bytes a level seed plays after its map (the demo's bits: 1
// west, 2 east, 4 north, 8 south, 16 jump, 32 bomb): a walk east, a jump
// east, a look up and down, a walk west, a jump west, a bomb, a wait.
constexpr u8 kLevelSeedCommands[] = {2, 2, 2,  2,  2,  2, 2, 2, 18, 18, 18, 2, 2,  2,  0,  0, 4,
                                     4, 8, 8,  0,  1,  1, 1, 1, 1,  1,  1,  1, 1,  17, 17, 17, 1,
                                     1, 0, 32, 0,  0,  0, 2, 2, 2,  2,  16, 16, 0, 0,  0,  0};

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

// The map a level seed holds: a window of the episode's map around the
// player's start, the cells below and east of it left out (empty, as a
// short entry reads). Its objects in the window keep their place; the
// others are moved into it, onto the start's row at their column within a
// window's width, so that the player meets them; but the horizontal exit
// lines, which test the player's row alone, are left out there (they would
// end the level at once). Fewer rows are kept where the objects take more
// of the entry. A shaft open through the window's last row within the
// seed's first walk east would drop the player out of the window for the
// rest of the seed (map 24's start stands beside one, and a window of its
// 64 columns keeps no floor under it): the seed closes it in the row under
// the start.
constexpr int kSeedMapWidth = 64;      // the window's columns (all of a narrower map's)
constexpr int kSeedRowsAbove = 18;     // rows kept above the start's row, at most
constexpr int kSeedRowsBelow = 5;      // rows kept below it, at least (its ground)
constexpr int kSeedMapRows = 24;       // rows kept, at most (fewer in a shallower map)
constexpr int kSeedColumnsWest = 16;   // columns kept west of the start
constexpr std::size_t kSeedEntryMax = 4096;  // bytes of the entry, at most
constexpr int kSeedWalkReach = 16;     // columns the first walk east covers (14 frames east, 3 of them jumps)
constexpr int kPlayerWidth = 3;        // the player's columns

// The level target's input limit (tests/fuzz/level.options' -max_len): a
// longer seed would be cut short, its commands lost.
constexpr std::size_t kLevelSeedMax = 4352;
constexpr std::size_t kLevelSeedMaxCommands = 255;  // the target's frame cap

// The full seed: an entry of kSeedEntryMax bytes (as many of the window's
// rows as fit, zero cells after them), the walk's commands repeated to
// kLevelSeedMaxCommands, their count: kLevelSeedMax bytes, so that the
// fuzzer's length limit starts at -max_len. Its length fixes its map index.
constexpr int kFullSeedMap = static_cast<int>(kLevelSeedMax % kLevelSeedModulus);
static_assert(kSeedEntryMax + kLevelSeedMaxCommands + 1 == kLevelSeedMax);

// The hurt seed: spikes (actor type 18) under the start of map 0's window,
// the player standing on them with no command until the death after the
// last health and the level's restart (some 210 frames at health 4).
constexpr int kHurtSeedMap = 0;
constexpr u16 kHurtSeedActorType = 18;  // spikes
constexpr std::size_t kHurtSeedFrames = 240;

// The dying seed: the hurt seed with a level's exit line (actor type 250,
// the level's end once the player's row is at or below its own) two rows
// under the start. The body floating up after the death passes row 0, its
// row wraps round to the last one, and the level ends before the restart
// is due: the death ends without one.
constexpr int kDyingSeedLineRows = 2;
constexpr std::size_t kDyingSeedFrames = 255;

// The level target's input: the map entry, the commands, the count of the
// commands. The map index the target plays is the input's size mod 30, so
// zero bytes after the cells (more empty cells) make it the entry's own.
std::vector<u8> LevelSeed(const std::vector<u8>& mapEntry, const std::vector<u8>& commands, int index) {
  std::vector<u8> seed = mapEntry;
  const std::size_t size = seed.size() + commands.size() + 1;
  seed.resize(seed.size() + (static_cast<std::size_t>(index) + kLevelSeedModulus - size % kLevelSeedModulus) %
                                kLevelSeedModulus);
  seed.insert(seed.end(), commands.begin(), commands.end());
  seed.push_back(static_cast<u8>(commands.size()));
  return seed;
}

// Closes a shaft under the start within the walk east (columns open from
// the row under the start down through the window's last row): each of its
// cells in that row takes the ground cell west of it.
void CapShaft(LevelMap& map, int x, int y, int rows) {
  if (y + 1 >= rows) return;
  const int last = std::min<int>(map.width, x + kSeedWalkReach + kPlayerWidth);
  u16 ground = 0;
  for (int c = x; c < last; ++c) {
    bool open = true;
    for (int r = y + 1; r < rows && open; ++r) open = map.Cell(c, r) == 0;
    if (!open) ground = map.Cell(c, y + 1);
    else if (ground != 0) map.Cell(c, y + 1) = ground;
  }
}

// The window of a map entry around its player start (false when it has no
// start or its width is no map width), as an entry cut after its last row:
// at most kSeedMapRows rows, or with fullRows as many as fit in
// kSeedEntryMax bytes.
bool CutAroundStart(const std::vector<u8>& entry, const std::vector<MapObject>& extra, std::vector<u8>* cut,
                    bool fullRows = false) {
  MapHeader header;
  if (!DecodeMapHeader(entry, &header) || header.width < 32 || header.width > 2048) return false;
  const MapObject* start = nullptr;
  for (const MapObject& o : header.objects)
    if (o.code == kObjectPlayerStart) start = &o;
  if (start == nullptr) return false;
  std::vector<MapObject> objects = header.objects;
  objects.insert(objects.end(), extra.begin(), extra.end());

  const int width = header.width, rows = kMapCells / width;
  LevelMap map;
  map.flags = DecodeMapFlags(header.flags);
  map.width = static_cast<u16>(std::min(kSeedMapWidth, width));
  const int fit = static_cast<int>((kSeedEntryMax - 6 - 6 * objects.size()) / (2 * map.width));
  const int rowsMax = fullRows ? fit : kSeedMapRows;
  const int above = std::min(kSeedRowsAbove, std::min(kSeedMapRows, fit) - kSeedRowsBelow - 1);
  const int x0 = std::clamp(start->x - kSeedColumnsWest, 0, width - map.width);
  const int y0 = std::max(0, start->y - above);
  const int keptRows = std::min({rowsMax, fit, rows - y0});
  for (int y = 0; y < keptRows; ++y) {
    for (int x = 0; x < map.width; ++x) {
      const std::size_t at = header.cellsOffset + 2 * (static_cast<std::size_t>(y0 + y) * width + x0 + x);
      if (at + 1 < entry.size()) map.Cell(x, y) = static_cast<u16>(entry[at] | entry[at + 1] << 8);
    }
  }
  for (const MapObject& o : objects) {
    const bool inside = o.x >= x0 && o.x < x0 + map.width && o.y >= y0 && o.y < y0 + keptRows;
    if (!inside && (o.code == kObjectFirstActor + kActorEndLineType ||
                    o.code == kObjectFirstActor + kActorEpisodeEndLineType)) {
      continue;
    }
    const int x = inside ? o.x - x0 : ((o.x - x0) % map.width + map.width) % map.width;
    const int y = inside ? o.y - y0 : start->y - y0;
    map.objects.push_back({o.code, static_cast<u16>(x), static_cast<u16>(y)});
  }
  CapShaft(map, start->x - x0, start->y - y0, keptRows);
  *cut = EncodeMap(map);
  cut->resize(6 + 6 * map.objects.size() + 2 * static_cast<std::size_t>(map.width) * keptRows);
  return true;
}

bool WriteLevelSeedFile(const std::filesystem::path& folder, const std::string& name, const std::vector<u8>& bytes,
                        std::string* error) {
  if (bytes.size() > kLevelSeedMax) {
    *error = "level seed " + name + " is longer than the level target's input limit";
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string path = (folder / name).string();
  if (ec || !WriteFile(path, bytes)) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

// The level seeds of a map entry: its window, played under the map's own
// index; for map kFullSeedMap also the full seed; for map 0 also the hurt
// and the dying seeds.
bool WriteLevelSeeds(const std::filesystem::path& root, const GroupEntrySource& map, std::string* error) {
  const std::vector<std::string> names = MapNames(kEpisode);
  const int index = static_cast<int>(std::find(names.begin(), names.end(), map.name) - names.begin());
  std::vector<u8> cut;
  if (!CutAroundStart(map.bytes, {}, &cut)) {
    *error = "map " + map.name + " has no player start to cut a level seed around";
    return false;
  }
  const std::vector<u8> commands(std::begin(kLevelSeedCommands), std::end(kLevelSeedCommands));
  if (!WriteLevelSeedFile(root / "level", map.name, LevelSeed(cut, commands, index), error)) return false;
  if (index == kFullSeedMap) {
    if (!CutAroundStart(map.bytes, {}, &cut, true)) return false;
    cut.resize(kSeedEntryMax);
    std::vector<u8> walks;
    while (walks.size() < kLevelSeedMaxCommands)
      walks.push_back(kLevelSeedCommands[walks.size() % std::size(kLevelSeedCommands)]);
    const std::vector<u8> seed = LevelSeed(cut, walks, index);
    if (seed.size() != kLevelSeedMax) {
      *error = "the full level seed is not the level target's input limit long";
      return false;
    }
    if (!WriteLevelSeedFile(root / "level", map.name + ".full", seed, error)) return false;
  }
  if (index != kHurtSeedMap) return true;

  MapHeader header;
  DecodeMapHeader(map.bytes, &header);
  std::vector<MapObject> spikes, line;
  for (const MapObject& o : header.objects) {
    if (o.code != kObjectPlayerStart) continue;
    spikes.push_back({kObjectFirstActor + kHurtSeedActorType, o.x, o.y});
    line.push_back({kObjectFirstActor + kActorEndLineType, o.x, static_cast<u16>(o.y + kDyingSeedLineRows)});
  }
  if (!CutAroundStart(map.bytes, spikes, &cut)) return false;
  const std::vector<u8> standStill(kHurtSeedFrames, 0);
  if (!WriteLevelSeedFile(root / "level", map.name + ".hurts", LevelSeed(cut, standStill, index), error)) return false;
  line.insert(line.begin(), spikes.begin(), spikes.end());
  if (!CutAroundStart(map.bytes, line, &cut)) return false;
  const std::vector<u8> dying(kDyingSeedFrames, 0);
  return WriteLevelSeedFile(root / "level", map.name + ".dying", LevelSeed(cut, dying, index), error);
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
      if (reader == "map" && !WriteLevelSeeds(root, entry, error)) return false;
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

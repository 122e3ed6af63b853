/*
 * Joins entry names to the builders that make their bytes and writes the finished group files.
 * EpisodeEntries gives each entry a group file, a byte count and a closure; BuildGroupFile runs
 * the closures belonging to one group file, and WriteEpisodes encodes and writes what comes back.
 * Nothing is generated while the table is put together, because content is made when make() is
 * called. The song, backdrop and map lists are positional: an index in the list is also the number
 * handed to the builder, so the two must change together.
 */
#include "tools/mkepisode/episode.h"

#include <filesystem>
#include <map>
#include <stdexcept>
#include <system_error>

#include "tools/mkepisode/content.h"
#include "tools/mkepisode/font.h"
#include "tools/mkepisode/formats.h"

namespace mkepisode {
namespace {

// The sprite sets are built once per run and shared by their two entries.
const SpriteSet& Actors() {
  // Built at the first call, and the reference stays valid until the program ends. The closures in
  // the entry table return copies of its vectors, so a caller may change what it gets.
  static const SpriteSet set = MakeActorSprites();
  return set;
}
const SpriteSet& Players() {
  static const SpriteSet set = MakePlayerSprites();
  return set;
}
const SpriteSet& Cartoons() {
  static const SpriteSet set = MakeCartoonSprites();
  return set;
}

// Works for 0 to 9 only; 10 would already give a colon.
char Digit(int episode) { return static_cast<char>('0' + episode); }

}  // namespace

std::string GroupFileName(int episode, GroupFile file) {
  return std::string("VELTO") + Digit(episode) + (file == GroupFile::kStn ? ".STN" : ".VOL");
}

std::vector<std::string> MapNames(int episode) {
  const std::string letter = episode == 1 ? "A" : "C";
  const std::string bonus1 = episode == 1 ? "bonus1.mni" : "bonus5.mni";
  const std::string bonus2 = episode == 1 ? "bonus2.mni" : "bonus6.mni";
  std::vector<std::string> names(30);
  // Counts the regular maps apart from the list index, since bonus places use up an index but no
  // number: index 4 is the third regular map.
  int regular = 1;
  for (int i = 0; i < 30; ++i) {
    // Indexes 0-27 are seven groups of four, two regular maps followed by the two bonus names.
    // Indexes 28 and 29 are regular again, so the regular numbers run from 1 to 16.
    if (i < 28 && i % 4 == 2) {
      names[i] = bonus1;
    } else if (i < 28 && i % 4 == 3) {
      names[i] = bonus2;
    } else {
      names[i] = letter + std::to_string(regular) + (regular <= 2 ? ".MNI" : ".mni");
      ++regular;
    }
  }
  return names;
}

// The position is the number given to MakeSong, and a map's flags have five bits for it, so
// numbers above 31 could not be stored.
const std::vector<std::string>& MusicNames() {
  static const std::vector<std::string> names = {
      "mcaves.mni",  "mscarry.mni", "mboss.mni",  "mrunaway.mni", "mcircus.mni", "mtekwrd.mni", "measylev.mni",
      "mrockit.mni", "mhappy.mni",  "mdevo.mni",  "mdadoda.mni",  "mbells.mni",  "mdrums.mni",  "mbanjo.mni",
      "measy2.mni",  "mteck2.mni",  "mteck3.mni", "mteck4.mni",   "mzztop.mni"};
  return names;
}

// The position is the number given to MakeBackdrop; it too has five bits in the map flags.
const std::vector<std::string>& BackdropNames() {
  static const std::vector<std::string> names = {
      "bdblank.mni",  "bdpipe.MNI",   "bdredsky.MNI", "bdrocktk.MNI", "bdjungle.MNI", "bdstar.MNI",
      "bdwierd.mni",  "bdcave.mni",   "bdice.mni",    "bdshrum.mni",  "bdtechms.mni", "bdnewsky.mni",
      "bdstar2.mni",  "bdstar3.mni",  "bdforest.mni", "bdmountn.mni", "bdguts.mni",   "bdbrktec.mni",
      "bdclouds.mni", "bdfutcty.mni", "bdice2.mni",   "bdcliff.mni",  "bdspooky.mni", "bdcrystl.mni",
      "bdcircut.mni", "bdcircpc.mni"};
  return names;
}

std::vector<EpisodeEntry> EpisodeEntries(int episode, const EpisodeOptions& options) {
  if (episode != 1 && episode != 3) throw std::invalid_argument("no such episode");
  // The size is cast to int so that the default firstMap of -1 compares as negative. Compared with
  // an unsigned size, -1 would become a huge value and be rejected.
  if (options.firstMap >= static_cast<int>(MapNames(episode).size())) throw std::invalid_argument("no such map");
  const std::string d(1, Digit(episode));
  const GroupFile stn = GroupFile::kStn;
  const GroupFile vol = GroupFile::kVol;
  // A minimum of 0 means the game reads whatever length the entry has.
  std::vector<EpisodeEntry> e = {
      // Loaded once at start-up.
      {"STATUS.MNI", stn, kStatusSize, MakeStatusTiles},
      {"TILES.MNI", stn, kTilesSize, MakeSolidTiles},
      {"ACTORS.MNI", stn, 2 * kActorBlockSize + 2, [] { return Actors().tiles; }},
      {"PLAYERS.MNI", stn, 0, [] { return Players().tiles; }},
      {"ACTRINFO.MNI", stn, 0, [] { return Actors().info; }},
      {"PLYRINFO.MNI", stn, 0, [] { return Players().info; }},
      {"CARTINFO.MNI", stn, 0, [] { return Cartoons().info; }},
      {"FONTS.MNI", stn, kFontSize, EncodeFont},
      {"TILEATTR.MNI", stn, kTileAttributesSize, MakeTileAttributes},
      {"SOUNDS.MNI", stn, kSoundBankTableEnd, [] { return MakeSoundBank(0); }},
      {"SOUNDS2.MNI", stn, kSoundBankTableEnd, [] { return MakeSoundBank(1); }},
      {"SOUNDS3.MNI", stn, kSoundBankTableEnd, [] { return MakeSoundBank(2); }},
      // Read at the start of every game and for the story and ending.
      {"MASKTILE.MNI", stn, kMaskTileSize, MakeMaskedTiles},
      {"CARTOON.MNI", stn, 0, [] { return Cartoons().tiles; }},
      // Text screens shown on the way out.
      {"NOMEMORY.MNI", stn, kTextScreenSize, MakeNoMemoryScreen},
      {"VELTO" + d + ".MNI", stn, kTextScreenSize, [episode] { return MakeExitScreen(episode); }},
      // Full-screen pictures by picture number.
      {"PRETITLE.MNI", stn, kPictureSize, [] { return MakePicture("VELTO", "A test episode", 1, 5); }},
      {"TITLE" + d + ".MNI", stn, kPictureSize,
       [episode] {
         return MakePicture("VELTO", episode == 1 ? "Episode One - press a key" : "Episode Three - press a key", 2,
                            episode == 1 ? 4 : 1);
       }},
      {"CREDIT.MNI", stn, kPictureSize, [] { return MakePicture("CREDITS", "Made by the episode generator", 8, 3); }},
      {"BONUS.MNI", stn, kPictureSize, [] { return MakePicture("BONUS", "Bonus stage ahead", 6, 13); }},
      {"END" + d + ".MNI", stn, kPictureSize, [] { return MakePicture("THE END", "Journey complete", 4, 2); }},
      {"ONEMOMNT.MNI", stn, kPictureSize, [] { return MakePicture("ONE MOMENT", "Getting ready", 0, 9); }},
  };
  // The demo played from the title.
  if (options.demo) e.push_back({"PREVDEMO.MNI", vol, 2, MakeDemo});
  // The closures capture the loop index by value because they run after the loop has ended. The
  // minimum of 4 bytes is one music event.
  for (size_t m = 0; m < MusicNames().size(); ++m) {
    e.push_back({MusicNames()[m], stn, 4, [m] { return MakeSong(static_cast<int>(m)); }});
  }
  for (size_t b = 0; b < BackdropNames().size(); ++b) {
    e.push_back({BackdropNames()[b], vol, kBackdropSize, [b] { return MakeBackdrop(static_cast<int>(b)); }});
  }
  // Each map name once (the bonus names recur in the list), built from its first index.
  const std::vector<std::string> maps = MapNames(episode);
  // Maps each name to the first index it was seen at.
  std::map<std::string, int> seen;
  for (int i = 0; i < static_cast<int>(maps.size()); ++i) {
    // emplace refuses a name it already holds, so the bonus maps are built for indexes 2 and 3 and
    // skipped at 6, 7 and later. The 30 places give 18 entries.
    if (!seen.emplace(maps[i], i).second) continue;
    // Just the content under the first name is swapped: with firstMap 21 that entry holds level
    // 21, and index 21 still gets its own entry as well.
    const int built = i == 0 && options.firstMap >= 0 ? options.firstMap : i;
    // EncodeMap writes 6 header bytes, the objects and 65536 bytes of cells, so even a map without
    // objects is one byte longer than this minimum.
    e.push_back({maps[i], vol, 6 + 65535, [episode, built] { return EncodeMap(MakeLevel(episode, built)); }});
  }
  return e;
}

// Keeps the table's order and makes just the entries of the requested file. An exception from a
// builder passes through to the caller.
std::vector<GroupEntrySource> BuildGroupFile(int episode, GroupFile file, const EpisodeOptions& options) {
  std::vector<GroupEntrySource> out;
  for (const EpisodeEntry& entry : EpisodeEntries(episode, options)) {
    if (entry.file == file) out.push_back({entry.name, entry.make()});
  }
  return out;
}

// Stops at the first failure and leaves the files written before it in place. error is written
// without a null check, so it must point to a string.
bool WriteEpisodes(const std::string& dir, std::string* error, const EpisodeOptions& options) {
  std::error_code ec;
  // The result is judged by ec, not by the return value, which is also false when the directory
  // already exists.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    *error = "cannot create " + dir + ": " + ec.message();
    return false;
  }
  for (int episode : {3, 1}) {
    for (GroupFile file : {GroupFile::kStn, GroupFile::kVol}) {
      const std::string path = (std::filesystem::path(dir) / GroupFileName(episode, file)).string();
      std::vector<u8> bytes;
      // Builders and encoders report bad input by throwing; here that becomes the message and
      // false return that callers expect.
      try {
        bytes = EncodeGroupFile(BuildGroupFile(episode, file, options));
      } catch (const std::exception& ex) {
        *error = "cannot build " + GroupFileName(episode, file) + ": " + ex.what();
        return false;
      }
      if (!WriteFile(path, bytes)) {
        *error = "cannot write " + path;
        return false;
      }
    }
  }
  return true;
}

}  // namespace mkepisode

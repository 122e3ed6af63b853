// The generated episodes as the game reads them: every entry it opens is
// found by its lookup and is at least as long as what it reads; the contents
// hold together (sprites inside their blocks, sounds ended, maps playable).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "tools/mkepisode/content.h"
#include "tools/mkepisode/episode.h"
#include "tools/mkepisode/formats.h"

namespace mkepisode {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened yields an empty vector, not an error. Episode::Find answers nullopt
// for anything shorter than the directory, so a missing group file shows up in the tests as a
// missing entry.
std::vector<u8> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(in), {});
}

// Goes through unsigned char because toupper is undefined for negative values, which a plain char
// may hold. The first-map test uses it to compare a map's requested name with the upper-case name
// stored in the directory.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Little-endian: the bytes 34 12 00 00 give 0x1234. The top byte is widened to u32 first, since
// shifting a byte of 0x80 or more by 24 as an int would run into the sign bit. There is no bounds
// check: the caller must make sure that at + 3 is inside b.
u32 Le32(const std::vector<u8>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<u32>(b[at + 3]) << 24);
}

// The game's lookup: the upper-cased name against each slot on 11 characters,
// the later of two matching slots winning, the STN file before the VOL file.
struct Episode {
  std::vector<u8> stn, vol;

  // An entry of one group file by its stored name.
  static std::optional<std::vector<u8>> FindIn(const std::vector<u8>& file, const std::string& name) {
    // Unlike Find, this compares the whole stored name, takes the first match and looks in one
    // file, so a test can tell which group file an entry came from. The offsets are used as they
    // stand, so the directory must already be known to be well formed.
    for (const GroupDirEntry& g : DecodeGroupDirectory(file)) {
      if (g.name == name) return std::vector<u8>(file.begin() + g.offset, file.begin() + g.offset + g.length);
    }
    return std::nullopt;
  }

  std::optional<std::vector<u8>> Find(const std::string& request) const {
    std::string name;
    // Keeps at most 19 characters of the request, of which the comparison below looks at 11:
    // "PREVDEMO.MNI" is matched as "PREVDEMO.MN".
    for (char c : request.substr(0, 19)) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::vector<u8>* file : {&stn, &vol}) {
      // The directory is 48 slots of 20 bytes, 960 in all, and the last length field ends at 47 *
      // 20 + 20 = 960, so the reads below stay in range. A short STN file ends the whole search;
      // the VOL file is then not tried.
      if (file->size() < 960) return std::nullopt;
      std::optional<size_t> found;
      // A slot whose name starts with a zero byte ends the directory, even when fewer than 48
      // slots are used.
      for (size_t slot = 0; slot < 48 && (*file)[slot * 20] != 0; ++slot) {
        // strncmp also stops at a common terminating zero, so names shorter than 11 characters
        // must match in full: "A1.MNI" does not find "A10.MNI". The scan goes on after a hit and
        // overwrites found, which is how the later slot wins.
        if (std::strncmp(reinterpret_cast<const char*>(&(*file)[slot * 20]), name.c_str(), 11) == 0) found = slot;
      }
      if (found) {
        const u32 offset = Le32(*file, *found * 20 + 12);
        const u32 length = Le32(*file, *found * 20 + 16);
        // Adding as size_t keeps the sum from wrapping: offset 0xFFFFFFF0 with length 0x20 would
        // come to 0x10 in 32 bits and pass the check. An entry that reaches beyond its file counts
        // as not found.
        if (size_t{offset} + length > file->size()) return std::nullopt;
        return std::vector<u8>(file->begin() + offset, file->begin() + offset + length);
      }
    }
    return std::nullopt;
  }
};

// Both episodes are written once for the whole suite and each test loads them from disk again, so
// a test may change its own copy but must leave the files under dir_ alone.
class GeneratedEpisodes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    dir_ = new fs::path(fs::temp_directory_path() / ("velto-mkepisode-test-" + std::to_string(::getpid())));
    std::string error;
    ASSERT_TRUE(WriteEpisodes(dir_->string(), &error)) << error;
  }
  static void TearDownTestSuite() {
    // The error_code overload does not throw when the folder cannot be removed, so a failed
    // clean-up does not turn into a test failure.
    std::error_code ec;
    fs::remove_all(*dir_, ec);
    delete dir_;
  }
  static Episode Load(int e) {
    const std::string d = std::to_string(e);
    return {ReadAll(*dir_ / ("VELTO" + d + ".STN")), ReadAll(*dir_ / ("VELTO" + d + ".VOL"))};
  }
  static fs::path* dir_;
};
fs::path* GeneratedEpisodes::dir_ = nullptr;

struct Read {
  std::string name;  // as the game asks for it
  // A lower bound, not the exact size: an entry may be longer than what is read from it.
  u32 atLeast;
};

// Every entry the game opens, by the names it uses, with what it reads.
std::vector<Read> EntriesTheGameOpens(int e) {
  const std::string d = std::to_string(e);
  std::vector<Read> r = {
      {"STATUS.MNI", 7296},      {"TILES.MNI", 64000},     {"ACTORS.MNI", 131072},  {"PLAYERS.MNI", 40},
      {"ACTRINFO.MNI", 8},       {"PLYRINFO.MNI", 8},      {"CARTINFO.MNI", 8},     {"CARTOON.MNI", 40},
      {"FONTS.MNI", 4000},       {"TILEATTR.MNI", 7000},   {"SOUNDS.MNI", 384},     {"SOUNDS2.MNI", 384},
      {"SOUNDS3.MNI", 384},      {"MASKTILE.MNI", 40000},  {"NOMEMORY.mni", 4000},  {"VELTO" + d + ".mni", 4000},
      {"PRETITLE.MNI", 32000},   {"TITLE" + d + ".MNI", 32000}, {"CREDIT.MNI", 32000}, {"BONUS.MNI", 32000},
      {"END" + d + ".MNI", 32000}, {"ONEMOMNT.MNI", 32000}, {"PREVDEMO.MNI", 2},
  };
  // Nineteen songs, matching the music numbers 0-18 that EveryMapIsPlayable accepts. Four bytes is
  // a token minimum here; SongsFitTheirBuffersAndRestartCleanly looks at the contents.
  for (const char* m : {"mcaves.mni", "mscarry.mni", "mboss.mni", "mrunaway.mni", "mcircus.mni", "mtekwrd.mni",
                        "measylev.mni", "mrockit.mni", "mhappy.mni", "mdevo.mni", "mdadoda.mni", "mbells.mni",
                        "mdrums.mni", "mbanjo.mni", "measy2.mni", "mteck2.mni", "mteck3.mni", "mteck4.mni",
                        "mzztop.mni"}) {
    r.push_back({m, 4});
  }
  // Twenty-six backdrops, matching the numbers 0-25 that EveryMapIsPlayable accepts in a map's
  // flags.
  for (const char* b : {"bdblank.mni", "bdpipe.MNI", "bdredsky.MNI", "bdrocktk.MNI", "bdjungle.MNI", "bdstar.MNI",
                        "bdwierd.mni", "bdcave.mni", "bdice.mni", "bdshrum.mni", "bdtechms.mni", "bdnewsky.mni",
                        "bdstar2.mni", "bdstar3.mni", "bdforest.mni", "bdmountn.mni", "bdguts.mni", "bdbrktec.mni",
                        "bdclouds.mni", "bdfutcty.mni", "bdice2.mni", "bdcliff.mni", "bdspooky.mni", "bdcrystl.mni",
                        "bdcircut.mni", "bdcircpc.mni"}) {
    r.push_back({b, 23040});
  }
  const std::string letter = e == 1 ? "A" : "C";
  // Gives A1.MNI, A2.MNI, A3.mni to A16.mni for episode one and the same with C for episode three.
  // The mixed case is deliberate input for the lookup, which upper-cases the request. The size is
  // 65535 bytes of cells behind a header of at least six bytes.
  for (int n = 1; n <= 16; ++n) r.push_back({letter + std::to_string(n) + (n <= 2 ? ".MNI" : ".mni"), 6 + 65535});
  r.push_back({e == 1 ? "bonus1.mni" : "bonus5.mni", 6 + 65535});
  r.push_back({e == 1 ? "bonus2.mni" : "bonus6.mni", 6 + 65535});
  return r;
}

TEST_F(GeneratedEpisodes, EveryEntryTheGameOpensIsThereAndLongEnough) {
  for (int e : {3, 1}) {
    const Episode ep = Load(e);
    for (const Read& read : EntriesTheGameOpens(e)) {
      const std::optional<std::vector<u8>> entry = ep.Find(read.name);
      // Fatal, because the next line dereferences the entry.
      ASSERT_TRUE(entry.has_value()) << "episode " << e << ": " << read.name;
      EXPECT_GE(entry->size(), read.atLeast) << "episode " << e << ": " << read.name;
    }
    // The other episode's own names are absent.
    EXPECT_FALSE(ep.Find(e == 1 ? "TITLE3.MNI" : "TITLE1.MNI").has_value());
  }
}

TEST_F(GeneratedEpisodes, DirectoriesAreWellFormed) {
  for (int e : {3, 1}) {
    const Episode ep = Load(e);
    // Counted over both files together, because the lookup sees 11 characters and tries the STN
    // file first: "PREVDEMO.MNI" and "PREVDEMO.MNX" would be the same name to it, and one would
    // hide the other wherever they were stored.
    std::map<std::string, int> prefixes;
    for (const std::vector<u8>* file : {&ep.stn, &ep.vol}) {
      ASSERT_GE(file->size(), 960u);
      for (const GroupDirEntry& d : DecodeGroupDirectory(*file)) {
        EXPECT_LE(size_t{d.offset} + d.length, file->size()) << d.name;
        // Entry data must start behind the 960-byte directory, or it would overlap the slots.
        EXPECT_GE(d.offset, 960u) << d.name;
        // The lookup upper-cases the request but not the stored name, so a lower-case letter among
        // the compared characters would make the entry impossible to find.
        for (char c : d.name) EXPECT_FALSE(std::islower(static_cast<unsigned char>(c))) << d.name;
        ++prefixes[d.name.substr(0, 11)];
      }
    }
    for (const auto& [prefix, count] : prefixes) EXPECT_EQ(count, 1) << "names collide on 11 characters: " << prefix;
  }
}

// Generates the episodes a second time into another folder and compares them with the suite's own
// run, so output that depends on the time, the target path or leftover memory shows up as a
// difference.
TEST_F(GeneratedEpisodes, SameBytesEveryRun) {
  const fs::path again = fs::temp_directory_path() / ("velto-mkepisode-again-" + std::to_string(::getpid()));
  std::string error;
  ASSERT_TRUE(WriteEpisodes(again.string(), &error)) << error;
  for (const char* name : {"VELTO3.STN", "VELTO3.VOL", "VELTO1.STN", "VELTO1.VOL"}) {
    EXPECT_EQ(ReadAll(*dir_ / name), ReadAll(again / name)) << name;
  }
  fs::remove_all(again);
}

TEST_F(GeneratedEpisodes, ActorFramesLieInsideTheirBlocks) {
  const Episode ep = Load(3);
  const std::vector<u8> tiles = *ep.Find("ACTORS.MNI");
  const std::vector<u8> info = *ep.Find("ACTRINFO.MNI");
  ASSERT_LE(tiles.size(), 196607u) << "the third block is the part beyond two 65535-byte blocks";
  // The size of the third block taken from the low 16 bits: 131072 bytes give 0 + 2, which is
  // 131072 - 2 * 65535. At 196607 it is 65535 + 2 = 65537; one byte more would wrap it back to 2,
  // hence the limit asserted above. It also relies on the file having at least 131072 bytes, which
  // EntriesTheGameOpens demands.
  const size_t blockSize[3] = {65535, 65535, (tiles.size() & 0xFFFF) + 2};
  for (u16 type = 0; type < kActorSprites; ++type) {
    for (u16 frame = 0; frame < kActorFramesPerType; ++frame) {
      SpriteFrameInfo f;
      ASSERT_TRUE(LookupSpriteFrame(info, type, frame, &f)) << type << "/" << frame;
      // Fatal, because tileChunk indexes the three block sizes on the next line.
      ASSERT_LT(f.tileChunk, 3);
      // A masked tile takes 40 bytes, so a frame of 2 x 2 tiles needs 160 bytes from its offset
      // on. The offset counts from the start of the frame's block, not of the file, and a frame
      // must not run on into the next block.
      EXPECT_LE(size_t{f.tileOffset} + size_t{f.width} * f.height * 40, blockSize[f.tileChunk]) << type;
      EXPECT_GT(f.width * f.height, 0);
    }
  }
  // Player and cartoon frames are taken modulo 256: all of them resolve.
  for (const char* name : {"PLYRINFO.MNI", "CARTINFO.MNI"}) {
    const std::vector<u8> table = *ep.Find(name);
    // Picks the tile file that belongs to the table by its first letter. These two are treated as
    // a single block, so the offset is held against the whole file and tileChunk is not looked at.
    const size_t tileBytes = ep.Find(name[0] == 'P' ? "PLAYERS.MNI" : "CARTOON.MNI")->size();
    for (u16 frame = 0; frame < 256; ++frame) {
      SpriteFrameInfo f;
      ASSERT_TRUE(LookupSpriteFrame(table, 0, frame, &f)) << name << " " << frame;
      EXPECT_LE(size_t{f.tileOffset} + size_t{f.width} * f.height * 40, tileBytes) << name << " " << frame;
    }
  }
  SpriteFrameInfo player;
  ASSERT_TRUE(LookupSpriteFrame(*ep.Find("PLYRINFO.MNI"), 0, 23, &player));
  EXPECT_EQ(player.width, 3) << "the player is three cells wide";
  EXPECT_EQ(player.height, 5) << "and five cells tall";
}

TEST_F(GeneratedEpisodes, SoundBanksHoldTwentyThreeEndedEffects) {
  const Episode ep = Load(3);
  for (const char* name : {"SOUNDS.MNI", "SOUNDS2.MNI", "SOUNDS3.MNI"}) {
    const std::vector<u8> bank = *ep.Find(name);
    for (int k = 0; k < 23; ++k) {
      // Each sound has a 16-byte record, its data offset in the first word: sound 0 at byte 16,
      // sound 22 at byte 368. Clearing the lowest bit makes the offset even, and the scan then
      // goes word by word.
      size_t at = GetU16(bank, 16 + 16 * k) & 0xFFFE;
      while (at + 1 < bank.size() && GetU16(bank, at) != kSoundEnd) at += 2;
      // The scan stops at an end word or when no whole word is left. In the second case at + 1 has
      // reached the bank's size, so this comparison tells the two apart.
      EXPECT_LT(at + 1, bank.size()) << name << " sound " << k << " has no end word";
    }
  }
}

TEST_F(GeneratedEpisodes, SongsFitTheirBuffersAndRestartCleanly) {
  const Episode ep = Load(3);
  for (int m = 0; m < 19; ++m) {
    const std::vector<u8> song = *ep.Find(MusicNames()[m]);
    EXPECT_EQ(song.size() % 4, 0u) << m;
    // Two bytes of the 30000 are kept free. As a song is also a multiple of four bytes, the
    // longest one that passes has 29996.
    EXPECT_LE(song.size() + 2, 30000u) << m;
    u32 ticks = 0;
    // Adds up the delays of one pass through the song. A sum of zero would mean that the song,
    // started over at its end, never lets any time go by.
    for (const MusicEvent& ev : DecodeMusic(song)) ticks += ev.delay;
    EXPECT_GT(ticks, 0u) << "song " << m << " would replay in a single tick";
  }
}

TEST_F(GeneratedEpisodes, EveryMapIsPlayable) {
  for (int e : {3, 1}) {
    const Episode ep = Load(e);
    const std::vector<u8> attributes = *ep.Find("TILEATTR.MNI");
    const std::vector<std::string> names = MapNames(e);
    std::set<int> widths;
    for (const std::string& name : names) {
      const std::vector<u8> entry = *ep.Find(name);
      MapHeader h;
      ASSERT_TRUE(DecodeMapHeader(entry, &h)) << name;
      // Checked before cell() is used, since that lambda reads the entry without looking at its
      // length.
      ASSERT_GE(entry.size(), h.cellsOffset + 65535) << name;
      // A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64
      // and fails.
      ASSERT_TRUE(h.width >= 32 && h.width <= 2048 && (h.width & (h.width - 1)) == 0) << name;
      widths.insert(h.width);
      EXPECT_LE(DecodeMapFlags(h.flags).music, 18) << name;
      EXPECT_LE(DecodeMapFlags(h.flags).backdrop, 25) << name;
      // Cells are 16-bit words stored row by row: in a map 64 wide, cell (3, 2) lies 2 * (2 * 64 +
      // 3) = 262 bytes behind cellsOffset. Callers divide the value by 8 to get its index in the
      // attribute table.
      auto cell = [&](int x, int y) { return GetU16(entry, h.cellsOffset + 2 * (y * h.width + x)); };
      int starts = 0, exits = 0;
      for (const MapObject& o : h.objects) {
        if (o.code == kObjectPlayerStart) {
          ++starts;
          // The player's 3 x 5 box is open and stands on a floor.
          for (int y = o.y - 4; y <= o.y; ++y) {
            // The start object marks the bottom left cell of the player's box, so the box reaches
            // four rows up and two columns to the right. No cell in it may block from any side.
            for (int x = o.x; x < o.x + 3; ++x) EXPECT_EQ(attributes[cell(x, y) / 8] & kBlockAll, 0) << name;
          }
          // The row under the box is tested at its left column: one blocking tile there is enough
          // to stand on.
          EXPECT_NE(attributes[cell(o.x, o.y + 1) / 8] & kBlockSouth, 0) << name;
        }
        // Actor type 150 is counted as the map's exit. The actor map holds one of each type
        // besides the exit of its own room, which explains the two expected there.
        if (o.code == kObjectFirstActor + 150) ++exits;
      }
      EXPECT_EQ(starts, 1) << name;
      // The actor map's full set of types holds a second exit line.
      EXPECT_EQ(exits, name == names[kActorMapIndex] ? 2 : 1) << name;
    }
    // Episode one's map 4 (A3) is the 256-wide boss map, not episode three's 32-wide room.
    std::set<int> expected{64, 128, 256, 512, 1024, 2048};
    if (e == 3) expected.insert(32);
    // Comparing sets asks for both directions: each expected width occurs in at least one map, and
    // no map has any other width.
    EXPECT_EQ(widths, expected);
  }
}

TEST_F(GeneratedEpisodes, ActorMapHoldsEveryActorCodeOnAFloor) {
  for (int e : {3, 1}) {
    const Episode ep = Load(e);
    const std::vector<u8> attributes = *ep.Find("TILEATTR.MNI");
    const std::string name = MapNames(e)[kActorMapIndex];
    const std::vector<u8> entry = *ep.Find(name);
    MapHeader h;
    ASSERT_TRUE(DecodeMapHeader(entry, &h)) << name;
    auto cell = [&](int x, int y) { return GetU16(entry, h.cellsOffset + 2 * (y * h.width + x)); };
    // Indexed by the object code itself, so the slots below kObjectFirstActor stay zero and are
    // not looked at in the final loop.
    std::vector<int> count(kObjectFirstActor + kActorTypes, 0);
    for (const MapObject& o : h.objects) {
      // The room's own stand above the galleries, but for the pocket under its ceiling.
      const bool pocket = o.x == kActorTopPocketColumn && o.y == kActorTopPocketRow;
      // Leaves out objects that are not actors and those the room needs for itself, so that a type
      // used in both places is still counted once. The pocket lies above the galleries but belongs
      // to the set.
      if (o.code < kObjectFirstActor || (o.y < kActorShelfFirstRow - 1 && !pocket)) continue;
      ASSERT_LT(o.code, count.size()) << name;
      ++count[o.code];
      // Its 2 x 2 place is open and stands on a floor.
      for (int y = o.y - 1; y <= o.y; ++y) {
        // As with the player's start, the object marks the bottom left cell, here of a 2 x 2
        // place.
        for (int x = o.x; x < o.x + 2; ++x) EXPECT_EQ(attributes[cell(x, y) / 8] & kBlockAll, 0) << name << " code " << o.code;
      }
      EXPECT_NE(attributes[cell(o.x, o.y + 1) / 8] & kBlockSouth, 0) << name << " code " << o.code;
      // The horizontal exit lines stand in closed pockets: every cell round the place blocks.
      if (o.code == kObjectFirstActor + kActorEndLineType || o.code == kObjectFirstActor + kActorEpisodeEndLineType) {
        // Walks the 4 x 4 square round the place and skips its inner 2 x 2, which leaves a ring of
        // 12 cells. Each must have all the blocking bits, not just some, so that the pocket is
        // closed from every side.
        for (int y = o.y - 2; y <= o.y + 1; ++y) {
          for (int x = o.x - 1; x <= o.x + 2; ++x) {
            if (y < o.y - 1 || y > o.y || x < o.x || x > o.x + 1) {
              EXPECT_EQ(attributes[cell(x, y) / 8] & kBlockAll, kBlockAll) << name << " code " << o.code << " at " << x << "," << y;
            }
          }
        }
      }
    }
    for (int code = kObjectFirstActor; code < kObjectFirstActor + kActorTypes; ++code)
      EXPECT_EQ(count[code], 1) << name << " code " << code;
    // The other maps hold no such set.
    const std::vector<u8> first = *ep.Find(MapNames(e)[0]);
    // Reuses h for another map. The cell lambda holds h by reference but reads the actor map's
    // entry, so it must not be called after this line.
    ASSERT_TRUE(DecodeMapHeader(first, &h));
    EXPECT_LT(h.objects.size(), 10u);
  }
}

// A sprite frame decoded to pixels (kTransparent where masked).
Image FramePicture(const std::vector<u8>& tiles, size_t base, const SpriteFrameInfo& f) {
  // Tiles are stored row by row: in a frame three tiles wide, tile 4 goes to column 1, row 1,
  // which is pixel (8, 8). The base is the start of the frame's block: tileChunk * kActorBlockSize
  // for actors, 0 for the player and the cartoons.
  Image img(f.width * 8, f.height * 8, kTransparent);
  for (int k = 0; k < f.width * f.height; ++k) {
    const Image tile = DecodeMaskedTile(&tiles[base + f.tileOffset + 40 * static_cast<size_t>(k)]);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) img.at(k % f.width * 8 + x, k / f.width * 8 + y) = tile.at(x, y);
    }
  }
  return img;
}

// Whether the digits of n (minDigits at least) stand at (x, y) in the 3 x 5
// shapes, each pixel scale x scale: ink where a shape has a pixel, paper
// where it has none.
bool ShowsNumber(const Image& img, int x, int y, int n, int minDigits, int scale, u8 ink, u8 paper) {
  std::string digits = std::to_string(n);
  while (static_cast<int>(digits.size()) < minDigits) digits.insert(digits.begin(), '0');
  for (size_t i = 0; i < digits.size(); ++i) {
    for (int row = 0; row < 5; ++row) {
      for (int col = 0; col < 3; ++col) {
        // The highest of the three bits is the leftmost pixel: a row value of 5 gives ink, paper,
        // ink.
        const bool on = DigitRow(digits[i] - '0', row) & (4 >> col);
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            // Digits are four columns apart, three for the shape and one for the gap: at x = 5 and
            // scale 2 the second digit starts at pixel 13. The gap itself is not compared, so its
            // colour does not matter here.
            const u8 seen = img.at(x + (static_cast<int>(i) * 4 + col) * scale + dx, y + row * scale + dy);
            if (seen != (on ? ink : paper)) return false;
          }
        }
      }
    }
  }
  return true;
}

TEST_F(GeneratedEpisodes, PlayerFramesShowTheirNumbers) {
  const Episode ep = Load(3);
  const std::vector<u8> info = *ep.Find("PLYRINFO.MNI");
  const std::vector<u8> tiles = *ep.Find("PLAYERS.MNI");
  std::set<std::vector<u8>> pictures;
  for (u16 frame = 0; frame < 256; ++frame) {
    SpriteFrameInfo f;
    ASSERT_TRUE(LookupSpriteFrame(info, 0, frame, &f));
    ASSERT_EQ(f.width, 3);
    ASSERT_EQ(f.height, 5);
    const Image img = FramePicture(tiles, 0, f);
    // Black digits on a white patch on the body; later frames repeat 0-47.
    EXPECT_TRUE(ShowsNumber(img, 5, 15, frame % kPlayerFramePictures, 2, 2, 0, 15)) << "frame " << frame;
    // The later frames are repeats, so they are left out; the set then has to reach its full size,
    // which shows that no two of the base pictures are alike.
    if (frame < kPlayerFramePictures) pictures.insert(img.pixels);
  }
  EXPECT_EQ(pictures.size(), static_cast<size_t>(kPlayerFramePictures));
  // The eye shows the facing: west in frames 0-22, east from 23.
  for (u16 frame : {0, 22, 23, 47}) {
    SpriteFrameInfo f;
    ASSERT_TRUE(LookupSpriteFrame(info, 0, frame, &f));
    const Image img = FramePicture(tiles, 0, f);
    EXPECT_EQ(img.at(frame >= 23 ? 14 : 9, 6), 0) << frame;
    EXPECT_EQ(img.at(frame >= 23 ? 9 : 14, 6), 14) << frame;
  }
}

TEST_F(GeneratedEpisodes, ActorSpritesShowTheirNumbersAndFrameMarks) {
  const Episode ep = Load(3);
  const std::vector<u8> info = *ep.Find("ACTRINFO.MNI");
  const std::vector<u8> tiles = *ep.Find("ACTORS.MNI");
  for (u16 sprite = 0; sprite < kActorSprites; ++sprite) {
    std::set<std::pair<u16, u16>> pictures;
    for (u16 frame = 0; frame < kActorFramesPerType; ++frame) {
      SpriteFrameInfo f;
      ASSERT_TRUE(LookupSpriteFrame(info, sprite, frame, &f));
      const Image img = FramePicture(tiles, static_cast<size_t>(f.tileChunk) * kActorBlockSize, f);
      // The number in the one colour on the badge that is not the badge's.
      const u8 badge = img.at(3, 3);
      // Takes the last pixel in the number's area that differs from the badge. It stays equal to
      // the badge when no number is drawn, which the check after the loop catches.
      u8 ink = badge;
      for (int y = 5; y < 10; ++y) {
        for (int x = 2; x < 14; ++x) ink = img.at(x, y) != badge ? img.at(x, y) : ink;
      }
      EXPECT_NE(ink, badge) << "sprite " << sprite;
      // Four columns a digit less the last gap, used to centre the number in 16 pixels: sprite 7
      // is 3 wide and starts at column 6, sprite 150 is 11 wide and starts at column 2.
      const int width = static_cast<int>(std::to_string(sprite).size()) * 4 - 1;
      EXPECT_TRUE(ShowsNumber(img, (16 - width) / 2, 5, sprite, 1, 1, ink, badge)) << "sprite " << sprite;
      // The mark: frame & 3 in two blocks, set in the ink, clear in badge ^ 8.
      const u8 clear = static_cast<u8>(badge ^ 8);
      // With equal colours a set block and a clear one would look the same, and the mark would say
      // nothing about the frame.
      ASSERT_NE(clear, ink) << "sprite " << sprite;
      for (int bit = 0; bit < 2; ++bit) {
        const int left = bit == 0 ? kActorMarkWestX : kActorMarkEastX;
        for (int y = kActorMarkY; y < kActorMarkY + 2; ++y) {
          for (int x = left; x < left + 3; ++x) {
            // The west block shows bit 0 and the east block bit 1: frame 6 is binary 110, so west
            // is clear and east is set.
            EXPECT_EQ(img.at(x, y), (frame >> bit) & 1 ? ink : clear) << sprite << "/" << frame << " bit " << bit;
          }
        }
      }
      // Frames 4 and up show the picture of frame & 3.
      pictures.insert({f.tileChunk, f.tileOffset});
      SpriteFrameInfo same;
      ASSERT_TRUE(LookupSpriteFrame(info, sprite, static_cast<u16>(frame & 3), &same));
      EXPECT_EQ(f.tileOffset, same.tileOffset);
    }
    // Where the tiles lie stands for the picture here, so the frames of a sprite must use exactly
    // four different places.
    EXPECT_EQ(pictures.size(), 4u) << "sprite " << sprite;
  }
}

// Every frame the episode-one screens draw through their escapes (foreign
// orders, ordering information, hint globes, ending) is there as a picture
// of its own: the actor frames with their sprite's number and the mark of
// frame & 3, the cartoons and the player frames with their numbers.
TEST_F(GeneratedEpisodes, FramesTheEpisodeOneScreensDrawAreDistinctPictures) {
  const Episode ep = Load(1);
  const std::vector<u8> actorInfo = *ep.Find("ACTRINFO.MNI");
  const std::vector<u8> actorTiles = *ep.Find("ACTORS.MNI");
  const std::pair<u16, u16> actorFrames[] = {{153, 0}, {153, 1}, {113, 0}, {146, 0}, {86, 2},   {127, 4},
                                             {85, 0},  {223, 0}, {155, 0}, {154, 1}, {129, 2}, {101, 3},
                                             {101, 0}, {83, 0},  {1, 2}};
  std::set<std::vector<u8>> pictures;
  for (auto [sprite, frame] : actorFrames) {
    SCOPED_TRACE(std::to_string(sprite) + ":" + std::to_string(frame));
    SpriteFrameInfo f;
    ASSERT_TRUE(LookupSpriteFrame(actorInfo, sprite, frame, &f));
    ASSERT_EQ(f.width, 2);
    ASSERT_EQ(f.height, 2);
    const Image img = FramePicture(actorTiles, static_cast<size_t>(f.tileChunk) * kActorBlockSize, f);
    const u8 badge = img.at(3, 3);
    EXPECT_NE(badge, kTransparent);
    // The mark's west block: set (in the ink) for odd frames, clear (badge ^ 8) for even ones.
    EXPECT_EQ(img.at(kActorMarkWestX, kActorMarkY) == static_cast<u8>(badge ^ 8), (frame & 1) == 0);
    EXPECT_EQ(img.at(kActorMarkEastX, kActorMarkY) == static_cast<u8>(badge ^ 8), (frame & 2) == 0);
    const int width = static_cast<int>(std::to_string(sprite).size()) * 4 - 1;
    // Reads the ink from whichever mark block is set, west first. When frame & 3 is 0 both are
    // clear and this is not the ink at all, which is why the number is compared only for the other
    // frames.
    const u8 ink = img.at(kActorMarkWestX, kActorMarkY) != static_cast<u8>(badge ^ 8)
                       ? img.at(kActorMarkWestX, kActorMarkY)
                       : img.at(kActorMarkEastX, kActorMarkY);
    if (frame & 3) {
      EXPECT_TRUE(ShowsNumber(img, (16 - width) / 2, 5, sprite, 1, 1, ink, badge));
    }
    pictures.insert(img.pixels);
  }
  EXPECT_EQ(pictures.size(), std::size(actorFrames));

  const std::vector<u8> cartoonInfo = *ep.Find("CARTINFO.MNI");
  const std::vector<u8> cartoonTiles = *ep.Find("CARTOON.MNI");
  pictures.clear();
  for (u16 frame : {14, 15, 16, 17}) {
    SpriteFrameInfo f;
    ASSERT_TRUE(LookupSpriteFrame(cartoonInfo, 0, frame, &f)) << frame;
    // Fatal, so that FramePicture does not decode tiles beyond the end of the file.
    ASSERT_LE(f.tileOffset + size_t{40} * f.width * f.height, cartoonTiles.size()) << frame;
    pictures.insert(FramePicture(cartoonTiles, 0, f).pixels);
  }
  EXPECT_EQ(pictures.size(), 4u);

  const std::vector<u8> playerInfo = *ep.Find("PLYRINFO.MNI");
  const std::vector<u8> playerTiles = *ep.Find("PLAYERS.MNI");
  for (u16 frame : {10, 32, 33}) {
    SpriteFrameInfo f;
    ASSERT_TRUE(LookupSpriteFrame(playerInfo, 0, frame, &f)) << frame;
    // These frames are below kPlayerFramePictures, so each shows its own number without the modulo
    // used in PlayerFramesShowTheirNumbers.
    EXPECT_TRUE(ShowsNumber(FramePicture(playerTiles, 0, f), 5, 15, frame, 2, 2, 0, 15)) << frame;
  }
}

// --first-map N: map 0's entry holds map N's level as N's own entry holds
// it, in both episodes; every other entry is unchanged.
TEST(MkEpisode, FirstMapCopiesALevelIntoMapZero) {
  const fs::path plain = fs::temp_directory_path() / ("velto-mkepisode-plain-" + std::to_string(::getpid()));
  const fs::path first = fs::temp_directory_path() / ("velto-mkepisode-first-" + std::to_string(::getpid()));
  std::string error;
  ASSERT_TRUE(WriteEpisodes(plain.string(), &error)) << error;
  EpisodeOptions options;
  // The actor map suits as the source because it differs plainly from map 0, which has fewer than
  // ten objects.
  options.firstMap = kActorMapIndex;
  ASSERT_TRUE(WriteEpisodes(first.string(), &error, options)) << error;
  for (int e : {3, 1}) {
    const std::string d = std::to_string(e);
    const Episode a{ReadAll(plain / ("VELTO" + d + ".STN")), ReadAll(plain / ("VELTO" + d + ".VOL"))};
    const Episode b{ReadAll(first / ("VELTO" + d + ".STN")), ReadAll(first / ("VELTO" + d + ".VOL"))};
    EXPECT_EQ(a.stn, b.stn);
    const std::vector<std::string> maps = MapNames(e);
    for (const GroupDirEntry& g : DecodeGroupDirectory(a.vol)) {
      // Walks the plain directory and works out what each entry should hold after the copy. Stored
      // names are upper case while MapNames may give lower-case letters, hence Upper.
      const std::optional<std::vector<u8>> want = g.name == Upper(maps[0]) ? a.Find(maps[kActorMapIndex]) : a.Find(g.name);
      ASSERT_TRUE(want.has_value()) << g.name;
      EXPECT_EQ(b.Find(g.name), want) << "episode " << e << " " << g.name;
    }
    // Without this the test would also pass if the option did nothing and the two levels happened
    // to be equal.
    EXPECT_NE(a.Find(maps[0]), b.Find(maps[0]));
  }
  // One past the last map index, 29: the call must be refused.
  options.firstMap = 30;
  EXPECT_FALSE(WriteEpisodes(first.string(), &error, options));
  fs::remove_all(plain);
  fs::remove_all(first);
}

TEST(MkEpisode, NoDemoLeavesOnlyTheDemoOut) {
  const fs::path with = fs::temp_directory_path() / ("velto-mkepisode-demo-" + std::to_string(::getpid()));
  const fs::path without = fs::temp_directory_path() / ("velto-mkepisode-nodemo-" + std::to_string(::getpid()));
  std::string error;
  ASSERT_TRUE(WriteEpisodes(with.string(), &error)) << error;
  EpisodeOptions options;
  options.demo = false;
  ASSERT_TRUE(WriteEpisodes(without.string(), &error, options)) << error;
  for (int e : {3, 1}) {
    const std::string d = std::to_string(e);
    EXPECT_EQ(ReadAll(with / ("VELTO" + d + ".STN")), ReadAll(without / ("VELTO" + d + ".STN")));
    const std::vector<u8> vol = ReadAll(with / ("VELTO" + d + ".VOL"));
    const std::vector<u8> volWithout = ReadAll(without / ("VELTO" + d + ".VOL"));
    std::vector<std::string> names, namesWithout;
    for (const GroupDirEntry& g : DecodeGroupDirectory(vol)) names.push_back(g.name);
    for (const GroupDirEntry& g : DecodeGroupDirectory(volWithout)) namesWithout.push_back(g.name);
    // Fatal, because erasing at end() on the next line would be undefined.
    ASSERT_NE(std::find(names.begin(), names.end(), "PREVDEMO.MNI"), names.end());
    names.erase(std::find(names.begin(), names.end(), "PREVDEMO.MNI"));
    EXPECT_EQ(names, namesWithout) << "episode " << e;
    for (const GroupDirEntry& g : DecodeGroupDirectory(volWithout)) {
      // Compares contents and not offsets, since taking the demo out may move the entries stored
      // behind it.
      EXPECT_EQ(std::vector<u8>(volWithout.begin() + g.offset, volWithout.begin() + g.offset + g.length),
                *Episode::FindIn(vol, g.name))
          << g.name;
    }
  }
  fs::remove_all(with);
  fs::remove_all(without);
}

// The program itself: --no-demo and --first-map N before or after the
// folder; anything else (a map index out of 0-29 too) is a usage error.
TEST(MkEpisode, CommandLine) {
  // The build folder holds the program; this test runs from its tests/ folder.
  const fs::path folder = VELTO_TEST_BUILD_DIR;
  const std::string program = (folder / "velto-mkepisode").string();
  ASSERT_TRUE(fs::exists(program)) << program;
  const fs::path dir = fs::temp_directory_path() / ("velto-mkepisode-cli-" + std::to_string(::getpid()));
  auto run = [&](const std::string& args) {
    const int status = std::system((program + " " + args + " >/dev/null 2>&1").c_str());
    // A program ended by a signal gives -1, which matches neither of the exit codes expected
    // below, so a crash is not mistaken for a usage error.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  auto hasDemo = [&] {
    for (const GroupDirEntry& g : DecodeGroupDirectory(ReadAll(dir / "VELTO3.VOL"))) {
      if (g.name == "PREVDEMO.MNI") return true;
    }
    return false;
  };
  struct Case {
    std::string args;
    int status;
    bool demo;
  };
  const Case cases[] = {
      {dir.string(), 0, true},
      {"--no-demo " + dir.string(), 0, false},
      {dir.string() + " --no-demo", 0, false},
      {"--first-map 24 --no-demo " + dir.string(), 0, false},
      {dir.string() + " --first-map 0", 0, true},
  };
  for (const Case& c : cases) {
    // Starts each case without the folder, so that hasDemo cannot see the files of the case
    // before.
    fs::remove_all(dir);
    EXPECT_EQ(run(c.args), c.status) << c.args;
    EXPECT_EQ(hasDemo(), c.demo) << c.args;
  }
  // In order: no folder, an option without a folder, an unknown option, two folders, a folder
  // where the number belongs, 30 and -1 out of range, trailing letters after a number, the option
  // given twice, and the option without its number.
  for (const std::string& args : {std::string(""), std::string("--no-demo"), "--demo " + dir.string(),
                                 dir.string() + " " + dir.string(), "--first-map " + dir.string(),
                                 "--first-map 30 " + dir.string(), "--first-map -1 " + dir.string(),
                                 "--first-map 2x " + dir.string(), "--first-map 1 --first-map 2 " + dir.string(),
                                 dir.string() + " --first-map"}) {
    EXPECT_EQ(run(args), 2) << args;
  }
  fs::remove_all(dir);
}

TEST(MkEpisode, ReportsAFolderItCannotCreate) {
  // A plain file stands where the parent folder would be, so creating "sub" below it fails
  // whatever rights the user running the test has.
  const fs::path file = fs::temp_directory_path() / ("velto-mkepisode-file-" + std::to_string(::getpid()));
  // The temporary stream closes at the end of this statement, so the file is on disk before
  // WriteEpisodes runs.
  std::ofstream(file) << "x";
  std::string error;
  EXPECT_FALSE(WriteEpisodes((file / "sub").string(), &error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
  fs::remove(file);
}

}  // namespace
}  // namespace mkepisode

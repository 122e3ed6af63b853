// Round trips of the entry encoders and the byte layouts the game reads.
#include "tools/mkepisode/formats.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tools/mkepisode/font.h"
#include "tools/mkepisode/group_writer.h"

namespace mkepisode {
namespace {

TEST(GroupWriter, DirectorySlotsNameOffsetAndLength) {
  const std::vector<u8> file = EncodeGroupFile({{"actrinfo.mni", {1, 2, 3}}, {"B.MNI", {9}}});
  // The directory is 48 slots of 20 bytes, 960 in all, even when few are used, and the data
  // follows in entry order. The 3 bytes of the first entry put the second at 963, and the file
  // ends at 964.
  ASSERT_EQ(file.size(), 960u + 4u);
  // A 12-character name fills the name field with no NUL.
  EXPECT_EQ(std::string(file.begin(), file.begin() + 12), "ACTRINFO.MNI");
  const std::vector<GroupDirEntry> dir = DecodeGroupDirectory(file);
  ASSERT_EQ(dir.size(), 2u);
  EXPECT_EQ(dir[0].offset, 960u);
  EXPECT_EQ(dir[0].length, 3u);
  EXPECT_EQ(dir[1].name, "B.MNI");
  EXPECT_EQ(dir[1].offset, 963u);
  EXPECT_EQ(file[963], 9);
  EXPECT_EQ(file[40], 0) << "the slot after the last entry begins with NUL";
}

TEST(GroupWriter, RefusesWhatTheDirectoryCannotHold) {
  // 48 entries is the last count that fits, so 49 must throw while the 48 below must not. The name
  // field allows 12 characters, and this name has 13.
  EXPECT_THROW(EncodeGroupFile(std::vector<GroupEntrySource>(49, {"X.MNI", {}})), std::invalid_argument);
  EXPECT_THROW(EncodeGroupFile({{"THIRTEENCHARS", {}}}), std::invalid_argument);
  EXPECT_NO_THROW(EncodeGroupFile(std::vector<GroupEntrySource>(48, {"X.MNI", {}})));
  // The parent directory does not exist, so the file cannot be opened. That failure comes back as
  // false, while bad entries throw.
  const std::string missing = (std::filesystem::temp_directory_path() / "no-such-dir-velto" / "G.STN").string();
  EXPECT_FALSE(WriteGroupFile(missing, {{"X.MNI", {1}}}));
}

TEST(TileFormats, SolidTileIsRowsOfFourPlaneBytes) {
  Image img(8, 8, 0);
  img.at(0, 0) = 5;   // planes 0 and 2, leftmost pixel
  img.at(7, 1) = 8;   // plane 3, rightmost pixel of row 1
  // Each row stores its four planes together, plane 0 first, with the leftmost pixel in bit 7.
  // Pixel (7, 1) in plane 3 is therefore byte 1 * 4 + 3 = 7, bit 0.
  const std::vector<u8> tile = EncodeSolidTiles(img);
  ASSERT_EQ(tile.size(), 32u);
  EXPECT_EQ(tile[0], 0x80);
  EXPECT_EQ(tile[1], 0x00);
  EXPECT_EQ(tile[2], 0x80);
  EXPECT_EQ(tile[3], 0x00);
  EXPECT_EQ(tile[7], 0x01);
}

TEST(TileFormats, RoundTripsEveryColourAndTransparency) {
  Image img(16, 8);
  for (int y = 0; y < 8; ++y) {
    // The first test makes one pixel in each row transparent, at x = 11 in row 0 and x = 15 in row
    // 1. The others run through the 16 colours, shifted by 7 from row to row.
    for (int x = 0; x < 16; ++x) img.at(x, y) = static_cast<u8>((x * 3 + y * 5) % 17 == 16 ? kTransparent : (x + y * 7) % 16);
  }
  const std::vector<u8> solid = EncodeSolidTiles(img);
  const std::vector<u8> masked = EncodeMaskedTiles(img);
  const std::vector<u8> inverted = EncodeMaskedTiles(img, true);
  ASSERT_EQ(solid.size(), 64u);
  ASSERT_EQ(masked.size(), 80u);
  for (int t = 0; t < 2; ++t) {
    const Image s = DecodeSolidTile(&solid[t * 32]);
    const Image m = DecodeMaskedTile(&masked[t * 40]);
    const Image i = DecodeMaskedTile(&inverted[t * 40], true);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const u8 want = img.at(t * 8 + x, y);
        // A solid tile has no mask byte, so transparency is lost and reads back as colour 0.
        EXPECT_EQ(s.at(x, y), want == kTransparent ? 0 : want);
        EXPECT_EQ(m.at(x, y), want);
        EXPECT_EQ(i.at(x, y), want);
      }
    }
  }
  // Under a transparent pixel the plane bits are 0, as the game ORs them in.
  for (int row = 0; row < 8; ++row) {
    // A masked row is 5 bytes, the mask and then four planes. A set mask bit means transparent, so
    // no plane may have that bit set.
    const u8 mask = masked[row * 5];
    for (int p = 1; p <= 4; ++p) EXPECT_EQ(masked[row * 5 + p] & mask, 0);
    EXPECT_EQ(inverted[row * 5], static_cast<u8>(~mask));
  }
}

TEST(SpriteInfoTable, LookupFollowsTheTypeWord) {
  // Index words count words, not bytes, and a frame takes four words. Type 0's frame fills words 2
  // to 5, and type 1's two frames fill words 6 to 13.
  const std::vector<u8> table = EncodeSpriteInfoTable({
      {{1, 1, 0, 0}},
      {{2, 3, 40, 1}, {4, 5, 280, 2}},
  });
  EXPECT_EQ(GetU16(table, 0), 2) << "type 0's list follows the two index words";
  EXPECT_EQ(GetU16(table, 2), 6);
  SpriteFrameInfo f;
  ASSERT_TRUE(LookupSpriteFrame(table, 1, 1, &f));
  EXPECT_EQ(f.height, 4);
  EXPECT_EQ(f.width, 5);
  EXPECT_EQ(f.tileOffset, 280);
  EXPECT_EQ(f.tileChunk, 2);
  ASSERT_TRUE(LookupSpriteFrame(table, 0, 1, &f)) << "frame 1 of type 0 runs into type 1's list";
  EXPECT_EQ(f.width, 3);
  // Frame 2 of type 1 would start at word 6 + 2 * 4 = 14, just past the table's end, so the lookup
  // must fail.
  EXPECT_FALSE(LookupSpriteFrame(table, 1, 2, &f));
}

TEST(FontFormat, MasksAreStoredInvertedAndSpaceIsClear) {
  std::vector<u8> font = EncodeFont();
  ASSERT_EQ(font.size(), 4000u);
  const int space = GlyphForCharacter(' ');
  EXPECT_EQ(space, 10);
  EXPECT_EQ(GlyphForCharacter('A'), 43);
  EXPECT_EQ(GlyphForCharacter('a'), 69);
  // What the game does after loading: invert bytes 0 and 5 of every 10.
  for (size_t i = 0; i < font.size(); i += 5) font[i] = static_cast<u8>(~font[i]);
  for (int row = 0; row < 8; ++row) EXPECT_EQ(font[space * 40 + row * 5], 0xFF);
  const Image a = DecodeMaskedTile(&font[43 * 40]);
  int opaque = 0;
  for (u8 p : a.pixels) opaque += p != kTransparent;
  EXPECT_GT(opaque, 10);
  for (int row = 0; row < 8; ++row) EXPECT_EQ(font[97 * 40 + row * 5], 0x00) << "the blank glyph is opaque";
  // Glyph 99 has no later partner, so the end pointer goes no further than font[3960].
  for (int g = 0; g < 100; ++g) {
    for (int h = g + 1; h < 100; ++h) {
      EXPECT_FALSE(std::equal(&font[g * 40], &font[g * 40 + 40], &font[h * 40])) << g << " and " << h;
    }
  }
}

TEST(SoundBankFormat, TablePointsAtEvenDataEndedByTheEndWord) {
  std::vector<SoundEffect> sounds(23);
  // Lengths cycle through 0, 1 and 2 words, so empty sounds are covered too. Their end word sits
  // right at the table's offset.
  for (int k = 0; k < 23; ++k) sounds[k] = {static_cast<u8>(k + 1), std::vector<u16>(k % 3, 1000)};
  const std::vector<u8> bank = EncodeSoundBank(sounds);
  for (int k = 0; k < 23; ++k) {
    const u16 offset = GetU16(bank, 16 + 16 * k);
    EXPECT_EQ(offset % 2, 0);
    // 16 bytes come before the 23 slots of 16 bytes, so sound data can start at 16 + 23 * 16 = 384
    // at the earliest.
    EXPECT_GE(offset, 384);
    EXPECT_EQ(bank[16 + 16 * k + 2], k + 1);
    for (int s = 0; s < k % 3; ++s) EXPECT_EQ(GetU16(bank, offset + 2 * s), 1000);
    EXPECT_EQ(GetU16(bank, offset + 2 * (k % 3)), kSoundEnd);
  }
  EXPECT_THROW(EncodeSoundBank(std::vector<SoundEffect>(22)), std::invalid_argument);
}

TEST(MusicFormat, EventsAreFourBytesAndTheLengthCountsBytes) {
  const std::vector<MusicEvent> events = {{0x20, 0x01, 0}, {0xB0, 0x31, 300}, {0xB0, 0x11, 0x1234}};
  const std::vector<u8> entry = EncodeMusic(events);
  // The player's length word is the entry's length: 4 bytes per event.
  ASSERT_EQ(entry.size(), 12u);
  EXPECT_EQ(entry[4], 0xB0);
  EXPECT_EQ(entry[5], 0x31);
  EXPECT_EQ(GetU16(entry, 6), 300);
  const std::vector<MusicEvent> back = DecodeMusic(entry);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[2].delay, 0x1234);
}

TEST(MapFormat, HeaderObjectsAndCells) {
  LevelMap map;
  map.width = 128;
  map.flags = {3, false, true, false, 2, 18};
  map.objects = {{0, 5, 9}, {181, 100, 40}};
  map.Cell(7, 2) = SolidCell(500);
  const std::vector<u8> entry = EncodeMap(map);
  MapHeader h;
  ASSERT_TRUE(DecodeMapHeader(entry, &h));
  EXPECT_EQ(h.flags, 3 | 0x40 | (2 << 8) | (18 << 11));
  EXPECT_EQ(h.width, 128);
  EXPECT_EQ(GetU16(entry, 4), 6) << "the list length counts words";
  ASSERT_EQ(h.objects.size(), 2u);
  EXPECT_EQ(h.objects[1].code, 181);
  EXPECT_EQ(h.objects[1].x, 100);
  // Three header words take 6 bytes and two objects of three words take 12, so the cells start at
  // 18.
  EXPECT_EQ(h.cellsOffset, 18u);
  EXPECT_EQ(entry.size(), 18u + 65536u);
  // Cells are stored row by row, two bytes each. A solid cell's value is its tile number times 8,
  // so 500 becomes 4000.
  EXPECT_EQ(GetU16(entry, h.cellsOffset + 2 * (2 * 128 + 7)), 4000);
  const MapFlags f = DecodeMapFlags(h.flags);
  EXPECT_EQ(f.music, 18);
  EXPECT_TRUE(f.hScrollBackdrop);
  EXPECT_FALSE(f.vScrollBackdrop);
}

TEST(PictureAndTextFormats, PlanesAndCells) {
  Image img(320, 200, 0);
  img.at(8, 1) = 6;  // planes 1 and 2; byte 1 of line 1
  const std::vector<u8> pic = EncodePicture(img);
  ASSERT_EQ(pic.size(), 32000u);
  // Unlike tiles, a picture stores each plane whole, 8000 bytes at 40 a line. Pixel (8, 1) is byte
  // 40 + 1 = 41 of its plane, bit 7.
  EXPECT_EQ(pic[0 * 8000 + 41], 0x00);
  EXPECT_EQ(pic[1 * 8000 + 41], 0x80);
  EXPECT_EQ(pic[2 * 8000 + 41], 0x80);
  // Only two columns are left in the last row, so "z" has no cell. The size must stay 4000, and
  // the first cell must stay blank rather than receive it.
  const std::vector<u8> screen = EncodeTextScreen({{24, 78, "xyz", 0x1E}}, 0x07);
  ASSERT_EQ(screen.size(), 4000u);
  EXPECT_EQ(screen[(24 * 80 + 78) * 2], 'x');
  EXPECT_EQ(screen[(24 * 80 + 79) * 2 + 1], 0x1E);
  EXPECT_EQ(screen[0], ' ');
  EXPECT_EQ(screen[1], 0x07);
}

}  // namespace
}  // namespace mkepisode

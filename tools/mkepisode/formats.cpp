/*
 * Packs images, sprite tables, sounds, music, maps and demos into the byte layouts of their
 * entries, and reads several of them back. Pixels pass through PlaneByte and MaskByte, which put
 * eight pixels into a byte with the leftmost in the top bit; 16-bit words pass through PutU16 and
 * GetU16, low byte first. Tiles hold their four planes side by side within each row, whereas a
 * picture holds one whole plane after another. An encoder and its decoder must change together, as
 * no layout carries a version or a tag.
 */
#include "tools/mkepisode/formats.h"

#include <algorithm>
#include <stdexcept>

namespace mkepisode {

void Image::FillRect(int x, int y, int w, int h, u8 colour) {
  for (int yy = y; yy < y + h; ++yy) {
    for (int xx = x; xx < x + w; ++xx) Set(xx, yy, colour);
  }
}

// Transparent source pixels are skipped, so what the image already holds shows through them.
void Image::Blit(const Image& src, int x, int y) {
  for (int yy = 0; yy < src.height; ++yy) {
    for (int xx = 0; xx < src.width; ++xx) {
      const u8 c = src.at(xx, yy);
      if (c != kTransparent) Set(x + xx, y + yy, c);
    }
  }
}

void PutU16(std::vector<u8>& out, u16 value) {
  out.push_back(static_cast<u8>(value & 0xFF));
  out.push_back(static_cast<u8>(value >> 8));
}

// The position is a byte offset, not a word index, and is not checked: at + 1 must lie inside the
// vector.
u16 GetU16(const std::vector<u8>& in, size_t at) {
  return static_cast<u16>(in[at] | (in[at + 1] << 8));
}

namespace {

// The byte of plane p for 8 pixels of one row starting at (x, y).
u8 PlaneByte(const Image& image, int x, int y, int plane) {
  u8 b = 0;
  for (int i = 0; i < 8; ++i) {
    const u8 c = image.at(x + i, y);
    // Transparent pixels give 0 in all planes, so the marker's own bits never reach the data. A
    // pixel of colour 5 at x + 2 sets 0x20 in planes 0 and 2.
    if (c != kTransparent && ((c >> plane) & 1)) b |= static_cast<u8>(0x80 >> i);
  }
  return b;
}

u8 MaskByte(const Image& image, int x, int y) {
  u8 b = 0;
  for (int i = 0; i < 8; ++i) {
    // A set bit means transparent, so a fully transparent row gives 0xFF.
    if (image.at(x + i, y) == kTransparent) b |= static_cast<u8>(0x80 >> i);
  }
  return b;
}

// The encoders divide the size by 8, so without this check a partial tile at the right or bottom
// edge would be dropped silently.
void CheckTileGrid(const Image& image) {
  if (image.width % 8 != 0 || image.height % 8 != 0) {
    throw std::invalid_argument("image size is not a multiple of 8");
  }
}

}  // namespace

// tx and ty count tiles, not pixels. Appends 32 bytes, four planes for each of eight rows; with no
// mask stored, transparent pixels become colour 0.
void AppendSolidTile(std::vector<u8>& out, const Image& image, int tx, int ty) {
  for (int row = 0; row < 8; ++row) {
    for (int plane = 0; plane < 4; ++plane) out.push_back(PlaneByte(image, tx * 8, ty * 8 + row, plane));
  }
}

std::vector<u8> EncodeSolidTiles(const Image& image) {
  CheckTileGrid(image);
  std::vector<u8> out;
  // Four bits a pixel make half a byte, or 32 bytes for the 64 pixels of a tile.
  out.reserve(static_cast<size_t>(image.width) * image.height / 2);
  for (int ty = 0; ty < image.height / 8; ++ty) {
    for (int tx = 0; tx < image.width / 8; ++tx) AppendSolidTile(out, image, tx, ty);
  }
  return out;
}

// Appends 40 bytes, each row being its mask followed by four planes. invertMask flips the mask
// byte and leaves the planes as they are.
void AppendMaskedTile(std::vector<u8>& out, const Image& image, int tx, int ty, bool invertMask) {
  for (int row = 0; row < 8; ++row) {
    const u8 mask = MaskByte(image, tx * 8, ty * 8 + row);
    out.push_back(invertMask ? static_cast<u8>(~mask) : mask);
    for (int plane = 0; plane < 4; ++plane) out.push_back(PlaneByte(image, tx * 8, ty * 8 + row, plane));
  }
}

std::vector<u8> EncodeMaskedTiles(const Image& image, bool invertMask) {
  CheckTileGrid(image);
  std::vector<u8> out;
  for (int ty = 0; ty < image.height / 8; ++ty) {
    for (int tx = 0; tx < image.width / 8; ++tx) AppendMaskedTile(out, image, tx, ty, invertMask);
  }
  return out;
}

// Needs 32 readable bytes. Transparency is not in the data, so such pixels come back as colour 0.
Image DecodeSolidTile(const u8* tile) {
  Image image(8, 8);
  for (int row = 0; row < 8; ++row) {
    for (int x = 0; x < 8; ++x) {
      u8 c = 0;
      for (int plane = 0; plane < 4; ++plane) {
        if (tile[row * 4 + plane] & (0x80 >> x)) c |= static_cast<u8>(1 << plane);
      }
      image.at(x, row) = c;
    }
  }
  return image;
}

// Needs 40 readable bytes, and invertMask must match the value used for encoding; otherwise drawn
// and transparent pixels change places.
Image DecodeMaskedTile(const u8* tile, bool invertMask) {
  Image image(8, 8);
  for (int row = 0; row < 8; ++row) {
    const u8* r = tile + row * 5;
    const u8 mask = invertMask ? static_cast<u8>(~r[0]) : r[0];
    for (int x = 0; x < 8; ++x) {
      if (mask & (0x80 >> x)) {
        image.at(x, row) = kTransparent;
        continue;
      }
      u8 c = 0;
      for (int plane = 0; plane < 4; ++plane) {
        if (r[1 + plane] & (0x80 >> x)) c |= static_cast<u8>(1 << plane);
      }
      image.at(x, row) = c;
    }
  }
  return image;
}

std::vector<u8> EncodeSpriteInfoTable(const std::vector<std::vector<SpriteFrameInfo>>& types) {
  // The table opens with one word per type, the word index of its first frame; frames of four
  // words follow. Two types of one frame each give indexes 2 and 6 and ten words in all. A type
  // without frames gets the same index as the type after it.
  std::vector<u16> words(types.size());
  for (size_t t = 0; t < types.size(); ++t) {
    if (words.size() > 0xFFFF) throw std::invalid_argument("sprite information table too large");
    words[t] = static_cast<u16>(words.size());
    for (const SpriteFrameInfo& f : types[t]) {
      words.insert(words.end(), {f.height, f.width, f.tileOffset, f.tileChunk});
    }
  }
  std::vector<u8> out;
  out.reserve(words.size() * 2);
  for (u16 w : words) PutU16(out, w);
  return out;
}

bool LookupSpriteFrame(const std::vector<u8>& table, u16 type, u16 frame, SpriteFrameInfo* info) {
  const size_t words = table.size() / 2;
  if (type >= words) return false;
  // Indexes count words and the sum wraps at 16 bits. The table holds no frame counts, so the
  // caller must keep frame within its type; just the table's end is tested below. On false, info
  // is left untouched.
  const u16 at = static_cast<u16>(GetU16(table, size_t{type} * 2) + 4 * frame);
  if (size_t{at} + 4 > words) return false;
  info->height = GetU16(table, size_t{at} * 2);
  info->width = GetU16(table, size_t{at} * 2 + 2);
  info->tileOffset = GetU16(table, size_t{at} * 2 + 4);
  info->tileChunk = GetU16(table, size_t{at} * 2 + 6);
  return true;
}

std::vector<u8> EncodePicture(const Image& image) {
  if (image.width != 320 || image.height != 200) throw std::invalid_argument("a picture is 320 x 200");
  std::vector<u8> out;
  out.reserve(kPictureSize);
  // Each plane takes 40 bytes for each of 200 rows, 8000 bytes, so the picture has 32000.
  for (int plane = 0; plane < 4; ++plane) {
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; x += 8) out.push_back(PlaneByte(image, x, y, plane));
    }
  }
  return out;
}

std::vector<u8> EncodeTextScreen(const std::vector<TextSpan>& spans, u8 backgroundAttribute) {
  std::vector<u8> out(kTextScreenSize);
  for (size_t i = 0; i < out.size(); i += 2) {
    out[i] = ' ';
    out[i + 1] = backgroundAttribute;
  }
  for (const TextSpan& s : spans) {
    if (s.row < 0 || s.row >= 25) continue;
    for (size_t i = 0; i < s.text.size(); ++i) {
      const int col = s.column + static_cast<int>(i);
      // Text past either edge is cut, not wrapped: three letters from column 78 keep their first
      // two.
      if (col < 0 || col >= 80) continue;
      // Two bytes a cell, character then attribute: row 2, column 5 starts at byte 330.
      const size_t at = (static_cast<size_t>(s.row) * 80 + col) * 2;
      out[at] = static_cast<u8>(s.text[i]);
      out[at + 1] = s.attribute;
    }
  }
  return out;
}

std::vector<u8> EncodeSoundBank(const std::vector<SoundEffect>& sounds) {
  if (sounds.size() != static_cast<size_t>(kSoundsPerBank)) {
    throw std::invalid_argument("a sound bank holds exactly 23 sounds");
  }
  // The array has room for the terminating zero, but just the 16 characters are copied.
  static constexpr char kHeader[17] = "VELTO SOUND BANK";
  std::vector<u8> out(kHeader, kHeader + 16);
  // The table is laid out as zeros before any sound data, so the offsets taken from out.size()
  // below start behind it.
  out.resize(kSoundBankTableEnd, 0);
  for (size_t k = 0; k < sounds.size(); ++k) {
    const size_t entry = 16 + 16 * k;
    const u16 offset = static_cast<u16>(out.size());  // always even: header, table and data are words
    out[entry] = static_cast<u8>(offset & 0xFF);
    out[entry + 1] = static_cast<u8>(offset >> 8);
    out[entry + 2] = sounds[k].priority;
    for (u16 step : sounds[k].steps) PutU16(out, step);
    PutU16(out, kSoundEnd);
    // Tested after each sound, so that the next sound's offset is sure to fit its 16 bits.
    if (out.size() > 0xFFFF) throw std::invalid_argument("sound bank too large");
  }
  return out;
}

std::vector<u8> EncodeMusic(const std::vector<MusicEvent>& events) {
  std::vector<u8> out;
  out.reserve(events.size() * 4);
  for (const MusicEvent& e : events) {
    out.push_back(e.reg);
    out.push_back(e.value);
    PutU16(out, e.delay);
  }
  return out;
}

std::vector<MusicEvent> DecodeMusic(const std::vector<u8>& entry) {
  std::vector<MusicEvent> events;
  // Adding to the position avoids subtracting from an unsigned size, which would wrap for entries
  // under four bytes. An incomplete last event is ignored.
  for (size_t at = 0; at + 4 <= entry.size(); at += 4) {
    events.push_back({entry[at], entry[at + 1], GetU16(entry, at + 2)});
  }
  return events;
}

u16 EncodeMapFlags(const MapFlags& f) {
  // The masks stop a large value from spilling into the neighbouring fields. Backdrop 3 with rain,
  // palette animation 2 and music 5 gives 0x2A23.
  return static_cast<u16>((f.backdrop & 0x1F) | (f.rain ? 0x20 : 0) | (f.hScrollBackdrop ? 0x40 : 0) |
                          (f.vScrollBackdrop ? 0x80 : 0) | ((f.paletteAnimation & 7) << 8) |
                          ((f.music & 0x1F) << 11));
}

MapFlags DecodeMapFlags(u16 word) {
  MapFlags f;
  f.backdrop = word & 0x1F;
  f.rain = (word & 0x20) != 0;
  f.hScrollBackdrop = (word & 0x40) != 0;
  f.vScrollBackdrop = (word & 0x80) != 0;
  f.paletteAnimation = (word >> 8) & 7;
  f.music = word >> 11;
  return f;
}

std::vector<u8> EncodeMap(const LevelMap& map) {
  if (map.cells.size() != static_cast<size_t>(kMapCells)) throw std::invalid_argument("a map holds 32768 cells");
  std::vector<u8> out;
  out.reserve(6 + map.objects.size() * 6 + kMapCells * 2);
  PutU16(out, EncodeMapFlags(map.flags));
  PutU16(out, map.width);
  // Counts words, not objects: two objects store 6. The word can count up to 21845 objects.
  PutU16(out, static_cast<u16>(map.objects.size() * 3));
  for (const MapObject& o : map.objects) {
    PutU16(out, o.code);
    PutU16(out, o.x);
    PutU16(out, o.y);
  }
  for (u16 cell : map.cells) PutU16(out, cell);
  return out;
}

bool DecodeMapHeader(const std::vector<u8>& entry, MapHeader* header) {
  if (entry.size() < 6) return false;
  header->flags = GetU16(entry, 0);
  header->width = GetU16(entry, 2);
  const size_t words = GetU16(entry, 4);
  // Checks the object list but not the cells behind it. The flags and width are already set when
  // this returns false.
  if (entry.size() < 6 + words * 2) return false;
  header->objects.clear();
  // One or two words left over make no object, yet cellsOffset still skips them.
  for (size_t i = 0; i + 3 <= words; i += 3) {
    header->objects.push_back({GetU16(entry, 6 + i * 2), GetU16(entry, 8 + i * 2), GetU16(entry, 10 + i * 2)});
  }
  header->cellsOffset = 6 + words * 2;
  return true;
}

std::vector<u8> EncodeDemo(const std::vector<u8>& commands) {
  std::vector<u8> out;
  // The count stops at 65535, where a plain cast would turn 65536 into 0. No commands give just a
  // zero count.
  PutU16(out, static_cast<u16>(std::min<size_t>(commands.size(), 0xFFFF)));
  out.insert(out.end(), commands.begin(), commands.end());
  return out;
}

}  // namespace mkepisode

// Encoders (and the few decoders the tests need) of the episode's entry formats.
//
// Every function here turns plain data (pixel images, tables, event lists) into
// the exact bytes an entry holds; nothing here knows which entry is which.
// Pixel images hold one colour 0-15 per pixel; kTransparent marks a pixel that
// a masked tile leaves alone.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/pc/types.h"

namespace mkepisode {

inline constexpr u8 kTransparent = 0xFF;

inline constexpr int kSolidTileSize = 32;   // 8 rows x (plane 0, 1, 2, 3)
inline constexpr int kMaskedTileSize = 40;  // 8 rows x (mask, plane 0, 1, 2, 3)
inline constexpr int kPictureSize = 32000;  // 4 planes x 200 lines x 40 bytes
inline constexpr int kTextScreenSize = 4000;  // 80 x 25 x (character, attribute)
inline constexpr int kMapCells = 32768;

// A rectangle of pixels, row-major. Width and height are multiples of 8
// wherever the image is cut into tiles.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<u8> pixels;

  Image() = default;
  Image(int w, int h, u8 fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
  u8& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  u8 at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // Sets a pixel; coordinates outside the image are ignored.
  void Set(int x, int y, u8 colour) {
    if (x >= 0 && y >= 0 && x < width && y < height) at(x, y) = colour;
  }
  void FillRect(int x, int y, int w, int h, u8 colour);
  // Copies src onto this image at (x, y), skipping transparent pixels.
  void Blit(const Image& src, int x, int y);
};

// --- Tiles ------------------------------------------------------------------

// The 8 x 8 tile at tile column tx, row ty of the image as a 32-byte solid tile:
// per pixel row from the top, the row's byte of plane 0, 1, 2, 3 (bit 7 leftmost).
// Transparent pixels encode as colour 0.
void AppendSolidTile(std::vector<u8>& out, const Image& image, int tx, int ty);

// Every 8 x 8 tile of the image as solid tiles, row after row, left to right.
std::vector<u8> EncodeSolidTiles(const Image& image);

// The 8 x 8 tile as a 40-byte masked tile: per pixel row a mask byte (1 =
// transparent) followed by the four plane bytes (0 bits under the mask).
// With invertMask the mask byte is stored inverted (1 = opaque), as the font
// entry keeps it.
void AppendMaskedTile(std::vector<u8>& out, const Image& image, int tx, int ty, bool invertMask = false);

// Every 8 x 8 tile of the image as masked tiles, row after row.
std::vector<u8> EncodeMaskedTiles(const Image& image, bool invertMask = false);

// Decoders of one tile back to an 8 x 8 image (masked: kTransparent where the
// mask bit is 1, reading the mask as stored unless invertMask).
Image DecodeSolidTile(const u8* tile);
Image DecodeMaskedTile(const u8* tile, bool invertMask = false);

// --- Sprite information tables ----------------------------------------------

struct SpriteFrameInfo {
  u16 height = 0;      // rows of tiles
  u16 width = 0;       // columns of tiles
  u16 tileOffset = 0;  // byte offset of the first tile in its tile data
  u16 tileChunk = 0;   // actor sprites: block 0, 1 or 2 of the actor tiles
};

// One frame list per sprite type. The table is the type count's index words
// (word t = word index of type t's list) followed by the lists, 4 words per frame.
std::vector<u8> EncodeSpriteInfoTable(const std::vector<std::vector<SpriteFrameInfo>>& types);

// The game's lookup: the frame at word index (word type + 4 x frame), in 16 bits.
// Returns false when that lies outside the table.
bool LookupSpriteFrame(const std::vector<u8>& table, u16 type, u16 frame, SpriteFrameInfo* info);

// --- Full-screen pictures and text screens ------------------------------------

// A 320 x 200 image as 32000 bytes: plane 0's 8000 bytes, then planes 1, 2, 3.
std::vector<u8> EncodePicture(const Image& image);

struct TextSpan {
  int row = 0;
  int column = 0;
  std::string text;
  u8 attribute = 0x07;
};

// An 80 x 25 text screen: blanks in the background attribute, then the spans
// (clipped to their row). Row after row, a character byte then an attribute byte.
std::vector<u8> EncodeTextScreen(const std::vector<TextSpan>& spans, u8 backgroundAttribute);

// --- Sound banks ----------------------------------------------------------------

inline constexpr int kSoundsPerBank = 23;
inline constexpr int kSoundBankTableEnd = 16 + 16 * kSoundsPerBank;  // 384
inline constexpr u16 kSoundEnd = 0xFFFF;

// One speaker effect: a PIT channel-2 divisor per step (0 = a silent step).
struct SoundEffect {
  u8 priority = 0;
  std::vector<u16> steps;  // without the end word; the encoder appends it
};

// A bank of exactly 23 effects: a 16-byte header, the 23 16-byte table entries
// (data offset, priority, 12 unused bytes) and the effects' words, each ended
// by 0xFFFF. Throws std::invalid_argument for a count other than 23.
std::vector<u8> EncodeSoundBank(const std::vector<SoundEffect>& sounds);

// --- Music --------------------------------------------------------------------------

struct MusicEvent {
  u8 reg = 0;
  u8 value = 0;
  u16 delay = 0;  // music ticks from this event to the next
};

// A song entry: the bare 4-byte events (register, value, u16 delay). The
// player puts the entry's length in front of them when it loads the song.
std::vector<u8> EncodeMusic(const std::vector<MusicEvent>& events);
std::vector<MusicEvent> DecodeMusic(const std::vector<u8>& entry);

// --- Level maps -------------------------------------------------------------------------

struct MapFlags {
  u16 backdrop = 0;       // 0-25
  bool rain = false;
  bool hScrollBackdrop = false;
  bool vScrollBackdrop = false;
  u16 paletteAnimation = 0;  // 0-7
  u16 music = 0;             // 0-18
};
u16 EncodeMapFlags(const MapFlags& flags);
MapFlags DecodeMapFlags(u16 word);

struct MapObject {
  u16 code = 0;  // 0 player start, 1 platform, 2-5 fountain, 6-8 light, 31+ actor type code - 31
  u16 x = 0;
  u16 y = 0;
};

inline constexpr u16 kObjectPlayerStart = 0;
inline constexpr u16 kObjectFirstActor = 31;

struct LevelMap {
  MapFlags flags;
  u16 width = 64;  // 32, 64, ..., 2048
  std::vector<MapObject> objects;
  std::vector<u16> cells = std::vector<u16>(kMapCells, 0);  // (y * width) + x

  int Rows() const { return kMapCells / width; }
  u16& Cell(int x, int y) { return cells[static_cast<size_t>(y) * width + x]; }
};

// Map cell values of a solid tile n (10-1999) and of masked tile k (0-999).
constexpr u16 SolidCell(int tile) { return static_cast<u16>(tile * 8); }
constexpr u16 MaskedCell(int tile) { return static_cast<u16>(16000 + tile * 40); }

// Flags word, width, object-list length in words, the (code, x, y) triples,
// then all 32768 cells; every word little-endian.
std::vector<u8> EncodeMap(const LevelMap& map);

struct MapHeader {
  u16 flags = 0;
  u16 width = 0;
  std::vector<MapObject> objects;
  size_t cellsOffset = 0;  // byte offset of the first cell
};
// Reads the header and object list back; false when the entry is too short.
bool DecodeMapHeader(const std::vector<u8>& entry, MapHeader* header);

// --- Demo -------------------------------------------------------------------------------

// A recorded demo: u16 count, then one command byte per frame
// (bit 0 west, 1 east, 2 north, 3 south, 4 jump, 5 bomb, 6 level end).
std::vector<u8> EncodeDemo(const std::vector<u8>& commands);

// Little-endian helpers shared by the encoders and the tests.
void PutU16(std::vector<u8>& out, u16 value);
u16 GetU16(const std::vector<u8>& in, size_t at);

}  // namespace mkepisode

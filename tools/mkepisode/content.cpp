#include "tools/mkepisode/content.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "tools/mkepisode/font.h"
#include "tools/mkepisode/level_kit.h"
#include "tools/mkepisode/level_boss.h"
#include "tools/mkepisode/level_episode1.h"

namespace mkepisode {
namespace {

// --- Tile pictures ---------------------------------------------------------------

Image BrickTile(u8 colour) {
  Image t(8, 8, colour);
  for (int x = 0; x < 8; ++x) {
    t.at(x, 3) = 0;
    t.at(x, 7) = 0;
  }
  for (int y = 0; y < 3; ++y) t.at(3, y) = 0;
  for (int y = 4; y < 7; ++y) t.at(7, y) = 0;
  return t;
}

Image ClimbTile(u8 colour) {
  Image t(8, 8, colour);
  for (int y = 0; y < 8; ++y) {
    t.at(1, y) = 0;
    t.at(5, y) = 0;
  }
  t.at(3, 2) = 15;
  t.at(7, 6) = 15;
  return t;
}

Image IceTile(u8 colour) {
  Image t(8, 8, colour);
  for (int i = 0; i < 8; ++i) t.at(i, (i + 2) % 8) = 15;
  for (int x = 0; x < 8; ++x) t.at(x, 0) = 15;
  return t;
}

Image LedgeTile(u8 colour) {
  Image t(8, 8, 0);
  t.FillRect(0, 0, 8, 3, colour);
  t.at(2, 3) = colour;
  t.at(5, 3) = colour;
  return t;
}

// One of the five tiles of a moving platform (0 west end ... 4 east end):
// a yellow deck over a brown body, the ends rounded.
Image PlatformTile(int part) {
  Image t(8, 8, 0);
  t.FillRect(0, 0, 8, 2, 14);
  t.FillRect(0, 2, 8, 4, 6);
  if (part == 0) t.FillRect(0, 4, 2, 2, 0);
  if (part == 4) t.FillRect(6, 4, 2, 2, 0);
  return t;
}

// A slope: the ground below a diagonal. rise: +1 rising east, -1 falling
// east, 0 level; the edge line shows where the player walks.
Image SlopeTile(int rise, u8 ground, u8 edge) {
  Image t(8, 8, 0);
  for (int x = 0; x < 8; ++x) {
    const int top = rise > 0 ? 7 - x : rise < 0 ? x : 0;
    for (int y = top; y < 8; ++y) t.at(x, y) = ground;
    t.at(x, top) = edge;
  }
  return t;
}

// A slippery climbing wall: a climbing wall in ice colours, streaked.
Image SlipperyClimbTile() {
  Image t = ClimbTile(11);
  for (int i = 0; i < 8; ++i) t.at(i, (i * 3) % 8) = 15;
  return t;
}

// A block of a map's index digits: white with a grey rim, so that neighbours
// join into one figure that stands out from every other tile.
Image DigitTile() {
  Image t(8, 8, 7);
  t.FillRect(1, 1, 6, 6, 15);
  return t;
}

// The foot switch's top (a grey plate under a yellow tread), the shaft it
// leaves when it sinks (dark walls), and a closed door (a brown panel).
Image SwitchTile(int tile) {
  if (tile >= kTileSwitchTop && tile < kTileSwitchLeftLater) {
    Image t(8, 8, 7);
    t.FillRect(0, 0, 8, 2, 14);
    t.FillRect(0, 7, 8, 1, 8);
    return t;
  }
  if (tile == kTileDoor) {
    Image t(8, 8, 6);
    t.FillRect(0, 0, 1, 8, 14);
    t.FillRect(7, 0, 1, 8, 14);
    t.FillRect(3, 3, 2, 2, 14);
    return t;
  }
  Image t(8, 8, 0);
  t.FillRect(0, 0, 1, 8, 8);
  t.FillRect(7, 0, 1, 8, 8);
  if (tile < kTileSwitchTop) t.FillRect(1, 0, 6, 1, 8);  // the first press leaves a lip
  return t;
}

Image SceneryTile(u8 colour, int variant) {
  Image t(8, 8, 0);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (((x * 3 + y * 5 + variant) % 7) == 0) t.at(x, y) = colour;
    }
  }
  return t;
}

// User-interface tiles: a blue box interior with a light frame line.
constexpr u8 kBoxInterior = 1;
constexpr u8 kBoxLine = 7;

Image UiTile(int tile) {
  Image t(8, 8, kBoxInterior);
  const bool top = tile == 1991 || tile == 1992 || tile == 1995;
  const bool bottom = tile == 1993 || tile == 1994 || tile == 1996;
  const bool left = tile == 1991 || tile == 1993 || tile == 1997;
  const bool right = tile == 1992 || tile == 1994 || tile == 1998;
  if (top) t.FillRect(0, 2, 8, 2, kBoxLine);
  if (bottom) t.FillRect(0, 4, 8, 2, kBoxLine);
  if (left) t.FillRect(2, 0, 2, 8, kBoxLine);
  if (right) t.FillRect(4, 0, 2, 8, kBoxLine);
  // Corners: cut the lines so that they meet and leave the outside black.
  if (top) t.FillRect(0, 0, 8, 2, 0);
  if (bottom) t.FillRect(0, 6, 8, 2, 0);
  if (left) t.FillRect(0, 0, 2, 8, 0);
  if (right) t.FillRect(6, 0, 2, 8, 0);
  if (tile >= 1987 && tile <= 1990) {
    // The spinner: a bar turning a quarter of a half-turn per frame.
    static constexpr int kBars[4][2][2] = {{{3, 1}, {4, 6}}, {{6, 1}, {1, 6}}, {{1, 3}, {6, 4}}, {{1, 1}, {6, 6}}};
    const int f = tile - 1987;
    const int x0 = kBars[f][0][0], y0 = kBars[f][0][1], x1 = kBars[f][1][0], y1 = kBars[f][1][1];
    for (int i = 0; i <= 5; ++i) {
      t.Set(x0 + (x1 - x0) * i / 5, y0 + (y1 - y0) * i / 5, 14);
      t.Set(x0 + (x1 - x0) * i / 5 + 1, y0 + (y1 - y0) * i / 5, 14);
    }
  }
  return t;
}

u8 RangeColour(int tile) { return static_cast<u8>(1 + tile % 15); }

Image SolidTileImage(int tile) {
  if (tile < 10) return Image(8, 8, 0);
  if (tile >= kFirstUiTile) return UiTile(tile);
  if (tile < 500) return BrickTile(RangeColour(tile));
  if (tile < 600) return ClimbTile(RangeColour(tile));
  if (tile < 700) return IceTile(tile == kTileIce ? 11 : RangeColour(tile));
  if (tile < 800) return LedgeTile(RangeColour(tile));
  if (tile >= kTilePlatformFirst && tile <= kTilePlatformLast) return PlatformTile(tile - kTilePlatformFirst);
  if (tile >= 900 && tile < 950) {
    return SlopeTile(tile == kTileSlopeUp ? 1 : tile == kTileSlopeDown ? -1 : 0, 6, 10);
  }
  if (tile >= 950 && tile < 1000) return SlopeTile(tile == kTileSlipperySlope ? -1 : 1, 3, 15);
  if (tile >= 1000 && tile < 1050) return SlipperyClimbTile();
  if (tile == kTileDigit) return DigitTile();
  if (tile >= kTileMysteryWallFirst && tile <= kTileMysteryWallLast) return BrickTile(13);
  if (tile >= kTileSwitchLeftFirst && tile <= kTileDoor) return SwitchTile(tile);
  return SceneryTile(RangeColour(tile), tile);
}

Image MaskedTileImage(int tile) {
  Image t(8, 8, kTransparent);
  const u8 colour = RangeColour(tile);
  if (tile < 500) {  // crates: corners cut away
    t.FillRect(0, 0, 8, 8, colour);
    t.FillRect(1, 1, 6, 6, static_cast<u8>(colour ^ 8));
    t.at(0, 0) = t.at(7, 0) = t.at(0, 7) = t.at(7, 7) = kTransparent;
  } else if (tile < 900) {  // grass tufts growing up from the bottom
    for (int x = 0; x < 8; ++x) {
      const int h = 2 + (x * 7 + tile) % 5;
      for (int y = 8 - h; y < 8; ++y) t.at(x, y) = tile == kMaskedGrass ? 2 : colour;
    }
  } else {  // foliage: a leafy checker
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        if ((x + y + tile) % 3 != 0) t.at(x, y) = tile == kMaskedFoliage ? 10 : colour;
      }
    }
  }
  return t;
}

// --- Sprites -------------------------------------------------------------------------

// The digits of n (at least minDigits of them) in the 3 x 5 digit shapes,
// each pixel scale x scale, a blank column of scale pixels between digits,
// from (x, y) rightwards.
void DrawSmallNumber(Image& img, int x, int y, int n, int minDigits, u8 colour, int scale) {
  std::string digits = std::to_string(n);
  while (static_cast<int>(digits.size()) < minDigits) digits.insert(digits.begin(), '0');
  for (size_t i = 0; i < digits.size(); ++i) {
    for (int row = 0; row < 5; ++row) {
      const u8 bits = DigitRow(digits[i] - '0', row);
      for (int col = 0; col < 3; ++col) {
        if (bits & (4 >> col)) img.FillRect(x + (static_cast<int>(i) * 4 + col) * scale, y + row * scale, scale, scale, colour);
      }
    }
  }
}

int SmallNumberWidth(int n, int scale) { return (static_cast<int>(std::to_string(n).size()) * 4 - 1) * scale; }

// An actor: a 2 x 2-tile badge in a colour of its sprite number with that
// number written on it, so that a screenshot tells the sprites apart, and
// under the number the frame's mark: two 3 x 2 blocks, the west one for bit 0
// of the frame number, the east one for bit 1, in the number's colour when
// the bit is set and in the badge colour with its intensity bit flipped when
// it is clear (so frames 0-3 differ and every frame shows both blocks).
Image ActorImage(int type, int frame) {
  Image img(16, 16, kTransparent);
  const u8 colour = static_cast<u8>(1 + type % 15);
  img.FillRect(1, 1, 14, 14, colour);
  for (int i = 1; i < 15; ++i) {
    img.at(i, 1) = img.at(i, 14) = img.at(1, i) = img.at(14, i) = 0;
  }
  const bool light = colour == 7 || colour >= 9;
  const u8 ink = light ? 0 : 15;
  DrawSmallNumber(img, (16 - SmallNumberWidth(type, 1)) / 2, 5, type, 1, ink, 1);
  const u8 clear = static_cast<u8>(colour ^ 8);
  img.FillRect(kActorMarkWestX, kActorMarkY, 3, 2, (frame & 1) ? ink : clear);
  img.FillRect(kActorMarkEastX, kActorMarkY, 3, 2, (frame & 2) ? ink : clear);
  return img;
}

// The player: a 3 x 5-tile figure facing west or east in one of four
// strides, its frame number written in two digits on a white patch on the body.
Image PlayerImage(int frame) {
  const bool east = frame >= 23;
  const int spread = (frame % 23) % 4;
  Image img(24, 40, kTransparent);
  img.FillRect(7, 2, 10, 10, 14);           // head
  img.FillRect(east ? 13 : 8, 5, 3, 3, 0);  // eye on the facing side
  img.FillRect(5, 13, 14, 14, 2);           // body
  img.FillRect(east ? 19 : 1, 15, 4, 3, 2);  // arm reaching forward
  img.FillRect(7 - spread, 28, 4, 10, 9);   // legs
  img.FillRect(13 + spread, 28, 4, 10, 9);
  img.FillRect(6 - spread, 37, 6, 3, 4);    // shoes
  img.FillRect(12 + spread, 37, 6, 3, 4);
  img.FillRect(4, 14, 16, 12, 15);          // the number patch
  DrawSmallNumber(img, 5, 15, frame, 2, 0, 2);
  return img;
}

// A cartoon: a 6 x 5-tile framed picture with its number.
Image CartoonImage(int number) {
  Image img(48, 40, kTransparent);
  const u8 colour = static_cast<u8>(1 + number % 7);
  img.FillRect(0, 0, 48, 40, 15);
  img.FillRect(2, 2, 44, 36, colour);
  img.FillRect(6, 26, 36, 8, static_cast<u8>(colour + 8));
  DrawText(img, 8, 8, std::to_string(number), 15, 2);
  return img;
}

// --- Sounds and music -------------------------------------------------------------

SoundEffect MakeSound(int number) {
  SoundEffect s;
  s.priority = static_cast<u8>(1 + (number * 7) % 60);
  const int length = 6 + number % 11;
  const bool rising = number % 2 == 0;
  const int base = 900 + 113 * (number % 17);
  for (int i = 0; i < length; ++i) {
    if (number % 5 == 0 && i == length / 2) {
      s.steps.push_back(0);  // a silent step splits every fifth effect in two
      continue;
    }
    const int d = rising ? base + 180 * (length - i) : base + 180 * i;
    s.steps.push_back(static_cast<u16>(d));
  }
  return s;
}

// OPL2 channel set-up: operator registers of channels 0 and 1 (modulator,
// carrier): channel 0 at 0x00/0x03, channel 1 at 0x01/0x04.
void AddInstrument(std::vector<MusicEvent>& ev, int channel, u8 feedback, u8 modLevel) {
  const u8 mod = static_cast<u8>(channel);
  const u8 car = static_cast<u8>(channel + 3);
  const u8 regs[][2] = {{static_cast<u8>(0x20 + mod), 0x01}, {static_cast<u8>(0x20 + car), 0x01},
                        {static_cast<u8>(0x40 + mod), modLevel}, {static_cast<u8>(0x40 + car), 0x00},
                        {static_cast<u8>(0x60 + mod), 0xF2}, {static_cast<u8>(0x60 + car), 0xF3},
                        {static_cast<u8>(0x80 + mod), 0x45}, {static_cast<u8>(0x80 + car), 0x46},
                        {static_cast<u8>(0xE0 + mod), 0x00}, {static_cast<u8>(0xE0 + car), 0x00},
                        {static_cast<u8>(0xC0 + channel), feedback}};
  for (const auto& r : regs) ev.push_back({r[0], r[1], 0});
}

// F-numbers of one octave of the major scale at block 4.
constexpr u16 kScale[7] = {343, 385, 432, 458, 514, 577, 647};

// Key-on and key-off of a note on a channel (register 0xA0 + channel: F-number
// low byte; 0xB0 + channel: key-on bit 0x20, block, F-number high bits).
u8 NoteHigh(int degree, int octave) {
  const int block = octave + degree / 7;
  return static_cast<u8>((block << 2) | (kScale[degree % 7] >> 8));
}

void AddKeyOn(std::vector<MusicEvent>& ev, int channel, int degree, int octave, u16 delay) {
  ev.push_back({static_cast<u8>(0xA0 + channel), static_cast<u8>(kScale[degree % 7] & 0xFF), 0});
  ev.push_back({static_cast<u8>(0xB0 + channel), static_cast<u8>(0x20 | NoteHigh(degree, octave)), delay});
}

void AddKeyOff(std::vector<MusicEvent>& ev, int channel, int degree, int octave, u16 delay) {
  ev.push_back({static_cast<u8>(0xB0 + channel), NoteHigh(degree, octave), delay});
}

// --- Text and pictures -------------------------------------------------------------

std::string EpisodeName(int episode) { return episode == 1 ? "Episode One" : "Episode Three"; }

}  // namespace

const std::vector<TileRange>& SolidTileRanges() {
  static const std::vector<TileRange> ranges = {
      {0, 8, 0, "backdrop values (never drawn as tiles)"},
      {9, 9, kBlockSouth, "backdrop value 72: a fountain's or pedestal's top, stood on from above"},
      {10, 499, kBlockAll, "bricks"},
      {500, 599, kBlockAll | kClingable, "climbing walls"},
      {600, 699, kBlockAll | kSlippery, "ice"},
      {700, 799, kBlockSouth, "ledges"},
      {800, 899, 0, "scenery"},
      {900, 949, kSloped | kBlockSouth, "slopes with a floor"},
      {950, 999, kSloped | kSlippery, "slippery slopes without floor"},
      {1000, 1049, kBlockAll | kSlippery | kClingable, "slippery climbing walls"},
      {1050, 1964, 0, "scenery"},
      {kTileSwitchLeftFirst, kTileSwitchTop - 1, 0, "foot switch: the row it leaves at its first press"},
      {kTileSwitchTop, kTileSwitchLeftLater - 1, kBlockAll, "foot switch top; 1969 also the monument's column"},
      {kTileSwitchLeftLater, kTileDoor - 1, 0, "foot switch: the rows it leaves at later presses"},
      {kTileDoor, kTileDoor, kBlockAll, "closed door"},
      {kTilePlatformFirst, kTilePlatformLast, kBlockSouth, "moving platform (west to east)"},
      {kTileMysteryWallFirst, kTileMysteryWallLast, kBlockAll, "mystery wall (upper west, east, lower west, east)"},
      {1987, 1999, 0, "user interface"},
  };
  return ranges;
}

const std::vector<TileRange>& MaskedTileRanges() {
  static const std::vector<TileRange> ranges = {
      {0, 499, kBlockAll, "crates"},
      {500, 899, 0, "grass"},
      {900, 999, kInFront, "foliage"},
  };
  return ranges;
}

std::vector<u8> MakeSolidTiles() {
  std::vector<u8> out;
  out.reserve(kTilesSize);
  for (int n = 0; n < kSolidTileCount; ++n) AppendSolidTile(out, SolidTileImage(n), 0, 0);
  return out;
}

std::vector<u8> MakeStatusTiles() {
  // 38 x 6 tiles shown at screen columns 1-38, rows 19-24: a framed panel
  // with the labels of the four readouts; digits go on the black areas.
  Image img(38 * 8, 6 * 8, 0);
  for (int x = 0; x < img.width; ++x) {
    img.at(x, 1) = img.at(x, 2) = 8;
    img.at(x, img.height - 2) = img.at(x, img.height - 3) = 8;
  }
  for (int y = 1; y < img.height - 1; ++y) {
    img.at(1, y) = img.at(2, y) = 8;
    img.at(img.width - 2, y) = img.at(img.width - 3, y) = 8;
  }
  auto label = [&](int column, int row, const char* text) { DrawText(img, (column - 1) * 8, (row - 19) * 8, text, 7); };
  label(2, 20, "SCORE");
  label(10, 20, "HEALTH");
  label(20, 22, "BOMBS");
  label(30, 20, "STARS");
  return EncodeSolidTiles(img);
}

std::vector<u8> MakeMaskedTiles() {
  std::vector<u8> out;
  out.reserve(kMaskTileSize);
  for (int k = 0; k < kMaskedTileCount; ++k) AppendMaskedTile(out, MaskedTileImage(k), 0, 0);
  return out;
}

std::vector<u8> MakeTileAttributes() {
  // Entry v / 8 for a cell value v: 0-1999 the solid tiles, 2000 + 5k masked tile k.
  std::vector<u8> out(kTileAttributesSize, 0);
  for (const TileRange& r : SolidTileRanges()) {
    for (int n = r.first; n <= r.last; ++n) out[n] = r.attributes;
  }
  for (const TileRange& r : MaskedTileRanges()) {
    for (int k = r.first; k <= r.last; ++k) {
      for (int i = 0; i < 5; ++i) out[2000 + 5 * k + i] = r.attributes;
    }
  }
  return out;
}

SpriteSet MakeActorSprites() {
  // Types 0-99 in block 0, 100-199 in block 1, the rest in block 2. Each type
  // has four pictures (frames 0-3, told apart by their mark); frame f shows
  // picture f & 3. The last sprite's list runs on for a few more frames so
  // that no frame lookup reads past the table.
  static constexpr int kTypesPerBlock = 100;
  std::vector<std::vector<u8>> blocks(3);
  std::vector<std::vector<SpriteFrameInfo>> types(kActorSprites);
  for (int t = 0; t < kActorSprites; ++t) {
    const int chunk = t / kTypesPerBlock;
    std::vector<u8>& block = blocks[chunk];
    std::vector<SpriteFrameInfo> pictures;
    for (int m = 0; m < kActorFramePictures; ++m) {
      pictures.push_back({2, 2, static_cast<u16>(block.size()), static_cast<u16>(chunk)});
      const std::vector<u8> tiles = EncodeMaskedTiles(ActorImage(t, m));
      block.insert(block.end(), tiles.begin(), tiles.end());
    }
    const int frames = t == kActorSprites - 1 ? 4 * kActorFramesPerType : kActorFramesPerType;
    for (int f = 0; f < frames; ++f) types[t].push_back(pictures[f % kActorFramePictures]);
  }
  SpriteSet set;
  for (int b = 0; b < 2; ++b) {
    if (blocks[b].size() > static_cast<size_t>(kActorBlockSize)) throw std::length_error("actor block overflow");
    blocks[b].resize(kActorBlockSize, 0);
    set.tiles.insert(set.tiles.end(), blocks[b].begin(), blocks[b].end());
  }
  set.tiles.insert(set.tiles.end(), blocks[2].begin(), blocks[2].end());
  set.info = EncodeSpriteInfoTable(types);
  return set;
}

SpriteSet MakePlayerSprites() {
  // Frames 0-22 face west, 23 onwards east; the stride follows the frame
  // number. Each of frames 0-47 has its own picture with its number; the
  // table's later frames reuse them in turn.
  SpriteSet set;
  std::vector<u16> frameOffset;
  for (int f = 0; f < kPlayerFramePictures; ++f) {
    frameOffset.push_back(static_cast<u16>(set.tiles.size()));
    const std::vector<u8> tiles = EncodeMaskedTiles(PlayerImage(f));
    set.tiles.insert(set.tiles.end(), tiles.begin(), tiles.end());
  }
  std::vector<std::vector<SpriteFrameInfo>> table(1);
  for (int f = 0; f < kSpriteTableFrames; ++f) {
    table[0].push_back({5, 3, frameOffset[f % kPlayerFramePictures], 0});
  }
  set.info = EncodeSpriteInfoTable(table);
  return set;
}

SpriteSet MakeCartoonSprites() {
  SpriteSet set;
  std::vector<std::vector<SpriteFrameInfo>> table(1);
  for (int n = 0; n < kCartoonPictures; ++n) {
    const std::vector<u8> tiles = EncodeMaskedTiles(CartoonImage(n));
    set.tiles.insert(set.tiles.end(), tiles.begin(), tiles.end());
  }
  const u16 pictureSize = 5 * 6 * kMaskedTileSize;
  for (int f = 0; f < kSpriteTableFrames; ++f) {
    table[0].push_back({5, 6, static_cast<u16>((f % kCartoonPictures) * pictureSize), 0});
  }
  set.info = EncodeSpriteInfoTable(table);
  return set;
}

std::vector<u8> MakeSoundBank(int bank) {
  std::vector<SoundEffect> sounds;
  for (int k = 0; k < kSoundsPerBank; ++k) sounds.push_back(MakeSound(bank * kSoundsPerBank + k + 1));
  return EncodeSoundBank(sounds);
}

std::vector<u8> MakeSong(int number) {
  // Two voices: a melody on channel 0 and a bass note per bar on channel 1.
  // The song loops by itself when its last event has played.
  static constexpr int kMelodies[4][8] = {
      {0, 2, 4, 2, 5, 4, 2, 0}, {4, 4, 5, 7, 7, 5, 4, 2}, {0, 4, 7, 4, 9, 7, 4, 2}, {7, 5, 4, 2, 4, 2, 1, 0}};
  const int* melody = kMelodies[number % 4];
  const int transpose = number % 5;
  const u16 beat = static_cast<u16>(60 + 10 * (number % 4));  // music ticks, about 560 a second
  std::vector<MusicEvent> ev;
  AddInstrument(ev, 0, 0x06, 0x18);
  AddInstrument(ev, 1, 0x0A, 0x10);
  const u16 held = static_cast<u16>(beat - beat / 4);
  const u16 gap = static_cast<u16>(beat / 4);
  for (int bar = 0; bar < 2; ++bar) {
    const int bass = transpose + (bar == 0 ? 0 : 4);
    AddKeyOn(ev, 1, bass, 3, 0);  // the bass sounds through the bar
    for (int i = 0; i < 8; ++i) {
      AddKeyOn(ev, 0, melody[i] + transpose, 4, held);
      AddKeyOff(ev, 0, melody[i] + transpose, 4, gap);
    }
    AddKeyOff(ev, 1, bass, 3, 0);
  }
  ev.back().delay = beat;  // a rest before the loop
  return EncodeMusic(ev);
}

std::vector<u8> MakeBackdrop(int number) {
  // 40 x 18 tiles: a dark sky of two colours in diagonal bands with a few
  // stars, different for every number.
  static constexpr u8 kSkies[8][2] = {{0, 1}, {1, 9}, {0, 4}, {0, 5}, {2, 0}, {0, 8}, {4, 12}, {1, 3}};
  const u8* sky = kSkies[number % 8];
  Image img(320, 144);
  const int band = 12 + 4 * (number % 5);
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      img.at(x, y) = ((x + y * (1 + number / 8)) / band) % 2 ? sky[0] : sky[1];
      if (((x * 31 + y * 17 + number * 7) % 97) == 0) img.at(x, y) = 15;
    }
  }
  return EncodeSolidTiles(img);
}

namespace {

// What a room map index holds beyond the plain room (tools/README.md lists it).
struct LevelPlan {
  int width = 64;
  int hScroll = -1, vScroll = -1, rain = -1;  // -1: the room's rule
  u16 palette = 0;
  int backdrop = -1;  // -1: by the map index
  u16 startX = 2;
  int startY = -1;  // -1: on the floor
  bool ice = true;
  bool prizes = true;
  enum Feature { kNone, kPlatforms, kFountains, kLights, kPlatformSwitch } feature = kNone;
};

LevelPlan PlanOf(int episode, int mapIndex) {
  LevelPlan p;
  if (episode == 1) {
    switch (mapIndex) {
      case kE1FirstMapIndex:
        p.width = kE1FirstMapWidth, p.palette = kE1FirstPaletteAnimation, p.backdrop = kE1FirstBackdrop;
        p.startX = kE1FirstStartX, p.rain = 0, p.ice = false, p.prizes = false;
        return p;
      case kE1SecondMapIndex:
        p.width = kE1SecondMapWidth, p.startX = kE1SecondStartX, p.rain = 0, p.ice = false, p.prizes = false;
        return p;
      case kE1BossMapIndex: p.width = kBossMapWidth, p.rain = 0, p.ice = false, p.prizes = false; return p;
      default: break;
    }
  }
  switch (mapIndex) {
    case kWalkMapIndex: p.width = kWalkMapWidth, p.startX = kWalkStartX, p.ice = false, p.prizes = false; break;
    case kPickupMapIndex: p.width = kPickupMapWidth, p.ice = false, p.prizes = false; break;
    case 2:  // both ways, odd scroll in x and y; nothing moves in view
      p.width = 128, p.hScroll = 1, p.vScroll = 1, p.rain = 0, p.startX = 28, p.ice = false, p.prizes = false;
      break;
    case 3: p.width = 256, p.hScroll = 0, p.vScroll = 1, p.palette = 3, p.startX = 31; break;  // V, even x, odd y
    case 4: p.width = 32, p.rain = 1, p.palette = 1; break;                                     // lightning and rain
    case 5: p.width = 128, p.hScroll = 1, p.vScroll = 0, p.palette = 4, p.startX = 28; break;  // H, odd x
    case 8: p.width = 512, p.hScroll = 1, p.vScroll = 1, p.palette = 5, p.startX = 17, p.startY = 10; break;  // even
    case 9: p.width = 1024, p.palette = 6; break;
    case 12: p.width = 2048, p.palette = 7; break;
    case 13: p.feature = LevelPlan::kPlatforms, p.rain = 0, p.hScroll = 0, p.ice = false, p.prizes = false; break;
    case 16: p.feature = LevelPlan::kFountains, p.palette = 2; break;
    case 17: p.feature = LevelPlan::kLights; break;
    case 20: p.feature = LevelPlan::kPlatformSwitch; break;
    case kWalkersMapIndex: p.width = kWalkersMapWidth, p.hScroll = 0, p.ice = false, p.prizes = false; break;
    case kHazardMapIndex:
      p.width = kHazardMapWidth, p.hScroll = 0, p.rain = 0, p.startX = kBaysStartX, p.ice = false, p.prizes = false;
      break;
    default: break;
  }
  return p;
}

constexpr u16 kActorPlatformSwitch = 59;
constexpr u16 kObjectFountain2 = 2;
constexpr u16 kObjectLightWest = 6, kObjectLightMiddle = 7, kObjectLightEast = 8;

// Flags from the map index and the plan: backdrop and music change from map
// to map, bonus maps play songs 14 and 15.
void SetFlags(LevelMap& map, int episode, int mapIndex, const LevelPlan& plan) {
  const bool bonus = mapIndex < 28 && mapIndex % 4 >= 2;
  map.width = static_cast<u16>(plan.width);
  map.flags.backdrop = static_cast<u16>(plan.backdrop >= 0 ? plan.backdrop : (mapIndex + (episode == 1 ? 13 : 0)) % 26);
  map.flags.hScrollBackdrop = plan.hScroll < 0 ? mapIndex % 2 == 1 : plan.hScroll == 1;
  map.flags.vScrollBackdrop = plan.vScroll < 0 ? bonus : plan.vScroll == 1;
  map.flags.rain = plan.rain < 0 ? mapIndex % 8 == 5 : plan.rain == 1;
  map.flags.music = static_cast<u16>(bonus ? 14 + mapIndex % 4 - 2 : mapIndex % 18);
  map.flags.paletteAnimation = plan.palette;
}

// A room at the west end of the map: ceiling, floor and climbing walls, a
// brick step, a ledge, a stretch of ice, some scenery, a few stars and the
// exit line at the east end of the room. The floor and ceiling run the whole
// width; PlanOf adds the map's own features.
void BuildRoom(LevelMap& map, const LevelPlan& plan) {
  const int width = plan.width;
  const int room = width < 64 ? width : 64;
  const int floorRow = map.Rows() > 19 ? kFloorRow : map.Rows() - 1;
  BuildShell(map, floorRow, room - 1);
  auto put = [&](int x, int y, u16 v) {
    if (x > 0 && x < room - 1 && y > 0 && y < map.Rows()) map.Cell(x, y) = v;
  };
  for (int y = floorRow - 2; y < floorRow; ++y) {
    for (int x = 20; x < 24; ++x) put(x, y, SolidCell(kTileBrick + 3));
  }
  for (int x = 30; x < 37; ++x) put(x, floorRow - 6, SolidCell(kTileLedge));
  if (plan.ice) {
    for (int x = 40; x < 47; ++x) put(x, floorRow, SolidCell(kTileIce));
  }
  for (int x = 5; x < 12; ++x) put(x, 6, SolidCell(kTileScenery + x));
  put(26, floorRow - 1, MaskedCell(kMaskedCrate));
  for (int x = 12; x < 18; ++x) put(x, floorRow - 1, MaskedCell(kMaskedGrass));
  put(50, floorRow - 1, MaskedCell(kMaskedFoliage));
  put(51, floorRow - 1, MaskedCell(kMaskedFoliage));

  const u16 startY = static_cast<u16>(plan.startY < 0 ? floorRow - 1 : plan.startY);
  if (plan.startY >= 0) {
    for (int x = plan.startX - 2; x <= plan.startX + 4; ++x) put(x, plan.startY + 1, SolidCell(kTileLedge));
  }
  map.objects.push_back({kObjectPlayerStart, plan.startX, startY});
  if (plan.prizes) {
    for (int x : {31, 33, 35}) {
      if (x < room - 1) AddActor(map, kActorStar, x, 10);
    }
  }
  AddActor(map, kActorExitLine, room < 64 ? room - 6 : 58, floorRow - 1);

  switch (plan.feature) {
    case LevelPlan::kPlatforms:
      // A platform standing over marker 0 in view, and one going round a
      // closed loop of markers east of the view (east along row 3, south
      // down column 52, west along row 6, north up column 44).
      map.objects.push_back({kObjectPlatform, 10, 12});
      for (int x = 44; x < 52; ++x) map.Cell(x, 3) = Marker(3);
      for (int y = 3; y < 6; ++y) map.Cell(52, y) = Marker(5);
      for (int x = 45; x <= 52; ++x) map.Cell(x, 6) = Marker(7);
      for (int y = 4; y <= 6; ++y) map.Cell(44, y) = Marker(1);
      map.objects.push_back({kObjectPlatform, 44, 3});
      // A lamp in view over the ledge (three lit rows).
      map.objects.push_back({kObjectLightMiddle, 32, static_cast<u16>(floorRow - 10)});
      break;
    case LevelPlan::kFountains:
      for (u16 code = 2; code <= 5; ++code) {
        const u16 x = static_cast<u16>(code == 2 ? 8 : code == 3 ? 29 : code == 4 ? 38 : 54);
        map.objects.push_back({code, x, static_cast<u16>(floorRow)});
      }
      break;
    case LevelPlan::kLights:
      // Lamps of each side: over the ledge 3 and 7 rows down, over the step
      // 3 rows down, over the floor 4 rows down, and one under the ceiling
      // with 17 open rows below it (past the beam's reach).
      map.objects.push_back({kObjectLightMiddle, 31, static_cast<u16>(floorRow - 9)});
      map.objects.push_back({kObjectLightEast, 34, static_cast<u16>(floorRow - 13)});
      map.objects.push_back({kObjectLightWest, 22, static_cast<u16>(floorRow - 5)});
      map.objects.push_back({kObjectLightWest, 45, static_cast<u16>(floorRow - 4)});
      map.objects.push_back({kObjectLightMiddle, 56, 1});
      break;
    case LevelPlan::kPlatformSwitch:
      // The foot switch starts the platform that swings between two markers.
      AddActor(map, kActorPlatformSwitch, 10, floorRow - 1);
      map.Cell(44, 8) = Marker(3);
      map.Cell(45, 8) = Marker(7);
      map.objects.push_back({kObjectPlatform, 44, 8});
      break;
    case LevelPlan::kNone: break;
  }
}

// Map 0: a walk east from the start that needs no jump up to the first of
// two one-row steps, and a shaft west of it (constants in content.h). The player walks on row 17 over the floor
// row 18; everything above row 12 is off the walk.
void BuildWalk(LevelMap& map) {
  BuildShell(map, kFloorRow, map.width - 1);
  Clear(map, kWalkShaftFirst, kFloorRow, kWalkShaftLast, map.Rows() - 1);
  // A hill of slopes: up three rows, a level top, down again.
  Ground(map, 24, 17, kTileSlopeUp);
  Ground(map, 25, 16, kTileSlopeUp);
  Ground(map, 26, 15, kTileSlopeUp);
  for (int x = 27; x <= 30; ++x) Ground(map, x, 15, kTileSlopeFlat);
  Ground(map, 31, 16, kTileSlopeDown);
  Ground(map, 32, 17, kTileSlopeDown);
  // A hill up four rows whose east side is a slippery slope without floor:
  // the player slides down it.
  Ground(map, 40, 17, kTileSlopeUp);
  Ground(map, 41, 16, kTileSlopeUp);
  Ground(map, 42, 15, kTileSlopeUp);
  Ground(map, 43, 14, kTileSlopeUp);
  for (int x = 44; x <= 46; ++x) Ground(map, x, 14, kTileSlopeFlat);
  Ground(map, 47, 15, kTileSlipperySlope);
  Ground(map, 48, 16, kTileSlipperySlope);
  Ground(map, 49, 17, kTileSlipperySlope);
  // A low ceiling just over the player's head.
  for (int y = 11; y <= 12; ++y) FillRow(map, y, 56, 63, kTileBrick);
  // A bridge of ledge tiles over a pit four rows deep.
  FillRow(map, kFloorRow, 70, 76, kTileLedge);
  Clear(map, 70, kFloorRow + 1, 76, kFloorRow + 4);
  // Ice on the floor.
  FillRow(map, kFloorRow, 82, 89, kTileIce);
  // A slippery clingable wall hanging from the ceiling, its foot a row above
  // the head of a walking player and within a jump's reach.
  for (int y = 1; y <= 3; ++y) map.Cell(kWalkClimbWallX, y) = Brick(kWalkClimbWallX, y);
  for (int y = 4; y <= 11; ++y) map.Cell(kWalkClimbWallX, y) = SolidCell(kTileSlipperyClimb);
  // A fountain on a shelf and a platform swinging between two markers, both
  // over the walk and reachable by a jump.
  FillRow(map, 10, 103, 109, kTileBrick);
  map.objects.push_back({kObjectFountain2, 106, 10});
  map.Cell(114, 10) = Marker(3);
  map.Cell(115, 10) = Marker(7);
  map.objects.push_back({kObjectPlatform, 114, 10});

  map.objects.push_back({kObjectPlayerStart, kWalkStartX, kFloorRow - 1});
  AddActor(map, 94, kWalkPrizeX, kFloorRow - 1);  // the 400-point prize
  AddActor(map, 57, kWalkBombX, kFloorRow - 1);   // a bomb to pick up
  for (int x : {kWalkFirstStepX, kWalkSecondStepX}) map.Cell(x, kFloorRow - 1) = Brick(x, kFloorRow - 1);
  AddActor(map, kActorExitLine, kWalkExitX, kFloorRow - 1);
}

// A foot switch sitting in the floor row at column x with function type, and
// east of it a notch whose slopes lead back up out of the shaft it sinks into.
void FootSwitchWithWayOut(LevelMap& map, int type, int x) {
  AddActor(map, type, x, kFloorRow);
  const int bottom = kFloorRow + 3;  // the player's row once the switch has sunk four rows
  for (int i = 0; i < 4; ++i) {
    Clear(map, x + 4 + i, kFloorRow, x + 4 + i, bottom - i - 1);
    map.Cell(x + 4 + i, bottom - i) = SolidCell(kTileSlopeUp);
  }
}

// Map 1: one of each pickup, switch, door, pipe, exit and bomb kind on a walk
// east from the start (all on rows the walking player passes through, unless
// said), 25 stars, and the exit line at the east end. tools/README.md lists
// the columns.
void BuildPickups(LevelMap& map) {
  BuildShell(map, kFloorRow, map.width - 1);
  const int walk = kFloorRow - 1;  // the walking player's row, and the floor items'
  const int head = walk - 3;       // floating items, at the player's head
  map.objects.push_back({kObjectPlayerStart, 2, static_cast<u16>(walk)});

  // Stars and prizes: weighted ones on the floor, the others floating (the
  // constructor moves types 85, 141 and 146 two rows down, 223 and 252 one).
  // One actor every 2 columns from column x on, at row y.
  auto row = [&](int x, int y, std::initializer_list<int> types) {
    for (int type : types) AddActor(map, type, x, y), x += 2;
    return x;
  };
  row(8, walk, {264, 94, 153, 154, 155, 174, 176, 194, 196, 198, 200, 32, 34, 36, 38,
                134, 135, 136, 137, 138, 139, 140, 147, 168, 170, 172, 220, 226, 229, 232});
  int x = 8;
  for (int i = 0; i < kPickupStars - 1; ++i, x += 2) AddActor(map, kActorStar, x, head);
  x = row(x, head, {213, 214, 215, 216});
  AddActor(map, 252, x, head - 1);
  // A fountain in the floor row past the stars: its water, at the walk's
  // rows even at rest, is the walk's first hurt (the foot switches further
  // on count as pounces).
  map.objects.push_back({kObjectFountain2, kPickupFountainX, static_cast<u16>(kFloorRow)});

  // Every barrel and basket, with the floating passive objects over them.
  row(70, walk, {0,  31, 33, 52,  53,  81,  93,  115, 116, 119, 148, 167, 169, 171, 224, 227, 230, 29,
                 35, 37, 56, 58, 100, 117, 142, 156, 157, 158, 173, 175, 193, 195, 197, 199, 218});
  x = row(70, head - 2, {146, 85, 141});
  x = row(x, head, {159, 160, 161, 219, 225, 228, 231, 247, 221});
  AddActor(map, 223, x, head - 1);

  // Health: the health item (and its standing twin), the health cell.
  AddActor(map, 28, 144, walk);
  AddActor(map, 263, 146, walk);
  AddActor(map, 82, 148, walk);
  // Idle bombs in a row, close enough for one's explosion to reach the next.
  for (int bx : {154, 156, 158}) AddActor(map, 57, bx, walk);

  // Foot switches of the four functions; a platform for the platform switch
  // and a lamp over the light switch.
  FootSwitchWithWayOut(map, 59, 166);
  FootSwitchWithWayOut(map, 61, 176);
  FootSwitchWithWayOut(map, 120, 186);
  FootSwitchWithWayOut(map, 121, 196);
  map.Cell(168, 8) = Marker(3);
  map.Cell(169, 8) = Marker(7);
  map.objects.push_back({kObjectPlatform, 168, 8});
  map.objects.push_back({kObjectLightMiddle, 187, 8});

  // A head switch hanging from a low ceiling where the walking player's head
  // touches it, and two doors of its colour in walls down from the ceiling.
  FillRow(map, 11, 207, 210, kTileBrick);
  AddActor(map, 7, 208, walk - 5);  // the constructor puts it a row lower, at the head's row
  for (int door : {214, 219}) {
    AddActor(map, 11, door, walk);
    for (int y = 1; y <= walk - 5; ++y) map.Cell(door + 1, y) = Brick(door + 1, y);
  }

  // A pipe: its mouth over column 228 (jump up into it), corners north,
  // east, south and west, the exit mouth it drops the player from.
  AddActor(map, 105, 229, 10);
  AddActor(map, 70, 228, 10);
  AddActor(map, 73, 228, 3);
  AddActor(map, 71, 238, 3);
  AddActor(map, 72, 238, 13);
  AddActor(map, 104, 234, 9);

  AddActor(map, 186, 246, walk);  // the exit plant (it takes a falling player)
  // A ledge shelf over the walk, reached by a jump: the hurting prize and
  // the exit monster on it.
  FillRow(map, 12, 252, 270, kTileLedge);
  AddActor(map, 202, 256, 9);
  AddActor(map, 149, 268, 11);

  AddActor(map, 125, 278, walk);  // the hint globe
  AddActor(map, 189, 284, head);  // the invincibility orb
  // The rocket under a low ceiling, away from everything its burst reaches.
  FillRow(map, 12, 291, 301, kTileBrick);
  AddActor(map, 188, 296, walk);

  // The hint walk: a globe of each hint number 0-6 on the floor (hints 5
  // and 6, types 208 and 209, first and far apart; then 125 and 204-207)
  // and a power-up module.
  AddActor(map, 208, kPickupHintGlobeX, walk);
  AddActor(map, 209, kPickupHintGlobeX + kPickupHintGlobeGap, walk);
  for (int i = 0; i < 5; ++i) {
    AddActor(map, i == 0 ? 125 : 203 + i, kPickupHintGlobeX + kPickupHintGlobeGap + (i + 1) * kPickupHintGlobeStep, walk);
  }
  AddActor(map, 28, kPickupHintModuleX, walk);
  AddActor(map, kActorExitLine, kPickupExitX, walk);
}

// The map index in digits of kTileDigit cells near the player start.
void DrawIndexDigits(LevelMap& map, int mapIndex) {
  const MapObject* start = nullptr;
  for (const MapObject& o : map.objects) {
    if (o.code == kObjectPlayerStart) start = &o;
  }
  if (start == nullptr) return;
  const std::string digits = std::to_string(mapIndex);
  const int top = std::max(1, start->y - kDigitRowsAboveStart);
  for (size_t i = 0; i < digits.size(); ++i) {
    for (int row = 0; row < 5; ++row) {
      for (int col = 0; col < 3; ++col) {
        const int x = start->x + 1 + static_cast<int>(i) * 4 + col;
        if ((DigitRow(digits[i] - '0', row) & (4 >> col)) && x < map.width - 1) map.Cell(x, top + row) = SolidCell(kTileDigit);
      }
    }
  }
}

// Below the room's floor (solid rock), open galleries between climbing
// walls, each with a floor of bricks and its actor types standing on it in
// type order, and a shaft down through them; the two horizontal exit lines
// in closed pockets (content.h).
void BuildGalleries(LevelMap& map) {
  const int width = map.width;
  int slot = 0;
  for (int type = 0; type < kActorTypes; ++type) {
    if (type == kActorEndLineType || type == kActorEpisodeEndLineType) continue;
    const int row = kActorShelfFirstRow + slot / kActorsPerShelf * kActorShelfSpacing;
    if (slot % kActorsPerShelf == 0) {
      for (int cx = 0; cx < width; ++cx) map.Cell(cx, row) = Brick(cx, 0);
      for (int cy = row - kActorShelfSpacing + 1; cy < row; ++cy) {
        for (int cx = 1; cx < width - 1; ++cx) map.Cell(cx, cy) = 0;
        map.Cell(0, cy) = SolidCell(kTileClimb);
        map.Cell(width - 1, cy) = SolidCell(kTileClimb);
      }
    }
    AddActor(map, type, kActorShelfFirstColumn + slot % kActorsPerShelf * kActorShelfPitch, row - 1);
    ++slot;
  }
  Clear(map, kActorShaftFirst, kFloorRow, kActorShaftLast, kActorLastShelfRow - 1);
  // Under the ceiling: bricks round the pocket's place.
  const int top = kActorTopPocketColumn;
  for (int cy = kActorTopPocketRow - 1; cy <= kActorTopPocketRow + 1; ++cy) {
    for (int cx = top - 1; cx <= top + 2; ++cx) map.Cell(cx, cy) = Brick(cx, cy);
  }
  Clear(map, top, kActorTopPocketRow - 1, top + 1, kActorTopPocketRow);
  AddActor(map, kActorEpisodeEndLineType, top, kActorTopPocketRow);
  // Under the last floor the rock is solid already.
  Clear(map, kActorFootPocketColumn, kActorFootPocketRow - 1, kActorFootPocketColumn + 1, kActorFootPocketRow);
  AddActor(map, kActorEndLineType, kActorFootPocketColumn, kActorFootPocketRow);
}

}  // namespace

u8 DigitRow(int digit, int row) {
  static constexpr u8 kDigits[10][5] = {
      {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
      {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
  };
  if (digit < 0 || digit > 9 || row < 0 || row > 4) return 0;
  return kDigits[digit][row];
}

LevelMap MakeLevel(int episode, int mapIndex) {
  const LevelPlan plan = PlanOf(episode, mapIndex);
  LevelMap map;
  SetFlags(map, episode, mapIndex, plan);
  if (episode == 1 && mapIndex == kE1FirstMapIndex) {
    BuildEpisodeOneFirstMap(map);
  } else if (episode == 1 && mapIndex == kE1SecondMapIndex) {
    BuildEpisodeOneSecondMap(map);
  } else if (episode == 1 && mapIndex == kE1BossMapIndex) {
    BuildBossLevel(map);
  } else if (mapIndex == kWalkMapIndex) {
    BuildWalk(map);
  } else if (mapIndex == kPickupMapIndex) {
    BuildPickups(map);
  } else if (mapIndex == kHazardMapIndex) {
    BuildHazardBays(map);
  } else if (mapIndex == kWalkersMapIndex) {
    BuildWalkersLevel(map);
  } else if (mapIndex == kBossMapIndex) {
    BuildBossLevel(map);
  } else {
    BuildRoom(map, plan);
  }
  DrawIndexDigits(map, mapIndex);
  if (mapIndex == kActorMapIndex) BuildGalleries(map);
  return map;
}

std::vector<u8> MakePicture(const std::string& caption, const std::string& subtitle, u8 background, u8 accent) {
  Image img(320, 200, background);
  for (int y = 0; y < 200; y += 8) {
    for (int x = (y / 8) % 2 * 8; x < 320; x += 16) img.FillRect(x, y, 8, 8, static_cast<u8>(background ^ 8));
  }
  img.FillRect(16, 60, 288, 80, 0);
  img.FillRect(20, 64, 280, 72, accent);
  const int scale = caption.size() <= 8 ? 4 : 2;
  const int w = static_cast<int>(caption.size()) * 8 * scale;
  DrawText(img, (320 - w) / 2, 100 - 4 * scale - 8, caption, 15, scale);
  DrawText(img, (320 - static_cast<int>(subtitle.size()) * 8) / 2, 124, subtitle, 14);
  return EncodePicture(img);
}

std::vector<u8> MakeNoMemoryScreen() {
  return EncodeTextScreen(
      {
          {9, 20, "Not enough free memory to start the game.", 0x4F},
          {11, 14, "Unload resident programs or drivers and try again.", 0x47},
      },
      0x47);
}

std::vector<u8> MakeExitScreen(int episode) {
  return EncodeTextScreen(
      {
          {1, 0, std::string(80, '='), 0x1E},
          {3, 25, "Velto's Starward Journey - " + EpisodeName(episode), 0x1F},
          {6, 20, "Thanks for playing this test episode.", 0x17},
          {8, 20, "Its levels, pictures and tunes were all", 0x17},
          {9, 20, "made by the episode generator.", 0x17},
          {12, 20, "See you on the next journey!", 0x1B},
          {14, 0, std::string(80, '='), 0x1E},
      },
      0x17);
}

std::vector<u8> MakeDemo() {
  // 600 frames: walk east, hopping every 60 frames; each map's exit lies east.
  static constexpr u8 kEast = 0x02;
  static constexpr u8 kJump = 0x10;
  std::vector<u8> commands;
  for (int f = 0; f < 600; ++f) commands.push_back(static_cast<u8>(kEast | (f % 60 < 8 && f >= 60 ? kJump : 0)));
  return EncodeDemo(commands);
}

}  // namespace mkepisode

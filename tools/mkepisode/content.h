// The made-up contents of an episode: one builder per kind of entry, each
// returning the entry's bytes in its format (formats.h). All contents are
// generated from small rules, so every run yields the same bytes.
#pragma once

#include <string>
#include <vector>

#include "platform/pc/types.h"
#include "tools/mkepisode/formats.h"

namespace mkepisode {

// Sizes the game reads at start-up.
inline constexpr int kSolidTileCount = 2000;
inline constexpr int kTilesSize = kSolidTileCount * kSolidTileSize;  // 64000
inline constexpr int kStatusTileCount = 228;                          // 38 x 6
inline constexpr int kStatusSize = kStatusTileCount * kSolidTileSize;  // 7296
inline constexpr int kMaskedTileCount = 1000;
inline constexpr int kMaskTileSize = kMaskedTileCount * kMaskedTileSize;  // 40000
inline constexpr int kTileAttributesSize = 7000;
inline constexpr int kBackdropSize = 720 * kSolidTileSize;  // 23040
inline constexpr int kActorBlockSize = 65535;              // the first two blocks of the actor tiles

// Tile attribute bits.
inline constexpr u8 kBlockSouth = 0x01;
inline constexpr u8 kBlockNorth = 0x02;
inline constexpr u8 kBlockWest = 0x04;
inline constexpr u8 kBlockEast = 0x08;
inline constexpr u8 kBlockAll = 0x0F;
inline constexpr u8 kSlippery = 0x10;
inline constexpr u8 kInFront = 0x20;
inline constexpr u8 kClingable = 0x80;

// The solid tile store is laid out in ranges of one kind each; the first tile
// of each range is the one the levels place.
struct TileRange {
  int first;
  int last;
  u8 attributes;
  const char* kind;
};
const std::vector<TileRange>& SolidTileRanges();
const std::vector<TileRange>& MaskedTileRanges();

inline constexpr int kTileBrick = 10;     // solid on every side
inline constexpr int kTileClimb = 500;    // solid, clingable
inline constexpr int kTileIce = 600;      // solid, slippery
inline constexpr int kTileLedge = 700;    // stands on it from above only
inline constexpr int kTileScenery = 800;  // no attributes
inline constexpr int kTilePlatformFirst = 1978;  // 1978-1982: the moving platform, floor
inline constexpr int kTilePlatformLast = 1982;
inline constexpr int kMaskedCrate = 0;    // masked, solid on every side
inline constexpr int kMaskedGrass = 500;  // masked decoration
inline constexpr int kMaskedFoliage = 900;  // masked, in front of sprites
inline constexpr int kFirstUiTile = 1987;   // spinner 1987-1990, frame 1991-1998, interior 1999

// Start-up entries.
std::vector<u8> MakeSolidTiles();      // TILES.MNI
std::vector<u8> MakeStatusTiles();     // STATUS.MNI
std::vector<u8> MakeMaskedTiles();     // MASKTILE.MNI
std::vector<u8> MakeTileAttributes();  // TILEATTR.MNI

// Sprites: the tile data and its information table.
inline constexpr int kActorTypes = 266;
inline constexpr int kActorFramesPerType = 16;
inline constexpr int kSpriteTableFrames = 256;  // player and cartoon frame numbers are taken modulo 256
inline constexpr int kCartoonPictures = 24;
struct SpriteSet {
  std::vector<u8> tiles;
  std::vector<u8> info;
};
SpriteSet MakeActorSprites();    // ACTORS.MNI, ACTRINFO.MNI
SpriteSet MakePlayerSprites();   // PLAYERS.MNI, PLYRINFO.MNI
SpriteSet MakeCartoonSprites();  // CARTOON.MNI, CARTINFO.MNI

// Sound bank 0, 1 or 2 (sounds 1-23, 24-46, 47-69).
std::vector<u8> MakeSoundBank(int bank);

// Song number 0-18 of the music list.
std::vector<u8> MakeSong(int number);

// Backdrop number 0-25.
std::vector<u8> MakeBackdrop(int number);

// The map at index mapIndex (0-29) of the episode's level list.
LevelMap MakeLevel(int episode, int mapIndex);

// The map that also holds one object of every actor code 31..296 (actor
// types 0..265), on shelves of floor below the room: index 1 (the second
// regular map of both episodes).
inline constexpr int kActorMapIndex = 1;
inline constexpr int kActorShelfFirstRow = 24;  // floor rows 24, 29, 34, ...
inline constexpr int kActorShelfSpacing = 5;
inline constexpr int kActorsPerShelf = 20;      // at columns 2, 5, ..., 59

// Full-screen pictures: a caption over a patterned background.
std::vector<u8> MakePicture(const std::string& caption, const std::string& subtitle, u8 background, u8 accent);

// Text screens: the low-memory message and the episode's exit screen.
std::vector<u8> MakeNoMemoryScreen();
std::vector<u8> MakeExitScreen(int episode);

// The recorded demo: the player walks east with the odd jump.
std::vector<u8> MakeDemo();

}  // namespace mkepisode

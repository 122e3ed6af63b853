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
inline constexpr u8 kSloped = 0x40;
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
inline constexpr int kTileSlopeUp = 900;     // a slope with a floor, rising east
inline constexpr int kTileSlopeDown = 901;   // the same, falling east
inline constexpr int kTileSlopeFlat = 902;   // the same, level (the top of a hill)
inline constexpr int kTileSlipperySlope = 950;  // a slippery slope without floor, falling east
inline constexpr int kTileSlipperyClimb = 1000;  // solid, clingable and slippery
inline constexpr int kTileDigit = 1050;      // scenery: the blocks of a map's index digits
inline constexpr int kTileSwitchLeftFirst = 1965;  // 1965-1968: what a foot switch leaves at its first press
inline constexpr int kTileSwitchTop = 1969;        // 1969-1972: a foot switch's top (1969 also the monument column)
inline constexpr int kTileSwitchLeftLater = 1973;  // 1973-1976: what it leaves at later presses
inline constexpr int kTileDoor = 1977;             // a closed door
inline constexpr int kTilePlatformFirst = 1978;  // 1978-1982: the moving platform, floor
inline constexpr int kTilePlatformLast = 1982;
inline constexpr int kTileMysteryWallFirst = 1983;  // 1983-1986: the block a mystery wall stamps, solid
inline constexpr int kTileMysteryWallLast = 1986;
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
// One sprite per type number, then the demo sign (sprite 266), which no type uses.
inline constexpr int kActorSprites = kActorTypes + 1;
inline constexpr int kActorFramesPerType = 16;
// Actor frame f shows picture f & 3: the badge with the frame's mark, two
// 3 x 2 blocks at these pixels (west: bit 0, east: bit 1; set in the
// number's colour, clear in the badge colour ^ 8).
inline constexpr int kActorFramePictures = 4;
inline constexpr int kActorMarkWestX = 3, kActorMarkEastX = 10, kActorMarkY = 11;
inline constexpr int kSpriteTableFrames = 256;  // player and cartoon frame numbers are taken modulo 256
inline constexpr int kCartoonPictures = 24;
inline constexpr int kPlayerFramePictures = 48;  // player frames 0-47 each show their number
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

// Every map shows its index near the player start in digits of 3 x 5
// kTileDigit cells (one cell a digit's pixel, a blank column between two
// digits): the top row kDigitRowsAboveStart rows above the start's row
// (at least row 1), the first column one east of the start's column.
inline constexpr int kDigitRowsAboveStart = 10;
// Row r (0 top) of digit d as three bits, bit 2 the west column.
u8 DigitRow(int digit, int row);

// Map 0: the walk east (no jump needed up to the first step) over a hill of
// slopes, a hill with a slippery slope without floor, under a low ceiling,
// over a ledge bridge and ice, past a slippery clingable wall hanging within
// a jump's reach, a fountain on a shelf and a platform, to a 400-point
// prize, a one-row step, a bomb, a second step and the exit line; west of
// the start a shaft open down through the last row.
inline constexpr int kWalkMapIndex = 0;
inline constexpr int kWalkMapWidth = 512;
inline constexpr int kWalkStartX = 14;
inline constexpr int kWalkShaftFirst = 5;  // columns 5-8, from the floor row down
inline constexpr int kWalkShaftLast = 8;
inline constexpr int kWalkClimbWallX = 96;  // rows 4-11 (rows 1-3 bricks hold it)
inline constexpr int kWalkPrizeX = 126;
inline constexpr int kWalkBombX = 144;
inline constexpr int kWalkExitX = 151;
// One-row brick steps on the walk: the first stops a walk east between the
// prize and the bomb, the second between the bomb and the exit line, at the
// same columns whatever the frame rate; a jump east clears each.
inline constexpr int kWalkFirstStepX = 129;
inline constexpr int kWalkSecondStepX = 150;

// Map 1: the pickups walk (tools/README.md lists what stands where); the
// exit line at kPickupExitX ends it.
inline constexpr int kPickupMapIndex = 1;
inline constexpr int kPickupMapWidth = 512;
inline constexpr int kPickupStars = 25;
// The hint walk east of the rocket: the globes of hints 5 and 6 (types 208,
// 209) at kPickupHintGlobeX and kPickupHintGlobeGap columns further, then
// those of hints 0-4 (types 125, 204-207) every kPickupHintGlobeStep
// columns; a power-up module. The fountain (code 2) stands in the floor row
// between the stars and the barrels.
inline constexpr int kPickupHintGlobeX = 316;
inline constexpr int kPickupHintGlobeGap = 24;
inline constexpr int kPickupHintGlobeStep = 6;
inline constexpr int kPickupHintModuleX = 378;
inline constexpr int kPickupFountainX = 68;
inline constexpr int kPickupExitX = 400;

// The map that also holds one object of every actor code 31..296 (actor
// types 0..265), in galleries below the room's floor.
// Map 21: the hazard bays (level_hazards.cpp). The player starts at
// (kBaysStartX, kBaysStartRow), climbs a ramp of slopes from kBaysRampX and
// walks east on row kBaysWalkRow over kBayCount bays of kBayWidth open
// columns (rows 7-17), one every kBayPitch columns from kBayFirst, to the
// wall at kBaysWalkEnd (an exit line in the rock behind it); the
// ceiling's colours tell the view's column.
inline constexpr int kHazardMapIndex = 21;
inline constexpr int kHazardMapWidth = 512;
inline constexpr int kBaysWalkRow = 5;
inline constexpr int kBaysStartX = 2;
inline constexpr int kBaysStartRow = 10;
inline constexpr int kBaysRampX = 5;
inline constexpr int kBayCount = 7;
inline constexpr int kBayFirst = 11;
inline constexpr int kBayPitch = 40;
inline constexpr int kBayWidth = 30;
constexpr int BayFirstColumn(int bay) { return kBayFirst + bay * kBayPitch; }
inline constexpr int kBaysFallingFloorX = BayFirstColumn(5) + 16;
// A player stopped by the end wall has the last bay in view.
inline constexpr int kBaysWalkEnd = BayFirstColumn(kBayCount - 1) + 26;

inline constexpr int kActorMapIndex = 24;
inline constexpr int kActorShelfFirstRow = 24;  // floor rows 24, 29, 34, ...
inline constexpr int kActorShelfSpacing = 5;
// Nine a gallery at columns 10, 13, ..., 34: a gallery fits in the view of a
// player at the map's west end.
inline constexpr int kActorsPerShelf = 9;
inline constexpr int kActorShelfFirstColumn = 10;
inline constexpr int kActorShelfPitch = 3;
// A shaft east of the player's start through the room's floor and every
// gallery floor but the last: a walk east drops the player past them all.
inline constexpr int kActorShaftFirst = 5;
inline constexpr int kActorShaftLast = 8;
// The horizontal exit lines tick out of view and test the player's row
// alone, so they wait where the player's rows never meet them: type 265
// (the episode's end once the player is at or above it) in a closed pocket
// under the room's ceiling, type 250 (the level's end once the player is at
// or below it) in a closed pocket under the last gallery. The others fill the
// galleries in type order.
inline constexpr int kActorEndLineType = 250;
inline constexpr int kActorEpisodeEndLineType = 265;
inline constexpr int kActorShelves = (kActorTypes - 2 + kActorsPerShelf - 1) / kActorsPerShelf;
inline constexpr int kActorLastShelfRow = kActorShelfFirstRow + (kActorShelves - 1) * kActorShelfSpacing;
inline constexpr int kActorTopPocketColumn = 40;  // its 2 x 2 place in rows 1-2, a floor in row 3
inline constexpr int kActorTopPocketRow = 2;
inline constexpr int kActorFootPocketColumn = kActorShelfFirstColumn;  // rows 2-3 under the last floor
inline constexpr int kActorFootPocketRow = kActorLastShelfRow + 3;
// The vertical exit line (type 150) tests the column alone: its gallery place
// lies east of the player's reach in the shaft.
static_assert(kActorShelfFirstColumn + 150 % kActorsPerShelf * kActorShelfPitch > kActorShaftLast + 3);

// Full-screen pictures: a caption over a patterned background.
std::vector<u8> MakePicture(const std::string& caption, const std::string& subtitle, u8 background, u8 accent);

// Text screens: the low-memory message and the episode's exit screen.
std::vector<u8> MakeNoMemoryScreen();
std::vector<u8> MakeExitScreen(int episode);

// The recorded demo: the player walks east with the odd jump.
std::vector<u8> MakeDemo();

}  // namespace mkepisode

// The level's map cells and their attributes, the view, and the level-wide
// switches and counters that actors set while a level is built and played.
// Game thread only.
//
// Cells: mapData holds 32768 u16 cells, row after row; cell (x, y) is
// mapData[(y << mapYPower) + x], the map mapWidth cells wide and
// 32768 >> mapYPower rows high. Every reader and writer goes through
// GetMapTile / SetMapTile: a cell outside the map (x >= mapWidth or
// y >= 32768 >> mapYPower, 16-bit wrapped coordinates included) reads 0 and
// a write there is dropped, so a box hanging over an edge never wraps into
// another row.
//
// Attributes: cell value v has the attribute byte tileAttributeData[v / 8]
// (7000 entries: 0-1999 backdrop and solid values, 2000 + 5k masked tile k).
#pragma once

#include "platform/pc/types.h"

// Tile attribute bits.
inline constexpr u8 TILE_BLOCK_SOUTH = 0x01;  // floor: blocks downward movement
inline constexpr u8 TILE_BLOCK_NORTH = 0x02;  // ceiling: blocks upward movement
inline constexpr u8 TILE_BLOCK_WEST = 0x04;
inline constexpr u8 TILE_BLOCK_EAST = 0x08;
inline constexpr u8 TILE_SLIPPERY = 0x10;
inline constexpr u8 TILE_IN_FRONT = 0x20;     // drawn over sprites
inline constexpr u8 TILE_SLOPED = 0x40;
inline constexpr u8 TILE_CLINGABLE = 0x80;

inline constexpr u32 MAP_CELL_COUNT = 32768;   // mapData's 65536 bytes
inline constexpr u16 TILE_ATTRIBUTE_COUNT = 7000;

// The map's size: cells per row and its log2 (5 for 32 up to 11 for 2048).
extern u16 mapWidth;
extern u16 mapYPower;
// The largest scrollY: 32768 / mapWidth - 19, in 16 bits.
extern u16 maxScrollY;
// The play window's left column and top row (38 x 18 cells).
extern u16 scrollX;
extern u16 scrollY;
// The level's flags word as read (backdrop, rain, scroll flags, palette
// animation, music) and the values taken from it.
extern u16 mapVariables;
extern u16 hasRain;             // 0x20 or 0
extern u16 hasHScrollBackdrop;  // 0x40 or 0
extern u16 hasVScrollBackdrop;  // 0x80 or 0
extern u16 musicNum;
// Palette animation number 0-7 of the level's flags.
extern u8 paletteAnimationNum;
// The map index being played.
extern u16 levelNum;

// Flags word fields.
inline constexpr u16 MAP_FLAG_BACKDROP_MASK = 0x001F;
inline constexpr u16 MAP_FLAG_RAIN = 0x0020;
inline constexpr u16 MAP_FLAG_H_SCROLL = 0x0040;
inline constexpr u16 MAP_FLAG_V_SCROLL = 0x0080;
inline constexpr u16 MAP_FLAG_PALETTE_SHIFT = 8;   // 3 bits
inline constexpr u16 MAP_FLAG_MUSIC_SHIFT = 11;    // 5 bits

// The backdrop entries by number (flags bits 0-4); 26-31 name none.
inline constexpr u16 BACKDROP_NAME_COUNT = 26;
extern const char* const backdropNames[BACKDROP_NAME_COUNT];

// Level switches (1 at level start unless a platform or light switch exists).
extern u16 arePlatformsActive;
extern u16 areLightsActive;
extern u16 hasLightSwitch;
extern u16 areForceFieldsActive;
// Set to 4 by the mystery-wall switch; cleared after one actor pass.
extern u16 mysteryWallTime;
// Barrels and baskets built in this level (the last one broken gives a bonus).
extern u16 numBarrels;
// Eye plants built in this level, counted up to 15.
extern u16 numEyePlants;
// The level is won (actors, the input step and the demo set it; the frame
// loop starts the next level and clears it; every level start clears it).
extern u16 winLevel;
// The episode is won (the boss and the last exit set it; the frame loop
// shows the ending).
extern u16 winGame;

// The cell at column x, row y; 0 outside the map or without map data.
u16 GetMapTile(u16 x, u16 y);
// Stores a cell; dropped outside the map or without map data.
void SetMapTile(u16 value, u16 x, u16 y);
// The attribute byte of a cell value; 0 past entry 6999 or without a table.
u8 TileAttribute(u16 value);
// The attribute byte of the cell at (x, y) (0 outside the map).
inline u8 CellAttribute(u16 x, u16 y) { return TileAttribute(GetMapTile(x, y)); }
// A floor cell (sloped, or blocking the way down) among columns x .. x+w-1
// of row y. Cells outside the map are open air: nothing past the east edge
// or below the last row wraps into another row.
bool HasFloorCell(u16 x, u16 y, u16 w);

// Program-start values of this module's globals (tests).
void ResetLevelGlobals();

// The game's own EGA routines: video mode, palette and border, the page to
// draw on and the page to show, and 8 x 8 tile drawing into planar video
// memory (solid tiles copied through the latches; masked and sprite tiles
// from main memory, plain, upside down, white or translucent; the three
// lighten tiles of the light beams). Game thread only.
//
// Screen: 40 x 25 tiles. Tile (x, y) of the page being drawn starts at
// draw_page_base + yOffsetTable[y] + x; its 8 pixel rows lie 40 bytes apart.
// Every routine taking (x, y) draws nothing when x >= 40 or y >= 25 (its
// register writes still happen), so a tile off the screen never reaches the
// other page or the tile stores.
//
// Tile formats:
//   solid tile in video memory: 8 consecutive offsets (one per pixel row);
//   masked tile in main memory: 40 bytes, per pixel row a mask byte
//   (1 = transparent) and the row's bytes of planes 0, 1, 2, 3. Sprites,
//   masked map tiles and (after start-up inverts their masks) font glyphs
//   are masked tiles.
//
// Adapter state the routines rely on: sequencer index 2 for the whole run
// (SetVideoMode selects it), colour don't care 0, set/reset never enabled.
#pragma once

#include "platform/pc/types.h"

// Video memory map (byte offsets, the same in all four planes).
inline constexpr u16 VRAM_PAGE_SIZE = 0x2000;          // page n at n * 0x2000, 8000 bytes used
inline constexpr u16 VRAM_PAGE_BYTES = 8000;
inline constexpr u16 VRAM_SOLID_TILES = 0x4000;        // 2000 solid tiles, tile n at +8n
inline constexpr u16 VRAM_STATUS_TILES = 0x8000;       // 228 status-bar tiles
inline constexpr u16 VRAM_BACKDROP = 0xA300;           // 40 x 18 backdrop tiles
inline constexpr u16 VRAM_BACKDROP_SHIFT_X = 0xB980;   // shifted half a tile horizontally
inline constexpr u16 VRAM_BACKDROP_SHIFT_Y = 0xD000;   // shifted half a tile vertically
inline constexpr u16 VRAM_BACKDROP_SHIFT_XY = 0xE680;  // shifted both ways

inline constexpr u16 SCREEN_TILE_COLUMNS = 40;
inline constexpr u16 SCREEN_TILE_ROWS = 25;
inline constexpr u16 MASKED_TILE_BYTES = 40;
inline constexpr u16 MASKED_CELL_BASE = 16000;  // masked map cells start here

extern const u16 yOffsetTable[25];  // 320 * y
extern u16 draw_page_number;        // the page being drawn on (0 or 1)
extern u32 draw_page_base;          // draw_page_number * 8192
extern u16 activePage;              // the page being shown; callers keep it

// Mode set (0x0D clears video memory), then colour don't care 0 (word 0x0007
// to 0x3CE) and sequencer index 2 (byte to 0x3C4).
void SetVideoMode(u8 mode);
void SetPaletteRegister(u8 index, u8 value);
// Tests only: when set, SetPaletteRegister and the three lighten routines
// report each call here first (null in the game). The lighten trace's kind
// is 0 west, 1 whole tile, 2 east.
extern void (*setPaletteRegisterTrace)(u8 index, u8 value);
extern void (*lightenScreenTileTrace)(u16 kind, u16 x, u16 y);
void SetBorderColorRegister(u8 value);
void SelectDrawPage(u16 page);
// Shows the page (display start page * 8192) and tells the host a frame is
// ready. Does not change activePage.
void SelectActivePage(u8 page);

// Copies the solid tile at video offset 0x4000 + source to screen offset
// `screen` (relative to the page, e.g. yOffsetTable[y] + x) of the draw page.
// `source` is RELATIVE TO THE SOLID-TILE STORE at 0x4000: 8 * n for store
// tile n (a map cell value 80..15999 is such an offset), 0x4000 + 8 * n for
// status-bar tile n, 0x6300 + offset for the backdrop (0xA300 absolute), and
// so on; an absolute video offset A is passed as A - 0x4000 (wrapping).
// The caller has set map mask 0x0F and write mode 1. A screen offset whose
// tile would run past the page's 8000 bytes draws nothing.
void DrawSolidTile(u16 source, u16 screen);

// Draws at tile (x, y) the masked tile at byte offset - 16000 of the
// `tilesSize` bytes at `tiles` (`offset` is a map cell value >= 16000). Sets
// write mode 0 first; leaves map mask 0x0F and write mode 1 afterwards. A
// tile whose 40 bytes are not all inside the data draws nothing and leaves
// the adapter as it was.
void DrawMaskedTile(const u8* tiles, u32 tilesSize, u32 offset, u16 x, u16 y);

// Sprite tiles: `tile` is the 40-byte masked tile itself. The caller has set
// write mode 0 and bit mask 0xFF. Afterwards map mask = plane 3, read map 3.
void DrawSpriteTile(const u8* tile, u16 x, u16 y);
void DrawSpriteTileFlipped(const u8* tile, u16 x, u16 y);  // rows upside down
// Opaque pixels become colour 15. Leaves function replace, write/read mode 0
// and map mask 0x0F.
void DrawSpriteTileWhite(const u8* tile, u16 x, u16 y);
// Sets the intensity bit (plane 3) under the opaque pixels; the tile's
// colours are unused. Leaves the bit mask of the last row and map mask
// plane 3: the caller restores bit mask 0xFF.
void DrawSpriteTileTranslucent(const u8* tile, u16 x, u16 y);

// Lighten tiles: set the intensity bit of screen pixels of tile (x, y). The
// caller has set write mode 0 and read mode 0. Each leaves map mask plane 3.
void LightenScreenTile(u16 x, u16 y);      // all 64 pixels; leaves bit mask 0xFF
void LightenScreenTileWest(u16 x, u16 y);  // lower-right triangle (r + 1 rightmost pixels of row r)
void LightenScreenTileEast(u16 x, u16 y);  // lower-left triangle (r + 1 leftmost pixels of row r)

// Raw CPU access to video memory through the adapter's current registers.
void dos_vram_write(u16 offset, u8 value);
u8 dos_vram_read(u16 offset);

void ResetLowlevelEgaGlobals();

// The parallax backdrop in video memory and the drawing of the map over it.
// Game thread only.
//
// A backdrop is 720 solid tiles of 32 bytes (8 pixel rows of four plane
// bytes), 40 across and 18 down, row after row: 23040 bytes. Video memory
// keeps four copies (VRAM_BACKDROP and its three shifted copies, see
// lowlevel_ega.h), 5760 bytes per plane each.
#pragma once

#include "platform/pc/types.h"

inline constexpr u16 BACKDROP_TILE_COLUMNS = 40;
inline constexpr u16 BACKDROP_TILE_ROWS = 18;
inline constexpr u32 BACKDROP_SIZE = 23040;
inline constexpr u32 BACKDROP_WRAP_SCRATCH_SIZE = 640;  // one tile row's top halves
inline constexpr u16 PLAY_WINDOW_COLUMNS = 38;
inline constexpr u16 PLAY_WINDOW_ROWS = 18;

// dst = src moved 4 pixels left, each pixel row's leftmost 4 pixels
// reappearing at its right end. src and dst must not overlap unless equal
// (an equal pair shifts in place).
void WrapBackdropHorizontal(const u8* src, u8* dst);
// dst = src moved 4 pixel rows up, the top rows reappearing at the bottom.
// scratch holds 640 bytes; src and dst may be the same buffer.
void WrapBackdropVertical(const u8* src, u8* dst, u8* scratch);
// Writes a 23040-byte backdrop to video memory at `base` upwards (5760
// bytes per plane): write mode 0, bit mask 0xFF, one plane at a time.
void UploadBackdrop(const u8* backdrop, u16 base);

// Draws the 38 x 18 play window of the draw page from the map at
// (scrollX, scrollY), clamping scrollY to maxScrollY first: every cell over
// the backdrop copy its scroll flags and the odd scroll choose, solid cells
// as their tile, masked cells as the backdrop with the masked tile over it
// (a masked value whose tile lies past maskedTileData shows the backdrop).
void DrawMapRegion();

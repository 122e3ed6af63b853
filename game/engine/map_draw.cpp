// Backdrop copies and map drawing.
#include "game/engine/map_draw.h"

#include <cstring>

#include "game/engine/buffers.h"
#include "game/engine/level.h"
#include "game/engine/lowlevel_ega.h"
#include "platform/pc/ports.h"

namespace {

// Shifts the backdrop by half tiles and paints the play window over it. The two wrap functions
// work in main memory, UploadBackdrop spreads the interleaved plane bytes over video memory, and
// DrawMapRegion then only picks one of the copies and a start place in backdropTable. The copies
// it can pick must be uploaded before the window is drawn, because backdrop tiles are copied from
// video memory to video memory.
constexpr u32 TILE_BYTES = 32;
constexpr u32 HALF_TILE_BYTES = 16;
constexpr u32 TILE_ROW_BYTES = BACKDROP_TILE_COLUMNS * TILE_BYTES;  // 1280
constexpr u16 PLANE_BYTES = BACKDROP_SIZE / 4;                       // 5760
// Fits both horizontal states: 0xD000 - 0xA300 and 0xE680 - 0xB980 are each 0x2D00.
constexpr u16 SHIFT_Y_STEP = VRAM_BACKDROP_SHIFT_Y - VRAM_BACKDROP;  // 0x2D00

}  // namespace

void WrapBackdropHorizontal(const u8* src, u8* dst) {
    u8 row[BACKDROP_TILE_COLUMNS];
    for (u32 tileRow = 0; tileRow < BACKDROP_TILE_ROWS; ++tileRow)
        for (u32 pixelRow = 0; pixelRow < 8; ++pixelRow)
            for (u32 plane = 0; plane < 4; ++plane) {
                const u32 base = tileRow * TILE_ROW_BYTES + pixelRow * 4 + plane;
                // The whole row is gathered before any store, so src may equal dst: the last tile
                // still needs the first tile's old byte.
                for (u32 i = 0; i < BACKDROP_TILE_COLUMNS; ++i) row[i] = src[base + i * TILE_BYTES];
                for (u32 i = 0; i < BACKDROP_TILE_COLUMNS; ++i) {
                    const u8 next = row[(i + 1) % BACKDROP_TILE_COLUMNS];
                    // A byte holds 8 pixels of one plane, so 4 pixels are a nibble: 0x12 followed
                    // by 0x34 gives 0x23.
                    dst[base + i * TILE_BYTES] = static_cast<u8>((row[i] << 4) | (next >> 4));
                }
            }
}

void WrapBackdropVertical(const u8* src, u8* dst, u8* scratch) {
    for (u32 c = 0; c < BACKDROP_TILE_COLUMNS; ++c)
        std::memcpy(scratch + c * HALF_TILE_BYTES, src + c * TILE_BYTES, HALF_TILE_BYTES);
    for (u32 r = 0; r < BACKDROP_TILE_ROWS; ++r)
        for (u32 c = 0; c < BACKDROP_TILE_COLUMNS; ++c) {
            const u32 at = r * TILE_ROW_BYTES + c * TILE_BYTES;
            // Output row r only reads source rows r and r + 1, which no
            // earlier output tile has overwritten; the wrapped row 0 comes
            // from the scratch copy.
            std::memmove(dst + at, src + at + HALF_TILE_BYTES, HALF_TILE_BYTES);
            const u8* lower = r + 1 < BACKDROP_TILE_ROWS ? src + at + TILE_ROW_BYTES : scratch + c * HALF_TILE_BYTES;
            std::memmove(dst + at + HALF_TILE_BYTES, lower, HALF_TILE_BYTES);
        }
}

void UploadBackdrop(const u8* backdrop, u16 base) {
    outport(0x3CE, 0x0005);  // write mode 0
    outport(0x3CE, 0xFF08);  // bit mask 0xFF
    // Plane by plane: no write reads the latches, so the order of the
    // stores does not matter, and one map-mask change per plane will do.
    for (u16 p = 0; p < 4; ++p) {
        outport(0x3C4, static_cast<u16>(((1u << p) << 8) | 0x02));
        for (u16 o = 0; o < PLANE_BYTES; ++o)
            dos_vram_write(static_cast<u16>(base + o), backdrop[static_cast<u32>(o) * 4 + p]);
    }
}

void DrawMapRegion() {
    if (scrollY > maxScrollY) scrollY = maxScrollY;

    u16 base = VRAM_BACKDROP;
    if (hasHScrollBackdrop != 0 && (scrollX & 1) != 0) base = VRAM_BACKDROP_SHIFT_X;
    if (hasVScrollBackdrop != 0 && (scrollY & 1) != 0) base = static_cast<u16>(base + SHIFT_Y_STEP);
    // A scroll step moves the map one tile but the backdrop half a tile, the odd half coming from
    // the shifted copy. With both flags set, scrollX 83 gives column 41 % 40 = 1 and scrollY 37
    // gives row 18 % 18 = 0.
    const u32 k = (hasVScrollBackdrop != 0 ? ((scrollY / 2) % BACKDROP_TILE_ROWS) * BACKDROP_TABLE_COLUMNS : 0) +
                  (hasHScrollBackdrop != 0 ? (scrollX / 2) % BACKDROP_TILE_COLUMNS : 0);
    const u16* table = &backdropTable[0][0];
    const u16 source = static_cast<u16>(base - VRAM_SOLID_TILES);

    outport(0x3C4, 0x0F02);  // all planes
    outport(0x3CE, 0x0105);  // write mode 1: latched copies
    for (u16 r = 1; r <= PLAY_WINDOW_ROWS; ++r)
        for (u16 s = 1; s <= PLAY_WINDOW_COLUMNS; ++s) {
            const u16 v = GetMapTile(static_cast<u16>(scrollX + s - 1), static_cast<u16>(scrollY + r - 1));
            const u16 screen = static_cast<u16>(yOffsetTable[r] + s);
            const u16 backdrop = static_cast<u16>(source + table[k + (r - 1u) * BACKDROP_TABLE_COLUMNS + (s - 1u)]);
            if (v >= 80 && v < MASKED_CELL_BASE) {
                DrawSolidTile(v, screen);
                continue;
            }
            // Masked cells need the backdrop first, since transparent pixels keep what is already
            // there. DrawMaskedTile leaves write mode 1 and all planes on, so the next copy needs
            // no new set-up.
            DrawSolidTile(backdrop, screen);
            if (v >= MASKED_CELL_BASE) DrawMaskedTile(maskedTileData, MASKED_TILE_DATA_SIZE, v, s, r);
        }
}

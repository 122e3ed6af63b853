// Low-level EGA drawing: register setups and the per-row read/modify/write
// loops of the tile routines, all through the emulated adapter.
#include "game/engine/lowlevel_ega.h"

#include "platform/pc/ega.h"
#include "platform/pc/host_services.h"

const u16 yOffsetTable[25] = {0,    320,  640,  960,  1280, 1600, 1920, 2240, 2560,
                              2880, 3200, 3520, 3840, 4160, 4480, 4800, 5120, 5440,
                              5760, 6080, 6400, 6720, 7040, 7360, 7680};
u16 draw_page_number = 0;
u32 draw_page_base = 0;
u16 activePage = 0;

namespace {

constexpr u16 ROW_BYTES = 40;
constexpr u16 LAST_TILE_OFFSET = VRAM_PAGE_BYTES - 7 * ROW_BYTES - 1;  // 7719

// Register words: data byte high, index low (index then data on the port pair).
constexpr u16 MAP_MASK_ALL = 0x0F02;
constexpr u16 MODE_WRITE0 = 0x0005;
constexpr u16 MODE_WRITE1 = 0x0105;
constexpr u16 MODE_READ1_WRITE0 = 0x0805;
constexpr u16 FUNCTION_REPLACE = 0x0003;
constexpr u16 FUNCTION_OR = 0x1003;
constexpr u16 BIT_MASK_ALL = 0xFF08;
constexpr u16 COLOR_DONT_CARE_NONE = 0x0007;
constexpr u8 MAP_MASK_PLANE3 = 0x08;

u16 MapMaskWord(u8 planes) { return static_cast<u16>(planes << 8 | EGA_SEQ_MAP_MASK); }
u16 ReadMapWord(u8 plane) { return static_cast<u16>(plane << 8 | EGA_GC_READ_MAP); }
u16 BitMaskWord(u8 mask) { return static_cast<u16>(mask << 8 | EGA_GC_BIT_MASK); }

bool OnScreen(u16 x, u16 y) { return x < SCREEN_TILE_COLUMNS && y < SCREEN_TILE_ROWS; }

// Offset of the top row of an on-screen tile (x, y) of the draw page.
u16 TileOffset(u16 x, u16 y) {
    return static_cast<u16>(draw_page_base + yOffsetTable[y] + x);
}

// Plane by plane: screen = (screen AND mask) OR plane bits, row r of the tile
// to screen row r (or 7 - r when flipped). Leaves plane 3 selected.
void DrawMaskedPlanes(const u8* tile, u16 x, u16 y, bool flipped) {
    const bool visible = OnScreen(x, y);
    const u16 top = visible ? TileOffset(x, y) : 0;
    for (u8 p = 0; p < 4; ++p) {
        ega_out_word(EGA_PORT_SEQ_INDEX, MapMaskWord(static_cast<u8>(1 << p)));
        ega_out_word(EGA_PORT_GC_INDEX, ReadMapWord(p));
        if (!visible) continue;
        for (u16 r = 0; r < 8; ++r) {
            const u8* row = tile + r * 5;
            const u16 offset = static_cast<u16>(top + ROW_BYTES * (flipped ? 7 - r : r));
            const u8 screen = ega_read(offset);
            ega_write(offset, static_cast<u8>((screen & row[0]) | row[1 + p]));
        }
    }
}

}  // namespace

void SetVideoMode(u8 mode) {
    ega_set_video_mode(mode);
    ega_out_word(EGA_PORT_GC_INDEX, COLOR_DONT_CARE_NONE);
    ega_out_byte(EGA_PORT_SEQ_INDEX, EGA_SEQ_MAP_MASK);
}

void (*setPaletteRegisterTrace)(u8, u8) = nullptr;
void (*lightenScreenTileTrace)(u16, u16, u16) = nullptr;

void SetPaletteRegister(u8 index, u8 value) {
    if (setPaletteRegisterTrace != nullptr) setPaletteRegisterTrace(index, value);
    ega_set_palette_register(index, value);
}

void SetBorderColorRegister(u8 value) { ega_set_border_color(value); }

void SelectDrawPage(u16 page) {
    draw_page_number = page;
    draw_page_base = static_cast<u32>(page) * VRAM_PAGE_SIZE;
}

void SelectActivePage(u8 page) {
    ega_select_active_page(page);
    platform_page_flipped();
}

void DrawSolidTile(u16 source, u16 screen) {
    // Off the page: the rows would land in the other page or a tile store.
    if (screen > LAST_TILE_OFFSET) return;
    const u16 from = static_cast<u16>(VRAM_SOLID_TILES + source);
    const u16 to = static_cast<u16>(draw_page_base + screen);
    for (u16 r = 0; r < 8; ++r) {
        ega_read(static_cast<u16>(from + r));                 // latches: all four planes
        ega_write(static_cast<u16>(to + ROW_BYTES * r), 0);   // write mode 1 stores the latches
    }
}

void DrawMaskedTile(const u8* tiles, u32 tilesSize, u32 offset, u16 x, u16 y) {
    // The tile is found from the offset: a pointer formed 16000 bytes ahead
    // of it could lie past the data.
    if (tiles == nullptr || offset < MASKED_CELL_BASE || offset - MASKED_CELL_BASE + MASKED_TILE_BYTES > tilesSize)
        return;
    ega_out_word(EGA_PORT_GC_INDEX, MODE_WRITE0);
    DrawMaskedPlanes(tiles + (offset - MASKED_CELL_BASE), x, y, false);
    // Ready for solid tiles again.
    ega_out_word(EGA_PORT_SEQ_INDEX, MAP_MASK_ALL);
    ega_out_word(EGA_PORT_GC_INDEX, MODE_WRITE1);
}

void DrawSpriteTile(const u8* tile, u16 x, u16 y) { DrawMaskedPlanes(tile, x, y, false); }

void DrawSpriteTileFlipped(const u8* tile, u16 x, u16 y) { DrawMaskedPlanes(tile, x, y, true); }

void DrawSpriteTileWhite(const u8* tile, u16 x, u16 y) {
    ega_out_byte(EGA_PORT_SEQ_DATA, 0x0F);
    ega_out_word(EGA_PORT_GC_INDEX, FUNCTION_OR);
    ega_out_word(EGA_PORT_GC_INDEX, MODE_READ1_WRITE0);
    if (OnScreen(x, y)) {
        const u16 top = TileOffset(x, y);
        for (u16 r = 0; r < 8; ++r) {
            const u16 offset = static_cast<u16>(top + ROW_BYTES * r);
            // Read mode 1 with don't care 0 answers 0xFF and loads the latches;
            // ORing the opaque bits into all planes makes them colour 15.
            const u8 compare = ega_read(offset);
            ega_write(offset, static_cast<u8>(~tile[r * 5] & compare));
        }
    }
    ega_out_word(EGA_PORT_GC_INDEX, FUNCTION_REPLACE);
    ega_out_word(EGA_PORT_GC_INDEX, MODE_WRITE0);
}

void DrawSpriteTileTranslucent(const u8* tile, u16 x, u16 y) {
    ega_out_byte(EGA_PORT_SEQ_INDEX, EGA_SEQ_MAP_MASK);
    const bool visible = OnScreen(x, y);
    const u16 top = visible ? static_cast<u16>(draw_page_base + 320 * y + x) : 0;
    for (u16 r = 0; r < 8; ++r) {
        ega_out_word(EGA_PORT_GC_INDEX, BitMaskWord(static_cast<u8>(~tile[r * 5])));
        ega_out_byte(EGA_PORT_SEQ_DATA, MAP_MASK_PLANE3);
        if (!visible) continue;
        const u16 offset = static_cast<u16>(top + ROW_BYTES * r);
        ega_read(offset);
        ega_write(offset, 0xFF);
    }
}

void LightenScreenTile(u16 x, u16 y) {
    if (lightenScreenTileTrace != nullptr) lightenScreenTileTrace(1, x, y);
    ega_out_word(EGA_PORT_GC_INDEX, BIT_MASK_ALL);
    ega_out_byte(EGA_PORT_SEQ_DATA, MAP_MASK_PLANE3);
    if (!OnScreen(x, y)) return;
    const u16 top = TileOffset(x, y);
    for (u16 r = 0; r < 8; ++r) ega_write(static_cast<u16>(top + ROW_BYTES * r), 0xFF);
}

// Kept: "West" lights the lower-right triangle, as the game always drew it.
void LightenScreenTileWest(u16 x, u16 y) {
    if (lightenScreenTileTrace != nullptr) lightenScreenTileTrace(0, x, y);
    ega_out_byte(EGA_PORT_SEQ_DATA, MAP_MASK_PLANE3);
    const bool visible = OnScreen(x, y);
    const u16 top = visible ? TileOffset(x, y) : 0;
    for (u16 r = 0; r < 8; ++r) {
        const u8 mask = static_cast<u8>((2u << r) - 1);  // 0x01, 0x03, ... 0xFF
        ega_out_word(EGA_PORT_GC_INDEX, BitMaskWord(mask));
        if (!visible) continue;
        const u16 offset = static_cast<u16>(top + ROW_BYTES * r);
        ega_read(offset);
        ega_write(offset, mask);
    }
}

// Kept: "East" lights the lower-left triangle.
void LightenScreenTileEast(u16 x, u16 y) {
    if (lightenScreenTileTrace != nullptr) lightenScreenTileTrace(2, x, y);
    ega_out_byte(EGA_PORT_SEQ_DATA, MAP_MASK_PLANE3);
    const bool visible = OnScreen(x, y);
    const u16 top = visible ? TileOffset(x, y) : 0;
    u8 mask = 0;
    for (u16 r = 0; r < 8; ++r) {
        mask = static_cast<u8>((mask >> 1) | 0x80);  // 0x80, 0xC0, ... 0xFF
        ega_out_word(EGA_PORT_GC_INDEX, BitMaskWord(mask));
        if (!visible) continue;
        const u16 offset = static_cast<u16>(top + ROW_BYTES * r);
        ega_read(offset);
        ega_write(offset, mask);
    }
}

void dos_vram_write(u16 offset, u8 value) { ega_write(offset, value); }

u8 dos_vram_read(u16 offset) { return ega_read(offset); }

void ResetLowlevelEgaGlobals() {
    setPaletteRegisterTrace = nullptr;
    lightenScreenTileTrace = nullptr;
    draw_page_number = 0;
    draw_page_base = 0;
    activePage = 0;
}

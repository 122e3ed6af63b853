// Low-level EGA drawing: every tile routine on both pages against a model of
// its pixels, the adapter state it leaves, and clipping at the screen edge.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "game/engine/lowlevel_ega.h"
#include "platform/pc/ega.h"
#include "tests/support/ega_decode.h"
#include "tests/support/fake_host.h"

namespace {

using Tile = std::array<u8, 40>;

// Pixel colour of the background under the drawn cell: every colour, some
// with the intensity bit already set.
u8 BackgroundColor(int x, int r) { return static_cast<u8>((x * 3 + r * 5) & 15); }

// Masked tile from per-pixel colours, -1 = transparent.
Tile MakeTile(const std::function<int(int x, int r)>& color) {
    Tile t{};
    for (int r = 0; r < 8; ++r)
        for (int x = 0; x < 8; ++x) {
            const int c = color(x, r);
            const u8 bit = static_cast<u8>(0x80 >> x);
            if (c < 0) {
                t[r * 5] |= bit;
                continue;
            }
            for (int p = 0; p < 4; ++p)
                if ((c >> p) & 1) t[r * 5 + 1 + p] |= bit;
        }
    return t;
}

const Tile ALL_TRANSPARENT = MakeTile([](int, int) { return -1; });
const Tile ALL_OPAQUE = MakeTile([](int x, int r) { return (x + 2 * r) & 15; });
// Left half transparent; every row different, so a flip shows.
const Tile HALF = MakeTile([](int x, int r) { return x < 4 ? -1 : (r * 2 + (x & 1)) & 15; });
// A diagonal of opaque pixels.
const Tile DIAGONAL = MakeTile([](int x, int r) { return x == r || x == 7 - r ? 1 : -1; });

bool Opaque(const Tile& t, int x, int r) { return !((t[r * 5] >> (7 - x)) & 1); }

// Video memory as the fixture left it, for "nothing else changed".
std::vector<u8> Snapshot() {
    std::vector<u8> v(4 * 65536);
    for (int p = 0; p < 4; ++p)
        for (int a = 0; a < 65536; ++a) v[p * 65536 + a] = ega_peek_plane(p, static_cast<u16>(a));
    return v;
}

// Offsets that differ between two snapshots (any plane).
std::vector<int> ChangedOffsets(const std::vector<u8>& a, const std::vector<u8>& b) {
    std::vector<int> out;
    for (int off = 0; off < 65536; ++off)
        for (int p = 0; p < 4; ++p)
            if (a[p * 65536 + off] != b[p * 65536 + off]) {
                out.push_back(off);
                break;
            }
    return out;
}

constexpr int STORE_TILE = 5;        // solid test tile in the store
constexpr u16 CELL_X = 3, CELL_Y = 2;

class LowlevelEga : public testing::Test {
protected:
    void SetUp() override {
        ega_init();
        ResetLowlevelEgaGlobals();
        SetVideoMode(0x0D);
        // A different background in each page's cell, all 40 x 25 cells
        // patterned so a stray write would show.
        for (int page = 0; page < 2; ++page)
            for (int y = 0; y < 200; ++y)
                for (int xb = 0; xb < 40; ++xb) {
                    u8 planes[4] = {};
                    for (int x = 0; x < 8; ++x) {
                        const u8 c = static_cast<u8>(BackgroundColor(x, y & 7) ^ (page * 5));
                        for (int p = 0; p < 4; ++p)
                            if ((c >> p) & 1) planes[p] |= static_cast<u8>(0x80 >> x);
                    }
                    for (int p = 0; p < 4; ++p)
                        ega_poke_plane(p, static_cast<u16>(page * 0x2000 + y * 40 + xb), planes[p]);
                }
        // The solid test tile, uploaded the way start-up does it.
        UploadSolidTile(static_cast<u16>(VRAM_SOLID_TILES + 8 * STORE_TILE), SolidTile());
    }

    static std::array<u8, 32> SolidTile() {
        std::array<u8, 32> t{};
        for (int i = 0; i < 32; ++i) t[i] = static_cast<u8>(i * 37 + 11);
        return t;
    }

    static void UploadSolidTile(u16 offset, const std::array<u8, 32>& tile) {
        ega_out_word(EGA_PORT_GC_INDEX, 0x0005);
        ega_out_word(EGA_PORT_GC_INDEX, 0xFF08);
        for (int r = 0; r < 8; ++r)
            for (int p = 0; p < 4; ++p) {
                ega_out_word(EGA_PORT_SEQ_INDEX, static_cast<u16>((1 << p) << 8 | 2));
                dos_vram_write(static_cast<u16>(offset + r), tile[r * 4 + p]);
            }
    }
};

// What the caller has set before the routine runs.
enum class Setup { Solid, Sprite, Mode0 };

// Expected registers afterwards (-1: not checked).
struct After {
    int map_mask, read_map, gc_mode, data_rotate, bit_mask;
};

struct DrawCase {
    const char* name;
    Setup setup;
    std::function<void(u16 x, u16 y)> draw;
    std::function<int(const EgaCell& before, int x, int r)> expect;
    After after;
};

u8 maskedData[MASKED_TILE_BYTES];

const DrawCase DRAW_CASES[] = {
    {"SolidTile", Setup::Solid,
     [](u16 x, u16 y) { DrawSolidTile(8 * STORE_TILE, static_cast<u16>(yOffsetTable[y] + x)); },
     [](const EgaCell&, int x, int r) {
         const auto t = [] {
             std::array<u8, 32> t{};
             for (int i = 0; i < 32; ++i) t[i] = static_cast<u8>(i * 37 + 11);
             return t;
         }();
         return static_cast<int>(ega_cell_from_solid_tile(t.data()).pixel[r][x]);
     },
     {0x0F, -1, 0x01, 0, 0xFF}},
    {"MaskedTileAllTransparent", Setup::Solid,
     [](u16 x, u16 y) {
         std::copy(ALL_TRANSPARENT.begin(), ALL_TRANSPARENT.end(), maskedData);
         DrawMaskedTile(maskedData, sizeof maskedData, MASKED_CELL_BASE, x, y);
     },
     [](const EgaCell& before, int x, int r) { return static_cast<int>(before.pixel[r][x]); },
     {0x0F, 3, 0x01, 0, 0xFF}},
    {"MaskedTileAllOpaque", Setup::Solid,
     [](u16 x, u16 y) {
         std::copy(ALL_OPAQUE.begin(), ALL_OPAQUE.end(), maskedData);
         DrawMaskedTile(maskedData, sizeof maskedData, MASKED_CELL_BASE, x, y);
     },
     [](const EgaCell&, int x, int r) { return (x + 2 * r) & 15; },
     {0x0F, 3, 0x01, 0, 0xFF}},
    {"SpriteTileHalf", Setup::Sprite, [](u16 x, u16 y) { DrawSpriteTile(HALF.data(), x, y); },
     [](const EgaCell& before, int x, int r) {
         return static_cast<int>(ega_cell_from_masked_tile(HALF.data(), before).pixel[r][x]);
     },
     {0x08, 3, 0x00, 0, 0xFF}},
    {"SpriteTileFlipped", Setup::Sprite,
     [](u16 x, u16 y) { DrawSpriteTileFlipped(HALF.data(), x, y); },
     [](const EgaCell& before, int x, int r) {
         // Tile row 7 - r lands on screen row r; columns are not mirrored.
         return Opaque(HALF, x, 7 - r) ? ((7 - r) * 2 + (x & 1)) & 15 : before.pixel[r][x];
     },
     {0x08, 3, 0x00, 0, 0xFF}},
    {"SpriteTileWhite", Setup::Sprite,
     [](u16 x, u16 y) { DrawSpriteTileWhite(DIAGONAL.data(), x, y); },
     [](const EgaCell& before, int x, int r) {
         return Opaque(DIAGONAL, x, r) ? 15 : before.pixel[r][x];
     },
     {0x0F, -1, 0x00, 0, 0xFF}},
    {"SpriteTileTranslucent", Setup::Sprite,
     [](u16 x, u16 y) { DrawSpriteTileTranslucent(HALF.data(), x, y); },
     [](const EgaCell& before, int x, int r) {
         return Opaque(HALF, x, r) ? before.pixel[r][x] | 8 : before.pixel[r][x];
     },
     {0x08, -1, 0x00, 0, 0x0F}},  // bit mask of the last row: its opaque right half
    {"LightenAll", Setup::Mode0, [](u16 x, u16 y) { LightenScreenTile(x, y); },
     [](const EgaCell& before, int x, int r) { return before.pixel[r][x] | 8; },
     {0x08, -1, 0x00, 0, 0xFF}},
    {"LightenWestLowerRight", Setup::Mode0, [](u16 x, u16 y) { LightenScreenTileWest(x, y); },
     [](const EgaCell& before, int x, int r) {
         return x >= 7 - r ? before.pixel[r][x] | 8 : before.pixel[r][x];
     },
     {0x08, -1, 0x00, 0, 0xFF}},
    {"LightenEastLowerLeft", Setup::Mode0, [](u16 x, u16 y) { LightenScreenTileEast(x, y); },
     [](const EgaCell& before, int x, int r) {
         return x <= r ? before.pixel[r][x] | 8 : before.pixel[r][x];
     },
     {0x08, -1, 0x00, 0, 0xFF}},
};

void ApplySetup(Setup s) {
    switch (s) {
    case Setup::Solid:
        ega_out_word(EGA_PORT_SEQ_INDEX, 0x0F02);
        ega_out_word(EGA_PORT_GC_INDEX, 0x0105);
        break;
    case Setup::Sprite:
        ega_out_word(EGA_PORT_GC_INDEX, 0x0005);
        ega_out_word(EGA_PORT_GC_INDEX, 0xFF08);
        break;
    case Setup::Mode0:
        ega_out_word(EGA_PORT_GC_INDEX, 0x0005);
        break;
    }
}

struct Placement {
    u16 page, x, y;
};

// The adapter state a routine leaves; the same whether or not its tile was on
// the screen, so the next routine finds the registers it relies on.
void ExpectRegistersAfter(const After& after) {
    const ega_registers regs = ega_get_registers();
    EXPECT_EQ(regs.seq_index, 2);
    if (after.map_mask >= 0) {
        EXPECT_EQ(regs.map_mask, after.map_mask);
    }
    if (after.read_map >= 0) {
        EXPECT_EQ(regs.read_map, after.read_map);
    }
    if (after.gc_mode >= 0) {
        EXPECT_EQ(regs.gc_mode, after.gc_mode);
    }
    if (after.data_rotate >= 0) {
        EXPECT_EQ(regs.data_rotate, after.data_rotate);
    }
    if (after.bit_mask >= 0) {
        EXPECT_EQ(regs.bit_mask, after.bit_mask);
    }
}

class LowlevelEgaDraw : public LowlevelEga,
                        public testing::WithParamInterface<std::tuple<DrawCase, Placement>> {};

TEST_P(LowlevelEgaDraw, DrawsModelPixelsOnlyInItsCell) {
    const auto& [c, at] = GetParam();
    SelectDrawPage(at.page);
    ApplySetup(c.setup);
    const EgaCell before = ega_page_cell(at.page, at.x, at.y);
    const std::vector<u8> memory = Snapshot();

    c.draw(at.x, at.y);

    const EgaCell got = ega_page_cell(at.page, at.x, at.y);
    EgaCell want;
    for (int r = 0; r < 8; ++r)
        for (int x = 0; x < 8; ++x) want.pixel[r][x] = static_cast<u8>(c.expect(before, x, r));
    EXPECT_EQ(got, want) << "got\n" << ega_cell_dump(got) << "want\n" << ega_cell_dump(want);

    const u16 top = static_cast<u16>(at.page * 0x2000 + yOffsetTable[at.y] + at.x);
    for (int off : ChangedOffsets(memory, Snapshot())) {
        const int rel = off - top;
        EXPECT_TRUE(rel >= 0 && rel % 40 == 0 && rel / 40 < 8) << "stray write at " << off;
    }

    ExpectRegistersAfter(c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Routines, LowlevelEgaDraw,
    testing::Combine(testing::ValuesIn(DRAW_CASES),
                     testing::Values(Placement{0, CELL_X, CELL_Y}, Placement{1, CELL_X, CELL_Y},
                                     Placement{1, 39, 24}, Placement{0, 0, 0},
                                     Placement{1, 0, 0})),  // plane offset 0x2000
    [](const auto& info) {
        const DrawCase& c = std::get<0>(info.param);
        const Placement& at = std::get<1>(info.param);
        return std::string(c.name) + "_page" + std::to_string(at.page) + "_" +
               std::to_string(at.x) + "_" + std::to_string(at.y);
    });

// Positions off the 40 x 25 screen draw nothing anywhere (the tile stores
// above the pages are uploaded once and would stay damaged).
class LowlevelEgaClip : public LowlevelEga,
                        public testing::WithParamInterface<std::tuple<DrawCase, Placement>> {};

TEST_P(LowlevelEgaClip, OffScreenDrawsNothing) {
    const auto& [c, at] = GetParam();
    SelectDrawPage(at.page);
    ApplySetup(c.setup);
    const std::vector<u8> memory = Snapshot();
    c.draw(at.x, at.y);
    EXPECT_TRUE(ChangedOffsets(memory, Snapshot()).empty());
    ExpectRegistersAfter(c.after);
}

// Every case but the solid tile, which takes a screen offset (below).
INSTANTIATE_TEST_SUITE_P(
    Routines, LowlevelEgaClip,
    testing::Combine(testing::ValuesIn(std::begin(DRAW_CASES) + 1, std::end(DRAW_CASES)),
                     testing::Values(Placement{0, 40, 0}, Placement{1, 0, 25},
                                     Placement{0, 0xFFFF, 3}, Placement{1, 39, 0xFFFE})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::to_string(info.index);
    });

TEST_F(LowlevelEga, SolidTileOffThePageDrawsNothing) {
    for (u16 page : {0, 1})
        for (u16 screen : {7720, 8000, 0x2000, 0xFFFF}) {
            SelectDrawPage(page);
            ApplySetup(Setup::Solid);
            const std::vector<u8> memory = Snapshot();
            DrawSolidTile(8 * STORE_TILE, screen);
            EXPECT_TRUE(ChangedOffsets(memory, Snapshot()).empty()) << page << " " << screen;
        }
}

// A masked tile is found by its offset into the masked-tile data, 16000 and
// up (the map cell value); one whose 40 bytes are not all inside the data
// draws nothing and leaves the adapter as it was.
TEST_F(LowlevelEga, MaskedTileOutsideItsDataDrawsNothing) {
    u8 data[2 * MASKED_TILE_BYTES];
    std::copy(ALL_TRANSPARENT.begin(), ALL_TRANSPARENT.end(), data);
    std::copy(ALL_OPAQUE.begin(), ALL_OPAQUE.end(), data + MASKED_TILE_BYTES);
    SelectDrawPage(0);
    for (u32 offset : {0u, 15999u, 16041u, 16080u, 65535u}) {
        ApplySetup(Setup::Sprite);
        const ega_registers before = ega_get_registers();
        const std::vector<u8> memory = Snapshot();
        DrawMaskedTile(data, sizeof data, offset, CELL_X, CELL_Y);
        EXPECT_TRUE(ChangedOffsets(memory, Snapshot()).empty()) << offset;
        const ega_registers after = ega_get_registers();
        EXPECT_EQ(after.map_mask, before.map_mask) << offset;
        EXPECT_EQ(after.read_map, before.read_map) << offset;
        EXPECT_EQ(after.gc_mode, before.gc_mode) << offset;
    }
    const EgaCell before = ega_page_cell(0, CELL_X, CELL_Y);
    DrawMaskedTile(nullptr, 0, 16000, CELL_X, CELL_Y);
    EXPECT_EQ(ega_page_cell(0, CELL_X, CELL_Y), before);
    // The data's last tile ends at its last byte and is drawn.
    DrawMaskedTile(data, sizeof data, 16040, CELL_X, CELL_Y);
    EXPECT_EQ(ega_page_cell(0, CELL_X, CELL_Y), ega_cell_from_masked_tile(ALL_OPAQUE.data(), before));
}

TEST_F(LowlevelEga, SolidSourceIsRelativeToTileStore) {
    // Tile 1999, the last user-interface tile, is source 15992 (0x7E78 absolute).
    auto tile = SolidTile();
    tile[0] ^= 0xFF;
    UploadSolidTile(0x7E78, tile);
    UploadSolidTile(VRAM_STATUS_TILES + 8 * 3, tile);
    SelectDrawPage(1);
    ApplySetup(Setup::Solid);
    DrawSolidTile(15992, 0);
    EXPECT_EQ(ega_page_cell(1, 0, 0), ega_cell_from_solid_tile(tile.data()));
    // Status-bar tile n is 0x4000 + 8n; the store's tile 0 is source 0.
    DrawSolidTile(0x4000 + 8 * 3, yOffsetTable[1]);
    EXPECT_EQ(ega_page_cell(1, 0, 1), ega_cell_from_solid_tile(tile.data()));
    DrawSolidTile(0, yOffsetTable[2]);
    EXPECT_EQ(ega_page_cell(1, 0, 2), ega_store_cell(VRAM_SOLID_TILES));
}

TEST_F(LowlevelEga, SetVideoModeClearsMemoryAndSelectsMapMaskIndex) {
    ega_out_word(EGA_PORT_GC_INDEX, 0x0F07);
    ega_out_byte(EGA_PORT_SEQ_INDEX, 0);
    SetVideoMode(0x0D);
    const ega_registers r = ega_get_registers();
    EXPECT_EQ(r.seq_index, 2);
    EXPECT_EQ(r.color_dont_care, 0);
    EXPECT_EQ(r.gc_index, 7);
    for (int p = 0; p < 4; ++p)
        for (int a = 0; a < 65536; a += 97) ASSERT_EQ(ega_peek_plane(p, static_cast<u16>(a)), 0);
}

TEST_F(LowlevelEga, PagesAndPalette) {
    SelectDrawPage(1);
    EXPECT_EQ(draw_page_number, 1);
    EXPECT_EQ(draw_page_base, 0x2000u);
    const int flips = fake_host_page_flips();
    SelectActivePage(1);
    EXPECT_EQ(ega_get_registers().display_start, 0x2000);
    EXPECT_EQ(fake_host_page_flips(), flips + 1);
    EXPECT_EQ(activePage, 0);  // the caller keeps activePage
    SelectActivePage(0);
    EXPECT_EQ(ega_get_registers().display_start, 0);
    SetPaletteRegister(6, 0x06);
    SetBorderColorRegister(0x7F);
    EXPECT_EQ(ega_get_palette_register(6), 0x06);
    EXPECT_EQ(ega_get_registers().border, 0x3F);
}

TEST_F(LowlevelEga, VramReadUsesReadMap) {
    UploadSolidTile(0x9000, SolidTile());
    for (u16 p = 0; p < 4; ++p) {
        ega_out_word(EGA_PORT_GC_INDEX, static_cast<u16>(p << 8 | 4));
        EXPECT_EQ(dos_vram_read(0x9003), SolidTile()[3 * 4 + p]) << p;
    }
}

// The screen decoder reads a drawn row of glyphs back as text.
TEST_F(LowlevelEga, ScreenDecoderNamesDrawnCells) {
    const Tile glyph_a = MakeTile([](int x, int r) { return (x == 2 || x == 5 || r == 3) ? 15 : -1; });
    const Tile glyph_b = MakeTile([](int x, int r) { return (x == r) ? 14 : -1; });
    // Paper of colour 1 on page 0's row 4, then "ABA" at columns 10-12.
    const Tile paper = MakeTile([](int, int) { return 1; });
    ApplySetup(Setup::Sprite);
    for (u16 x = 0; x < 40; ++x) DrawSpriteTile(paper.data(), x, 4);
    DrawSpriteTile(glyph_a.data(), 10, 4);
    DrawSpriteTile(glyph_b.data(), 11, 4);
    DrawSpriteTile(glyph_a.data(), 12, 4);

    EgaCellDictionary dict;
    const EgaCell blue = ega_uniform_cell(1);
    dict.add(blue, ' ');
    dict.add(ega_cell_from_masked_tile(glyph_a.data(), blue), 'A');
    dict.add(ega_cell_from_masked_tile(glyph_b.data(), blue), 'B');
    const auto lines = ega_screen_text(ega_decode_screen(0), dict, '#');
    EXPECT_EQ(lines[4], std::string(10, ' ') + "ABA" + std::string(27, ' '));
    EXPECT_EQ(lines[3], std::string(40, '#'));  // background cells are not in the dictionary
}

}  // namespace

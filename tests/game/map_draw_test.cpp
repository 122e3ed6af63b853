// The backdrop's shifted copies and the drawing of the map over them, read
// back as screen cells.
#include "game/engine/map_draw.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/engine/buffers.h"
#include "game/engine/level.h"
#include "game/engine/lowlevel_ega.h"
#include "platform/pc/ega.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"
#include "tests/support/ega_decode.h"

namespace {

// The i * 37 term repeats after 256 bytes, and a tile row is 1280 bytes, a multiple of that, so
// alone it would make all tile rows alike. The i >> 7 term adds 110 from one tile row to the next,
// so bytes taken from a wrong row show up.
std::vector<u8> Pattern(u32 seed) {
    std::vector<u8> bytes(BACKDROP_SIZE);
    for (u32 i = 0; i < BACKDROP_SIZE; ++i) bytes[i] = static_cast<u8>((i * 37 + (i >> 7) * 11 + seed) & 0xFF);
    return bytes;
}

// A tile row is 40 cells of 32 bytes, and a cell is eight pixel rows of four plane bytes. At(1, 2,
// 3, 1) is 1280 + 64 + 12 + 1 = 1357.
u32 At(u32 tileRow, u32 tile, u32 pixelRow, u32 plane) { return tileRow * 1280 + tile * 32 + pixelRow * 4 + plane; }

TEST(BackdropWrapTest, HorizontalMovesFourPixelsLeftAndWrapsEachRow) {
    const std::vector<u8> src = Pattern(1);
    std::vector<u8> dst(BACKDROP_SIZE, 0);
    WrapBackdropHorizontal(src.data(), dst.data());
    for (u32 tr : {0u, 7u, 17u})
        for (u32 pr : {0u, 5u, 7u})
            for (u32 p = 0; p < 4; ++p) {
                SCOPED_TRACE(testing::Message() << tr << "/" << pr << "/" << p);
                // Each result joins the low half of one cell's byte to the high half of the next
                // cell's: 0xAB followed by 0xCD gives 0xBC. The loop stops before column 39
                // because tile index 40 would already address the next tile row.
                for (u32 i = 0; i < 39; ++i)
                    ASSERT_EQ(dst[At(tr, i, pr, p)],
                              static_cast<u8>((src[At(tr, i, pr, p)] << 4) | (src[At(tr, i + 1, pr, p)] >> 4)));
                EXPECT_EQ(dst[At(tr, 39, pr, p)],
                          static_cast<u8>((src[At(tr, 39, pr, p)] << 4) | (src[At(tr, 0, pr, p)] >> 4)))
                    << "byte 39 takes its low half from byte 0";
            }
    // In a single buffer, column 39 still needs the old high half of column 0, which the result
    // replaces.
    std::vector<u8> inPlace = src;
    WrapBackdropHorizontal(inPlace.data(), inPlace.data());
    EXPECT_EQ(inPlace, dst) << "source equal to destination";
}

TEST(BackdropWrapTest, VerticalMovesFourRowsUpAndWrapsTheLastTileRow) {
    const std::vector<u8> src = Pattern(2);
    std::vector<u8> dst(BACKDROP_SIZE, 0), scratch(BACKDROP_WRAP_SCRATCH_SIZE, 0);
    WrapBackdropVertical(src.data(), dst.data(), scratch.data());
    for (u32 r = 0; r < 18; ++r)
        for (u32 c = 0; c < 40; ++c) {
            const u32 below = r == 17 ? 0 : r + 1;  // the last tile row takes row 0's top half
            // The first 16 bytes of a cell are pixel rows 0-3 and the last 16 are rows 4-7. Moving
            // up four rows turns the lower half into the upper one and fills the lower half from
            // the cell below.
            for (u32 b = 0; b < 16; ++b) {
                ASSERT_EQ(dst[r * 1280 + c * 32 + b], src[r * 1280 + c * 32 + 16 + b]) << r << "," << c;
                ASSERT_EQ(dst[r * 1280 + c * 32 + 16 + b], src[below * 1280 + c * 32 + b]) << r << "," << c;
            }
        }
    std::vector<u8> inPlace = src;
    WrapBackdropVertical(inPlace.data(), inPlace.data(), scratch.data());
    EXPECT_EQ(inPlace, dst) << "source equal to destination";
}

class MapDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        interrupts_init();
        hardware_init();
        ega_init();
        ResetLevelGlobals();
        ResetLowlevelEgaGlobals();
        // Setting the mode clears video memory, so the uploads below have to come after it.
        SetVideoMode(0x0D);
        // Entries are offsets within one copy, 8 per cell and 320 per row of 40 cells. The picture
        // repeats in the table, so a view that starts at a shifted cell can read straight on: row
        // 19, column 43 holds 320 + 24 = 344.
        for (int r = 0; r < BACKDROP_TABLE_ROWS; ++r)
            for (int c = 0; c < BACKDROP_TABLE_COLUMNS; ++c)
                backdropTable[r][c] = static_cast<u16>((r % 18) * 320 + (c % 40) * 8);
        // Four different pictures in the four copies, so the chosen copy shows.
        const u16 bases[] = {VRAM_BACKDROP, VRAM_BACKDROP_SHIFT_X, VRAM_BACKDROP_SHIFT_Y, VRAM_BACKDROP_SHIFT_XY};
        for (u32 i = 0; i < 4; ++i) UploadBackdrop(Pattern(10 + i).data(), bases[i]);
        // Solid tile 20 (cell 160): rows of colours 1-8.
        for (u16 p = 0; p < 4; ++p) {
            // The low byte selects the map mask register and the high byte the one plane that the
            // following writes reach, 0x0402 for plane 2. Row 2 has colour 3, so it is filled in
            // planes 0 and 1 only.
            outport(0x3C4, static_cast<u16>(((1u << p) << 8) | 2));
            for (u16 row = 0; row < 8; ++row)
                dos_vram_write(static_cast<u16>(VRAM_SOLID_TILES + 160 + row), ((row + 1) >> p) & 1 ? 0xFF : 0x00);
        }
        map_.assign(MAP_CELL_COUNT, 0);
        masked_.assign(MASKED_TILE_DATA_SIZE, 0);
        // Masked tile 1: the left half transparent, the right half colour 15.
        for (int row = 0; row < 8; ++row) {
            // Each row is a mask byte, where a set bit is transparent, then four plane bytes.
            // Offset 40 is reached by cell value 16040, since masked values start at 16000.
            masked_[40 + row * 5] = 0xF0;
            for (int p = 1; p <= 4; ++p) masked_[40 + row * 5 + p] = 0x0F;
        }
        // The engine globals point into the fixture's own vectors, which must not be resized while
        // a test runs. TearDown clears the pointers before the vectors go.
        mapData = map_.data();
        maskedTileData = masked_.data();
        // The width and its power describe the same map and must agree: 1 << 6 is 64.
        mapWidth = 64;
        mapYPower = 6;
        maxScrollY = 493;
        SelectDrawPage(1);
    }
    void TearDown() override {
        mapData = nullptr;
        maskedTileData = nullptr;
        for (auto& row : backdropTable)
            for (u16& v : row) v = 0;
        ResetLevelGlobals();
        ResetLowlevelEgaGlobals();
    }
    // The backdrop cell the copy at `base` holds for table entry `entry`.
    static EgaCell Backdrop(u16 base, u32 entry) {
        return ega_store_cell(static_cast<u16>(base + (&backdropTable[0][0])[entry]));
    }
    std::vector<u16> map_;
    std::vector<u8> masked_;
};

// Four cells at the view's top-left (backdrop marker, solid, masked, a
// masked value past the data), odd scrollX with the horizontal flag, and
// scrollY clamped.
TEST_F(MapDrawTest, CellsOverTheShiftedBackdrop) {
    hasHScrollBackdrop = MAP_FLAG_H_SCROLL;
    scrollX = 3;    // odd: the shifted copy; k = 1
    scrollY = 600;  // clamped to 493
    // The view's first cell is drawn at column 1, row 1 of the page, so with scrollX 3 map column
    // 3 lands in page column 1. The cells go into row 493 because that is where the clamped view
    // starts.
    SetMapTile(72, 3, 493);
    SetMapTile(160, 4, 493);
    SetMapTile(16040, 5, 493);
    SetMapTile(56000, 6, 493);
    DrawMapRegion();
    EXPECT_EQ(scrollY, 493);
    EXPECT_EQ(ega_page_cell(1, 1, 1), Backdrop(VRAM_BACKDROP_SHIFT_X, 1 + 0));
    EXPECT_EQ(ega_page_cell(1, 2, 1), ega_store_cell(VRAM_SOLID_TILES + 160));
    EXPECT_EQ(ega_page_cell(1, 3, 1), ega_cell_from_masked_tile(&masked_[40], Backdrop(VRAM_BACKDROP_SHIFT_X, 1 + 2)));
    EXPECT_EQ(ega_page_cell(1, 4, 1), Backdrop(VRAM_BACKDROP_SHIFT_X, 1 + 3)) << "past the masked data: backdrop only";
    // The last cell of the 38 x 18 view: 17 table rows of 80 entries down and 37 columns across
    // from k.
    EXPECT_EQ(ega_page_cell(1, 38, 18), Backdrop(VRAM_BACKDROP_SHIFT_X, 1 + 17 * 80 + 37));
    EXPECT_EQ(ega_page_cell(0, 1, 1), ega_uniform_cell(0)) << "page 0 untouched";
    EXPECT_NE(ega_page_cell(1, 1, 1), Backdrop(VRAM_BACKDROP, 1)) << "the copies differ";
}

// With an axis's flag set, the backdrop moves half a cell per map cell. Half the scroll position,
// wrapped at 40 columns or 18 rows, gives the start entry k, and an odd position selects the copy
// shifted by four pixels. The map is all zero here, so backdrop shows in the cells checked.
TEST_F(MapDrawTest, ScrollFlagsChooseTheCopyAndTheStart) {
    struct Case {
        u16 h, v, scrollX, scrollY, base;
        u32 k;
    };
    const Case cases[] = {
        {0, 0, 7, 9, VRAM_BACKDROP, 0},                          // no flags: the backdrop stands still
        {0x40, 0, 6, 9, VRAM_BACKDROP, 3},                       // even x
        {0x40, 0, 85, 9, VRAM_BACKDROP_SHIFT_X, 2},              // 42 mod 40
        {0, 0x80, 7, 9, VRAM_BACKDROP_SHIFT_Y, 4 * 80},          // odd y
        {0, 0x80, 7, 40, VRAM_BACKDROP, 2 * 80},                 // 20 mod 18
        {0x40, 0x80, 7, 9, VRAM_BACKDROP_SHIFT_XY, 4 * 80 + 3},  // both, both odd
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << " " << c.v << " " << c.scrollX << " " << c.scrollY);
        hasHScrollBackdrop = c.h;
        hasVScrollBackdrop = c.v;
        scrollX = c.scrollX;
        scrollY = c.scrollY;
        DrawMapRegion();
        EXPECT_EQ(ega_page_cell(1, 1, 1), Backdrop(c.base, c.k));
        // One row down and four columns right of the first check, so a wrong table row length
        // cannot pass.
        EXPECT_EQ(ega_page_cell(1, 5, 2), Backdrop(c.base, c.k + 80 + 4));
    }
}

}  // namespace

// Status bar: the readouts on both pages, the health cells, the static game
// screen, the points table and the star-bonus tally, read back as font
// glyphs from video memory.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/music.h"
#include "game/engine/status_bar.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"
#include "game/session/startup.h"
#include "platform/pc/ega.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"
#include "tests/game/font_screen_fixture.h"
#include "tests/support/ega_decode.h"
#include "tests/support/interrupt_pump.h"

namespace {

// Two code ranges share the font: codes up to 96 lose 22 and the rest lose 28, so '0' (48) is
// glyph 26 and 'a' (97) is glyph 69, the same glyph as code 91. Codes below 22 would come out
// negative.
int GlyphOf(char c) {
    u8 code = static_cast<u8>(c);
    return code <= 96 ? code - 22 : code - 28;
}

// Turns cells of video memory back into glyph numbers. SetUp fills the lookup once per test, and
// GlyphAt and ExpectText only read it, so both can be const.
class StatusBarTest : public FontScreenTest {
protected:
    void SetUp() override {
        FontScreenTest::SetUp();
        ResetStatusBarGlobals();
        for (int g = 0; g < TEST_FONT_GLYPHS; g++) {
            // Each glyph is keyed by how it looks over colour 0. A glyph drawn over any other
            // picture therefore isn't recognised, which lets the tests notice leftovers showing
            // through. Glyphs lie 40 bytes apart: eight rows of a mask byte and four plane bytes.
            glyphByCode_[ega_cell_code(ega_cell_from_masked_tile(&TestFont()[g * 40], ega_uniform_cell(0)))] = g;
        }
    }

    // The glyph shown in a cell, -1 for anything else.
    int GlyphAt(int page, int col, int row) const {
        auto it = glyphByCode_.find(ega_cell_code(ega_page_cell(page, col, row)));
        return it == glyphByCode_.end() ? -1 : it->second;
    }
    // The cells of `text` must show its glyphs from column `col` on.
    void ExpectText(int page, int col, int row, const std::string& text) const {
        // A mismatch doesn't stop the loop, so a wrong readout reports each bad cell. A space in
        // the text must show glyph 10; it is not skipped.
        for (size_t i = 0; i < text.size(); i++) {
            EXPECT_EQ(GlyphAt(page, col + static_cast<int>(i), row), GlyphOf(text[i]))
                << "page " << page << " cell (" << col + i << ", " << row << ") of \"" << text << "\"";
        }
    }

    // Cell code to glyph number. If two glyphs looked alike, the later one would win.
    std::unordered_map<u64, int> glyphByCode_;
};

// One readout call: the globals set before it, the update to run, and the cell where the last
// digit must land. The number grows leftwards from lastColumn.
struct ReadoutCase {
    const char* name;
    u32 score;
    u32 stars;
    u16 bombs;
    void (*update)();
    int lastColumn;
    int row;
    std::string shown;
    u16 shownPage;
};

TEST_F(StatusBarTest, ReadoutsLandOnBothPagesAndLeaveTheHiddenPageSelected) {
    // AddScore(0) leaves the score as it is and serves to redraw it. The star count 0x10005 is
    // 65541, of which the low 16 bits, 5, are shown.
    const ReadoutCase cases[] = {
        {"score", 12345, 0, 0, [] { AddScore(0); }, 9, 22, "12345", 0},
        {"score of nine digits", 123456789, 0, 0, [] { AddScore(0); }, 9, 22, "123456789", 1},
        {"score after adding", 99999, 0, 0, [] { AddScore(1); }, 9, 22, "100000", 0},
        {"stars as their low 16 bits", 0, 0x10005, 0, UpdateStars, 35, 22, "5", 0},
        {"stars", 0, 1234, 0, UpdateStars, 35, 22, "1234", 1},
        {"bombs", 0, 0, 7, UpdateBombs, 24, 23, "7", 0},
        {"bombs of two digits", 0, 0, 12, UpdateBombs, 24, 23, "12", 1},
    };
    for (const ReadoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting the mode clears video memory; digits of the previous case would otherwise break
        // the check for an empty cell left of the number.
        SetVideoMode(0x0D);
        gameScore = c.score;
        gameStars = c.stars;
        playerBombs = c.bombs;
        activePage = c.shownPage;
        c.update();
        // For "12345" ending in column 9 this gives 5. Nine digits start in column 1, so the empty
        // cell checked next is column 0, the screen's first.
        int first = c.lastColumn - static_cast<int>(c.shown.size()) + 1;
        for (int page = 0; page < 2; page++) {
            ExpectText(page, first, c.row, c.shown);
            EXPECT_EQ(GlyphAt(page, first - 1, c.row), -1) << "nothing left of the number";
        }
        EXPECT_EQ(draw_page_number, c.shownPage == 0 ? 1 : 0);
    }
}

TEST_F(StatusBarTest, BombReadoutBlanksItsCellFirst) {
    playerBombs = 0;
    UpdateBombs();
    for (int page = 0; page < 2; page++) EXPECT_EQ(GlyphAt(page, 24, 23), GlyphOf('0'));
    // The blank is glyph 97; only the cell at column 24 is covered.
    playerBombs = 10;
    // Two digits take columns 23 and 24. The 9 that follows is one digit wide and touches column
    // 24 alone, so the old 1 remains beside it.
    UpdateBombs();
    playerBombs = 9;
    UpdateBombs();
    for (int page = 0; page < 2; page++) {
        EXPECT_EQ(GlyphAt(page, 23, 23), GlyphOf('1')) << "the tens digit of before stays";
        EXPECT_EQ(GlyphAt(page, 24, 23), GlyphOf('9'));
    }
}

// The full cells number one less than the health, from none up to the cells drawn, and at most
// eight cells are drawn. Health 6 with 9 cells gives 5 full and 3 empty; health 0 gives no full
// cell rather than wrapping.
TEST_F(StatusBarTest, HealthCells) {
    constexpr int FULL_TOP = 95, FULL_BOTTOM = 96, EMPTY_TOP = 9, EMPTY_BOTTOM = 8;
    struct Case {
        u16 health, cells;
        int full, drawn;
    };
    const Case cases[] = {
        {1, 3, 0, 3}, {4, 3, 3, 3}, {3, 3, 2, 3}, {0, 2, 0, 2}, {6, 5, 5, 5}, {6, 9, 5, 8}, {12, 9, 8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("health " + std::to_string(c.health) + " cells " + std::to_string(c.cells));
        SetVideoMode(0x0D);
        playerHealth = c.health;
        playerHealthCells = c.cells;
        UpdateHealth();
        for (int page = 0; page < 2; page++) {
            // Runs one cell past the most that can be drawn, so the ninth, column 9, is checked to
            // be blank.
            for (int cell = 0; cell < 9; cell++) {
                // Cells fill from right to left: cell 0 is column 17 and cell 7 is column 10.
                int col = 17 - cell;
                int top = GlyphAt(page, col, 22), bottom = GlyphAt(page, col, 23);
                if (cell >= c.drawn) {
                    EXPECT_EQ(top, -1) << "cell " << cell;
                    EXPECT_EQ(bottom, -1) << "cell " << cell;
                } else if (cell < c.full) {
                    EXPECT_EQ(top, FULL_TOP) << "cell " << cell;
                    EXPECT_EQ(bottom, FULL_BOTTOM) << "cell " << cell;
                } else {
                    EXPECT_EQ(top, EMPTY_TOP) << "cell " << cell;
                    EXPECT_EQ(bottom, EMPTY_BOTTOM) << "cell " << cell;
                }
            }
        }
    }
}

TEST_F(StatusBarTest, StaticGameScreenShowsBackgroundStatusTilesAndReadouts) {
    // Store tile 0 and the 228 status tiles get patterns of their own.
    for (int p = 0; p < 4; p++)
        for (int r = 0; r < 8; r++) ega_poke_plane(p, static_cast<u16>(0x4000 + r), static_cast<u8>(p == 2 ? 0xC3 : 0));
    for (int n = 0; n < 228; n++)
        for (int r = 0; r < 8; r++) {
            // The tile's number in plane 0 makes each of the 228 patterns unique, as 227 still
            // fits in a byte. The diagonal in plane 3 keeps tile 0 from being blank.
            ega_poke_plane(0, static_cast<u16>(0x8000 + n * 8 + r), static_cast<u8>(n));
            ega_poke_plane(3, static_cast<u16>(0x8000 + n * 8 + r), static_cast<u8>(0x80 >> r));
        }
    // Covers the 8000 bytes of page 0. Neither the background nor the status tiles use plane 1, so
    // a cell that was not redrawn fails its comparison.
    for (int off = 0; off < 0x1F40; off++) ega_poke_plane(1, static_cast<u16>(off), 0x55);  // old picture

    gameScore = 4321;
    gameStars = 17;
    playerBombs = 2;
    playerHealth = 3;
    playerHealthCells = 3;
    // With page 1 shown, page 0 is the hidden one, and it is the page read back below.
    activePage = 1;
    SelectDrawPage(0);
    DrawStaticGameScreen();

    const u64 background = ega_cell_code(ega_store_cell(0x4000));
    // The cells covered by the values set above: four score digits, two star digits, one bomb
    // digit and three health cells of two rows each. Changing those values means changing these
    // ranges.
    auto readout = [&](int col, int row) {
        return (row == 22 && ((col >= 6 && col <= 9) || (col >= 34 && col <= 35) || (col >= 15 && col <= 17))) ||
               (row == 23 && (col == 24 || (col >= 15 && col <= 17)));
    };
    for (int row = 0; row < 25; row++) {
        for (int col = 0; col < 40; col++) {
            u64 code = ega_cell_code(ega_page_cell(0, col, row));
            if (row >= 19 && col >= 1 && col <= 38) {
                if (readout(col, row)) continue;
                // Status tiles run row by row, 38 to a row: (1, 19) is tile 0 and (38, 24) is 5 *
                // 38 + 37 = 227, the last.
                int tile = (row - 19) * 38 + (col - 1);
                EXPECT_EQ(code, ega_cell_code(ega_store_cell(static_cast<u16>(0x8000 + tile * 8))))
                    << "status tile at (" << col << ", " << row << ")";
            } else {
                EXPECT_EQ(code, background) << "background at (" << col << ", " << row << ")";
            }
        }
    }
    // These match only over colour 0, so the status tile must be gone from behind each digit.
    ExpectText(0, 6, 22, "4321");
    ExpectText(0, 34, 22, "17");
    ExpectText(0, 24, 23, "2");
    // Health 3 of 3 cells leaves two full, so column 17 has a full top and column 15 an empty one.
    EXPECT_EQ(GlyphAt(0, 17, 22), 95);
    EXPECT_EQ(GlyphAt(0, 15, 22), 9);
}

TEST_F(StatusBarTest, PointsBySprite) {
    // The last group holds sprites that must award nothing, among them neighbours of scoring ones,
    // such as 130 beside 129.
    const std::pair<u32, std::vector<u16>> table[] = {
        {100, {74, 75, 95, 96, 128, 187}},
        {200, {1, 25, 55, 65, 83, 84, 124, 188}},
        {250, {17, 18, 87, 89}},
        {400, {51, 54, 78, 80}},
        {500, {3, 4, 88, 111, 112, 118, 127}},
        {800, {46}},
        {1000, {106, 113}},
        {1600, {41, 47, 86}},
        {2000, {126}},
        {3200, {20}},
        {6400, {92, 101}},
        {12800, {69, 125}},
        {50000, {129}},
        {0, {0, 2, 5, 19, 24, 130, 186, 189, 265, 0xFFFF}},
    };
    for (const auto& [points, sprites] : table) {
        for (u16 sprite : sprites) {
            // Reset for each sprite so that awards do not add up across the table.
            gameScore = 1000;
            AddScoreForSprite(sprite);
            EXPECT_EQ(gameScore, 1000 + points) << "sprite " << sprite;
        }
    }
    // Sixteen short of the wrap, so adding 50000 leaves 49984.
    gameScore = 0xFFFFFFF0u;
    AddScoreForSprite(129);
    EXPECT_EQ(gameScore, 0xFFFFFFF0u + 50000u) << "the 32-bit score wraps";
}

class StarBonusTest : public StatusBarTest {
protected:
    void SetUp() override {
        StatusBarTest::SetUp();
        ResetTimerGlobals();
        ResetMusicGlobals();
        StartAdLib();
    }
    void TearDown() override {
        StopAdLib();
        StatusBarTest::TearDown();
    }
};

TEST_F(StarBonusTest, TallyMovesEveryStarIntoTheScore) {
    struct Case {
        u32 stars;
        int rank;  // the title left in row 14
    };
    // The last case has a bit set above the low 16: it counts as 3 stars, for a score of 3500 and
    // the lowest rank.
    const Case cases[] = {{1, 0}, {9, 1}, {30, 4}, {80, 12}, {0x10003, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stars " + std::to_string(c.stars));
        gameScore = 500;
        gameStars = c.stars;
        // The game was showing and drawing page 1: the tally takes page 0 for both.
        SelectDrawPage(1);
        SelectActivePage(1);
        // Page 1 must really be on display first, or the later check for page 0 would prove
        // nothing.
        ASSERT_EQ(ega_get_registers().display_start, 0x2000);
        {
            // The fades wait for timer ticks, which the pump supplies through interrupt 8. Its
            // scope ends before the results are read.
            InterruptPump pump(8, 0);
            ShowStarBonus();
        }
        u32 counted = static_cast<u16>(c.stars);
        EXPECT_EQ(gameScore, 500 + counted * 1000);
        EXPECT_EQ(gameStars, 0u);
        EXPECT_EQ(ega_get_registers().display_start, 0) << "page 0 shown";
        EXPECT_EQ(draw_page_number, 0);
        std::string score = std::to_string(gameScore);
        // The score ends in column 29, so "3500" starts in column 26.
        ExpectText(0, 30 - static_cast<int>(score.size()), 12, score);
        ExpectText(0, 27, 7, "0");
        ExpectText(0, 13, 14, starBonusRanks[c.rank]);
        ExpectText(0, 14, 7, "X 1000");  // a long first bonus may cover the "="
        // Registers 0-7 hold their own number and 8-15 hold 16-23, the standard palette that
        // FadeIn writes.
        for (int i = 0; i < 16; i++) EXPECT_EQ(ega_get_palette_register(i), i < 8 ? i : i + 8) << "faded in";
    }
}

TEST_F(StarBonusTest, NoStarsOnlyFadesOut) {
    gameScore = 700;
    gameStars = 0;
    // Gives registers 1-15 a value other than 0, so that the zeros found afterwards must come from
    // the fade.
    for (int i = 0; i < 16; i++) SetPaletteRegister(static_cast<u8>(i), static_cast<u8>(i));
    {
        InterruptPump pump(8, 0);
        ShowStarBonus();
    }
    EXPECT_EQ(gameScore, 700u);
    for (int i = 0; i < 16; i++) EXPECT_EQ(ega_get_palette_register(i), 0) << "register " << i;
    // Where the tally would have put its "X".
    EXPECT_EQ(GlyphAt(0, 14, 7), -1) << "no tally box";
}

}  // namespace

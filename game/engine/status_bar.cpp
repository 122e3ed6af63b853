// The status bar, scoring and the star-bonus tally.
#include "game/engine/status_bar.h"

#include "game/engine/buffers.h"
#include "game/engine/draw.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/music.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"
#include "platform/pc/dos_compat.h"
#include "platform/pc/ports.h"

// Keeps the score, star, bomb and health counts and paints them into the status bar. AddScore
// changes its count and redraws at once, while the Update functions only paint the present value
// of their globals. Readouts go to both video pages. Glyphs need write mode 0 and solid tiles
// write mode 1, so the mode is switched around the drawing. ShowStarBonus turns the collected
// stars into score one at a time and then clears them.
u32 gameScore = 0;
u32 gameStars = 0;
u16 playerBombs = 0;
u16 playerHealth = 0;
u16 playerHealthCells = 0;

const char* const starBonusRanks[STAR_BONUS_RANK_COUNT] = {
    "    Not Bad!    ", "    Way Cool    ", "     Groovy     ", "    Radical!    ",
    "     Insane     ", "     Gnarly     ", "   Outrageous   ", "   Incredible   ",
    "    Awesome!    ", "   Brilliant!   ", "    Profound    ", "    Towering    ",
    "Rocket Scientist",
};

// Screen places of the readouts (tile columns and rows).
static constexpr u16 STATUS_TOP_ROW = 19;
static constexpr u16 STATUS_ROWS = 6;
static constexpr u16 STATUS_COLUMNS = 38;
static constexpr u16 SCORE_X = 9, SCORE_Y = 22;
static constexpr u16 STARS_X = 35, STARS_Y = 22;
static constexpr u16 BOMBS_X = 24, BOMBS_Y = 23;
static constexpr u16 HEALTH_X = 17, HEALTH_TOP_Y = 22, HEALTH_BOTTOM_Y = 23;
static constexpr u16 HEALTH_CELLS_DRAWN = 8;

// Font glyphs of the readouts.
static constexpr u16 GLYPH_BLANK = 97;
static constexpr u16 GLYPH_CELL_FULL_TOP = 95, GLYPH_CELL_FULL_BOTTOM = 96;
static constexpr u16 GLYPH_CELL_EMPTY_TOP = 9, GLYPH_CELL_EMPTY_BOTTOM = 8;

// Status-bar tile n sits at video offset 0x8000 + 8n: 0x4000 + 8n from the
// solid-tile store's base.
static constexpr u16 STATUS_TILE_SOURCE = 0x4000;

// Adapter set-up words: map mask of all planes, write mode 0 and 1.
static constexpr int SEQ_MAP_MASK_ALL = 0x0F02;
static constexpr int GC_WRITE_MODE_0 = 0x0005;
static constexpr int GC_WRITE_MODE_1 = 0x0105;

// A glyph is a 40-byte masked tile, so glyph 97 starts at byte 3880. The caller must have set
// write mode 0, which DrawSpriteTile relies on.
static void DrawGlyph(u16 glyph, u16 x, u16 y) {
    DrawSpriteTile(fontTileData + glyph * 40, x, y);
}

// Runs `draw` on the shown page, then on the hidden one, which stays selected.
template <typename Draw>
static void DrawOnBothPages(Draw draw) {
    // Both pages need the same readout, or it would change back when the other page is shown.
    // activePage itself stays as it was; only the page drawn on changes.
    SelectDrawPage(activePage);
    draw();
    SelectDrawPage(static_cast<u16>(activePage == 0 ? 1 : 0));
    draw();
}

// Sets what DrawSolidTile expects of its caller, since glyph drawing leaves write mode 0 and only
// plane 3 in the map mask.
static void RestoreLatchedCopyMode() {
    outport(0x3C4, SEQ_MAP_MASK_ALL);
    outport(0x3CE, GC_WRITE_MODE_1);
}

static void DrawScore() {
    outport(0x3CE, GC_WRITE_MODE_0);
    DrawOnBothPages([] { DrawNumberFlushRight(SCORE_X, SCORE_Y, gameScore); });
    RestoreLatchedCopyMode();
}

void AddScore(u32 points) {
    gameScore += points;
    DrawScore();
}

void UpdateStars() {
    outport(0x3CE, GC_WRITE_MODE_0);
    DrawOnBothPages([] { DrawNumberFlushRight(STARS_X, STARS_Y, static_cast<u16>(gameStars)); });
    RestoreLatchedCopyMode();
}

void UpdateBombs() {
    outport(0x3CE, GC_WRITE_MODE_0);
    DrawOnBothPages([] {
        DrawGlyph(GLYPH_BLANK, BOMBS_X, BOMBS_Y);
        DrawNumberFlushRight(BOMBS_X, BOMBS_Y, playerBombs);
    });
    RestoreLatchedCopyMode();
}

static void DrawHealthCells() {
    // Cells run leftwards from column 17; the limit of 8 ends them at column 10, just right of the
    // score's column 9.
    for (u16 cell = 0; cell < playerHealthCells && cell < HEALTH_CELLS_DRAWN; cell++) {
        u16 x = static_cast<u16>(HEALTH_X - cell);
        // One health point is not shown as a full cell: with playerHealth 4 and 5 cells, columns
        // 17 to 15 are full and 14 and 13 empty.
        if (cell + 1 < playerHealth) {
            DrawGlyph(GLYPH_CELL_FULL_TOP, x, HEALTH_TOP_Y);
            DrawGlyph(GLYPH_CELL_FULL_BOTTOM, x, HEALTH_BOTTOM_Y);
        } else {
            DrawGlyph(GLYPH_CELL_EMPTY_TOP, x, HEALTH_TOP_Y);
            DrawGlyph(GLYPH_CELL_EMPTY_BOTTOM, x, HEALTH_BOTTOM_Y);
        }
    }
}

void UpdateHealth() {
    outport(0x3CE, GC_WRITE_MODE_0);
    DrawOnBothPages(DrawHealthCells);
}

// The tiles go only to the page selected on entry, while the readouts go to both. On return the
// hidden page is selected, so a caller that wants the tiles on both pages must select each page
// before its call.
void DrawStaticGameScreen() {
    RestoreLatchedCopyMode();
    for (u16 y = 0; y < 25; y++) {
        for (u16 x = 0; x < 40; x++) DrawSolidTile(0, static_cast<u16>(yOffsetTable[y] + x));
    }
    for (u16 row = 0; row < STATUS_ROWS; row++) {
        for (u16 col = 0; col < STATUS_COLUMNS; col++) {
            u16 tile = static_cast<u16>(row * STATUS_COLUMNS + col);
            // Row 1, column 2 is tile 40: source 0x4000 + 320 = 0x4140, screen offset 6400 + 2 + 1
            // = 6403. The added 1 leaves screen column 0 free.
            DrawSolidTile(static_cast<u16>(STATUS_TILE_SOURCE + tile * 8),
                          static_cast<u16>(yOffsetTable[STATUS_TOP_ROW + row] + col + 1));
        }
    }
    // Adding 0 points leaves the score alone and just draws it.
    AddScore(0);
    UpdateStars();
    UpdateBombs();
    UpdateHealth();
}

struct SpritePoints {
    u16 sprite;
    u32 points;
};

static constexpr SpritePoints spritePoints[] = {
    {74, 100},    {75, 100},    {95, 100},    {96, 100},    {128, 100},   {187, 100},
    {1, 200},     {25, 200},    {55, 200},    {65, 200},    {83, 200},    {84, 200},
    {124, 200},   {188, 200},
    {17, 250},    {18, 250},    {87, 250},    {89, 250},
    {51, 400},    {54, 400},    {78, 400},    {80, 400},
    {3, 500},     {4, 500},     {88, 500},    {111, 500},   {112, 500},   {118, 500},
    {127, 500},
    {46, 800},
    {106, 1000},  {113, 1000},
    {41, 1600},   {47, 1600},   {86, 1600},
    {126, 2000},
    {20, 3200},
    {92, 6400},   {101, 6400},
    {69, 12800},  {125, 12800},
    {129, 50000},
};

void AddScoreForSprite(u16 sprite) {
    // A sprite without an entry scores nothing and causes no redraw.
    for (const SpritePoints& entry : spritePoints) {
        if (entry.sprite == sprite) {
            AddScore(entry.points);
            return;
        }
    }
}

// Both end columns are included. Write mode 0 is left on, which the glyph drawing that follows in
// the tally needs.
static void BlankCells(u16 fromX, u16 toX, u16 y) {
    outport(0x3CE, GC_WRITE_MODE_0);
    for (u16 x = fromX; x <= toX; x++) DrawGlyph(GLYPH_BLANK, x, y);
}

static void RunStarBonusTally() {
    FadeWhiteCustom(3);
    // Page 0 is both drawn on and shown, so each step of the count is visible as soon as it is
    // drawn.
    SelectDrawPage(0);
    SelectActivePage(0);
    ClearScreen();
    UnfoldTextFrame(2, 14, 30, "Super Star Bonus!!!!", "");
    DrawSprite(1, 2, 8, 8, DRAW_MODE_ABSOLUTE);
    DrawTextLine(14, 7, "X 1000 =");
    DrawNumberFlushRight(27, 7, gameStars * 1000);
    WaitHard(50);
    DrawTextLine(10, 12, "YOUR SCORE =  ");
    DrawNumberFlushRight(29, 12, gameScore);
    FadeIn();
    WaitHard(100);

    u16 stars = static_cast<u16>(gameStars);
    for (u32 k = 1; k <= stars; k++) {
        gameScore += 1000;
        WaitHard(15);
        BlankCells(23, 29, 12);
        StartSound(1);
        DrawNumberFlushRight(29, 12, gameScore);

        // The title changes at k = 1, 9, 17, 25 and so on up to 73, and rank / 6 then gives 0, 1,
        // 2, 4 up to 12, the last title. The cap holds because 78 % 8 is 6, so the test below
        // fails for good and no index passes 12.
        u32 rank = k < 78 ? k : 78;  // after 73 stars the title no longer changes
        // Counts down as the score counts up: 3 stars show 2000, 1000, then 0.
        u32 remaining = (stars - k) * 1000;
        BlankCells(22, 28, 7);
        if (rank % 8 == 1) BlankCells(13, 28, 14);
        DrawNumberFlushRight(27, 7, remaining);
        if (rank % 8 == 1) DrawTextLine(13, 14, starBonusRanks[rank / 6]);
    }
    WaitHard(400);
    // Cleared only now that each star has been paid out, so another call would just fade out and
    // add nothing.
    gameStars = 0;
}

void ShowStarBonus() {
    StopMusic();
    if (gameStars == 0) {
        FadeOut();
        return;
    }
    RunStarBonusTally();
}

// Resets the values without drawing, so the screen keeps its old readouts until they are next
// painted.
void ResetStatusBarGlobals() {
    gameScore = 0;
    gameStars = 0;
    playerBombs = 0;
    playerHealth = 0;
    playerHealthCells = 0;
}

// The information screens: the instructions' page keys as one table, the
// story pages' frames, titles and cartoons, and the hints and key screens at
// both top rows with the configured key names, all read back at each key
// wait.
#include "game/frontend/screens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/engine/input.h"
#include "game/engine/scancodes.h"
#include "tests/game/key_typer.h"
#include "tests/game/screen_waits.h"
#include "tests/support/interrupt_pump.h"

namespace {

// Raw make codes for the two page keys, used beside the SCANCODE_ constants in the key lists
// below.
constexpr u8 PAGE_UP = 0x49;
constexpr u8 PAGE_DOWN = 0x51;

// Adds nothing to the fixture; it only gives these tests their own suite name.
class ScreensTest : public ScreenWaitsTest {};

// The waits before a key wait that belong to the page's fades: its first 16
// (one before each register of the fade-out) and its last 16 (one after
// each register of the fade-in).
std::vector<u16> FadeOutTicks(const WaitSnapshot& s, size_t from = 0) {
    // Too few waits give an empty list, so the comparison with 16 ticks fails instead of reading
    // past the end.
    if (s.waitTicks.size() < from + 16) return {};
    return std::vector<u16>(s.waitTicks.begin() + from, s.waitTicks.begin() + from + 16);
}
// Counts back from the key wait, so waits between the two fades do not matter. With fewer than 32
// waits the two slices would overlap.
std::vector<u16> FadeInTicks(const WaitSnapshot& s) {
    if (s.waitTicks.size() < 16) return {};
    return std::vector<u16>(s.waitTicks.end() - 16, s.waitTicks.end());
}
// Parentheses matter here: (16, 3) is sixteen waits of 3 ticks, while braces would make a list of
// the two numbers 16 and 3.
const std::vector<u16> kFade1(16, 1), kFade3(16, 3);

// The title shown in row `row` (centred), or "" when none of the known ones.
std::string TitleIn(const WaitSnapshot& s, int row) {
    const char* titles[] = {"Instructions  Page One of Five",   "Instructions  Page Two of Five",
                            "Instructions  Page Three of Five", "Instructions  Page Four of Five",
                            "Instructions  Page Five of Five",  "Starward Hints",
                            "Key Definition Screen",            "During the game, you can..."};
    // A centred title starts at column 20 minus half its length, rounded down: the 30 characters
    // of page one start at column 5, the 21 of the key screen at column 10.
    for (const char* t : titles) {
        std::string title(t);
        if (s.text[row].substr(20 - title.size() / 2, title.size()) == title) return title;
    }
    // No case expects an empty title, so an unknown or misplaced one fails the comparison and
    // prints as "".
    return "";
}

// Each case runs ShowInstructions from start to end and compares the snapshot of each key wait
// with one row of the table.
TEST_F(ScreensTest, InstructionKeysTurnThePages) {
    const std::string one = "Instructions  Page One of Five", two = "Instructions  Page Two of Five",
                      three = "Instructions  Page Three of Five", four = "Instructions  Page Four of Five",
                      five = "Instructions  Page Five of Five";
    struct Seen {
        std::string title;
        bool cleared;  // a ClearScreen since the last wait
        bool redrawn;  // fades and a frame since the last wait
    };
    // keys and seen run in parallel: key i answers wait i, and the last key ends the run. An
    // ignored key therefore still needs a row of its own, with the same title and nothing redrawn.
    struct Case {
        const char* name;
        std::vector<u8> keys;
        std::vector<Seen> seen;
    };
    const Case cases[] = {
        {"PgDn five times reaches the hints, then the keys and the in-game keys",
         {PAGE_DOWN, PAGE_DOWN, PAGE_DOWN, PAGE_DOWN, PAGE_DOWN, SCANCODE_SPACE, SCANCODE_SPACE, SCANCODE_SPACE},
         {{one, true, true}, {two, false, true}, {three, false, true}, {four, false, true}, {five, false, true},
          {"Starward Hints", true, true}, {"Key Definition Screen", false, true},
          {"During the game, you can...", false, true}}},
        {"any other key goes forward too; Esc on page 3 ends without the hints",
         {SCANCODE_RIGHT, SCANCODE_A, SCANCODE_ESC},
         {{one, true, true}, {two, false, true}, {three, false, true}}},
        {"Up and PgUp on page 1 are ignored and the wait repeats",
         {SCANCODE_UP, PAGE_UP, PAGE_DOWN, SCANCODE_ESC},
         {{one, true, true}, {one, false, false}, {one, false, false}, {two, false, true}}},
        {"PgUp from page 3 redraws page 2 without a clear; Up goes back to page 1",
         {PAGE_DOWN, PAGE_DOWN, PAGE_UP, SCANCODE_UP, SCANCODE_ESC},
         {{one, true, true}, {two, false, true}, {three, false, true}, {two, false, true}, {one, false, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives through all the cases, so its records are emptied by hand. Ticks left
        // after the previous case's last key would shift the fade-out slice, and with markerDrawn_
        // false the first wait counts as cleared whatever the marker cell holds.
        snaps_.clear();
        waitTicks_.clear();
        markerDrawn_ = false;
        {
            // The pump is declared before the typer and so is destroyed after it: ticks keep
            // coming until the typing thread is gone. Both end with this block, before the
            // snapshots are read.
            InterruptPump pump(8, 0);
            KeyTyper typer(c.keys);
            ShowInstructions();
        }
        // Must stop the test on a mismatch, since the loop indexes seen by the snapshot's number.
        ASSERT_EQ(snaps_.size(), c.seen.size());
        for (size_t i = 0; i < snaps_.size(); ++i) {
            SCOPED_TRACE("wait " + std::to_string(i + 1));
            const WaitSnapshot& s = snaps_[i];
            // Only the first case gets past five waits. Its waits 6 to 8 are the hint boxes, which
            // have another title row and are not held to the fades and frame of the instruction
            // pages.
            const bool hints = i >= 5 && c.seen[i].title.rfind("Instructions", 0) != 0;
            // The instruction pages start at row 0, the hints boxes at row 3.
            const int titleRow = !hints ? 1 : c.seen[i].title == "During the game, you can..." ? 5 : 4;
            EXPECT_EQ(TitleIn(s, titleRow), c.seen[i].title);
            EXPECT_EQ(!s.markerKept, c.seen[i].cleared) << "cleared";
            // An ignored key goes straight back to the key wait without a WaitHard call, so a
            // count of 0 means nothing was redrawn.
            EXPECT_EQ(s.waitsBefore > 0, c.seen[i].redrawn) << "redrawn";
            EXPECT_TRUE(PaletteShown(s));
            if (!hints && c.seen[i].redrawn) {
                // Fade-out 3 once before the first page; each page fades out
                // and in over 1 tick a register.
                const bool first = c.seen[i].cleared;
                if (first) {
                    EXPECT_EQ(FadeOutTicks(s), kFade3);
                }
                // On the first page waits 0-15 are the 3-tick fade-out, so the page's own fade-out
                // is read from wait 16; on later pages it starts at wait 0.
                EXPECT_EQ(FadeOutTicks(s, first ? 16 : 0), kFade1);
                EXPECT_EQ(FadeInTicks(s), kFade1);
            }
            // The wait's cell lies inside the frame, whose borders are rows 0 and 23, and on the
            // row of the prompt checked below.
            if (!hints) {
                EXPECT_EQ(s.x, 37);
                EXPECT_EQ(s.y, 22);
                EXPECT_EQ(At(s, 1, 0, 38), std::string(38, '#'));
                EXPECT_EQ(At(s, 1, 23, 38), std::string(38, '#'));
            }
        }
        const WaitSnapshot& first = snaps_[0];
        EXPECT_EQ(At(first, 2, 4, 16), " OBJECT OF GAME:");
        EXPECT_EQ(At(first, 3, 22, 34), "Press PgDn for next.  ESC to Exit.");
    }
}

TEST_F(ScreensTest, StoryPagesShowTheirFrameTitleLinesAndCartoons) {
    {
        InterruptPump pump(8, 0);
        // One key for each page; the size check below fails if a page waits twice or not at all.
        KeyTyper typer(std::vector<u8>(STORY_PAGE_COUNT, SCANCODE_SPACE));
        ShowStory();
    }
    ASSERT_EQ(snaps_.size(), static_cast<size_t>(STORY_PAGE_COUNT));
    for (int p = 0; p < STORY_PAGE_COUNT; ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const WaitSnapshot& s = snaps_[p];
        EXPECT_EQ(s.x, 37);
        EXPECT_EQ(s.y, 22);
        EXPECT_FALSE(s.markerKept) << "each page starts on a clear screen";
        EXPECT_TRUE(PaletteShown(s));
        EXPECT_EQ(FadeOutTicks(s), kFade3);
        EXPECT_EQ(FadeInTicks(s), kFade3);
        // Frame rows 1-23, columns 1-38; the title in row 2, the bottom text in row 22.
        EXPECT_EQ(At(s, 1, 1, 38), std::string(38, '#'));
        EXPECT_EQ(At(s, 1, 23, 38), std::string(38, '#'));
        // Row 12 stands for the side borders, which the two full-width rows do not cover.
        EXPECT_EQ(s.text[12][1], '#');
        EXPECT_EQ(s.text[12][38], '#');
        EXPECT_EQ(At(s, 18, 2, 5), "STORY");
        EXPECT_EQ(At(s, 13, 22, 14), "Press ANY key.");
        // Only the first line of each page is compared with the table, at the place the table
        // gives it.
        const ScreenLine& line = storyPages[p].lines[0];
        EXPECT_EQ(At(s, line.x, line.y, std::strlen(line.text)), line.text);
        for (const ScreenCartoon& c : storyPages[p].cartoons) ExpectCartoon(s, c.number, c.x, c.y);
    }
    // Where each page's cartoons stand, written out here rather than read
    // from the page table the game draws from.
    ExpectCartoon(snaps_[0], 0, 3, 8);
    // The numbers are cartoon, left column and bottom row: cartoon 2 fills columns 3-8 and rows
    // 16-20, so its first tile is cell 16 * 40 + 3 = 643.
    ExpectCartoon(snaps_[0], 2, 3, 20);
    ExpectCartoon(snaps_[1], 4, 27, 12);
    ExpectCartoon(snaps_[2], 6, 27, 20);
    ExpectCartoon(snaps_[3], 7, 19, 9);
    ExpectCartoon(snaps_[4], 9, 5, 15);
    ExpectCartoon(snaps_[5], 10, 23, 19);
    // The three leading spaces belong to the check: columns 18-20 must be blank.
    EXPECT_EQ(At(snaps_[0], 18, 19, 17), "   Zorbaloo Park!");
}

TEST_F(ScreensTest, HintsAndKeysAtBothTopRows) {
    // The first two boxes take rows top to top + 17, that is 3-20 and then 1-18, so their rows
    // below are written relative to top.
    for (u16 top : {3, 1}) {
        SCOPED_TRACE("top " + std::to_string(top));
        snaps_.clear();
        markerDrawn_ = false;
        // The key names and arrows checked below are those of the default codes.
        SetDefaultKeyCodes();
        {
            InterruptPump pump(8, 0);
            KeyTyper typer(std::vector<u8>(3, SCANCODE_SPACE));
            ShowHintsAndKeys(top);
        }
        ASSERT_EQ(snaps_.size(), 3u);
        const WaitSnapshot& hints = snaps_[0];
        const WaitSnapshot& keys = snaps_[1];
        const WaitSnapshot& during = snaps_[2];
        EXPECT_EQ(hints.x, 37);
        EXPECT_EQ(hints.y, top + 16);
        EXPECT_EQ(keys.y, top + 16);
        // The third box waits at the same cell for both values of top.
        EXPECT_EQ(during.x, 35);
        EXPECT_EQ(during.y, 13);

        EXPECT_EQ(At(hints, 1, top, 38), std::string(38, '#'));
        EXPECT_EQ(At(hints, 1, top + 17, 38), std::string(38, '#'));
        EXPECT_EQ(At(hints, 13, top + 1, 14), "Starward Hints");
        EXPECT_EQ(At(hints, 13, top + 16, 14), "Press ANY key.");
        // A star marks the first row of each hint; the row after the first star has blanks in that
        // place, as the text runs on.
        EXPECT_EQ(At(hints, 2, top + 3, 3), " * ");
        EXPECT_EQ(At(hints, 2, top + 7, 3), " * ");
        EXPECT_EQ(At(hints, 2, top + 12, 3), " * ");
        EXPECT_EQ(At(hints, 2, top + 4, 3), "   ");

        EXPECT_EQ(At(keys, 10, top + 1, 21), "Key Definition Screen");
        EXPECT_EQ(At(keys, 13, top + 16, 14), std::string(14, ' ')) << "the hints' bottom text is covered";
        // LEFT starts at column 16 and RIGHT at column 32, the same columns as their arrows below.
        EXPECT_EQ(At(keys, 2, top + 7, 35), "  Jump  Drop  LEFT            RIGHT");
        EXPECT_EQ(At(keys, 2, top + 11, 25), "                     DOWN");
        // Arrows are compared by cell code with the font's own glyph. The index is row * 40 +
        // column, so with top 3 the up arrow is cell 9 * 40 + 26 = 386.
        EXPECT_EQ(keys.cells[(top + 6) * 40 + 26], GlyphCell(0x18)) << "up arrow";
        EXPECT_EQ(keys.cells[(top + 13) * 40 + 26], GlyphCell(0x19)) << "down arrow";
        EXPECT_EQ(keys.cells[(top + 13) * 40 + 16], GlyphCell(0x1B)) << "left arrow";
        EXPECT_EQ(keys.cells[(top + 13) * 40 + 32], GlyphCell(0x1C)) << "right arrow";
        EXPECT_EQ(At(keys, 4, top + 14, 5), "SPACE");
        EXPECT_EQ(At(keys, 10, top + 14, 3), "ALT");

        // The third box is at rows 4-14, columns 3-36, whatever the top row.
        EXPECT_EQ(At(during, 3, 4, 34), std::string(34, '#'));
        EXPECT_EQ(At(during, 3, 14, 34), std::string(34, '#'));
        // Compared with the previous snapshot rather than fixed text, because what lies around the
        // third box depends on top.
        EXPECT_EQ(At(during, 3, 3, 34), At(keys, 3, 3, 34)) << "the row above is left as it was";
        EXPECT_EQ(At(during, 3, 15, 34), At(keys, 3, 15, 34)) << "the row below is left as it was";
        EXPECT_EQ(At(during, 7, 5, 27), "During the game, you can...");
        EXPECT_EQ(At(during, 4, 8, 32), " Press 'ESC' or 'Q' to QUIT game");
        EXPECT_EQ(At(during, 13, 13, 14), "Press ANY key.");
        EXPECT_TRUE(keys.markerKept && during.markerKept) << "each box drawn over the last, no clear";
    }
}

TEST_F(ScreensTest, KeyScreenShowsTheKeysAsRedefined) {
    SetDefaultKeyCodes();
    // Each letter must appear in the cell where the default key's arrow stood, for example W at
    // column 26, row 9, which is top + 6 for top 3.
    scancodeNorth = SCANCODE_W;
    scancodeSouth = SCANCODE_S;
    scancodeWest = SCANCODE_A;
    scancodeEast = SCANCODE_D;
    scancodeJump = SCANCODE_CTRL;
    scancodeBomb = SCANCODE_LEFT_SHIFT;
    {
        InterruptPump pump(8, 0);
        KeyTyper typer(std::vector<u8>(3, SCANCODE_SPACE));
        ShowHintsAndKeys(3);
    }
    ASSERT_EQ(snaps_.size(), 3u);
    const WaitSnapshot& keys = snaps_[1];
    EXPECT_EQ(At(keys, 26, 9, 1), "W");
    EXPECT_EQ(At(keys, 26, 16, 1), "S");
    EXPECT_EQ(At(keys, 16, 16, 1), "A");
    EXPECT_EQ(At(keys, 32, 16, 1), "D");
    EXPECT_EQ(At(keys, 4, 17, 4), "CTRL");
    EXPECT_EQ(At(keys, 10, 17, 5), "LSHFT");

    // A code past the name table (a hand-edited configuration) draws nothing.
    snaps_.clear();
    // Two codes are tried, the second being the largest a byte can hold.
    scancodeBomb = 0x70;
    scancodeJump = 0xFF;
    {
        InterruptPump pump(8, 0);
        KeyTyper typer(std::vector<u8>(3, SCANCODE_SPACE));
        ShowHintsAndKeys(3);
    }
    ASSERT_EQ(snaps_.size(), 3u);
    // Columns 2-37 of the name row take in both name places, 4 and 10, so a stray character from
    // either code would show.
    EXPECT_EQ(At(snaps_[1], 2, 17, 36), std::string(36, ' '));
    // The codes are globals that outlive this run, so the out-of-range ones are replaced before
    // the test ends.
    SetDefaultKeyCodes();
}

// Two pages with a key each; they differ in frame and wait cell but share the clear, palette and
// fade checks of the closing loop.
TEST_F(ScreensTest, BulletinBoardPages) {
    {
        InterruptPump pump(8, 0);
        KeyTyper typer({SCANCODE_SPACE, SCANCODE_SPACE});
        ShowPublisherBBS();
    }
    ASSERT_EQ(snaps_.size(), 2u);
    const WaitSnapshot& board = snaps_[0];
    const WaitSnapshot& forum = snaps_[1];
    EXPECT_EQ(board.x, 37);
    EXPECT_EQ(board.y, 21);
    EXPECT_EQ(At(board, 1, 1, 38), std::string(38, '#'));
    EXPECT_EQ(At(board, 1, 22, 38), std::string(38, '#'));
    EXPECT_EQ(At(board, 13, 21, 14), "Press ANY key.");
    EXPECT_EQ(forum.x, 38);
    EXPECT_EQ(forum.y, 23);
    // The second page's frame spans all 40 columns and the outermost rows, 0 and 24, while the
    // first page's keeps to columns 1-38 and rows 1-22.
    EXPECT_EQ(forum.text[0], std::string(40, '#'));
    EXPECT_EQ(forum.text[24], std::string(40, '#'));
    EXPECT_EQ(At(forum, 13, 23, 14), "Press ANY key.");
    for (const WaitSnapshot& s : snaps_) {
        EXPECT_FALSE(s.markerKept) << "each page starts on a clear screen";
        EXPECT_TRUE(PaletteShown(s));
        // Both fades take 3 ticks a register, as on the story pages; the instruction pages take 1.
        EXPECT_EQ(FadeOutTicks(s), kFade3);
        EXPECT_EQ(FadeInTicks(s), kFade3);
    }
}

}  // namespace

// The text lint: what it accepts and what it reports, then the lint over
// every information screen shared by the episodes (story, instructions,
// hints and keys at both of their top rows, bulletin board, credits). The
// hint boxes are linted in hints_test.cpp, each episode's own pages in its
// own tests.
#include "tests/game/text_lint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frontend/screens.h"

namespace {

using text_lint::Box;
using text_lint::CentredBox;
using text_lint::Line;

TEST(TextLint, EscapesTakeNoColumnAndCarryTheirDigits) {
    struct Case {
        const char* text;
        int width;
        std::vector<int> pictures;
        bool fault;
    };
    const Case cases[] = {
        {"plain", 5, {}, false},
        {"ab\xFE" "056000" "c", 3, {2}, false},
        {"\xFC" "003 typed", 6, {}, false},
        {"\xFB" "016" "x\xFD" "032", 1, {0, 1}, false},
        {"ab\xFE" "05", 2, {}, true},        // cut short by the end
        {"ab\xFD" "0x3", 2, {}, true},        // not a digit
        {"tab\there", 3, {}, true},
        {"\x80", 0, {}, true},
        {"\x7F", 0, {}, true},
        {"\xFA" "003", 0, {}, true},          // no such escape
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text_lint::Shown(c.text));
        const text_lint::Measure m = text_lint::MeasureLine(c.text);
        EXPECT_EQ(m.width, c.width);
        EXPECT_EQ(!m.fault.empty(), c.fault) << m.fault;
        if (!c.fault) {
            EXPECT_EQ(m.pictures, c.pictures);
        }
    }
}

TEST(TextLint, ReportsEveryLineOutsideTheBoxInterior) {
    // Top 2, 8 rows, 28 columns: left 6, inside columns 7-32 and rows 3-8.
    const Box box = CentredBox(2, 8, 28);
    ASSERT_EQ(box.left, 6);
    struct Case {
        const char* name;
        Line line;
        bool fits;
    };
    const std::string full(26, 'x'), over(27, 'x');
    const std::string typedFull = "\xFC" "003" + full, pictureFirst = "\xFE" "001002" + full,
                      pictureLast = full + "\xFE" "001002";
    const Case cases[] = {
        {"fills the inside", {7, 3, full.c_str()}, true},
        {"one column too wide", {7, 3, over.c_str()}, false},
        {"on the left edge", {6, 4, "a"}, false},
        {"ends on the right edge", {32, 4, "ab"}, false},
        {"on the top edge", {7, 2, "a"}, false},
        {"on the bottom edge", {7, 9, "a"}, false},
        {"last row inside", {7, 8, "a"}, true},
        {"escapes do not widen it", {7, 3, typedFull.c_str()}, true},
        {"a picture at the start", {7, 5, pictureFirst.c_str()}, true},
        {"a picture past the text, on the edge", {7, 5, pictureLast.c_str()}, false},
        {"a bad byte", {7, 5, "caf\xE9"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<bool>(text_lint::Fits(box, std::vector<Line>{c.line})), c.fits);
    }
    // Centred texts: up to the inside's width.
    EXPECT_TRUE(text_lint::Fits(box, {}, full.c_str(), "Press any key to exit."));
    EXPECT_FALSE(text_lint::Fits(box, {}, over.c_str(), nullptr));
    EXPECT_FALSE(text_lint::Fits(box, {}, nullptr, "bad\x01"));
    // A box off the screen.
    EXPECT_FALSE(text_lint::Fits(CentredBox(20, 6, 28), {}));
    EXPECT_FALSE(text_lint::Fits(CentredBox(0, 4, 42), {}));
    EXPECT_FALSE(text_lint::Fits(Box{2, 4, 10, 35}, {}));
    // Every fault is named: the first line's column, the second's row and width.
    const std::vector<Line> two = {{6, 3, "a"}, {7, 9, over.c_str()}};
    EXPECT_EQ(text_lint::Faults(box, two).size(), 3u);
}

TEST(TextLint, ReadsAScreenPageAsItsCallerDrawsIt) {
    const ScreenLine lines[] = {{2, 17, "fits with no shift"}};
    const ScreenPage page = {0, 19, 38, "Title", "Press ANY key.", {}, lines};
    EXPECT_TRUE(text_lint::PageFits(page));
    EXPECT_TRUE(text_lint::PageFits(page, 5));  // the frame moves down with its lines
    EXPECT_FALSE(text_lint::PageFits(page, 7)); // the frame runs off the screen
    const ScreenLine wide[] = {{2, 5, "this line is far too wide for the frame of the page"}};
    const ScreenPage narrow = {0, 19, 38, "", "", {}, wide};
    EXPECT_FALSE(text_lint::PageFits(narrow));
}

TEST(TextLint, SharedInformationScreensFitTheirFrames) {
    for (int i = 0; i < STORY_PAGE_COUNT; ++i) EXPECT_TRUE(text_lint::PageFits(storyPages[i])) << "story " << i + 1;
    for (int i = 0; i < INSTRUCTION_PAGE_COUNT; ++i)
        EXPECT_TRUE(text_lint::PageFits(instructionPages[i])) << "instructions " << i + 1;
    // After the instructions at row 3, from the in-game help menu at row 1.
    for (u16 top : {u16{1}, u16{3}}) {
        EXPECT_TRUE(text_lint::PageFits(hintsPage, top)) << "hints at row " << top;
        EXPECT_TRUE(text_lint::PageFits(keyDefinitionPage, top)) << "key definitions at row " << top;
    }
    EXPECT_TRUE(text_lint::PageFits(duringGamePage));
    for (int i = 0; i < BBS_PAGE_COUNT; ++i) EXPECT_TRUE(text_lint::PageFits(bbsPages[i])) << "bulletin board " << i + 1;
    EXPECT_TRUE(text_lint::PageFits(creditsPage));
}

}  // namespace

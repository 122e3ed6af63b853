// The texts of the information screens and the ending, checked as tables:
// every line fits from its column to its frame's inner edge, holds only
// printable bytes and whole escapes, and misses the cartoons of its page;
// each table has the number of lines its screen is laid out for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/engine/draw.h"
#include "game/frontend/ending.h"
#include "game/frontend/screens.h"
#include "tests/game/text_lint.h"
#include "tools/mkepisode/content.h"

namespace {

struct NamedPage {
    std::string name;
    const ScreenPage* page;
};

std::vector<NamedPage> AllPages() {
    std::vector<NamedPage> pages;
    for (int i = 0; i < STORY_PAGE_COUNT; ++i) pages.push_back({"story " + std::to_string(i + 1), &storyPages[i]});
    for (int i = 0; i < INSTRUCTION_PAGE_COUNT; ++i)
        pages.push_back({"instructions " + std::to_string(i + 1), &instructionPages[i]});
    pages.push_back({"hints", &hintsPage});
    pages.push_back({"key definitions", &keyDefinitionPage});
    pages.push_back({"during the game", &duringGamePage});
    for (int i = 0; i < BBS_PAGE_COUNT; ++i) pages.push_back({"bulletin board " + std::to_string(i + 1), &bbsPages[i]});
    pages.push_back({"credits", &creditsPage});
    // The episode's own pages.
    for (size_t i = 0; i < orderingPages.size(); ++i)
        pages.push_back({"ordering " + std::to_string(i + 1), &orderingPages[i]});
    for (size_t i = 0; i < foreignOrderPages.size(); ++i)
        pages.push_back({"foreign orders " + std::to_string(i + 1), &foreignOrderPages[i]});
    for (size_t i = 0; i < endingPages.size(); ++i)
        pages.push_back({"ending " + std::to_string(i + 1), &endingPages[i]});
    return pages;
}

// The columns a line takes, or -1 when it holds a byte that is neither
// printable nor part of a whole escape.
int LineWidth(const char* text) {
    const text_lint::Measure m = text_lint::MeasureLine(text);
    return m.fault.empty() ? m.width : -1;
}

// Every page of this build, the episode's own included, through the box lint.
TEST(ScreenText, EveryPagePassesTheTextLint) {
    for (const NamedPage& named : AllPages()) {
        SCOPED_TRACE(named.name);
        EXPECT_TRUE(text_lint::PageFits(*named.page));
    }
}

TEST(ScreenText, EveryLineFitsItsFrameAndMissesTheCartoons) {
    const mkepisode::SpriteSet cartoons = mkepisode::MakeCartoonSprites();
    for (const NamedPage& named : AllPages()) {
        SCOPED_TRACE(named.name);
        const ScreenPage& page = *named.page;
        const int left = 20 - page.cols / 2;
        const int innerLeft = left + 1, innerRight = left + page.cols - 2;
        const int innerTop = page.top + 1, innerBottom = page.top + page.rows - 2;
        ASSERT_LE(page.top + page.rows, 25);
        for (const char* text : {page.title, page.bottom}) {
            const int width = LineWidth(text);
            EXPECT_GE(width, 0) << text;
            EXPECT_LE(width, page.cols - 2) << "\"" << text << "\" is wider than its frame";
        }
        struct Box {
            int x0, y0, x1, y1;
        };
        std::vector<Box> drawn;
        for (const ScreenCartoon& c : page.cartoons) {
            SpriteFrameInfo info;
            ASSERT_TRUE(LookUpSpriteFrame(cartoons.info.data(), static_cast<u32>(cartoons.info.size()), 0, c.number, info));
            const Box box{c.x, c.y - info.height + 1, c.x + info.width - 1, c.y};
            EXPECT_GE(box.x0, innerLeft) << "cartoon " << c.number;
            EXPECT_LE(box.x1, innerRight) << "cartoon " << c.number;
            EXPECT_GE(box.y0, innerTop) << "cartoon " << c.number;
            EXPECT_LE(box.y1, innerBottom) << "cartoon " << c.number;
            drawn.push_back(box);
        }
        for (const ScreenLine& line : page.lines) {
            const int width = LineWidth(line.text);
            ASSERT_GE(width, 0) << "a byte outside 32-126 or a broken escape in \"" << line.text << "\"";
            EXPECT_GE(line.x, innerLeft) << line.text;
            EXPECT_LE(line.x + width - 1, innerRight) << "\"" << line.text << "\" runs past the frame";
            EXPECT_GE(line.y, innerTop) << line.text;
            EXPECT_LE(line.y, innerBottom) << line.text;
            for (const Box& b : drawn) {
                const bool overlaps = width > 0 && line.y >= b.y0 && line.y <= b.y1 && line.x <= b.x1 &&
                                      line.x + width - 1 >= b.x0;
                EXPECT_FALSE(overlaps) << "\"" << line.text << "\" covers a cartoon";
            }
        }
    }
}

TEST(ScreenText, TablesHaveTheirLineCounts) {
    auto count = [](const ScreenPage* pages, int n) {
        size_t lines = 0;
        for (int i = 0; i < n; ++i) lines += pages[i].lines.size();
        return lines;
    };
    EXPECT_EQ(count(storyPages, STORY_PAGE_COUNT), 38u);
    // Instruction prose: every line of the pages but the heading and the picture lines.
    size_t prose = 0;
    for (const ScreenPage& page : instructionPages)
        for (const ScreenLine& line : page.lines)
            prose += LineWidth(line.text) == static_cast<int>(std::string(line.text).size()) &&
                     std::string(line.text) != " OBJECT OF GAME:" &&
                     std::string(line.text) != "      Up Key           Down Key";
    EXPECT_EQ(prose, 28u);
    EXPECT_EQ(hintsPage.lines.size(), 11u) << "three tips of 3, 4 and 4 lines";
    EXPECT_EQ(keyDefinitionPage.lines.size(), 11u);
    EXPECT_EQ(duringGamePage.lines.size(), 5u);
    EXPECT_EQ(bbsPages[0].lines.size(), 12u);
    EXPECT_EQ(bbsPages[1].lines.size(), 15u);
    for (const ScreenLine& line : hintsPage.lines) {
        const std::string text = line.text;
        EXPECT_TRUE(text.rfind(" * ", 0) == 0 || text.rfind("   ", 0) == 0) << text;
    }
}

// The screen columns where the picture escapes of a page's lines on row y draw.
std::vector<int> PictureColumns(const ScreenPage& page, u16 y) {
    std::vector<int> columns;
    for (const ScreenLine& line : page.lines) {
        if (line.y != y) continue;
        for (int at : text_lint::MeasureLine(line.text).pictures) columns.push_back(line.x + at);
    }
    return columns;
}

// The picture lines are counted to the blank: escapes land on exact columns.
TEST(ScreenText, PictureLinesPlaceTheirFigures) {
    struct Figure {
        const ScreenPage* page;
        u16 y;
        std::vector<int> columns;  // where each escape in the line draws
    };
    const Figure figures[] = {
        {&instructionPages[1], 20, {2, 35}},
        {&instructionPages[2], 18, {10}},
        {&keyDefinitionPage, 9, {23}},
        {&keyDefinitionPage, 12, {16, 33}},
        {&keyDefinitionPage, 13, {4, 10, 13}},
        {&keyDefinitionPage, 16, {23}},
        {&instructionPages[3], 18, {9, 27}},
        {&instructionPages[4], 18, {19}},
        {&instructionPages[4], 20, {16, 19}},
    };
    for (const Figure& f : figures) {
        EXPECT_EQ(PictureColumns(*f.page, f.y), f.columns) << "row " << f.y;
    }
    // Page 3's bottom row holds two lines at (7, 20): the hero's two frames, then three creatures.
    EXPECT_EQ(PictureColumns(instructionPages[2], 20), (std::vector<int>{16, 26, 10, 19, 28}));
}

}  // namespace

// Episode three's hint globes read back from the screen: hints 0-5 and the
// empty box of every other number, typed with the typewriter sound; its
// episode-end markers show nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frontend/hints.h"
#include "tests/game/hints_fixture.h"

namespace {

using namespace hints_fixture;

// The box's titles and hurry line with the hint's lines.
std::vector<Cell> GlobeCells(std::vector<Cell> hint) {
    std::vector<Cell> cells = {
        {13, 3, "STARWARD HINT!"}, {9, 9, "Press any key to exit."}, {7, 8, " Press SPACE to hurry or"}};
    cells.insert(cells.end(), hint.begin(), hint.end());
    return cells;
}

// ---- The hint globe ------------------------------------------------------------

TEST_F(HintsTest, HintGlobeBoxesWithSpaceHeld) {
    struct Case {
        i16 hint;
        std::vector<Cell> lines;
    };
    const Case cases[] = {
        {0, {{7, 5, " Did you find the"}, {7, 6, " hamburger in this level?"}}},
        {1, {{7, 5, " This hint globe being"}, {7, 6, " upgraded to a 80986."}}},
        {2, {{7, 5, " WARNING:  Robots shoot"}, {7, 6, " when the lights are on!"}}},
        {3, {{7, 5, " There is a hidden scooter"}, {7, 6, " in this level."}}},
        {4, {{7, 5, " Did you find the"}, {7, 6, " hamburger in level 8!"}}},
        {5, {{7, 5, "   Out of order...!"}}},
        {6, {}},
        {-1, {}},
        {32767, {}},
        {-32768, {}},
    };
    InterruptPump pump(8, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        waits_.clear();
        sounds_.clear();
        for (int page : {0, 1}) {
            SelectDrawPage(static_cast<u16>(page));
            ClearScreen();
        }
        activePage = static_cast<u16>(c.hint & 1);  // drawn on the page shown, whichever it is
        SelectDrawPage(static_cast<u16>(1 - activePage));
        isKeyDown[SCANCODE_SPACE] = 1;
        lastScancode = SCANCODE_SPACE;
        {
            SpinnerKeys keys({{activePage, 32, 9, SCANCODE_ENTER}});
            ShowHintGlobeMessage(c.hint);
            EXPECT_EQ(keys.SpinnersSeen(), 1);
        }
        EXPECT_EQ(Page(activePage), Expected(blank_, 6, 2, 28, 9, GlobeCells(c.lines)));
        EXPECT_EQ(Page(1 - activePage), blank_);
        EXPECT_EQ(draw_page_number, 1 - activePage);
        ASSERT_FALSE(waits_.empty());
        EXPECT_EQ(waits_.front(), 30);
        // Space held hurries every typed character: one tick each, silently.
        for (u16 w : LongWaits()) EXPECT_EQ(w, 30);
        EXPECT_EQ(sounds_, std::vector<u16>{});
    }
}

TEST_F(HintsTest, HintGlobeTypesItsLinesWithTheTypewriterSound) {
    InterruptPump pump(8, 0);
    {
        SpinnerKeys keys({{0, 32, 9, SCANCODE_ENTER}});
        ShowHintGlobeMessage(5);
    }
    EXPECT_EQ(Page(0), Expected(blank_, 6, 2, 28, 9, GlobeCells({{7, 5, "   Out of order...!"}})));
    // "   Out of order...!" has 14 characters other than blanks, each with its
    // sound; every character waits three times three ticks.
    EXPECT_EQ(sounds_, std::vector<u16>(14, SOUND_TYPEWRITER));
    std::vector<u16> expected = {30};
    expected.insert(expected.end(), 19 * 3, 3);
    EXPECT_EQ(LongWaits(), expected);
}


TEST_F(HintsTest, EpisodeEndMarkersShowNothing) {
    // No pump: a box that waited would never return.
    for (u16 type : {0, 164, 165, 166, 167, 0xFFFF}) {
        SCOPED_TRACE(type);
        activePage = 1;
        SelectDrawPage(0);
        ShowE1CliffhangerMessage(type);
        EXPECT_EQ(CliffhangerMessage(type), nullptr);
        EXPECT_EQ(Page(0), blank_);
        EXPECT_EQ(Page(1), blank_);
        EXPECT_EQ(draw_page_number, 0);
        EXPECT_EQ(winGame, 0);
        EXPECT_TRUE(waits_.empty());
    }
}

}  // namespace

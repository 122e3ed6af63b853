// The hint boxes of both episodes read back from the screen as text grids:
// the three reminders with their sprites, sounds and pauses, the level box,
// nothing at all during a demo, and the page left for drawing. The text
// lint keeps every line of every hint box inside its box. The hint globes'
// and episode-end texts of each episode are tested in tests/game1 and
// tests/game3.
#include "game/frontend/hints.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/hints_fixture.h"
#include "tests/game/text_lint.h"
#include "tests/support/wait_watch.h"

namespace {

using namespace hints_fixture;

// ---- The reminders -------------------------------------------------------------

TEST_F(HintsTest, RemindersDrawTheirBoxesSpritesAndPauses) {
    struct Case {
        const char* name;
        void (*show)();
        std::vector<SpinnerKeys::Step> keys;
        int left, top, cols, rows;
        std::vector<Cell> cells;
        std::vector<Drawn> sprites;
        std::vector<u16> waits;
    };
    const Case cases[] = {
        {"bomb", ShowBombHint, {{1, 32, 4, SCANCODE_ENTER}}, 6, 2, 28, 4,
         {{8, 3, "You haven't found any"}, {8, 4, "bombs to use yet!     "}},
         {{false, 56, 0, 30, 4}},
         {60}},
        {"health", ShowHealthHint, {{1, 18, 5, SCANCODE_ENTER}}, 9, 2, 22, 5,
         {{10, 3, " Power Up modules"}, {10, 4, " increase Velto's"}, {10, 5, " health.         "}},
         {{false, 28, 2, 27, 5}},
         {60}},
        // The demonstration box is unfolded over the first one.
        {"pounce", ShowPounceHint, {{1, 29, 5, SCANCODE_ENTER}, {1, 28, 13, SCANCODE_ENTER}}, 10, 2, 20, 13,
         {{14, 3, "Like this..."}, {13, 13, "Press ANY key."}, {16, 9, "   "}, {16, 11, "   "}},
         {{true, 0, 36, 19, 9}, {false, 118, 0, 19, 11}},
         {60, 60}},
    };
    InterruptPump pump(8, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        waits_.clear();
        sounds_.clear();
        drawn_.clear();
        for (int page : {0, 1}) {
            SelectDrawPage(static_cast<u16>(page));
            ClearScreen();
        }
        activePage = 1;
        SelectDrawPage(0);
        {
            SpinnerKeys keys(c.keys);
            c.show();
            EXPECT_EQ(keys.SpinnersSeen(), static_cast<int>(c.keys.size()));
        }
        std::vector<std::string> expected = Expected(blank_, c.left, c.top, c.cols, c.rows, c.cells);
        if (c.show == ShowPounceHint) {
            // The first box's rows and columns outside the second one stay.
            std::vector<std::string> first = Expected(blank_, 9, 2, 22, 5,
                                                      {{11, 3, "REMINDER:  Jump on"}, {10, 4, " top of creatures to"},
                                                       {11, 5, "defend yourself.  "}});
            for (int y = 2; y < 7; ++y)
                for (int x : {9, 30}) expected[y][x] = first[y][x];
        }
        EXPECT_EQ(Page(1), expected);
        EXPECT_EQ(Page(0), blank_);
        EXPECT_EQ(draw_page_number, 0);
        EXPECT_EQ(drawn_, c.sprites);
        EXPECT_EQ(sounds_, std::vector<u16>{30});
        EXPECT_EQ(LongWaits(), c.waits);
    }
}

TEST_F(HintsTest, PounceReminderFirstShowsItsOwnBox) {
    InterruptPump pump(8, 0);
    SpinnerKeys keys({{0, 29, 5, SCANCODE_ENTER}, {0, 28, 13, SCANCODE_ENTER}});
    ShowPounceHint();
    std::vector<std::string> firstBox = keys.Finish().at(0);
    ASSERT_TRUE(firstBox[5][29] >= 1 && firstBox[5][29] <= 4) << "no spinner at the first box";
    firstBox[5][29] = ' ';
    EXPECT_EQ(firstBox, Expected(blank_, 9, 2, 22, 5,
                                 {{11, 3, "REMINDER:  Jump on"}, {10, 4, " top of creatures to"},
                                  {11, 5, "defend yourself.  "}}));
}

TEST_F(HintsTest, KeyHeldThroughThePauseMustBePressedAgain) {
    InterruptPump pump(8, 0);
    isKeyDown[SCANCODE_ENTER] = 1;
    lastScancode = SCANCODE_ENTER;
    std::atomic<bool> released{false}, spinnerSeen{false};
    TestThread player([&](const std::atomic<bool>& running) {
        // Held until the spinner turns (the pause is over) and the wait has
        // looked at the held key (the handshake).
        auto until = std::chrono::steady_clock::now() + WAIT_LIMIT;
        // Seen once is enough: a second read may catch the next glyph half drawn.
        while (std::chrono::steady_clock::now() < until) {
            char spinner = Page(0)[4][32];
            if (spinner >= 1 && spinner <= 4) {
                spinnerSeen = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        AwaitGameIn("WaitSpinner", running);
        released = true;
        // Released and pressed again until the wait takes the press (it
        // clears the entry), each press once the game stands in the wait: a
        // wait that ran late may miss a short release.
        for (int attempt = 0; attempt < 50 && running.load(); ++attempt) {
            isKeyDown[SCANCODE_ENTER] = 0;
            lastScancode = static_cast<u8>(SCANCODE_ENTER | 0x80);
            if (PressUntilTaken(SCANCODE_ENTER, std::chrono::milliseconds(200), &running)) break;
        }
    });
    ShowBombHint();
    const bool releasedBeforeReturn = released.load();
    player.Stop();
    EXPECT_TRUE(spinnerSeen);
    EXPECT_TRUE(releasedBeforeReturn);
    EXPECT_EQ(isKeyDown[SCANCODE_ENTER].load(), 0);  // the wait took the new press
    EXPECT_EQ(LongWaits(), std::vector<u16>{60});
}

// ---- The level box -------------------------------------------------------------

TEST_F(HintsTest, LevelIntroNumbersEndInColumn29AndTenInColumn30) {
    struct Case {
        u16 map;
        int numberX;
        std::string number;
    };
    const Case cases[] = {{0, 29, "1"}, {5, 29, "4"}, {17, 29, "10"}};
    InterruptPump pump(8, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        sounds_.clear();
        waits_.clear();
        SelectDrawPage(0);
        ClearScreen();
        ShowLevelIntro(c.map);
        EXPECT_EQ(Page(0), Expected(blank_, 8, 7, 24, 3, {{8, 8, "  Now entering level"}, {c.numberX, 8, c.number}}));
        std::vector<u16> typed;
        for (u16 w : LongWaits())
            if (w == 3) typed.push_back(w);
        EXPECT_EQ(typed.size(), 20u * 3);
        EXPECT_EQ(LongWaits().back(), 20);
        ASSERT_FALSE(sounds_.empty());
        EXPECT_EQ(sounds_.back(), 64);
        EXPECT_EQ(draw_page_number, 0);  // the caller's page: no key wait, no page change
    }
}

TEST_F(HintsTest, LevelIntroPastTheTableDrawsNothing) {
    SelectDrawPage(0);
    ShowLevelIntro(18);
    ShowLevelIntro(0xFFFF);
    EXPECT_EQ(Page(0), blank_);
    EXPECT_TRUE(waits_.empty());
    EXPECT_TRUE(sounds_.empty());
}

// ---- Demos ---------------------------------------------------------------------

TEST_F(HintsTest, DemoRecordedOrPlayedShowsNoReminderAndNoLevelBox) {
    // No pump: a box that waited would never return.
    for (u8 state : {DEMO_STATE_RECORD, DEMO_STATE_PLAY}) {
        SCOPED_TRACE(int(state));
        demoState = state;
        ShowBombHint();
        ShowHealthHint();
        ShowPounceHint();
        ShowLevelIntro(0);
        EXPECT_EQ(Page(0), blank_);
        EXPECT_EQ(Page(1), blank_);
        EXPECT_EQ(draw_page_number, 1);
        EXPECT_TRUE(sounds_.empty());
        EXPECT_TRUE(waits_.empty());
        EXPECT_TRUE(drawn_.empty());
    }
}

// ---- Lint ----------------------------------------------------------------------

TEST(HintTextLint, EveryHintBoxFitsInsideItsFrame) {
    int globes = 0;
    for (int hint = SHRT_MIN; hint <= SHRT_MAX; ++hint) {
        if (const HintMessage* m = HintGlobeMessage(static_cast<i16>(hint))) {
            ++globes;
            EXPECT_TRUE(text_lint::PageFits(m->box)) << "hint globe " << hint;
            EXPECT_TRUE(text_lint::Fits(text_lint::CentredBox(m->box.top, m->box.rows, m->box.cols),
                                        std::vector<text_lint::Line>{{m->spinnerX, m->spinnerY, "x"}}))
                << "the spinner of hint globe " << hint;
        }
    }
    EXPECT_GT(globes, 0);
    for (int type = 0; type <= USHRT_MAX; ++type) {
        if (const HintMessage* m = CliffhangerMessage(static_cast<u16>(type))) {
            EXPECT_TRUE(text_lint::PageFits(m->box)) << "episode-end message " << type;
            EXPECT_TRUE(text_lint::Fits(text_lint::CentredBox(m->box.top, m->box.rows, m->box.cols),
                                        std::vector<text_lint::Line>{{m->spinnerX, m->spinnerY, "x"}}))
                << "the spinner of episode-end message " << type;
        }
    }
    u16 count = 0;
    const ScreenPage* boxes = ReminderBoxes(count);
    ASSERT_EQ(count, 5);
    for (u16 i = 0; i < 4; ++i) EXPECT_TRUE(text_lint::PageFits(boxes[i])) << "reminder " << i;
    // The level box's line is drawn where the game has always drawn it, its
    // first blank on the frame's left edge: that is its one fault.
    const ScreenPage& level = boxes[4];
    std::vector<text_lint::Line> levelLines;
    for (const ScreenLine& line : level.lines) levelLines.push_back({line.x, line.y, line.text});
    const std::vector<std::string> faults =
        text_lint::Faults(text_lint::CentredBox(level.top, level.rows, level.cols), levelLines);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("starts left of the box's inside"), std::string::npos) << faults[0];
    EXPECT_EQ(std::string(level.lines[0].text).substr(4, 2), "  ");
    // The level number ends in column 30 at the most, inside the level box.
    EXPECT_TRUE(text_lint::Fits(text_lint::CentredBox(boxes[4].top, boxes[4].rows, boxes[4].cols),
                                std::vector<text_lint::Line>{{29, 8, "10"}}));
}

}  // namespace

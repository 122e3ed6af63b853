// The main menu drawn on the test font's screen and read back as a whole:
// the box in columns 10-29 from row 2 down, the screen beside and below it
// untouched. Each episode's test gives its own grid of the box.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/engine/timer.h"
#include "game/frontend/menus.h"
#include "tests/game/font_screen_fixture.h"
#include "tests/game/ui_screen.h"
#include "tests/support/interrupt_pump.h"

class MainMenuScreenTest : public FontScreenTest {
protected:
    void SetUp() override {
        FontScreenTest::SetUp();
        ResetTimerGlobals();
        PrepareScreen();
        StartAdLib();  // the timer service counts the ticks
    }
    void TearDown() override {
        StopAdLib();
        ResetTimerGlobals();
        FontScreenTest::TearDown();
    }

    // Draws the main menu and checks the box's rows (from row 2) against
    // `box`, and every other cell against the screen before.
    void ExpectMenuBox(const std::vector<std::string>& box) {
        const std::vector<std::string> before = Screen();
        {
            InterruptPump pump(8, 0);  // the box unfolds tick by tick
            DrawMainMenu();
        }
        const std::vector<std::string> screen = Screen();
        const int last = 2 + static_cast<int>(box.size()) - 1;
        for (int r = 0; r < 25; ++r) {
            EXPECT_EQ(screen[r].substr(0, 10) + screen[r].substr(30), before[r].substr(0, 10) + before[r].substr(30))
                << "row " << r << " beside the box";
            if (r >= 2 && r <= last) {
                EXPECT_EQ(screen[r].substr(10, 20), box[r - 2]) << "row " << r;
            } else {
                EXPECT_EQ(screen[r], before[r]) << "row " << r << " outside the box";
            }
        }
    }
};

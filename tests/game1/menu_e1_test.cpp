// This episode's main menu, read back from the screen as a whole: one row
// taller than episode three's, with F)oreign Orders in row 14 and the items
// below it one row lower; rows 11, 13 and 19 empty.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/engine/timer.h"
#include "game/episode/episode.h"
#include "game/frontend/menus.h"
#include "tests/game/font_screen_fixture.h"
#include "tests/game/ui_screen.h"
#include "tests/support/interrupt_pump.h"

namespace {

class MainMenuEpisodeOneTest : public FontScreenTest {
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
};

TEST_F(MainMenuEpisodeOneTest, TheMenuGrid) {
    const std::vector<std::string> before = Screen();
    {
        InterruptPump pump(8, 0);  // the box unfolds tick by tick
        DrawMainMenu();
    }
    const std::vector<std::string> screen = Screen();
    const std::vector<std::string> expected = {
        "####################",  // row 2
        "#     MAIN MENU    #",
        "#                  #",
        "# B)egin New Game  #",  // row 5
        "# R)estore A Game  #",
        "# S)tory           #",
        "# I)nstructions    #",
        "# H)igh Scores     #",
        "# G)ame Redefine   #",  // row 10
        "#                  #",
        "# O)rdering Info.  #",
        "#                  #",
        "# F)oreign Orders  #",
        "# A)bout Our BBS   #",  // row 15
        "# D)emo            #",
        "# C)redits         #",
        "# T)itle Screen    #",
        "#                  #",
        "# Q)uit Game       #",  // row 20
        "#                  #",  // the key wait's cell is its last inner one
        "####################",
    };
    for (int r = 0; r < 25; ++r) {
        const std::string box = screen[r].substr(10, 20);
        EXPECT_EQ(screen[r].substr(0, 10) + screen[r].substr(30), before[r].substr(0, 10) + before[r].substr(30))
            << "row " << r << " beside the box";
        if (r >= 2 && r <= 22) {
            EXPECT_EQ(box, expected[r - 2]) << "row " << r;
        } else {
            EXPECT_EQ(screen[r], before[r]) << "row " << r << " outside the box";
        }
    }
    EXPECT_EQ(episode::settings.mainMenu.spinnerX, 28);
    EXPECT_EQ(episode::settings.mainMenu.spinnerY, 21);
    EXPECT_TRUE(episode::settings.mainMenu.foreignOrdersKey);
}

}  // namespace

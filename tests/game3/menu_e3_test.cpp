// This episode's main menu, read back from the screen as a whole: the box of
// 20 rows, the title and the twelve items, rows 11, 13 and 18 empty.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/episode/episode.h"
#include "tests/game/main_menu_fixture.h"

namespace {

using MainMenuEpisodeThreeTest = MainMenuScreenTest;

TEST_F(MainMenuEpisodeThreeTest, TheMenuGrid) {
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
        "# A)bout Our BBS   #",
        "# D)emo            #",  // row 15
        "# C)redits         #",
        "# T)itle Screen    #",
        "#                  #",
        "# Q)uit Game       #",
        "#                  #",  // row 20: the key wait's cell is its last inner one
        "####################",
    };
    ExpectMenuBox(expected);
    EXPECT_EQ(episode::settings.mainMenu.spinnerX, 28);
    EXPECT_EQ(episode::settings.mainMenu.spinnerY, 20);
    EXPECT_FALSE(episode::settings.mainMenu.foreignOrdersKey);
}

}  // namespace

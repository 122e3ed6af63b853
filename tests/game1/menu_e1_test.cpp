// This episode's main menu, read back from the screen as a whole: one row
// taller than episode three's, with F)oreign Orders in row 14 and the items
// below it one row lower; rows 11, 13 and 19 empty.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/episode/episode.h"
#include "tests/game/main_menu_fixture.h"

namespace {

using MainMenuEpisodeOneTest = MainMenuScreenTest;

TEST_F(MainMenuEpisodeOneTest, TheMenuGrid) {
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
    ExpectMenuBox(expected);
    EXPECT_EQ(episode::settings.mainMenu.spinnerX, 28);
    EXPECT_EQ(episode::settings.mainMenu.spinnerY, 21);
    EXPECT_TRUE(episode::settings.mainMenu.foreignOrdersKey);
}

}  // namespace

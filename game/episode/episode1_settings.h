// Episode one's settings table.
#pragma once

#include "game/episode/settings.h"

namespace episode {

// Fixes at compile time what sets episode one apart: file names, map order, light beam and boss
// rules, the developer warp and the main menu. Positions in its lists carry meaning: typed level
// 11 takes the eleventh warp entry, 20, which is A11.mni in mapNames, while level 12 takes 2,
// bonus1.mni. Moving a map name therefore means changing the warp list too. The blank that ends
// saveNameTemplate is its tenth character and gives way to the slot, so slot 3 becomes VELTO1.SV3.
inline constexpr EpisodeSettings episodeOne = {
    .stnGroupFilename = "VELTO1.STN",
    .volGroupFilename = "VELTO1.VOL",
    .configFileName = "VELTO1.CFG",
    .levelStartSaveName = "VELTO1.SVT",
    .exitTextScreenName = "VELTO1.MNI",
    .saveNameTemplate = "VELTO1.SV ",
    .titleImageName = "TITLE1.MNI",
    .endImageName = "END1.MNI",
    .mapNames = {"A1.MNI", "A2.MNI", "bonus1.mni", "bonus2.mni",
                 "A3.mni", "A4.mni", "bonus1.mni", "bonus2.mni",
                 "A5.mni", "A6.mni", "bonus1.mni", "bonus2.mni",
                 "A7.mni", "A8.mni", "bonus1.mni", "bonus2.mni",
                 "A9.mni", "A10.mni", "bonus1.mni", "bonus2.mni",
                 "A11.mni", "A12.mni", "bonus1.mni", "bonus2.mni",
                 "A13.mni", "A14.mni", "bonus1.mni", "bonus2.mni",
                 "A15.mni", "A16.mni"},
    .lightBeamRows = 10,
    .explosionPaletteFlash = false,
    .paletteSixClearsRegisterFive = false,
    .bossContactHitLimit = 12,
    .boss = {.fallHits = 12, .dropsParachuteBalls = false, .defeatWinsEpisode = false, .defeatEndsAtRowZero = true},
    // Levels 1-11 are the first eleven regular maps, 12 and 13 the two bonus maps.
    .warp = {.prompt = "Enter level (1-13):", .count = 13, .maps = {0, 1, 4, 5, 8, 9, 12, 13, 16, 17, 20, 2, 3}},
    // One row taller, with F)oreign Orders; rows 11, 13 and 19 stay empty.
    .mainMenu = {.top = 2,
                 .rows = 21,
                 .columns = 20,
                 .itemCount = 13,
                 .items = {{" B)egin New Game", 5}, {" R)estore A Game", 6}, {" S)tory", 7},
                           {" I)nstructions", 8}, {" H)igh Scores", 9}, {" G)ame Redefine", 10},
                           {" O)rdering Info.", 12}, {" F)oreign Orders", 14}, {" A)bout Our BBS", 15},
                           {" D)emo", 16}, {" C)redits", 17}, {" T)itle Screen", 18}, {" Q)uit Game", 20}},
                 .spinnerX = 28,
                 .spinnerY = 21,
                 .foreignOrdersKey = true},
};

// Stops the build when a rule fails. The menu box spans columns 10 to 29 and rows 2 to 22, so the
// key wait at 28, 21 sits in its last inner cell.
static_assert(IsWellFormed(episodeOne), "episode one's settings table is incomplete or out of range");

}  // namespace episode

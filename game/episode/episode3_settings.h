// Episode three's settings table.
#pragma once

#include "game/episode/settings.h"

namespace episode {

// Supplies episode three's constants for files, maps, boss, warp and menu. The maps run in groups
// of four, two regular ones and then the same two bonus maps, so a map's index is not its level
// number: C3.mni is level 3 but index 4. The boss falls at 18 hits while contact counts until 20,
// so touch still matters at 18 and 19. Designators must keep the struct's member order.
inline constexpr EpisodeSettings episodeThree = {
    .stnGroupFilename = "VELTO3.STN",
    .volGroupFilename = "VELTO3.VOL",
    .configFileName = "VELTO3.CFG",
    .levelStartSaveName = "VELTO3.SVT",
    .exitTextScreenName = "VELTO3.mni",  // kept: this episode's entry name is in lower case
    .saveNameTemplate = "VELTO3.SV ",
    .titleImageName = "TITLE3.MNI",
    .endImageName = "END3.MNI",
    .mapNames = {"C1.MNI", "C2.MNI", "bonus5.mni", "bonus6.mni",
                 "C3.mni", "C4.mni", "bonus5.mni", "bonus6.mni",
                 "C5.mni", "C6.mni", "bonus5.mni", "bonus6.mni",
                 "C7.mni", "C8.mni", "bonus5.mni", "bonus6.mni",
                 "C9.mni", "C10.mni", "bonus5.mni", "bonus6.mni",
                 "C11.mni", "C12.mni", "bonus5.mni", "bonus6.mni",
                 "C13.mni", "C14.mni", "bonus5.mni", "bonus6.mni",
                 "C15.mni", "C16.mni"},
    .lightBeamRows = 12,
    .explosionPaletteFlash = true,
    .paletteSixClearsRegisterFive = true,
    .bossContactHitLimit = 20,
    .boss = {.fallHits = 18,
             .dropsParachuteBalls = true,
             .defeatWinsEpisode = true,
             .defeatEndsAtRowZero = false},
    // Levels 1-10 are the ten regular maps, 11 and 12 the two bonus maps.
    .warp = {.prompt = "Enter level (1-12):", .count = 12, .maps = {0, 1, 4, 5, 8, 9, 12, 13, 16, 17, 2, 3}},
    // Rows 11, 13 and 18 stay empty; F does nothing.
    .mainMenu = {.top = 2,
                 .rows = 20,
                 .columns = 20,
                 .itemCount = 12,
                 .items = {{" B)egin New Game", 5}, {" R)estore A Game", 6}, {" S)tory", 7},
                           {" I)nstructions", 8}, {" H)igh Scores", 9}, {" G)ame Redefine", 10},
                           {" O)rdering Info.", 12}, {" A)bout Our BBS", 14}, {" D)emo", 15},
                           {" C)redits", 16}, {" T)itle Screen", 17}, {" Q)uit Game", 19}},
                 .spinnerX = 28,
                 .spinnerY = 20,
                 .foreignOrdersKey = false},
};

// Checks ranges, not sense. A warp count of 13 would still pass, because the unfilled thirteenth
// entry is 0, a valid map index; an item count of 13 would fail, because that item's text is null.
// A flag left out passes too, as false.
static_assert(IsWellFormed(episodeThree), "episode three's settings table is incomplete or out of range");

}  // namespace episode

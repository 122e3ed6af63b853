// Episode one's settings table.
#pragma once

#include "game/episode/settings.h"

namespace episode {

// The designated initialisers must follow the order in which Settings declares its members; a
// member left out compiles and takes its default or zero value.
inline constexpr Settings episodeOne = {
    .stnGroupFilename = "VELTO1.STN",
    .volGroupFilename = "VELTO1.VOL",
    .configFileName = "VELTO1.CFG",
    .levelStartSaveName = "VELTO1.SVT",
    .exitTextScreenName = "VELTO1.MNI",
    .titleImageName = "TITLE1.MNI",
    .endImageName = "END1.MNI",
    .explosionPaletteFlash = false,
};

}  // namespace episode

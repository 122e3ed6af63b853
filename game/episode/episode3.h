// Episode three's settings table.
#pragma once

#include "game/episode/settings.h"

namespace episode {

inline constexpr Settings episodeThree = {
    .stnGroupFilename = "VELTO3.STN",
    .volGroupFilename = "VELTO3.VOL",
    .configFileName = "VELTO3.CFG",
    .levelStartSaveName = "VELTO3.SVT",
    .exitTextScreenName = "VELTO3.mni",  // kept: this episode's entry name is in lower case
    .titleImageName = "TITLE3.MNI",
    .endImageName = "END3.MNI",
    .explosionPaletteFlash = true,
};

}  // namespace episode

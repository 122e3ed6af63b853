// The shape of an episode's settings table: one row per value that differs
// between the episodes. Each episode fills every row in its own header
// (episode1.h, episode3.h); episode.h picks the build's.
#pragma once

namespace episode {

struct Settings {
    // The group files, searched in this order (working folder).
    const char* stnGroupFilename;
    const char* volGroupFilename;
    // The configuration file (save folder).
    const char* configFileName;
    // The level-start save that the orderly exit removes (save folder), and
    // the text screen it shows last.
    const char* levelStartSaveName;
    const char* exitTextScreenName;
    // Full-screen pictures 1 (title) and 4 (ending).
    const char* titleImageName;
    const char* endImageName;
    // Explosions flash palette register 5 in levels with palette animation 6.
    bool explosionPaletteFlash;
};

}  // namespace episode

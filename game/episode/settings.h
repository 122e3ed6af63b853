// The shape of an episode's settings table: one row per value that differs
// between the episodes. Each episode fills every row in its own header
// (episode1.h, episode3.h); episode.h picks the build's.
#pragma once

namespace episode {

// The boss's rules.
struct BossRules {
    // It falls, beaten, once its hit count reaches this.
    unsigned short fallHits;
    // Its flight drops two parachute balls.
    bool dropsParachuteBalls;
    // Its defeat wins the episode (winGame); else the level (winLevel).
    bool defeatWinsEpisode;
    // Its defeat also ends on the tick its row is 0.
    bool defeatEndsAtRowZero;
};

// The developer warp: the prompt of its box and the map index started by
// each typed level number 1 ... count.
struct WarpList {
    const char* prompt;
    unsigned short count;
    unsigned short maps[13];
};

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
    // The saved games' file name (save folder), the slot character ('1' to
    // '9', 'T' for the level start) going in place of its last character.
    const char* saveNameTemplate;
    // Full-screen pictures 1 (title) and 4 (ending).
    const char* titleImageName;
    const char* endImageName;
    // The level list: 30 map entries by map index (regular maps at 4k and
    // 4k + 1, the two bonus maps at 4k + 2 and 4k + 3, maps 15 and 16 at 28
    // and 29).
    const char* mapNames[30];
    // Rows a light beam reaches below its lamp.
    unsigned short lightBeamRows;
    // Explosions flash palette register 5 in levels with palette animation 6.
    bool explosionPaletteFlash;
    // A level with palette animation 6 starts with palette register 5 at 0.
    bool paletteSixClearsRegisterFive;
    // The boss's hit count from which player contact ignores it (no pounce,
    // no hurt by touch).
    unsigned short bossContactHitLimit;
    BossRules boss;
    WarpList warp;
};

}  // namespace episode

// The shape of an episode's settings table: one row per value that differs
// between the episodes. Each episode fills every row in its own header
// (episode1_settings.h, episode3_settings.h); episode.h picks the build's.
// Each table is checked as it is compiled (IsWellFormed).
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
inline constexpr unsigned short MAP_NAME_COUNT = 30;
inline constexpr unsigned short WARP_LIST_CAPACITY = 13;

struct WarpList {
    const char* prompt;
    unsigned short count;
    unsigned short maps[WARP_LIST_CAPACITY];
};

// The main menu: its box (UnfoldTextFrame's top row, rows and columns; the
// items at the box's first inner column), its items by row, the cell of the
// key wait, and whether key F opens the foreign-order pages.
inline constexpr unsigned short MAIN_MENU_ITEM_CAPACITY = 13;

struct MainMenuItem {
    const char* text;
    unsigned short row;
};

struct MainMenu {
    unsigned short top;
    unsigned short rows;
    unsigned short columns;
    unsigned short itemCount;
    MainMenuItem items[MAIN_MENU_ITEM_CAPACITY];
    unsigned short spinnerX;
    unsigned short spinnerY;
    bool foreignOrdersKey;
};

struct EpisodeSettings {
    // The group files, searched in this order (working folder).
    const char* stnGroupFilename;
    const char* volGroupFilename;
    // The configuration file (save folder).
    const char* configFileName;
    // The level-start save, written at every level start and removed by the
    // orderly exit (save folder), and the text screen the exit shows last.
    const char* levelStartSaveName;
    const char* exitTextScreenName;
    // The saved games' file name (save folder), the slot character ('1' to
    // '9') going in place of its last character.
    const char* saveNameTemplate;
    // Full-screen pictures 1 (title) and 4 (ending).
    const char* titleImageName;
    const char* endImageName;
    // The level list: 30 map entries by map index (regular maps at 4k and
    // 4k + 1, the two bonus maps at 4k + 2 and 4k + 3, maps 15 and 16 at 28
    // and 29).
    const char* mapNames[MAP_NAME_COUNT];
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
    MainMenu mainMenu;
};

namespace detail {

constexpr bool IsName(const char* name) { return name != nullptr && name[0] != '\0'; }

constexpr unsigned short Length(const char* text) {
    unsigned short n = 0;
    while (text[n] != '\0') ++n;
    return n;
}

// The box on the 40 x 25 screen; the items between the title row and the
// bottom edge, from the first inner column to the right edge; the key wait
// inside the box.
constexpr bool MenuFits(const MainMenu& m) {
    if (m.columns < 3 || m.columns > 40 || m.rows < 4 || m.top + m.rows > 25) return false;
    if (m.itemCount < 1 || m.itemCount > MAIN_MENU_ITEM_CAPACITY) return false;
    const unsigned short left = static_cast<unsigned short>(20 - m.columns / 2);
    const unsigned short right = static_cast<unsigned short>(left + m.columns - 1);
    const unsigned short bottom = static_cast<unsigned short>(m.top + m.rows - 1);
    for (unsigned short i = 0; i < m.itemCount; ++i) {
        const MainMenuItem& item = m.items[i];
        if (!IsName(item.text) || item.row < m.top + 2 || item.row >= bottom) return false;
        if (left + 1 + Length(item.text) > right) return false;
    }
    return m.spinnerX > left && m.spinnerX < right && m.spinnerY > m.top && m.spinnerY < bottom;
}

}  // namespace detail

// A table the game can use: every name given, all 30 map names, a warp list
// of 1 to 13 entries each naming one of those maps, a main menu whose items
// and key wait lie inside its box.
constexpr bool IsWellFormed(const EpisodeSettings& s) {
    using detail::IsName;
    if (!IsName(s.stnGroupFilename) || !IsName(s.volGroupFilename) || !IsName(s.configFileName) ||
        !IsName(s.levelStartSaveName) || !IsName(s.exitTextScreenName) || !IsName(s.saveNameTemplate) ||
        !IsName(s.titleImageName) || !IsName(s.endImageName) || !IsName(s.warp.prompt)) {
        return false;
    }
    for (const char* name : s.mapNames) {
        if (!IsName(name)) return false;
    }
    if (s.warp.count < 1 || s.warp.count > WARP_LIST_CAPACITY) return false;
    for (unsigned short i = 0; i < s.warp.count; ++i) {
        if (s.warp.maps[i] >= MAP_NAME_COUNT) return false;
    }
    // The saved games' slot character replaces the template's tenth.
    if (detail::Length(s.saveNameTemplate) != 10) return false;
    if (!detail::MenuFits(s.mainMenu)) return false;
    return s.lightBeamRows > 0 && s.boss.fallHits > 0 && s.bossContactHitLimit >= s.boss.fallHits;
}

}  // namespace episode

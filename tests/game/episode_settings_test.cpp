// The episode settings tables, and the names the game takes from its build's.
// This file runs in both game test binaries (episode three and episode one).
#include "game/episode/episode.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <string>

#include "game/engine/draw.h"
#include "game/engine/group_files.h"
#include "game/frontend/config.h"
#include "game/session/saves.h"
#include "game/session/startup.h"

namespace {

using episode::EpisodeSettings;

// Each row of the table with the value of each episode.
struct Row {
    const char* name;
    // A pointer to member, so that one row can read the same name from either table or from the
    // build's own settings.
    const char* EpisodeSettings::*field;
    // The episode one value comes before the episode three value here; the pair structs in the
    // tests below hold them the other way round, and a swap would still compile.
    const char* episodeOne;
    const char* episodeThree;
};

// The number of rows is part of a compile-time check: with eight rows, the level list must start
// eight pointers into EpisodeSettings. A name added to the struct without its row stops the build.
const Row rows[] = {
    {"first group file", &EpisodeSettings::stnGroupFilename, "VELTO1.STN", "VELTO3.STN"},
    {"second group file", &EpisodeSettings::volGroupFilename, "VELTO1.VOL", "VELTO3.VOL"},
    {"configuration file", &EpisodeSettings::configFileName, "VELTO1.CFG", "VELTO3.CFG"},
    {"level-start save", &EpisodeSettings::levelStartSaveName, "VELTO1.SVT", "VELTO3.SVT"},
    {"exit text screen", &EpisodeSettings::exitTextScreenName, "VELTO1.MNI", "VELTO3.mni"},
    {"saved-game name", &EpisodeSettings::saveNameTemplate, "VELTO1.SV ", "VELTO3.SV "},
    {"title picture", &EpisodeSettings::titleImageName, "TITLE1.MNI", "TITLE3.MNI"},
    {"ending picture", &EpisodeSettings::endImageName, "END1.MNI", "END3.MNI"},
};

// Every single name of EpisodeSettings is a row above (a new name must get its
// row); the level list follows the names, the rules follow the list.
static_assert(offsetof(EpisodeSettings, mapNames) == sizeof(rows) / sizeof(rows[0]) * sizeof(const char*));
// The list is exactly 30 pointers long with the light reach directly behind it, so a field put
// between the two, or a list of another length, fails to compile.
static_assert(offsetof(EpisodeSettings, lightBeamRows) == offsetof(EpisodeSettings, mapNames) + 30 * sizeof(const char*));

// The compile-time check of a table refuses a missing map name, a warp entry
// past the 30 maps, an empty or overlong warp list and a save name whose
// slot character would not be its tenth.
template <typename Change>
constexpr bool WellFormedAfter(Change change) {
    // The change is made to a copy of the episode one table, so the row numbers and counts in the
    // checks below are to be read against that table.
    EpisodeSettings s = episode::episodeOne;
    change(s);
    return episode::IsWellFormed(s);
}
// Both tables must pass unchanged; otherwise the refusals below would prove nothing about the
// single value each of them changes.
static_assert(episode::IsWellFormed(episode::episodeOne) && episode::IsWellFormed(episode::episodeThree));
static_assert(!WellFormedAfter([](EpisodeSettings& s) { s.mapNames[29] = nullptr; }));
// An empty name counts as missing, just as a null pointer does.
static_assert(!WellFormedAfter([](EpisodeSettings& s) { s.mapNames[0] = ""; }));
// Entry 12 is the thirteenth and last of episode one's warp list. The value 30 is the first index
// past the 30 maps; the next check shows that 29, the last map, is accepted in the same place.
static_assert(!WellFormedAfter([](EpisodeSettings& s) { s.warp.maps[12] = 30; }));
static_assert(WellFormedAfter([](EpisodeSettings& s) { s.warp.maps[12] = 29; }));
static_assert(!WellFormedAfter([](EpisodeSettings& s) { s.warp.count = 0; }));
// Episode one's own list has 13 entries and passes, so 14 is the first length refused.
static_assert(!WellFormedAfter([](EpisodeSettings& s) { s.warp.count = 14; }));
// Without its trailing space the name has nine characters, and the tenth, where the slot character
// goes, would be the terminator.
static_assert(!WellFormedAfter([](EpisodeSettings& s) { s.saveNameTemplate = "VELTO1.SV"; }));
// The main menu's items and key wait must lie inside its box: not on the
// title row or an edge, not past the right edge, not a missing text.
static_assert(!WellFormedAfter([](EpisodeSettings& s) { s.mainMenu.items[12].row = 22; }));
// Episode one's box starts at row 2 and has 21 rows, so its bottom edge is row 22. Row 21 is the
// last one inside and still passes for an item; row 22 does not.
static_assert(WellFormedAfter([](EpisodeSettings& s) { s.mainMenu.items[12].row = 21; }));
static_assert(!WellFormedAfter([](EpisodeSettings& s) { s.mainMenu.items[0].row = 3; }));
// This text has 24 characters, more than the whole width of the 20-column box.
static_assert(!WellFormedAfter([](EpisodeSettings& s) { s.mainMenu.items[0].text = " B)egin A Brand New Game"; }));
// At 18 characters this text takes all that 20 columns leave between the two edges, so it is the
// longest that should fit.
static_assert(WellFormedAfter([](EpisodeSettings& s) { s.mainMenu.items[0].text = " B)egin New Game!!"; }));
static_assert(!WellFormedAfter([](EpisodeSettings& s) { s.mainMenu.items[3].text = nullptr; }));
// With one row less the bottom edge moves up to row 21, where the key wait stands, although the
// lowest item at row 20 would still be inside.
static_assert(!WellFormedAfter([](EpisodeSettings& s) { s.mainMenu.rows = 20; }));
// The table's own column 28 passes, so 29 is the first column refused on the right.
static_assert(!WellFormedAfter([](EpisodeSettings& s) { s.mainMenu.spinnerX = 29; }));
static_assert(!WellFormedAfter([](EpisodeSettings& s) { s.mainMenu.itemCount = 14; }));
// A box starting at row 5 would put its top edge on the first item, which is at row 5.
static_assert(!WellFormedAfter([](EpisodeSettings& s) { s.mainMenu.top = 5; }));

TEST(EpisodeSettingsTest, RulesHoldTheirEpisodesValues) {
    EXPECT_FALSE(episode::episodeOne.explosionPaletteFlash);
    EXPECT_TRUE(episode::episodeThree.explosionPaletteFlash);
    EXPECT_FALSE(episode::episodeOne.paletteSixClearsRegisterFive);
    EXPECT_TRUE(episode::episodeThree.paletteSixClearsRegisterFive);
    EXPECT_EQ(episode::episodeOne.lightBeamRows, 10);
    EXPECT_EQ(episode::episodeThree.lightBeamRows, 12);
    EXPECT_EQ(episode::episodeOne.bossContactHitLimit, 12);
    EXPECT_EQ(episode::episodeThree.bossContactHitLimit, 20);
}

TEST(EpisodeSettingsTest, BossRulesHoldTheirEpisodesValues) {
    const episode::BossRules& one = episode::episodeOne.boss;
    const episode::BossRules& three = episode::episodeThree.boss;
    EXPECT_EQ(one.fallHits, 12);
    EXPECT_EQ(three.fallHits, 18);
    EXPECT_FALSE(one.dropsParachuteBalls);
    EXPECT_TRUE(three.dropsParachuteBalls);
    EXPECT_FALSE(one.defeatWinsEpisode);
    EXPECT_TRUE(three.defeatWinsEpisode);
    EXPECT_TRUE(one.defeatEndsAtRowZero);
    EXPECT_FALSE(three.defeatEndsAtRowZero);
    // Contact stops counting hits no earlier than the fall begins.
    EXPECT_GE(episode::episodeOne.bossContactHitLimit, one.fallHits);
    // Episode one meets this rule with equality, 12 against 12, while episode three has two hits
    // to spare, 20 against 18. Raising the fall hits of either table may mean raising its contact
    // limit too.
    EXPECT_GE(episode::episodeThree.bossContactHitLimit, three.fallHits);
}

// Chosen rows of both tables against their (episode three, episode one)
// values: map names, warp targets (-1: no such level), light reach, the
// palette rules and the boss's rules.
TEST(EpisodeSettingsTest, ChosenValuesOfBothTables) {
    const EpisodeSettings& three = episode::episodeThree;
    const EpisodeSettings& one = episode::episodeOne;
    struct NamePair {
        int index;
        const char* three;
        const char* one;
    };
    // Index 2 is a bonus slot, index 4 holds regular map 3 and index 29 holds map 16. The
    // comparison minds upper and lower case, so the extensions must be spelled as in the tables.
    for (const NamePair& p : {NamePair{0, "C1.MNI", "A1.MNI"}, NamePair{2, "bonus5.mni", "bonus1.mni"},
                              NamePair{4, "C3.mni", "A3.mni"}, NamePair{29, "C16.mni", "A16.mni"}}) {
        SCOPED_TRACE(p.index);
        EXPECT_STREQ(three.mapNames[p.index], p.three);
        EXPECT_STREQ(one.mapNames[p.index], p.one);
    }
    // Levels count from 1 and the list from 0. The range is tested first, so level 13 in episode
    // three, whose list ends at 12, gives -1 without reading an entry.
    auto warp = [](const EpisodeSettings& s, int level) {
        return level >= 1 && level <= s.warp.count ? static_cast<int>(s.warp.maps[level - 1]) : -1;
    };
    struct WarpPair {
        int level, three, one;
    };
    // Episode one has an extra target at level 11, map index 20, which is regular map 11. The
    // bonus maps at 2 and 3 therefore move from levels 11 and 12 to levels 12 and 13.
    for (const WarpPair& p : {WarpPair{11, 2, 20}, WarpPair{12, 3, 2}, WarpPair{13, -1, 3}, WarpPair{14, -1, -1}}) {
        SCOPED_TRACE(p.level);
        EXPECT_EQ(warp(three, p.level), p.three);
        EXPECT_EQ(warp(one, p.level), p.one);
    }
    // The upper number in each prompt has to agree with the length of that table's warp list, 12
    // and 13, as the lookups above show.
    EXPECT_STREQ(three.warp.prompt, "Enter level (1-12):");
    EXPECT_STREQ(one.warp.prompt, "Enter level (1-13):");
    struct RulePair {
        const char* name;
        int three, one;
    };
    // The yes-or-no rules become 1 or 0 here, so they can share one loop with the numbers.
    const RulePair rules[] = {
        {"light reach", three.lightBeamRows, one.lightBeamRows},
        {"explosion flash", three.explosionPaletteFlash, one.explosionPaletteFlash},
        {"register 5 cleared", three.paletteSixClearsRegisterFive, one.paletteSixClearsRegisterFive},
        {"boss falls at", three.boss.fallHits, one.boss.fallHits},
        {"boss refuses from", three.bossContactHitLimit, one.bossContactHitLimit},
        {"parachute balls", three.boss.dropsParachuteBalls, one.boss.dropsParachuteBalls},
        {"defeat wins the game", three.boss.defeatWinsEpisode, one.boss.defeatWinsEpisode},
        {"defeat ends at row 0", three.boss.defeatEndsAtRowZero, one.boss.defeatEndsAtRowZero},
    };
    // The loop pairs the two arrays by position and does not compare the names. A new rule must be
    // added to both arrays, at the same place; a shorter list here would be read past its end.
    const RulePair expected[] = {
        {"light reach", 12, 10},         {"explosion flash", 1, 0},      {"register 5 cleared", 1, 0},
        {"boss falls at", 18, 12},       {"boss refuses from", 20, 12},  {"parachute balls", 1, 0},
        {"defeat wins the game", 1, 0},  {"defeat ends at row 0", 0, 1},
    };
    for (std::size_t i = 0; i < std::size(rules); ++i) {
        SCOPED_TRACE(rules[i].name);
        EXPECT_EQ(rules[i].three, expected[i].three);
        EXPECT_EQ(rules[i].one, expected[i].one);
    }
}

// The main menu of both tables against their (episode three, episode one)
// values: the box, the key-wait cell, the F key and every item by row.
TEST(EpisodeSettingsTest, MainMenuRowsOfBothTables) {
    const episode::MainMenu& three = episode::episodeThree.mainMenu;
    const episode::MainMenu& one = episode::episodeOne.mainMenu;
    struct RulePair {
        const char* name;
        int three, one;
    };
    const RulePair rules[] = {
        {"box top", three.top, one.top},           {"box rows", three.rows, one.rows},
        {"box columns", three.columns, one.columns}, {"items", three.itemCount, one.itemCount},
        {"key wait column", three.spinnerX, one.spinnerX}, {"key wait row", three.spinnerY, one.spinnerY},
        {"F opens the foreign orders", three.foreignOrdersKey, one.foreignOrdersKey},
    };
    const RulePair expected[] = {
        {"box top", 2, 2},         {"box rows", 20, 21},    {"box columns", 20, 20}, {"items", 12, 13},
        {"key wait column", 28, 28}, {"key wait row", 20, 21}, {"F opens the foreign orders", 0, 1},
    };
    for (std::size_t i = 0; i < std::size(rules); ++i) {
        SCOPED_TRACE(rules[i].name);
        EXPECT_EQ(rules[i].three, expected[i].three);
        EXPECT_EQ(rules[i].one, expected[i].one);
    }
    // Each item's row in episode three and episode one (0: none).
    struct Item {
        const char* text;
        int three, one;
    };
    // The nonzero rows number 12 for episode three and 13 for episode one, the same as the item
    // counts checked above. An item that is in a table but not listed here would therefore show up
    // as a wrong count.
    const Item items[] = {
        {" B)egin New Game", 5, 5},   {" R)estore A Game", 6, 6}, {" S)tory", 7, 7},
        {" I)nstructions", 8, 8},     {" H)igh Scores", 9, 9},    {" G)ame Redefine", 10, 10},
        {" O)rdering Info.", 12, 12}, {" F)oreign Orders", 0, 14}, {" A)bout Our BBS", 14, 15},
        {" D)emo", 15, 16},           {" C)redits", 16, 17},      {" T)itle Screen", 17, 18},
        {" Q)uit Game", 19, 20},
    };
    // Finds an item by its whole text, leading space included, so the order of the items within a
    // table is not tested. Returning 0 for a missing item is unambiguous, because both boxes start
    // at row 2.
    auto rowOf = [](const episode::MainMenu& menu, const char* text) {
        for (unsigned short i = 0; i < menu.itemCount; ++i)
            if (std::string(menu.items[i].text) == text) return static_cast<int>(menu.items[i].row);
        return 0;
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.text);
        EXPECT_EQ(rowOf(three, item.text), item.three);
        EXPECT_EQ(rowOf(one, item.text), item.one);
    }
}

// Regular map k (1-16) sits at index 4 * ((k - 1) / 2) + (k - 1) % 2, maps
// 15 and 16 at 28 and 29; the bonus maps at every 4k + 2 and 4k + 3.
TEST(EpisodeSettingsTest, LevelListsLayOutRegularAndBonusMaps) {
    struct Episode {
        const EpisodeSettings& table;
        char letter;
        const char* bonus[2];
    };
    for (const Episode& e : {Episode{episode::episodeOne, 'A', {"bonus1.mni", "bonus2.mni"}},
                             Episode{episode::episodeThree, 'C', {"bonus5.mni", "bonus6.mni"}}}) {
        SCOPED_TRACE(e.letter);
        for (int k = 1; k <= 16; ++k) {
            // Regular maps come in pairs, each followed by two bonus slots: map 3 goes to 4 * 1 +
            // 0 = 4 and map 14 to 4 * 6 + 1 = 25. Map 15 goes to 13 + 15 = 28.
            const int index = k >= 15 ? 13 + k : 4 * ((k - 1) / 2) + (k - 1) % 2;
            // The first two maps have their extension in upper case and the rest in lower case,
            // and the comparison tells them apart.
            const std::string name = std::string(1, e.letter) + std::to_string(k) + (k <= 2 ? ".MNI" : ".mni");
            EXPECT_EQ(e.table.mapNames[index], name) << index;
        }
        // Seven pairs fill indexes 2 and 3 up to 26 and 27. With the 16 regular maps that makes
        // 30, so every slot of the list is checked once.
        for (int k = 0; k < 7; ++k) {
            EXPECT_STREQ(e.table.mapNames[4 * k + 2], e.bonus[0]);
            EXPECT_STREQ(e.table.mapNames[4 * k + 3], e.bonus[1]);
        }
    }
}

constexpr bool kEpisodeOne = EPISODE == 1;

// Both tables are compiled into either build, so each test binary also checks the names of the
// episode it does not play.
TEST(EpisodeSettingsTest, BothTablesHoldTheirEpisodesValues) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(episode::episodeOne.*row.field, row.episodeOne);
        EXPECT_STREQ(episode::episodeThree.*row.field, row.episodeThree);
    }
}

TEST(EpisodeSettingsTest, TheBuildReadsItsOwnTable) {
    // Comparing addresses demands the table itself; a copy with equal contents would fail.
    EXPECT_EQ(&episode::settings, kEpisodeOne ? &episode::episodeOne : &episode::episodeThree);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(episode::settings.*row.field, kEpisodeOne ? row.episodeOne : row.episodeThree);
    }
}

TEST(EpisodeSettingsTest, TheGameUsesTheBuildsNames) {
    struct Use {
        const char* what;
        const char* used;
        const char* EpisodeSettings::*field;
    };
    // Each entry ties a name as the game's own code sees it to the table field it must come from.
    const Use uses[] = {
        {"group lookup, first file", stnGroupFilename, &EpisodeSettings::stnGroupFilename},
        {"group lookup, second file", volGroupFilename, &EpisodeSettings::volGroupFilename},
        {"configuration", CONFIG_FILE_NAME, &EpisodeSettings::configFileName},
        {"level-start save removed at exit", LEVEL_START_SAVE_NAME, &EpisodeSettings::levelStartSaveName},
        {"exit text screen", EXIT_TEXT_SCREEN_NAME, &EpisodeSettings::exitTextScreenName},
        {"saved games", SAVE_NAME_TEMPLATE, &EpisodeSettings::saveNameTemplate},
        {"full-screen picture 1", fullscreenImageNames[1], &EpisodeSettings::titleImageName},
        {"full-screen picture 4", fullscreenImageNames[4], &EpisodeSettings::endImageName},
    };
    // The table is chosen from EPISODE directly and not through episode::settings, so a wrong
    // choice there cannot hide a wrong name here.
    const EpisodeSettings& own = kEpisodeOne ? episode::episodeOne : episode::episodeThree;
    for (const Use& use : uses) {
        SCOPED_TRACE(use.what);
        EXPECT_STREQ(use.used, own.*use.field);
    }
    // The other pictures are the same in both episodes.
    const char* shared[] = {"PRETITLE.MNI", nullptr, "CREDIT.MNI", "BONUS.MNI", nullptr, "ONEMOMNT.MNI"};
    // The null entries, 1 and 4, are the title and ending pictures, which differ by episode and
    // are checked above. The list has six entries, so it must grow together with
    // FULLSCREEN_IMAGE_COUNT.
    for (u16 i = 0; i < FULLSCREEN_IMAGE_COUNT; ++i) {
        if (shared[i] != nullptr) {
            EXPECT_STREQ(fullscreenImageNames[i], shared[i]) << i;
        }
    }
}

}  // namespace

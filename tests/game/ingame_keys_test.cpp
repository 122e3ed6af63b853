// The in-game keys with isKeyDown set directly and the dialogs answered by a
// typing thread: which key wins when several are held, the developer keys
// (inert outside developer mode), the cheat once per game, the warp table
// on map files of the build's level list, the freeze and the win; and the
// help menu's restore, high scores, redefine and quit, read back from the
// screen. This file runs in both game test binaries.
#include "game/session/ingame_keys.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "game/engine/buffers.h"
#include "game/engine/draw.h"
#include "game/engine/group_files.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/music.h"
#include "game/engine/random.h"
#include "game/engine/scancodes.h"
#include "game/engine/status_bar.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"
#include "game/episode/episode.h"
#include "game/frontend/config.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "game/gameplay/player_contact.h"
#include "game/gameplay/world_objects.h"
#include "game/session/level_load.h"
#include "game/session/saves.h"
#include "game/session/session.h"
#include "game/session/startup.h"
#include "tests/game/font_screen_fixture.h"
#include "tests/game/key_typer.h"
#include "tests/game/ui_screen.h"
#include "tests/support/interrupt_pump.h"
#include "tests/support/temp_folder.h"
#include "tools/mkepisode/formats.h"
#include "tools/mkepisode/group_writer.h"

namespace fs = std::filesystem;

namespace {

// The make code of a digit key '0'-'9'.
u8 DigitKey(char digit) { return digit == '0' ? SCANCODE_0 : static_cast<u8>(SCANCODE_1 + (digit - '1')); }

// The keys that type text, then Enter.
std::vector<u8> Typed(const std::string& text) {
    std::vector<u8> keys;
    for (char c : text) keys.push_back(DigitKey(c));
    keys.push_back(SCANCODE_ENTER);
    return keys;
}

bool IsEpisodeOne() { return &episode::settings == &episode::episodeOne; }

// The player start of each map file the tests write: the map index shows in
// its column.
u16 StartX(u16 level) { return static_cast<u16>(2 + level); }
constexpr u16 START_Y = 20;

std::vector<std::string> sounds;  // "sound n", and "wait n" for waits of 90 ticks or more
void RecordSound(u16 n) { sounds.push_back("sound " + std::to_string(n)); }
void RecordWait(u16 ticks) {
    if (ticks >= 90) sounds.push_back("wait " + std::to_string(ticks));
}

void ResetAll() {
    ResetBufferGlobals();
    ResetLevelGlobals();
    ResetLevelLoadGlobals();
    ResetWorldObjectGlobals();
    ResetPlayerGlobals();
    ResetPlayerContactGlobals();
    ResetActorGlobals();
    ResetEffectGlobals();
    ResetInputGlobals();
    ResetTimerGlobals();
    ResetSessionGlobals();
    ResetGroupFilesGlobals();
    ResetRandomGlobals();
    ResetStatusBarGlobals();
    ResetMusicGlobals();
    ResetConfigGlobals();
    ResetSavesGlobals();
    ResetInGameKeysGlobals();
}

class InGameKeysTest : public FontScreenTest {
protected:
    void SetUp() override {
        ResetAll();  // first: it frees the buffers, and the font is the fixture's
        FontScreenTest::SetUp();
        PrepareScreen();
        ASSERT_TRUE(folder_.Enter("velto-keys-"));
        saveFolder_ = (folder_.path() / "save").string();
        fs::create_directories(saveFolder_);
        writePath = saveFolder_.c_str();
        mapData = new u16[MAP_CELL_COUNT]();
        miscData = AllocateBuffer(MISC_DATA_SIZE);
        maskedTileData = AllocateBuffer(MASKED_TILE_DATA_SIZE);
        mkepisode::WriteFile("TILEATTR.MNI", std::vector<u8>(TILE_ATTRIBUTE_DATA_SIZE, 0));
        // Every map of the level list, its start column telling its index
        // (a name that recurs holds the level of its first index).
        for (u16 level = LEVEL_COUNT; level-- > 0;) {
            mkepisode::LevelMap map;
            map.objects = {{mkepisode::kObjectPlayerStart, StartX(level), START_Y}};
            mkepisode::WriteFile(episode::settings.mapNames[level], mkepisode::EncodeMap(map));
        }
        disable();
        setvect(9, KeyboardInterruptService);
        enable();
        lastScancode = 0x80;  // no key held: the first wait wants a press
        StartAdLib();
        isInGame = 1;
        sounds.clear();
        startSoundTrace = RecordSound;
        waitHardTrace = RecordWait;
    }
    void TearDown() override {
        StopAdLib();
        FontScreenTest::TearDown();
        ResetAll();
        sounds.clear();
        folder_.Leave();
    }

    static void Hold(const std::vector<u8>& keys) {
        for (u8 key : keys) isKeyDown[key] = 1;
    }
    static void ReleaseAll() {
        for (auto& key : isKeyDown) key = 0;
        lastScancode = 0x80;
    }
    // ProcessInGameKeys with `held` down and `typed` answering its waits.
    static u8 Run(const std::vector<u8>& held, const std::vector<u8>& typed) {
        InterruptPump pump(8, 0);
        Hold(held);
        u8 result;
        {
            KeyTyper typer(typed);
            result = ProcessInGameKeys();
        }
        ReleaseAll();
        return result;
    }
    // The screen's text at (col, row), n cells.
    static std::string At(int col, int row, int n) { return Screen()[row].substr(col, n); }

    TempWorkingFolder folder_;
    std::string saveFolder_;
};

// ---- Which key wins ----------------------------------------------------------------

TEST_F(InGameKeysTest, FirstMatchingKeyWinsAndDeveloperKeysNeedDeveloperMode) {
    struct Line {
        int col, row;
        const char* text;
    };
    struct Case {
        const char* name;
        std::vector<u8> held, typed;
        u8 result;
        std::vector<Line> shown;
        std::vector<std::string> sounds;
        bool flipsSound;
    };
    // X is on no list: it answers a box that wants any key. A typed key that
    // the key tests would see held (Esc) comes after an X that the menu
    // ignores, so it reaches the box and not the tests.
    const Case cases[] = {
        {"S and M: the sound toggle only", {SCANCODE_S, SCANCODE_M}, {SCANCODE_X}, 0,
         {{14, 3, "Sound Toggle"}}, {}, true},
        {"Q and F1: the quit question", {SCANCODE_Q, SCANCODE_F1}, {SCANCODE_Y}, 1,
         {{12, 12, "Are you sure you"}}, {}, false},
        {"Esc and P: the quit question, not answered yes", {SCANCODE_ESC, SCANCODE_P}, {SCANCODE_N}, 0,
         {{13, 13, "want to quit?"}}, {}, false},
        {"F1 and P: the help menu", {SCANCODE_F1, SCANCODE_P}, {SCANCODE_X, SCANCODE_ESC}, 0,
         {{16, 3, "HELP MENU"}}, {}, false},
        {"P alone: the pause", {SCANCODE_P}, {SCANCODE_X}, 0, {{14, 3, "Game Paused."}}, {"sound 41"}, false},
        {"developer keys without developer mode",
         {DEV_KEY, DEV_GOD_KEY, DEV_WARP_KEY, DEV_FREEZE_KEY, DEV_MEMORY_KEY, SCANCODE_Z, SCANCODE_X, SCANCODE_C},
         {}, 0, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearScreen();
        sounds.clear();
        const std::vector<std::string> before = Screen();
        const u16 sound = isSoundEnabled.load();
        EXPECT_EQ(Run(c.held, c.typed), c.result);
        for (const Line& line : c.shown) EXPECT_EQ(At(line.col, line.row, std::string(line.text).size()), line.text);
        if (c.shown.empty()) {
            EXPECT_EQ(Screen(), before) << "no box";
        }
        EXPECT_EQ(sounds, c.sounds);
        EXPECT_EQ(isSoundEnabled.load() != sound, c.flipsSound);
        isSoundEnabled = sound;
        EXPECT_EQ(winGame, 0);
        EXPECT_EQ(isGodMode, 0);
        EXPECT_EQ(levelNum, 0);
    }
}

// ---- The developer keys --------------------------------------------------------------

TEST_F(InGameKeysTest, DeveloperKeysInDeveloperMode) {
    isDebugMode = 1;
    EXPECT_EQ(Run({DEV_KEY, DEV_GOD_KEY}, {SCANCODE_X}), 0);
    EXPECT_EQ(isGodMode, 1);
    EXPECT_EQ(At(15, 3, 10), "God Toggle");

    ClearScreen();
    EXPECT_EQ(Run({DEV_KEY, DEV_MEMORY_KEY}, {SCANCODE_X}), 0);
    EXPECT_EQ(At(12, 3, 16), "- Memory Usage -");

    EXPECT_EQ(Run({DEV_KEY, SCANCODE_Z, SCANCODE_X}, {}), 0);
    EXPECT_EQ(winGame, 0) << "the win takes all four keys";
    EXPECT_EQ(Run({DEV_KEY, SCANCODE_Z, SCANCODE_X, SCANCODE_C}, {}), 0);
    EXPECT_EQ(winGame, 1);
    EXPECT_EQ(usedCheatCode, 0);
}

TEST_F(InGameKeysTest, FreezeHoldsUntilTheKeyIsReleasedPressedAndReleased) {
    isDebugMode = 1;
    InterruptPump pump(8, 0);
    Hold({DEV_KEY, DEV_FREEZE_KEY});
    std::atomic<int> phase{0};
    // Each change once the game stands in its key wait, having seen the one before.
    TestThread player([&](const std::atomic<bool>& running) {
        for (int step = 1; step <= 3; ++step) {
            if (!AwaitGameIn("WaitForKeyState", running)) return;
            phase = step;
            isKeyDown[DEV_FREEZE_KEY] = step == 2 ? 1 : 0;
        }
    });
    EXPECT_EQ(ProcessInGameKeys(), 0);
    EXPECT_EQ(phase.load(), 3) << "the frame goes on only after the second release";
    player.Stop();
    ReleaseAll();
    EXPECT_EQ(sounds, (std::vector<std::string>{"sound 41"}));
}

// ---- The cheat ----------------------------------------------------------------------

TEST_F(InGameKeysTest, CheatWorksOncePerGame) {
    playerHealth = 2;
    playerHealthCells = 3;
    playerBombs = 0;
    EXPECT_EQ(Run({SCANCODE_C, SCANCODE_H, SCANCODE_T}, {SCANCODE_X}), 0);
    EXPECT_EQ(usedCheatCode, 1);
    EXPECT_EQ(playerHealth, 6);
    EXPECT_EQ(playerHealthCells, 5);
    EXPECT_EQ(playerBombs, 9);
    EXPECT_EQ(sawBombHint, 1);
    EXPECT_EQ(sounds, (std::vector<std::string>{"sound 41"}));
    EXPECT_EQ(At(10, 4, 21), "You are now cheating!");

    playerHealth = 1;
    playerBombs = 2;
    sounds.clear();
    EXPECT_EQ(Run({SCANCODE_C, SCANCODE_H, SCANCODE_T}, {SCANCODE_X}), 0);
    EXPECT_EQ(playerHealth, 1) << "held again in the same game it does nothing";
    EXPECT_EQ(playerBombs, 2);
    EXPECT_TRUE(sounds.empty());
}

// ---- The warp -----------------------------------------------------------------------

TEST_F(InGameKeysTest, WarpStartsTheListedMapFromTheLevelStartState) {
    struct Case {
        const char* typed;
        int mapThree, mapOne;  // -1: ignored
    };
    const Case cases[] = {
        {"1", 0, 0},   {"7", 12, 12},  {"10", 17, 17}, {"11", 2, 20}, {"12", 3, 2}, {"13", -1, 3},
        {"14", -1, -1}, {"0", -1, -1}, {"00", -1, -1}, {"", -1, -1},  {"99", -1, -1},
    };
    isDebugMode = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        const int map = IsEpisodeOne() ? c.mapOne : c.mapThree;
        // The level-start record of a game on map 5 with 1234 points.
        levelNum = 5;
        gameScore = 1234;
        ASSERT_TRUE(SaveGameState(LEVEL_START_SLOT));
        gameScore = 9999;
        SelectDrawPage(0);  // a level start leaves the other page selected
        ClearScreen();
        EXPECT_EQ(Run({DEV_KEY, DEV_WARP_KEY}, Typed(c.typed)), map < 0 ? 0 : 2);
        if (map < 0) {
            EXPECT_EQ(levelNum, 5);
            EXPECT_EQ(gameScore, 9999u) << "nothing loaded";
            EXPECT_EQ(At(15, 3, 10), "Warp Mode!") << "the box stays until the frame draws over it";
            EXPECT_EQ(At(11, 4, 18), IsEpisodeOne() ? "Enter level (1-13)" : "Enter level (1-12)");
        } else {
            EXPECT_EQ(levelNum, map);
            EXPECT_EQ(playerX, StartX(static_cast<u16>(map))) << "that map's file was loaded";
            EXPECT_EQ(gameScore, 1234u) << "the level-start state";
        }
    }
}

// ---- The help menu ------------------------------------------------------------------

TEST_F(InGameKeysTest, HelpMenuShowsItsRows) {
    EXPECT_EQ(Run({SCANCODE_F1}, {SCANCODE_X, SCANCODE_ESC}), 0);
    EXPECT_EQ(At(16, 3, 9), "HELP MENU");
    const char* rows[] = {" S)ave your game", " R)estore a game",   " H)elp",
                          " G)ame redefine",  " V)iew High Scores", " Q)uit Game"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(At(10, 5 + i, std::string(rows[i]).size()), rows[i]) << rows[i];
    EXPECT_EQ(At(11, 12, 18), "Press ESC to quit.");
}

TEST_F(InGameKeysTest, HelpMenuRestoreWithoutAFileShowsTheErrorAndTheGameGoesOn) {
    levelNum = 4;
    EXPECT_EQ(Run({SCANCODE_F1}, {SCANCODE_X, SCANCODE_R, DigitKey('6'), SCANCODE_SPACE}), 0);
    EXPECT_EQ(At(13, 6, 15), "Can't find that");
    EXPECT_EQ(levelNum, 4);
}

TEST_F(InGameKeysTest, HelpMenuRestoreStartsTheSavedLevel) {
    const u16 map = 13;
    levelNum = map;
    gameScore = 4321;
    playerHealth = 3;
    ASSERT_TRUE(SaveGameState('3'));
    levelNum = 0;
    gameScore = 0;
    playerHealth = 1;
    EXPECT_EQ(Run({SCANCODE_F1}, {SCANCODE_X, SCANCODE_R, DigitKey('3')}), 2);
    EXPECT_EQ(levelNum, map);
    EXPECT_EQ(playerX, StartX(map));
    EXPECT_EQ(gameScore, 4321u);
    EXPECT_EQ(playerHealth, 3);
}

// A restore cancelled with Esc, or given a key that is no game number (whose
// own box says so), is no missing file: no "Can't find that" box, nothing
// loaded, and the game goes on in its level. The Space typed last would
// answer an error box that should not come.
TEST_F(InGameKeysTest, HelpMenuRestoreCancelledOrRefusedGoesOnWithoutTheError) {
    struct Case {
        const char* name;
        std::vector<u8> typed;
        const char* shown;  // a box the restore shows on the way, or null
    };
    const Case cases[] = {
        {"R then Esc", {SCANCODE_X, SCANCODE_R, SCANCODE_ESC, SCANCODE_SPACE}, nullptr},
        {"R then 0", {SCANCODE_X, SCANCODE_R, DigitKey('0'), SCANCODE_X, SCANCODE_SPACE}, "Invalid game number!"},
    };
    const auto shows = [](const std::string& text) {
        for (const std::string& row : Screen()) {
            if (row.find(text) != std::string::npos) return true;
        }
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A saved game that a wrong road would load.
        levelNum = 13;
        gameScore = 4321;
        ASSERT_TRUE(SaveGameState('3'));
        levelNum = 4;
        gameScore = 99;
        playerX = 77;
        ClearScreen();
        EXPECT_EQ(Run({SCANCODE_F1}, c.typed), IN_GAME_KEYS_GO_ON);
        EXPECT_FALSE(shows("Can't find that"));
        if (c.shown != nullptr) {
            EXPECT_TRUE(shows(c.shown)) << c.shown;
        }
        EXPECT_EQ(levelNum, 4);
        EXPECT_EQ(gameScore, 99u);
        EXPECT_EQ(playerX, 77) << "the level was not started again";
    }
}

TEST_F(InGameKeysTest, HelpMenuHighScoresRedefineAndQuit) {
    struct Case {
        const char* name;
        std::vector<u8> typed;
        u8 result;
        int col, row;
        const char* text;
    };
    const Case cases[] = {
        {"V: the high scores", {SCANCODE_X, SCANCODE_V, SCANCODE_X}, 0, 9, 16, "Press 'F10' to erase or"},
        {"H: the hints and keys from row 1, their three boxes each ended by a key",
         {SCANCODE_X, SCANCODE_H, SCANCODE_X, SCANCODE_X, SCANCODE_X}, 0, 10, 2, "Key Definition Screen"},
        {"G: the redefine menu", {SCANCODE_X, SCANCODE_G, SCANCODE_ESC}, 0, 14, 5, "Game Redefine"},
        {"Q then N: the menu closes", {SCANCODE_X, SCANCODE_Q, SCANCODE_N}, 0, 12, 12, "Are you sure you"},
        {"Q then Y: the game ends", {SCANCODE_X, SCANCODE_Q, SCANCODE_Y}, 1, 13, 13, "want to quit?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearScreen();
        EXPECT_EQ(Run({SCANCODE_F1}, c.typed), c.result);
        EXPECT_EQ(At(c.col, c.row, std::string(c.text).size()), c.text);
    }
}

}  // namespace

// Level loading from map entries written to a temporary folder with the
// episode generator's encoders: the player start and view, widths, the
// object walk and its limits, the backdrop reload rule, the intro and the
// number every map's level box shows, the level-start save and the
// per-level reset.
#include "game/session/level_load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "game/engine/buffers.h"
#include "game/engine/draw.h"
#include "game/engine/group_files.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/map_draw.h"
#include "game/engine/music.h"
#include "game/engine/random.h"
#include "game/engine/status_bar.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"
#include "game/episode/episode.h"
#include "game/frontend/hints.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "game/gameplay/world_objects.h"
#include "game/session/saves.h"
#include "game/session/session.h"
#include "game/session/startup.h"
#include "platform/pc/ega.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"
#include "tests/game/font_screen_fixture.h"
#include "tests/game/ui_screen.h"
#include "tests/support/ega_decode.h"
#include "tests/support/interrupt_pump.h"
#include "tests/support/temp_folder.h"
#include "tools/mkepisode/formats.h"
#include "tools/mkepisode/group_writer.h"

namespace {

using mkepisode::LevelMap;
using mkepisode::MapObject;

// Installed on vector 8 by SetUp. While the pump in Load raises that vector, gameTickCount
// advances, so code under test that waits on the count can move on.
void CountTick() { gameTickCount.fetch_add(1); }

// The level word of each level-start save a load wrote (-1: none written).
std::vector<int> savedLevels;
// Levels handed to the intro trace, in call order, since the last clear. A test that counts intros
// over several phases clears it between them.
std::vector<u16> intros;
// Records the level so a test can tell which loads reached the intro and in what order.
void TraceIntro(u16 level) { intros.push_back(level); }

// Takes the entry name from the episode settings, so the files a test writes carry the names of
// the episode the test is built for.
const char* MapName(u16 level) { return episode::settings.mapNames[level]; }

// Runs in both SetUp and TearDown, so a test starts from reset globals and leaves none of its
// poisoned or loaded values to the next. A module whose globals a load changes needs its reset in
// this list.
void ResetAll() {
    ResetBufferGlobals();
    ResetLevelGlobals();
    ResetLevelLoadGlobals();
    ResetWorldObjectGlobals();
    ResetPlayerGlobals();
    ResetActorGlobals();
    ResetEffectGlobals();
    ResetInputGlobals();
    ResetDrawGlobals();
    ResetTimerGlobals();
    ResetSessionGlobals();
    ResetLowlevelEgaGlobals();
    ResetGroupFilesGlobals();
    ResetHintGlobals();
    ResetRandomGlobals();
    ResetStatusBarGlobals();
    ResetTextUiGlobals();
    ResetMusicGlobals();
    ResetSavesGlobals();
}

// Gives each test an emulated PC, empty level buffers and a temporary working folder. A test
// writes map entries there with Write, runs them through Load, then checks the globals, video
// memory, savedLevels or intros.
class LevelLoadTest : public ::testing::Test {
protected:
    // Order matters here: the machine is initialized before the video mode is set, and the folder
    // is entered before the first file is written. The globals are reset before the buffers and
    // hooks are assigned, so those assignments stand when the test begins.
    void SetUp() override {
        interrupts_init();
        hardware_init();
        ega_init();
        ResetAll();
        ASSERT_TRUE(folder_.Enter("velto-level-"));
        SetVideoMode(0x0D);
        // The trailing parentheses zero the cells, so a tile seen after a load came from the entry
        // and not from leftover memory.
        mapData = new u16[MAP_CELL_COUNT]();
        miscData = AllocateBuffer(MISC_DATA_SIZE);
        maskedTileData = AllocateBuffer(MASKED_TILE_DATA_SIZE);
        fontTileData = AllocateBuffer(FONT_TILE_DATA_SIZE);
        setvect(8, CountTick);
        savedLevels.clear();
        intros.clear();
        showLevelIntroTrace = TraceIntro;
        demoState = DEMO_STATE_PLAY;  // no intros unless a test asks for them
        // All-zero attributes give the loads a file of the full size to read without giving any
        // tile a special property.
        std::vector<u8> attributes(TILE_ATTRIBUTE_DATA_SIZE, 0);
        mkepisode::WriteFile("TILEATTR.MNI", attributes);
    }
    // The timer handler comes off before the globals are reset, and the folder is left last, once
    // nothing here needs its files.
    void TearDown() override {
        setvect(8, nullptr);
        ResetAll();
        savedLevels.clear();
        intros.clear();
        folder_.Leave();
    }
    // ASSERT_TRUE returns from this helper alone: after a failed write the test is marked failed
    // but still goes on to its Load.
    static void Write(u16 level, const LevelMap& map) {
        ASSERT_TRUE(mkepisode::WriteFile(MapName(level), mkepisode::EncodeMap(map)));
    }
    // Builds a map with default flags and cells. Each object is a triple of code, x and y, so {0,
    // 50, 5} is the player start at column 50, row 5.
    static LevelMap Map(u16 width, std::vector<MapObject> objects = {}) {
        LevelMap map;
        map.width = width;
        map.objects = std::move(objects);
        return map;
    }
    // Loads the level and notes the level word of the level-start save it wrote.
    void Load(u16 level) {
        // Without this, a load that wrote no save would be credited with the file of the load
        // before it.
        std::remove(LEVEL_START_SAVE_NAME);
        {
            // The pump lives just as long as InitializeLevel, so no more ticks arrive while the
            // save is read and the test checks its results.
            InterruptPump pump(8, 0);
            InitializeLevel(level);
        }
        const std::string record = velto_test::ReadFile(LEVEL_START_SAVE_NAME);
        // The level word is little-endian at bytes 8 and 9: 4 and 0 give 4. The casts to u8 keep a
        // char of 0x80 or more from being sign-extended into the result. A missing or wrongly
        // sized record is noted as -1.
        savedLevels.push_back(record.size() == SAVE_RECORD_SIZE
                                  ? static_cast<u8>(record[8]) | static_cast<u8>(record[9]) << 8
                                  : -1);
    }
    TempWorkingFolder folder_;
};

TEST_F(LevelLoadTest, PlayerStartSetsTheView) {
    struct Case {
        u16 width, x, y, scrollX, scrollY;
    };
    // The expected values follow from a view 38 columns wide. At the east end scrollX is W - 38:
    // 64 - 38 = 26 and 2048 - 38 = 2010. On a 32-wide map that difference would be -6, which a u16
    // would turn into 65530, so 0 is expected. Vertically the view starts at y - 10 once y passes
    // 10: y = 25 gives 15.
    const Case cases[] = {
        {64, 50, 5, 26, 0},      // x = W - 14: the east end
        {64, 49, 5, 34, 0},      // one west of it: x - 15
        {32, 15, 5, 0, 0},       // a 32-wide map never scrolls by x - 15
        {64, 14, 5, 0, 0},       // x = 14: not past 14, no scroll
        {64, 15, 5, 0, 0},       // x - 15
        {64, 16, 5, 1, 0},
        {32, 20, 5, 0, 0},       // past W - 14 on a map narrower than the view: no wrap
        {2048, 2034, 5, 2010, 0},
        {64, 5, 9, 0, 0},
        {64, 5, 10, 0, 0},
        {64, 5, 25, 0, 15},
    };
    // The cases share one map number, so every load also has to replace the scroll position the
    // case before it left behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "W " << c.width << " x " << c.x << " y " << c.y);
        Write(4, Map(c.width, {{0, c.x, c.y}}));
        Load(4);
        EXPECT_EQ(playerX, c.x);
        EXPECT_EQ(playerY, c.y);
        EXPECT_EQ(scrollX, c.scrollX);
        EXPECT_EQ(scrollY, c.scrollY);
    }
}

TEST_F(LevelLoadTest, WidthSetsRowsAndTheLargestScroll) {
    struct Case {
        u16 width, power, maxScroll;
    };
    // The cell count is fixed at 32768, so rows are 32768 / width and power is the base-2
    // logarithm of the width. The largest scroll is rows - 19: width 64 has 512 rows and gives
    // 493. Width 2048 has 16 rows, and 16 - 19 is held at 0.
    for (const Case& c : {Case{32, 5, 1005}, Case{64, 6, 493}, Case{128, 7, 237}, Case{256, 8, 109},
                          Case{512, 9, 45}, Case{1024, 10, 13}, Case{2048, 11, 0}}) {
        SCOPED_TRACE(c.width);
        LevelMap map = Map(c.width);
        // A value with two different bytes shows which half of the last cell survives the load:
        // 0x1234 must come back as 0x34.
        map.Cell(c.width - 1, map.Rows() - 1) = 0x1234;
        map.Cell(1, 1) = 80;
        Write(5, map);
        Load(5);
        EXPECT_EQ(mapWidth, c.width);
        EXPECT_EQ(mapYPower, c.power);
        EXPECT_EQ(maxScrollY, c.maxScroll);
        EXPECT_EQ(GetMapTile(1, 1), 80);
        // The last cell's high byte is not in the file.
        EXPECT_EQ(GetMapTile(static_cast<u16>(c.width - 1), static_cast<u16>(map.Rows() - 1)), 0x34);
        EXPECT_EQ(levelNum, 5);
    }
}

// A loaded 2048-wide map has 16 rows: the last cell of row 15 is the map's
// last, row 16 reads 0 and takes no writes, and the view never scrolls.
TEST_F(LevelLoadTest, RowCountFollowsTheMapWidth) {
    LevelMap map = Map(2048);
    map.Cell(2047, 15) = 0x0107;
    Write(5, map);
    Load(5);
    EXPECT_EQ(mapYPower, 11);
    EXPECT_EQ(GetMapTile(2047, 15), 7);  // the last cell's high byte is not in the file
    // SetMapTile takes the tile first, then x and y. Cell (0, 16) would have index 16 * 2048 =
    // 32768, one past the end of mapData, so the write has to be dropped and the read has to give
    // 0.
    SetMapTile(7, 0, 16);
    EXPECT_EQ(GetMapTile(0, 16), 0);
    EXPECT_EQ(mapData[MAP_CELL_COUNT - 1], 7);
    EXPECT_EQ(maxScrollY, 0);
}

// Width 100, 0 and a missing map: refused, an empty 64-wide level runs.
TEST_F(LevelLoadTest, AWidthOutsideTheSevenRunsAnEmpty64WideLevel) {
    // 0xFFFF is not tried as a width: it marks the round in which the map file is removed.
    for (u16 width : {100, 0, 0xFFFF}) {
        SCOPED_TRACE(width);
        Write(4, Map(256, {{0, 30, 40}}));
        Load(4);  // a 256-wide map first: its size must not survive
        std::vector<u8> bytes = mkepisode::EncodeMap(Map(64, {{31, 3, 3}}));
        // The entry starts with three words: flags, width and the length of the object list in
        // words. Bytes 2 and 3 are therefore the width, low byte first.
        bytes[2] = static_cast<u8>(width);
        bytes[3] = static_cast<u8>(width >> 8);
        // The header takes 6 bytes and the one object another 6, so the cells start at byte 12. A
        // step of 2 sets the low byte of each cell.
        for (std::size_t i = 12; i < bytes.size(); i += 2) bytes[i] = 80;  // cells that must not show
        // Earlier rounds wrote this file, so it has to be deleted for the map to be missing.
        if (width == 0xFFFF) std::remove(MapName(5));
        else ASSERT_TRUE(mkepisode::WriteFile(MapName(5), bytes));
        Load(5);
        EXPECT_EQ(mapWidth, 64);
        EXPECT_EQ(mapYPower, 6);
        EXPECT_EQ(maxScrollY, 493);
        // The refused entry lists an actor at (3, 3). A count of 0 shows that its object list is
        // dropped along with its cells.
        EXPECT_EQ(numActors, 0);
        EXPECT_EQ(GetMapTile(0, 0), 0);
        EXPECT_EQ(GetMapTile(10, 100), 0);
    }
}

TEST_F(LevelLoadTest, ObjectCodesPlaceTheirObjects) {
    // Code 9 at (1, 1) adds to none of the counts checked below. Codes 6 and 8 are lights, with
    // sides 0 and 2.
    Write(4, Map(64, {{30, 5, 5}, {31, 6, 6}, {9, 1, 1}, {1, 20, 10}, {3, 30, 12}, {6, 40, 2}, {8, 41, 2}}));
    Load(4);
    EXPECT_EQ(numActors, 1) << "code 30 places nothing, 31 an actor of type 0";
    EXPECT_EQ(actors[0].x, 6);
    EXPECT_EQ(numPlatforms, 1);
    EXPECT_EQ(platforms[0].x, 20);
    EXPECT_EQ(numFountains, 1);
    // A fountain lands one column left of its object and one row above it: (30, 12) becomes (29,
    // 11). The platform keeps the x of its object.
    EXPECT_EQ(fountains[0].x, 29);
    EXPECT_EQ(fountains[0].y, 11);
    EXPECT_EQ(fountains[0].stepMax, 9);
    EXPECT_EQ(fountains[0].dir + fountains[0].step + fountains[0].height + fountains[0].delay, 0);
    EXPECT_EQ(numLights, 2);
    EXPECT_EQ(lights[0].side, 0);
    EXPECT_EQ(lights[1].side, 2);
}

TEST_F(LevelLoadTest, WalkStopsWhenTheActorTableIsFull) {
    // More actors than the table takes. The start at (5, 5) goes in front of them and a second
    // start at (40, 30) behind, so playerX would be 40 if the walk went on past the full table.
    std::vector<MapObject> objects(415, MapObject{31, 3, 3});
    objects.push_back({0, 40, 30});  // never read
    objects.insert(objects.begin(), MapObject{0, 5, 5});
    Write(4, Map(64, objects));
    Load(4);
    EXPECT_EQ(numActors, MAX_ACTORS);
    EXPECT_EQ(playerX, 5);
}

// Unlike a full actor table, a full platform or fountain table does not end the walk: the twelfth
// of each is dropped, yet the lights listed after them are still placed.
TEST_F(LevelLoadTest, TablesKeepWhatFits) {
    std::vector<MapObject> objects;
    for (u16 i = 0; i < 12; ++i) {
        objects.push_back({1, static_cast<u16>(3 + 5 * i), 10});
        objects.push_back({2, static_cast<u16>(3 + 5 * i), 20});
    }
    for (u16 i = 0; i < 201; ++i) objects.push_back({7, 1, 1});
    Write(4, Map(128, objects));
    Load(4);
    EXPECT_EQ(numPlatforms, 11);
    // Slot 10 holds the eleventh platform, 3 + 5 * 10 = 53, so the first ones are kept and the one
    // at 58 is dropped.
    EXPECT_EQ(platforms[10].x, 53);
    EXPECT_EQ(numFountains, 11);
    EXPECT_EQ(numLights, 199);
}

// A list longer than mapData, and one ending in a partial triple: the cells
// still come from right after the list.
TEST_F(LevelLoadTest, OversizedListAndPartialTripleStillReadTheCells) {
    // 40000 words exceed the 32768 that mapData holds. Both lengths leave one word over after
    // whole triples: 40000 = 3 * 13333 + 1 and 4 = 3 + 1.
    for (u16 n : {u16{40000}, u16{4}}) {
        SCOPED_TRACE(n);
        std::vector<u8> bytes;
        mkepisode::PutU16(bytes, 0);
        mkepisode::PutU16(bytes, 64);
        mkepisode::PutU16(bytes, n);
        // The first triple is an actor at (2, 2). The remaining words are 9, a code that adds no
        // actor, so numActors has to be 1 for either length.
        for (u16 i = 0; i < n; ++i) mkepisode::PutU16(bytes, i == 0 ? 31 : (i < 3 ? 2 : 9));
        // Each seventh cell is 80, so reading the cells from a wrong offset shows up at once:
        // cells 0, 7 and 70 hold 80 and cell 8 holds 0. Cell 70 is column 6 of row 1, as 64 + 6 =
        // 70.
        for (u32 i = 0; i < MAP_CELL_COUNT; ++i) mkepisode::PutU16(bytes, static_cast<u16>(i % 7 == 0 ? 80 : 0));
        ASSERT_TRUE(mkepisode::WriteFile(MapName(4), bytes));
        Load(4);
        EXPECT_EQ(numActors, 1);
        EXPECT_EQ(GetMapTile(0, 0), 80);
        EXPECT_EQ(GetMapTile(7, 0), 80);
        EXPECT_EQ(GetMapTile(8, 0), 0);
        EXPECT_EQ(GetMapTile(6, 1), 80);  // cell 70
    }
}

// A list longer than the entry: only the objects in the entry are placed,
// not what mapData still holds of the level before.
TEST_F(LevelLoadTest, ListCutShortByTheEntryPlacesOnlyWhatItHolds) {
    std::vector<u8> bytes;
    mkepisode::PutU16(bytes, 0);
    mkepisode::PutU16(bytes, 64);
    // The list claims 300 words, but just nine follow: a start at (7, 12), an actor at (6, 6) and
    // a platform at (20, 10). The entry has no cells at all.
    mkepisode::PutU16(bytes, 300);
    for (u16 word : {0, 7, 12, 31, 6, 6, 1, 20, 10}) mkepisode::PutU16(bytes, word);
    ASSERT_TRUE(mkepisode::WriteFile(MapName(4), bytes));
    std::fill(mapData, mapData + MAP_CELL_COUNT, u16{31});  // stale cells: actors, were they walked
    Load(4);
    EXPECT_EQ(numActors, 1);
    EXPECT_EQ(actors[0].x, 6);
    EXPECT_EQ(numPlatforms, 1);
    EXPECT_EQ(playerX, 7) << "a stale zero triple would move the start to (0, 0)";
    EXPECT_EQ(playerY, 12);
}

TEST_F(LevelLoadTest, BackdropReloadsOnlyWhenNumberOrScrollFlagsChange) {
    for (u16 n = 0; n < BACKDROP_NAME_COUNT; ++n) {
        // Backdrop n is filled with n + 1, so one byte of video memory tells which file was
        // loaded: number 3 leaves 4.
        std::vector<u8> backdrop(BACKDROP_SIZE, static_cast<u8>(n + 1));
        ASSERT_TRUE(mkepisode::WriteFile(backdropNames[n], backdrop));
    }
    struct Step {
        u16 backdrop;
        bool h, v;
        bool reloads;
    };
    // The steps depend on their order, since each compares with what the steps before it left
    // loaded. Number 27 loads nothing and does not replace the remembered 4, which is why the last
    // step, 4 with the same flags, does not reload either.
    const Step steps[] = {
        {3, false, false, true},  // the first level always loads
        {3, false, false, false}, {3, false, true, true}, {3, false, true, false}, {3, true, true, true},
        {4, true, true, true},    {27, true, true, false},  // names nothing: the loaded one stays
        {4, true, true, false},
    };
    u16 level = 4;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.backdrop << (s.h ? " H" : "") << (s.v ? " V" : ""));
        LevelMap map = Map(64);
        map.flags.backdrop = s.backdrop & 0x1F;
        map.flags.hScrollBackdrop = s.h;
        map.flags.vScrollBackdrop = s.v;
        std::vector<u8> bytes = mkepisode::EncodeMap(map);
        // The low five bits of the first byte are the backdrop number. The mask 0xE0 keeps the
        // three flag bits above it.
        bytes[0] = static_cast<u8>((bytes[0] & 0xE0) | s.backdrop);
        // Successive steps use different maps, 5 first and then 4, so a change of level alone is
        // shown not to cause a reload.
        level = level == 4 ? 5 : 4;
        ASSERT_TRUE(mkepisode::WriteFile(MapName(level), bytes));
        // Opens all four planes through the sequencer's map mask, and the next line selects write
        // mode 0. The marker byte then reaches plane 0 whatever state the previous load left in
        // the registers.
        outport(0x3C4, 0x0F02);
        outport(0x3CE, 0x0005);
        // The marker 0xEE differs from every fill value expected here, so finding it after the
        // load means the backdrop was not read again.
        dos_vram_write(VRAM_BACKDROP, 0xEE);
        Load(level);
        const u8 seen = ega_peek_plane(0, VRAM_BACKDROP);
        if (s.reloads) EXPECT_EQ(seen, static_cast<u8>(s.backdrop + 1));
        else EXPECT_EQ(seen, 0xEE);
    }
}

TEST_F(LevelLoadTest, IntroShowsForItsLevelsAndNeverInADemo) {
    for (u16 level = 0; level < LEVEL_COUNT; ++level) Write(level, Map(64));
    std::vector<u16> expected = {0, 1, 4, 5, 8, 9, 12, 13, 16, 17};
    demoState = DEMO_STATE_NONE;
    for (u16 level = 0; level < LEVEL_COUNT; ++level) Load(level);
    EXPECT_EQ(intros, expected);
    intros.clear();
    Load(4);  // every start, a restart included
    EXPECT_EQ(intros, std::vector<u16>{4});

    intros.clear();
    for (u8 state : {DEMO_STATE_PLAY, DEMO_STATE_RECORD}) {
        demoState = state;
        for (u16 level = 0; level < LEVEL_COUNT; ++level) Load(level);
    }
    EXPECT_TRUE(intros.empty());
    std::vector<int> everyLevel;
    for (int level = 0; level < LEVEL_COUNT; ++level) everyLevel.push_back(level);
    // savedLevels is not cleared between the phases as intros is, so the expected list covers the
    // whole test so far: 30 levels, the restart of 4, then 30 for each of the two demo states, 91
    // in all.
    std::vector<int> expectedSaves = everyLevel;
    expectedSaves.push_back(4);
    for (int demo = 0; demo < 2; ++demo) expectedSaves.insert(expectedSaves.end(), everyLevel.begin(), everyLevel.end());
    EXPECT_EQ(savedLevels, expectedSaves) << "the level-start save at every start, demos included";

    // A new game's first level: the one-moment picture, then isNewGame ends.
    isNewGame = 1;
    demoState = DEMO_STATE_NONE;
    intros.clear();
    Load(0);
    EXPECT_EQ(isNewGame, 0);
    EXPECT_EQ(intros, std::vector<u16>{0});
    EXPECT_EQ(miscDataContents, 0x1111) << "the tile attributes were read again into miscData";
}

// The number in the level box, read from the screen as the box itself draws
// it at the level start; "" for a level that shows no box.
std::string shownNumber;
// Serves as the trace hook itself. It takes itself off before calling ShowLevelIntro, so that the
// call draws the box and does not come back here without end, then puts itself back for the next
// load.
void ReadShownNumber(u16 level) {
    showLevelIntroTrace = nullptr;
    ShowLevelIntro(level);
    showLevelIntroTrace = ReadShownNumber;
    const std::string row = Screen()[8];
    // Columns 8 to 27 must hold the 20 characters of the text. Otherwise the row itself is stored,
    // so the failed comparison prints what was on the screen.
    if (row.substr(8, 20) != "  Now entering level") {
        shownNumber = "no box text: " + row;
        return;
    }
    // Flush right in column 29, 10 in column 30.
    const std::string cells = row.substr(28, 3);
    // Trims the blanks around the number in columns 28 to 30: a lone 3 with a blank on either side
    // gives "3". If all three are blank, the result is an empty string.
    const std::size_t first = cells.find_first_not_of(' '), last = cells.find_last_not_of(' ');
    shownNumber = first == std::string::npos ? "" : cells.substr(first, last - first + 1);
}

// Every map of the level list with the number its level box shows: the
// regular maps of the first ten levels count 1 to 10, the bonus maps and
// every later map show none. The same in both episodes.
TEST_F(LevelLoadTest, EveryMapShowsItsLevelNumberOrNoBox) {
    struct Row {
        u16 map;
        const char* shown;
    };
    const Row rows[] = {
        {0, "1"},  {1, "2"},  {2, ""},   {3, ""},   {4, "3"},  {5, "4"},  {6, ""},   {7, ""},
        {8, "5"},  {9, "6"},  {10, ""},  {11, ""},  {12, "7"}, {13, "8"}, {14, ""},  {15, ""},
        {16, "9"}, {17, "10"}, {18, ""}, {19, ""},  {20, ""},  {21, ""},  {22, ""},  {23, ""},
        {24, ""},  {25, ""},  {26, ""},  {27, ""},  {28, ""},  {29, ""},
    };
    static_assert(std::size(rows) == LEVEL_COUNT, "a row for every map of the level list");
    const std::array<u8, 4000> font = MakeTestFont();
    std::copy(font.begin(), font.end(), fontTileData);
    PrepareScreen();
    // SetUp leaves a demo playing, which suppresses intros, so without this line no map would show
    // a box.
    demoState = DEMO_STATE_NONE;
    showLevelIntroTrace = ReadShownNumber;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.map);
        Write(row.map, Map(64));
        // A level without an intro does not call the hook, so the old text would stay: map 2 would
        // seem to show the "2" of map 1.
        shownNumber = "";
        Load(row.map);
        EXPECT_EQ(shownNumber, row.shown);
    }
}

TEST_F(LevelLoadTest, LevelStartResetsTheListAndKeepsTheRest) {
    LevelMap map = Map(64, {{0, 5, 5}});
    map.flags.rain = true;
    map.flags.hScrollBackdrop = true;
    map.flags.paletteAnimation = 3;
    map.flags.music = 7;
    Write(4, map);
    // Globals that a level start must bring to 0. They are held as pointers so that one loop can
    // poison them and another can check them. A new per-level u16 that starts at 0 belongs here.
    u16* poisoned16[] = {&winGame, &winLevel, &transporterTimeLeft, &activeTransporter, &playerFrame,
                         &scooterMounted, &playerDeadTime, &isPlayerNearTransporter,
                         &isPlayerNearHintGlobe, &queuePlayerDizzy, &playerDizzyLeft, &blockActionCmds,
                         &isPlayerInPipe, &isPlayerInvincible, &isPlayerRecoiling,
                         &playerRecoilLeft, &numBarrels, &numEyePlants, &pounceStreak, &randStepCount,
                         &sawHurtBubble, &sawHamburgerBubble, &sawTulipLauncherBubble, &sawMysteryWallBubble,
                         &sawBearTrapBubble, &sawPusherRobotBubble, &sawBossBubble, &sawPipeBubble,
                         &sawTransporterBubble, &sawScooterBubble, &sawMonumentBubble, &sawJumpPadBubble,
                         &sawAutoHintGlobe, &isPlayerPushed, &playerPushDir, &playerPushMaxTime, &playerPushTime,
                         &playerPushSpeed, &playerPushForceFrame,
                         &numPlatforms, &numFountains, &numLights, &hasLightSwitch};
    for (u16* g : poisoned16) *g = 0xABCD;
    u8* poisoned8[] = {&playerFallDeadTime, &playerJumpStep, &isPlayerPushAbortable};
    for (u8* g : poisoned8) *g = 0xAB;
    playerFallTime = 0xABCD;
    blockMovementCmds = 0xAB;
    playerClingDir = 0xAB;
    // These start a level at 1, so they are poisoned with 0: a load that left them alone would
    // fail the checks below.
    areForceFieldsActive = arePlatformsActive = areLightsActive = 0;
    isPlayerFalling = cmdJumpLatch = 0;
    playerHurtCooldown = 0;
    paletteStepCount = 99;
    // The frame counter and lightningState get distinctive values because they must survive the
    // load, unlike the globals poisoned above.
    fastcount = 77;
    lightningState = 2;
    // Both tables are empty after SetUp, so these fill slot 0 of each, the slots checked after the
    // load.
    NewExplosion(3, 3);
    NewDecoration(21, 6, 4, 4, 0, 0);
    Load(4);
    for (u16* g : poisoned16) EXPECT_EQ(*g, 0) << "global #" << (g - poisoned16[0]);
    for (u8* g : poisoned8) EXPECT_EQ(*g, 0) << "byte global #" << (g - poisoned8[0]);
    EXPECT_EQ(playerFallTime, 0u);
    EXPECT_EQ(blockMovementCmds, 0);
    EXPECT_EQ(playerClingDir, 0);
    EXPECT_EQ(playerHurtCooldown, 40);
    EXPECT_EQ(playerFaceDir, 3);
    EXPECT_EQ(playerBaseFrame, 23);
    EXPECT_EQ(areForceFieldsActive, 1);
    EXPECT_EQ(arePlatformsActive, 1);
    EXPECT_EQ(areLightsActive, 1);
    EXPECT_EQ(isPlayerFalling, 1);
    EXPECT_EQ(cmdJumpLatch, 1);
    EXPECT_EQ(paletteStepCount, 0u);
    EXPECT_EQ(fastcount, 77) << "the frame counters run on";
    EXPECT_EQ(lightningState, 2);
    EXPECT_EQ(explosions[0].age, 0);
    EXPECT_EQ(decorations[0].alive, 0);
    // The flags keep their bit from the map word and are not reduced to 1, so code that tests them
    // has to compare with 0, not with 1.
    EXPECT_EQ(hasRain, 0x20);
    EXPECT_EQ(hasHScrollBackdrop, 0x40);
    EXPECT_EQ(hasVScrollBackdrop, 0);
    EXPECT_EQ(paletteAnimationNum, 3);
    EXPECT_EQ(musicNum, 7);
    EXPECT_EQ(mapVariables, mkepisode::EncodeMapFlags(map.flags));
}

}  // namespace

namespace {

// Palette animation 6 starts with register 5 at 0 in episode three only.
TEST_F(LevelLoadTest, PaletteSixClearsRegisterFiveInEpisodeThree) {
    LevelMap map = Map(64);
    map.flags.paletteAnimation = 6;
    Write(4, map);
    Load(4);
    // Where the episode setting is off, animation 6 leaves the register at 5 like any other. Where
    // it is on, the second load starts from 0 and has to bring the 5 back.
    EXPECT_EQ(ega_get_palette_register(5), episode::settings.paletteSixClearsRegisterFive ? 0 : 5);
    map.flags.paletteAnimation = 5;
    Write(5, map);
    Load(5);
    EXPECT_EQ(ega_get_palette_register(5), 5) << "the fade-in's standard value";
}

// Needs no fixture, since StartLevelWanted just reads an environment variable. The highest
// accepted index is 29, the last of the 30 maps. For refused values the expected level is the 0 it
// was set to beforehand.
TEST(LevelDeveloperOptionTest, AcceptsOnlyAMapIndex) {
    struct Case {
        const char* value;
        bool accepted;
        u16 level;
    };
    for (const Case& c : {Case{"0", true, 0}, Case{"13", true, 13}, Case{"29", true, 29}, Case{"30", false, 0},
                          Case{"-1", false, 0}, Case{"4x", false, 0}, Case{"", false, 0}}) {
        SCOPED_TRACE(c.value);
        setenv("VELTO_LEVEL", c.value, 1);
        u16 level = 0;
        EXPECT_EQ(StartLevelWanted(level), c.accepted);
        EXPECT_EQ(level, c.level);
    }
    // Removes the variable so the checks below see it unset, and so it does not reach later tests
    // in the same process.
    unsetenv("VELTO_LEVEL");
    // Starting from 7 and not 0 shows that a refusal leaves the caller's level untouched and does
    // not zero it.
    u16 level = 7;
    EXPECT_FALSE(StartLevelWanted(level));
    EXPECT_EQ(level, 7);
}

}  // namespace

// Platforms, fountains, light beams, ice sparkle, rain and the palette
// animation on small kit maps.
#include "game/gameplay/world_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "game/engine/level.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/random.h"
#include "game/engine/status_bar.h"
#include "game/episode/episode.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "game/gameplay/player_contact.h"
#include "tests/support/gameplay/gameplay_kit.h"

namespace {

struct Carry {
    u16 left, right, dirX, dirY;
    bool operator==(const Carry&) const = default;
};
std::vector<Carry>* carries = nullptr;
void TraceCarry(u16 l, u16 r, u16 dx, u16 dy) { carries->push_back({l, r, dx, dy}); }

using Lighten = std::tuple<u16, u16, u16>;  // kind, screen x, screen y
std::vector<Lighten>* lightens = nullptr;
// Past this many cells lit the trace stops the drawing (BeamRanOn): a beam
// whose rows run on would otherwise never return.
std::size_t lightenLimit = SIZE_MAX;
struct BeamRanOn {};
void TraceLighten(u16 kind, u16 x, u16 y) {
    lightens->emplace_back(kind, x, y);
    if (lightens->size() > lightenLimit) throw BeamRanOn{};
}

std::vector<u8>* registerFive = nullptr;
void TracePalette(u8 index, u8 value) {
    if (index == 5) registerFive->push_back(value);
}

std::vector<u16> script;
std::size_t scriptAt = 0;
u16 ScriptedRand() { return scriptAt < script.size() ? script[scriptAt++] : 0; }

class WorldObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit.Map({"."}, {{'#', 80, TILE_BLOCK_SOUTH}, {'~', 88, TILE_SLIPPERY}}, 64);
        carries = &carries_;
        lightens = &lightens_;
        registerFive = &registerFive_;
        movePlayerPlatformTrace = TraceCarry;
        lightenScreenTileTrace = TraceLighten;
        setPaletteRegisterTrace = TracePalette;
        script.clear();
        scriptAt = 0;
        playerY = 1000;  // nowhere near anything
    }
    void TearDown() override {
        carries = nullptr;
        lightens = nullptr;
        lightenLimit = SIZE_MAX;
        registerFive = nullptr;
        script.clear();
        // The kit resets the world objects, the drawing traces and the generator.
    }
    void Script(std::vector<u16> values) {
        script = std::move(values);
        scriptAt = 0;
        rand15Script = ScriptedRand;
    }
    static std::vector<u16> Row(u16 y, u16 from, u16 to) {
        std::vector<u16> cells;
        for (u16 x = from; x <= to; ++x) cells.push_back(GetMapTile(x, y));
        return cells;
    }
    GameplayKit kit;
    std::vector<Carry> carries_;
    std::vector<Lighten> lightens_;
    std::vector<u8> registerFive_;
};

const std::vector<u16> kPlatformCells = {15824, 15832, 15840, 15848, 15856};

// Markers: east (3 x 8) at (10, 5) and (11, 5), then south (5 x 8) at (12, 5).
TEST_F(WorldObjectsTest, PlatformFollowsItsMarkersAndRestoresWhatItCovered) {
    SetMapTile(24, 10, 5);
    SetMapTile(24, 11, 5);
    SetMapTile(40, 12, 5);
    SetMapTile(96, 8, 5);  // a tile under the platform's west end
    ASSERT_TRUE(AddPlatform(10, 5));
    SavePlatformCells();

    MovePlatforms();  // over marker 3: one east
    EXPECT_EQ(platforms[0].x, 11);
    EXPECT_EQ(platforms[0].y, 5);
    EXPECT_EQ(Row(5, 9, 13), kPlatformCells);
    EXPECT_EQ(GetMapTile(8, 5), 96) << "the covered tile is back";

    MovePlatforms();  // marker 3 again
    MovePlatforms();  // marker 5 under (12, 5): one south
    EXPECT_EQ(platforms[0].x, 12);
    EXPECT_EQ(platforms[0].y, 6);
    EXPECT_EQ(Row(6, 10, 14), kPlatformCells);
    EXPECT_EQ(Row(5, 8, 12), (std::vector<u16>{96, 0, 24, 24, 40})) << "the markers are uncovered";
}

// Marker 0, switched off, and a centre that is no marker (a tile, a fountain
// top) all stand still, and the platform is stamped every frame.
TEST_F(WorldObjectsTest, StillPlatformsAreRestoredAndStampedEveryFrame) {
    struct Case {
        const char* what;
        u16 centre;
        u16 active;
    };
    for (const Case& c : {Case{"marker 0", 0, 1}, Case{"inactive over a marker", 24, 0}, Case{"tile centre", 800, 1},
                          Case{"fountain top centre", 72, 1}}) {
        SCOPED_TRACE(c.what);
        ResetWorldObjectGlobals();
        carries_.clear();
        for (u16 x = 15; x < 25; ++x) SetMapTile(0, x, 9);
        SetMapTile(c.centre, 20, 9);
        arePlatformsActive = c.active;
        playerX = 19;
        playerY = 8;
        AddPlatform(20, 9);
        SavePlatformCells();
        for (int frame = 0; frame < 3; ++frame) {
            MovePlatforms();
            EXPECT_EQ(platforms[0].x, 20);
            EXPECT_EQ(platforms[0].y, 9);
            EXPECT_EQ(Row(9, 18, 22), kPlatformCells);
            SetMapTile(0, 18, 9);  // scribbled over: the next frame stamps it again
        }
        EXPECT_EQ(platforms[0].saved[2], c.centre);
        if (c.active == 0) EXPECT_TRUE(carries_.empty()) << "switched off: no carry";
        else EXPECT_EQ(carries_.size(), 3u);
        arePlatformsActive = 1;
    }
}

// The centre's cell / 8 is the direction of the step: 8-15 north, clockwise
// to 64-71 north-west; 0-7 and from 72 on (no ninth direction) stand still.
TEST_F(WorldObjectsTest, CentreCellGivesTheStep) {
    struct Case {
        u16 centre;
        int dx, dy;
    };
    const Case cases[] = {{0, 0, 0},   {7, 0, 0},   {8, 0, -1},   {15, 0, -1},  {16, 1, -1}, {24, 1, 0},
                          {32, 1, 1},  {40, 0, 1},  {48, -1, 1},  {56, -1, 0},  {63, -1, 0}, {64, -1, -1},
                          {65, -1, -1}, {71, -1, -1}, {72, 0, 0}, {79, 0, 0},   {80, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.centre);
        ResetWorldObjectGlobals();
        for (u16 x = 15; x < 25; ++x) SetMapTile(0, x, 9);
        SetMapTile(c.centre, 20, 9);
        AddPlatform(20, 9);
        SavePlatformCells();
        MovePlatforms();
        EXPECT_EQ(platforms[0].x, 20 + c.dx);
        EXPECT_EQ(platforms[0].y, 9 + c.dy);
    }
}

TEST_F(WorldObjectsTest, PlatformCarriesOnlyALivePlayerOnItsRowOffTheScooter) {
    struct Case {
        const char* what;
        u16 y, dead, scooter;
        bool carried;
    };
    for (const Case& c : {Case{"standing on it", 9, 0, 0, true}, Case{"one row higher", 8, 0, 0, false},
                          Case{"on its row", 10, 0, 0, false}, Case{"dead", 9, 1, 0, false},
                          Case{"on the scooter", 9, 0, 1, false}}) {
        SCOPED_TRACE(c.what);
        ResetWorldObjectGlobals();
        carries_.clear();
        SetMapTile(24, 30, 10);
        playerY = c.y;
        playerDeadTime = c.dead;
        scooterMounted = c.scooter;
        AddPlatform(30, 10);
        SavePlatformCells();
        MovePlatforms();
        if (c.carried) EXPECT_EQ(carries_, (std::vector<Carry>{{28, 32, 3, 3}}));
        else EXPECT_TRUE(carries_.empty());
        EXPECT_EQ(platforms[0].x, 31) << "the platform moves regardless";
        SetMapTile(0, 31, 10);
        for (u16 x = 28; x <= 33; ++x) SetMapTile(0, x, 10);
    }
    playerDeadTime = 0;
    scooterMounted = 0;
}

// Each code rises stepMax - 1 rows, rests 11 frames, sinks as far, rests 11.
TEST_F(WorldObjectsTest, FountainsRiseRestAndSinkByTheirCode) {
    for (u16 code = 2; code <= 5; ++code) {
        SCOPED_TRACE(code);
        ResetWorldObjectGlobals();
        const u16 x = 10, y = 40;  // object place: the top starts at (9, 39)
        SetMapTile(555, x, 39);    // the middle cell of the top
        ASSERT_TRUE(AddFountain(code, x, y));
        const Fountain& f = fountains[0];
        EXPECT_EQ(f.x, 9);
        EXPECT_EQ(f.y, 39);
        EXPECT_EQ(f.stepMax, code * 3);
        const u16 rise = static_cast<u16>(code * 3 - 1);
        std::vector<u16> tops;
        const int cycle = 2 * (rise + 11);
        for (int frame = 0; frame < cycle; ++frame) {
            MoveFountains();
            tops.push_back(f.y);
            // The top's outer cells hold 72 and nothing else above holds it.
            EXPECT_EQ(GetMapTile(9, f.y), 72);
            EXPECT_EQ(GetMapTile(11, f.y), 72);
            if (f.y + 1 <= 39) {
                EXPECT_EQ(GetMapTile(9, static_cast<u16>(f.y + 1)), 0);
            }
        }
        std::vector<u16> expected;
        for (u16 i = 1; i <= rise; ++i) expected.push_back(static_cast<u16>(39 - i));
        for (int i = 0; i < 11; ++i) expected.push_back(static_cast<u16>(39 - rise));
        for (u16 i = 1; i <= rise; ++i) expected.push_back(static_cast<u16>(39 - rise + i));
        for (int i = 0; i < 11; ++i) expected.push_back(39);
        EXPECT_EQ(tops, expected);
        EXPECT_EQ(f.height, 0);
        EXPECT_EQ(GetMapTile(x, 39), 555) << "the middle cell is never written";
        for (u16 row = 30; row < 40; ++row) {
            SetMapTile(0, 9, row);
            SetMapTile(0, 11, row);
        }
    }
}

TEST_F(WorldObjectsTest, FountainCarriesUpThenDownAndItsWaterHurts) {
    AddFountain(2, 10, 40);  // top at (9, 39)
    playerX = 9;
    playerY = 38;
    MoveFountains();
    EXPECT_EQ(carries_, (std::vector<Carry>{{9, 11, 0, 1}}));
    kit.ActorSprite(SPRITE_FOUNTAIN, 1, 1, 4);
    kit.InstallSprites();
    kit.ClearTraces();
    StepFrameCounters();
    DrawFountains();  // height 1: the top and two segments
    EXPECT_EQ(fastcount, 1);
    EXPECT_EQ(slowcount, 1);
    const std::vector<DrawCall> expected = {
        {SPRITE_FOUNTAIN, 1, 9, 39, 0}, {SPRITE_FOUNTAIN, 3, 10, 39, 0}, {SPRITE_FOUNTAIN, 3, 10, 40, 0}};
    EXPECT_EQ(kit.DrawsOf(SPRITE_FOUNTAIN), expected);

    // Each water segment (1 x 1 at column 10, rows 39 and 40) hurts a live
    // player whose box overlaps it.
    struct Place {
        const char* what;
        u16 x, y, dead;
        int hurts;
    };
    hurtPlayerTrace = CountHurt;
    for (const Place& c : {Place{"feet on the top", 9, 37, 0, 0}, Place{"feet in the first segment", 9, 39, 0, 1},
                           Place{"over both segments", 9, 40, 0, 2}, Place{"east column on the water", 8, 40, 0, 2},
                           Place{"just west of it", 7, 40, 0, 0}, Place{"west column on the water", 10, 40, 0, 2},
                           Place{"just east of it", 11, 40, 0, 0}, Place{"dead, over both", 9, 40, 1, 0}}) {
        SCOPED_TRACE(c.what);
        ClearSeamRecorders();
        playerX = c.x;
        playerY = c.y;
        playerDeadTime = c.dead;
        playerHealth = 5;
        DrawFountains();
        EXPECT_EQ(hurts, c.hurts);
    }
    hurtPlayerTrace = nullptr;
    playerDeadTime = 0;

    // Four more rows up, the rest, then five rows down: sinking, it carries
    // the player south.
    playerX = 9;
    playerY = 37;
    carries_.clear();
    for (int frame = 0; frame < 20; ++frame) MoveFountains();
    std::vector<Carry> expectedCarries(4, Carry{9, 11, 0, 1});
    expectedCarries.insert(expectedCarries.end(), 5, Carry{9, 11, 0, 5});
    EXPECT_EQ(carries_, expectedCarries);
    EXPECT_EQ(fountains[0].y, 39);
    EXPECT_EQ(playerY, 38) << "carried back down with the top";
}

// Lamp at (10, 4) with the view at (0, 0): screen tile (11, 5) and below.
TEST_F(WorldObjectsTest, BeamBrightensDownToTheFirstFloor) {
    struct Case {
        u16 floorDepth;  // 0: none
        u16 lit;         // rows lit below the lamp
    };
    const u16 reach = episode::settings.lightBeamRows;
    for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{5, 4}, Case{0, reach}, Case{static_cast<u16>(reach + 1), reach}}) {
        SCOPED_TRACE(c.floorDepth);
        ResetWorldObjectGlobals();
        lightens_.clear();
        for (u16 r = 0; r < 40; ++r) SetMapTile(0, 10, r);
        if (c.floorDepth != 0) SetMapTile(80, 10, static_cast<u16>(4 + c.floorDepth));
        AddLight(1, 10, 4);
        DrawLights();
        std::vector<Lighten> expected = {{1, 11, 5}};
        for (u16 r = 1; r <= c.lit; ++r) expected.emplace_back(1, 11, 5 + r);
        EXPECT_EQ(lightens_, expected);
    }
}

// Lamps on the last rows of the 16-bit range, in column 70 (east of the
// 64-wide map, so no floor under them): the beam ends at row 65535, as the
// view over the last 18 rows shows, and nothing of it wraps to the top rows.
// A beam that wrapped would circle the rows for ever: the drawing is stopped
// once it has lit more cells than any beam holds, and the test fails.
TEST_F(WorldObjectsTest, BeamOnTheLastRowsEndsAtRow65535) {
    const u16 reach = episode::settings.lightBeamRows;
    auto drawLightsBounded = [&] {
        lightenLimit = 4u * (reach + 1u);
        try {
            DrawLights();
        } catch (const BeamRanOn&) {
            ADD_FAILURE() << "DrawLights lit more than " << lightenLimit << " cells: the beam ran past row 65535";
        }
        lightenLimit = SIZE_MAX;
    };
    for (u16 below : {u16{0}, u16{4}, reach, static_cast<u16>(reach + 1)}) {
        SCOPED_TRACE(below);  // rows between the lamp and row 65535
        const u16 lampY = static_cast<u16>(65535 - below);
        ResetWorldObjectGlobals();
        AddLight(1, 70, lampY);

        lightens_.clear();
        scrollX = 60;
        scrollY = 65535 - 17;
        drawLightsBounded();
        const u16 sy = static_cast<u16>(lampY - scrollY + 1);
        std::vector<Lighten> expected = {{1, 11, sy}};
        for (u16 r = 1; r <= std::min(below, reach); ++r) expected.emplace_back(1, 11, sy + r);
        EXPECT_EQ(lightens_, expected);

        lightens_.clear();
        scrollY = 0;
        drawLightsBounded();
        EXPECT_TRUE(lightens_.empty()) << "the view over the top rows stays dark";
    }
}

TEST_F(WorldObjectsTest, LampSidesAndCellsOutOfViewAndTheSwitch) {
    AddLight(0, 2, 1);
    AddLight(2, 5, 1);
    for (u16 x : {2, 5}) SetMapTile(80, x, 3);  // floors two rows down
    DrawLights();
    EXPECT_EQ(lightens_, (std::vector<Lighten>{{0, 3, 2}, {1, 3, 3}, {2, 6, 2}, {1, 6, 3}}));

    // The view below the lamps: the lamp is out of view, the beam's cells in view still light.
    lightens_.clear();
    ResetWorldObjectGlobals();
    AddLight(1, 20, 10);
    scrollY = 12;
    scrollX = 5;
    DrawLights();
    std::vector<Lighten> expected;
    for (u16 r = 12; r <= 10 + episode::settings.lightBeamRows; ++r) expected.emplace_back(1, 16, r - 12 + 1);
    EXPECT_EQ(lightens_, expected) << "the lamp's row 10 and row 11 lie above the view";

    lightens_.clear();
    areLightsActive = 0;
    DrawLights();
    EXPECT_TRUE(lightens_.empty());
}

TEST_F(WorldObjectsTest, IceSparkleDrawsThreeTimesEveryFrameAndStartsOnIce) {
    SetMapTile(88, 7, 3);  // ice at (7, 3); view at (0, 0)
    // rx = 7 (45 mod 38), ry = 3 (21 mod 18): odd third draw starts one; even does not.
    Script({45, 21, 1, 45, 21, 2, 0, 0, 1});
    DrawIceSparkle();
    DrawIceSparkle();
    DrawIceSparkle();  // (0, 0) holds no ice
    EXPECT_EQ(scriptAt, 9u);
    EXPECT_EQ(decorations[0].alive != 0, true);
    EXPECT_EQ(decorations[0].sprite, SPRITE_ICE_SPARKLE);
    EXPECT_EQ(decorations[0].numFrames, 5);
    EXPECT_EQ(decorations[0].x, 7);
    EXPECT_EQ(decorations[0].y, 3);
    EXPECT_EQ(decorations[0].numTimes, 1);
    EXPECT_EQ(decorations[1].alive, 0);
}

TEST_F(WorldObjectsTest, RainStartsOnlyOverAnEmptySecondViewRow) {
    hasRain = MAP_FLAG_RAIN;
    scrollX = 4;
    scrollY = 2;
    SetMapTile(8, 10, 3);  // an invisible marker: not value 0
    Script({6, 0, 0, 7, 0, 0});  // rx 10, then 11
    DrawRain(DrawIceSparkle());
    DrawRain(DrawIceSparkle());
    EXPECT_EQ(decorations[0].sprite, SPRITE_RAIN);
    EXPECT_EQ(decorations[0].x, 11);
    EXPECT_EQ(decorations[0].y, 3);
    EXPECT_EQ(decorations[0].dir, 6);
    EXPECT_EQ(decorations[0].numTimes, 20);
    EXPECT_EQ(decorations[1].alive, 0);

    hasRain = 0;
    Script({7, 0, 0});
    DrawRain(DrawIceSparkle());
    EXPECT_EQ(decorations[1].alive, 0);
}

TEST_F(WorldObjectsTest, LightningStrikesAtOrBelow1499) {
    paletteAnimationNum = 1;
    Script({1500, 1499, 32767});
    for (int frame = 0; frame < 5; ++frame) AnimatePalette();
    EXPECT_EQ(registerFive_, (std::vector<u8>{0x00, 0x17, 0x07, 0x10, 0x00}));
    EXPECT_EQ(scriptAt, 3u) << "no draw during the flash";
    EXPECT_EQ(kit.sounds(), (std::vector<u16>{SOUND_THUNDER}));
}

TEST_F(WorldObjectsTest, ColourCyclesStartAtTheirSecondEntryAndWrap) {
    struct Case {
        u8 mode;
        std::vector<u8> values;  // the first values written
    };
    const Case cases[] = {
        {2, {4, 20, 20, 22, 22, 23, 23, 22, 22, 20, 20, 4, 4}},
        {3, {0, 4, 4, 20, 4, 4, 0, 0, 2, 2, 18, 2, 2, 0, 0, 1, 1, 17, 1, 1, 0, 0}},
        {4, {0, 16, 7, 23, 7, 16, 0, 0, 16}},
        {5, {23, 23, 23, 23, 23, 4, 21, 23, 23}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        registerFive_.clear();
        paletteStepCount = 0;
        paletteAnimationNum = c.mode;
        for (std::size_t i = 0; i < c.values.size(); ++i) AnimatePalette();
        EXPECT_EQ(registerFive_, c.values);
    }
    registerFive_.clear();
    for (u8 mode : {0, 6, 7}) {
        paletteAnimationNum = mode;
        AnimatePalette();
    }
    EXPECT_TRUE(registerFive_.empty());
}

TEST_F(WorldObjectsTest, TablesHoldElevenPlatformsElevenFountains199Lights) {
    for (u16 i = 0; i < 11; ++i) {
        EXPECT_TRUE(AddPlatform(i, 1));
        EXPECT_TRUE(AddFountain(2, i, 1));
    }
    EXPECT_FALSE(AddPlatform(20, 1));
    EXPECT_FALSE(AddFountain(2, 20, 1));
    for (u16 i = 0; i < 199; ++i) EXPECT_TRUE(AddLight(1, i, 1));
    EXPECT_FALSE(AddLight(1, 0, 2));
    EXPECT_EQ(numPlatforms, 11);
    EXPECT_EQ(numFountains, 11);
    EXPECT_EQ(numLights, 199);
}

}  // namespace

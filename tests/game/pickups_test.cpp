// Pickups, switches, doors, exits, hint globes and bubbles on small kit
// maps: foot switches pressed by explosions, doors and their head switch,
// prize animation and sparkle, barrels hit by explosions, the exit lines,
// plant and monster, hint globes and the lifetimes of bubbles and numbers.
#include "game/gameplay/pickups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/engine/buffers.h"
#include "game/engine/draw.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/random.h"
#include "game/engine/status_bar.h"
#include "game/frontend/hints.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "tests/support/gameplay/gameplay_kit.h"

namespace {

int Count(const std::vector<u16>& v, u16 n) { return static_cast<int>(std::count(v.begin(), v.end(), n)); }

std::vector<u16>* hintCalls = nullptr;
void TraceHint(i16 message) { hintCalls->push_back(message); }
std::vector<u16>* cliffhangerCalls = nullptr;
void TraceCliffhanger(u16 message) { cliffhangerCalls->push_back(message); }

const std::vector<u16> kTop = {15752, 15760, 15768, 15776};
const std::vector<u16> kFirstPressRow = {15720, 15728, 15736, 15744};
const std::vector<u16> kLaterPressRow = {15784, 15792, 15800, 15808};

// Sprite sizes (height x width) of the actors and effects met here.
class PickupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit.ActorSprite(0, 1, 1);         // barrel: smaller than the basket
        kit.ActorSprite(1, 1, 1, 4);      // star
        kit.ActorSprite(7, 1, 2, 2);      // head switch
        kit.ActorSprite(11, 5, 2);        // doors
        kit.ActorSprite(12, 5, 2);
        kit.ActorSprite(23, 1, 1, 8);     // sparkle
        kit.ActorSprite(26, 2, 2, 4);     // explosion
        kit.ActorSprite(29, 3, 3);        // basket
        kit.ActorSprite(30, 1, 1, 4);     // shards
        kit.ActorSprite(185, 1, 1, 4);
        kit.ActorSprite(60, 1, 4);        // foot switch
        kit.ActorSprite(105, 2, 3, 5);    // pipe end
        kit.ActorSprite(125, 2, 2, 7);    // hint globe
        kit.ActorSprite(149, 3, 6, 5);    // exit monster
        kit.ActorSprite(150, 1, 1);
        kit.ActorSprite(164, 1, 1);
        kit.ActorSprite(250, 1, 1);
        kit.ActorSprite(265, 1, 1);
        for (u16 s = 177; s <= 184; ++s) kit.ActorSprite(s, 1, 2, 2);
        kit.ActorSprite(186, 3, 5, 9);    // exit plant
        kit.ActorSprite(194, 1, 1, 2);
        kit.ActorSprite(201, 5, 5, 3);    // invincibility bubble
        kit.ActorSprite(202, 1, 1, 4);
        kit.ActorSprite(235, 2, 4);
        kit.ActorSprite(244, 2, 4);
        kit.ActorSprite(246, 2, 4);
        kit.InstallSprites();
        kit.Map(std::vector<std::string>(40, std::string(64, '.')), {}, 64);
        hintCalls = &hints_;
        cliffhangerCalls = &cliffhangers_;
        showHintGlobeMessageTrace = TraceHint;
        showE1CliffhangerMessageTrace = TraceCliffhanger;
        randScript.clear();
        randAt = 0;
        // The player far from everything unless a test places it.
        playerX = 1000;
        playerY = 1000;
    }
    void TearDown() override {
        hintCalls = nullptr;
        cliffhangerCalls = nullptr;
        randScript.clear();
        // The kit resets the traces, the generator and every game module.
    }
    static std::vector<u16> Row(u16 x, u16 y, u16 n) {
        std::vector<u16> cells;
        for (u16 i = 0; i < n; ++i) cells.push_back(GetMapTile(static_cast<u16>(x + i), y));
        return cells;
    }
    void Script(std::vector<u16> values) {
        ScriptRand(std::move(values), 1);
    }
    // An explosion in pool slot 0 whose box covers (x, y), or none.
    static void ExplosionAt(u16 x, u16 y) { explosions[0] = {1, x, y}; }
    static void NoExplosion() { explosions[0] = {}; }

    GameplayKit kit;
    std::vector<u16> hints_, cliffhangers_;
};

// ---- Foot switch -----------------------------------------------------------

TEST_F(PickupsTest, FootSwitchSinksARowPerExplosionPressAndFiresOnTheFourth) {
    for (int presses = 1; presses <= 5; ++presses) {
        SCOPED_TRACE(presses);
        ResetActorGlobals();
        ClearEffectPools();
        kit.Map(std::vector<std::string>(40, std::string(64, '.')), {}, 64);
        kit.ClearTraces();
        arePlatformsActive = 1;
        u16 s = PlaceActor(59, 10, 5, true);  // the platform switch turns the platforms off
        EXPECT_EQ(arePlatformsActive, 0);
        ActFootSwitch(s);
        EXPECT_EQ(actors[s].westFree, 1);
        EXPECT_EQ(Row(10, 5, 4), kTop);
        for (int p = 0; p < presses; ++p) {
            ExplosionAt(actors[s].x, actors[s].y);
            ActFootSwitch(s);  // the explosion presses it
            NoExplosion();
            ActFootSwitch(s);  // the press is carried out
        }
        int sunk = std::min(presses, 4);
        EXPECT_EQ(actors[s].y, 5 + sunk);
        EXPECT_EQ(actors[s].data1, sunk);
        EXPECT_EQ(actors[s].data4, 0);
        EXPECT_EQ(Row(10, 5, 4), kFirstPressRow);
        for (int r = 1; r < sunk; ++r) EXPECT_EQ(Row(10, static_cast<u16>(5 + r), 4), kLaterPressRow) << r;
        EXPECT_EQ(Row(10, static_cast<u16>(5 + sunk), 4), kTop);
        EXPECT_EQ(Row(10, static_cast<u16>(6 + sunk), 4), std::vector<u16>(4, 0));
        EXPECT_EQ(Count(kit.sounds(), 15), std::min(presses, 3));
        EXPECT_EQ(Count(kit.sounds(), 16), presses >= 4 ? 1 : 0);
        EXPECT_EQ(arePlatformsActive, presses >= 4 ? 1 : 0);
    }
}

// The fourth press fires the switch's function by data5; a mystery-wall
// switch shows its bubble only the first time in the level.
TEST_F(PickupsTest, FootSwitchFunctions) {
    struct Case {
        u16 type;
        u16 platforms, lights, forceFields, wallTime, bubbles;
    };
    const Case cases[] = {
        {59, 1, 1, 1, 0, 0},
        {61, 1, 1, 1, 4, 1},
        {120, 1, 1, 1, 0, 0},
        {121, 1, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ResetActorGlobals();
        ResetPlayerGlobals();
        kit.Map(std::vector<std::string>(40, std::string(64, '.')), {}, 64);
        arePlatformsActive = areLightsActive = areForceFieldsActive = 1;
        mysteryWallTime = 0;
        playerX = 20;
        playerY = 30;
        u16 s = PlaceActor(c.type, 10, 5, true);
        if (c.type == 59) arePlatformsActive = 0;
        if (c.type == 120) areLightsActive = 0;
        ActFootSwitch(s);
        actors[s].data1 = 4;  // three presses done, the fourth pending
        actors[s].data2 = 1;
        actors[s].data4 = 1;
        ActFootSwitch(s);
        EXPECT_EQ(arePlatformsActive, c.platforms);
        EXPECT_EQ(areLightsActive, c.lights);
        EXPECT_EQ(areForceFieldsActive, c.forceFields);
        EXPECT_EQ(mysteryWallTime, c.wallTime);
        EXPECT_EQ(numActors, 1 + c.bubbles);
        if (c.bubbles != 0) {
            EXPECT_EQ(actors[1].sprite, 244);
            EXPECT_EQ(actors[1].x, 19);
            EXPECT_EQ(actors[1].y, 25);
            EXPECT_EQ(sawMysteryWallBubble, 1);
        }
    }
}

TEST_F(PickupsTest, SecondMysteryWallSwitchShowsNoBubble) {
    u16 a = PlaceActor(61, 10, 5, true), b = PlaceActor(61, 30, 5, true);
    for (u16 s : {a, b}) {
        ActFootSwitch(s);
        actors[s].data1 = 4;
        actors[s].data4 = 1;
        ActFootSwitch(s);
    }
    EXPECT_EQ(numActors, 3);  // the two switches and one bubble
    EXPECT_EQ(actors[2].sprite, 244);
    EXPECT_EQ(Count(kit.sounds(), 16), 2);
}

TEST_F(PickupsTest, FullTableSkipsTheBubbleButTheSwitchStillFires) {
    u16 s = PlaceActor(61, 10, 5, true);
    numActors = NEW_ACTOR_APPEND_LIMIT + 1;  // every slot taken, none dead
    ActFootSwitch(s);
    actors[s].data1 = 4;
    actors[s].data4 = 1;
    ActFootSwitch(s);
    EXPECT_EQ(numActors, NEW_ACTOR_APPEND_LIMIT + 1);
    EXPECT_EQ(mysteryWallTime, 4);
    EXPECT_EQ(sawMysteryWallBubble, 1);
    EXPECT_EQ(Count(kit.sounds(), 16), 1);
}

TEST_F(PickupsTest, FootSwitchFirstTickGoesOnToTheExplosionTest) {
    u16 s = PlaceActor(121, 10, 5, true);
    ExplosionAt(10, 6);  // rows 5 and 6
    ActFootSwitch(s);
    EXPECT_EQ(actors[s].westFree, 1);
    EXPECT_EQ(actors[s].data1, 1);
    EXPECT_EQ(actors[s].data2, 1);
    EXPECT_EQ(actors[s].data3, 64);
    EXPECT_EQ(actors[s].data4, 1);
    // An explosion still there after the press presses again at once.
    ActFootSwitch(s);
    EXPECT_EQ(actors[s].y, 6);
    EXPECT_EQ(actors[s].data1, 2);
    EXPECT_EQ(actors[s].data3, 0);
    EXPECT_EQ(actors[s].data4, 1);
}

TEST_F(PickupsTest, PassiveObjectsSharingTheSwitchTickDoNothing) {
    u16 s = PlaceActor(32, 10, 5, true);
    ExplosionAt(10, 5);
    Actor before = actors[s];
    ActFootSwitch(s);
    EXPECT_EQ(actors[s].westFree, before.westFree);
    EXPECT_EQ(actors[s].y, before.y);
    EXPECT_EQ(actors[s].data1, before.data1);
    EXPECT_EQ(Row(10, 5, 4), std::vector<u16>(4, 0));
}

// A switch against the map's east edge: the cells past it are dropped, not
// wrapped into the start of the next row.
TEST_F(PickupsTest, FootSwitchAtTheEastEdgeWritesOnlyInsideTheMap) {
    u16 s = PlaceActor(59, 62, 5, true);
    ActFootSwitch(s);
    actors[s].data1 = 1;
    actors[s].data3 = 64;
    actors[s].data4 = 1;
    ActFootSwitch(s);
    EXPECT_EQ(Row(62, 5, 2), (std::vector<u16>{15720, 15728}));
    EXPECT_EQ(Row(62, 6, 2), (std::vector<u16>{15752, 15760}));
    for (u16 y = 5; y <= 7; ++y) EXPECT_EQ(Row(0, y, 2), std::vector<u16>(2, 0)) << y;
}

// ---- Doors and head switches ---------------------------------------------------

TEST_F(PickupsTest, HeadSwitchRestoresThenRemovesTheDoorsOfItsColour) {
    // Distinct cells behind each door's column.
    for (u16 j = 0; j < 5; ++j) {
        SetMapTile(static_cast<u16>(100 + j), 4, static_cast<u16>(20 - j));
        SetMapTile(static_cast<u16>(200 + j), 11, static_cast<u16>(20 - j));
        SetMapTile(static_cast<u16>(300 + j), 21, static_cast<u16>(20 - j));
    }
    u16 d1 = PlaceActor(11, 3, 20, true), d2 = PlaceActor(11, 10, 20, true), other = PlaceActor(12, 20, 20, true);
    u16 sw = PlaceActor(7, 30, 10, true);
    for (u16 d : {d1, d2, other}) ActDoor(d);
    for (u16 x : {4, 11, 21}) {
        for (u16 j = 0; j < 5; ++j) EXPECT_EQ(GetMapTile(x, static_cast<u16>(20 - j)), 15816) << x << "," << j;
    }
    EXPECT_EQ(actors[d1].data1, 100);
    EXPECT_EQ(actors[d1].data5, 104);

    ActHeadSwitch(sw);  // not hit: nothing
    EXPECT_EQ(actors[sw].data1, 0);
    EXPECT_EQ(GetMapTile(4, 20), 15816);

    actors[sw].frame = 1;  // the player's head bumped it
    ActHeadSwitch(sw);
    for (u16 j = 0; j < 5; ++j) {
        EXPECT_EQ(GetMapTile(4, static_cast<u16>(20 - j)), 100 + j);
        EXPECT_EQ(GetMapTile(11, static_cast<u16>(20 - j)), 200 + j);
        EXPECT_EQ(GetMapTile(21, static_cast<u16>(20 - j)), 15816);
    }
    EXPECT_EQ(actors[d1].dead, 0);
    EXPECT_EQ(Count(kit.sounds(), 8), 0);

    ActHeadSwitch(sw);
    EXPECT_EQ(actors[d1].dead, 1);
    EXPECT_EQ(actors[d2].dead, 1);
    EXPECT_EQ(actors[other].dead, 0);
    EXPECT_EQ(Count(kit.sounds(), 8), 2);
    ASSERT_EQ(decorations[0].alive, 1);
    ASSERT_EQ(decorations[1].alive, 1);
    EXPECT_EQ(decorations[2].alive, 0);
    for (u16 k = 0; k < 2; ++k) {
        EXPECT_EQ(decorations[k].sprite, 11);
        EXPECT_EQ(decorations[k].numFrames, 1);
        EXPECT_EQ(decorations[k].y, 20);
        EXPECT_EQ(decorations[k].dir, 5);
        EXPECT_EQ(decorations[k].numTimes, 5);
    }
    EXPECT_EQ(decorations[0].x, 3);
    EXPECT_EQ(decorations[1].x, 10);

    ActHeadSwitch(sw);
    EXPECT_EQ(actors[sw].data1, 3);
    EXPECT_EQ(Count(kit.sounds(), 8), 2);

    // A second switch of the colour finds no live door: nothing changes.
    SetMapTile(999, 4, 20);
    u16 sw2 = PlaceActor(7, 40, 10, true);
    actors[sw2].frame = 1;
    for (int t = 0; t < 3; ++t) ActHeadSwitch(sw2);
    EXPECT_EQ(GetMapTile(4, 20), 999);
    EXPECT_EQ(Count(kit.sounds(), 8), 2);
    EXPECT_EQ(decorations[2].alive, 0);
}

// A door that never ticked (off screen) closed nothing and saved nothing:
// its switch leaves the map alone and still removes it.
TEST_F(PickupsTest, HeadSwitchLeavesTheCellsOfAnUntickedDoor) {
    SetMapTile(77, 4, 20);
    u16 door = PlaceActor(11, 3, 20, true), sw = PlaceActor(7, 30, 10, true);
    actors[sw].frame = 1;
    ActHeadSwitch(sw);
    EXPECT_EQ(GetMapTile(4, 20), 77);
    EXPECT_EQ(GetMapTile(4, 19), 0);
    ActHeadSwitch(sw);
    EXPECT_EQ(actors[door].dead, 1);
    EXPECT_EQ(Count(kit.sounds(), 8), 1);
}

struct DoorSightCase {
    const char* name;
    bool doorFirst;     // the door's slot below the switch's
    u16 scrollAtStep1;  // scrollX in the frame of the switch's step 1
    bool closedAfterStep1 = false;  // the door's column at the end of that frame
};

// The switch (column 30) and a door (column 50) met by the actor pass, the
// view at column 0 (the door out of it) or 20 (both in it) for the frame of
// step 1, then at 20. A door first seen after step 1 closes its column in
// the next frame before the switch's step 2; a door in a slot above the
// switch's first seen in the frame of step 1 is passed over by step 1 and
// closes its column later in that pass. Whatever the order, the door goes
// and its column holds the cells it had before.
TEST_F(PickupsTest, ADoorFirstSeenAfterTheSwitchOpensLeavesItsColumnOpen) {
    const DoorSightCase cases[] = {
        {"in view at both steps", true, 20},
        {"into view after step 1, slot below the switch's", true, 0},
        {"into view after step 1, slot above the switch's", false, 0},
        {"first in view at step 1, slot above the switch's", false, 20, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        ResetEffectGlobals();
        kit.ClearTraces();
        for (u16 j = 0; j < 5; ++j) SetMapTile(static_cast<u16>(100 + j), 51, static_cast<u16>(20 - j));
        u16 door = 0, sw = 0;
        if (c.doorFirst) {
            door = PlaceActor(11, 50, 20);
            sw = PlaceActor(7, 30, 10);
        } else {
            sw = PlaceActor(7, 30, 10);
            door = PlaceActor(11, 50, 20);
        }
        actors[sw].frame = 1;  // the player's head bumped it
        scrollY = 5;
        scrollX = c.scrollAtStep1;
        kit.ActorPass();
        ASSERT_EQ(actors[sw].data1, 1);
        EXPECT_EQ(GetMapTile(51, 20), c.closedAfterStep1 ? 15816 : 100);  // closed only behind step 1
        scrollX = 20;
        for (int frame = 2; frame <= 3; ++frame) {
            kit.ActorPass();
            for (u16 j = 0; j < 5; ++j)
                EXPECT_EQ(GetMapTile(51, static_cast<u16>(20 - j)), 100 + j) << "frame " << frame << ", cell " << j;
        }
        EXPECT_EQ(actors[sw].data1, 3);
        EXPECT_EQ(actors[door].dead, 1);
        EXPECT_EQ(Count(kit.sounds(), 8), 1);
    }
}

// A door near the top row: the cells above row 0 are dropped and read 0.
TEST_F(PickupsTest, DoorAtTheTopClosesOnlyCellsInsideTheMap) {
    std::vector<u16> before(mapData, mapData + MAP_CELL_COUNT);
    u16 door = PlaceActor(11, 3, 2, true);
    ActDoor(door);
    std::vector<u16> after(mapData, mapData + MAP_CELL_COUNT);
    int changed = 0;
    for (std::size_t i = 0; i < MAP_CELL_COUNT; ++i) changed += before[i] != after[i];
    EXPECT_EQ(changed, 3);
    for (u16 y = 0; y <= 2; ++y) EXPECT_EQ(GetMapTile(4, y), 15816);
    EXPECT_EQ(actors[door].data4, 0);
    EXPECT_EQ(actors[door].data5, 0);
    ActDoor(door);  // the second tick does nothing
    EXPECT_EQ(GetMapTile(4, 2), 15816);
}

// ---- Prizes ------------------------------------------------------------------------

TEST_F(PickupsTest, PrizeFramesByHalfSpeedAndFrameCount) {
    struct Case {
        u16 d4, d5;
        std::vector<u16> frames;
    };
    const Case cases[] = {
        {0, 4, {1, 2, 3, 0, 1, 2}},
        {0, 2, {1, 0, 1, 0}},
        {1, 6, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 0, 0, 1}},
        {1, 2, {1, 1, 0, 0, 1}},
        {0, 1, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "d4 " << c.d4 << " d5 " << c.d5);
        ResetActorGlobals();
        u16 p = PlaceActor(1, 10, 10, true);
        actors[p].sprite = 202;  // no sparkle
        actors[p].data4 = c.d4;
        actors[p].data5 = c.d5;
        std::vector<u16> frames;
        for (std::size_t t = 0; t < c.frames.size(); ++t) {
            ActPrize(p);
            frames.push_back(actors[p].frame);
        }
        EXPECT_EQ(frames, c.frames);
    }
}

TEST_F(PickupsTest, PrizeWithData1IsDrawnFlipped) {
    for (u16 d1 : {0, 2}) {
        ResetActorGlobals();
        u16 p = PlaceActor(28, 10, 10, true);
        actors[p].data1 = d1;
        nextDrawMode = DRAW_MODE_NORMAL;
        ActPrize(p);
        EXPECT_EQ(nextDrawMode, d1 != 0 ? DRAW_MODE_FLIPPED : DRAW_MODE_NORMAL);
    }
}

TEST_F(PickupsTest, PrizeSparkle) {
    struct Case {
        const char* name;
        u16 type, sprite, d1, d2, d4;
        std::vector<u16> script;
        std::size_t draws;  // values taken from the generator
        bool sparkle;
        u16 dx, dy;
    };
    const Case cases[] = {
        {"no luck", 194, 194, 3, 2, 0, {1}, 1, false, 0, 0},
        {"32 is no luck: six low bits are tested", 194, 194, 3, 2, 0, {32}, 1, false, 0, 0},
        {"a sparkle", 194, 194, 3, 2, 0, {64, 5, 7}, 3, true, 1, 1},
        {"second value is the row", 194, 194, 3, 2, 0, {0, 1, 5}, 3, true, 2, 1},
        {"sprite 202", 194, 202, 3, 2, 0, {0, 5, 7}, 0, false, 0, 0},
        {"half speed", 194, 194, 3, 2, 1, {0, 5, 7}, 0, false, 0, 0},
        {"zero width", 194, 194, 0, 2, 0, {0, 5, 7}, 3, false, 0, 0},
        {"zero height", 194, 194, 3, 0, 0, {0, 5, 7}, 3, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        ClearEffectPools();
        u16 p = PlaceActor(c.type, 10, 12, true);
        actors[p].sprite = c.sprite;
        actors[p].data1 = c.d1;
        actors[p].data2 = c.d2;
        actors[p].data4 = c.d4;
        Script(c.script);
        ActPrize(p);
        EXPECT_EQ(randAt, c.draws);
        EXPECT_EQ(decorations[0].alive, c.sparkle ? 1 : 0);
        if (c.sparkle) {
            EXPECT_EQ(decorations[0].sprite, 23);
            EXPECT_EQ(decorations[0].numFrames, 8);
            EXPECT_EQ(decorations[0].x, 10 + c.dx);
            EXPECT_EQ(decorations[0].y, 12 + c.dy);
            EXPECT_EQ(decorations[0].dir, 0);
            EXPECT_EQ(decorations[0].numTimes, 1);
        }
    }
}

// ---- Barrels -----------------------------------------------------------------------

// A barrel (sprite 0, one cell) is tested with the basket's 3 x 3 box: an
// explosion that reaches only that box breaks it.
TEST_F(PickupsTest, BarrelHitByAnExplosion) {
    for (bool blast : {false, true}) {
        SCOPED_TRACE(blast);
        ResetActorGlobals();
        ClearEffectPools();
        numBarrels = 0;
        gameScore = 0;
        u16 b = PlaceActor(31, 10, 12, true);
        PlaceActor(31, 40, 12, true);  // not the last barrel
        if (blast) explosions[0] = {1, 12, 10};  // covers columns 12-13, rows 9-10
        ASSERT_EQ(blast, IsNearExplosion(29, 0, 10, 12) != 0);
        ASSERT_EQ(IsNearExplosion(0, 0, 10, 12), 0);
        ActBarrel(b);
        EXPECT_EQ(gameScore, blast ? 1600u : 0u);
        EXPECT_EQ(numBarrels, blast ? 1 : 2);
        EXPECT_EQ(spawners[0].actorType, blast ? 32 : 0);
        EXPECT_EQ(shards[3].age, blast ? 1 : 0);
        EXPECT_EQ(numActors, 2);
        // The score number takes the broken barrel's slot.
        EXPECT_EQ(actors[b].dead, 0);
        EXPECT_EQ(actors[b].sprite, blast ? 181 : 0);
        EXPECT_EQ(actors[b].x, 10);
        EXPECT_EQ(actors[b].y, 12);
    }
}

// Breaking the last barrel gives the bonus bubble, which takes the barrel's
// freed slot; the score number still comes at the barrel's place.
TEST_F(PickupsTest, LastBarrelsBubbleTakesItsSlotAndTheNumberKeepsItsPlace) {
    playerX = 30;
    playerY = 20;
    u16 b = PlaceActor(29, 10, 12, true);
    ASSERT_EQ(numBarrels, 1);
    explosions[0] = {1, 10, 12};
    ActBarrel(b);
    EXPECT_EQ(actors[b].dead, 0);
    EXPECT_EQ(actors[b].sprite, 246);
    EXPECT_EQ(actors[b].x, 29);
    EXPECT_EQ(actors[b].y, 15);
    ASSERT_EQ(numActors, 2);
    EXPECT_EQ(actors[1].sprite, 181);
    EXPECT_EQ(actors[1].x, 10);
    EXPECT_EQ(actors[1].y, 12);
    EXPECT_EQ(gameScore, 1600u);
}

// Full pools and a full table skip only what they cannot hold.
TEST_F(PickupsTest, FullPoolsAndTableSkipOnlyTheNewcomers) {
    for (u16 k = 0; k < MAX_DECORATIONS; ++k) decorations[k] = {1, 23, 8, 1, 1, 0, 0};
    u16 door = PlaceActor(11, 3, 20, true), sw = PlaceActor(7, 30, 10, true);
    ActDoor(door);
    actors[sw].frame = 1;
    ActHeadSwitch(sw);
    ActHeadSwitch(sw);
    EXPECT_EQ(actors[door].dead, 1);
    EXPECT_EQ(Count(kit.sounds(), 8), 1);
    for (u16 k = 0; k < MAX_DECORATIONS; ++k) EXPECT_EQ(decorations[k].sprite, 23);

    // The last barrel: its bonus bubble takes its slot, the table is full
    // for the score number, and the points still count.
    playerX = 30;
    playerY = 20;
    u16 b = PlaceActor(29, 10, 12, true);
    numActors = NEW_ACTOR_APPEND_LIMIT + 1;
    explosions[0] = {1, 10, 12};
    ActBarrel(b);
    EXPECT_EQ(actors[b].sprite, 246);
    EXPECT_EQ(numActors, NEW_ACTOR_APPEND_LIMIT + 1);
    for (u16 i = 0; i < numActors; ++i) EXPECT_NE(actors[i].sprite, 181) << i;
    EXPECT_EQ(gameScore, 1600u);
}

// ---- Exits ---------------------------------------------------------------------------

TEST_F(PickupsTest, ExitLinesByPlayerPosition) {
    struct Case {
        u16 type, x, y, playerX, playerY;
        u16 winLevel, winGame;
    };
    const Case cases[] = {
        {150, 20, 10, 16, 10, 0, 0},   // x = playerX + 4
        {150, 20, 10, 17, 10, 1, 0},   // x = playerX + 3
        {150, 20, 10, 30, 0, 1, 0},
        {250, 20, 10, 0, 9, 0, 0},     // above its row
        {250, 20, 10, 0, 10, 1, 0},
        {250, 20, 10, 0, 12, 1, 0},
        {265, 20, 10, 0, 14, 0, 0},    // built at row 13
        {265, 20, 10, 0, 13, 0, 1},
        {265, 20, 10, 0, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " player " << c.playerX << "," << c.playerY);
        ResetActorGlobals();
        winLevel = winGame = 0;
        playerX = c.playerX;
        playerY = c.playerY;
        u16 a = PlaceActor(c.type, c.x, c.y, true);
        nextDrawMode = DRAW_MODE_NORMAL;
        actors[a].tick(a);
        EXPECT_EQ(nextDrawMode, DRAW_MODE_HIDDEN);
        EXPECT_EQ(winLevel, c.winLevel);
        EXPECT_EQ(winGame, c.winGame);
    }
}

TEST_F(PickupsTest, ExitPlantWaitsChewsSwallowsAndResetsOffScreen) {
    u16 p = PlaceActor(186, 10, 12, true);
    std::vector<u16> frames, chews;
    for (int t = 0; t < 34; ++t) {
        kit.ClearTraces();
        ActExitPlant(p);
        frames.push_back(actors[p].frame);
        for (const DrawCall& d : kit.DrawsOf(186)) {
            EXPECT_EQ(d.x, 12);
            EXPECT_EQ(d.y, 9);
            chews.push_back(d.frame);
        }
        if (t < 29) {
            EXPECT_TRUE(kit.draws().empty()) << t;
        }
    }
    for (int t = 0; t < 29; ++t) EXPECT_EQ(frames[t], 1) << t;
    for (int t = 29; t < 34; ++t) EXPECT_EQ(frames[t], 0) << t;
    EXPECT_EQ(chews, (std::vector<u16>{5, 6, 7, 8, 5}));

    // The plant catches the player (player contact) and swallows for 16 ticks.
    actors[p].data5 = 1;
    actors[p].frame = 1;
    frames.clear();
    for (int t = 0; t < 16; ++t) {
        EXPECT_EQ(winLevel, 0) << t;
        kit.ClearTraces();
        ActExitPlant(p);
        EXPECT_TRUE(kit.draws().empty());
        frames.push_back(actors[p].frame);
    }
    EXPECT_EQ(frames, (std::vector<u16>{1, 1, 1, 1, 1, 1, 1, 2, 3, 4, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(winLevel, 1);
    EXPECT_EQ(actors[p].data5, 16);

    scrollX = 40;  // the plant leaves the view
    ActExitPlant(p);
    EXPECT_EQ(actors[p].data3, 30);
    EXPECT_EQ(actors[p].data5, 0);
    EXPECT_EQ(actors[p].frame, 1);
}

TEST_F(PickupsTest, ExitMonsterOpensAfterTenTicksAndRaisesItsJaw) {
    u16 m = PlaceActor(149, 20, 12, true);
    ASSERT_EQ(actors[m].x, 16);
    std::vector<u16> jawYs;
    for (int t = 1; t <= 14; ++t) {
        kit.ClearTraces();
        nextDrawMode = DRAW_MODE_NORMAL;
        ActExitMonsterWest(m);
        EXPECT_EQ(nextDrawMode, DRAW_MODE_HIDDEN);
        std::vector<DrawCall> d = kit.DrawsOf(149);
        ASSERT_GE(d.size(), 2u);
        DrawCall body = d[d.size() - 2], jaw = d.back();
        EXPECT_EQ(body, (DrawCall{149, 1, 16, 12, DRAW_MODE_NORMAL}));
        EXPECT_EQ(jaw.frame, 0);
        jawYs.push_back(jaw.y);
        EXPECT_EQ(d.size(), t >= 10 ? 3u : 2u) << t;  // the tongue
        if (t == 11) {
            EXPECT_EQ(d[0], (DrawCall{149, 3, 20, 9, DRAW_MODE_NORMAL}));
        }
        EXPECT_EQ(Count(kit.sounds(), 38), t == 10 ? 1 : 0) << t;
    }
    EXPECT_EQ(jawYs, (std::vector<u16>{11, 11, 11, 11, 11, 11, 11, 11, 11, 9, 8, 7, 7, 7}));
    EXPECT_EQ(actors[m].frame, 1);
    EXPECT_EQ(actors[m].data2, 11);

    scrollX = 40;  // off screen: the mouth closes and the delay restarts
    ActExitMonsterWest(m);
    EXPECT_EQ(actors[m].data1, 0);
    EXPECT_EQ(actors[m].data2, 0);
    EXPECT_EQ(actors[m].frame, 0);
    EXPECT_EQ(actors[m].data5, 0);
}

TEST_F(PickupsTest, EpisodeEndMarkerCallsItsMessageOnceInRange) {
    u16 e = PlaceActor(165, 20, 10, true);
    for (u16 py : {5, 9, 15}) {
        playerY = py;
        ActEpisode1End(e);
    }
    EXPECT_TRUE(cliffhangers_.empty());
    playerY = 14;  // the marker's row is playerY - 4
    ActEpisode1End(e);
    playerY = 10;
    ActEpisode1End(e);
    EXPECT_EQ(cliffhangers_, std::vector<u16>{165});
    EXPECT_EQ(actors[e].data2, 1);
}

// A marker on row 10 against the player's rows playerY - 4 .. playerY: each
// type passes its own number while the row lies within them, nothing when
// the row is just above the player's head or just below its feet.
TEST_F(PickupsTest, EpisodeEndMarkerFiresOnlyWithinThePlayersRows) {
    struct Case {
        u16 playerY;
        bool fires;
    };
    const Case cases[] = {{9, false}, {10, true}, {12, true}, {14, true}, {15, false}};
    for (u16 type : {164, 165, 166}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", playerY " << c.playerY);
            ResetActorGlobals();
            cliffhangers_.clear();
            u16 e = PlaceActor(type, 20, 10, true);
            playerY = c.playerY;
            nextDrawMode = DRAW_MODE_NORMAL;
            ActEpisode1End(e);
            EXPECT_EQ(nextDrawMode, DRAW_MODE_HIDDEN);
            EXPECT_EQ(cliffhangers_, c.fires ? std::vector<u16>{type} : std::vector<u16>{});
            EXPECT_EQ(actors[e].data2, c.fires ? 1 : 0);
        }
    }
}

// ---- Pipes -----------------------------------------------------------------------------

TEST_F(PickupsTest, PipeEntranceAnimatesAndTheExitStaysStill) {
    u16 exit = PlaceActor(104, 10, 10, true), entrance = PlaceActor(105, 20, 10, true);
    std::vector<u16> frames, mouths;
    for (int t = 0; t < 5; ++t) {
        ActPipeEnd(exit);
        ActPipeEnd(entrance);
        frames.push_back(actors[entrance].frame);
    }
    for (const DrawCall& d : kit.draws()) {
        EXPECT_EQ(d.sprite, 105);
        EXPECT_EQ(d.x, 19);
        EXPECT_EQ(d.y, 15);
        mouths.push_back(d.frame);
    }
    EXPECT_EQ(frames, (std::vector<u16>{4, 0, 4, 0, 4}));
    EXPECT_EQ(mouths, (std::vector<u16>{1, 2, 3, 1, 2}));
    EXPECT_EQ(actors[exit].frame, 0);
    nextDrawMode = DRAW_MODE_NORMAL;
    ActPipeCorner(PlaceActor(70, 5, 5, true));
    EXPECT_EQ(nextDrawMode, DRAW_MODE_HIDDEN);
}

// ---- Hint globes -------------------------------------------------------------------------

TEST_F(PickupsTest, HintGlobeDrawsOrbAndStandAndIgnoresAFarPlayer) {
    u16 g = PlaceActor(207, 10, 12, true);
    std::vector<u16> orbs, stands;
    for (int t = 0; t < 8; ++t) {
        kit.ClearTraces();
        nextDrawMode = DRAW_MODE_NORMAL;
        ActHintGlobe(g);
        EXPECT_EQ(nextDrawMode, DRAW_MODE_HIDDEN);
        ASSERT_EQ(kit.draws().size(), 2u);
        EXPECT_EQ(kit.draws()[0].y, 10);
        EXPECT_EQ(kit.draws()[1].y, 12);
        orbs.push_back(kit.draws()[0].frame);
        stands.push_back(kit.draws()[1].frame);
    }
    EXPECT_EQ(orbs, (std::vector<u16>{4, 4, 5, 5, 6, 6, 5, 5}));
    EXPECT_EQ(stands, (std::vector<u16>{1, 2, 3, 1, 2, 3, 1, 2}));
    EXPECT_EQ(isPlayerNearHintGlobe, 0);
    EXPECT_EQ(sawAutoHintGlobe, 0);
    EXPECT_TRUE(hints_.empty());
}

// Touching the orb: north reads the hint unless on the scooter; outside
// demos the first globe of the level shows its hint by itself.
TEST_F(PickupsTest, HintGlobeTouchedTable) {
    for (u8 north : {0, 1}) {
        for (u16 scooter : {0, 1}) {
            for (u8 demo : {DEMO_STATE_NONE, DEMO_STATE_RECORD, DEMO_STATE_PLAY}) {
                for (u16 saw : {0, 1}) {
                    SCOPED_TRACE(testing::Message() << "north " << int(north) << " scooter " << scooter << " demo "
                                                    << int(demo) << " saw " << saw);
                    ResetActorGlobals();
                    kit.ClearTraces();
                    hints_.clear();
                    u16 g = PlaceActor(209, 10, 12, true);
                    cmdNorth = north;
                    scooterMounted = scooter;
                    demoState = demo;
                    sawAutoHintGlobe = saw;
                    isPlayerNearHintGlobe = 0;
                    HintGlobeTouched(g);
                    bool shown = (north != 0 && scooter == 0) || (demo == DEMO_STATE_NONE && saw == 0);
                    EXPECT_EQ(hints_, shown ? std::vector<u16>{6} : std::vector<u16>{});
                    EXPECT_EQ(kit.sounds(), shown ? std::vector<u16>{30} : std::vector<u16>{});
                    EXPECT_EQ(isPlayerNearHintGlobe, 1);
                    EXPECT_EQ(sawAutoHintGlobe, 1);
                }
            }
        }
    }
}

// ---- Bubbles and numbers -------------------------------------------------------------------

TEST_F(PickupsTest, InvincibilityBubbleLasts239FramesAndBlinksFrom201) {
    playerX = 10;
    playerY = 12;
    u16 b = PlaceActor(201, 9, 13, true);
    std::vector<int> shownAt;
    for (int t = 1; t <= 240; ++t) {
        kit.ClearTraces();
        kit.ActorPass();
        std::vector<DrawCall> d = kit.DrawsOf(201);
        if (t < 240) {
            EXPECT_EQ(isPlayerInvincible, 1) << t;
            EXPECT_EQ(actors[b].dead, 0) << t;
            bool blinkedOut = t > 200 && (t & 1);
            ASSERT_EQ(d.size(), blinkedOut ? 0u : 1u) << t;
            if (!d.empty()) {
                EXPECT_EQ(d[0].frame, (std::vector<u16>{0, 1, 2, 1})[t & 3]) << t;
                EXPECT_EQ(d[0].x, t == 101 ? 13 : 9) << t;
                EXPECT_EQ(d[0].y, t == 101 ? 16 : 13) << t;
            }
        } else {
            EXPECT_TRUE(d.empty());
        }
        if (t == 100) {
            playerX = 14;  // the bubble follows the player
            playerY = 15;
        }
        if (t == 101) {
            playerX = 10;
            playerY = 12;
        }
    }
    EXPECT_EQ(isPlayerInvincible, 0);
    EXPECT_EQ(actors[b].dead, 1);
}

// (The later bubble sits in the lower slot here, so it is ticked first.)
TEST_F(PickupsTest, FirstInvincibilityBubbleToEndClearsTheFlag) {
    playerX = 10;
    playerY = 12;
    u16 b = PlaceActor(201, 9, 13, true), a = PlaceActor(201, 9, 13, true);
    for (int t = 0; t < 100; ++t) ActInvincibilityBubble(a);
    for (int t = 0; t < 140; ++t) {
        ActInvincibilityBubble(b);
        ActInvincibilityBubble(a);
    }
    EXPECT_EQ(actors[a].dead, 1);
    EXPECT_EQ(actors[b].dead, 0);
    EXPECT_EQ(isPlayerInvincible, 0);
    ActInvincibilityBubble(b);
    EXPECT_EQ(isPlayerInvincible, 1);
}

TEST_F(PickupsTest, SpeechBubblesShowNineteenFrames) {
    for (u16 type : {244, 246}) {
        SCOPED_TRACE(type);
        ResetActorGlobals();
        kit.ClearTraces();
        gameScore = 0;
        playerX = 20;
        playerY = 15;
        u16 b = PlaceActor(type, 19, 10, true);
        int frames = 0;
        for (int t = 1; t <= 25 && actors[b].dead == 0; ++t) {
            kit.ActorPass();
            ++frames;
        }
        EXPECT_EQ(frames, 20);
        EXPECT_EQ(actors[b].dead, 1);
        std::vector<DrawCall> d = kit.DrawsOf(type);
        ASSERT_EQ(d.size(), 19u);
        for (const DrawCall& c : d) EXPECT_EQ(c, (DrawCall{type, 0, 19, 10, DRAW_MODE_IN_FRONT}));
        EXPECT_EQ(kit.sounds(), std::vector<u16>{57});
        EXPECT_EQ(gameScore, type == 246 ? 50000u : 0u);
    }
}

TEST_F(PickupsTest, ScoreEffectRisesHoldsDriftsAndDiesAt100) {
    u16 e = PlaceActor(181, 20, 97, true);
    std::vector<DrawCall> d;
    for (int t = 1; t <= 100; ++t) {
        scrollY = static_cast<u16>(actors[e].y - 9);  // the view keeps it in sight
        kit.ClearTraces();
        kit.ActorPass();
        std::vector<DrawCall> now = kit.DrawsOf(181);
        ASSERT_EQ(now.size(), 1u) << t;
        EXPECT_EQ(now[0].mode, DRAW_MODE_IN_FRONT);
        EXPECT_EQ(now[0].frame, t & 1) << t;
        d.push_back(now[0]);
    }
    EXPECT_EQ(actors[e].dead, 1);
    EXPECT_EQ(d[0].y, 96);
    EXPECT_EQ(d[2].y, 94);
    EXPECT_EQ(d[30].y, 94);
    EXPECT_EQ(d[30].x, 20);
    // From the 32nd tick: one row up and xmoves sideways.
    const i32 xm[10] = {-2, -1, 0, 1, 2, 2, 1, 0, -1, -2};
    i32 x = 20;
    for (int t = 32; t <= 100; ++t) {
        x += xm[(t - 32) % 10];
        EXPECT_EQ(d[t - 1].x, x) << t;
        EXPECT_EQ(d[t - 1].y, 94 - (t - 31)) << t;
    }
    kit.ClearTraces();
    kit.ActorPass();
    EXPECT_TRUE(kit.DrawsOf(181).empty());
}

TEST_F(PickupsTest, ScoreEffectLeavingTheViewDiesButIsDrawnOnce) {
    u16 e = PlaceActor(177, 20, 1, true);  // near the top of the view
    int ticks = 0;
    while (actors[e].dead == 0 && ticks < 10) {
        kit.ClearTraces();
        kit.ActorPass();
        ++ticks;
        EXPECT_EQ(kit.DrawsOf(177).size(), 1u) << ticks;
    }
    EXPECT_EQ(ticks, 2);  // rows 0, then 65535: out of view
    EXPECT_EQ(actors[e].y, 65535);
}

}  // namespace

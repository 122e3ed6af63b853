// The bombs and the rocket on small maps: the armed bomb's fuse and its lift
// out of floors, lying bombs set off by explosions (also by a bomb thrown
// west of column 0), full pools, and the rocket's countdown, flight, flame,
// carry and burst under ceilings at every distance and under none.
#include "game/gameplay/bombs.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/level.h"
#include "game/engine/status_bar.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "game/gameplay/player_contact.h"
#include "tests/support/gameplay/gameplay_kit.h"

namespace {

constexpr u16 V_FLOOR = 80, V_SLOPE = 88, V_CEIL = 96;
const std::vector<MapLegendEntry> kLegend = {
    {'_', V_FLOOR, TILE_BLOCK_SOUTH}, {'/', V_SLOPE, TILE_SLOPED}, {'^', V_CEIL, TILE_BLOCK_NORTH}};

// Sprites: the bombs 24 (four 2 x 2 frames) and 57 (2 x 2); the rocket 188
// (5 x 3, shards 1-3 of 1 x 1, flames 4 and 5 of 2 x 1); puffs 97, sparks
// 21, the explosion 26 (4 x 6) and its decorations 23 and 98; the player.
class BombsTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit.ActorSprite(24, 2, 2, 4);
        kit.ActorSprite(57, 2, 2);
        kit.ActorFrame(188, 0, 5, 3);
        for (u16 f = 1; f <= 3; ++f) kit.ActorFrame(188, f, 1, 1);
        kit.ActorFrame(188, 4, 2, 1);
        kit.ActorFrame(188, 5, 2, 1);
        kit.ActorSprite(97, 1, 1, 6);
        kit.ActorSprite(21, 1, 1, 6);
        kit.ActorSprite(26, 4, 6, 4);
        kit.ActorSprite(23, 1, 1, 8);
        kit.ActorSprite(98, 1, 1, 6);
        kit.PlayerFrame(0, 5, 3);
        kit.InstallSprites();
    }
    // Open rows with a floor on row 15.
    void FloorMap() {
        auto rows = OpenRows(40);
        rows[15] = std::string(64, '_');
        kit.Map(rows, kLegend, 64);
    }
    GameplayKit kit;
};

// ---- The armed bomb -------------------------------------------------------------

TEST_F(BombsTest, ArmedBombFuseFlashesAndGoesOffOnTick25) {
    FloorMap();
    u16 slot = PlaceActor(24, 10, 14);
    for (int tick = 1; tick <= 24; ++tick) {
        SCOPED_TRACE("tick " + std::to_string(tick));
        kit.ClearTraces();
        kit.ActorPass();
        u16 frame = tick < 5 ? 0 : tick < 10 ? 1 : tick < 15 ? 2 : 3;
        u16 mode = tick >= 16 && tick % 2 == 0 ? DRAW_MODE_WHITE : DRAW_MODE_NORMAL;
        EXPECT_EQ(kit.DrawsOf(24), (std::vector<DrawCall>{{24, frame, 10, 14, mode}}));
        EXPECT_TRUE(LiveExplosions().empty());
        EXPECT_TRUE(LiveDecorations().empty());
        EXPECT_TRUE(kit.sounds().empty());
    }
    // Tick 25 (the pools' own steps left out): gone and not drawn, the
    // explosion at (x - 2, y + 2) and the sparks bursting from the same point.
    kit.ClearTraces();
    kit.ActorPass();
    EXPECT_NE(actors[slot].dead, 0);
    EXPECT_TRUE(kit.DrawsOf(24).empty());
    EXPECT_EQ(LiveExplosions(), (std::vector<ExplosionRecord>{{1, 8, 16}}));
    const std::vector<DecorationRecord> sparks = {{21, 6, 9, 16, 6, 2},  {21, 6, 11, 16, 4, 2}, {21, 6, 12, 14, 3, 2},
                                                  {21, 6, 11, 12, 2, 2}, {21, 6, 9, 12, 8, 2},  {21, 6, 8, 14, 7, 2}};
    EXPECT_EQ(LiveDecorations(), sparks);
    EXPECT_EQ(kit.sounds(), std::vector<u16>{10});
    // Dead: nothing more.
    kit.ClearTraces();
    kit.ActorPass();
    EXPECT_TRUE(kit.draws().empty());
    EXPECT_EQ(LiveExplosions().size(), 1u);
}

TEST_F(BombsTest, TwoArmedBombsKeepTheirOwnTimers) {
    FloorMap();
    PlaceActor(24, 10, 14);
    std::vector<int> blasts;  // frame of each new explosion
    for (int frame = 1; frame <= 35; ++frame) {
        if (frame == 4) PlaceActor(24, 12, 14);  // in the first one's blast
        kit.ClearTraces();
        kit.Step();
        for (u16 s : kit.sounds())
            if (s == 10) blasts.push_back(frame);
    }
    EXPECT_EQ(blasts, (std::vector<int>{25, 28}));
}

struct LiftCase {
    const char* name;
    u16 x;
    std::vector<std::array<int, 3>> cells;  // symbol index into "_/^", x, y
    std::vector<u16> ys;                    // y after each of five ticks
};

TEST_F(BombsTest, ArmedBombRisesOneRowATickOutOfFloors) {
    const LiftCase cases[] = {
        {"a floor three rows deep", 10, {{0, 10, 12}, {0, 11, 12}, {0, 10, 13}, {0, 11, 13}, {0, 10, 14}, {0, 11, 14}},
         {13, 12, 11, 11, 11}},
        {"a slope under its second column", 10, {{1, 11, 14}}, {13, 13, 13, 13, 13}},
        {"a floor just past its width", 10, {{0, 12, 14}}, {14, 14, 14, 14, 14}},
        {"a ceiling cell does not lift", 10, {{2, 10, 14}}, {14, 14, 14, 14, 14}},
        {"at x 65535 map column 0 is its second column", 0xFFFF, {{0, 0, 14}}, {13, 13, 13, 13, 13}},
        {"at x 65535 the row above's last cell is not read", 0xFFFF, {{0, 63, 13}}, {14, 14, 14, 14, 14}},
    };
    const u16 values[] = {V_FLOOR, V_SLOPE, V_CEIL};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        kit.Map(OpenRows(40), kLegend, 64);
        for (const auto& cell : c.cells) SetMapTile(values[cell[0]], static_cast<u16>(cell[1]), static_cast<u16>(cell[2]));
        u16 slot = PlaceActor(24, c.x, 14);
        std::vector<u16> ys;
        for (int t = 0; t < 5; ++t) {
            ActBombArmed(slot);
            ys.push_back(actors[slot].y);
        }
        EXPECT_EQ(ys, c.ys);
    }
}

TEST_F(BombsTest, ArmedBombLiftsOnItsLastTickToo) {
    kit.Map(OpenRows(40), kLegend, 64);
    SetMapTile(V_FLOOR, 10, 14);
    u16 slot = PlaceActor(24, 10, 14);
    actors[slot].frame = 3;
    actors[slot].data1 = 9;
    actors[slot].data2 = 9;
    ActBombArmed(slot);
    EXPECT_NE(actors[slot].dead, 0);
    EXPECT_EQ(actors[slot].y, 13);
    EXPECT_EQ(LiveExplosions(), (std::vector<ExplosionRecord>{{1, 8, 16}}));  // placed before the lift
}

// ---- Lying bombs ------------------------------------------------------------------

// A dropped bomb A sets off lying bombs B (later slot: the same frame) and E
// (earlier slot: the next frame), each two ticks later; B's blast sets off C,
// which does not reach D.
TEST_F(BombsTest, ExplosionsChainThroughLyingBombs) {
    FloorMap();
    u16 e = PlaceActor(57, 7, 14);
    u16 a = PlaceActor(24, 10, 14);
    u16 b = PlaceActor(57, 13, 14);
    u16 c = PlaceActor(57, 16, 14);
    u16 d = PlaceActor(57, 20, 14);
    const u16 bombs[] = {e, a, b, c, d};
    int died[5] = {0, 0, 0, 0, 0};
    std::vector<std::array<int, 3>> blasts;  // frame, x, y of each new explosion
    for (int frame = 1; frame <= 40; ++frame) {
        kit.Step();
        for (int k = 0; k < 5; ++k)
            if (died[k] == 0 && actors[bombs[k]].dead) died[k] = frame;
        for (const Explosion& x : explosions)
            if (x.age == 2) blasts.push_back({frame, x.x, x.y});  // created in this frame's actor pass
    }
    EXPECT_EQ(died[0], 28);  // E
    EXPECT_EQ(died[1], 25);  // A
    EXPECT_EQ(died[2], 27);  // B
    EXPECT_EQ(died[3], 29);  // C
    EXPECT_EQ(died[4], 0);   // D is out of reach
    const std::vector<std::array<int, 3>> expected = {{25, 8, 16}, {27, 11, 16}, {28, 5, 16}, {29, 14, 16}};
    EXPECT_EQ(blasts, expected);
}

// Thrown west from column 1 the bomb sits at x 65535, partly west of the
// map; its explosion at x 65533 still reaches a bomb at column 0 (whose own
// blast wraps to 65534) but not one at column 4.
TEST_F(BombsTest, BombThrownFromColumnOneSetsOffABombAtColumnZero) {
    // The player throws from a ledge over columns 1-3, out of reach of the
    // lying bombs (touching one would pick it up).
    auto rows = OpenRows(40);
    rows[15] = std::string(64, '_');
    rows[9].replace(1, 3, "___");
    kit.Map(rows, kLegend, 64);
    u16 zero = PlaceActor(57, 0, 14);
    u16 four = PlaceActor(57, 4, 14);
    kit.PlacePlayer(1, 8);
    kit.Step();
    playerFaceDir = DIR4_WEST;
    playerBaseFrame = PLAYER_BASE_WEST;
    playerBombs = 1;
    kit.ClearTraces();
    kit.Step({.bomb = 1});
    ASSERT_EQ(numActors, 3);
    u16 thrown = 2;
    EXPECT_EQ(actors[thrown].x, 0xFFFF);
    std::vector<std::array<int, 3>> blasts;
    int zeroDied = 0;
    for (int frame = 2; frame <= 40; ++frame) {
        kit.Step();
        for (const Explosion& x : explosions)
            if (x.age == 2) blasts.push_back({frame, x.x, x.y});
        if (zeroDied == 0 && actors[zero].dead) zeroDied = frame;
    }
    EXPECT_EQ(actors[thrown].y, 14);  // it fell onto the floor under column 0
    EXPECT_NE(actors[thrown].dead, 0);
    EXPECT_EQ(zeroDied, 28);
    EXPECT_EQ(actors[four].dead, 0);
    const std::vector<std::array<int, 3>> expected = {{25, 65533, 16}, {28, 65534, 16}};
    EXPECT_EQ(blasts, expected);
    int explosionSounds = 0;
    for (u16 s : kit.sounds()) explosionSounds += s == 10;
    EXPECT_EQ(explosionSounds, 2);
}

// Full pools skip the sparks and the explosion (and its sound); the bomb
// is gone and hidden all the same.
TEST_F(BombsTest, BombsGoOffWithFullPools) {
    FloorMap();
    for (u16 k = 0; k < MAX_DECORATIONS; ++k) NewDecoration(97, 6, 40, 5, 0, 1);
    for (u16 k = 0; k < MAX_EXPLOSIONS; ++k) NewExplosion(40, 5);
    u16 armed = PlaceActor(24, 10, 14);
    actors[armed].frame = 3;
    actors[armed].data1 = 9;
    actors[armed].data2 = 9;
    u16 lying = PlaceActor(57, 20, 14);
    actors[lying].data1 = 2;
    kit.ClearTraces();

    nextDrawMode = DRAW_MODE_NORMAL;
    ActBombArmed(armed);
    EXPECT_NE(actors[armed].dead, 0);
    EXPECT_EQ(nextDrawMode, DRAW_MODE_HIDDEN);
    ActBombIdle(lying);
    EXPECT_NE(actors[lying].dead, 0);

    EXPECT_TRUE(kit.sounds().empty());
    for (const DecorationRecord& r : LiveDecorations()) EXPECT_EQ(r[0], 97);
    for (const ExplosionRecord& r : LiveExplosions()) EXPECT_EQ(r[1], 40);
}

TEST_F(BombsTest, LyingBombWaitsForAnExplosion) {
    FloorMap();
    u16 slot = PlaceActor(57, 10, 14);
    for (int t = 0; t < 5; ++t) ActBombIdle(slot);
    EXPECT_EQ(actors[slot].data1, 0);
    NewExplosion(30, 12);  // elsewhere
    ActBombIdle(slot);
    EXPECT_EQ(actors[slot].data1, 0);
    NewExplosion(11, 12);
    ActBombIdle(slot);
    EXPECT_EQ(actors[slot].data1, 1);
    ClearEffectPools();  // the count goes on once started
    ActBombIdle(slot);
    EXPECT_EQ(actors[slot].data1, 2);
    EXPECT_EQ(actors[slot].dead, 0);
    ActBombIdle(slot);
    EXPECT_NE(actors[slot].dead, 0);
    EXPECT_EQ(LiveExplosions(), (std::vector<ExplosionRecord>{{1, 8, 16}}));
}

// ---- The rocket ---------------------------------------------------------------------

// One actor pass of the rocket: where it is, what it drew and sounded and
// what it put into the pools (which are emptied afterwards).
struct RocketTick {
    u16 y = 0;
    bool dead = false;
    std::vector<DrawCall> draws;
    std::vector<u16> sounds;
    std::vector<DecorationRecord> decorations;
    std::vector<ShardRecord> shards;
    std::vector<ExplosionRecord> explosions;
};

class RocketTest : public BombsTest {
protected:
    static constexpr u16 X = 10, Y = 16;  // the rocket's rows 12 .. 16

    // Open rows; `ceilingRow` >= 0 puts a ceiling cell there over the
    // columns first .. last.
    void RocketMap(int ceilingRow, u16 first = X, u16 last = X + 2) {
        kit.Map(OpenRows(40), kLegend, 64);
        if (ceilingRow >= 0)
            for (u16 c = first; c <= last; ++c) SetMapTile(V_CEIL, c, static_cast<u16>(ceilingRow));
    }
    // Ticks through the frame loop's actor pass until the rocket has burst
    // or `limit` ticks have run.
    std::vector<RocketTick> Run(u16 slot, int limit) {
        std::vector<RocketTick> out;
        for (int t = 0; t < limit && actors[slot].dead == 0; ++t) {
            kit.ClearTraces();
            kit.ActorPass();
            RocketTick r;
            r.y = actors[slot].y;
            r.dead = actors[slot].dead != 0;
            r.draws = kit.DrawsOf(188);
            r.sounds = kit.sounds();
            r.decorations = LiveDecorations();
            r.shards = LiveShards();
            r.explosions = LiveExplosions();
            ClearEffectPools();
            out.push_back(r);
        }
        return out;
    }
};

TEST_F(RocketTest, WaitsThirtyTicksThenSmokesThirty) {
    RocketMap(-1);
    u16 slot = PlaceActor(188, X, Y);
    EXPECT_EQ(actors[slot].data1, 60);
    EXPECT_EQ(actors[slot].data2, 10);
    auto ticks = Run(slot, 61);
    ASSERT_EQ(ticks.size(), 61u);
    for (int t = 1; t <= 60; ++t) {
        const RocketTick& r = ticks[t - 1];
        SCOPED_TRACE("tick " + std::to_string(t));
        EXPECT_EQ(r.y, Y);
        EXPECT_EQ(r.draws, (std::vector<DrawCall>{{188, 0, X, Y, DRAW_MODE_NORMAL}}));
        EXPECT_TRUE(r.sounds.empty());
        if (t <= 30) {
            EXPECT_TRUE(r.decorations.empty());
        } else if ((60 - t) % 2 == 1) {
            EXPECT_EQ(r.decorations, (std::vector<DecorationRecord>{{97, 6, X - 1, Y + 1, 8, 1}}));
        } else {
            EXPECT_EQ(r.decorations, (std::vector<DecorationRecord>{{97, 6, X + 1, Y + 1, 2, 1}}));
        }
    }
    // The first flight tick: the launch puffs west and east from where it
    // stood, sound 49 for the launch and for being in view, one row up and a
    // puff south.
    const RocketTick& first = ticks[60];
    EXPECT_EQ(first.y, Y - 1);
    const std::vector<DecorationRecord> puffs = {
        {97, 6, X - 1, Y + 1, 7, 1}, {97, 6, X + 1, Y + 1, 3, 1}, {97, 6, X, Y + 1, 5, 1}};
    EXPECT_EQ(first.decorations, puffs);
    EXPECT_EQ(first.sounds, (std::vector<u16>{49, 49}));
}

struct FlightCase {
    const char* name;
    int ceilingRow;  // -1 none
    u16 first, last;  // the ceiling's columns
    std::vector<u16> ys;  // y after each flight tick; it bursts on the last
};

TEST_F(RocketTest, ClimbsUntilTheFirstCeilingAndBursts) {
    const std::vector<u16> toTheTop = {15, 14, 13, 12, 11, 9, 7, 5, 5};
    const FlightCase cases[] = {
        {"ceiling right above: bursts before any flame", 11, X, X + 2, {16}},
        {"one free row", 10, X, X + 2, {15, 15}},
        {"four free rows", 7, X, X + 2, {15, 14, 13, 12, 12}},
        {"five: both climbs of the first fast tick blocked", 6, X, X + 2, {15, 14, 13, 12, 11, 11}},
        {"six: the second climb of the first fast tick blocked", 5, X, X + 2, {15, 14, 13, 12, 11, 10}},
        {"eight free rows", 3, X, X + 2, {15, 14, 13, 12, 11, 9, 8}},
        {"a ceiling cell over its last column only", 7, X + 2, X + 2, {15, 14, 13, 12, 12}},
        {"a ceiling cell just past its last column", 7, X + 3, X + 3, toTheTop},
        {"a ceiling on row 0", 0, X, X + 2, toTheTop},
        // Row 0 serves as a ceiling: the top stops on row 1.
        {"no ceiling at all", -1, X, X + 2, toTheTop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        ClearEffectPools();
        RocketMap(c.ceilingRow, c.first, c.last);
        u16 slot = PlaceActor(188, X, Y);
        auto ticks = Run(slot, 80);
        ASSERT_EQ(ticks.size(), 60 + c.ys.size());
        ticks.erase(ticks.begin(), ticks.begin() + 60);  // the countdown
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            const RocketTick& r = ticks[i];
            int t = static_cast<int>(i) + 1;
            bool burst = i + 1 == ticks.size();
            SCOPED_TRACE("flight tick " + std::to_string(t));
            EXPECT_EQ(r.y, c.ys[i]);
            EXPECT_EQ(r.dead, burst);
            std::vector<DrawCall> draws;
            if (t >= 6) draws.push_back({188, static_cast<u16>(t % 2 == 0 ? 5 : 4), X, static_cast<u16>(r.y + 6), DRAW_MODE_NORMAL});
            // Bursting, it stands in its own explosions: the actor pass
            // destroys it (a shard of frame 0) instead of drawing it.
            if (!burst) draws.push_back({188, 0, X, r.y, DRAW_MODE_NORMAL});
            EXPECT_EQ(r.draws, draws);
            // Sound 49 for the launch (first three ticks) and for being in view; 10 per explosion.
            std::vector<u16> sounds;
            if (t <= 3) sounds.push_back(49);
            sounds.push_back(49);
            for (int k = 0; burst && k < 2; ++k) sounds.push_back(10);
            EXPECT_EQ(r.sounds, sounds);
            if (burst) {
                EXPECT_EQ(r.shards, (std::vector<ShardRecord>{
                                        {188, 1, X, r.y}, {188, 2, X + 1, r.y}, {188, 3, X + 2, r.y}, {188, 0, X, r.y}}));
                EXPECT_EQ(r.explosions, (std::vector<ExplosionRecord>{{1, X - 4, static_cast<u16>(r.y + 2)},
                                                                      {1, X + 1, static_cast<u16>(r.y + 2)}}));
            } else {
                EXPECT_TRUE(r.shards.empty());
                EXPECT_TRUE(r.explosions.empty());
            }
        }
        // Dead: no more ticks, no more drawing.
        kit.ClearTraces();
        kit.ActorPass();
        EXPECT_TRUE(kit.draws().empty());
    }
}

TEST_F(RocketTest, PuffsOfTheWholeFlightToTheTop) {
    RocketMap(-1);
    u16 slot = PlaceActor(188, X, Y);
    auto ticks = Run(slot, 80);
    ASSERT_EQ(ticks.size(), 69u);
    std::vector<std::vector<DecorationRecord>> puffs;
    for (std::size_t i = 60; i < ticks.size(); ++i) puffs.push_back(ticks[i].decorations);
    const std::vector<std::vector<DecorationRecord>> expected = {
        // Launch puffs on the first three ticks; a south puff while data2 is odd.
        {{97, 6, 9, 17, 7, 1}, {97, 6, 11, 17, 3, 1}, {97, 6, 10, 17, 5, 1}},
        {{97, 6, 9, 16, 7, 1}, {97, 6, 11, 16, 3, 1}},
        {{97, 6, 9, 15, 7, 1}, {97, 6, 11, 15, 3, 1}, {97, 6, 10, 15, 5, 1}},
        {},
        {{97, 6, 10, 13, 5, 1}},
        // Fast: a puff falling from the flame every other tick.
        {{97, 6, 10, 15, 5, 1}},
        {},
        {{97, 6, 10, 11, 5, 1}},
        {},
    };
    EXPECT_EQ(puffs, expected);
}

TEST_F(RocketTest, OutOfViewItSoundsOnlyAtLaunch) {
    RocketMap(-1);
    u16 slot = PlaceActor(188, X, Y);
    actors[slot].forceActive = 1;
    actors[slot].data1 = 0;
    scrollY = 30;
    auto ticks = Run(slot, 4);
    ASSERT_EQ(ticks.size(), 4u);
    EXPECT_EQ(ticks[0].sounds, std::vector<u16>{49});
    EXPECT_EQ(ticks[2].sounds, std::vector<u16>{49});
    EXPECT_TRUE(ticks[3].sounds.empty());
}

// The flame's box (frame 4 whichever frame is drawn, six rows below) is
// tested against a living player on every fast tick; a touch hurts.
TEST_F(RocketTest, TheFlameHurtsALivingPlayer) {
    struct Case {
        bool touching;
        u16 deadTime;
        int tests, hurts;
    };
    for (Case k : {Case{true, 0, 4, 4}, Case{false, 0, 4, 0}, Case{true, 1, 0, 0}}) {
        SCOPED_TRACE(std::to_string(k.touching) + " " + std::to_string(k.deadTime));
        ResetActorGlobals();
        ClearEffectPools();
        ClearSeamRecorders();
        RocketMap(-1);
        isTouchingPlayerAnswer = AnswerTouch;
        hurtPlayerTrace = CountHurt;
        touchAnswer = k.touching;
        playerX = 40;
        playerDeadTime = k.deadTime;
        u16 slot = PlaceActor(188, X, Y);
        auto ticks = Run(slot, 80);
        EXPECT_EQ(ticks.size(), 69u);
        EXPECT_EQ(hurts, k.hurts);
        if (k.tests != 0) {
            const std::vector<std::array<u16, 4>> boxes = {{188, 4, X, 15}, {188, 4, X, 13}, {188, 4, X, 11}, {188, 4, X, 11}};
            EXPECT_EQ(touchTests, boxes);
        } else {
            EXPECT_TRUE(touchTests.empty());
        }
    }
}

struct CarryCase {
    const char* name;
    int dx, dy;  // the player's feet against the rocket's new position
    bool carried;
};

TEST_F(RocketTest, CarriesAPlayerExactlyOnItsNose) {
    const CarryCase cases[] = {
        {"feet at y - 8: too high", 0, -8, false},
        {"feet at y - 7", 0, -7, true},
        {"feet at y - 6", 0, -6, true},
        {"feet at y - 5: on the nose", 0, -5, true},
        {"feet at y - 4", 0, -4, true},
        {"feet at y - 3: too low", 0, -3, false},
        {"one column east", 1, -5, false},
        {"one column west", -1, -5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        ResetPlayerGlobals();
        RocketMap(-1);
        u16 slot = PlaceActor(188, X, Y);
        actors[slot].data1 = 0;
        actors[slot].data2 = 9;  // slow flight: one row up, to Y - 1
        u16 newY = Y - 1;
        playerX = static_cast<u16>(X + c.dx);
        playerY = static_cast<u16>(newY + c.dy);
        queuePlayerDizzy = 1;
        playerDizzyLeft = 5;
        isPlayerLongJumping = 1;
        ActRocket(slot);
        ASSERT_EQ(actors[slot].y, newY);
        if (c.carried) {
            EXPECT_EQ(playerY, newY - 5);
            EXPECT_EQ(playerRecoilLeft, 16);
            EXPECT_EQ(isPlayerRecoiling, 1);
            EXPECT_EQ(queuePlayerDizzy, 0);
            EXPECT_EQ(playerDizzyLeft, 0);
            EXPECT_EQ(isPlayerLongJumping, 0);
        } else {
            EXPECT_EQ(playerY, newY + c.dy);
            EXPECT_EQ(playerRecoilLeft, 0);
            EXPECT_EQ(isPlayerRecoiling, 0);
            EXPECT_EQ(queuePlayerDizzy, 1);
            EXPECT_EQ(playerDizzyLeft, 5);
            EXPECT_EQ(isPlayerLongJumping, 1);
        }
    }
}

// With every pool full the burst creates nothing (and no explosion sound)
// but the rocket still dies, drawn white; the shards still turn xmode.
TEST_F(RocketTest, BurstsWithFullPools) {
    RocketMap(11);
    for (u16 k = 0; k < MAX_DECORATIONS; ++k) NewDecoration(21, 6, 40, 5, 0, 1);
    for (u16 k = 0; k < MAX_SHARDS; ++k) NewShard(57, 0, 40, 5);
    for (u16 k = 0; k < MAX_EXPLOSIONS; ++k) NewExplosion(40, 5);
    u16 slot = PlaceActor(188, X, Y);
    actors[slot].data1 = 0;
    u16 xmodeBefore = xmode;
    kit.ClearTraces();
    kit.ActorPass();
    EXPECT_NE(actors[slot].dead, 0);
    EXPECT_EQ(kit.DrawsOf(188), (std::vector<DrawCall>{{188, 0, X, Y, DRAW_MODE_WHITE}}));
    EXPECT_EQ(kit.sounds(), (std::vector<u16>{49, 49}));
    EXPECT_EQ(xmode, (xmodeBefore + 3) % 5);
    for (const DecorationRecord& r : LiveDecorations()) EXPECT_EQ(r[0], 21);
    for (const ShardRecord& r : LiveShards()) EXPECT_EQ(r[0], 57);
    for (const ExplosionRecord& r : LiveExplosions()) EXPECT_EQ(r[1], 40);
}

}  // namespace

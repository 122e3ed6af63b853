// The robots on small kit maps: the sharp robot under a rail, the sentry's
// patrol, its shots with the lights on and none in the dark, the pusher's
// reach, push, rest and bubble, and the beam robot's walk, beam, touches and
// break-up into explosions and prizes, with full tables and pools.
#include "game/gameplay/robots.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/level.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "game/gameplay/player_contact.h"
#include "tests/support/gameplay/gameplay_kit.h"

namespace {

// Checks the four robot tick functions by calling them directly, one tick per call, on small maps
// built with GameplayKit. The robots keep their direction, rest and step counters in their actor's
// data fields, so a test can start in the middle of a behavior by setting those fields and then
// follow it over several calls. Results are read from the actors, the player's push globals and
// the kit's records of sounds and draws. RobotsTest holds the common set-up, and two fixtures
// derived from it place the pusher and the beam robot. Tests that run several cases reset the
// tables and traces between them.
constexpr u16 V_SOLID = 80, V_FLOOR = 96, V_WEST_WALL = 112;
// The last value holds the blocking bits: '#' has all four set, '_' blocks only to the south and
// '|' only to the west.
const std::vector<MapLegendEntry> kLegend = {
    {'#', V_SOLID, 0x0F}, {'_', V_FLOOR, TILE_BLOCK_SOUTH}, {'|', V_WEST_WALL, TILE_BLOCK_WEST}};

// The sentry's draw counts as a hit when its remainder by 50 is 49; these predicates pick draws
// that hit or miss.
bool Is49(u16 v) { return v % 50 == 49; }
bool Not49(u16 v) { return v % 50 != 49; }

// Sprites (height x width): sharp robot 2 x 3, sentry 3 x 3, pusher 5 x 3,
// the beam robot's body (frames 0, 1) 2 x 3 and its beam pieces (2-7) 1 x 1,
// the projectile 68, the prize 1, the bubble 245 and the explosion 26 (4 x 6).
class RobotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit.ActorSprite(80, 2, 3, 2);
        kit.ActorSprite(127, 3, 3, 9);
        kit.ActorSprite(126, 5, 3, 6);
        kit.ActorSprite(90, 2, 3, 2);
        // Done after the sprite's general entry, since frames 2 to 7 are single cells while frames
        // 0 and 1 are the body.
        for (u16 f = 2; f <= 7; ++f) kit.ActorFrame(90, f, 1, 1);
        kit.ActorSprite(68, 1, 1, 2);
        kit.ActorSprite(1, 1, 1, 4);
        kit.ActorSprite(245, 2, 4);
        kit.ActorSprite(26, 4, 6, 4);
        kit.InstallSprites();
        // Actors placed on row 10 stand on this floor. A test that calls FloorMap or kit.Map again
        // replaces the whole map.
        FloorMap(11);
        // Far outside the 64 by 40 map, so no robot can reach the player until a test moves them
        // closer.
        playerX = 1000;
        playerY = 1000;
        // With this hook a test decides through touchAnswer whether a touch succeeds, and
        // touchTests lists what was asked, in order.
        isTouchingPlayerAnswer = AnswerTouch;
        hurtPlayerTrace = CountHurt;
    }
    void TearDown() override {
        isTouchingPlayerAnswer = nullptr;
        hurtPlayerTrace = nullptr;
    }
    // Pairs are column, then row. The cells are written after the floor, so one that lies on the
    // floor row replaces the floor there.
    void FloorMap(int floorRow, const std::vector<std::pair<int, int>>& solids = {}, char cell = '#') {
        auto rows = OpenRows(40);
        rows[floorRow] = std::string(64, '_');
        for (auto [x, y] : solids) rows[y][x] = cell;
        kit.Map(rows, kLegend, 64);
    }
    // The step counter wraps at 36, so going from 35 to 0 counts as (0 + 36 - 35) % 36 = 1 draw. A
    // full round of 36 would read as none.
    static int Draws(u16 before) { return (randStepCount + 36 - before) % 36; }

    GameplayKit kit;
};

// ---- Sharp robot ----------------------------------------------------------------------

TEST_F(RobotsTest, SharpRobotRunsUnderItsRailAndPausesToTurnWhereItEnds) {
    auto rows = OpenRows(40);
    rows[9].replace(10, 11, std::string(11, '#'));  // the rail: columns 10..20
    kit.Map(rows, kLegend, 64);
    u16 s = PlaceActor(80, 14, 9);
    ASSERT_EQ(actors[s].y, 11);  // placed two rows down, just under the rail
    actors[s].data2 = 1;         // east
    // One entry per acting tick. The robot is three columns wide, so at x = 18 it covers 18 to 20,
    // the rail's end. It arrives there, turns on the next acting tick, rests four more and only
    // then moves to 17, which makes six entries of 18.
    const std::vector<u16> xs = {15, 16, 17, 18, 18, 18, 18, 18, 18, 17, 16, 15, 14, 13, 12, 11, 10, 10, 10};
    // Two calls per entry; the even values of t are the acting ones, starting with the very first
    // call.
    for (std::size_t t = 0; t < xs.size() * 2; ++t) {
        SCOPED_TRACE(t + 1);
        u16 frame = actors[s].frame;
        ActSharpRobot(s);
        // It acts on every other tick, toggling its frame then.
        EXPECT_EQ(actors[s].x, xs[t / 2]);
        EXPECT_EQ(actors[s].frame, t % 2 == 0 ? (frame == 0 ? 1 : 0) : frame);
    }
    EXPECT_EQ(actors[s].data2, 1);  // turned east again at column 10
    // The list ends two acting ticks after the arrival at column 10: the first turned it and set
    // the pause to 4, the second counted it down to 3.
    EXPECT_EQ(actors[s].data4, 3);
}

TEST_F(RobotsTest, SharpRobotTurnsAtAWallUnderTheRail) {
    auto rows = OpenRows(40);
    // The rail spans the whole map here, so only the wall can cause the turn.
    rows[9] = std::string(64, '#');
    // The robot covers columns 14 to 16 on rows 10 and 11, so column 17 is the next one it would
    // enter.
    rows[10][17] = rows[11][17] = '#';
    kit.Map(rows, kLegend, 64);
    u16 s = PlaceActor(80, 14, 9);
    actors[s].data2 = 1;
    ActSharpRobot(s);
    EXPECT_EQ(actors[s].x, 14);
    EXPECT_EQ(actors[s].data2, 0);
    // The turn takes the whole acting tick: no step, and the full pause of 4 still ahead.
    EXPECT_EQ(actors[s].data4, 4);
}

// ---- Sentry robot ----------------------------------------------------------------------

TEST_F(RobotsTest, SentryInTheDarkOnlyPatrolsAndDrawsNothing) {
    u16 s = PlaceActor(127, 20, 10);
    areLightsActive = 0;
    // An arbitrary count that must still be there at the end, which proves that no random number
    // was drawn in the dark.
    randStepCount = 5;
    std::vector<u16> frames;
    for (int tick = 1; tick <= 40; ++tick) {
        ActSentryRobot(s);
        if (tick <= 6) frames.push_back(actors[s].frame);
    }
    EXPECT_EQ(randStepCount, 5);
    EXPECT_EQ(numActors, 1);
    // It acts on even ticks, so the first entry is the frame it was placed with, and each walking
    // frame then holds for two ticks.
    EXPECT_EQ(frames, (std::vector<u16>{0, 3, 3, 2, 2, 3}));
    // Twenty acting ticks: nineteen columns west, then the map's edge turns it.
    EXPECT_EQ(actors[s].x, 1);
    EXPECT_EQ(actors[s].data1, 1);
    EXPECT_EQ(actors[s].frame, 4);
}

TEST_F(RobotsTest, SentryWithTheLightsOnWindsUpOnA49AndFiresOnTheEighthActingTick) {
    u16 s = PlaceActor(127, 20, 10);
    playerX = 30;  // east of it
    playerY = 10;
    areLightsActive = 1;
    // One predicate per acting tick, 11 in the 22 ticks below. The first draw starts the wind-up
    // and the ten misses keep a second one from starting.
    std::vector<std::function<bool(u16)>> draws = {Is49};
    draws.resize(11, Not49);
    ASSERT_TRUE(ArrangeGameRand(draws));
    for (int tick = 1; tick <= 22; ++tick) {
        SCOPED_TRACE(tick);
        u16 before = randStepCount;
        ActSentryRobot(s);
        const bool acting = tick % 2 == 0;
        // With the lights on a number is drawn on each acting tick, even while the wind-up is
        // running, so a change in the number of draws would shift the rest of the sequence.
        EXPECT_EQ(Draws(before), acting ? 1 : 0);
        if (!acting) continue;
        // Tick 2 gives k = 0 and tick 22 gives k = 10.
        int k = tick / 2 - 1;  // acting ticks after the start
        if (k == 0) {
            EXPECT_EQ(actors[s].data4, 9);
            EXPECT_EQ(actors[s].frame, 6);  // facing west, data2 1
        } else if (k <= 7) {
            // The counter falls by one per acting tick, from 9 at k = 0 to 2 at k = 7; the shot
            // comes when it reaches 1. Meanwhile the frame alternates between 2 and 6.
            EXPECT_EQ(actors[s].data4, 9 - k);
            EXPECT_EQ(actors[s].frame, k % 2 ? 2 : 6);
            EXPECT_EQ(numActors, 1);
        } else if (k == 8) {
            EXPECT_EQ(actors[s].data4, 1);
            EXPECT_EQ(actors[s].data1, 1);  // turned toward the player
            EXPECT_EQ(actors[s].frame, 5);
            ASSERT_EQ(numActors, 2);
            EXPECT_EQ(actors[1].sprite, 68);
            EXPECT_EQ(actors[1].data5, 4);  // type 110: flies east
            // The sentry covers columns 20 to 22, so the shot starts in the column just east of
            // it, one row above its y.
            EXPECT_EQ(actors[1].x, 23);
            EXPECT_EQ(actors[1].y, 9);
        } else if (k == 9) {
            EXPECT_EQ(actors[s].data4, 0);
            EXPECT_EQ(actors[s].frame, 0);
        } else {
            EXPECT_EQ(actors[s].x, 21);  // patrolling east again
            EXPECT_EQ(actors[s].frame, 1);
        }
        // It stands still from the wind-up until the counter is back at 0; the first step comes at
        // k = 10.
        if (k <= 9) {
            EXPECT_EQ(actors[s].x, 20);
        }
    }
    EXPECT_EQ(numActors, 2);
}

TEST_F(RobotsTest, SentryShotBySideAndAFullTableDropsItButNotTheTurn) {
    struct Case {
        u16 playerX;
        bool full;
        u16 type, shotX, data1, frame;
    };
    // A player in the sentry's own column counts as west. The shot starts at 20 + 3 = 23 going
    // east and at 20 - 1 = 19 going west. With a full table the type and shotX go unused.
    const std::vector<Case> cases = {
        {30, false, 110, 23, 1, 5}, {10, false, 109, 19, 0, 6}, {20, false, 109, 19, 0, 6},
        {30, true, 0, 0, 1, 5},     {10, true, 0, 0, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.playerX) + (c.full ? " full" : ""));
        ResetActorGlobals();
        u16 s = PlaceActor(127, 20, 10);
        areLightsActive = 0;  // no draw: the wind-up is already running
        // At 2, the next acting tick brings the counter to 1 and fires; setting data3 to 1 makes
        // the very next call an acting one.
        actors[s].data4 = 2;
        actors[s].data3 = 1;
        actors[s].data1 = c.playerX > 20 ? 0 : 1;  // facing away from the player
        playerX = c.playerX;
        // Set only after the sentry is placed, because at this count a new actor is refused.
        if (c.full) numActors = 408;
        ActSentryRobot(s);
        EXPECT_EQ(actors[s].data1, c.data1);
        EXPECT_EQ(actors[s].frame, c.frame);
        EXPECT_EQ(actors[s].data4, 1);
        if (c.full) {
            EXPECT_EQ(numActors, 408);
            // The slot after the sentry was not written, so the shot was dropped before any of it
            // was stored.
            EXPECT_EQ(actors[1].tick, nullptr);
        } else {
            ASSERT_EQ(numActors, 2);
            EXPECT_EQ(actors[1].data5, c.type == 110 ? 4 : 0);
            EXPECT_EQ(actors[1].x, c.shotX);
            EXPECT_EQ(actors[1].y, 9);
        }
    }
}

TEST_F(RobotsTest, SentryPatrolsTurningAtWallsAndFreezesWhileHurt) {
    // Going west from 20 it stops at 16, next to the wall at 15, and spends one acting tick on the
    // turn, which is why 16 appears twice.
    FloorMap(11, {{15, 10}, {26, 10}});
    u16 s = PlaceActor(127, 20, 10);
    areLightsActive = 0;
    // West on acting ticks with frames 2 + data2, then blocked at the wall: frame 4.
    std::vector<u16> xs, frames;
    for (int tick = 1; tick <= 16; ++tick) {
        ActSentryRobot(s);
        if (tick % 2 == 0) {
            xs.push_back(actors[s].x);
            frames.push_back(actors[s].frame);
        }
    }
    EXPECT_EQ(xs, (std::vector<u16>{19, 18, 17, 16, 16, 17, 18, 19}));
    EXPECT_EQ(frames, (std::vector<u16>{3, 2, 3, 2, 4, 0, 1, 0}));  // east: 4 toggles to 0
    // A pounce's cooldown freezes it entirely.
    Actor before = actors[s];
    // Four ticks would normally give two steps. data3 is compared as well because it alternates
    // acting and idle ticks, and it must not advance either.
    actors[s].hurtCooldown = 3;
    for (int tick = 1; tick <= 4; ++tick) ActSentryRobot(s);
    EXPECT_EQ(actors[s].x, before.x);
    EXPECT_EQ(actors[s].data3, before.data3);
    EXPECT_EQ(actors[s].frame, before.frame);
}

// ---- Pusher robot -----------------------------------------------------------------------

class PusherTest : public RobotsTest {
protected:
    u16 Pusher(u16 x, bool east) {
        u16 p = PlaceActor(126, x, 10);
        actors[p].data1 = east ? 1 : 0;
        return p;
    }
    // Push fields that SetPlayerPush overwrites, set to something else.
    static void StirPushFields() {
        // Each value differs from the one a push must leave, so a field that SetPlayerPush failed
        // to write would fail its check.
        isPlayerPushed = 0;
        playerPushTime = 4;
        queuePlayerDizzy = 1;
        playerDizzyLeft = 3;
        scooterMounted = 1;
        isPlayerRecoiling = 1;
        playerRecoilLeft = 5;
        isPlayerPushAbortable = 1;
        isPlayerPushBlockable = 0;
    }
};

TEST_F(PusherTest, PushesOnlyAtExactlyItsReachOnThePlayersRow) {
    struct Case {
        bool east;
        int dx;  // playerX - x
        int drow;
        bool push;
    };
    std::vector<Case> cases;
    // The loops make twelve cases, of which two push: four columns away to the east and three to
    // the west. x is the robot's left column, so the distance to the east includes its own
    // three-column body.
    for (bool east : {true, false})
        for (int d : {2, 3, 4})
            for (int drow : {0, 1})
                cases.push_back({east, east ? d : -d, drow, drow == 0 && d == (east ? 4 : 3)});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + " row " + std::to_string(c.drow));
        ResetActorGlobals();
        ResetPlayerGlobals();
        kit.ClearTraces();
        u16 p = Pusher(20, c.east);
        playerX = static_cast<u16>(20 + c.dx);
        playerY = static_cast<u16>(10 + c.drow);
        // Neither 0 nor 23, the two values a push sets, so the assignment shows in both
        // directions.
        playerBaseFrame = 11;
        StirPushFields();
        nextDrawMode = DRAW_MODE_NORMAL;
        ActPusherRobot(p);
        EXPECT_EQ(isPlayerPushed, c.push ? 1 : 0);
        if (!c.push) {
            EXPECT_EQ(nextDrawMode, DRAW_MODE_TRANSLUCENT);
            EXPECT_EQ(actors[p].x, c.east ? 21 : 19);  // it walks on
            EXPECT_TRUE(kit.sounds().empty());
            continue;
        }
        EXPECT_EQ(actors[p].x, 20);
        EXPECT_EQ(actors[p].frame, c.east ? 5 : 2);
        // The rest counter: eight ticks follow in which the robot neither walks nor pushes.
        EXPECT_EQ(actors[p].data2, 8);
        EXPECT_EQ(actors[p].data4, 3);
        EXPECT_EQ(nextDrawMode, DRAW_MODE_NORMAL);
        EXPECT_EQ(playerBaseFrame, c.east ? 0 : 23);
        EXPECT_EQ(kit.sounds(), (std::vector<u16>{20}));
        // SetPlayerPush's assignments.
        EXPECT_EQ(playerPushDir, c.east ? 3 : 7);
        EXPECT_EQ(playerPushMaxTime, 5);
        EXPECT_EQ(playerPushSpeed, 2);
        // The forced frame is the base frame plus 17: 0 + 17 = 17 facing east, 23 + 17 = 40 facing
        // west.
        EXPECT_EQ(playerPushForceFrame, c.east ? 17 : 40);
        EXPECT_EQ(isPlayerPushAbortable, 0);
        EXPECT_EQ(isPlayerPushBlockable, 1);
        EXPECT_EQ(playerPushTime, 0);
        EXPECT_EQ(queuePlayerDizzy, 0);
        EXPECT_EQ(playerDizzyLeft, 0);
        EXPECT_EQ(scooterMounted, 0);
        EXPECT_EQ(isPlayerRecoiling, 0);
        EXPECT_EQ(playerRecoilLeft, 0);
        // The first push of the level shows the bubble over the player.
        EXPECT_EQ(sawPusherRobotBubble, 1);
        ASSERT_EQ(numActors, 2);
        EXPECT_EQ(actors[1].sprite, 245);
        EXPECT_EQ(actors[1].x, playerX - 1);
        EXPECT_EQ(actors[1].y, playerY - 5);
    }
}

TEST_F(PusherTest, RestsEightTicksDrawnNormallyAndWalksTwoMoreBeforeTheNextPush) {
    u16 p = Pusher(20, true);
    playerY = 10;
    std::vector<int> pushes;
    std::vector<u16> modes;
    for (int tick = 1; tick <= 14; ++tick) {
        // The player is kept exactly at the eastern reach on each tick, so any delay before the
        // next push comes from the robot itself.
        playerX = static_cast<u16>(actors[p].x + 4);  // the player stays within reach
        // Cleared before each call, since the flag set by an earlier push would otherwise be
        // counted again.
        isPlayerPushed = 0;
        nextDrawMode = DRAW_MODE_NORMAL;
        ActPusherRobot(p);
        modes.push_back(nextDrawMode);
        if (isPlayerPushed) pushes.push_back(tick);
    }
    // The push on tick 1 is followed by rest on ticks 2 to 9 and by two walking ticks, 10 and 11,
    // on which it does not push although the player is within reach. Tick 12 pushes again.
    EXPECT_EQ(pushes, (std::vector<int>{1, 12}));
    const u16 N = DRAW_MODE_NORMAL, T = DRAW_MODE_TRANSLUCENT;
    EXPECT_EQ(modes, (std::vector<u16>{N, N, N, N, N, N, N, N, N, T, T, N, N, N}));
    EXPECT_EQ(actors[p].x, 21);   // one step on the walking tick between
    EXPECT_EQ(numActors, 2);      // one bubble only
}

TEST_F(PusherTest, DrawnTranslucentUnlessOnePounceIsLeft) {
    // Only a value of exactly 1 gives the normal mode; 0 is translucent like the higher values.
    // The player is still far away, so no push interferes.
    for (auto [data5, mode] : std::vector<std::pair<u16, u16>>{{4, DRAW_MODE_TRANSLUCENT}, {2, DRAW_MODE_TRANSLUCENT},
                                                               {1, DRAW_MODE_NORMAL}, {0, DRAW_MODE_TRANSLUCENT}}) {
        SCOPED_TRACE(data5);
        ResetActorGlobals();
        u16 p = Pusher(20, true);
        actors[p].data5 = data5;
        nextDrawMode = DRAW_MODE_NORMAL;
        ActPusherRobot(p);
        EXPECT_EQ(nextDrawMode, mode);
    }
}

TEST_F(PusherTest, WalkFramesAndTurnsAtWalls) {
    struct Case {
        bool east;
        int wall;  // column of a wall cell at row 10, or -1
        u16 x, frame, data1;
    };
    // Facing east the robot covers columns 20 to 22, so a wall at 23 stops it; facing west it is a
    // wall at 19. A blocked step keeps x and flips data1.
    const std::vector<Case> cases = {
        {true, -1, 21, 4, 1}, {true, 23, 20, 1, 0}, {false, -1, 19, 1, 0}, {false, 19, 20, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.east) + " " + std::to_string(c.wall));
        ResetActorGlobals();
        // The map is rebuilt for each case, because the wall of the previous one would remain.
        if (c.wall >= 0) FloorMap(11, {{c.wall, 10}});
        else FloorMap(11);
        u16 p = Pusher(20, c.east);
        ActPusherRobot(p);
        EXPECT_EQ(actors[p].x, c.x);
        EXPECT_EQ(actors[p].frame, c.frame);
        EXPECT_EQ(actors[p].data1, c.data1);
        ActPusherRobot(p);  // the tick between steps
        EXPECT_EQ(actors[p].x, c.x);
    }
}

TEST_F(PusherTest, AFullTableDropsTheBubbleButNotThePushOrTheFlag) {
    u16 p = Pusher(20, false);
    // The table is filled only after the pusher has its slot. The push needs no actor and goes
    // ahead; only the bubble would need one.
    numActors = 408;
    playerX = 17;
    playerY = 10;
    ActPusherRobot(p);
    EXPECT_EQ(isPlayerPushed, 1);
    // The flag is set although no bubble could be placed, so it records the attempt and not the
    // result.
    EXPECT_EQ(sawPusherRobotBubble, 1);
    EXPECT_EQ(numActors, 408);
    EXPECT_EQ(kit.sounds(), (std::vector<u16>{20}));
}

// ---- Beam robot ---------------------------------------------------------------------------

class BeamRobotTest : public RobotsTest {
protected:
    // A floor on row 31 and a solid cell at (21, row) for each given row; the
    // robot at (20, 30) with its walk counter set so this tick takes no step.
    u16 Robot(const std::vector<int>& ceilingRows = {}) {
        // Column 21 is the middle of the robot's three columns, 20 to 22, and the one in which the
        // beam rises.
        std::vector<std::pair<int, int>> cells;
        for (int r : ceilingRows) cells.push_back({21, r});
        FloorMap(31, cells);
        u16 b = PlaceActor(90, 20, 30);
        actors[b].data4 = 1;
        return b;
    }
};

TEST_F(BeamRobotTest, ACeilingAtRowYMinusIGivesIMinusTwoSegments) {
    // i is the ceiling's distance above row 30, and 0 stands for no ceiling at all.
    for (int i : {2, 3, 7, 20, 0}) {
        SCOPED_TRACE(i);
        ResetActorGlobals();
        kit.ClearTraces();
        touchTests.clear();
        beamframe = 0;
        u16 b = Robot(i ? std::vector<int>{30 - i} : std::vector<int>{});
        nextDrawMode = DRAW_MODE_NORMAL;
        ActBeamRobot(b);
        // Without a ceiling the beam ends as if one were 21 rows up. For i = 7 the ceiling is on
        // row 23, the segments fill rows 28 to 24, and the top piece is drawn on row 24 over the
        // last of them. For i = 2 there is no segment and the top sits on row 29.
        int k = i ? i : 21;
        std::vector<DrawCall> draws = {{90, 1, 20, 30, DRAW_MODE_NORMAL}};
        std::vector<std::array<u16, 4>> touches = {{90, 0, 20, 30}};
        for (int j = 2; j < k; ++j) {
            draws.push_back({90, 5, 21, static_cast<u16>(30 - j), DRAW_MODE_NORMAL});
            // Touches are tested with frame 4 whichever segment frame is drawn, here 5 because the
            // counter has just become 1.
            touches.push_back({90, 4, 21, static_cast<u16>(30 - j)});
        }
        draws.push_back({90, 3, 21, static_cast<u16>(30 - k + 1), DRAW_MODE_NORMAL});
        touches.push_back({90, 0, 20, 31});
        EXPECT_EQ(kit.DrawsOf(90), draws);
        EXPECT_EQ(touchTests, touches);
        // The robot has drawn its own pieces by now, so the mode it leaves hides the ordinary
        // drawing of the actor.
        EXPECT_EQ(nextDrawMode, DRAW_MODE_HIDDEN);
        EXPECT_EQ(beamframe, 1);
        EXPECT_EQ(actors[b].data2, 0);  // no explosion near
    }
}

TEST_F(BeamRobotTest, EveryTouchHurtsWhileThePlayerLives) {
    // A ceiling on row 23 is i = 7, which gives 7 - 2 = 5 segments.
    u16 b = Robot({23});  // five segments
    touchAnswer = true;
    ActBeamRobot(b);
    // One hurt from the body, five from the segments and one from the last test a row below the
    // body.
    EXPECT_EQ(hurts, 1 + 5 + 1);
    touchTests.clear();
    hurts = 0;
    // With the player already dying even the touch tests are skipped, not just the hurting.
    playerDeadTime = 1;
    ActBeamRobot(b);
    EXPECT_TRUE(touchTests.empty());
    EXPECT_EQ(hurts, 0);
}

TEST_F(BeamRobotTest, TheSegmentFrameCounterIsSharedAndNeverReset) {
    FloorMap(31);
    u16 a = PlaceActor(90, 10, 30);
    u16 b = PlaceActor(90, 40, 30);
    // The 16-bit counter wraps to 0 on the first robot's tick, and the second robot carries on
    // from there instead of keeping its own count.
    beamframe = 65535;
    ActBeamRobot(a);
    EXPECT_EQ(beamframe, 0);
    kit.ClearTraces();
    ActBeamRobot(b);
    EXPECT_EQ(beamframe, 1);
    int segments = 0;
    for (const DrawCall& d : kit.DrawsOf(90)) {
        // Frames below 4 are the body and the top piece, which are not counted as segments.
        if (d.frame < 4) continue;
        ++segments;
        EXPECT_EQ(d.frame, 5);
    }
    EXPECT_EQ(segments, 19);
    // A destroyed robot does not count.
    actors[a].data2 = 2;
    ActBeamRobot(a);
    EXPECT_EQ(beamframe, 1);
}

TEST_F(BeamRobotTest, WalksAColumnEveryOtherTickAndTurnsAtWalls) {
    FloorMap(31, {{15, 30}, {26, 30}});
    u16 b = PlaceActor(90, 20, 30);
    std::vector<u16> xs;
    for (int tick = 1; tick <= 12; ++tick) {
        ActBeamRobot(b);
        xs.push_back(actors[b].x);
    }
    // The first call steps, then every second one. At 23 the robot covers columns 23 to 25 and the
    // wall at 26 stops it, so tick 7 only turns it and tick 9 takes the first step west.
    EXPECT_EQ(xs, (std::vector<u16>{21, 21, 22, 22, 23, 23, 23, 23, 22, 22, 21, 21}));
    EXPECT_EQ(actors[b].data1, 1);
}

TEST_F(BeamRobotTest, TheCorrectionRunsOnTicksWithoutAStep) {
    // Kept: a west-blocking cell in its own west column pushes it back east
    // although it took no step this tick.
    FloorMap(31, {{20, 30}}, '|');
    u16 b = PlaceActor(90, 20, 30);
    actors[b].data1 = 1;  // west
    actors[b].data4 = 1;  // no step this tick
    ActBeamRobot(b);
    EXPECT_EQ(actors[b].x, 21);
    EXPECT_EQ(actors[b].data1, 0);
}

TEST_F(BeamRobotTest, BombedItLeavesAnExplosionAndAPrizeForEveryFourRowsOfBeam) {
    for (int k : {2, 4, 5, 9, 21}) {
        SCOPED_TRACE(k);
        ResetActorGlobals();
        // Explosions left from the previous case would be counted again and would take the first
        // slots, whose index the row check relies on.
        ClearEffectPools();
        kit.ClearTraces();
        u16 b = Robot();
        // data2 holds the recorded beam height; a nonzero value with no explosion near makes the
        // next tick the break-up.
        actors[b].data2 = static_cast<u16>(k);
        ActBeamRobot(b);
        // This rounds k / 4 up: 4 gives 1, 5 gives 2, 9 gives 3 and 21 gives 6.
        int n = (k + 3) / 4;
        EXPECT_EQ(actors[b].dead, 1);
        EXPECT_EQ(numActors, 1 + n);
        int explosionsRunning = 0;
        for (int e = 0; e < MAX_EXPLOSIONS; ++e) {
            if (explosions[e].age == 0) continue;
            ++explosionsRunning;
            EXPECT_EQ(explosions[e].x, 20);
            // The cleared pool fills from slot 0, so slot e holds the e-th explosion going up:
            // rows 32, 28, 24 and so on. The prizes start two rows higher, at 30, with the same
            // spacing.
            EXPECT_EQ(explosions[e].y, 30 - 4 * e + 2);
        }
        EXPECT_EQ(explosionsRunning, n);
        for (int p = 1; p <= n; ++p) {
            EXPECT_EQ(actors[p].sprite, 1);
            EXPECT_EQ(actors[p].x, 20);
            EXPECT_EQ(actors[p].y, 30 - 4 * (p - 1));
        }
        EXPECT_EQ(kit.sounds(), std::vector<u16>(n, 10));
        // The break-up tick draws no part of the robot and leaves the shared segment counter
        // alone.
        EXPECT_TRUE(kit.DrawsOf(90).empty());
        EXPECT_EQ(beamframe, 0);
    }
}

TEST_F(BeamRobotTest, AnExplosionNearItRecordsTheBeamHeight) {
    u16 b = Robot({23});
    // The fields are age, x and y; a nonzero age marks the slot as running.
    explosions[0] = {1, 20, 30};
    ActBeamRobot(b);
    // The ceiling on row 23 is seven rows above the robot's row 30, and that distance is what gets
    // stored. The break-up uses it on the following call.
    EXPECT_EQ(actors[b].data2, 7);
    explosions[0] = {};
    ActBeamRobot(b);
    EXPECT_EQ(actors[b].dead, 1);
    // The robot itself plus (7 + 3) / 4 = 2 prizes.
    EXPECT_EQ(numActors, 3);  // two prizes
    // Blocked at once (i = 2): only the top at y - 1, and a single prize.
    ResetActorGlobals();
    ClearEffectPools();
    kit.ClearTraces();
    b = Robot({28});
    explosions[0] = {1, 20, 30};
    ActBeamRobot(b);
    EXPECT_EQ(kit.DrawsOf(90), (std::vector<DrawCall>{{90, 1, 20, 30, 0}, {90, 3, 21, 29, 0}}));
    explosions[0] = {};
    ActBeamRobot(b);
    EXPECT_EQ(numActors, 2);
}

TEST_F(BeamRobotTest, FullPoolAndFullTableDropWhatTheyCannotHold) {
    u16 b = Robot();
    // All slots are busy but lie at (0, 0), far from the robot, so they fill the pool without
    // counting as explosions near it.
    for (Explosion& e : explosions) e = {5, 0, 0};
    actors[b].data2 = 9;
    ActBeamRobot(b);
    EXPECT_EQ(numActors, 4);  // three prizes
    // The sound belongs to a started explosion: with no free slot there is none, yet the three
    // prizes still appear.
    EXPECT_TRUE(kit.sounds().empty());
    ResetActorGlobals();
    ClearEffectPools();
    kit.ClearTraces();
    b = Robot();
    numActors = 408;
    actors[b].data2 = 9;
    ActBeamRobot(b);
    EXPECT_EQ(numActors, 408);
    EXPECT_EQ(actors[1].tick, nullptr);
    // The reverse case: the explosions need no actor slot, so all three start and sound although
    // every prize is dropped.
    EXPECT_EQ(kit.sounds(), (std::vector<u16>{10, 10, 10}));
    EXPECT_EQ(actors[b].dead, 1);
}

TEST_F(RobotsTest, TicksPastTheTableDoNothing) {
    for (auto tick : {ActSharpRobot, ActSentryRobot, ActPusherRobot, ActBeamRobot}) {
        // MAX_ACTORS is the first index past the table and 65535 the largest a u16 can hold; each
        // function must return before it uses the index.
        tick(MAX_ACTORS);
        tick(65535);
    }
    // An unchanged counter shows that the beam robot's tick returned before it counted.
    EXPECT_EQ(beamframe, 0);
}

}  // namespace

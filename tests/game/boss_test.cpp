// The boss in a walled room: the rise and hover, the flight's bob and sweep
// with its parachute balls and turn puffs, the bob into a floor, the stomps
// and the lift, the flash and the turn of its upper part, the fall after its
// last hit (also pounced on while falling), the defeat and its end, rows
// near the map's top, and the bubble and music of its first tick. The
// episode's own rules are read from its settings table.
#include "game/gameplay/boss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/level.h"
#include "game/engine/music.h"
#include "game/engine/random.h"
#include "game/engine/status_bar.h"
#include "game/episode/episode.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "tests/game/boss_room.h"
#include "tests/support/gameplay/gameplay_kit.h"

namespace {

using namespace boss_room;

// In the room the boss's x runs from 1 to 27.
constexpr u16 X_MIN = 1, X_MAX = 27;

const episode::BossRules& rules = episode::settings.boss;
const u16 kFallHits = rules.fallHits;

// The flight's rows relative to where its bob started, after each bob step.
constexpr int kBobRows[14] = {2, 4, 5, 5, 4, 2, 0, -2, -4, -5, -5, -4, -2, 0};

using SpawnerRecord = std::array<u16, 3>;  // type, x, y

// What one actor pass did.
struct Tick {
    u16 x, y, data1;
    std::vector<u16> sounds;
    std::vector<DrawCall> draws;               // of sprite 102
    std::vector<DecorationRecord> decorations;  // made in this pass
    std::vector<SpawnerRecord> spawners;        // made in this pass
};

std::vector<DrawCall> Drawn(u16 x, u16 y, u16 upper, u16 upperX, u16 mode) {
    return {{SPRITE, 0, x, y, mode}, {SPRITE, upper, upperX, static_cast<u16>(y - 4), mode}};
}
std::vector<DecorationRecord> Dust(u16 x, u16 y) {
    return {{97, 6, x, y, 8, 1}, {97, 6, static_cast<u16>(x + 3), y, 2, 1}};
}

class BossTest : public BossRoomTest {
protected:
    static void Phase(u16 slot, u16 data1, u16 data2 = 0, u16 data3 = 0, u16 data4 = 0) {
        Actor& a = actors[slot];
        a.data1 = data1;
        a.data2 = data2;
        a.data3 = data3;
        a.data4 = data4;
    }

    // One actor pass with the pools emptied first.
    Tick Pass(u16 slot) {
        kit.ClearTraces();
        ClearEffectPools();
        kit.ActorPass();
        Tick t{actors[slot].x, actors[slot].y, actors[slot].data1, kit.sounds(), kit.DrawsOf(SPRITE), LiveDecorations(), {}};
        for (const Spawner& s : spawners)
            if (s.actorType != 0) t.spawners.push_back({s.actorType, s.x, s.y});
        return t;
    }

    // A pass in which the player, falling onto the boss, pounces on it.
    Tick PounceOn(u16 slot) {
        playerX = actors[slot].x;
        playerY = static_cast<u16>(actors[slot].y - 4);
        isPlayerFalling = 1;
        isPlayerRecoiling = 0;
        playerRecoilLeft = 0;
        Tick t = Pass(slot);
        Away();
        return t;
    }

};

// ---- The phases -----------------------------------------------------------------------

TEST_F(BossTest, RisesTwelveRowsInSixTicksAndHoversSeven) {
    u16 b = Boss();
    for (int tick = 1; tick <= 13; ++tick) {
        SCOPED_TRACE("tick " + std::to_string(tick));
        Tick t = Pass(b);
        u16 y = static_cast<u16>(tick <= 6 ? BY - 2 * tick : BY - 12);
        EXPECT_EQ(t.y, y);
        EXPECT_EQ(t.x, BX);
        EXPECT_EQ(t.data1, tick < 6 ? 0 : tick < 13 ? 1 : 2);
        EXPECT_EQ(t.draws, Drawn(BX, y, 1, BX, DRAW_MODE_NORMAL));
        EXPECT_TRUE(t.sounds.empty());
        EXPECT_TRUE(t.decorations.empty());
    }
    // The flight's first tick bobs down two rows with its sound.
    Tick t = Pass(b);
    EXPECT_EQ(t.y, BY - 10);
    EXPECT_EQ(t.sounds, std::vector<u16>{56});
}

// Placed on the floor: rise, hover, flight, stomps, lift and the next
// flight, with no random draw anywhere.
TEST_F(BossTest, PhasesCycleFromRiseToTheNextFlight) {
    u16 b = Boss();
    std::vector<std::array<int, 2>> phases;  // phase, ticks in it
    for (int tick = 0; tick < 1000 && phases.size() < 6; ++tick) {
        Tick t = Pass(b);
        if (phases.empty() || phases.back()[0] != actors[b].data1) phases.push_back({actors[b].data1, 0});
        ++phases.back()[1];
    }
    ASSERT_EQ(phases.size(), 6u);
    // The phase changes on its last tick: the rise's sixth, the hover's
    // seventh, the flight's 201st, the lift's sixth.
    EXPECT_EQ(phases[0], (std::array<int, 2>{0, 5}));
    EXPECT_EQ(phases[1], (std::array<int, 2>{1, 7}));
    EXPECT_EQ(phases[2], (std::array<int, 2>{2, 201}));
    // The stomps enter falling from 8 rows up and land on stomp tick 8, then
    // jump every 16 ticks (6 rising, one steering, 9 falling under
    // gravity); the jump from tick 88 is still falling after tick 101 and
    // lands for good on stomp tick 103.
    EXPECT_EQ(phases[3], (std::array<int, 2>{3, 103}));
    EXPECT_EQ(phases[4], (std::array<int, 2>{4, 6}));
    EXPECT_EQ(phases[5][0], 2);
    EXPECT_EQ(actors[b].data2, 0);
    EXPECT_EQ(actors[b].data3, 0);
    EXPECT_EQ(randAt, 0u);
    EXPECT_EQ(randStepCount, 0);
    EXPECT_EQ(actors[b].dead, 0);
}

// The flight from its first tick: 30 ticks of bob in place, 170 of sweeping
// from wall to wall (west first: data4 starts at 0) with a puff and sound 37
// at each turn and the parachute balls at flight ticks 100 and 102, and the
// tick that ends it.
TEST_F(BossTest, FlightBobsSweepsAndDropsTwoBallsIn201Ticks) {
    const u16 y0 = 21;
    u16 b = Boss(BX, y0);
    Phase(b, 2);
    const std::vector<int> westTurns = {39, 93, 147}, eastTurns = {66, 120, 174};
    u16 x = BX;
    int heading = -1;
    for (int n = 0; n <= 200; ++n) {
        SCOPED_TRACE("flight tick " + std::to_string(n));
        u16 before = x;
        Tick t = Pass(b);
        u16 y = static_cast<u16>(y0 + kBobRows[n % 14]);
        std::vector<u16> sounds;
        std::vector<DecorationRecord> puffs;
        std::vector<SpawnerRecord> balls;
        if (n % 14 == 0) sounds.push_back(56);
        if ((n == 100 || n == 102) && rules.dropsParachuteBalls) {
            sounds.push_back(65);
            balls.push_back({86, static_cast<u16>(before + 2), static_cast<u16>(y - 5)});
        }
        bool westTurn = std::find(westTurns.begin(), westTurns.end(), n) != westTurns.end();
        bool eastTurn = std::find(eastTurns.begin(), eastTurns.end(), n) != eastTurns.end();
        if (westTurn || eastTurn) {
            sounds.push_back(37);
            puffs.push_back({97, 6, static_cast<u16>(westTurn ? X_MIN : X_MAX + 3), static_cast<u16>(y - 2), 5, 1});
            heading = westTurn ? 1 : -1;
        } else if (n >= 30 && n <= 199) {
            x = static_cast<u16>(x + heading);
        }
        ASSERT_EQ(t.y, y);
        ASSERT_EQ(t.x, x);
        EXPECT_GE(t.x, X_MIN);
        EXPECT_LE(t.x, X_MAX);
        EXPECT_EQ(t.sounds, sounds);
        EXPECT_EQ(t.decorations, puffs);
        EXPECT_EQ(t.spawners, balls);
        EXPECT_EQ(t.draws, Drawn(x, y, 1, x, DRAW_MODE_NORMAL));
        EXPECT_EQ(t.data1, n < 200 ? 2 : 3);
    }
    EXPECT_EQ(x, 2);  // one column short of the west wall
    EXPECT_EQ(actors[b].data2, 0);
    EXPECT_EQ(actors[b].data3, 8);  // the stomps begin falling
    EXPECT_EQ(randAt, 0u);
}

// A full spawner pool drops the ball; its sound still plays.
TEST_F(BossTest, FullSpawnerPoolDropsTheBallButNotItsSound) {
    u16 b = Boss(BX, 21);
    Phase(b, 2, 100, 100);
    kit.ClearTraces();
    for (Spawner& s : spawners) s = {1, 3, 3, 0};
    kit.ActorPass();
    for (const Spawner& s : spawners) EXPECT_EQ(s.actorType, 1);
    EXPECT_EQ(kit.sounds(), rules.dropsParachuteBalls ? std::vector<u16>{65} : std::vector<u16>{});
    EXPECT_EQ(actors[b].x, BX - 1);
}

TEST_F(BossTest, BobIntoAFloorStaysOrBouncesUp) {
    struct Case {
        const char* name;
        u16 step;  // data3: 0 is a bob of +2, 2 one of +1
        u16 y;
        u16 after;
    };
    const Case cases[] = {
        {"+2 with the floor two rows down stays", 0, FLOOR - 2, FLOOR - 2},
        {"+2 clear of the floor", 0, FLOOR - 3, FLOOR - 1},
        {"+1 with the floor just below goes up one", 2, FLOOR - 1, FLOOR - 2},
        {"+1 clear of the floor", 2, FLOOR - 2, FLOOR - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        u16 b = Boss(BX, c.y);
        Phase(b, 2, 0, c.step);
        Tick t = Pass(b);
        EXPECT_EQ(t.y, c.after);
        EXPECT_EQ(t.x, BX);
        EXPECT_EQ(actors[b].data3, c.step + 1);
    }
}

// From the flight's end: falls under gravity while steering at the player,
// lands with sound 50 and dust and jumps again (twelve rows in six ticks);
// the first landing after tick 101 is the last (sound 37), then the lift of
// six rows and a new flight.
TEST_F(BossTest, StompsJumpAtThePlayerUntilTheLastLandingThenLift) {
    u16 b = Boss(5, 21);
    Phase(b, 3, 0, 8);
    playerX = 20;  // columns 17 and beyond are "at" it: x + 3 < 20 no longer holds
    playerY = 5;
    int landings = 0;
    u16 lastY = actors[b].y;
    for (int n = 1; actors[b].data1 == 3 && n < 400; ++n) {
        SCOPED_TRACE("stomp tick " + std::to_string(n));
        const bool rising = actors[b].data3 <= 5;
        const u16 xBefore = actors[b].x;
        Tick t = Pass(b);
        if (t.data1 == 3) {
            ASSERT_EQ(actors[b].data2, n);
        }
        EXPECT_EQ(t.draws, Drawn(t.x, t.y, 1, t.x, DRAW_MODE_NORMAL));
        if (rising) {
            EXPECT_EQ(t.y, lastY - 2);
            EXPECT_EQ(t.x, xBefore);
            EXPECT_TRUE(t.sounds.empty());
        } else if (t.data1 == 3 && actors[b].data3 == 0) {
            ++landings;
            EXPECT_LE(n, 101);
            EXPECT_EQ(t.y, FLOOR - 1);
            EXPECT_EQ(t.sounds, std::vector<u16>{50});
            EXPECT_EQ(t.decorations, Dust(t.x, FLOOR - 1));
            EXPECT_EQ(actors[b].weighted, 0);
        } else if (t.data1 == 4) {
            EXPECT_GT(n, 101);
            EXPECT_EQ(t.y, FLOOR - 1);
            EXPECT_EQ(t.sounds, std::vector<u16>{37});
            EXPECT_EQ(t.decorations, Dust(t.x, FLOOR - 1));
            EXPECT_EQ(actors[b].weighted, 0);
        } else {
            EXPECT_GE(t.y, lastY);  // falling
            EXPECT_TRUE(t.sounds.empty());
            if (n <= 101) {
                EXPECT_EQ(actors[b].weighted, 1);
                EXPECT_EQ(t.x, xBefore < 17 ? xBefore + 1 : xBefore);
            }
        }
        lastY = t.y;
    }
    EXPECT_GE(landings, 3);
    EXPECT_EQ(actors[b].x, 17);
    ASSERT_EQ(actors[b].data1, 4);
    for (int k = 1; k <= 6; ++k) {
        Tick t = Pass(b);
        EXPECT_EQ(t.y, FLOOR - 1 - k);
        EXPECT_EQ(t.data1, k < 6 ? 4 : 2);
    }
    EXPECT_EQ(actors[b].data2, 0);
    EXPECT_EQ(actors[b].data3, 0);
    Tick t = Pass(b);  // the new flight's first bob
    EXPECT_EQ(t.y, FLOOR - 5);
    EXPECT_EQ(t.sounds, std::vector<u16>{56});
}

TEST_F(BossTest, StompSteersAtThePlayerWhileFallingAndNotInTheLastFall) {
    struct Case {
        const char* name;
        u16 data2;  // ticks before this one
        u16 px;
        u16 x;      // after the tick
        u16 y;
        u16 weighted;
    };
    const Case cases[] = {
        {"player west: one column west", 0, 3, BX - 1, 25, 1},
        {"player on its column: west", 0, BX, BX - 1, 25, 1},
        {"player under its middle: keeps its column", 0, BX + 3, BX, 25, 1},
        {"player east: one column east", 0, BX + 4, BX + 1, 25, 1},
        {"tick 101 still steers", 100, BX + 4, BX + 1, 25, 1},
        {"tick 102: straight down one row", 101, BX + 4, BX, 26, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        u16 b = Boss(BX, 25);
        Phase(b, 3, c.data2, 6);
        playerX = c.px;
        Tick t = Pass(b);
        EXPECT_EQ(t.x, c.x);
        EXPECT_EQ(t.y, c.y);
        EXPECT_EQ(actors[b].weighted, c.weighted);
        EXPECT_EQ(t.data1, 3);
    }
    // At the walls it cannot steer further.
    ResetActorGlobals();
    u16 b = Boss(X_MAX, 25);
    Phase(b, 3, 0, 6);
    playerX = 50;
    EXPECT_EQ(Pass(b).x, X_MAX);
}

// The last fall also ends with the body sunk into the floor.
TEST_F(BossTest, LastFallLandsOnOrInAFloor) {
    for (u16 y : {u16(FLOOR - 1), FLOOR}) {
        SCOPED_TRACE(y);
        ResetActorGlobals();
        u16 b = Boss(BX, y);
        Phase(b, 3, 101, 7);
        Tick t = Pass(b);
        EXPECT_EQ(t.data1, 4);
        EXPECT_EQ(t.y, y);
        EXPECT_EQ(t.sounds, std::vector<u16>{37});
        EXPECT_EQ(t.decorations, Dust(BX, y));
    }
}

// A pounce in the rise or the stomps sends it into its flight at tick 31,
// heading east: it sweeps at once, without the bob in place.
TEST_F(BossTest, PounceOutsideTheFlightEntersItAtTick31HeadingEast) {
    struct Case {
        const char* name;
        u16 data1, data2, data3, weighted;
    };
    const Case cases[] = {
        {"rising", 0, 2, 0, 0},
        {"stomp rising", 3, 2, 2, 0},
        {"stomp falling", 3, 40, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        u16 b = Boss(BX, 25);
        Phase(b, c.data1, c.data2, c.data3);
        actors[b].weighted = c.weighted;
        PounceOn(b);
        const Actor& a = actors[b];
        ASSERT_EQ(a.data5, 1);
        EXPECT_EQ(a.data1, 2);
        EXPECT_EQ(a.data2, 31);
        EXPECT_EQ(a.data4, 1);
        EXPECT_EQ(a.weighted, 0);
        u16 x = a.x, y = a.y;
        // The flash is drawn where it stood, then it bobs and sweeps east.
        Tick t = Pass(b);
        EXPECT_EQ(t.draws, Drawn(x, y, 1, x, DRAW_MODE_WHITE));
        EXPECT_EQ(t.x, x + 1);
        EXPECT_EQ(t.y, y + 2);
        EXPECT_EQ(t.sounds, std::vector<u16>{56});
        EXPECT_EQ(t.data1, 2);
        EXPECT_EQ(Pass(b).x, x + 2);
    }
}

// ---- Drawing ---------------------------------------------------------------------------

TEST_F(BossTest, FlashLastsTenTicksAndTheLastDrawsTwice) {
    for (u16 hits : {u16(2), u16(5)}) {
        SCOPED_TRACE(hits);
        ResetActorGlobals();
        u16 b = Boss(BX, 25);
        Phase(b, 1, 100);  // hovering
        actors[b].data5 = hits;
        actors[b].westFree = 10;
        const u16 flashFrame = hits < 4 ? 1 : 5;
        const std::vector<DrawCall> normal = hits < 4 ? Drawn(BX, 25, 1, BX, DRAW_MODE_NORMAL)
                                                      : Drawn(BX, 25, 4, BX + 1, DRAW_MODE_NORMAL);
        for (int tick = 1; tick <= 11; ++tick) {
            SCOPED_TRACE("tick " + std::to_string(tick));
            Tick t = Pass(b);
            std::vector<DrawCall> expected;
            if (tick <= 10) expected = Drawn(BX, 25, flashFrame, BX, tick % 2 == 1 ? DRAW_MODE_WHITE : DRAW_MODE_NORMAL);
            if (tick >= 10) expected.insert(expected.end(), normal.begin(), normal.end());
            EXPECT_EQ(t.draws, expected);
            EXPECT_EQ(actors[b].westFree, tick <= 10 ? 10 - tick : 0);
        }
        EXPECT_EQ(actors[b].data2, 89);  // the hover went on beneath the flash
    }
}

TEST_F(BossTest, UpperPartTurnsToThePlayerOnceItsTopIsGone) {
    struct Case {
        u16 hits, px;
        u16 frame, upperX;
    };
    const Case cases[] = {
        {0, 50, 1, BX},      {3, 5, 1, BX},       {4, 5, 2, BX + 1},   {4, BX, 2, BX + 1},
        {4, BX + 1, 3, BX + 1}, {4, BX + 2, 3, BX + 1}, {4, BX + 3, 4, BX + 1}, {11, 50, 4, BX + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("hits " + std::to_string(c.hits) + ", player at " + std::to_string(c.px));
        ResetActorGlobals();
        u16 b = Boss(BX, 25);
        Phase(b, 1, 100);
        actors[b].data5 = c.hits;
        playerX = c.px;
        EXPECT_EQ(Pass(b).draws, Drawn(BX, 25, c.frame, c.upperX, DRAW_MODE_NORMAL));
    }
}

TEST_F(BossTest, PhaseWordPastTheLiftOnlyDraws) {
    u16 b = Boss(BX, 25);
    Phase(b, 9, 4, 4, 1);
    Tick t = Pass(b);
    EXPECT_EQ(t.draws, Drawn(BX, 25, 1, BX, DRAW_MODE_NORMAL));
    EXPECT_EQ(t.y, 25);
    EXPECT_EQ(actors[b].data2, 4);
    EXPECT_TRUE(t.sounds.empty());
}

// ---- The fall and the defeat -------------------------------------------------------

// The hit that reaches the episode's count starts the fall: a row a tick,
// white on odd rows, until it stands on the floor; that tick starts the
// defeat's countdown of 80.
TEST_F(BossTest, LastHitStartsTheFallAndTheLandingTheDefeat) {
    u16 b = Boss(BX, 21);
    Phase(b, 2, 5, 5);
    actors[b].data5 = static_cast<u16>(kFallHits - 1);
    PounceOn(b);
    ASSERT_EQ(actors[b].data5, kFallHits);
    u16 y = actors[b].y;
    ASSERT_LT(y, FLOOR - 2);
    while (y < FLOOR - 1) {
        SCOPED_TRACE("row " + std::to_string(y + 1));
        Tick t = Pass(b);
        ++y;
        EXPECT_EQ(t.y, y);
        EXPECT_EQ(t.x, BX);
        EXPECT_EQ(t.draws, Drawn(BX, y, 5, BX, y % 2 == 1 ? DRAW_MODE_WHITE : DRAW_MODE_NORMAL));
        EXPECT_EQ(actors[b].eastFree, y == FLOOR - 1 ? 80 : 0);
        EXPECT_TRUE(t.sounds.empty());
    }
    Tick t = Pass(b);
    EXPECT_EQ(actors[b].eastFree, 79);
    EXPECT_EQ(t.y, FLOOR - 1);
}

TEST_F(BossTest, HitsBelowTheCountKeepItsPhases) {
    u16 b = Boss(BX, 25);
    Phase(b, 1, 100);
    actors[b].data5 = static_cast<u16>(kFallHits - 1);
    Tick t = Pass(b);
    EXPECT_EQ(t.y, 25);
    EXPECT_EQ(actors[b].data2, 99);
}

TEST_F(BossTest, FallEndingOnAFloorStartsTheDefeatUndrawn) {
    u16 b = Boss();
    actors[b].data5 = kFallHits;
    Tick t = Pass(b);
    EXPECT_EQ(actors[b].eastFree, 80);
    EXPECT_EQ(t.y, BY);
    EXPECT_TRUE(t.draws.empty());
}

// Contact takes pounces up to its own limit, past the count of the fall:
// they do not send the falling boss back to its phases.
TEST_F(BossTest, PouncesDuringTheFallDoNotCancelIt) {
    u16 b = Boss(BX, 21);
    Phase(b, 3, 50, 7);
    actors[b].data5 = kFallHits;
    u16 y = 21;
    while (actors[b].eastFree == 0 && y < FLOOR) {
        actors[b].hurtCooldown = 0;
        Tick t = PounceOn(b);
        ++y;
        ASSERT_EQ(t.y, y);
        EXPECT_EQ(t.draws, Drawn(BX, y, 5, BX, y % 2 == 1 ? DRAW_MODE_WHITE : DRAW_MODE_NORMAL));
    }
    EXPECT_EQ(y, FLOOR - 1);
    EXPECT_EQ(actors[b].eastFree, 80);
    EXPECT_EQ(actors[b].data5, episode::settings.bossContactHitLimit);
    const u32 score = gameScore;
    int ticks = 0;
    while (winGame == 0 && winLevel == 0 && ticks < 100) {
        Pass(b);
        ++ticks;
    }
    EXPECT_EQ(ticks, 57);
    EXPECT_EQ(gameScore, score + 100000);
}

// On the floor 40 ticks flashing and smoking, then a row a tick upward with
// dust and sound 56 every third tick, until it leaves the view (row 16, at
// countdown 23): the end, once, with 100000 points.
TEST_F(BossTest, DefeatSitsFortyTicksThenRisesOutOfViewAndEnds) {
    u16 b = Boss();
    actors[b].data5 = kFallHits;
    actors[b].eastFree = 80;
    actors[b].weighted = 1;
    const u32 score = gameScore;
    for (int d = 79; d >= 23; --d) {
        SCOPED_TRACE("countdown " + std::to_string(d));
        Tick t = Pass(b);
        EXPECT_EQ(actors[b].eastFree, d);
        const u16 y = static_cast<u16>(d > 39 ? BY : BY - (40 - d));
        EXPECT_EQ(t.y, y);
        EXPECT_EQ(actors[b].weighted, 0);
        EXPECT_EQ(t.draws, Drawn(BX, y, 5, BX, d % 2 == 1 ? DRAW_MODE_WHITE : DRAW_MODE_NORMAL));
        const bool smoke = d <= 39 && d % 3 == 0;
        EXPECT_EQ(t.sounds, smoke ? std::vector<u16>{56} : std::vector<u16>{});
        EXPECT_EQ(t.decorations, smoke || (d > 39 && d % 2 == 1) ? Dust(BX, y) : std::vector<DecorationRecord>{});
        const bool end = d == 23;
        EXPECT_EQ(winGame, end && rules.defeatWinsEpisode ? 1 : 0);
        EXPECT_EQ(winLevel, end && !rules.defeatWinsEpisode ? 1 : 0);
        EXPECT_EQ(gameScore, end ? score + 100000 : score);
    }
}

TEST_F(BossTest, DefeatEnds) {
    struct Case {
        const char* name;
        u16 eastFree, y, view;  // countdown before the tick, row, scrollY
        bool end;
        u16 after;  // row after the tick
        bool byRowZero = false;  // it ends only where the build's boss ends at row 0
    };
    const Case cases[] = {
        {"countdown reaching 1 in view", 2, BY, VIEW_TOP, true, BY - 1},
        {"countdown 2 in view", 3, BY, VIEW_TOP, false, BY - 1},
        {"already out of view at 29", 30, 12, VIEW_TOP, true, 11},
        {"out of view at 30", 31, 12, VIEW_TOP, false, 11},
        {"still in view at 29", 30, VIEW_TOP + 1, VIEW_TOP, false, VIEW_TOP},
        {"rise to row 0", 20, 1, 0, false, 0, true},
        {"sitting at row 0", 50, 0, 0, false, 0, true},
        {"rising from row 0", 10, 0, 0, false, 0, true},
        {"sitting at row 1", 50, 1, 0, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        winGame = winLevel = 0;
        scrollY = c.view;
        u16 b = Boss(BX, c.y);
        actors[b].data5 = kFallHits;
        actors[b].eastFree = c.eastFree;
        const u32 score = gameScore;
        const bool end = c.end || (c.byRowZero && episode::settings.boss.defeatEndsAtRowZero);
        Tick t = Pass(b);
        EXPECT_EQ(t.y, c.after);
        EXPECT_EQ(actors[b].dead, 0);
        EXPECT_EQ(winGame + winLevel, end ? 1 : 0);
        EXPECT_EQ(gameScore, end ? score + 100000 : score);
    }
}

// ---- Near the map's top ----------------------------------------------------------------

// Every rise stops at row 0: the row never wraps, so the boss stays in the
// map (the actor pass would drop it as fallen out).
TEST_F(BossTest, RisesNeverWrapPastRowZero) {
    struct Case {
        const char* name;
        u16 data1, data2, data3, y;
        std::vector<u16> rows;  // after each tick
    };
    const Case cases[] = {
        {"rise", 0, 0, 0, 3, {1, 0, 0, 0}},
        {"stomp jump", 3, 0, 0, 3, {1, 0, 0, 0}},
        {"lift", 4, 0, 0, 2, {1, 0, 0, 0}},
        {"bob upward", 2, 0, 5, 1, {0, 0, 0, 0, 0, 0, 1, 3}},
    };
    scrollY = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        u16 b = Boss(BX, c.y);
        Phase(b, c.data1, c.data2, c.data3);
        std::vector<u16> rows;
        for (std::size_t k = 0; k < c.rows.size(); ++k) rows.push_back(Pass(b).y);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(actors[b].dead, 0);
    }
}

// ---- The first tick ----------------------------------------------------------------------

TEST_F(BossTest, FirstTickShowsTheBubbleAndStartsTheBossMusicOnce) {
    sawBossBubble = 0;
    playerX = 20;
    playerY = 10;
    u16 b = Boss();
    Pass(b);
    EXPECT_EQ(sawBossBubble, 1);
    EXPECT_EQ(kit.musicCalls(), (std::vector<int>{GameplayKit::KIT_STOP_MUSIC, MUSIC_BOSS}));
    ASSERT_EQ(numActors, 2);
    EXPECT_EQ(actors[1].sprite, 244);
    EXPECT_EQ(actors[1].x, 19);
    EXPECT_EQ(actors[1].y, 5);
    EXPECT_EQ(actors[b].y, BY - 2);  // the rise runs in the same tick
    // Later ticks, and a second boss, show and start nothing.
    u16 second = Boss(BX + 8);
    for (int k = 0; k < 3; ++k) {
        Pass(b);
        EXPECT_TRUE(kit.musicCalls().empty());
    }
    EXPECT_EQ(numActors, 3);
    EXPECT_EQ(actors[second].y, BY - 6);
}

TEST_F(BossTest, FullActorTableDropsTheBubbleButStartsTheMusic) {
    sawBossBubble = 0;
    u16 b = Boss();
    while (numActors <= NEW_ACTOR_APPEND_LIMIT) {
        Actor& a = actors[numActors++];
        a = Actor{};
        a.x = 60;  // out of view: never ticked
    }
    Pass(b);
    EXPECT_EQ(sawBossBubble, 1);
    EXPECT_EQ(kit.musicCalls(), (std::vector<int>{GameplayKit::KIT_STOP_MUSIC, MUSIC_BOSS}));
    EXPECT_EQ(numActors, NEW_ACTOR_APPEND_LIMIT + 1);
    for (u16 i = 0; i < numActors; ++i) EXPECT_NE(actors[i].sprite, 244) << i;
    EXPECT_EQ(actors[b].y, BY - 2);
}

TEST_F(BossTest, SlotPastTheTableIsIgnored) {
    sawBossBubble = 0;
    ActBoss(MAX_ACTORS);
    EXPECT_EQ(sawBossBubble, 0);
    EXPECT_TRUE(kit.musicCalls().empty());
}

}  // namespace

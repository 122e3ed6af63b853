// Hazards and traps on small kit maps: the jump pads' spring, the spikes'
// and spear's cycles, the flames and their puffs (full pools included), the
// smoke's draws, the arrow pistons, the fireball's countdown, flight and
// returns, the force-field beam, the bear trap's hold and its end in an
// explosion, and the mystery wall rising to its ceiling.
#include "game/gameplay/hazards.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/status_bar.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "game/gameplay/player_contact.h"
#include "tests/support/gameplay/gameplay_kit.h"

namespace {

constexpr u16 V_WALL_W = 80, V_WALL_E = 88, V_CEIL = 96, V_SLOPE = 104, V_FLOOR = 112;
const std::vector<MapLegendEntry> kLegend = {{'<', V_WALL_W, TILE_BLOCK_WEST},
                                             {'>', V_WALL_E, TILE_BLOCK_EAST},
                                             {'^', V_CEIL, TILE_BLOCK_NORTH},
                                             {'/', V_SLOPE, TILE_SLOPED},
                                             {'_', V_FLOOR, TILE_BLOCK_SOUTH}};

void FillDecorations() {
    for (u16 k = 0; k < MAX_DECORATIONS; ++k) NewDecoration(99, 1, 60, 30, 0, 0);
}

class HazardsTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit.ActorSprite(2, 1, 3, 2);      // jump pad
        kit.ActorSprite(3, 1, 5);         // arrow pistons
        kit.ActorSprite(4, 1, 5);
        kit.ActorSprite(5, 1, 2, 2);      // fireball
        kit.ActorSprite(15, 1, 1, 4);     // sparkle
        kit.ActorSprite(18, 2, 1, 3);     // spikes
        kit.ActorSprite(88, 1, 2, 3);
        kit.ActorSprite(26, 4, 6, 4);     // explosion
        kit.ActorSprite(41, 3, 1);        // spear
        kit.ActorSprite(62, 2, 2);        // mystery wall
        kit.ActorSprite(97, 1, 1, 6);     // puff
        kit.ActorSprite(98, 1, 1, 6);     // smoke
        kit.ActorSprite(122, 1, 1, 3);    // force fields
        kit.ActorSprite(123, 1, 1, 3);
        kit.ActorSprite(151, 1, 1, 6);    // small flame
        kit.ActorSprite(162, 2, 3, 3);    // bear trap
        kit.ActorSprite(233, 3, 1, 4);    // flame pulses
        kit.ActorSprite(234, 3, 1, 4);
        kit.ActorSprite(235, 2, 4);       // the hurt bubble
        kit.ActorSprite(248, 1, 1);       // smoke emitters
        kit.ActorSprite(249, 1, 1);
        kit.PlayerFrame(0, 5, 3);
        kit.InstallSprites();
        kit.Map(OpenRows(40), kLegend, 64);
        // The player far from everything unless a test places it.
        playerX = 1000;
        playerY = 1000;
    }
    // One actor pass; what it drew of `sprite` and sounded.
    std::vector<DrawCall> Pass(u16 sprite) {
        kit.ClearTraces();
        kit.ActorPass();
        return kit.DrawsOf(sprite);
    }

    GameplayKit kit;
};

// ---- Jump pads --------------------------------------------------------------------

// Sprung (data1 3, as a bounce leaves it) the pad shows frame 1 for three
// ticks; the hanging pad is drawn flipped and drops from its rest row y + 1
// to y + 3 meanwhile.
TEST_F(HazardsTest, JumpPadsShowTheSpringForThreeTicks) {
    struct Case {
        u16 type;
        std::vector<DrawCall> draws;  // one per tick
    };
    const Case cases[] = {
        {2, {{2, 0, 10, 8, 0}, {2, 1, 10, 8, 0}, {2, 1, 10, 8, 0}, {2, 1, 10, 8, 0}, {2, 0, 10, 8, 0}}},
        {217, {{2, 0, 10, 9, 4}, {2, 1, 10, 11, 4}, {2, 1, 10, 11, 4}, {2, 1, 10, 11, 4}, {2, 0, 10, 9, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ResetActorGlobals();
        auto rows = OpenRows(40);
        rows[9] = std::string(64, '_');  // the standing pad rests on a floor
        kit.Map(rows, kLegend, 64);
        u16 slot = PlaceActor(c.type, 10, 8);
        std::vector<DrawCall> draws;
        for (int t = 0; t < 5; ++t) {
            if (t == 1) actors[slot].data1 = 3;
            for (const DrawCall& d : Pass(2)) draws.push_back(d);
        }
        EXPECT_EQ(draws, c.draws);
        EXPECT_EQ(actors[slot].data1, 0);
    }
}

// ---- Spikes, spear, small flame ---------------------------------------------------------

// From the constructor's state the spikes stay out 20 ticks (sound 9 on the
// 20th), go in over 21 and 22, hide until 40 (sound 9), come out over 41
// and 42.
TEST_F(HazardsTest, SpikesCycleFortyTicks) {
    for (u16 type : {18, 88}) {
        SCOPED_TRACE(type);
        ResetActorGlobals();
        u16 slot = PlaceActor(type, 10, 10);
        EXPECT_EQ(actors[slot].data1, 1);
        for (int t = 1; t <= 62; ++t) {
            SCOPED_TRACE("tick " + std::to_string(t));
            int c = (t - 1) % 40 + 1;
            u16 frame = c <= 20 ? 0 : c == 21 ? 1 : c <= 40 ? 2 : 0;
            if (t == 41) frame = 1;
            std::vector<DrawCall> drawn = Pass(type);
            if (frame == 2) EXPECT_TRUE(drawn.empty());
            else EXPECT_EQ(drawn, (std::vector<DrawCall>{{type, frame, 10, 10, 0}}));
            EXPECT_EQ(actors[slot].frame, frame);
            bool clank = t % 20 == 0;
            EXPECT_EQ(kit.sounds(), clank ? std::vector<u16>{9} : std::vector<u16>{});
        }
    }
}

// When the timer turns over with the spikes half out (frame 1) they just
// take their ordinary step, silently.
TEST_F(HazardsTest, SpikesHalfOutWhenTheTimerTurnsTakeTheOrdinaryStep) {
    u16 slot = PlaceActor(18, 10, 10);
    for (u16 direction : {0, 1}) {
        SCOPED_TRACE(direction);
        kit.ClearTraces();
        actors[slot].frame = 1;
        actors[slot].data1 = direction;
        actors[slot].data2 = 19;
        nextDrawMode = DRAW_MODE_NORMAL;
        ActReciprocatingSpikes(slot);
        EXPECT_EQ(actors[slot].data2, 0);
        EXPECT_EQ(actors[slot].data1, direction);
        EXPECT_EQ(actors[slot].frame, direction == 0 ? 2 : 0);
        EXPECT_EQ(nextDrawMode, direction == 0 ? DRAW_MODE_HIDDEN : DRAW_MODE_NORMAL);
        EXPECT_TRUE(kit.sounds().empty());
    }
}

TEST_F(HazardsTest, SpearRestsFourteenTicksThenStrikesDownAndBack) {
    u16 slot = PlaceActor(41, 10, 10);
    std::vector<u16> ys;
    for (int t = 0; t < 33; ++t) {
        ActReciprocatingSpear(slot);
        ys.push_back(actors[slot].y);
    }
    std::vector<u16> expected(14, 10);
    for (u16 y = 11; y <= 18; ++y) expected.push_back(y);
    for (u16 y = 17; y >= 10; --y) expected.push_back(y);
    expected.push_back(10);  // the step back to 0
    expected.push_back(10);  // the next cycle's first rest
    expected.push_back(10);
    EXPECT_EQ(ys, expected);
    EXPECT_EQ(actors[slot].data1, 2);
}

TEST_F(HazardsTest, SmallFlameCyclesSixFrames) {
    u16 slot = PlaceActor(151, 10, 10);
    std::vector<u16> seen;
    for (int t = 0; t < 8; ++t) {
        ActSmallFlame(slot);
        seen.push_back(actors[slot].frame);
    }
    EXPECT_EQ(seen, (std::vector<u16>{1, 2, 3, 4, 5, 0, 1, 2}));
}

// ---- Flame pulse ----------------------------------------------------------------------

// 16 shown ticks of pulseframes, a puff rising north and sound 54 on each
// frame-2 tick, then 30 hidden ticks; type 233 (placed one column west)
// puffs at x - 1, type 234 at x.
TEST_F(HazardsTest, FlamePulseShowsSixteenTicksAndPausesThirty) {
    const u16 pulse[16] = {0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 1, 0};
    struct Case {
        u16 type, x, puffX;
    };
    for (const Case& c : {Case{233, 9, 8}, Case{234, 10, 10}}) {
        SCOPED_TRACE(c.type);
        ResetActorGlobals();
        ClearEffectPools();
        u16 slot = PlaceActor(c.type, 10, 10);
        EXPECT_EQ(actors[slot].x, c.x);
        for (int t = 1; t <= 50; ++t) {
            SCOPED_TRACE("tick " + std::to_string(t));
            int k = (t - 1) % 46;
            std::vector<DrawCall> drawn = Pass(c.type);
            if (k < 16) {
                EXPECT_EQ(drawn, (std::vector<DrawCall>{{c.type, pulse[k], c.x, 10, 0}}));
            } else {
                EXPECT_TRUE(drawn.empty());
            }
            bool puff = k == 8 || k == 10 || k == 12;
            EXPECT_EQ(kit.sounds(), puff ? std::vector<u16>{54} : std::vector<u16>{});
            std::vector<DecorationRecord> puffs;
            if (puff) puffs.push_back({97, 6, c.puffX, 7, 1, 1});
            EXPECT_EQ(LiveDecorations(), puffs);
            ClearEffectPools();
        }
    }
}

TEST_F(HazardsTest, FlamePulseSoundsThreeTimesWithAFullDecorationPool) {
    FillDecorations();
    u16 slot = PlaceActor(234, 10, 10);
    for (int t = 0; t < 46; ++t) ActFlamePulse(slot);
    EXPECT_EQ(kit.sounds(), (std::vector<u16>{54, 54, 54}));
    for (const DecorationRecord& d : LiveDecorations()) EXPECT_EQ(d[0], 99);
}

// Mended: a step word past the table keeps the frame and makes no puff; the
// step still counts on.
TEST_F(HazardsTest, FlamePulseStepPastTheTableIsANoOp) {
    u16 slot = PlaceActor(234, 10, 10);
    actors[slot].frame = 3;
    actors[slot].data2 = 16;
    for (int t = 0; t < 3; ++t) ActFlamePulse(slot);
    EXPECT_EQ(actors[slot].frame, 3);
    EXPECT_EQ(actors[slot].data2, 19);
    EXPECT_EQ(actors[slot].data1, 0);
    EXPECT_TRUE(kit.sounds().empty());
    EXPECT_TRUE(LiveDecorations().empty());
}

// ---- Smoke emitter ----------------------------------------------------------------------

// One GameRand draw a tick, its low five bits kept in data1; a 0 puffs.
// With the player at (1000, 1003) and the view at 0, step 1 gives
// 12 + 1 + 2003 = 2016 (low bits 0) and step 2 gives 17 + 2 + 2003 = 2022 (6).
TEST_F(HazardsTest, SmokeEmitterPuffsOnAZeroDraw) {
    struct Case {
        u16 type;
        DecorationRecord puff;
    };
    for (const Case& c : {Case{248, {97, 6, 9, 10, 1, 1}}, Case{249, {98, 6, 8, 10, 1, 1}}}) {
        SCOPED_TRACE(c.type);
        ResetActorGlobals();
        ClearEffectPools();
        playerX = 1000;
        playerY = 1003;
        u16 slot = PlaceActor(c.type, 10, 10);
        EXPECT_TRUE(Pass(c.type).empty());  // always hidden
        EXPECT_EQ(randStepCount, 1);
        EXPECT_EQ(actors[slot].data1, 0);
        EXPECT_EQ(LiveDecorations(), std::vector<DecorationRecord>{c.puff});
        EXPECT_TRUE(Pass(c.type).empty());
        EXPECT_EQ(randStepCount, 2);
        EXPECT_EQ(actors[slot].data1, 6);
        EXPECT_EQ(LiveDecorations().size(), 1u);
    }
}

// ---- Arrow pistons ----------------------------------------------------------------------

TEST_F(HazardsTest, ArrowPistonsStrikeOnTicksTwentySixToThirtyOne) {
    struct Case {
        u16 type;
        int strike;  // the first move's direction
    };
    for (const Case& c : {Case{3, -1}, Case{4, +1}}) {
        SCOPED_TRACE(c.type);
        ResetActorGlobals();
        kit.ClearTraces();
        u16 slot = PlaceActor(c.type, 20, 10);
        u16 home = actors[slot].x;
        EXPECT_EQ(home, c.type == 4 ? 16 : 20);
        std::vector<int> offsets, soundTicks;
        for (int t = 1; t <= 34; ++t) {
            std::size_t before = kit.sounds().size();
            ActArrowPiston(slot);
            offsets.push_back(static_cast<i16>(actors[slot].x - home));
            if (kit.sounds().size() != before) soundTicks.push_back(t);
        }
        std::vector<int> expected(25, 0);
        for (int d : {1, 2, 3, 2, 1, 0, 0, 0, 0}) expected.push_back(d * c.strike);
        EXPECT_EQ(offsets, expected);
        EXPECT_EQ(soundTicks, (std::vector<int>{26, 29}));
        for (u16 s : kit.sounds()) EXPECT_EQ(s, 9);
    }
}

// The sound is heard by the position before the move: a piston just east
// of the view (x 38) is silent on tick 26 although that tick's move brings
// it into view; on tick 29 it stands in view and sounds.
TEST_F(HazardsTest, ArrowPistonSoundsByItsPlaceBeforeTheMove) {
    u16 slot = PlaceActor(3, 38, 10);
    std::vector<int> soundTicks;
    for (int t = 1; t <= 32; ++t) {
        std::size_t before = kit.sounds().size();
        ActArrowPiston(slot);
        if (t == 26) {
            EXPECT_EQ(actors[slot].x, 37);
        }
        if (kit.sounds().size() != before) soundTicks.push_back(t);
    }
    EXPECT_EQ(soundTicks, std::vector<int>{29});
}

// ---- Fireball ----------------------------------------------------------------------------

struct FireballTick {
    u16 x, y, frame, data1;
    std::vector<u16> sounds;
    std::vector<DecorationRecord> puffs;
};

class FireballTest : public HazardsTest {
protected:
    std::vector<FireballTick> Run(u16 slot, int ticks) {
        std::vector<FireballTick> out;
        for (int t = 0; t < ticks; ++t) {
            kit.ClearTraces();
            ActFireball(slot);
            const Actor& a = actors[slot];
            out.push_back({a.x, a.y, a.frame, a.data1, kit.sounds(), LiveDecorations()});
            ClearEffectPools();
        }
        return out;
    }
};

// On screen: counts to 29, sounds 36 and flies from tick 31 one column a
// tick; the wall at column 15 stops it on tick 35 (a puff on the column it
// left, sound 27, home); 30 ticks later it fires again. The frame flickers.
TEST_F(FireballTest, CountsDownFliesWestAndReturnsFromAWall) {
    auto rows = OpenRows(40);
    rows[10][15] = '<';
    kit.Map(rows, kLegend, 64);
    u16 slot = PlaceActor(5, 20, 10);
    auto ticks = Run(slot, 35);
    EXPECT_EQ(actors[slot].westFree, 0);  // the blocked step
    for (const FireballTick& r : Run(slot, 31)) ticks.push_back(r);
    EXPECT_EQ(actors[slot].westFree, 1);  // the next flight's free first step
    for (int t = 1; t <= 66; ++t) {
        SCOPED_TRACE("tick " + std::to_string(t));
        const FireballTick& r = ticks[t - 1];
        EXPECT_EQ(r.frame, t % 2);
        EXPECT_EQ(r.y, 10);
        int c = t <= 35 ? t : t - 35;  // ticks since the last return
        if (c <= 29) {
            EXPECT_EQ(r.data1, c);
            EXPECT_EQ(r.x, 20);
        } else if (c == 30) {
            EXPECT_EQ(r.data1, 30);
            EXPECT_EQ(r.sounds, std::vector<u16>{36});
            EXPECT_EQ(r.x, 20);
        } else if (t < 35) {
            EXPECT_EQ(r.data1, 30);
            EXPECT_EQ(r.x, 20 - (c - 30));
            EXPECT_TRUE(r.sounds.empty());
        }
        if (c != 30 && t != 35) {
            EXPECT_TRUE(r.sounds.empty());
        }
        if (t != 35) {
            EXPECT_TRUE(r.puffs.empty());
        }
    }
    const FireballTick& hit = ticks[34];
    EXPECT_EQ(hit.x, 20);
    EXPECT_EQ(hit.data1, 0);
    EXPECT_EQ(hit.sounds, std::vector<u16>{27});
    EXPECT_EQ(hit.puffs, (std::vector<DecorationRecord>{{97, 6, 16, 10, 1, 1}}));
}

// The flight's first step: a wall or a slope ends it at once with a puff
// (west: on the column left; east: one west of it) and sound 27.
TEST_F(FireballTest, BlockedOrSlopedFirstStepReturnsHome) {
    struct Case {
        const char* name;
        u16 type, x;            // map position
        u16 cellX;
        char cell;
        u16 puffX;
    };
    const Case cases[] = {
        {"west into a wall", 5, 20, 19, '<', 20},
        {"west onto a slope", 5, 20, 19, '/', 20},
        // Placed at 20 (columns 20 and 21); the step tests column 22.
        {"east into a wall", 6, 21, 22, '>', 19},
        {"east onto a slope", 6, 21, 22, '/', 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        auto rows = OpenRows(40);
        rows[10][c.cellX] = c.cell;
        kit.Map(rows, kLegend, 64);
        u16 slot = PlaceActor(c.type, c.x, 10);
        actors[slot].data1 = 30;
        auto ticks = Run(slot, 1);
        EXPECT_EQ(ticks[0].x, 20);
        EXPECT_EQ(ticks[0].y, 10);
        EXPECT_EQ(ticks[0].data1, 0);
        EXPECT_EQ(ticks[0].sounds, std::vector<u16>{27});
        EXPECT_EQ(ticks[0].puffs, (std::vector<DecorationRecord>{{97, 6, c.puffX, 10, 1, 1}}));
    }
}

// At the map's west edge the step onto column 0 is blocked (a puff on
// column 1).
TEST_F(FireballTest, MapEdges) {
    u16 shot = PlaceActor(5, 1, 10);
    actors[shot].data1 = 30;
    auto ticks = Run(shot, 1);
    EXPECT_EQ(ticks[0].x, 1);
    EXPECT_EQ(ticks[0].sounds, std::vector<u16>{27});
    EXPECT_EQ(ticks[0].puffs, (std::vector<DecorationRecord>{{97, 6, 1, 10, 1, 1}}));
}

// A shot leaving the view is home with countdown 0 at the end of that tick,
// silently; a launcher out of view stays at home with its countdown at 0.
TEST_F(FireballTest, LeavingTheViewOrOutOfViewStaysHome) {
    u16 shot = PlaceActor(6, 37, 10);  // stands at 36: x 37 is the last column in view
    actors[shot].data1 = 30;
    auto ticks = Run(shot, 2);
    EXPECT_EQ(ticks[0].x, 37);
    EXPECT_EQ(ticks[0].data1, 30);
    EXPECT_EQ(ticks[1].x, 36);
    EXPECT_EQ(ticks[1].data1, 0);
    EXPECT_TRUE(ticks[1].sounds.empty());
    EXPECT_TRUE(ticks[1].puffs.empty());

    u16 far = PlaceActor(5, 50, 10);
    for (const FireballTick& r : Run(far, 40)) {
        EXPECT_EQ(r.x, 50);
        EXPECT_EQ(r.data1, 0);
        EXPECT_TRUE(r.sounds.empty());
    }
}

// ---- Force field ----------------------------------------------------------------------------

// The beam runs east (123) or up (122) from the emitter's own cell to the
// first cell with the type's blocking bit; the emitter is hidden; the beam
// frame cycles 1, 2, 0.
TEST_F(HazardsTest, ForceFieldBeamRunsToTheFirstBlockingCell) {
    struct Case {
        const char* name;
        u16 type;
        u16 value;                               // the cells' value
        std::vector<std::array<u16, 2>> cells;
        u16 segments;                            // drawn from the emitter's cell on
    };
    const Case cases[] = {
        {"east to a wall", 123, V_WALL_E, {{9, 10}, {12, 10}}, 4},
        {"up to a ceiling", 122, V_CEIL, {{5, 7}, {5, 3}}, 3},
        {"the emitter's own cell blocks", 123, V_WALL_E, {{5, 10}}, 0},
        {"a ceiling does not stop an east beam", 123, V_CEIL, {{7, 10}}, 59},
        {"a wall does not stop an upward beam", 122, V_WALL_E, {{5, 8}}, 11},
        // Mended: without a blocking cell the beam ends at the map's edge.
        {"east with no wall: to the last column", 123, 0, {}, 59},
        {"up with no ceiling: to row 0", 122, 0, {}, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        kit.Map(OpenRows(40), kLegend, 64);
        for (const auto& cell : c.cells) SetMapTile(c.value, cell[0], cell[1]);
        u16 slot = PlaceActor(c.type, 5, 10);
        for (u16 beamFrame : {1, 2, 0, 1}) {
            std::vector<DrawCall> expected;
            for (u16 k = 0; k < c.segments; ++k) {
                u16 x = c.type == 123 ? static_cast<u16>(5 + k) : 5;
                u16 y = c.type == 123 ? 10 : static_cast<u16>(10 - k);
                expected.push_back({c.type, beamFrame, x, y, DRAW_MODE_NORMAL});
            }
            EXPECT_EQ(Pass(c.type), expected);
            EXPECT_EQ(actors[slot].data4, beamFrame);
            EXPECT_EQ(actors[slot].data1, c.segments);
        }
        EXPECT_EQ(actors[slot].dead, 0);
    }
}

// An emitter in the map's last column draws its own cell only: the beam
// ends at the map's east edge.
TEST_F(HazardsTest, ForceFieldInTheLastColumnIsOneSegment) {
    scrollX = 26;
    u16 field = PlaceActor(123, 63, 10);
    EXPECT_EQ(Pass(123), (std::vector<DrawCall>{{123, 1, 63, 10, 0}}));
    EXPECT_EQ(actors[field].data1, 1);
}

// The first segment touching the player ends the beam with a hurt (before
// the cell test); a dead player is not tested for.
TEST_F(HazardsTest, ForceFieldHurtsThePlayerItTouches) {
    hurtPlayerTrace = CountHurt;
    SetMapTile(V_WALL_E, 12, 10);
    u16 slot = PlaceActor(123, 5, 10);
    playerX = 7;  // the player's box: columns 7..9, rows 6..10
    playerY = 10;
    playerHealth = 5;
    EXPECT_EQ(Pass(123), (std::vector<DrawCall>{{123, 1, 5, 10, 0}, {123, 1, 6, 10, 0}}));
    EXPECT_EQ(hurts, 1);
    EXPECT_EQ(playerHealth, 4);
    EXPECT_EQ(actors[slot].data1, 2);

    // Touching in the blocking cell itself still hurts.
    playerX = 12;
    playerHurtCooldown = 0;
    Pass(123);
    EXPECT_EQ(hurts, 2);
    EXPECT_EQ(actors[slot].data1, 7);

    playerX = 7;
    playerDeadTime = 1;
    EXPECT_EQ(Pass(123).size(), 7u);
    EXPECT_EQ(hurts, 2);
}

// With the fields switched off a field dies on its next tick, off screen
// too (it is always active), drawing nothing.
TEST_F(HazardsTest, ForceFieldDiesOnceTheFieldsAreOff) {
    u16 near = PlaceActor(122, 5, 10);
    u16 far = PlaceActor(123, 50, 10);
    EXPECT_EQ(Pass(122).size(), 11u);
    areForceFieldsActive = 0;
    kit.ClearTraces();
    kit.ActorPass();
    EXPECT_TRUE(kit.draws().empty());
    EXPECT_NE(actors[near].dead, 0);
    EXPECT_NE(actors[far].dead, 0);
    EXPECT_EQ(actors[near].data4, 2);
    EXPECT_EQ(actors[near].data1, 0);
}

// ---- Bear trap ----------------------------------------------------------------------------

// Sprung, the trap shows frame 0, shuts with sound 40, holds frame 2 to
// tick 24, lets the player go from tick 24 and opens over 25 to 27.
TEST_F(HazardsTest, BearTrapHoldsThePlayerTwentyThreeTicks) {
    u16 slot = PlaceActor(162, 10, 10);
    actors[slot].data2 = 1;
    for (int t = 1; t <= 29; ++t) {
        SCOPED_TRACE("tick " + std::to_string(t));
        blockMovementCmds = 1;
        kit.ClearTraces();
        ActBearTrap(slot);
        u16 frame = t == 1 ? 0 : t <= 24 ? 2 : t <= 26 ? 1 : 0;
        EXPECT_EQ(actors[slot].frame, frame);
        EXPECT_EQ(blockMovementCmds, t >= 24 && t <= 27 ? 0 : 1);
        EXPECT_EQ(kit.sounds(), t == 2 ? std::vector<u16>{40} : std::vector<u16>{});
        EXPECT_EQ(actors[slot].data2, t < 27 ? 1 : 0);
        EXPECT_EQ(actors[slot].data3, t < 27 ? t : 0);
    }
    EXPECT_EQ(actors[slot].dead, 0);
}

// An explosion ends the trap: 250 points and a shard of its frame; a shut
// trap also frees the player. A full shard pool still takes xmode a step.
TEST_F(HazardsTest, BearTrapBrokenByAnExplosion) {
    struct Case {
        const char* name;
        u16 data2, data3;
        bool fullShards;
        u16 frame;
        u8 blockAfter;
    };
    const Case cases[] = {
        {"open", 0, 0, false, 0, 1},
        {"shut", 1, 5, false, 2, 0},
        {"shut, full shard pool", 1, 5, true, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        ClearEffectPools();
        gameScore = 0;
        xmode = 0;
        if (c.fullShards)
            for (u16 k = 0; k < MAX_SHARDS; ++k) NewShard(97, 0, 60, 30);
        u16 before = xmode;
        u16 slot = PlaceActor(162, 10, 10);
        actors[slot].data2 = c.data2;
        actors[slot].data3 = c.data3;
        blockMovementCmds = 1;
        explosions[0] = {1, 9, 12};
        ActBearTrap(slot);
        EXPECT_NE(actors[slot].dead, 0);
        EXPECT_EQ(gameScore, 250u);
        EXPECT_EQ(blockMovementCmds, c.blockAfter);
        EXPECT_EQ(xmode, (before + 1) % 5);
        if (c.fullShards) EXPECT_EQ(LiveShards().size(), MAX_SHARDS);
        else EXPECT_EQ(LiveShards(), (std::vector<ShardRecord>{{162, c.frame, 10, 10}}));
    }
}

TEST_F(HazardsTest, BearTrapOutOfReachOfAnExplosionStays) {
    u16 slot = PlaceActor(162, 10, 10);
    explosions[0] = {1, 20, 12};
    ActBearTrap(slot);
    EXPECT_EQ(actors[slot].dead, 0);
    EXPECT_EQ(gameScore, 0u);
}

// Mended: a step word past the table keeps the frame; the count and the
// release go on.
TEST_F(HazardsTest, BearTrapStepPastTheTableIsANoOp) {
    u16 slot = PlaceActor(162, 10, 10);
    actors[slot].data2 = 1;
    actors[slot].data3 = 40;
    actors[slot].frame = 2;
    blockMovementCmds = 1;
    ActBearTrap(slot);
    EXPECT_EQ(actors[slot].frame, 2);
    EXPECT_EQ(actors[slot].data3, 41);
    EXPECT_EQ(actors[slot].data2, 1);
    EXPECT_EQ(blockMovementCmds, 0);
}

// ---- Mystery wall ---------------------------------------------------------------------------

class MysteryWallTest : public HazardsTest {
protected:
    static constexpr u16 UW = 15864, UE = 15872, LW = 15880, LE = 15888;
    // The wall's two columns on rows first .. last, top down.
    static std::vector<std::array<u16, 2>> Column(u16 first, u16 last) {
        std::vector<std::array<u16, 2>> out;
        for (u16 r = first; r <= last; ++r) out.push_back({GetMapTile(10, r), GetMapTile(11, r)});
        return out;
    }
    void CeilingAt(u16 row) {
        SetMapTile(V_CEIL, 10, row);
        SetMapTile(V_CEIL, 11, row);
    }
};

TEST_F(MysteryWallTest, IdleUntilTheSwitch) {
    u16 slot = PlaceActor(62, 10, 20);
    EXPECT_EQ(actors[slot].forceActive, 1);
    for (int t = 0; t < 5; ++t) ActMysteryWall(slot);
    EXPECT_EQ(actors[slot].y, 20);
    EXPECT_EQ(actors[slot].data1, 0);
    EXPECT_EQ(Column(17, 20), (std::vector<std::array<u16, 2>>(4, {0, 0})));
}

// A row a tick: odd steps stamp a two-row block, even ones puff a sparkle;
// the test of the row above the wall's top stops it.
TEST_F(MysteryWallTest, RisesARowATickToTheCeiling) {
    struct Case {
        const char* name;
        u16 ceiling;  // row
        int ticks;    // the tick it dies on
        std::vector<u16> ys;
        std::vector<DecorationRecord> sparkles;
        std::vector<std::array<u16, 2>> column;  // rows ceiling + 1 .. 20
    };
    const std::vector<DecorationRecord> two = {{15, 4, 9, 18, 0, 1}, {15, 4, 9, 16, 0, 1}};
    const Case cases[] = {
        {"dies after an odd step", 14, 5, {19, 18, 17, 16, 16}, two,
         {{UW, UE}, {LW, LE}, {UW, UE}, {LW, LE}, {UW, UE}, {LW, LE}}},
        {"dies after an even step", 15, 4, {19, 18, 17, 17}, {{15, 4, 9, 18, 0, 1}},
         {{LW, LE}, {UW, UE}, {LW, LE}, {UW, UE}, {LW, LE}}},
        {"under a ceiling at once", 18, 1, {20}, {}, {{UW, UE}, {LW, LE}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        ClearEffectPools();
        kit.Map(OpenRows(40), kLegend, 64);
        CeilingAt(c.ceiling);
        u16 slot = PlaceActor(62, 10, 20);
        actors[slot].forceActive = 0;
        std::vector<u16> ys;
        mysteryWallTime = 4;
        for (int t = 1; t <= c.ticks; ++t) {
            ActMysteryWall(slot);
            mysteryWallTime = 0;
            ys.push_back(actors[slot].y);
            EXPECT_EQ(actors[slot].dead != 0, t == c.ticks) << "tick " << t;
        }
        EXPECT_EQ(actors[slot].forceActive, 1);
        EXPECT_EQ(ys, c.ys);
        EXPECT_EQ(LiveDecorations(), c.sparkles);
        EXPECT_EQ(Column(static_cast<u16>(c.ceiling + 1), 20), c.column);
        EXPECT_EQ(GetMapTile(10, c.ceiling), V_CEIL);
    }
}

// Only TILE_BLOCK_NORTH stops it; the cells just beside its two columns do not.
TEST_F(MysteryWallTest, OnlyACeilingOverItsColumnsStopsIt) {
    SetMapTile(V_FLOOR, 10, 16);
    SetMapTile(V_WALL_W, 11, 17);
    SetMapTile(V_CEIL, 9, 18);
    SetMapTile(V_CEIL, 12, 18);
    CeilingAt(10);
    u16 slot = PlaceActor(62, 10, 20);
    mysteryWallTime = 4;
    int t = 0;
    while (actors[slot].dead == 0 && t < 40) {
        ActMysteryWall(slot);
        mysteryWallTime = 0;
        ++t;
    }
    EXPECT_EQ(t, 9);
    EXPECT_EQ(actors[slot].y, 12);
}

// The switch's frame starts it again from where it is: a fresh odd step.
TEST_F(MysteryWallTest, ASecondSwitchRestartsTheCount) {
    CeilingAt(2);
    u16 slot = PlaceActor(62, 10, 20);
    mysteryWallTime = 4;
    ActMysteryWall(slot);
    ActMysteryWall(slot);  // still set: a second odd step
    EXPECT_EQ(actors[slot].y, 18);
    EXPECT_EQ(actors[slot].data1, 2);
    EXPECT_TRUE(LiveDecorations().empty());
    EXPECT_EQ(Column(17, 20), (std::vector<std::array<u16, 2>>{{0, 0}, {UW, UE}, {LW, LE}, {LW, LE}}));
}

// Mended: with no ceiling up to row 0 the wall stops with its top on row 0.
TEST_F(MysteryWallTest, NoCeilingStopsAtTheMapTop) {
    u16 slot = PlaceActor(62, 10, 8);
    mysteryWallTime = 4;
    int t = 0;
    while (actors[slot].dead == 0 && t < 40) {
        ActMysteryWall(slot);
        mysteryWallTime = 0;
        ++t;
    }
    EXPECT_EQ(t, 8);
    EXPECT_EQ(actors[slot].y, 1);
    EXPECT_EQ(Column(0, 1), (std::vector<std::array<u16, 2>>{{LW, LE}, {UW, UE}}));
    // Nothing was written past the top into the map's last rows.
    u16 lastRow = static_cast<u16>((MAP_CELL_COUNT >> mapYPower) - 1);
    EXPECT_EQ(GetMapTile(10, lastRow), 0);
    EXPECT_EQ(GetMapTile(11, lastRow), 0);
}

// In the frame: the switch's time starts walls in slots after the switch;
// the frame then clears it, and the wall is drawn normally at its head.
TEST_F(MysteryWallTest, StartsInTheFrameOfTheSwitchAndIsDrawnNormally) {
    CeilingAt(2);
    u16 slot = PlaceActor(62, 10, 15);
    mysteryWallTime = 4;
    kit.ClearTraces();
    kit.Step();
    EXPECT_EQ(mysteryWallTime, 0);
    EXPECT_EQ(kit.DrawsOf(62), (std::vector<DrawCall>{{62, 0, 10, 14, DRAW_MODE_NORMAL}}));
    kit.ClearTraces();
    kit.Step();
    EXPECT_EQ(actors[slot].y, 13);
    EXPECT_EQ(actors[slot].data1, 3);
}

}  // namespace

// The enemies that walk and jump on small maps: traces of each one's main
// timeline (frames, positions, sounds, drawings, dust), the random draws
// each tick takes (counted and scripted), walls, ledges and ceilings, the
// stone head's reach and its sound rule, and data words that would index
// past a frame table.
#include "game/gameplay/walkers.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/level.h"
#include "game/engine/random.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "tests/support/gameplay/gameplay_kit.h"

namespace {

// Each tile blocks just the sides its letter needs: the floor stops an actor coming down but not
// one stepping sideways, and the wall stops sideways steps. A trace can therefore be read one
// direction at a time.
constexpr u16 V_FLOOR = 80, V_WALL = 88, V_CEIL = 96;
const std::vector<MapLegendEntry> kLegend = {{'_', V_FLOOR, TILE_BLOCK_SOUTH},
                                             {'|', V_WALL, TILE_BLOCK_WEST | TILE_BLOCK_EAST},
                                             {'^', V_CEIL, TILE_BLOCK_NORTH}};

// What the next GameRand calls return, from the current state, without drawing.
u16 PeekGameRand(int ahead) {
    // The sum repeats the draw's own arithmetic on a copy of the step, so the real state stays
    // untouched. `ahead` 0 is the next call; 2 advances the copy three times. The step moves on
    // before the table is read, and goes from RAND_TABLE_SIZE - 1 back to 0.
    int step = randStepCount;
    for (int i = 0; i <= ahead; ++i) step = step + 1 > RAND_TABLE_SIZE - 1 ? 0 : step + 1;
    // The scroll and player positions are part of the sum, so a test that changes one of them
    // between peeking and acting gets a different draw from the one it peeked.
    return static_cast<u16>(randtable[step] + step + scrollX + scrollY + playerX + playerY);
}

// Moves playerY (which nothing here reads otherwise) until the next GameRand
// calls pass `want`.
void SteerGameRand(const std::function<bool()>& want) {
    // One row more adds one to every peeked value. The 1900 rows tried are a full common cycle of
    // 95 and 100, the two divisors SteerChomper tests, so the search goes through their remainders
    // together and not one at a time.
    for (u16 y = 100; y < 2000; ++y) {
        playerY = y;
        if (want()) return;
    }
    // FAIL returns from this helper alone: the calling test is marked failed but runs on, with
    // playerY left at the last row tried, 1999.
    FAIL() << "no player row gives the wanted draws";
}

// Positions in these tests name an actor's left column and bottom row. An actor at row 14 stands
// on the floor in row 15, and one two columns wide at column 13 also covers column 14, which is
// why eastward steps are undone a column earlier than the wall's number suggests.
class WalkersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument is the number of frames: sprite 118 has 11, and its traces reach frame
        // 10. A new expected frame must stay below that count.
        kit.ActorSprite(16, 2, 2, 3);
        kit.ActorSprite(25, 2, 2, 4);
        kit.ActorSprite(47, 3, 3, 2);
        kit.ActorSprite(65, 2, 2, 2);
        kit.ActorSprite(86, 2, 2, 11);
        kit.ActorSprite(97, 1, 1, 6);
        kit.ActorSprite(101, 3, 2, 6);
        kit.ActorSprite(118, 2, 2, 11);
        kit.ActorSprite(124, 1, 2, 6);
        kit.ActorSprite(128, 1, 1, 9);
        kit.PlayerFrame(0, 5, 3);
        kit.InstallSprites();
        ScriptRand({});
        // Far from every actor below (no contact), until a test moves it.
        playerX = 60;
        playerY = 39;
    }
    // The script pointer is global and outlives the fixture, so it is cleared here to keep a later
    // test from drawing from this test's script.
    void TearDown() override { rand15Script = nullptr; }
    // Open rows with a floor on row 15.
    void FloorMap() {
        auto rows = OpenRows(40);
        rows[15] = std::string(64, '_');
        kit.Map(rows, kLegend, 64);
    }
    GameplayKit kit;
};

// ---- Cabbage ------------------------------------------------------------------------

TEST_F(WalkersTest, CabbageRestsTenTicksThenHopsTowardItsLastFacingAndLands) {
    // The whole actor pass runs here, not just the cabbage's own step, so gravity takes part. The
    // player's move on tick 11 comes before the first hop step, yet the hop still goes east: the
    // direction was settled while resting.
    FloorMap();
    u16 slot = PlaceActor(25, 10, 14);
    playerX = 20;  // east
    std::vector<Pose> poses;
    for (int t = 1; t <= 15; ++t) {
        if (t == 11) playerX = 2;  // moves west once the hop has begun
        kit.ActorPass();
        poses.push_back(PoseOf(slot));
    }
    std::vector<Pose> want(10, Pose{2, 10, 14});
    // Hop: up a row and east a column, up and east (gravity's pause), level
    // and east (gravity takes a row), then down onto the floor and landed,
    // facing the player in the west; then resting again.
    want.insert(want.end(), {{3, 11, 13}, {3, 12, 12}, {3, 13, 13}, {0, 13, 14}, {0, 13, 14}});
    EXPECT_EQ(poses, want);
    // Landing on tick 14 cleared the rest count and tick 15 counted one. In data4, 0 is west and 2
    // is east; the resting frame equals it and the hop frame is one higher, so east shows 2 and 3,
    // west 0 and 1.
    EXPECT_EQ(actors[slot].data2, 1);
    EXPECT_EQ(actors[slot].data3, 0);
    EXPECT_EQ(actors[slot].data4, 0);
}

TEST_F(WalkersTest, CabbageFacingWestHopsWestWithFrameOne) {
    FloorMap();
    u16 slot = PlaceActor(25, 10, 14);
    playerX = 3;
    // Nine rests are done, so the next call brings the count to 10 and the one after it hops.
    // Calling the step directly leaves gravity out.
    actors[slot].data2 = 9;
    ActCabbage(slot);  // the last resting tick
    EXPECT_EQ(PoseOf(slot), (Pose{0, 10, 14}));
    ActCabbage(slot);
    EXPECT_EQ(PoseOf(slot), (Pose{1, 9, 13}));
    EXPECT_EQ(actors[slot].data3, 1);
}

TEST_F(WalkersTest, CabbageWaitsInTheAirAfterItsHopAndRunsHopStepsWhileFallingAtRest) {
    kit.Map(OpenRows(40), kLegend, 64);
    u16 slot = PlaceActor(25, 10, 14);
    // After three hop steps, nothing under it: the hop frame, nothing else.
    actors[slot].data2 = 10;
    actors[slot].data3 = 3;
    actors[slot].data4 = 2;
    ActCabbage(slot);
    EXPECT_EQ(PoseOf(slot), (Pose{3, 10, 14}));
    EXPECT_EQ(actors[slot].data3, 3);
    // Resting (data2 below 10) but in the air: it takes the hop steps, and
    // once they are done lands at once (step counters cleared, faces the player).
    actors[slot].data2 = 4;
    actors[slot].data3 = 0;
    actors[slot].data4 = 0;
    playerX = 30;
    std::vector<Pose> poses;
    for (int t = 0; t < 4; ++t) {
        ActCabbage(slot);
        poses.push_back(PoseOf(slot));
    }
    // The three hop steps alone go up, up and level: rows 13, 12, 12. In the full pass above the
    // third ends on row 13, because gravity adds its row there. The fourth call lands at row 12
    // with no floor, since the rest count is still below 10.
    EXPECT_EQ(poses, (std::vector<Pose>{{1, 9, 13}, {1, 8, 12}, {1, 7, 12}, {2, 7, 12}}));
    EXPECT_EQ(actors[slot].data2, 0);
    EXPECT_EQ(actors[slot].data4, 2);
}

// ---- Pink worm and its slime ------------------------------------------------------------

TEST_F(WalkersTest, PinkWormEastStretchesStepsAndPausesOnlyWhenUnstretched) {
    // The worm acts on every second call, so 18 calls give nine poses and use nine scripted draws.
    // Going east it stretches in place (frame 4) and moves a column as it pulls up (frame 3).
    FloorMap();
    u16 slot = PlaceActor(124, 10, 14);
    actors[slot].data1 = 1;
    // 39 comes while stretched (no pause), 38 while not (a pause).
    randScript = {0, 39, 0, 0, 38, 5, 5, 5, 0};
    std::vector<Pose> poses;
    for (int t = 1; t <= 18; ++t) {
        ActPinkWorm(slot);
        if (t % 2 == 1) {
            // Checking the draw count on the skipped ticks catches a draw made too early: after
            // tick 5 it must still be 2, and tick 6 takes the third.
            EXPECT_EQ(randAt, static_cast<size_t>(t / 2)) << "tick " << t << " is skipped without a draw";
        } else {
            poses.push_back(PoseOf(slot));
        }
    }
    EXPECT_EQ(randAt, 9u);
    EXPECT_EQ(poses, (std::vector<Pose>{{4, 10, 14}, {3, 11, 14}, {4, 11, 14}, {3, 12, 14}, {3, 12, 14},
                                        {5, 12, 14}, {3, 12, 14}, {3, 12, 14}, {4, 12, 14}}));
}

TEST_F(WalkersTest, PinkWormWestWalksPausesWithFrameTwoAndTurnsAtAWall) {
    auto rows = OpenRows(40);
    rows[15] = std::string(64, '_');
    rows[14][6] = '|';
    kit.Map(rows, kLegend, 64);
    u16 slot = PlaceActor(124, 9, 14);
    // The third draw, 38, comes when the worm is pulled up at column 8, so the pause starts there.
    // Westward the column changes on the stretch (frame 1), the opposite of eastward, where it
    // changes on the pull-up.
    randScript = {0, 0, 38, 0, 0, 0, 0, 0, 0, 0};
    std::vector<Pose> poses;
    for (int t = 1; t <= 20; ++t) {
        ActPinkWorm(slot);
        if (t % 2 == 0) poses.push_back(PoseOf(slot));
    }
    EXPECT_EQ(randAt, 10u);
    // A step west, the second half of it, the pause (0, 2, 0, 0), then a step
    // to column 7 and one into the wall at 6, undone: it turns east.
    EXPECT_EQ(poses, (std::vector<Pose>{{1, 8, 14}, {0, 8, 14}, {0, 8, 14}, {2, 8, 14}, {0, 8, 14}, {0, 8, 14},
                                        {1, 7, 14}, {0, 7, 14}, {1, 7, 14}, {4, 7, 14}}));
    EXPECT_EQ(actors[slot].data1, 1);
}

TEST_F(WalkersTest, PinkWormEastIntoAWallTurnsWest) {
    auto rows = OpenRows(40);
    rows[15] = std::string(64, '_');
    rows[14][14] = '|';
    kit.Map(rows, kLegend, 64);
    u16 slot = PlaceActor(124, 12, 14);
    actors[slot].data1 = 1;
    actors[slot].data4 = 1;  // acts on every call below
    // The first call stretches at column 12, and the second pulls up to 13, where the right half
    // would stand in the wall at 14. That step is undone and the worm faces west.
    for (int t = 0; t < 2; ++t) {
        ActPinkWorm(slot);
        actors[slot].data4 = 1;
    }
    EXPECT_EQ(PoseOf(slot), (Pose{3, 12, 14}));
    EXPECT_EQ(actors[slot].data1, 0);
    ActPinkWorm(slot);  // west: frame 3 toggles to 0, no step
    EXPECT_EQ(PoseOf(slot), (Pose{0, 12, 14}));
    actors[slot].data4 = 1;
    ActPinkWorm(slot);
    EXPECT_EQ(PoseOf(slot), (Pose{1, 11, 14}));
}

TEST_F(WalkersTest, PinkWormEastPauseShowsItsLookFrameOnlyWhenUnstretched) {
    FloorMap();
    for (u16 data2 : {0, 1}) {
        SCOPED_TRACE("data2 " + std::to_string(data2));
        u16 slot = PlaceActor(124, 10, 14);
        actors[slot].data1 = 1;
        actors[slot].data2 = data2;
        // data3 counts the pause down, and the step from 3 to 2 is the one that shows the look
        // frame. data2 is the stretched flag: with 1 the count still falls but frame 4 stays.
        actors[slot].data3 = 3;
        actors[slot].data4 = 1;
        actors[slot].frame = 4;
        ActPinkWorm(slot);
        EXPECT_EQ(actors[slot].data3, 2);
        EXPECT_EQ(actors[slot].frame, data2 == 0 ? 5 : 4);
    }
}

TEST_F(WalkersTest, PinkWormSlimeWaitsThreeTicksThenLoopsFramesTwoToEight) {
    u16 slot = PlaceActor(128, 10, 14);
    std::vector<u16> frames;
    for (int t = 0; t < 20; ++t) {
        ActPinkWormSlime(slot);
        frames.push_back(actors[slot].frame);
    }
    // Frame 1 shows once, on the fourth call. Call 11 shows frame 8, the last of the sprite's
    // nine, and call 12 goes back to 2, so the loop is seven frames long.
    EXPECT_EQ(frames, (std::vector<u16>{0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 2, 3, 4, 5, 6, 7, 8, 2, 3}));
}

// ---- Red chomper ----------------------------------------------------------------------

enum class Draws { Chew, Look, Plain };
// Steers the next chomper tick's GameRand draws.
void SteerChomper(Draws kind, int thirdParity = -1) {
    // The order of the peeks follows the order of the chomper's draws: chew first, then look,
    // which is drawn only if chew missed, then the turn draw that ends a chew. A `thirdParity` of
    // -1 leaves that last draw open.
    SteerGameRand([&] {
        bool chew = PeekGameRand(0) % 95 == 0;
        bool look = !chew && PeekGameRand(1) % 100 == 0;
        if (thirdParity >= 0 && static_cast<int>(PeekGameRand(2) & 1) != thirdParity) return false;
        switch (kind) {
        case Draws::Chew: return chew;
        case Draws::Look: return look;
        default: return !chew && !look;
        }
    });
}

// `thirdParity` is 1 for an odd turn draw and 0 for an even one; `data1After` is 1 for east and 0
// for west.
struct ChewCase {
    const char* name;
    u16 playerCol;
    int thirdParity;
    u16 data1After;
};

TEST_F(WalkersTest, RedChomperChewsInPlaceAndTurnsOnlyOnAnOddThirdDraw) {
    const ChewCase cases[] = {
        {"odd, player east: turns east", 30, 1, 1},
        {"even, player east: keeps west", 30, 0, 0},
        {"odd, player on its column: west", 10, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        FloorMap();
        u16 slot = PlaceActor(118, 10, 14);
        playerX = c.playerCol;
        std::vector<u16> frames, drawCounts;
        for (int t = 0; t < 10; ++t) {
            // Steering is needed before every tick, as each tick takes one to three draws and so
            // changes what comes next. Plain ticks matter too: a chance hit on 95 or 100 would
            // spoil the trace.
            SteerChomper(t == 0 ? Draws::Chew : Draws::Plain, t == 9 ? c.thirdParity : -1);
            u16 before = randStepCount;
            ActRedChomper(slot);
            frames.push_back(actors[slot].frame);
            // The difference of the step count is the number of draws as long as the step does not
            // wrap to 0 within the tick.
            drawCounts.push_back(static_cast<u16>(randStepCount - before));
            EXPECT_EQ(actors[slot].x, 10);
        }
        EXPECT_EQ(frames, (std::vector<u16>{6, 5, 7, 6, 7, 6, 7, 6, 7, 6}));
        // The tick that starts the chew skips the look draw, hence 1. Ticks two to nine take both
        // draws, and the tenth adds the turn draw, hence 3.
        EXPECT_EQ(drawCounts, (std::vector<u16>{1, 2, 2, 2, 2, 2, 2, 2, 2, 3}));
        EXPECT_EQ(actors[slot].data5, 0);
        EXPECT_EQ(actors[slot].data1, c.data1After);
    }
}

TEST_F(WalkersTest, RedChomperLooksAroundThenWalksOnEveryOtherTick) {
    for (u16 east : {0, 1}) {
        SCOPED_TRACE(east ? "east" : "west");
        ResetActorGlobals();
        FloorMap();
        u16 slot = PlaceActor(118, 10, 14);
        actors[slot].data1 = east;
        std::vector<u16> frames, xs;
        for (int t = 0; t < 10; ++t) {
            // A look hit needs the chew draw to miss first, so the first tick also takes two
            // draws. Later ticks go on drawing both, even during the look-around.
            SteerChomper(t == 0 ? Draws::Look : Draws::Plain);
            u16 before = randStepCount;
            ActRedChomper(slot);
            EXPECT_EQ(static_cast<u16>(randStepCount - before), 2);  // the chew draw, then the look draw
            frames.push_back(actors[slot].frame);
            xs.push_back(actors[slot].x);
        }
        // Look-around (six ticks), then walking: data4 is 1 after every odd
        // tick, so ticks 7 and 9 are the walking ones.
        if (east) {
            EXPECT_EQ(frames, (std::vector<u16>{10, 9, 8, 8, 9, 10, 3, 3, 2, 2}));
            EXPECT_EQ(xs, (std::vector<u16>{10, 10, 10, 10, 10, 10, 11, 11, 12, 12}));
        } else {
            EXPECT_EQ(frames, (std::vector<u16>{8, 9, 10, 10, 9, 8, 0, 0, 1, 1}));
            EXPECT_EQ(xs, (std::vector<u16>{10, 10, 10, 10, 10, 10, 9, 9, 8, 8}));
        }
    }
}

TEST_F(WalkersTest, RedChomperBlockedTurnsWithFrameFour) {
    auto rows = OpenRows(40);
    rows[15] = std::string(64, '_');
    // Going east, the step to column 11 would put the right half in the wall at 12, so the first
    // step is already undone. Going west, the left column itself must meet the wall at 7, so
    // column 8 can still be reached.
    rows[14][12] = '|';
    rows[14][7] = '|';
    kit.Map(rows, kLegend, 64);
    u16 slot = PlaceActor(118, 10, 14);
    actors[slot].data1 = 1;
    std::vector<Pose> poses;
    for (int t = 0; t < 8; ++t) {
        SteerChomper(Draws::Plain);
        ActRedChomper(slot);
        poses.push_back(PoseOf(slot));
    }
    // East into the wall at 12 (undone, frame 4), then west on every other
    // tick (frame 4 toggles to 0) to column 8 and into the wall at 7.
    EXPECT_EQ(poses, (std::vector<Pose>{{4, 10, 14}, {4, 10, 14}, {0, 9, 14}, {0, 9, 14}, {1, 8, 14}, {1, 8, 14},
                                        {4, 8, 14}, {4, 8, 14}}));
    EXPECT_EQ(actors[slot].data1, 1);
}

TEST_F(WalkersTest, RedChomperLookStepPastItsTableKeepsTheFrame) {
    FloorMap();
    u16 slot = PlaceActor(118, 10, 14);
    actors[slot].frame = 3;
    // The step still counts on past the table, 17 to 18, but no frame is read for it. Plain draws
    // keep a new chew or look from overwriting data5 first.
    actors[slot].data5 = 17;
    SteerChomper(Draws::Plain);
    ActRedChomper(slot);
    EXPECT_EQ(actors[slot].frame, 3);
    EXPECT_EQ(actors[slot].data5, 18);
    // The largest word counts up to 0, not 0x10000, so the look-around ends instead of running on.
    actors[slot].data5 = 0xFFFF;
    SteerChomper(Draws::Plain);
    ActRedChomper(slot);
    EXPECT_EQ(actors[slot].frame, 3);
    EXPECT_EQ(actors[slot].data5, 0);
}

// ---- Jump-pad robot ------------------------------------------------------------------

TEST_F(WalkersTest, JumpPadRobotStaysSquashedThenWalksAndReversesAtWalls) {
    auto rows = OpenRows(40);
    rows[15] = std::string(64, '_');
    rows[14][13] = '|';
    kit.Map(rows, kLegend, 64);
    u16 slot = PlaceActor(16, 10, 14);
    // data1 holds the squashed ticks left: three calls show frame 2 and the fourth walks. Column
    // 12 would cover the wall at 13, so the fifth call stays at 11 and turns west, which leaves
    // data2 at 0.
    actors[slot].data1 = 3;
    actors[slot].data2 = 1;
    std::vector<Pose> poses;
    for (int t = 0; t < 7; ++t) {
        ActJumpPadRobot(slot);
        poses.push_back(PoseOf(slot));
    }
    EXPECT_EQ(poses, (std::vector<Pose>{{2, 10, 14}, {2, 10, 14}, {2, 10, 14}, {0, 11, 14}, {1, 11, 14},
                                        {0, 10, 14}, {1, 9, 14}}));
    EXPECT_EQ(actors[slot].data2, 0);
}

TEST_F(WalkersTest, JumpPadRobotOutOfViewShowsFrameZero) {
    FloorMap();
    u16 slot = PlaceActor(16, 50, 14);  // past column 37
    actors[slot].data1 = 2;
    ActJumpPadRobot(slot);
    EXPECT_EQ(actors[slot].frame, 0);
    EXPECT_EQ(actors[slot].data1, 1);
    // With no squash left it walks west from 50 to 49. Only the frame is forced to 0 out of view;
    // the squash count and the walking go on as usual.
    actors[slot].data1 = 0;
    ActJumpPadRobot(slot);  // toggles to 1, then out of view
    EXPECT_EQ(PoseOf(slot), (Pose{0, 49, 14}));
}

// ---- Parachute ball ------------------------------------------------------------------

struct ChuteCase {
    u16 fallTime;
    std::vector<DrawCall> draws;
    u16 y;
};

// The parachute is drawn two rows above the ball, whose sprite is two rows high. At fall time 5
// the ball first lifts itself from row 10 to 9, so the parachute goes to row 7. Falling also
// cancels a walk and sets the idle step to 20.
TEST_F(WalkersTest, ParachuteBallFallingDrawsItsParachuteByFallTime) {
    const ChuteCase cases[] = {
        {1, {}, 10},
        {2, {{86, 8, 10, 8, DRAW_MODE_NORMAL}}, 10},
        {4, {{86, 8, 10, 8, DRAW_MODE_NORMAL}}, 10},
        {5, {{86, 9, 10, 7, DRAW_MODE_NORMAL}}, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("fallTime " + std::to_string(c.fallTime));
        ResetActorGlobals();
        kit.ClearTraces();
        kit.Map(OpenRows(40), kLegend, 64);
        u16 slot = PlaceActor(86, 10, 10);
        actors[slot].fallTime = c.fallTime;
        actors[slot].data1 = 2;
        actors[slot].data2 = 7;
        ActParachuteBall(slot);
        EXPECT_EQ(kit.draws(), c.draws);
        EXPECT_EQ(PoseOf(slot), (Pose{10, 10, c.y}));
        EXPECT_EQ(actors[slot].data1, 0);
        EXPECT_EQ(actors[slot].data2, 20);
    }
}

// The idle step advances once a call, and the walk is chosen on call 26. The player is level and
// 25 columns west, so no draw is needed. data3 then holds five wind-up ticks, during which the
// ball stays at column 30.
TEST_F(WalkersTest, ParachuteBallIdlesThroughItsFramesAndWalksWestAfterAWindUp) {
    FloorMap();
    u16 slot = PlaceActor(86, 30, 14);
    actors[slot].data2 = 0;
    playerX = 5;
    playerY = 14;  // level with it: no draw decides
    std::vector<u16> frames;
    for (int t = 0; t < 26; ++t) {
        ActParachuteBall(slot);
        frames.push_back(actors[slot].frame);
    }
    EXPECT_EQ(randStepCount, 0);
    std::vector<u16> idle = {2, 2, 0, 3, 3, 3, 0, 0, 2, 2, 0, 0, 1, 1, 0, 1, 3, 3, 3, 0, 1, 1, 0, 1, 1};
    idle.push_back(2);  // the walk's first frame replaces entry 26
    EXPECT_EQ(frames, idle);
    EXPECT_EQ(actors[slot].data1, 1);
    EXPECT_EQ(actors[slot].data3, 5);
    std::vector<Pose> poses;
    for (int t = 0; t < 25; ++t) {
        ActParachuteBall(slot);
        poses.push_back(PoseOf(slot));
    }
    std::vector<Pose> want(5, Pose{2, 30, 14});  // wind-up
    // The walk's frames run down 7, 6, 5, 4 while the column goes from 29 to 14.
    for (u16 s = 0; s < 16; ++s) want.push_back({static_cast<u16>(7 - (s & 3)), static_cast<u16>(29 - s), 14});
    // Sixteen columns, then idle again from step 1.
    want.insert(want.end(), {{2, 14, 14}, {2, 14, 14}, {0, 14, 14}, {3, 14, 14}});
    EXPECT_EQ(poses, want);
}

TEST_F(WalkersTest, ParachuteBallWalksTwelveEastAndStopsWhenBlocked) {
    auto rows = OpenRows(40);
    rows[15] = std::string(64, '_');
    kit.Map(rows, kLegend, 64);
    u16 slot = PlaceActor(86, 10, 14);
    // No wind-up is set in data3, so the first call already moves: twelve steps from column 10 end
    // at 22. The second walk reaches 23 and 24; at 25 its right half would be in the wall at 26,
    // so that step is undone.
    actors[slot].data1 = 2;
    actors[slot].data2 = 0;
    for (int t = 0; t < 12; ++t) {
        ActParachuteBall(slot);
        EXPECT_EQ(actors[slot].frame, 4 + (t & 3));
    }
    EXPECT_EQ(actors[slot].x, 22);
    EXPECT_EQ(actors[slot].data1, 0);
    EXPECT_EQ(actors[slot].data2, 0);
    // Into a wall on its third step: undone, stops with frame 0.
    SetMapTile(V_WALL, 26, 14);
    actors[slot].data1 = 2;
    for (int t = 0; t < 3; ++t) ActParachuteBall(slot);
    EXPECT_EQ(PoseOf(slot), (Pose{0, 24, 14}));
    EXPECT_EQ(actors[slot].data1, 0);
    EXPECT_EQ(actors[slot].data2, 0);
}

// `evenDraw` is 1 to steer for an even draw and 0 for an odd one; -1 also makes the test check
// that no draw was taken.
struct ChoiceCase {
    const char* name;
    u16 playerCol, playerRow;
    int evenDraw;  // -1: no draw expected
    u16 data1, frame, data3;
};

TEST_F(WalkersTest, ParachuteBallWalkChoice) {
    const ChoiceCase cases[] = {
        {"level, two west", 8, 14, -1, 1, 2, 5},
        {"level, two east", 12, 14, -1, 2, 3, 5},
        {"level, one west: no walk", 9, 14, -1, 0, 1, 2},
        {"level, one east: no walk", 11, 14, -1, 0, 1, 2},
        {"other row, even draw, east", 20, 5, 1, 2, 3, 5},
        {"other row, odd draw: skipped", 20, 5, 0, 0, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        FloorMap();
        u16 slot = PlaceActor(86, 10, 14);
        // Step 25 puts the next call on the choosing entry. data3 starts at 3 so the two outcomes
        // differ: a walk sets it to 5, and no walk just counts it down to 2. Either way the idle
        // step returns to 0.
        actors[slot].data2 = 25;
        actors[slot].data3 = 3;
        playerX = c.playerCol;
        playerY = c.playerRow;
        // The player's row is an input of these cases, so it cannot be used for steering. One
        // scroll column more flips the sum's parity, so the loop ends with scrollX at 0 or 1 and
        // the ball stays in view.
        if (c.evenDraw >= 0) {
            // Steer by the scroll column instead of the player's row.
            for (scrollX = 0; (PeekGameRand(0) % 2 == 0) != (c.evenDraw == 1); ++scrollX) {}
        }
        ActParachuteBall(slot);
        // This is the total count, not a difference, so the step must start from 0 in each row:
        // two rows draw, and each expects 1.
        EXPECT_EQ(randStepCount, c.evenDraw >= 0 ? 1 : 0);
        EXPECT_EQ(actors[slot].data1, c.data1);
        EXPECT_EQ(actors[slot].frame, c.frame);
        EXPECT_EQ(actors[slot].data3, c.data3);
        EXPECT_EQ(actors[slot].data2, 0);
        scrollX = 0;
    }
}

TEST_F(WalkersTest, ParachuteBallIdleStepPastItsTableKeepsTheFrame) {
    FloorMap();
    u16 slot = PlaceActor(86, 10, 14);
    actors[slot].frame = 5;
    actors[slot].data2 = 27;
    ActParachuteBall(slot);
    EXPECT_EQ(actors[slot].frame, 5);
    EXPECT_EQ(actors[slot].data2, 28);
    // Normal idling returns to 0 after entry 26, so this last entry is reached only by setting the
    // word directly.
    actors[slot].data2 = 26;  // entry 27, the last in the table
    ActParachuteBall(slot);
    EXPECT_EQ(actors[slot].frame, 0);
}

// ---- Baby ghost ------------------------------------------------------------------------

TEST_F(WalkersTest, BabyGhostLandsSitsRisesHangsAndFallsWithGravity) {
    FloorMap();
    u16 slot = PlaceActor(65, 10, 14);
    std::vector<std::array<u16, 3>> got;  // frame, y, sound (0 none)
    for (int t = 0; t < 13; ++t) {
        // Clearing before each pass ties a sound to its own tick, and the size check below makes
        // sure no second sound is hidden behind the first.
        kit.ClearTraces();
        kit.ActorPass();
        got.push_back({actors[slot].frame, actors[slot].y, kit.sounds().empty() ? u16{0} : kit.sounds()[0]});
        EXPECT_LE(kit.sounds().size(), 1u);
    }
    // Sound 59 marks a landing and 58 the start of a rise. The ghost sits four ticks, rises four
    // rows from 14 to 10, hangs one tick, and falls a row a tick. Frame 1 returns at row 13,
    // before it lands; tick 13 repeats tick 1.
    EXPECT_EQ(got, (std::vector<std::array<u16, 3>>{{1, 14, 59},
                                                   {1, 14, 0},
                                                   {1, 14, 0},
                                                   {1, 14, 0},
                                                   {0, 13, 58},
                                                   {0, 12, 0},
                                                   {0, 11, 0},
                                                   {0, 10, 0},
                                                   {0, 10, 0},
                                                   {0, 11, 0},
                                                   {0, 12, 0},
                                                   {1, 13, 0},
                                                   {1, 14, 59}}));
}

TEST_F(WalkersTest, BabyGhostBeforeItsFirstLandingPausesEveryOtherTick) {
    kit.Map(OpenRows(40), kLegend, 64);
    u16 slot = PlaceActor(65, 10, 10);
    ActBabyGhost(slot);
    EXPECT_EQ(actors[slot].frame, 1);
    EXPECT_EQ(actors[slot].data4, 1);
    ActBabyGhost(slot);
    EXPECT_EQ(actors[slot].data4, 0);
    actors[slot].data3 = 1;  // landed once: no more pauses in the air
    ActBabyGhost(slot);
    EXPECT_EQ(actors[slot].data4, 0);
}

TEST_F(WalkersTest, BabyGhostOutOfViewMakesNoSounds) {
    FloorMap();
    u16 slot = PlaceActor(65, 50, 14);
    // Five calls cover both the landing and the start of the rise, the two ticks that make a sound
    // when the ghost is in view.
    for (int t = 0; t < 5; ++t) ActBabyGhost(slot);
    EXPECT_EQ(actors[slot].y, 13);  // it landed, sat and rose
    EXPECT_TRUE(kit.sounds().empty());
}

// ---- Stone head ------------------------------------------------------------------------

struct ReachCase {
    u16 playerCol, playerRow;
    bool drops;
};

TEST_F(WalkersTest, StoneHeadDropsForAPlayerBelowWithinSixColumns) {
    // The reach counts from the head's left column and includes both ends: 20 - 6 = 14 and 20 + 6
    // = 26 drop it, 13 and 27 do not. The player's row must be greater than the head's 6, so 7 is
    // the first that counts.
    const ReachCase cases[] = {
        {14, 20, true}, {26, 20, true}, {13, 20, false}, {27, 20, false}, {20, 5, false}, {20, 6, false}, {20, 7, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("player " + std::to_string(c.playerCol) + "," + std::to_string(c.playerRow));
        ResetActorGlobals();
        FloorMap();
        u16 slot = PlaceActor(47, 20, 6);
        playerX = c.playerCol;
        playerY = c.playerRow;
        ActStoneHeadCrusher(slot);
        EXPECT_EQ(actors[slot].data1, c.drops ? 1 : 0);
        EXPECT_EQ(actors[slot].frame, c.drops ? 1 : 0);
        // Dropping stores the head's row, 6, as the home it later rises back to.
        EXPECT_EQ(actors[slot].data2, c.drops ? 6 : 0);
    }
}

struct LandingCase {
    const char* name;
    u16 x;
    u16 floorRow;
    u16 landedY;
    bool sounds;
};

// The head falls up to two rows a call: 5, 7, 9. With the floor in row 10 the third call cannot
// move, and then it must be in view to sound. With the floor in row 11 it still gains one row, and
// then it sounds even out of view.
TEST_F(WalkersTest, StoneHeadLandingSoundAndDustByTheVisibilityRule) {
    const LandingCase cases[] = {
        {"on the floor just below, in view", 10, 10, 9, true},
        {"on the floor just below, out of view", 50, 10, 9, false},
        {"after one row, in view", 10, 11, 10, true},
        {"after one row, out of view", 50, 11, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        ResetEffectGlobals();
        kit.ClearTraces();
        auto rows = OpenRows(40);
        rows[c.floorRow] = std::string(64, '_');
        kit.Map(rows, kLegend, 64);
        u16 slot = PlaceActor(47, c.x, 5);
        actors[slot].data1 = 1;
        actors[slot].data2 = 5;
        std::vector<u16> ys;
        for (int t = 0; t < 3; ++t) {
            ActStoneHeadCrusher(slot);
            ys.push_back(actors[slot].y);
        }
        EXPECT_EQ(ys, (std::vector<u16>{7, 9, c.landedY}));
        EXPECT_EQ(actors[slot].data1, 2);
        u16 row = static_cast<u16>(c.landedY + 1);
        if (c.sounds) {
            EXPECT_EQ(kit.sounds(), std::vector<u16>{37});
            EXPECT_EQ(LiveDecorations(), (std::vector<DecorationRecord>{{97, 6, static_cast<u16>(c.x + 1), row, 2, 1},
                                                                        {97, 6, c.x, row, 8, 1}}));
        } else {
            EXPECT_TRUE(kit.sounds().empty());
            EXPECT_TRUE(LiveDecorations().empty());
        }
    }
}

TEST_F(WalkersTest, StoneHeadRisesARowEveryOtherTickToItsHome) {
    FloorMap();
    u16 slot = PlaceActor(47, 10, 14);
    actors[slot].data1 = 2;
    // Home is row 11, three rows up, so calls one, three and five move it. The player stays far
    // off, at column 60, so the head comes to rest at home and does not drop again.
    actors[slot].data2 = 11;
    actors[slot].frame = 1;
    std::vector<u16> ys;
    for (int t = 0; t < 8; ++t) {
        ActStoneHeadCrusher(slot);
        ys.push_back(actors[slot].y);
        EXPECT_EQ(actors[slot].frame, 0);
    }
    EXPECT_EQ(ys, (std::vector<u16>{13, 13, 12, 12, 11, 11, 11, 11}));
    EXPECT_EQ(actors[slot].data1, 0);
}

TEST_F(WalkersTest, StoneHeadWithAFullDecorationPoolStillSounds) {
    auto rows = OpenRows(40);
    rows[10] = std::string(64, '_');
    kit.Map(rows, kLegend, 64);
    // The fillers all sit in row 30, while the dust would be in row 10. If the landing took over a
    // used slot, the check of every record's row would show it.
    for (u16 i = 0; i < MAX_DECORATIONS; ++i) NewDecoration(97, 6, 30, 30, 0, 0);
    u16 slot = PlaceActor(47, 10, 8);
    actors[slot].data1 = 1;
    ActStoneHeadCrusher(slot);
    EXPECT_EQ(actors[slot].y, 9);
    EXPECT_EQ(kit.sounds(), std::vector<u16>{37});
    for (const Decoration& d : decorations) EXPECT_EQ(d.y, 30);
}

}  // namespace

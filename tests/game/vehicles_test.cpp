// The scooter and the transporters on small kit maps: mounting and the
// take-off under ceilings, jumping off, steering against one-row walls with
// the exhaust puffs, the map's top and bottom limits, bombs from the scooter
// (also from column 1), the view, the idle hover; the transport countdown
// with one to three transporters, the sparkles, the exit, a transport taken
// during a bounce, the arrival's view (also on a map narrower than the
// window) and the random draws per tick.
#include "game/gameplay/vehicles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/random.h"
#include "game/engine/status_bar.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "game/gameplay/player_contact.h"
#include "tests/support/gameplay/gameplay_kit.h"

namespace {

constexpr u16 V_FLOOR = 80, V_SLOPE = 88, V_CEIL = 96, V_WALL_W = 104, V_WALL_E = 112;
const std::vector<MapLegendEntry> kLegend = {{'_', V_FLOOR, TILE_BLOCK_SOUTH},
                                             {'/', V_SLOPE, TILE_SLOPED},
                                             {'^', V_CEIL, TILE_BLOCK_NORTH},
                                             {'W', V_WALL_W, TILE_BLOCK_WEST},
                                             {'E', V_WALL_E, TILE_BLOCK_EAST}};

constexpr u16 FLOOR_ROW = 20;
constexpr u16 RIDE_ROW = FLOOR_ROW - 2;  // the feet of a rider whose scooter is just above the floor

int Count(const std::vector<u16>& v, u16 n) { return static_cast<int>(std::count(v.begin(), v.end(), n)); }
DecorationRecord Puff(u16 x, u16 y, u16 dir) { return {19, 4, x, y, dir, 1}; }
const std::function<bool(u16)> kOdd = [](u16 v) { return (v & 1) != 0; };
const std::function<bool(u16)> kEven = [](u16 v) { return (v & 1) == 0; };

// Sprites: the scooter 114 (1 x 3, four frames), the transporter 108 (5 x 3)
// and its picture 107 (three 5 x 3 frames), the exhaust 19 and sparkle 15
// (four 1 x 1 frames), the armed bomb 24, the speech bubble 244, the player.
class VehiclesTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit.ActorSprite(114, 1, 3, 4);
        kit.ActorSprite(107, 5, 3, 3);
        kit.ActorSprite(108, 5, 3);
        kit.ActorSprite(19, 1, 1, 4);
        kit.ActorSprite(15, 1, 1, 4);
        kit.ActorSprite(24, 2, 2, 4);
        kit.ActorSprite(244, 2, 4, 4);
        kit.PlayerFrame(0, 5, 3);
        kit.InstallSprites();
        FloorMap();
    }
    // Open rows `width` cells wide with a floor on FLOOR_ROW.
    void FloorMap(u16 width = 64) {
        auto rows = OpenRows(40, width);
        rows[FLOOR_ROW] = std::string(width, '_');
        kit.Map(rows, kLegend, width);
    }
    // The player riding (past the take-off) with its feet at (x, y), facing
    // west or east.
    void Ride(u16 x, u16 y, bool facingWest = false) {
        kit.PlacePlayer(x, y);
        scooterMounted = 1;
        isPlayerFalling = 0;
        playerFaceDir = facingWest ? DIR4_WEST : DIR4_EAST;
        playerBaseFrame = facingWest ? PLAYER_BASE_WEST : PLAYER_BASE_EAST;
    }
    // One call of the scooter control with these commands.
    void Control(const FrameCommands& c = {}) {
        cmdWest = c.west;
        cmdEast = c.east;
        cmdNorth = c.north;
        cmdSouth = c.south;
        cmdJump = c.jump;
        cmdBomb = c.bomb;
        MovePlayerScooter();
    }
    GameplayKit kit;
};

// ---- Mounting and the take-off ------------------------------------------------------

// A falling player lands in the scooter's row and mounts; the next three
// frames rise one row each with no command, the scooter under the feet, a
// puff and sound 24 on every odd row; then it stays.
TEST_F(VehiclesTest, MountingTakesOffThreeRowsByItself) {
    // High over the floor, so that nothing but the scooter stops the fall.
    u16 scooter = PlaceActor(114, 10, 12);
    kit.PlacePlayer(10, 6);
    int frames = 0;
    while (scooterMounted == 0 && frames < 20) {
        kit.Step();
        ++frames;
    }
    ASSERT_EQ(scooterMounted, 4);
    const u16 mountY = playerY;
    ASSERT_TRUE(mountY == actors[scooter].y || mountY == actors[scooter].y + 1) << mountY;
    const u16 frame0 = actors[scooter].frame;
    for (u16 rise = 1; rise <= 5; ++rise) {
        SCOPED_TRACE("frame " + std::to_string(rise) + " after the mount");
        kit.ClearTraces();
        kit.Step();
        const u16 expectY = static_cast<u16>(mountY - std::min<u16>(rise, 3));
        EXPECT_EQ(playerY, expectY);
        EXPECT_EQ(scooterMounted, rise < 3 ? 4 - rise : 1);
        EXPECT_EQ(PoseOf(scooter), (Pose{static_cast<u16>((frame0 + rise) % 4), 10, static_cast<u16>(expectY + 1)}));
        EXPECT_EQ(Count(kit.sounds(), 24), rise <= 3 && (expectY & 1) ? 1 : 0);
        EXPECT_EQ(isPlayerFalling, 0);
    }
}

struct TakeOffCase {
    const char* name;
    int ceilingRow;  // -1: none
    std::vector<u16> ys;
};

TEST_F(VehiclesTest, TakeOffStopsUnderACeiling) {
    const TakeOffCase cases[] = {
        {"no ceiling", -1, {17, 16, 15, 15}},
        {"a ceiling just over the head", 13, {18, 18, 18, 18}},
        {"a ceiling two rows over the head", 12, {17, 17, 17, 17}},
        {"a ceiling three rows over the head", 11, {17, 16, 16, 16}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FloorMap();
        if (c.ceilingRow >= 0) SetMapTile(V_CEIL, 11, static_cast<u16>(c.ceilingRow));  // over the middle column
        Ride(10, RIDE_ROW);
        scooterMounted = 4;
        std::vector<u16> ys, mounted;
        for (int f = 0; f < 4; ++f) {
            Control();
            ys.push_back(playerY);
            mounted.push_back(scooterMounted);
        }
        EXPECT_EQ(ys, c.ys);
        EXPECT_EQ(mounted, (std::vector<u16>{3, 2, 1, 1}));
    }
}

// ---- Leaving ------------------------------------------------------------------------

// The jump leaves the scooter with a bounce of 8 steps (6 rows up) and
// sound 2, taking no steering in that frame; the scooter stays where it was
// and hovers on its own again.
TEST_F(VehiclesTest, JumpingOffGivesABounceOfEightSteps) {
    u16 scooter = PlaceActor(114, 10, RIDE_ROW + 1);
    Ride(10, RIDE_ROW);
    scrollY = 4;          // the scooter in view, so that it ticks
    playerDizzyLeft = 3;  // cleared first, so the pounce counts
    kit.Step({.west = 1, .north = 1, .jump = 1});
    EXPECT_EQ(scooterMounted, 0);
    EXPECT_EQ(playerRecoilLeft, 8);
    EXPECT_EQ(isPlayerRecoiling, 1);
    EXPECT_EQ(isPlayerFalling, 1);
    EXPECT_EQ(playerFallTime, 1u);
    EXPECT_EQ(cmdJumpLatch, 1);
    EXPECT_EQ(playerX, 10);
    EXPECT_EQ(playerY, RIDE_ROW);
    EXPECT_EQ(kit.sounds(), std::vector<u16>{2});
    EXPECT_TRUE(LiveDecorations().empty());
    EXPECT_EQ(actors[scooter].data2, 1);  // idle from this tick on

    u16 top = playerY;
    for (int f = 0; f < 8; ++f) {
        kit.Step();
        top = std::min(top, playerY);
        EXPECT_EQ(actors[scooter].x, 10);
        EXPECT_EQ(actors[scooter].y, RIDE_ROW + 1);
    }
    EXPECT_EQ(top, RIDE_ROW - 6);
}

TEST_F(VehiclesTest, NothingButTheClearsWhileDead) {
    Ride(10, RIDE_ROW);
    scooterMounted = 4;
    playerDeadTime = 1;
    queuePlayerDizzy = 1;
    playerRecoilLeft = 5;
    isPlayerFalling = 1;
    Control({.east = 1, .jump = 1, .bomb = 1});
    EXPECT_EQ(scooterMounted, 4);
    EXPECT_EQ(playerX, 10);
    EXPECT_EQ(playerY, RIDE_ROW);
    EXPECT_EQ(queuePlayerDizzy, 0);
    EXPECT_EQ(playerRecoilLeft, 0);
    EXPECT_EQ(isPlayerFalling, 0);
    EXPECT_TRUE(kit.sounds().empty());
}

// ---- Steering ---------------------------------------------------------------------------

struct SteerCase {
    const char* name;
    bool facingWest;
    FrameCommands commands;
    u16 x;
    std::optional<std::array<u16, 3>> cell;  // value, column, row
    u16 expectX;
    u16 expectBase;
    std::vector<DecorationRecord> puffs;
};

TEST_F(VehiclesTest, SteeringMovesTurnsAndPuffs) {
    constexpr u16 y = RIDE_ROW, s = RIDE_ROW + 1;
    const SteerCase cases[] = {
        {"west facing west moves", true, {.west = 1}, 10, {}, 9, 0, {Puff(12, s, 3)}},
        {"west facing east only turns", false, {.west = 1}, 10, {}, 10, 0, {}},
        {"east facing east moves", false, {.east = 1}, 10, {}, 11, 23, {Puff(10, s, 7)}},
        {"east facing west turns, puffing at an odd column", true, {.east = 1}, 11, {}, 11, 23, {Puff(10, s, 7)}},
        {"both held: nothing", true, {.west = 1, .east = 1}, 11, {}, 11, 0, {}},
        {"west: a wall in the feet row", true, {.west = 1}, 10, std::array<u16, 3>{V_WALL_W, 9, y}, 10, 0, {}},
        {"west: a one-row wall in the scooter's row", true, {.west = 1}, 10, std::array<u16, 3>{V_WALL_W, 9, s}, 10,
         0, {}},
        {"west: a wall below the scooter's row", true, {.west = 1}, 10, std::array<u16, 3>{V_WALL_W, 9, FLOOR_ROW},
         9, 0, {Puff(12, s, 3)}},
        {"west: an east-blocking cell", true, {.west = 1}, 10, std::array<u16, 3>{V_WALL_E, 9, s}, 9, 0,
         {Puff(12, s, 3)}},
        {"east: a one-row wall in the scooter's row", false, {.east = 1}, 10, std::array<u16, 3>{V_WALL_E, 13, s},
         10, 23, {}},
        {"west at column 1 stays at 1", true, {.west = 1}, 1, {}, 1, 0, {Puff(4, s, 3)}},
        {"east at the map's east edge", false, {.east = 1}, 60, {}, 60, 23, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FloorMap();
        ResetEffectGlobals();
        kit.ClearTraces();
        if (c.cell) SetMapTile((*c.cell)[0], (*c.cell)[1], (*c.cell)[2]);
        Ride(c.x, y, c.facingWest);
        Control(c.commands);
        EXPECT_EQ(playerX, c.expectX);
        EXPECT_EQ(playerY, y);
        EXPECT_EQ(playerBaseFrame, c.expectBase);
        EXPECT_EQ(playerFrame, PLAYER_FRAME_STAND);
        EXPECT_EQ(LiveDecorations(), c.puffs);
        EXPECT_EQ(kit.sounds(), c.puffs.empty() ? std::vector<u16>{} : std::vector<u16>{24});
    }
}

struct VerticalCase {
    const char* name;
    FrameCommands commands;
    u16 y;
    int ceilingRow;  // -1: none
    u16 expectY;
    u16 expectFrame;
    bool puff;  // at (x + 1, y + 1) moving south
};

TEST_F(VehiclesTest, RisingAndSinkingKeepToTheMap) {
    const u16 bottom = static_cast<u16>(maxScrollY + 16);
    const VerticalCase cases[] = {
        {"north in open air", {.north = 1}, 10, -1, 9, 5, true},
        {"north to an even row", {.north = 1}, 9, -1, 8, 5, false},
        {"north under a ceiling", {.north = 1}, 10, 5, 10, 5, false},
        {"north from row 5 to the top row 4", {.north = 1}, 5, -1, 4, 5, false},
        {"north at row 4 stays", {.north = 1}, 4, -1, 4, 5, false},
        {"north at row 4 under a ceiling in row 0 drops", {.north = 1}, 4, 0, 5, 5, true},
        {"north at row 3 drops", {.north = 1}, 3, -1, 4, 5, false},
        {"north at row 2 drops", {.north = 1}, 2, -1, 3, 5, true},
        {"south in open air", {.south = 1}, 10, -1, 11, 6, false},
        {"south onto the floor is taken back", {.south = 1}, RIDE_ROW, -1, RIDE_ROW, 6, false},
        {"south above the map's last rows", {.south = 1}, bottom, -1, static_cast<u16>(bottom + 1), 6, false},
        {"south at the lowest ride row stays", {.south = 1}, static_cast<u16>(bottom + 1), -1,
         static_cast<u16>(bottom + 1), 6, false},
        {"north and south: nothing", {.north = 1, .south = 1}, 10, -1, 10, 4, false},
        {"no command", {}, 10, -1, 10, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FloorMap();
        ResetEffectGlobals();
        kit.ClearTraces();
        if (c.ceilingRow >= 0) SetMapTile(V_CEIL, 12, static_cast<u16>(c.ceilingRow));  // over the east column
        Ride(10, c.y);
        isPlayerSlidingEast = isPlayerSlidingWest = 1;
        Control(c.commands);
        EXPECT_EQ(playerY, c.expectY);
        EXPECT_EQ(playerFrame, c.expectFrame);
        if (c.commands.north && !c.commands.south) {
            EXPECT_EQ(isPlayerSlidingEast, 0);
            EXPECT_EQ(isPlayerSlidingWest, 0);
        }
        const std::vector<DecorationRecord> puffs =
            c.puff ? std::vector<DecorationRecord>{Puff(11, static_cast<u16>(c.expectY + 1), 5)} : std::vector<DecorationRecord>{};
        EXPECT_EQ(LiveDecorations(), puffs);
        EXPECT_EQ(Count(kit.sounds(), 24), c.puff ? 1 : 0);
    }
}

// The take-off's forced north goes through the same top limits.
TEST_F(VehiclesTest, TakeOffAtTheMapTopStopsAtRowFour) {
    Ride(10, 6);
    scooterMounted = 4;
    std::vector<u16> ys;
    for (int f = 0; f < 3; ++f) {
        Control();
        ys.push_back(playerY);
    }
    EXPECT_EQ(ys, (std::vector<u16>{5, 4, 4}));
}

// ---- Bombs --------------------------------------------------------------------------------

struct BombCase {
    bool facingWest;
    u16 wallAt;  // 0: none, else the column distance (1 or 2) past the box's side
    u16 bombs;
};

TEST_F(VehiclesTest, BombsByFacingWallsAndSupply) {
    constexpr u16 px = 20, py = RIDE_ROW, row = RIDE_ROW - 2;
    for (bool west : {true, false}) {
        for (u16 wallAt : {0, 1, 2}) {
            for (u16 bombs : {0, 3}) {
                SCOPED_TRACE(std::string(west ? "west" : "east") + ", wall at +" + std::to_string(wallAt) + ", " +
                             std::to_string(bombs) + " bombs");
                FloorMap();
                ResetActorGlobals();
                kit.ClearTraces();
                if (wallAt != 0) {
                    // Each side's own blocking bit, in the throw's row.
                    if (west) SetMapTile(V_WALL_W, static_cast<u16>(px - wallAt), row);
                    else SetMapTile(V_WALL_E, static_cast<u16>(px + 2 + wallAt), row);
                }
                Ride(px, py, west);
                playerBombs = bombs;
                sawBombHint = 0;
                Control({.bomb = 1});
                const bool thrown = bombs != 0 && wallAt == 0;
                EXPECT_EQ(playerFrame, PLAYER_FRAME_THROW);
                EXPECT_EQ(kit.sounds(), std::vector<u16>{static_cast<u16>(thrown ? 29 : 28)});
                EXPECT_EQ(playerBombs, thrown ? bombs - 1 : bombs);
                EXPECT_EQ(sawBombHint, 0);  // no hint on the scooter
                ASSERT_EQ(numActors, thrown ? 1 : 0);
                if (thrown) {
                    EXPECT_EQ(actors[0].sprite, 24);
                    EXPECT_EQ(actors[0].x, west ? px - 2 : px + 3);
                    EXPECT_EQ(actors[0].y, row);
                }
            }
        }
    }
}

// One bomb per press, with a latch of the scooter's own: MovePlayer's latch
// held from before neither stops the first throw nor changes.
TEST_F(VehiclesTest, HoldingTheBombKeyThrowsOneBomb) {
    Ride(20, RIDE_ROW);
    playerBombs = 5;
    bombcooldown = 1;
    std::vector<u16> left;
    std::vector<u8> cmd;
    for (u8 press : {1, 1, 1, 0, 1}) {
        Control({.bomb = press});
        left.push_back(playerBombs);
        cmd.push_back(cmdBomb);
    }
    EXPECT_EQ(left, (std::vector<u16>{4, 4, 4, 4, 3}));
    EXPECT_EQ(cmd, (std::vector<u8>{1, 0, 0, 0, 1}));  // a held press is cleared
    EXPECT_EQ(bombcooldown, 1);
    EXPECT_EQ(Count(kit.sounds(), 29), 2);
}

// Thrown west from column 1 the cells tested are columns 0 and 65535: the
// second lies outside the map and reads as open air, not as the last cell of
// the row above (which a raw cell index would reach).
TEST_F(VehiclesTest, BombFromColumnOneReadsNoCellWestOfTheMap) {
    constexpr u16 row = RIDE_ROW - 2;
    struct Case {
        const char* name;
        u16 px, wallX, wallY;
        bool thrown;
    } cases[] = {
        {"a wall at the row above's last cell", 1, 63, row - 1, true},
        {"a wall at column 0, throwing from column 2", 2, 0, row, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FloorMap();
        ResetActorGlobals();
        SetMapTile(V_WALL_W, c.wallX, static_cast<u16>(c.wallY));
        Ride(c.px, RIDE_ROW, true);
        playerBombs = 1;
        Control({.bomb = 1});
        ASSERT_EQ(numActors, c.thrown ? 1 : 0);
        if (c.thrown) {
            EXPECT_EQ(actors[0].x, 0xFFFF);
        }
    }
}

// ---- The view ---------------------------------------------------------------------------

struct ViewCase {
    const char* name;
    u16 width, px, py, sx, sy;
    u16 expectSx, expectSy;
};

TEST_F(VehiclesTest, TheViewFollowsTheRider) {
    const ViewCase cases[] = {
        {"feet 15 rows down the window", 64, 30, 25, 10, 10, 10, 11},
        {"feet 14 rows down", 64, 30, 24, 10, 10, 10, 10},
        {"feet 6 rows down", 64, 30, 16, 10, 10, 10, 9},
        {"feet 6 rows down at the map's top", 64, 30, 6, 10, 0, 10, 0},
        {"24 columns in", 64, 34, 20, 10, 10, 11, 10},
        {"24 columns in at the east limit", 64, 50, 20, 26, 10, 26, 10},
        {"11 columns in", 64, 21, 20, 10, 10, 9, 10},
        {"11 columns in at the west edge", 64, 11, 20, 0, 10, 0, 10},
        {"24 columns in on a map narrower than the window", 32, 24, 20, 0, 10, 0, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit.Map(OpenRows(40, c.width), kLegend, c.width);
        Ride(c.px, c.py);
        scrollX = c.sx;
        scrollY = c.sy;
        Control();
        EXPECT_EQ(scrollX, c.expectSx);
        EXPECT_EQ(scrollY, c.expectSy);
    }
}

// ---- The scooter actor ---------------------------------------------------------------

TEST_F(VehiclesTest, RiddenScooterSticksUnderTheFeet) {
    u16 slot = PlaceActor(114, 10, 18);
    actors[slot].frame = 3;
    scooterMounted = 2;
    playerX = 25;
    playerY = 12;
    ActScooter(slot);
    EXPECT_EQ(PoseOf(slot), (Pose{0, 25, 13}));
    EXPECT_EQ(actors[slot].data2, 0);
}

struct HoverCase {
    const char* name;
    u16 y;
    std::vector<std::array<u16, 3>> cells;  // value, column, row (besides the floor)
    u16 afterTen, afterThirty;
};

// The scooter at column 10 is three columns wide; the floor lies in row 20.
TEST_F(VehiclesTest, IdleScooterHoversOneFreeRowAboveTheGround) {
    const HoverCase cases[] = {
        {"two rows up: sinks one row, then stays", 17, {}, 18, 18},
        {"settled one free row up", 18, {}, 18, 18},
        {"just over the floor: rises", 19, {}, 18, 18},
        {"high up: sinks one row per ten ticks", 10, {}, 11, 13},
        {"a slope just under it counts as ground", 10, {{V_SLOPE, 12, 11}}, 9, 9},
        {"a slope two rows under stops the sink", 10, {{V_SLOPE, 11, 12}}, 10, 10},
        {"ground under its east column", 10, {{V_FLOOR, 12, 11}}, 9, 9},
        {"ground past its width does not count", 10, {{V_FLOOR, 13, 11}}, 11, 13},
        {"a ceiling cell does not count", 10, {{V_CEIL, 10, 11}}, 11, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FloorMap();
        ResetActorGlobals();
        for (const auto& cell : c.cells) SetMapTile(cell[0], cell[1], cell[2]);
        u16 slot = PlaceActor(114, 10, c.y);
        std::vector<u16> ys;
        for (int tick = 1; tick <= 30; ++tick) {
            ActScooter(slot);
            EXPECT_EQ(actors[slot].frame, tick % 4);
            if (tick % 10 == 0) {
                ys.push_back(actors[slot].y);
            } else {
                EXPECT_EQ(actors[slot].y, ys.empty() ? c.y : ys.back()) << "tick " << tick;
            }
        }
        EXPECT_EQ(ys.front(), c.afterTen);
        EXPECT_EQ(ys.back(), c.afterThirty);
    }
}

// ---- Transporters ---------------------------------------------------------------------

struct CountdownCase {
    const char* name;
    std::vector<u16> types;
    std::vector<u16> left;  // transporterTimeLeft after each actor pass
    int winFrame;
};

// The exit transport started: every transporter's tick takes one off the
// count, so more transporters make it shorter; the one that meets 1 ends the
// level. Each tick takes one GameRand step.
TEST_F(VehiclesTest, CountdownFallsByOnePerTransporterTick) {
    const CountdownCase cases[] = {
        {"one", {203}, {14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 1}, 15},
        {"two", {203, 108}, {13, 11, 9, 7, 5, 3, 1, 1}, 8},
        {"three", {203, 108, 107}, {12, 9, 6, 3, 1}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        ResetEffectGlobals();
        kit.ClearTraces();
        winLevel = 0;
        for (u16 i = 0; i < c.types.size(); ++i) PlaceActor(c.types[i], static_cast<u16>(4 + 6 * i), 19);
        playerX = 40;
        playerY = 19;
        transporterTimeLeft = 15;
        activeTransporter = 3;
        std::vector<u16> left;
        int winFrame = 0;
        for (int frame = 1; frame <= 20 && winFrame == 0; ++frame) {
            const u16 step = randStepCount;
            kit.ActorPass();
            EXPECT_EQ(randStepCount, (step + c.types.size()) % 36) << "frame " << frame;
            left.push_back(transporterTimeLeft);
            if (winLevel != 0) winFrame = frame;
        }
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(winFrame, c.winFrame);
        EXPECT_EQ(kit.sounds(), std::vector<u16>{23});
        EXPECT_EQ(activeTransporter, 3);  // the level ends; nothing else resets it
    }
}

TEST_F(VehiclesTest, FiveSparklesAndSoundWhenATransportStarts) {
    u16 slot = PlaceActor(108, 4, 19);
    playerX = 20;
    playerY = 15;
    transporterTimeLeft = 15;
    activeTransporter = 2;
    ActTransporter(slot);
    const std::vector<DecorationRecord> sparkles = {
        {15, 4, 19, 15, 0, 1}, {15, 4, 21, 15, 0, 1}, {15, 4, 19, 12, 0, 2}, {15, 4, 20, 13, 0, 3}, {15, 4, 21, 12, 0, 3}};
    EXPECT_EQ(LiveDecorations(), sparkles);
    EXPECT_EQ(kit.sounds(), std::vector<u16>{23});
    EXPECT_EQ(transporterTimeLeft, 14);
    EXPECT_EQ(playerX, 20);  // no arrival yet
}

// The player stands at the exit transporter and presses north: from the next
// frame the sparkles and the countdown, the player held in place; the level
// is won in the frame that finds the count at 1.
TEST_F(VehiclesTest, EnteringTheExitTransporterWinsTheLevel) {
    PlaceActor(203, 10, 19);
    kit.PlacePlayer(11, 19);
    kit.Step();
    kit.Step();
    ASSERT_EQ(isPlayerNearTransporter, 1);
    ASSERT_EQ(isPlayerFalling, 0);
    kit.Step({.north = 1});
    EXPECT_EQ(transporterTimeLeft, 15);
    EXPECT_EQ(activeTransporter, 3);
    int winFrame = 0;
    for (int frame = 2; frame <= 30 && winFrame == 0; ++frame) {
        kit.ClearTraces();
        kit.Step({.west = 1});
        EXPECT_EQ(playerX, 11);
        EXPECT_EQ(Count(kit.sounds(), 23), frame == 2 ? 1 : 0);
        if (winLevel != 0) winFrame = frame;
    }
    EXPECT_EQ(winFrame, 16);
}

// A pair: entering the east one (data5 1, first slot) takes the player to
// its partner; the partner ticks after the contact, so the sparkles start in
// the same frame and the two ticks a frame bring the count to 1 in frame 8.
TEST_F(VehiclesTest, APairCarriesThePlayerToThePartner) {
    PlaceActor(108, 20, 19);
    PlaceActor(107, 2, 19);
    kit.PlacePlayer(21, 19);
    kit.Step();
    ASSERT_EQ(isPlayerNearTransporter, 1);
    std::vector<u16> left;
    int arrival = 0;
    for (int frame = 1; frame <= 20 && arrival == 0; ++frame) {
        kit.Step({.north = frame == 1 ? u8{1} : u8{0}});
        left.push_back(transporterTimeLeft);
        if (activeTransporter == 0) arrival = frame;
    }
    EXPECT_EQ(left, (std::vector<u16>{14, 12, 10, 8, 6, 4, 2, 0}));
    EXPECT_EQ(arrival, 8);
    EXPECT_EQ(playerX, 3);
    EXPECT_EQ(playerY, 19);
    EXPECT_EQ(winLevel, 0);
    EXPECT_EQ(sawTransporterBubble, 1);
}

// North pressed at a transporter in the middle of a bounce (row 15, in the
// air): the transport ends the bounce, and at the partner on the floor the
// player stands still, with no rise and no jump sound of its own.
TEST_F(VehiclesTest, ATransportTakenDuringABounceEndsIt) {
    PlaceActor(108, 20, 15);
    PlaceActor(107, 2, 19);
    kit.PlacePlayer(21, 16);
    isPounceReady = 1;
    ASSERT_EQ(TryPounce(9), 1);  // a bounce of 10 steps
    kit.Step({.north = 1});      // one row up into the transporter's row
    ASSERT_EQ(playerY, 15);
    ASSERT_EQ(activeTransporter, 1);
    ASSERT_NE(playerRecoilLeft, 0);
    for (int frame = 2; frame <= 20 && activeTransporter != 0; ++frame) kit.Step();
    ASSERT_EQ(activeTransporter, 0);
    EXPECT_EQ(playerX, 3);
    EXPECT_EQ(playerY, 19);
    kit.ClearTraces();
    for (int frame = 1; frame <= 16; ++frame) {
        kit.Step();
        EXPECT_EQ(playerY, 19) << "frame " << frame;
    }
    EXPECT_EQ(Count(kit.sounds(), 2), 0);
    EXPECT_EQ(playerRecoilLeft, 0);
}

struct ArrivalCase {
    const char* name;
    u16 width, x, y;
    u16 expectSx, expectSy;
};

TEST_F(VehiclesTest, ArrivalPutsTheViewAroundThePlayer) {
    const ArrivalCase cases[] = {
        {"near the west edge", 64, 5, 8, 0, 0},
        {"player at column 13", 64, 12, 20, 0, 8},
        {"player at column 14", 64, 13, 20, 0, 8},
        {"player at column 21", 64, 20, 20, 7, 8},
        {"player at column 40", 64, 39, 20, 26, 8},
        {"player at column 41 (mapWidth - 23)", 64, 40, 20, 26, 8},
        {"near the east edge", 64, 60, 20, 26, 8},
        {"row 11", 64, 20, 11, 7, 0},
        {"row 12", 64, 20, 12, 7, 0},
        {"row 100", 64, 20, 100, 7, 88},
        {"row 507 of 512", 64, 20, 507, 7, 493},
        {"row 255 of a map 128 wide", 128, 20, 255, 7, 237},
        {"narrow map, player at column 21", 32, 20, 20, 0, 8},
        {"narrow map, player at column 6", 32, 5, 20, 0, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit.Map(OpenRows(40, c.width), kLegend, c.width);
        ResetActorGlobals();
        u16 slot = PlaceActor(107, c.x, c.y);  // data5 2
        sawTransporterBubble = 1;
        playerX = 3;
        playerY = 3;
        scrollX = scrollY = 1;
        isPlayerRecoiling = 1;
        transporterTimeLeft = 1;
        activeTransporter = 1;
        ActTransporter(slot);
        EXPECT_EQ(playerX, c.x + 1);
        EXPECT_EQ(playerY, c.y);
        EXPECT_EQ(scrollX, c.expectSx);
        EXPECT_EQ(scrollY, c.expectSy);
        EXPECT_EQ(transporterTimeLeft, 0);
        EXPECT_EQ(activeTransporter, 0);
        EXPECT_EQ(isPlayerRecoiling, 0);
        EXPECT_EQ(numActors, 1);  // the bubble was shown before
    }
}

TEST_F(VehiclesTest, TheFirstArrivalOfTheLevelShowsTheBubble) {
    u16 slot = PlaceActor(108, 20, 19);  // data5 1
    for (int trip = 1; trip <= 2; ++trip) {
        SCOPED_TRACE("trip " + std::to_string(trip));
        transporterTimeLeft = 1;
        activeTransporter = 2;
        ActTransporter(slot);
        EXPECT_EQ(sawTransporterBubble, 1);
        ASSERT_EQ(numActors, 2);
        EXPECT_EQ(actors[1].sprite, 244);
        EXPECT_EQ(actors[1].x, 20);
        EXPECT_EQ(actors[1].y, 14);
    }
}

struct EndCase {
    u16 active, data5Type;  // the transport's number; the type of the ticking transporter
    bool arrives, wins;
};

TEST_F(VehiclesTest, AtTheEndOfTheCountOnlyThePartnerOrTheExitActs) {
    const EndCase cases[] = {
        {1, 108, false, false}, {1, 107, true, false},  {1, 203, false, false}, {2, 108, true, false},
        {2, 107, false, false}, {2, 203, false, false}, {3, 108, false, true},  {3, 203, false, true},
        {0, 107, false, false},
    };
    for (u16 left : {0, 1}) {
        for (const auto& c : cases) {
            SCOPED_TRACE("count " + std::to_string(left) + ", transport " + std::to_string(c.active) + ", type " +
                         std::to_string(c.data5Type));
            ResetActorGlobals();
            u16 slot = PlaceActor(c.data5Type, 20, 19);
            playerX = 3;
            playerY = 3;
            winLevel = 0;
            transporterTimeLeft = left;
            activeTransporter = c.active;
            ActTransporter(slot);
            EXPECT_EQ(playerX, c.arrives ? 21 : 3);
            EXPECT_EQ(activeTransporter, c.arrives ? 0 : c.active);
            EXPECT_EQ(transporterTimeLeft, c.arrives ? 0 : left);
            EXPECT_EQ(winLevel, c.wins ? 1 : 0);
        }
    }
}

struct DrawCase {
    const char* name;
    u16 left;  // transporterTimeLeft
    bool gameRandOdd;
    std::vector<u16> rands;
    std::vector<DrawCall> draws;
    std::size_t randDraws;
};

// One GameRand per tick decides the flicker; rand() is drawn for the white
// picture only while a transport runs, and for the flicker's frame.
TEST_F(VehiclesTest, EachTickDrawsItselfWithItsRandomNumbers) {
    const u16 x = 20, y = 19;
    const DrawCase cases[] = {
        {"idle, even", 0, false, {}, {{107, 0, x, y, DRAW_MODE_NORMAL}}, 0},
        {"idle, odd, frame 2", 0, true, {1}, {{107, 0, x, y, DRAW_MODE_NORMAL}, {107, 2, x, y, DRAW_MODE_NORMAL}}, 1},
        {"idle, odd, frame 1", 0, true, {4}, {{107, 0, x, y, DRAW_MODE_NORMAL}, {107, 1, x, y, DRAW_MODE_NORMAL}}, 1},
        {"running, white, odd", 5, true, {3, 0}, {{107, 0, x, y, DRAW_MODE_WHITE}, {107, 1, x, y, DRAW_MODE_NORMAL}},
         2},
        {"running, normal, even", 5, false, {2}, {{107, 0, x, y, DRAW_MODE_NORMAL}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        kit.ClearTraces();
        u16 slot = PlaceActor(108, x, y);
        playerX = 3;
        playerY = 3;
        transporterTimeLeft = c.left;
        activeTransporter = 0;
        ASSERT_TRUE(ArrangeGameRand({c.gameRandOdd ? kOdd : kEven}));
        const u16 step = randStepCount;
        ScriptRand(c.rands, 0xFFFF);
        nextDrawMode = DRAW_MODE_NORMAL;
        ActTransporter(slot);
        EXPECT_EQ(nextDrawMode, DRAW_MODE_HIDDEN);
        EXPECT_EQ(kit.DrawsOf(107), c.draws);
        EXPECT_EQ(randAt, c.randDraws);
        EXPECT_EQ(randStepCount, (step + 1) % 36);
    }
}

}  // namespace

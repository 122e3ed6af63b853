// The enemies that stand and shoot on small maps: the heart plant's opening,
// the clam's 23-tick cycle, the eye plant's gaze and blink draws, the ivy's
// growth, sinking and regrowth, the wall plant's and the turret's shots
// (aims, volleys, full tables), the projectiles' five directions, the
// jumping bullet's hops, the slimes' throbs and drips and the egg's wobble,
// wake-up and hatching; and the reaches of the egg, the turret and two
// mechanisms at the map's west edge.
#include "game/gameplay/shooters.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/level.h"
#include "game/engine/random.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/mechanisms.h"
#include "game/gameplay/player.h"
#include "tests/support/gameplay/gameplay_kit.h"

namespace {

constexpr u16 V_WALL = 80;
const std::vector<MapLegendEntry> kLegend = {
    {'#', V_WALL, TILE_BLOCK_SOUTH | TILE_BLOCK_NORTH | TILE_BLOCK_WEST | TILE_BLOCK_EAST}};

// Sprites: the plants, turret, shots, bullet, slimes (237 taller than
// 43's drop frame), eggs and their shells, the baby ghost and the explosion.
class ShootersTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit.ActorSprite(55, 2, 2, 3);
        kit.ActorSprite(83, 2, 2, 5);
        kit.ActorSprite(95, 2, 2, 6);
        kit.ActorSprite(145, 3, 2, 4);
        kit.ActorSprite(111, 2, 3, 3);
        kit.ActorSprite(112, 2, 3, 3);
        kit.ActorSprite(113, 2, 4, 15);
        kit.ActorSprite(68, 1, 1, 2);
        kit.ActorSprite(46, 1, 1);
        kit.ActorSprite(43, 2, 2, 6);
        kit.ActorFrame(43, 6, 1, 1);
        kit.ActorSprite(237, 5, 2, 7);
        kit.ActorSprite(75, 2, 2, 3);
        kit.ActorSprite(65, 2, 2);
        for (u16 s : {76, 77, 132, 133}) kit.ActorSprite(s, 1, 1);
        kit.ActorSprite(26, 4, 6, 4);
        kit.InstallSprites();
        kit.Map(std::vector<std::string>(40, std::string(64, '.')), kLegend, 64);
        // Far from everything (the window is columns 0-37, rows 0-17).
        playerX = 60;
        playerY = 39;
    }
    void TearDown() override {
        randScript.clear();
        randAt = 0;
        // The kit resets the generator's script and every game module.
    }
    // Runs `ticks` ticks of `tick` on `slot`, answering the poses and the
    // ticks (1-based) that started `sound`.
    std::vector<Pose> Run(void (*tick)(u16), u16 slot, int ticks, u16 sound, std::vector<int>* soundTicks) {
        std::vector<Pose> poses;
        for (int t = 1; t <= ticks; ++t) {
            kit.ClearTraces();
            tick(slot);
            poses.push_back(PoseOf(slot));
            if (soundTicks != nullptr)
                for (u16 s : kit.sounds())
                    if (s == sound) soundTicks->push_back(t);
        }
        return poses;
    }
    // The table has no room: 408 live slots.
    static void FillTable() {
        while (numActors < 408) {
            actors[numActors] = {};
            numActors = static_cast<u16>(numActors + 1);
        }
    }
    void Script(std::vector<u16> values) {
        ScriptRand(std::move(values));
    }
    GameplayKit kit;
};

// ---- Heart plant ------------------------------------------------------------

TEST_F(ShootersTest, HeartPlantOpensForAPlayerStraightAbove) {
    u16 s = PlaceActor(55, 10, 10, true);
    playerX = 10;
    playerY = 5;
    std::vector<int> sounds;
    auto poses = Run(ActHeartPlant, s, 8, 63, &sounds);
    // Noticed on tick 1; then a step every second tick: open one column west,
    // back east half-open, shut; the player still above starts it again.
    const std::vector<Pose> expected = {{0, 10, 10}, {1, 9, 10}, {1, 9, 10}, {2, 10, 10},
                                        {2, 10, 10}, {0, 10, 10}, {0, 10, 10}, {1, 9, 10}};
    EXPECT_EQ(poses, expected);
    EXPECT_EQ(sounds, (std::vector<int>{2, 8}));
}

TEST_F(ShootersTest, HeartPlantIgnoresAPlayerBesideOrNotAbove) {
    const std::array<u16, 2> players[] = {{9, 5}, {11, 5}, {9, 9}, {10, 10}, {10, 11}};
    for (const auto& p : players) {
        SCOPED_TRACE(std::to_string(p[0]) + "," + std::to_string(p[1]));
        ResetActorGlobals();
        u16 s = PlaceActor(55, 10, 10, true);
        playerX = p[0];
        playerY = p[1];
        std::vector<int> sounds;
        auto poses = Run(ActHeartPlant, s, 4, 63, &sounds);
        EXPECT_EQ(poses, std::vector<Pose>(4, Pose{0, 10, 10}));
        EXPECT_EQ(actors[s].data1, 0);
        EXPECT_TRUE(sounds.empty());
    }
}

// ---- Clam plant -------------------------------------------------------------

TEST_F(ShootersTest, ClamPlantOpensAndClosesEvery23Ticks) {
    u16 s = PlaceActor(83, 10, 10, true);
    std::vector<int> sounds;
    auto poses = Run(ActClamPlant, s, 41, 63, &sounds);
    std::vector<u16> frames;
    for (const Pose& p : poses) frames.push_back(p.frame);
    std::vector<u16> expected(17, 0);  // 16 ticks counting, then the tick that starts the opening
    for (u16 f : {1, 2, 3, 4, 3, 2, 1}) expected.push_back(f);
    expected.insert(expected.end(), 16, 0);
    expected.push_back(1);
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(sounds, (std::vector<int>{18, 41}));
}

TEST_F(ShootersTest, HangingClamIsDrawnFlippedTwoRowsLower) {
    u16 up = PlaceActor(83, 10, 10, true);
    u16 hanging = PlaceActor(84, 20, 10, true);
    EXPECT_EQ(actors[hanging].y, 12);
    EXPECT_EQ(actors[hanging].sprite, 83);
    kit.ActorPass();
    EXPECT_EQ(kit.DrawsOf(83), (std::vector<DrawCall>{{83, 0, 10, 10, DRAW_MODE_NORMAL},
                                                      {83, 0, 20, 12, DRAW_MODE_FLIPPED}}));
    (void)up;
}

// ---- Eye plant --------------------------------------------------------------

struct EyeCase {
    u16 plantX, playerX, rand, frame;
};

TEST_F(ShootersTest, EyePlantLooksAtThePlayerAndBlinksOnTwoInForty) {
    const EyeCase cases[] = {
        {10, 7, 0, 0},   {10, 8, 0, 1},   {10, 11, 0, 1},  {10, 12, 0, 2},  // west, ahead, east
        {10, 7, 37, 0},  {10, 7, 38, 3},  {10, 8, 39, 4},  {10, 12, 78, 5},  // 38 and 39 of 40 blink
        {10, 12, 40, 2}, {1, 0, 0, 1},    {0, 0, 38, 4},                     // x - 2 below 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("plant " + std::to_string(c.plantX) + " player " + std::to_string(c.playerX) + " rand " +
                     std::to_string(c.rand));
        ResetActorGlobals();
        u16 s = PlaceActor(95, c.plantX, 10, true);
        playerX = c.playerX;
        Script({c.rand, 1});
        ActEyePlant(s);
        EXPECT_EQ(actors[s].frame, c.frame);
        EXPECT_EQ(actors[s].data2, c.frame >= 3 ? 3 : 0);
        EXPECT_EQ(randAt, 1u);  // one draw a tick
    }
}

TEST_F(ShootersTest, HangingEyePlantIsDrawnFlippedOneRowLower) {
    u16 s = PlaceActor(96, 10, 10, true);
    EXPECT_EQ(actors[s].y, 11);
    playerX = 20;
    Script({0});
    kit.ActorPass();
    EXPECT_EQ(kit.DrawsOf(95), (std::vector<DrawCall>{{95, 2, 10, 11, DRAW_MODE_FLIPPED}}));
}

// ---- Ivy plant --------------------------------------------------------------

TEST_F(ShootersTest, IvyPlantGrowsSinksAtAnExplosionAndGrowsAgain) {
    u16 s = PlaceActor(145, 10, 5, true);
    ASSERT_EQ(actors[s].y, 12);
    std::vector<int> sounds;
    // Waits five ticks, grows seven rows (sound at the first), waves.
    auto poses = Run(ActIvyPlant, s, 13, 53, &sounds);
    const std::vector<Pose> growth = {{0, 10, 12}, {0, 10, 12}, {0, 10, 12}, {0, 10, 12}, {0, 10, 12},
                                      {1, 10, 11}, {2, 10, 10}, {3, 10, 9},  {0, 10, 8},  {1, 10, 7},
                                      {2, 10, 6},  {3, 10, 5},  {0, 10, 5}};
    EXPECT_EQ(poses, growth);
    EXPECT_EQ(sounds, std::vector<int>{6});

    // An explosion reaches it on tick 14: it sinks the seven rows, one a tick.
    explosions[0] = {1, 10, 5};
    ActIvyPlant(s);
    EXPECT_EQ(PoseOf(s), (Pose{1, 10, 5}));
    explosions[0] = {};
    sounds.clear();
    poses = Run(ActIvyPlant, s, 7, 53, &sounds);
    std::vector<u16> ys;
    for (const Pose& p : poses) ys.push_back(p.y);
    EXPECT_EQ(ys, (std::vector<u16>{6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(poses.back().frame, 1);  // no waving while it sinks

    // Twelve ticks of waiting, then the growth starts again with its sound.
    poses = Run(ActIvyPlant, s, 13, 53, &sounds);
    EXPECT_EQ(poses[11], (Pose{1, 10, 12}));
    EXPECT_EQ(poses[12], (Pose{2, 10, 11}));
    EXPECT_EQ(sounds, std::vector<int>{13});
}

TEST_F(ShootersTest, IvyPlantFeelsExplosionsOnlyWhileItGrowsOrWaves) {
    u16 s = PlaceActor(145, 10, 5, true);
    explosions[0] = {1, 10, 12};
    Run(ActIvyPlant, s, 5, 53, nullptr);  // waiting: not noticed
    EXPECT_EQ(actors[s].data2, 0);
    ActIvyPlant(s);  // first growth tick: noticed
    EXPECT_EQ(actors[s].data2, 1);
    EXPECT_EQ(actors[s].y, 11);
    ActIvyPlant(s);  // sinks back the one row it had risen
    EXPECT_EQ(actors[s].y, 12);
    EXPECT_EQ(actors[s].data2, 0);
    EXPECT_EQ(actors[s].data1, 12);
    EXPECT_EQ(actors[s].data4, 7);
}

// ---- Spitting wall plant ------------------------------------------------------

struct SpitCase {
    u16 type, plantX, shotX, shotDir;
};

TEST_F(ShootersTest, WallPlantSpitsEveryFiftyTicks) {
    const SpitCase cases[] = {{111, 10, 14, 4}, {112, 7, 6, 0}};  // 112 stands three columns west
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ResetActorGlobals();
        u16 s = PlaceActor(c.type, 10, 10, true);
        EXPECT_EQ(actors[s].x, c.plantX);
        std::vector<int> shots;
        std::vector<u16> frames;
        for (int t = 1; t <= 100; ++t) {
            u16 before = numActors;
            ActSpittingWallPlant(s);
            frames.push_back(actors[s].frame);
            if (numActors != before) {
                shots.push_back(t);
                const Actor& shot = actors[before];
                EXPECT_EQ(shot.sprite, 68);
                EXPECT_EQ(shot.x, c.shotX);
                EXPECT_EQ(shot.y, 9);
                EXPECT_EQ(shot.data5, c.shotDir);
                EXPECT_EQ(shot.forceActive, 1);
            }
        }
        EXPECT_EQ(shots, (std::vector<int>{45, 95}));
        EXPECT_EQ(frames[40], 0);
        EXPECT_EQ(frames[41], 1);
        EXPECT_EQ(frames[44], 2);
        EXPECT_EQ(frames[48], 2);
        EXPECT_EQ(frames[49], 0);
        EXPECT_EQ(actors[s].data4, 0);
    }
}

TEST_F(ShootersTest, WallPlantWithAFullTableOpensWithoutAShot) {
    u16 s = PlaceActor(111, 10, 10, true);
    FillTable();
    actors[s].data4 = 44;
    ActSpittingWallPlant(s);
    EXPECT_EQ(numActors, 408);
    EXPECT_EQ(actors[s].frame, 2);
    EXPECT_EQ(actors[s].data4, 45);
}

// ---- Spitting turret ----------------------------------------------------------

TEST_F(ShootersTest, TurretAimsAndFiresAVolleyThenReloads) {
    u16 s = PlaceActor(113, 10, 5, true);
    playerX = 3;  // level, west
    playerY = 5;
    std::vector<int> shots;
    std::vector<u16> frames;
    for (int t = 1; t <= 44; ++t) {
        u16 before = numActors;
        ActSpittingTurret(s);
        frames.push_back(actors[s].frame);
        if (numActors != before) shots.push_back(t);
    }
    // Ten ticks to the first volley step, three to the shot, three to the
    // reload, which lasts 27 ticks while the turret aims again.
    std::vector<u16> expected(9, 0);
    expected.insert(expected.end(), {1, 1, 1, 2, 2, 2, 2});
    expected.insert(expected.end(), 26, 0);
    expected.insert(expected.end(), {1, 1});
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(shots, std::vector<int>{13});
    const Actor& shot = actors[1];
    EXPECT_EQ(shot.x, 9);
    EXPECT_EQ(shot.y, 4);
    EXPECT_EQ(shot.data5, 0);  // type 109, west
    EXPECT_EQ(shot.edgeFree, 0);
}

struct AimCase {
    const char* name;
    u16 playerX, playerY;
    u16 aimFrame, x;  // after the first aim
    u16 shotX, shotY, shotDir, edgeFree;
};

TEST_F(ShootersTest, TurretAimGroupsAndTheirShots) {
    const AimCase cases[] = {
        {"level west", 3, 5, 0, 10, 9, 4, 0, 0},      {"below west", 3, 20, 3, 11, 10, 6, 1, 1},
        {"below ahead", 10, 20, 6, 11, 12, 6, 2, 1},  {"below east", 16, 20, 9, 11, 16, 6, 3, 1},
        {"level east", 15, 5, 12, 11, 16, 4, 4, 0},   {"just below is level", 10, 7, 0, 10, 9, 4, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        u16 s = PlaceActor(113, 10, 5, true);
        playerX = c.playerX;
        playerY = c.playerY;
        ActSpittingTurret(s);
        EXPECT_EQ(actors[s].frame, c.aimFrame);
        EXPECT_EQ(actors[s].x, c.x);
        for (int t = 2; t <= 13; ++t) ActSpittingTurret(s);
        EXPECT_EQ(actors[s].frame, c.aimFrame + 2);
        ASSERT_EQ(numActors, 2);
        const Actor& shot = actors[1];
        EXPECT_EQ(shot.sprite, 68);
        EXPECT_EQ(shot.x, c.shotX);
        EXPECT_EQ(shot.y, c.shotY);
        EXPECT_EQ(shot.data5, c.shotDir);
        EXPECT_EQ(shot.edgeFree, c.edgeFree);
    }
}

TEST_F(ShootersTest, TurretAimMovesBetweenHomeAndTheNextColumn) {
    u16 s = PlaceActor(113, 10, 5, true);
    playerY = 5;
    playerX = 12;  // east of x + 1: aims east from h + 1
    ActSpittingTurret(s);
    EXPECT_EQ(PoseOf(s), (Pose{12, 11, 5}));
    ActSpittingTurret(s);  // now x + 1: the aim keeps its frame and place
    EXPECT_EQ(PoseOf(s), (Pose{12, 11, 5}));
    playerX = 11;  // at x: aims west from home
    ActSpittingTurret(s);
    EXPECT_EQ(PoseOf(s), (Pose{0, 10, 5}));
    ActSpittingTurret(s);  // x + 1 again
    EXPECT_EQ(PoseOf(s), (Pose{0, 10, 5}));
}

TEST_F(ShootersTest, TurretFacingAPlayerOneColumnEastStepsOnFromItsLastFrame) {
    struct Case {
        u16 frame;
        std::vector<u16> volley;  // frames on the two volley steps
    };
    const Case cases[] = {{2, {3, 4}}, {14, {14, 14}}, {13, {14, 14}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        ResetActorGlobals();
        u16 s = PlaceActor(113, 10, 5, true);
        actors[s].frame = c.frame;
        playerX = 11;
        playerY = 5;
        std::vector<u16> frames;
        for (int t = 1; t <= 16; ++t) {
            ActSpittingTurret(s);
            if (t == 10 || t == 13) frames.push_back(actors[s].frame);
        }
        EXPECT_EQ(frames, c.volley);
        // 13 -> 14 on the first step fires east; the later steps fire nothing.
        EXPECT_EQ(numActors, c.frame == 13 ? 2 : 1);
    }
}

TEST_F(ShootersTest, TurretWithAFullTableGoesOnWithoutShots) {
    u16 s = PlaceActor(113, 10, 5, true);
    playerX = 3;
    playerY = 5;
    FillTable();
    for (int t = 1; t <= 17; ++t) ActSpittingTurret(s);
    EXPECT_EQ(numActors, 408);
    EXPECT_EQ(actors[s].frame, 0);  // volley shown, reload begun, aiming again
    EXPECT_EQ(actors[s].data2, 26);
}

// ---- Projectile ---------------------------------------------------------------

struct ShotCase {
    u16 type;
    int dx, dy;
};

TEST_F(ShootersTest, ProjectilesFlyThroughWallsInTheirDirection) {
    kit.Map(std::vector<std::string>(40, std::string(64, '#')), kLegend, 64);
    const ShotCase cases[] = {{109, -1, 0}, {66, -1, 1}, {68, 0, 1}, {67, 1, 1}, {110, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ResetActorGlobals();
        u16 s = PlaceActor(c.type, 10, 8, true);
        std::vector<int> sounds;
        auto poses = Run(ActProjectile, s, 3, 26, &sounds);
        std::vector<Pose> expected;
        for (int t = 1; t <= 3; ++t)
            expected.push_back({static_cast<u16>(t & 1), static_cast<u16>(10 + t * c.dx), static_cast<u16>(8 + t * c.dy)});
        EXPECT_EQ(poses, expected);
        EXPECT_EQ(sounds, std::vector<int>{1});
        EXPECT_EQ(actors[s].dead, 0);
    }
}

TEST_F(ShootersTest, ProjectileOutOfViewDiesSilently) {
    u16 outside = PlaceActor(110, 38, 8, true);
    ActProjectile(outside);
    EXPECT_NE(actors[outside].dead, 0);
    EXPECT_EQ(PoseOf(outside), (Pose{0, 38, 8}));
    // One flying out of the window dies on the tick after it left.
    u16 leaving = PlaceActor(110, 37, 8, true);
    ActProjectile(leaving);
    EXPECT_EQ(actors[leaving].dead, 0);
    EXPECT_EQ(actors[leaving].x, 38);
    kit.ClearTraces();
    ActProjectile(leaving);
    EXPECT_NE(actors[leaving].dead, 0);
    EXPECT_TRUE(kit.sounds().empty());
}

TEST_F(ShootersTest, ProjectileWithAnUnknownDirectionStaysPut) {
    u16 s = PlaceActor(110, 10, 8, true);
    actors[s].data5 = 5;
    std::vector<int> sounds;
    auto poses = Run(ActProjectile, s, 2, 26, &sounds);
    EXPECT_EQ(poses, (std::vector<Pose>{{1, 10, 8}, {0, 10, 8}}));
    EXPECT_EQ(sounds, std::vector<int>{1});
}

// ---- Jumping bullet -----------------------------------------------------------

TEST_F(ShootersTest, JumpingBulletHopsSixteenColumnsAndTurnsBack) {
    u16 s = PlaceActor(46, 20, 12, true);
    std::vector<int> sounds;
    auto poses = Run(ActJumpingBullet, s, 32, 37, &sounds);
    const int rise[16] = {-2, -2, -2, -2, -1, -1, -1, 0, 0, 1, 1, 1, 2, 2, 2, 2};
    int y = 12;
    for (int t = 0; t < 32; ++t) {
        y += rise[t % 16];
        int x = t < 16 ? 20 - (t + 1) : 4 + (t - 15);
        SCOPED_TRACE(t + 1);
        EXPECT_EQ(poses[t], (Pose{0, static_cast<u16>(x), static_cast<u16>(y)}));
    }
    EXPECT_EQ(PoseOf(s), (Pose{0, 20, 12}));
    EXPECT_EQ(sounds, (std::vector<int>{16, 32}));
    EXPECT_EQ(actors[s].data2, 0);
    EXPECT_EQ(actors[s].data3, 0);
}

TEST_F(ShootersTest, JumpingBulletOutOfViewTurnsWithoutSound) {
    u16 s = PlaceActor(46, 60, 12, true);
    std::vector<int> sounds;
    Run(ActJumpingBullet, s, 16, 37, &sounds);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(actors[s].data2, 1);
    EXPECT_EQ(actors[s].x, 44);
}

// Mended: a hop step past the table's 16 entries reads nothing and changes
// no row; the step counter wraps back into the table.
TEST_F(ShootersTest, JumpingBulletStepPastItsTableChangesNoRow) {
    u16 s = PlaceActor(46, 20, 12, true);
    actors[s].data3 = 16;
    ActJumpingBullet(s);
    EXPECT_EQ(PoseOf(s), (Pose{0, 19, 12}));
    EXPECT_EQ(actors[s].data3, 17);
    actors[s].data3 = 0xFFFF;
    ActJumpingBullet(s);
    EXPECT_EQ(PoseOf(s), (Pose{0, 18, 12}));
    EXPECT_EQ(actors[s].data3, 0);
    ActJumpingBullet(s);
    EXPECT_EQ(PoseOf(s), (Pose{0, 17, 10}));
}

// ---- Red and green slimes -----------------------------------------------------

TEST_F(ShootersTest, SlimesWithoutDripsThrob) {
    for (u16 type : {42, 236}) {
        SCOPED_TRACE(type);
        ResetActorGlobals();
        u16 s = PlaceActor(type, 10, 5, true);
        EXPECT_EQ(actors[s].y, 6);
        auto poses = Run(ActRedGreenSlime, s, 13, 21, nullptr);
        std::vector<u16> frames;
        for (const Pose& p : poses) frames.push_back(p.frame);
        EXPECT_EQ(frames, (std::vector<u16>{0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0}));
        EXPECT_EQ(actors[s].y, 6);
    }
}

// Mended: a throb step past the six-entry table reads nothing; the frame
// stays as it is.
TEST_F(ShootersTest, SlimeThrobStepPastItsTableKeepsTheFrame) {
    u16 s = PlaceActor(42, 10, 5, true);
    actors[s].frame = 2;
    actors[s].data3 = 6;
    ActRedGreenSlime(s);
    EXPECT_EQ(actors[s].frame, 2);
    EXPECT_EQ(actors[s].data3, 7);
}

TEST_F(ShootersTest, DrippingSlimeThrobsDripsAndItsDropFallsOutOfViewHome) {
    u16 s = PlaceActor(43, 10, 3, true);
    ASSERT_EQ(actors[s].y, 4);
    ASSERT_EQ(actors[s].data2, 4);
    std::vector<int> sounds;
    auto poses = Run(ActRedGreenSlime, s, 30, 21, &sounds);
    const u16 throb[6] = {0, 1, 2, 3, 2, 1};
    for (int t = 0; t < 14; ++t) EXPECT_EQ(poses[t], (Pose{throb[t % 6], 10, 4})) << "tick " << t + 1;
    EXPECT_EQ(poses[14], (Pose{4, 10, 4}));  // the drip
    EXPECT_EQ(poses[15], (Pose{5, 10, 5}));  // the drop forms as it falls
    EXPECT_EQ(poses[16], (Pose{6, 10, 6}));
    EXPECT_EQ(poses[27], (Pose{6, 10, 17}));  // the window's last row
    EXPECT_EQ(poses[28], (Pose{0, 10, 4}));   // out of view: home
    EXPECT_EQ(poses[29], (Pose{0, 10, 4}));
    EXPECT_EQ(sounds, std::vector<int>{15});
    EXPECT_EQ(actors[s].data3, 1);
}

TEST_F(ShootersTest, SlimeDropOutOfViewWhenItFormsGoesHomeAtOnce) {
    // Both measure the drop by sprite 43's frame 6 (237's own frames are taller).
    for (u16 type : {43, 237}) {
        SCOPED_TRACE(type);
        ResetActorGlobals();
        u16 s = PlaceActor(type, 10, 16, true);
        ASSERT_EQ(actors[s].y, 17);
        actors[s].data3 = 14;
        kit.ClearTraces();
        ActRedGreenSlime(s);
        EXPECT_EQ(kit.sounds(), std::vector<u16>{21});
        ActRedGreenSlime(s);
        EXPECT_EQ(PoseOf(s), (Pose{0, 10, 17}));
        EXPECT_EQ(actors[s].data4, 0);
    }
    // A slime whose home is out of view drips without a sound.
    ResetActorGlobals();
    u16 s = PlaceActor(43, 10, 30, true);
    actors[s].data3 = 14;
    kit.ClearTraces();
    ActRedGreenSlime(s);
    EXPECT_TRUE(kit.sounds().empty());
    EXPECT_EQ(actors[s].data4, 1);
}

// ---- Baby-ghost egg -------------------------------------------------------------

TEST_F(ShootersTest, EggWobblesWhenTheGameRandHitsASeventieth) {
    u16 s = PlaceActor(75, 10, 10, true);
    // The first draw after a level start: randtable[1] 12 + step 1 + playerX 57 = 70.
    playerX = 57;
    playerY = 0;
    auto poses = Run(ActBabyGhostEgg, s, 3, 0, nullptr);
    EXPECT_EQ(poses, (std::vector<Pose>{{1, 10, 10}, {1, 10, 10}, {0, 10, 10}}));
    EXPECT_EQ(randStepCount, 3);
    // Counting down to the hatch, no draws.
    actors[s].data2 = 10;
    Run(ActBabyGhostEgg, s, 3, 0, nullptr);
    EXPECT_EQ(randStepCount, 3);
    EXPECT_EQ(actors[s].frame, 2);
}

TEST_F(ShootersTest, PouncedEggHatchesABabyGhostInItsOwnSlot) {
    u16 s = PlaceActor(75, 10, 10, true);
    actors[s].data2 = 10;  // the pounce
    actors[s].data3 = 1;   // mid-wobble
    std::vector<int> sounds;
    auto poses = Run(ActBabyGhostEgg, s, 8, 34, &sounds);
    EXPECT_EQ(poses.front(), (Pose{1, 10, 10}));
    EXPECT_EQ(poses.back(), (Pose{2, 10, 10}));
    EXPECT_TRUE(sounds.empty());
    EXPECT_TRUE(LiveDecorations().empty());
    kit.ClearTraces();
    kit.ActorPass();  // the ninth tick
    EXPECT_EQ(actors[s].sprite, 65);
    EXPECT_EQ(actors[s].dead, 0);
    EXPECT_EQ(numActors, 1);
    EXPECT_TRUE(kit.DrawsOf(75).empty());
    EXPECT_TRUE(kit.DrawsOf(65).empty());
    const std::vector<DecorationRecord> shells = {
        {76, 1, 10, 9, 8, 5}, {77, 1, 11, 9, 2, 5}, {132, 1, 10, 10, 3, 5}, {133, 1, 11, 10, 7, 5}};
    EXPECT_EQ(LiveDecorations(), shells);
    EXPECT_EQ(kit.sounds(), std::vector<u16>{34});
}

TEST_F(ShootersTest, EggWakesForAPlayerNearAndHatches18TicksLater) {
    struct Near {
        u16 x, y;
        bool wakes;
    };
    const Near cases[] = {{5, 10, true}, {4, 10, false}, {13, 10, true}, {14, 10, false},
                          {10, 9, false}, {10, 30, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        ResetActorGlobals();
        ClearEffectPools();
        u16 s = PlaceActor(74, 10, 10, true);
        playerX = c.x;
        playerY = c.y;
        kit.ClearTraces();
        ActBabyGhostEgg(s);
        EXPECT_EQ(actors[s].data1, c.wakes ? 1 : 0);
        EXPECT_EQ(actors[s].data2, c.wakes ? 19 : 0);
        EXPECT_EQ(kit.sounds(), c.wakes ? std::vector<u16>{33} : std::vector<u16>{});
        if (!c.wakes) continue;
        for (int t = 1; t <= 17; ++t) ActBabyGhostEgg(s);
        EXPECT_EQ(actors[s].sprite, 75);
        ActBabyGhostEgg(s);
        EXPECT_EQ(actors[s].sprite, 65);
    }
    // A pounced egg type 75 never wakes for the player.
    ResetActorGlobals();
    u16 s = PlaceActor(75, 10, 10, true);
    playerX = 10;
    playerY = 10;
    ActBabyGhostEgg(s);
    EXPECT_EQ(actors[s].data2, 0);
}

TEST_F(ShootersTest, EggPouncedBeforeThePlayerCameNearRestartsAt19) {
    u16 s = PlaceActor(74, 10, 10, true);
    actors[s].data2 = 10;  // pounced from out of reach
    ActBabyGhostEgg(s);
    EXPECT_EQ(actors[s].data2, 9);
    playerX = 10;
    playerY = 10;
    ActBabyGhostEgg(s);
    EXPECT_EQ(actors[s].data2, 19);
    EXPECT_EQ(actors[s].frame, 2);
}

TEST_F(ShootersTest, EggHatchingWithFullTableAndPools) {
    // The egg's own slot, just freed, takes the ghost even when the table is
    // otherwise full; a full decoration pool drops the shells; the sound stays.
    u16 s = PlaceActor(75, 10, 10, true);
    FillTable();
    for (Decoration& d : decorations) d = {1, 21, 6, 50, 50, 0, 0};
    actors[s].data2 = 1;
    kit.ClearTraces();
    ActBabyGhostEgg(s);
    EXPECT_EQ(numActors, 408);
    EXPECT_EQ(actors[s].sprite, 65);
    for (const Decoration& d : decorations) EXPECT_EQ(d.sprite, 21);
    EXPECT_EQ(kit.sounds(), std::vector<u16>{34});
    // An earlier dead slot takes it instead; the egg's slot stays free.
    ResetActorGlobals();
    u16 earlier = PlaceActor(75, 3, 10, true);
    s = PlaceActor(75, 10, 10, true);
    actors[earlier].dead = 1;
    actors[s].data2 = 1;
    ActBabyGhostEgg(s);
    EXPECT_EQ(actors[earlier].sprite, 65);
    EXPECT_EQ(actors[earlier].x, 10);
    EXPECT_NE(actors[s].dead, 0);
}

// ---- Reaches at the map's west edge ----------------------------------------------

// Columns are 16-bit words: x - 2 or x - 5 west of column 0 wraps to the
// map's far east, so a reach that starts there holds no column of the map,
// and a player "west of x - 2" is any player. With the player at column 0,
// the word each tick sets for the actor at columns 0 to 5: the egg wakes
// (data1 1) only from column 5; the turret aims south-west (frame 3) from
// columns 0 and 1 as from 3 to 5, south (6) only from 2; the splitting
// platform (data1 2 split, 1 armed) and the falling floor (data2 6 held, 0
// not) feel the player only from column 2.
TEST_F(ShootersTest, WestReachesWrapAtTheMapsWestEdge) {
    struct Case {
        const char* name;
        u16 type;
        void (*tick)(u16);
        int ticks;
        u16 playerY;  // the actor stands at row 10
        u16 Actor::*word;
        std::array<u16, 6> atColumn;
    };
    const Case cases[] = {
        {"egg, player level", 74, ActBabyGhostEgg, 1, 10, &Actor::data1, {0, 0, 0, 0, 0, 1}},
        {"turret, player below", 113, ActSpittingTurret, 1, 20, &Actor::frame, {3, 3, 6, 3, 3, 3}},
        {"splitting platform, player on it", 91, ActSplittingPlatform, 2, 8, &Actor::data1, {1, 1, 2, 1, 1, 1}},
        {"falling floor, player on it", 163, ActFallingFloor, 1, 8, &Actor::data2, {0, 0, 6, 0, 0, 0}},
    };
    for (const Case& c : cases)
        for (u16 x = 0; x < 6; ++x) {
            SCOPED_TRACE(std::string(c.name) + " at column " + std::to_string(x));
            ResetActorGlobals();
            u16 s = PlaceActor(c.type, x, 10, true);
            playerX = 0;
            playerY = c.playerY;
            for (int t = 0; t < c.ticks; ++t) c.tick(s);
            EXPECT_EQ(actors[s].*c.word, c.atColumn[x]);
        }
}

}  // namespace

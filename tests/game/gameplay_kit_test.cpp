// The gameplay kit's own promises: the ASCII map's size and legend, the
// sprite table, and the stepper's actor pass (the tick contract) and order.
#include "tests/support/gameplay/gameplay_kit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"

namespace {

std::vector<u16> ticked;

void RecordTick(u16 index) { ticked.push_back(index); }
// Records the player's row as the actor pass sees it.
void PlayerRowTick(u16) { ticked.push_back(playerY); }
// Appends an actor (slot 2) from inside the pass, and asks to be drawn white.
void SpawnTick(u16 index) {
    ticked.push_back(index);
    if (numActors == 2) NewActor(32, 5, 5);
    nextDrawMode = DRAW_MODE_WHITE;
}

class GameplayKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ticked.clear();
        kit.ActorSprite(3, 2, 2);
        kit.ActorSprite(17, 2, 2);
        kit.ActorSprite(32, 2, 2);
        kit.ActorSprite(26, 2, 2, 4);
        kit.InstallSprites();
    }
    void TearDown() override { ticked.clear(); }
    GameplayKit kit;
};

TEST_F(GameplayKitTest, MapSizeAndLegend) {
    kit.Map({"..#", "_"}, {{'#', 80, TILE_BLOCK_SOUTH}, {'_', 16000, TILE_IN_FRONT}});
    EXPECT_EQ(mapWidth, 32);
    EXPECT_EQ(mapYPower, 5);
    EXPECT_EQ(maxScrollY, 1024 - 19);
    EXPECT_EQ(GetMapTile(2, 0), 80);
    EXPECT_EQ(CellAttribute(2, 0), TILE_BLOCK_SOUTH);
    EXPECT_EQ(CellAttribute(0, 1), TILE_IN_FRONT);
    kit.Map({std::string(100, '.')}, {});
    EXPECT_EQ(mapWidth, 128);
    EXPECT_EQ(mapYPower, 7);
    EXPECT_EQ(maxScrollY, 256 - 19);
    // As the loader leaves it: a 2048-wide map has 16 rows, fewer than the view.
    kit.Map({"."}, {}, 2048);
    EXPECT_EQ(mapYPower, 11);
    EXPECT_EQ(maxScrollY, 0);
}

TEST_F(GameplayKitTest, ActorPassFollowsTheTickContract) {
    kit.Map({"."}, {}, 64);
    NewActor(17, 2, 5);   // 0: on screen
    NewActor(17, 50, 5);  // 1: off screen, not forced: neither ticked nor drawn
    actors[0].tick = SpawnTick;
    actors[0].hurtCooldown = 2;
    actors[1].tick = RecordTick;
    kit.Step();
    EXPECT_EQ(ticked, std::vector<u16>{0});
    EXPECT_EQ(actors[0].hurtCooldown, 1);
    auto d = kit.DrawsOf(17);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].mode, DRAW_MODE_WHITE);
    // Slot 2, appended by slot 0's tick, ran (and was drawn) in the same pass.
    ASSERT_EQ(kit.DrawsOf(32).size(), 1u);
    EXPECT_EQ(kit.DrawsOf(32)[0].mode, DRAW_MODE_NORMAL);

    ticked.clear();
    kit.ClearTraces();
    actors[1].forceActive = 1;  // off screen but forced: ticked, hidden
    actors[2].dead = 1;
    kit.Step();
    EXPECT_EQ(ticked, (std::vector<u16>{0, 1}));
    EXPECT_EQ(kit.DrawsOf(17).size(), 1u);  // slot 1 is not drawn
    EXPECT_TRUE(kit.DrawsOf(32).empty());
}

TEST_F(GameplayKitTest, StayActiveBecomesForceActiveOnceSeen) {
    kit.Map({"."}, {}, 64);
    NewActor(3, 2, 5);  // stayActive, not forced
    ASSERT_EQ(actors[0].stayActive, 1);
    actors[0].tick = RecordTick;
    kit.Step();
    EXPECT_EQ(actors[0].forceActive, 1);
    scrollX = 20;  // now off screen: still ticked
    ticked.clear();
    kit.Step();
    EXPECT_EQ(ticked, std::vector<u16>{0});
}

TEST_F(GameplayKitTest, GravityOfAWeightedActor) {
    // Floor at row 30; a weighted 2 x 2 actor (type 32) dropped from row 10,
    // another built inside the floor.
    std::vector<std::string> rows(40, std::string(64, '.'));
    rows[30] = std::string(64, '_');
    kit.Map(rows, {{'_', 80, TILE_BLOCK_SOUTH}}, 64);
    scrollY = 10;
    NewActor(32, 2, 10);
    NewActor(32, 20, 30);
    std::vector<u16> ys, lifted;
    for (int f = 0; f < 14; ++f) {
        kit.Step();
        ys.push_back(actors[0].y);
        lifted.push_back(actors[1].y);
    }
    // A frame's pause, one row for three frames, then two a frame until the
    // row under it is the floor.
    EXPECT_EQ(ys, (std::vector<u16>{10, 11, 12, 13, 15, 17, 19, 21, 23, 25, 27, 29, 29, 29}));
    EXPECT_EQ(actors[0].fallTime, 0);
    EXPECT_EQ(lifted[0], 29);  // lifted one row out of the floor, then standing
    EXPECT_EQ(lifted.back(), 29);
}

TEST_F(GameplayKitTest, StepSetsTheCommandsAndRunsThePools) {
    kit.Map({"."}, {}, 64);
    mysteryWallTime = 4;
    NewExplosion(5, 5);
    kit.Step({.west = 1, .jump = 1});
    EXPECT_EQ(cmdWest, 1);
    EXPECT_EQ(cmdJump, 1);
    EXPECT_EQ(cmdEast, 0);
    EXPECT_EQ(mysteryWallTime, 0);
    EXPECT_EQ(explosions[0].age, 2);
    EXPECT_EQ(kit.DrawsOf(26).size(), 1u);
}

TEST_F(GameplayKitTest, StepMovesAPlacedPlayerBeforeTheActors) {
    kit.PlayerFrame(0, 5, 3);
    kit.InstallSprites();
    kit.Map({"."}, {}, 64);
    NewActor(17, 2, 5);
    actors[0].tick = PlayerRowTick;
    playerY = 10;
    kit.Step();
    kit.Step();
    EXPECT_EQ(ticked, (std::vector<u16>{10, 10}));  // not placed: left alone
    ticked.clear();
    kit.PlacePlayer(20, 10);
    EXPECT_EQ(playerBaseFrame, PLAYER_BASE_EAST);
    EXPECT_EQ(isPlayerFalling, 1);
    for (int f = 0; f < 3; ++f) kit.Step();
    // Falling through open air: the frame's hang, then a row a frame, seen
    // by the actors of the same frame.
    EXPECT_EQ(ticked, (std::vector<u16>{10, 11, 12}));
}

}  // namespace

// This episode's red jumper: a motionless actor that is still drawn and
// still takes its seven pounces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/level.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/player.h"
#include "game/gameplay/player_contact.h"
#include "tests/support/gameplay/gameplay_kit.h"

namespace {

constexpr u16 SPRITE = 101;
constexpr u16 V_FLOOR = 80;
const std::vector<MapLegendEntry> kLegend = {{'_', V_FLOOR, TILE_BLOCK_SOUTH}};
constexpr u16 JX = 10, JY = 14;

class RedJumperEpisodeOneTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit.ActorSprite(SPRITE, 3, 2, 6);
        kit.ActorSprite(1, 2, 2, 4);  // the star it leaves
        kit.PlayerFrame(0, 5, 3);
        kit.InstallSprites();
        auto rows = OpenRows(40);
        rows[15] = std::string(64, '_');
        kit.Map(rows, kLegend, 64);
        Away();
    }
    static void Away() {
        playerX = 40;
        playerY = 39;
    }
    GameplayKit kit;
};

// Twenty frames, the player east then west of it and near: it never turns,
// crouches, leaps or sounds, and is drawn with frame 0 every frame.
TEST_F(RedJumperEpisodeOneTest, StandsStillWithFrameZeroAndIsDrawn) {
    const u16 slot = PlaceActor(SPRITE, JX, JY);
    const Actor before = actors[slot];
    for (int t = 0; t < 20; ++t) {
        SCOPED_TRACE("frame " + std::to_string(t + 1));
        playerX = t < 10 ? 30 : 0;
        kit.ClearTraces();
        kit.ActorPass();
        EXPECT_EQ(PoseOf(slot), (Pose{0, JX, JY}));
        EXPECT_EQ(actors[slot].data1, before.data1);
        EXPECT_EQ(actors[slot].data2, before.data2);
        EXPECT_EQ(actors[slot].data5, 7);
        EXPECT_TRUE(kit.sounds().empty());
        const std::vector<DrawCall> draws = kit.DrawsOf(SPRITE);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].frame, 0);
        EXPECT_EQ(draws[0].x, JX);
        EXPECT_EQ(draws[0].y, JY);
    }
}

TEST_F(RedJumperEpisodeOneTest, TakesSevenPouncesThenIsGone) {
    const u16 slot = PlaceActor(SPRITE, JX, JY);
    for (int n = 1; n <= 7; ++n) {
        SCOPED_TRACE("pounce " + std::to_string(n));
        ASSERT_EQ(actors[slot].dead, 0);
        actors[slot].hurtCooldown = 0;
        playerX = JX;
        playerY = JY - 2;  // feet on the row above its top (it is three rows high)
        isPlayerFalling = 1;
        isPlayerRecoiling = 0;
        playerRecoilLeft = 0;
        isPounceReady = 0;
        kit.ClearTraces();
        kit.ActorPass();
        Away();
        EXPECT_EQ(kit.sounds().empty() ? 0 : kit.sounds()[0], 6);  // the pounce
        EXPECT_EQ(actors[slot].data5, 7 - n);
        EXPECT_EQ(actors[slot].dead, n == 7 ? 1 : 0);
        if (n < 7) {
            EXPECT_EQ(PoseOf(slot), (Pose{0, JX, JY}));
        }
    }
}

}  // namespace

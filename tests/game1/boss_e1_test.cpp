// This episode's boss in a walled room: twelve pounces and the fall, no
// pounce or touch once it falls, no parachute balls, and a defeat that wins
// the level once, ended by its countdown, by leaving the view or at row 0.
#include "game/gameplay/boss.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/level.h"
#include "game/engine/random.h"
#include "game/engine/status_bar.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "game/gameplay/player_contact.h"
#include "tests/game/boss_room.h"
#include "tests/support/gameplay/gameplay_kit.h"

namespace {

using namespace boss_room;

constexpr u16 SOUND_POUNCE = 6, SOUND_PARACHUTE_BALL = 65;
constexpr u16 FRAME_BEATEN = 5;

class BossEpisodeOneTest : public BossRoomTest {
protected:
    void Pass() {
        kit.ClearTraces();
        ClearEffectPools();
        kit.ActorPass();
    }
    // The player, falling, lands on the boss's top.
    void PounceOn(u16 slot) {
        playerX = actors[slot].x;
        playerY = static_cast<u16>(actors[slot].y - 4);
        isPlayerFalling = 1;
        isPlayerRecoiling = 0;
        playerRecoilLeft = 0;
        Pass();
        Away();
    }
    bool Pounced() const {
        for (u16 s : kit.sounds())
            if (s == SOUND_POUNCE) return true;
        return false;
    }
};

TEST_F(BossEpisodeOneTest, TwelvePouncesThenTheFallWhichRefusesPounces) {
    const u16 b = Boss(BX, 26);  // its bob stays in view
    actors[b].data1 = 2;  // in its flight
    actors[b].data2 = 5;
    actors[b].data3 = 5;
    for (u16 n = 1; n <= 12; ++n) {
        SCOPED_TRACE("pounce " + std::to_string(n));
        actors[b].hurtCooldown = 0;
        PounceOn(b);
        const u16 y = actors[b].y;
        ASSERT_TRUE(Pounced()) << "boss at " << actors[b].x << "," << actors[b].y << " player " << playerX << "," << playerY;
        ASSERT_EQ(actors[b].data5, n);
        // Still in its phases until the twelfth; then it drops a row a tick.
        Pass();
        if (n < 12) {
            EXPECT_EQ(actors[b].data1, 2);
        } else {
            EXPECT_EQ(actors[b].y, y + 1);
            const std::vector<DrawCall> draws = kit.DrawsOf(SPRITE);
            ASSERT_EQ(draws.size(), 2u);
            EXPECT_EQ(draws[1].frame, FRAME_BEATEN);
        }
    }
    // Falling: a pounce is refused and a touch does not hurt.
    actors[b].hurtCooldown = 0;
    const u16 health = playerHealth;
    const u16 y = actors[b].y;
    PounceOn(b);
    EXPECT_FALSE(Pounced());
    EXPECT_EQ(actors[b].data5, 12);
    EXPECT_EQ(actors[b].hurtCooldown, 0);
    EXPECT_EQ(actors[b].y, y + 1);
    playerX = actors[b].x;
    playerY = static_cast<u16>(actors[b].y - 1);
    isPlayerFalling = 0;
    Pass();
    EXPECT_EQ(playerHealth, health);
    EXPECT_EQ(actors[b].data5, 12);
}

// The flight's ticks 100 and 102 drop nothing; the sweep goes on.
TEST_F(BossEpisodeOneTest, FlightDropsNoParachuteBalls) {
    const u16 b = Boss(BX, 21);
    actors[b].data1 = 2;
    actors[b].data2 = 99;
    actors[b].data3 = 99;
    for (int n = 99; n <= 103; ++n) {
        SCOPED_TRACE("flight tick " + std::to_string(n));
        const u16 x = actors[b].x;
        Pass();
        for (const Spawner& s : spawners) EXPECT_EQ(s.actorType, 0);
        for (u16 s : kit.sounds()) EXPECT_NE(s, SOUND_PARACHUTE_BALL);
        EXPECT_EQ(actors[b].x, x - 1);  // sweeping west
    }
}

TEST_F(BossEpisodeOneTest, DefeatWinsTheLevelOnceWithItsPoints) {
    struct Case {
        const char* name;
        u16 eastFree, y, view;  // countdown, row and scrollY before the first tick
        int ticks;              // ticks to the end
        u16 endRow;
    };
    const Case cases[] = {
        {"countdown reaching 1", 3, BY, VIEW_TOP, 2, BY - 2},
        {"out of view", 31, 13, VIEW_TOP, 2, 11},
        {"sitting at row 0", 60, 0, 0, 1, 0},
        {"rising to row 0", 30, 3, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        winGame = winLevel = 0;
        scrollY = c.view;
        const u16 b = Boss(BX, c.y);
        actors[b].data5 = 12;
        actors[b].eastFree = c.eastFree;
        const u32 score = gameScore;
        int ticks = 0;
        while (winLevel == 0 && ticks < 100) {
            Pass();
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(winLevel, 1);
        EXPECT_EQ(winGame, 0);
        EXPECT_EQ(actors[b].y, c.endRow);
        EXPECT_EQ(gameScore, score + 100000);
    }
}

}  // namespace

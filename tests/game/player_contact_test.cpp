// Player contact: one table of sprites met from above, in the side and from
// afar in the player's states, then the pounce streak, two pounces in one
// frame, the hurt guards and the death, the box test (with the explosion's
// wrap), the tulip launcher, a pipe ride and the boss's hit limit.
#include "game/gameplay/player_contact.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/hooks.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/status_bar.h"
#include "game/episode/episode.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "tests/support/gameplay/gameplay_kit.h"

namespace {

// Every sprite met below is 2 rows x 3 columns, frames 0-2 (the sentry robot
// 0-8); the exit plant is 5 x 6 and the explosion 2 x 4.
const u16 kSprites[] = {0,   1,   2,   3,   7,   16,  17,  20,  25,  28,  29,  32,  39,  43,  51,  54,  55,
                        57,  60,  64,  65,  68,  69,  70,  71,  72,  73,  74,  82,  83,  85,  86,  94,  101,
                        102, 105, 106, 108, 113, 114, 118, 124, 126, 129, 145, 149, 152, 153, 154, 162, 187,
                        188, 189, 194, 202, 233, 250};

// The actor met sits at (10, 10): columns 10-12, rows 9-10; row 8 is the
// one just above it.
constexpr u16 AX = 10, AY = 10;

enum class Where {
    Above,    // feet on row 8 over the actor: pounce-ready, not touching
    Landing,  // feet in the actor's top row: pounce-ready and touching
    Side,     // beside it at the feet's height: touching only
    Inside,   // at the actor's own x and y: touching only
    Away,
};

enum class State { Falling, Standing, Bouncing, Dizzy, Cooldown, NineBombs, FullHealth, InPipe, SwitchedLights };

const std::vector<u16> kBurst = {21, 21, 21, 21, 21, 21};
const std::vector<u16> kSparkle = {15};
const std::vector<u16> kStarSparkle = {23};

struct Fields {
    u16 frame = 0, data1 = 0, data2 = 0, data3 = 0, data4 = 0, data5 = 0, fallTime = 0;
};

struct ContactCase {
    const char* name;
    u16 sprite;
    Fields init;
    Where where;
    State state;
    // Expected:
    u16 result;
    u16 dead;
    u32 points;
    std::vector<u16> created;      // sprites of the actors made (sorted)
    std::vector<u16> sounds;       // in order
    int health;                    // change of playerHealth
    u16 recoil;                    // playerRecoilLeft afterwards
    std::vector<u16> decorations;  // sprites of the decorations made, in slot order
    std::function<void(const Actor&)> check = nullptr;
};

class PlayerContactTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    // A new kit (every module back to its start) with the sprites and map.
    void Fresh() {
        kit.reset();
        kit.emplace();
        for (u16 s : kSprites) kit->ActorSprite(s, 2, 3, 3);
        kit->ActorSprite(127, 2, 3, 9);
        kit->ActorSprite(186, 5, 6, 2);
        kit->ActorSprite(26, 2, 4, 4);
        kit->ActorSprite(21, 1, 1, 6);
        kit->PlayerFrame(0, 5, 3);
        kit->InstallSprites();
        kit->Map(std::vector<std::string>(64, std::string(64, '.')), {}, 64);
        playerHealth = 3;
        playerHealthCells = 3;
        playerHurtCooldown = 0;
        showHealthHintTrace = [] { ++healthHints; };
        healthHints = 0;
    }
    void TearDown() override { healthHints = 0; }

    // An actor record of our own (no tick) in the next slot.
    u16 Add(u16 sprite, u16 x, u16 y, const Fields& f = {}) {
        u16 slot = numActors++;
        Actor& a = actors[slot];
        a = Actor{};
        a.sprite = sprite;
        a.x = x;
        a.y = y;
        a.frame = f.frame;
        a.data1 = f.data1;
        a.data2 = f.data2;
        a.data3 = f.data3;
        a.data4 = f.data4;
        a.data5 = f.data5;
        a.fallTime = f.fallTime;
        return slot;
    }
    static u16 Meet(u16 slot) {
        const Actor& a = actors[slot];
        return InteractPlayer(slot, a.sprite, a.frame, a.x, a.y);
    }
    // Sprites of the live actors the constructor made (ours have no tick).
    static std::vector<u16> Created() {
        std::vector<u16> out;
        for (u16 i = 0; i < numActors; ++i)
            if (actors[i].dead == 0 && actors[i].tick != nullptr) out.push_back(actors[i].sprite);
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::vector<u16> Decorations() {
        std::vector<u16> out;
        for (const Decoration& d : decorations)
            if (d.alive != 0) out.push_back(d.sprite);
        return out;
    }
    static void Put(Where where) {
        switch (where) {
        case Where::Above: playerX = AX, playerY = AY - 2; break;
        case Where::Landing: playerX = AX, playerY = AY - 1; break;
        case Where::Side: playerX = AX - 2, playerY = AY; break;
        case Where::Inside: playerX = AX, playerY = AY; break;
        case Where::Away: playerX = AX + 10, playerY = AY; break;
        }
    }
    static void Enter(State state, Actor& a) {
        isPlayerFalling = 1;
        playerFallTime = 2;
        switch (state) {
        case State::Falling: break;
        case State::Standing: isPlayerFalling = 0, playerFallTime = 1; break;
        case State::Bouncing:  // the frame a bounce of 8 began
            isPlayerRecoiling = 1, playerRecoilLeft = 8, lastrecoil = 8;
            break;
        case State::Dizzy: playerDizzyLeft = 5; break;
        case State::Cooldown: a.hurtCooldown = 3; break;
        case State::NineBombs: playerBombs = 9; break;
        case State::FullHealth: playerHealth = 4; break;
        case State::InPipe: isPlayerInPipe = 1; break;
        case State::SwitchedLights: areLightsActive = 1, hasLightSwitch = 1; break;
        }
    }
    static inline int healthHints = 0;
    std::optional<GameplayKit> kit;
};

TEST_F(PlayerContactTest, ContactTable) {
    using W = Where;
    using S = State;
    const ContactCase cases[] = {
        // Barrels and the pounces that bounce without harm.
        {"barrel landed on breaks, 6-step bounce", 0, {}, W::Above, S::Falling, 1, 1, 100, {177}, {12}, 0, 6, {}},
        {"barrel walked into: nothing", 0, {}, W::Side, S::Standing, 0, 0, 0, {}, {}, 0, 0, {}},
        {"basket landed on breaks", 29, {}, W::Above, S::Falling, 1, 1, 100, {177}, {12}, 0, 6, {}},
        {"barrel, dizzy: nothing", 0, {}, W::Landing, S::Dizzy, 0, 0, 0, {}, {}, 0, 0, {}},
        {"jump pad: long bounce, bubble", 2, {}, W::Above, S::Falling, 0, 0, 0, {244}, {6}, 0, 41, {},
         [](const Actor& a) { EXPECT_EQ(a.data1, 3); EXPECT_EQ(sawJumpPadBubble, 1); EXPECT_EQ(isPlayerLongJumping, 1); }},
        {"jump-pad robot", 16, {}, W::Above, S::Falling, 0, 0, 0, {}, {43}, 0, 21, {},
         [](const Actor& a) { EXPECT_EQ(a.data1, 3); }},
        {"jump-pad robot with its cooldown: nothing", 16, {}, W::Above, S::Cooldown, 0, 0, 0, {}, {}, 0, 0, {}},
        // Creatures of several pounces.
        {"cabbage with two lives left: flashes", 25, {.data1 = 2}, W::Landing, S::Falling, 0, 0, 0, {}, {6}, 0, 8, {},
         [](const Actor& a) {
             EXPECT_EQ(a.data1, 1); EXPECT_EQ(a.hurtCooldown, 5); EXPECT_EQ(nextDrawMode, DRAW_MODE_WHITE);
         }},
        {"cabbage, last life", 25, {.data1 = 1}, W::Landing, S::Falling, 1, 1, 200, {}, {6}, 0, 8, kBurst},
        {"cabbage walked into: hurt and the first-hurt bubble", 25, {.data1 = 1}, W::Side, S::Standing, 0, 0, 0,
         {235}, {14}, -1, 0, {}},
        {"cabbage landed on while dizzy: hurt", 25, {.data1 = 1}, W::Landing, S::Dizzy, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"cabbage in its cooldown: neither", 25, {.data1 = 1}, W::Landing, S::Cooldown, 0, 0, 0, {}, {}, 0, 0, {}},
        {"cabbage from afar: nothing", 25, {.data1 = 1}, W::Away, S::Falling, 0, 0, 0, {}, {}, 0, 0, {}},
        {"cabbage under a second pounce of a bounce", 25, {.data1 = 1}, W::Landing, S::Bouncing, 1, 1, 200, {}, {6}, 0,
         8, kBurst},
        {"ghost, last life: leaves a baby ghost", 51, {.data5 = 1}, W::Landing, S::Falling, 1, 1, 400, {65}, {6}, 0, 8,
         kBurst},
        {"moon, last life: no baby", 54, {.data5 = 1}, W::Landing, S::Falling, 1, 1, 400, {}, {6}, 0, 8, kBurst},
        {"moon with lives left", 54, {.data5 = 3}, W::Landing, S::Falling, 0, 0, 0, {}, {6}, 0, 8, {},
         [](const Actor& a) { EXPECT_EQ(a.data5, 2); EXPECT_EQ(a.hurtCooldown, 3); }},
        {"baby ghost", 65, {}, W::Landing, S::Falling, 1, 1, 200, {}, {6}, 0, 8, kBurst},
        {"baby ghost in its cooldown still hurts", 65, {}, W::Landing, S::Cooldown, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"sprite 106", 106, {}, W::Landing, S::Falling, 1, 1, 1000, {}, {6}, 0, 8, kBurst},
        {"sprite 187", 187, {}, W::Landing, S::Falling, 1, 1, 100, {}, {6}, 0, 8, kBurst},
        {"egg pounced: hatch countdown 10", 74, {}, W::Above, S::Falling, 0, 0, 0, {}, {33}, 0, 8, {},
         [](const Actor& a) { EXPECT_EQ(a.data2, 10); }},
        {"egg already counting: 1", 74, {.data2 = 6}, W::Above, S::Falling, 0, 0, 0, {}, {33}, 0, 8, {},
         [](const Actor& a) { EXPECT_EQ(a.data2, 1); }},
        {"egg touched: nothing", 74, {}, W::Side, S::Standing, 0, 0, 0, {}, {}, 0, 0, {}},
        {"parachute ball with lives: starts walking", 86, {.data5 = 3}, W::Landing, S::Falling, 0, 0, 0, {}, {6}, 0, 8,
         {}, [](const Actor& a) { EXPECT_EQ(a.data5, 2); EXPECT_EQ(a.data1, 1); EXPECT_EQ(nextDrawMode, DRAW_MODE_WHITE); }},
        {"walking parachute ball: 3200", 86, {.data1 = 1, .data5 = 3}, W::Landing, S::Falling, 0, 1, 3200, {182}, {6}, 0,
         8, kBurst},
        {"falling parachute ball: 12800", 86, {.data5 = 3, .fallTime = 2}, W::Landing, S::Falling, 0, 1, 12800, {184},
         {6}, 0, 8, kBurst},
        {"parachute ball, last life: 800", 86, {.data5 = 1}, W::Landing, S::Falling, 0, 1, 800, {}, {6}, 0, 8, kBurst},
        {"red jumper, last life: a star", 101, {.data5 = 1}, W::Landing, S::Falling, 1, 1, 0, {1}, {6}, 0, 16, kBurst},
        {"red jumper with lives", 101, {.data5 = 7}, W::Landing, S::Falling, 0, 0, 0, {}, {6}, 0, 16, {},
         [](const Actor& a) { EXPECT_EQ(a.hurtCooldown, 6); EXPECT_EQ(nextDrawMode, DRAW_MODE_WHITE); }},
        {"turret, last life", 113, {.data5 = 1}, W::Landing, S::Falling, 1, 1, 1000, {}, {6}, 0, 8, kBurst},
        {"sprite 118 dies at once", 118, {.data5 = 9}, W::Landing, S::Falling, 1, 1, 500, {}, {6}, 0, 8, kBurst},
        {"pusher robot with lives", 126, {.data5 = 2}, W::Landing, S::Falling, 0, 0, 0, {}, {6}, 0, 8, {},
         [](const Actor& a) { EXPECT_EQ(a.data5, 1); }},
        {"pink worm: slime", 124, {}, W::Landing, S::Falling, 1, 1, 200, {128}, {6}, 0, 8, kBurst},
        {"pink worm walked into: nothing", 124, {}, W::Side, S::Standing, 0, 0, 0, {}, {}, 0, 0, {}},
        {"sentry, lights on, data1 0: frame 8, hidden", 127, {}, W::Landing, S::Falling, 1, 0, 0, {}, {6}, 0, 16, {},
         [](const Actor& a) { EXPECT_EQ(a.frame, 8); EXPECT_EQ(a.hurtCooldown, 3); }},
        {"sentry, lights on, data1 set: frame 7", 127, {.data1 = 1}, W::Landing, S::Falling, 0, 0, 0, {}, {6}, 0, 16, {},
         [](const Actor& a) { EXPECT_EQ(a.frame, 7); }},
        {"sentry, lights on with a light switch: hurt", 127, {}, W::Landing, S::SwitchedLights, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"sprite 129: no kill", 129, {}, W::Landing, S::Falling, 0, 0, 0, {}, {6}, 0, 8, {},
         [](const Actor& a) { EXPECT_EQ(a.hurtCooldown, 5); EXPECT_EQ(pounceStreak, 0); }},
        {"sprite 145 walked into: hurt", 145, {}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"rocket nose under the player", 188, {}, W::Above, S::Falling, 0, 0, 0, {}, {6}, 0, 6, {}},
        // Touch rules.
        {"star", 1, {}, W::Side, S::Standing, 1, 1, 200, {178}, {1}, 0, 0, kStarSparkle,
         [](const Actor&) { EXPECT_EQ(gameStars, 1u); }},
        {"star from afar", 1, {}, W::Away, S::Standing, 0, 0, 0, {}, {}, 0, 0, {}},
        {"hanging jump pad throws a standing player down", 2, {.data5 = 1}, W::Side, S::Standing, 0, 0, 0, {}, {6}, 0, 0,
         {}, [](const Actor& a) {
             EXPECT_EQ(a.data1, 3); EXPECT_EQ(a.hurtCooldown, 2); EXPECT_EQ(isPlayerFalling, 1);
             EXPECT_EQ(playerFallTime, 4u);
         }},
        {"hanging jump pad, falling: nothing", 2, {.data5 = 1}, W::Side, S::Falling, 0, 0, 0, {}, {}, 0, 0, {}},
        {"hazard 3", 3, {}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"hazard 202", 202, {}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"hazard in a pipe: no hurt", 3, {}, W::Side, S::InPipe, 0, 0, 0, {}, {}, 0, 0, {}},
        {"sprite 68 hurts and vanishes", 68, {}, W::Side, S::Standing, 0, 1, 0, {235}, {14}, -1, 0, {}},
        {"head switch bumped", 7, {}, W::Side, S::Standing, 0, 0, 0, {}, {}, 0, 0, {},
         [](const Actor& a) { EXPECT_EQ(a.frame, 1); EXPECT_EQ(a.y, AY - 1); }},
        {"spikes out", 17, {.frame = 1}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"spikes retracted: not felt, not drawn", 17, {.frame = 2}, W::Side, S::Standing, 1, 0, 0, {}, {}, 0, 0, {}},
        {"power-up", 28, {}, W::Side, S::Standing, 1, 1, 100, {177}, {1}, 1, 0, kSparkle,
         [](const Actor&) { EXPECT_EQ(sawHealthHint, 1); EXPECT_EQ(healthHints, 1); }},
        {"power-up at full health: 12800", 28, {}, W::Side, S::FullHealth, 1, 1, 12800, {184}, {1}, 0, 0, kSparkle},
        {"prize 32", 32, {}, W::Side, S::Standing, 1, 1, 200, {178}, {13}, 0, 0, kSparkle},
        {"exit 39", 39, {}, W::Side, S::Standing, 0, 0, 0, {}, {}, 0, 0, {},
         [](const Actor&) { EXPECT_EQ(winLevel, 1); }},
        {"slime", 43, {}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"heart plant opens and hurts", 55, {}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {},
         [](const Actor& a) { EXPECT_EQ(a.data1, 1); }},
        {"bomb", 57, {}, W::Side, S::Standing, 1, 1, 100, {177}, {13}, 0, 0, kSparkle,
         [](const Actor&) { EXPECT_EQ(playerBombs, 1); EXPECT_EQ(sawBombHint, 1); }},
        {"bomb with nine carried stays", 57, {}, W::Side, S::NineBombs, 0, 0, 0, {}, {}, 0, 0, {},
         [](const Actor&) { EXPECT_EQ(playerBombs, 9); }},
        {"foot switch pressed: a small bounce", 60, {}, W::Landing, S::Falling, 0, 0, 0, {}, {}, 0, 4, {},
         [](const Actor& a) {
             EXPECT_EQ(a.data1, 1); EXPECT_EQ(a.data2, 1); EXPECT_EQ(a.data3, 64); EXPECT_EQ(a.data4, 1);
         }},
        {"foot switch with a press pending", 60, {.data4 = 1}, W::Landing, S::Falling, 0, 0, 0, {}, {}, 0, 0, {}},
        {"monument pushed west", 64, {}, W::Side, S::Standing, 0, 0, 0, {245}, {20}, 0, 0, {},
         [](const Actor&) { EXPECT_EQ(isPlayerPushed, 1); EXPECT_EQ(playerPushDir, 7); EXPECT_EQ(playerPushForceFrame, 40); }},
        {"worm crate", 69, {.data2 = 2}, W::Side, S::Standing, 0, 0, 0, {}, {17}, 0, 0, {},
         [](const Actor& a) {
             EXPECT_EQ(a.data2, 1); EXPECT_EQ(a.hurtCooldown, 10); EXPECT_EQ(spawners[0].actorType, 174);
             EXPECT_EQ(spawners[0].y, AY + 1);
         }},
        {"pipe corner in a pipe", 70, {}, W::Inside, S::InPipe, 1, 0, 0, {}, {22}, 0, 0, {},
         [](const Actor&) { EXPECT_EQ(playerPushDir, 1); EXPECT_EQ(playerPushForceFrame, 255); }},
        {"pipe corner outside a pipe", 73, {}, W::Inside, S::Standing, 1, 0, 0, {}, {}, 0, 0, {},
         [](const Actor&) { EXPECT_EQ(isPlayerPushed, 0); }},
        {"health cell", 82, {}, W::Side, S::Standing, 1, 1, 12800, {184, 244}, {13}, 0, 0, kSparkle,
         [](const Actor&) { EXPECT_EQ(playerHealthCells, 4); EXPECT_EQ(playerHealth, 3); }},
        {"sprite 83 with frame 1", 83, {.frame = 1}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"sprite 83 with frame 0", 83, {}, W::Side, S::Standing, 0, 0, 0, {}, {}, 0, 0, {}},
        {"prize 85", 85, {}, W::Side, S::Standing, 1, 1, 800, {180}, {13}, 0, 0, kSparkle},
        {"prize 94", 94, {}, W::Side, S::Standing, 1, 1, 400, {179}, {13}, 0, 0, kSparkle},
        {"prize 153", 153, {}, W::Side, S::Standing, 1, 1, 3200, {182}, {13}, 0, 0, kSparkle},
        {"prize 154", 154, {}, W::Side, S::Standing, 1, 1, 1600, {181}, {13}, 0, 0, kSparkle},
        {"prize 194", 194, {}, W::Side, S::Standing, 1, 1, 800, {180}, {13}, 0, 0, kSparkle},
        {"transporter stood at", 108, {.data5 = 3}, W::Inside, S::Standing, 1, 0, 0, {}, {}, 0, 0, {},
         [](const Actor&) { EXPECT_EQ(isPlayerNearTransporter, 1); EXPECT_EQ(activeTransporter, 0); }},
        {"scooter mounted", 114, {}, W::Inside, S::Falling, 0, 0, 0, {244}, {3}, 0, 0, {},
         [](const Actor&) { EXPECT_EQ(scooterMounted, 4); EXPECT_EQ(isPlayerFalling, 0); }},
        {"scooter walked into: nothing", 114, {}, W::Inside, S::Standing, 0, 0, 0, {}, {}, 0, 0, {}},
        {"exit monster swallows", 149, {.data1 = 1}, W::Inside, S::Standing, 1, 0, 0, {}, {39}, 0, 0, {},
         [](const Actor& a) { EXPECT_EQ(a.data4, 5); EXPECT_EQ(blockActionCmds, 1); EXPECT_EQ(blockMovementCmds, 1); }},
        {"exit monster's last countdown", 149, {.data4 = 1}, W::Inside, S::Standing, 0, 0, 0, {}, {}, 0, 0, {},
         [](const Actor&) { EXPECT_EQ(winLevel, 1); }},
        {"bear trap", 162, {}, W::Inside, S::Standing, 0, 0, 0, {245}, {}, 0, 0, {},
         [](const Actor& a) { EXPECT_EQ(a.data2, 1); EXPECT_EQ(blockMovementCmds, 1); }},
        {"bear trap beside the player: open", 162, {}, W::Side, S::Standing, 0, 0, 0, {}, {}, 0, 0, {}},
        {"invincibility orb", 189, {}, W::Side, S::Standing, 1, 1, 12800, {184, 201}, {1}, 0, 0, kStarSparkle},
        {"flame pulse high", 233, {.frame = 2}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"flame pulse low", 233, {.frame = 1}, W::Side, S::Standing, 0, 0, 0, {}, {}, 0, 0, {}},
        {"a sprite without rules", 250, {}, W::Side, S::Standing, 0, 0, 0, {}, {}, 0, 0, {}},
    };
    for (const ContactCase& c : cases) {
        SCOPED_TRACE(c.name);
        kit->ClearTraces();
        u16 slot = Add(c.sprite, AX, AY, c.init);
        Put(c.where);
        Enter(c.state, actors[slot]);
        const u16 health = playerHealth;
        nextDrawMode = DRAW_MODE_NORMAL;
        EXPECT_EQ(Meet(slot), c.result);
        // A slot reused by an actor made here counts as the actor gone.
        EXPECT_EQ(actors[slot].dead != 0 || actors[slot].tick != nullptr, c.dead != 0);
        EXPECT_EQ(gameScore, c.points);
        EXPECT_EQ(Created(), c.created);
        EXPECT_EQ(kit->sounds(), c.sounds);
        EXPECT_EQ(playerHealth - health, c.health);
        EXPECT_EQ(playerRecoilLeft, c.recoil);
        EXPECT_EQ(Decorations(), c.decorations);
        if (c.check) c.check(actors[slot]);
        Fresh();
    }
}

}  // namespace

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
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/status_bar.h"
#include "game/episode/episode.h"
#include "game/frontend/hints.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "tests/support/gameplay/gameplay_kit.h"

namespace {

// Every sprite met below is 2 rows x 3 columns, frames 0-2 (the sentry robot
// 0-8); those met only at the side in their frame 0 are 1 x 3 (kept small:
// every sprite's tiles share one 64 KB table); the transporter is 2 x 4, the
// exit plant 6 x 6 and the explosion 2 x 4.
const u16 kSprites[] = {0, 1, 2, 3, 7, 16, 17, 20, 25, 28, 29, 32, 39, 43, 51, 54, 55, 57, 60, 64, 65, 68, 69, 70,
                        71, 72, 73, 74, 75, 82, 83, 84, 85, 86, 87, 88, 89, 94, 101, 102, 105, 106, 113, 114, 118,
                        124, 126, 129, 145, 149, 152, 153, 154, 162, 187, 188, 189, 194, 202, 233, 234, 250};
// These are registered one row high, so such an actor at y 10 covers row 10 alone, which is enough
// for a player standing beside it on that row. The places Above and Landing are reckoned for a top
// row of 9, so a case that meets one of these from above needs the sprite in the two-row list
// instead.
const u16 kSideSprites[] = {4, 5, 6, 8, 9, 10, 18, 34, 36, 38, 41, 44, 45, 46, 47, 48, 49, 50, 63, 78, 80, 92, 111,
                            112, 128, 134, 135, 136, 137, 138, 139, 140, 141, 146, 147, 151, 155, 168, 170, 172, 174,
                            176, 196, 198, 200, 220, 223, 226, 229, 232};

// The actor met sits at (10, 10): columns 10-12, rows 9-10; row 8 is the
// one just above it.
constexpr u16 AX = 10, AY = 10;

// The player is 3 columns by 5 rows, with x its west column and y the row of its feet. At Side it
// stands at x 8, so its columns 8-10 share just column 10 with the actor; at East it stands at x
// 12 and shares just column 12. Put turns these into coordinates, except At, which the table's
// loop works out itself.
enum class Where {
    Above,    // feet on row 8 over the actor: pounce-ready, not touching
    AboveEast,  // the same one column further east
    Landing,  // feet in the actor's top row: pounce-ready and touching
    Side,     // beside it at the feet's height: touching only
    Inside,   // at the actor's own x and y: touching only
    East,     // two columns east of its x, at the feet's height
    Mouth,    // one column east of its x, feet three rows above its bottom
    Away,
    At,       // the case's own offset from the actor's x and y
};

// Enter begins from a falling player and then applies the state, so a state that does not clear
// isPlayerFalling leaves the player falling as well. InPipe, Dizzy, Cooldown, NineBombs,
// FullHealth, SwitchedLights and FiveCells are of that kind, which matters for sprites that treat
// a falling and a standing player differently.
enum class State { Falling, Standing, Bouncing, Dizzy, Cooldown, NineBombs, FullHealth, InPipe, SwitchedLights, North, Transporting, FiveCells };

// The death of a pounced creature leaves six decorations of the same sprite. The comparison is by
// exact list, so a burst of five or seven pieces fails the row.
const std::vector<u16> kBurst = {21, 21, 21, 21, 21, 21};
const std::vector<u16> kSparkle = {15};
const std::vector<u16> kStarSparkle = {23};

// Rows fill this with designated initializers, which C++ accepts only in the order of declaration:
// frame, then data1 to data5, then fallTime. Reordering the members breaks rows such as {.data5 =
// 3, .fallTime = 2}. Whatever a row does not name stays 0.
struct Fields {
    u16 frame = 0, data1 = 0, data2 = 0, data3 = 0, data4 = 0, data5 = 0, fallTime = 0;
};

// Rows are written by position as an aggregate, so the order of these members is the order of the
// columns in the table. A member added before check would shift the later values of the rows; one
// with a default belongs at the end, as check, dx and dy show.
struct ContactCase {
    const char* name;
    u16 sprite;
    Fields init;
    Where where;
    State state;
    // Expected:
    u16 result;
    // Tells whether the actor met is gone afterwards, not the raw value of its dead field: the
    // loop also counts a slot that a newly made actor has taken over.
    u16 dead;
    // This is the whole of gameScore after the meeting, not a difference, which works because each
    // row runs on a new kit.
    u32 points;
    // Holds just what Created returns: live actors that have a tick. The actor met has no tick, so
    // it stays out of the list even when it survives.
    std::vector<u16> created;      // sprites of the actors made (sorted)
    std::vector<u16> sounds;       // in order
    // Signed, since a hurt is -1 and a power-up is 1. It is counted from the health after Enter,
    // so the extra health of FullHealth is not part of it.
    int health;                    // change of playerHealth
    u16 recoil;                    // playerRecoilLeft afterwards
    // Unlike created, this list is not sorted, so a change in the order in which decorations take
    // their slots shows up as a failure.
    std::vector<u16> decorations;  // sprites of the decorations made, in slot order
    // Left null when the columns above say everything. It gets the record in the slot of the actor
    // met and may also read the globals, since the loop calls it before the kit is renewed.
    std::function<void(const Actor&)> check = nullptr;
    int dx = 0, dy = 0;  // the player's place for Where::At
};

// The game's state lives in globals such as actors, playerHealth and gameScore, so the tests share
// it and depend on Fresh to put it back. They then place a record with Add, set the player's
// globals, and call Meet, HurtPlayer or TryPounce directly. Apart from the pipe test that steps
// whole frames, nothing ticks between two calls, so cooldowns and positions stay as the test or
// the called code left them.
class PlayerContactTest : public ::testing::Test {
protected:
    // Gives a test its first kit; tests that go through several situations call Fresh again
    // between them, which discards actors, score, sounds and player state together.
    void SetUp() override { Fresh(); }
    // A new kit (every module back to its start) with the sprites and map.
    void Fresh() {
        // The old kit is destroyed before the new one is built, so two kits never exist at once
        // over the same globals. Settings made before this call are lost, so a test has to set up
        // its state after Fresh, not before.
        kit.reset();
        kit.emplace();
        for (u16 s : kSprites) kit->ActorSprite(s, 2, 3, 3);
        for (u16 s : kSideSprites) kit->ActorSprite(s, 1, 3);
        // The sentry needs nine frames because a pounce sets its frame to 7 or 8, and those rows
        // go through the code that works with the new frame.
        kit->ActorSprite(127, 2, 3, 9);
        kit->ActorSprite(108, 2, 4, 3);
        // Six by six tiles put the plant at columns 10-15 and rows 5-10 when it stands at (10,
        // 10). Its second frame is the shut one, which the row with frame 1 meets.
        kit->ActorSprite(186, 6, 6, 2);
        kit->ActorSprite(26, 2, 4, 4);
        kit->ActorSprite(21, 1, 1, 6);
        // Five rows and three columns are the player's size in every reckoning of these tests: a
        // bubble made over the head, for instance, is expected at the feet's row minus 5.
        kit->PlayerFrame(0, 5, 3);
        // Comes after the sprites have been declared. The box test declares one more sprite later
        // and has to install again before it can be measured.
        kit->InstallSprites();
        kit->Map(std::vector<std::string>(64, std::string(64, '.')), {}, 64);
        // Three cells with health 3 is one short of full: the power-up still heals to 4, and at 4
        // it pays 12800 points instead. A start at 4 would turn the plain power-up row into the
        // full-health one.
        playerHealth = 3;
        playerHealthCells = 3;
        playerHurtCooldown = 0;
        // The hook replaces the hint itself by a counter, so a test can tell how often the hint
        // was asked for. The counter is static, which lets the lambda do without a capture of the
        // fixture.
        showHealthHintTrace = [] { ++healthHints; };
        healthHints = 0;
    }
    // A static counter outlives the fixture object, so it is cleared here as well as in Fresh.
    void TearDown() override { healthHints = 0; }

    // An actor record of our own (no tick) in the next slot.
    u16 Add(u16 sprite, u16 x, u16 y, const Fields& f = {}) {
        // Takes the next slot at the end and does not look for a dead one, so the first actor
        // added after Fresh is in slot 0. Assigning an empty Actor wipes leftovers of an earlier
        // user of the slot, above all dead and tick, which Created and the table's loop read.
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
    // Hands over the sprite, frame and place from the record as it stands now, so changes that an
    // earlier meeting made to the actor, such as a new frame or row, count in the next one.
    static u16 Meet(u16 slot) {
        const Actor& a = actors[slot];
        return InteractPlayer(slot, a.sprite, a.frame, a.x, a.y);
    }
    // Sprites of the live actors the constructor made (ours have no tick).
    static std::vector<u16> Created() {
        std::vector<u16> out;
        for (u16 i = 0; i < numActors; ++i)
            if (actors[i].dead == 0 && actors[i].tick != nullptr) out.push_back(actors[i].sprite);
        // A made actor may take a dead slot in front of the others, so the order of slots depends
        // on what died before. Sorting leaves just the question of which sprites were made: a
        // health cell gives {184, 244} either way.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Goes through the decoration slots in order and keeps the live ones, so the result shows both
    // how many there are and which came into the lower slots.
    static std::vector<u16> Decorations() {
        std::vector<u16> out;
        for (const Decoration& d : decorations)
            if (d.alive != 0) out.push_back(d.sprite);
        return out;
    }
    // Sets just playerX and playerY. The actor covers rows 9-10, so Above puts the feet on row 8,
    // Landing on row 9 and Side on row 10. For Mouth the feet are on row 7, inside the six rows of
    // the exit plant.
    static void Put(Where where) {
        switch (where) {
        case Where::Above: playerX = AX, playerY = AY - 2; break;
        case Where::AboveEast: playerX = AX + 1, playerY = AY - 2; break;
        case Where::Landing: playerX = AX, playerY = AY - 1; break;
        case Where::Side: playerX = AX - 2, playerY = AY; break;
        case Where::Inside: playerX = AX, playerY = AY; break;
        case Where::Away: playerX = AX + 10, playerY = AY; break;
        case Where::East: playerX = AX + 2, playerY = AY; break;
        case Where::Mouth: playerX = AX + 1, playerY = AY - 3; break;
        // The offsets belong to the case, not to the place, so nothing is set here; a caller that
        // passes At must set playerX and playerY itself.
        case Where::At: break;
        }
    }
    // Starts from a fall with playerFallTime 2, which is below the 4 that makes the actor's bottom
    // row pounce-ready. So at Side and Inside, with the feet on row 10, a falling player touches
    // the actor without being ready to pounce on it.
    static void Enter(State state, Actor& a) {
        isPlayerFalling = 1;
        playerFallTime = 2;
        switch (state) {
        case State::Falling: break;
        case State::Standing: isPlayerFalling = 0, playerFallTime = 1; break;
        // With playerRecoilLeft equal to lastrecoil the bounce has not yet moved on, so a further
        // pounce still counts. The cabbage row with this state therefore expects a kill and a
        // recoil of 8 that is left as it was.
        case State::Bouncing:  // the frame a bounce of 8 began
            isPlayerRecoiling = 1, playerRecoilLeft = 8, lastrecoil = 8;
            break;
        case State::Dizzy: playerDizzyLeft = 5; break;
        // This cooldown belongs to the actor, not the player, which is why Enter takes the actor
        // and why it has to run after Add, which clears the record.
        case State::Cooldown: a.hurtCooldown = 3; break;
        case State::NineBombs: playerBombs = 9; break;
        case State::FullHealth: playerHealth = 4; break;
        case State::InPipe: isPlayerInPipe = 1; break;
        // Both flags are needed to tell the sentry's two cases apart: with the lights on and no
        // switch it can be pounced, and with a switch in the level the same landing hurts the
        // player.
        case State::SwitchedLights: areLightsActive = 1, hasLightSwitch = 1; break;
        // The transporter starts for a player who is not falling and holds north, so the fall that
        // Enter began with is taken back here.
        case State::North: isPlayerFalling = 0, cmdNorth = 1; break;
        case State::Transporting: isPlayerFalling = 0, transporterTimeLeft = 3; break;
        case State::FiveCells: playerHealthCells = 5; break;
        }
    }
    // Must be static because the hook set in Fresh has no fixture to count in.
    static inline int healthHints = 0;
    // An optional lets Fresh end one kit and begin another in the middle of a test.
    std::optional<GameplayKit> kit;
};

// Runs the table row by row: one actor at (10, 10), one place and state of the player, one call of
// InteractPlayer, and then a comparison of everything that the call may change. Rows often come in
// pairs that differ in one condition, such as a cabbage landed on while falling and while dizzy,
// so that a failure points to that condition.
TEST_F(PlayerContactTest, ContactTable) {
    using W = Where;
    using S = State;
    // Columns after the state are result, actor gone, points, actors made, sounds, health change,
    // recoil left and decorations. The first row reads: result 1, the barrel is gone, 100 points,
    // the score number 177, sound 12, health unchanged, recoil 6 and no decorations. The recoil is
    // one more than the height given to TryPounce, so 8 comes from a height of 7.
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
             // The count of lives goes from 2 to 1 and the creature stays. The loop sets
             // nextDrawMode to normal before the meeting, so white can only come from the pounce
             // itself.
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
             // The row starts standing with playerFallTime 1, so both the fall and the time of 4
             // are the pad's doing. The falling row after it shows that a player already in a fall
             // is left alone.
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
             // One press raises data1 from 0 to 1 and sets data4. The next row starts with data4
             // already 1 and gets neither a bounce nor another press, so the flag keeps one press
             // from being counted twice.
             EXPECT_EQ(a.data1, 1); EXPECT_EQ(a.data2, 1); EXPECT_EQ(a.data3, 64); EXPECT_EQ(a.data4, 1);
         }},
        {"foot switch with a press pending", 60, {.data4 = 1}, W::Landing, S::Falling, 0, 0, 0, {}, {}, 0, 0, {}},
        {"monument pushed west", 64, {}, W::Side, S::Standing, 0, 0, 0, {245}, {20}, 0, 0, {},
         [](const Actor&) {
             // The player stands at x 8, west of the monument's x 10, and is pushed further west,
             // away from it. The push to the east further down has the same time, speed and flags,
             // and differs in direction and in the player's frame, 17 in place of 40.
             EXPECT_EQ(isPlayerPushed, 1); EXPECT_EQ(playerPushDir, 7); EXPECT_EQ(playerPushForceFrame, 40);
             EXPECT_EQ(playerPushMaxTime, 5); EXPECT_EQ(playerPushSpeed, 2); EXPECT_EQ(isPlayerPushBlockable, 1);
             EXPECT_EQ(isPlayerPushAbortable, 0);
         }},
        {"roamer slug", 69, {.data2 = 2}, W::Side, S::Standing, 0, 0, 0, {}, {17}, 0, 0, {},
         [](const Actor& a) {
             // A touch takes one from data2, here 2 to 1, and queues sprite 174 in a spawner one
             // row below the slug. Nothing has been made as an actor yet, so the row's list of
             // created actors is empty. The cooldown of 10 is set on the slug.
             EXPECT_EQ(a.data2, 1); EXPECT_EQ(a.hurtCooldown, 10); EXPECT_EQ(spawners[0].actorType, 174);
             EXPECT_EQ(spawners[0].y, AY + 1);
         }},
        {"pipe corner in a pipe", 70, {}, W::Inside, S::InPipe, 1, 0, 0, {}, {22}, 0, 0, {},
         [](const Actor&) {
             // The four corners differ in direction: 70 turns the player to 1, 73 to 3, 71 to 5
             // and 72 to 7. Unlike the monument's push, this one cannot be blocked and has a time
             // of 100, so it can last until the next corner or the exit.
             EXPECT_EQ(playerPushDir, 1); EXPECT_EQ(playerPushForceFrame, 255); EXPECT_EQ(playerPushMaxTime, 100);
             EXPECT_EQ(playerPushSpeed, 2); EXPECT_EQ(isPlayerPushBlockable, 0); EXPECT_EQ(isPlayerPushAbortable, 0);
         }},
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
        {"rocket beside the nose: nothing", 188, {}, W::AboveEast, S::Falling, 0, 0, 0, {}, {}, 0, 0, {},
         [](const Actor&) { EXPECT_EQ(isPounceReady, 1); }},
        {"dropping slime reaching the player", 43, {.data2 = 8, .data5 = 1}, W::Side, S::Standing, 0, 0, 0, {235}, {14},
         -1, 0, {}, [](const Actor& a) { EXPECT_EQ(a.y, 8); EXPECT_EQ(a.frame, 0); }},
        {"dropping slime above the player", 43, {.frame = 2, .data2 = 5, .data5 = 1}, W::Side, S::Standing, 0, 0, 0, {},
         {}, 0, 0, {}, [](const Actor& a) { EXPECT_EQ(a.y, 5); EXPECT_EQ(a.frame, 0); }},
        {"dropping slime in its frame 6", 237, {.frame = 6, .data2 = 5, .data5 = 1}, W::Side, S::Standing, 0, 0, 0,
         {235}, {14}, -1, 0, {}},
        {"monument pushed east", 64, {}, W::East, S::Standing, 0, 0, 0, {245}, {20}, 0, 0, {},
         [](const Actor&) {
             // East puts the player at x 12, two columns past the monument's x. The row after this
             // one has both at the same x, where there is no side to be pushed to and just the
             // bubble appears.
             EXPECT_EQ(playerPushDir, 3); EXPECT_EQ(playerPushForceFrame, 17); EXPECT_EQ(playerPushMaxTime, 5);
             EXPECT_EQ(playerPushSpeed, 2); EXPECT_EQ(isPlayerPushBlockable, 1); EXPECT_EQ(isPlayerPushAbortable, 0);
         }},
        {"monument leaned on: bubble only", 64, {}, W::Inside, S::Standing, 0, 0, 0, {245}, {}, 0, 0, {},
         [](const Actor&) { EXPECT_EQ(isPlayerPushed, 0); }},
        {"health cell at five cells", 82, {}, W::Side, S::FiveCells, 1, 1, 12800, {184, 244}, {13}, 0, 0, kSparkle,
         [](const Actor&) { EXPECT_EQ(playerHealthCells, 5); }},
        {"transporter started", 108, {.data5 = 3}, W::Inside, S::North, 1, 0, 0, {}, {}, 0, 0, {},
         [](const Actor&) { EXPECT_EQ(transporterTimeLeft, 15); EXPECT_EQ(activeTransporter, 3); }},
        {"transporter beside the player", 108, {.data5 = 3}, W::Side, S::North, 1, 0, 0, {}, {}, 0, 0, {},
         [](const Actor&) { EXPECT_EQ(isPlayerNearTransporter, 0); EXPECT_EQ(activeTransporter, 0); }},
        {"transporter while one runs", 108, {.data5 = 3}, W::Inside, S::Transporting, 1, 0, 0, {}, {}, 0, 0, {},
         [](const Actor&) { EXPECT_EQ(isPlayerNearTransporter, 0); }},
        {"exit plant swallows a falling player", 186, {}, W::Mouth, S::Falling, 0, 0, 0, {}, {39}, 0, 0, {},
         [](const Actor& a) {
             // The plant catches a falling player one to four columns east of its x with the feet
             // three or four rows above its bottom, and only in frame 0. Here the feet are at (11,
             // 7). Catching sets frame 1, so a plant that has swallowed no longer meets its own
             // condition. The rows near the end of the table try both sides of these limits.
             EXPECT_EQ(a.data5, 1); EXPECT_EQ(a.frame, 1); EXPECT_EQ(blockActionCmds, 1); EXPECT_EQ(blockMovementCmds, 1);
         }},
        {"exit plant stood in: nothing", 186, {}, W::Mouth, S::Standing, 0, 0, 0, {}, {}, 0, 0, {}},
        {"exit monster with its mouth shut", 149, {}, W::Inside, S::Standing, 1, 0, 0, {}, {}, 0, 0, {},
         [](const Actor& a) { EXPECT_EQ(a.data4, 0); }},
        {"a sprite without rules", 250, {}, W::Side, S::Standing, 0, 0, 0, {}, {}, 0, 0, {}},
        // Every other sprite of the rows above, one row each.
        {"egg 75 pounced", 75, {}, W::Above, S::Falling, 0, 0, 0, {}, {33}, 0, 8, {},
         [](const Actor& a) { EXPECT_EQ(a.data2, 10); }},
        {"sprite 145: no kill", 145, {}, W::Landing, S::Falling, 0, 0, 0, {}, {6}, 0, 8, {},
         [](const Actor& a) { EXPECT_EQ(a.hurtCooldown, 5); EXPECT_EQ(pounceStreak, 0); }},
        {"sprite 129 walked into: hurt", 129, {}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"hazard 4", 4, {}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"hazard 5", 5, {}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"hazard 6", 6, {}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"hazard 20", 20, {}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"hazard 41", 41, {}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"hazard 44", 44, {}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"hazard 45", 45, {}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"hazard 46", 46, {}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"hazard 47", 47, {}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"hazard 48", 48, {}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"hazard 49", 49, {}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"hazard 50", 50, {}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"hazard 63", 63, {}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"hazard 78", 78, {}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"hazard 80", 80, {}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"hazard 92", 92, {}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"hazard 111", 111, {}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"hazard 112", 112, {}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"hazard 128", 128, {}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"hazard 151", 151, {}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"head switch 8 bumped", 8, {}, W::Side, S::Standing, 0, 0, 0, {}, {}, 0, 0, {},
         [](const Actor& a) { EXPECT_EQ(a.frame, 1); EXPECT_EQ(a.y, AY - 1); }},
        {"head switch 9 bumped", 9, {}, W::Side, S::Standing, 0, 0, 0, {}, {}, 0, 0, {},
         [](const Actor& a) { EXPECT_EQ(a.frame, 1); EXPECT_EQ(a.y, AY - 1); }},
        {"head switch 10 bumped", 10, {}, W::Side, S::Standing, 0, 0, 0, {}, {}, 0, 0, {},
         [](const Actor& a) { EXPECT_EQ(a.frame, 1); EXPECT_EQ(a.y, AY - 1); }},
        {"spikes 18 in frame 0", 18, {}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"spikes 87 retracted", 87, {.frame = 2}, W::Side, S::Standing, 1, 0, 0, {}, {}, 0, 0, {}},
        {"spikes 88 out", 88, {.frame = 1}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"spikes 89 retracted", 89, {.frame = 2}, W::Side, S::Standing, 1, 0, 0, {}, {}, 0, 0, {}},
        {"spikes 89 out", 89, {}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"sprite 84 with frame 1", 84, {.frame = 1}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"sprite 84 with frame 0", 84, {}, W::Side, S::Standing, 0, 0, 0, {}, {}, 0, 0, {}},
        {"flame pulse 234 high", 234, {.frame = 2}, W::Side, S::Standing, 0, 0, 0, {235}, {14}, -1, 0, {}},
        {"flame pulse 234 low", 234, {.frame = 1}, W::Side, S::Standing, 0, 0, 0, {}, {}, 0, 0, {}},
        {"pipe corner 71 in a pipe: south", 71, {}, W::Inside, S::InPipe, 1, 0, 0, {}, {22}, 0, 0, {},
         [](const Actor&) { EXPECT_EQ(playerPushDir, 5); EXPECT_EQ(playerPushForceFrame, 255); }},
        {"pipe corner 72 in a pipe: west", 72, {}, W::Inside, S::InPipe, 1, 0, 0, {}, {22}, 0, 0, {},
         [](const Actor&) { EXPECT_EQ(playerPushDir, 7); EXPECT_EQ(playerPushForceFrame, 255); }},
        {"pipe corner 73 in a pipe: east", 73, {}, W::Inside, S::InPipe, 1, 0, 0, {}, {22}, 0, 0, {},
         [](const Actor&) { EXPECT_EQ(playerPushDir, 3); }},
        {"prize 34", 34, {}, W::Side, S::Standing, 1, 1, 200, {178}, {13}, 0, 0, kSparkle},
        {"prize 36", 36, {}, W::Side, S::Standing, 1, 1, 200, {178}, {13}, 0, 0, kSparkle},
        {"prize 38", 38, {}, W::Side, S::Standing, 1, 1, 200, {178}, {13}, 0, 0, kSparkle},
        {"prize 141", 141, {}, W::Side, S::Standing, 1, 1, 800, {180}, {13}, 0, 0, kSparkle},
        {"prize 146", 146, {}, W::Side, S::Standing, 1, 1, 800, {180}, {13}, 0, 0, kSparkle},
        {"prize 223", 223, {}, W::Side, S::Standing, 1, 1, 800, {180}, {13}, 0, 0, kSparkle},
        {"prize 134", 134, {}, W::Side, S::Standing, 1, 1, 400, {179}, {13}, 0, 0, kSparkle},
        {"prize 135", 135, {}, W::Side, S::Standing, 1, 1, 400, {179}, {13}, 0, 0, kSparkle},
        {"prize 136", 136, {}, W::Side, S::Standing, 1, 1, 400, {179}, {13}, 0, 0, kSparkle},
        {"prize 137", 137, {}, W::Side, S::Standing, 1, 1, 400, {179}, {13}, 0, 0, kSparkle},
        {"prize 138", 138, {}, W::Side, S::Standing, 1, 1, 400, {179}, {13}, 0, 0, kSparkle},
        {"prize 139", 139, {}, W::Side, S::Standing, 1, 1, 400, {179}, {13}, 0, 0, kSparkle},
        {"prize 140", 140, {}, W::Side, S::Standing, 1, 1, 400, {179}, {13}, 0, 0, kSparkle},
        {"prize 147", 147, {}, W::Side, S::Standing, 1, 1, 400, {179}, {13}, 0, 0, kSparkle},
        {"prize 168", 168, {}, W::Side, S::Standing, 1, 1, 400, {179}, {13}, 0, 0, kSparkle},
        {"prize 170", 170, {}, W::Side, S::Standing, 1, 1, 400, {179}, {13}, 0, 0, kSparkle},
        {"prize 172", 172, {}, W::Side, S::Standing, 1, 1, 400, {179}, {13}, 0, 0, kSparkle},
        {"prize 226", 226, {}, W::Side, S::Standing, 1, 1, 400, {179}, {13}, 0, 0, kSparkle},
        {"prize 229", 229, {}, W::Side, S::Standing, 1, 1, 400, {179}, {13}, 0, 0, kSparkle},
        {"prize 232", 232, {}, W::Side, S::Standing, 1, 1, 400, {179}, {13}, 0, 0, kSparkle},
        {"prize 174", 174, {}, W::Side, S::Standing, 1, 1, 3200, {182}, {13}, 0, 0, kSparkle},
        {"prize 176", 176, {}, W::Side, S::Standing, 1, 1, 3200, {182}, {13}, 0, 0, kSparkle},
        {"prize 155", 155, {}, W::Side, S::Standing, 1, 1, 1600, {181}, {13}, 0, 0, kSparkle},
        {"prize 196", 196, {}, W::Side, S::Standing, 1, 1, 800, {180}, {13}, 0, 0, kSparkle},
        {"prize 198", 198, {}, W::Side, S::Standing, 1, 1, 800, {180}, {13}, 0, 0, kSparkle},
        {"prize 200", 200, {}, W::Side, S::Standing, 1, 1, 800, {180}, {13}, 0, 0, kSparkle},
        {"prize 220", 220, {}, W::Side, S::Standing, 1, 1, 800, {180}, {13}, 0, 0, kSparkle},
        // The windows of the exit plant, scooter, tulip and transporter, edge by edge.
        {"exit plant: the column of its x: nothing", 186, {}, W::At, S::Falling, 0, 0, 0, {}, {}, 0, 0, {},
         [](const Actor& a) { EXPECT_EQ(a.data5, 0); EXPECT_EQ(blockActionCmds, 0); }, 0, -3},
        {"exit plant: four columns east of its x: swallowed", 186, {}, W::At, S::Falling, 0, 0, 0, {}, {39}, 0, 0, {},
         [](const Actor& a) { EXPECT_EQ(a.data5, 1); EXPECT_EQ(blockActionCmds, 1); }, 4, -3},
        {"exit plant: five columns east of its x: nothing", 186, {}, W::At, S::Falling, 0, 0, 0, {}, {}, 0, 0, {},
         [](const Actor& a) { EXPECT_EQ(a.data5, 0); EXPECT_EQ(blockActionCmds, 0); }, 5, -3},
        {"exit plant: feet four rows up: swallowed", 186, {}, W::At, S::Falling, 0, 0, 0, {}, {39}, 0, 0, {},
         [](const Actor& a) { EXPECT_EQ(a.data5, 1); EXPECT_EQ(blockActionCmds, 1); }, 1, -4},
        {"exit plant: feet five rows up: nothing", 186, {}, W::At, S::Falling, 0, 0, 0, {}, {}, 0, 0, {},
         [](const Actor& a) { EXPECT_EQ(a.data5, 0); EXPECT_EQ(blockActionCmds, 0); }, 1, -5},
        {"exit plant: feet two rows up: nothing", 186, {}, W::At, S::Falling, 0, 0, 0, {}, {}, 0, 0, {},
         [](const Actor& a) { EXPECT_EQ(a.data5, 0); EXPECT_EQ(blockActionCmds, 0); }, 1, -2},
        {"exit plant shut (frame 1): nothing", 186, {.frame = 1}, W::At, S::Falling, 0, 0, 0, {}, {}, 0, 0, {},
         [](const Actor& a) { EXPECT_EQ(a.data5, 0); EXPECT_EQ(blockActionCmds, 0); }, 1, -3},
        {"scooter: feet a row above its row: nothing", 114, {}, W::At, S::Falling, 0, 0, 0, {}, {}, 0, 0, {},
         [](const Actor&) { EXPECT_EQ(scooterMounted, 0); }, 0, -1},
        {"scooter: feet a row below its row: mounted", 114, {}, W::At, S::Falling, 0, 0, 0, {244}, {3}, 0, 0, {},
         [](const Actor&) { EXPECT_EQ(scooterMounted, 4); }, 0, 1},
        {"scooter: feet two rows below its row: nothing", 114, {}, W::At, S::Falling, 0, 0, 0, {}, {}, 0, 0, {},
         [](const Actor&) { EXPECT_EQ(scooterMounted, 0); }, 0, 2},
        {"tulip: the column of its x: nothing", 152, {}, W::At, S::Falling, 0, 0, 0, {}, {}, 0, 0, {},
         [](const Actor& a) { EXPECT_EQ(a.westFree, 0); EXPECT_EQ(a.eastFree, 0); }, 0, -1},
        {"tulip: one column east, feet a row up: caught", 152, {}, W::At, S::Falling, 0, 0, 0, {}, {62}, 0, 0, {},
         [](const Actor& a) { EXPECT_EQ(a.westFree, 1); EXPECT_EQ(a.eastFree, 20); }, 1, -1},
        {"tulip: three columns east, feet two rows up: caught", 152, {}, W::At, S::Falling, 0, 0, 0, {}, {62}, 0, 0, {},
         [](const Actor& a) { EXPECT_EQ(a.westFree, 1); EXPECT_EQ(a.eastFree, 20); }, 3, -2},
        {"tulip: four columns east: nothing", 152, {}, W::At, S::Falling, 0, 0, 0, {}, {}, 0, 0, {},
         [](const Actor& a) { EXPECT_EQ(a.westFree, 0); EXPECT_EQ(a.eastFree, 0); }, 4, -1},
        {"tulip: feet in its bottom row: nothing", 152, {}, W::At, S::Falling, 0, 0, 0, {}, {}, 0, 0, {},
         [](const Actor& a) { EXPECT_EQ(a.westFree, 0); EXPECT_EQ(a.eastFree, 0); }, 1, 0},
        {"tulip: feet three rows up: nothing", 152, {}, W::At, S::Falling, 0, 0, 0, {}, {}, 0, 0, {},
         [](const Actor& a) { EXPECT_EQ(a.westFree, 0); EXPECT_EQ(a.eastFree, 0); }, 1, -3},
        {"transporter: a column west: nothing", 108, {.data5 = 3}, W::At, S::North, 1, 0, 0, {}, {}, 0, 0, {},
         [](const Actor&) { EXPECT_EQ(activeTransporter, 0); EXPECT_EQ(isPlayerNearTransporter, 0); }, -1, 0},
        {"transporter: 2 columns east: started", 108, {.data5 = 3}, W::At, S::North, 1, 0, 0, {}, {}, 0, 0, {},
         [](const Actor&) { EXPECT_EQ(activeTransporter, 3); EXPECT_EQ(isPlayerNearTransporter, 1); }, 2, 0},
        {"transporter: 3 columns east: nothing", 108, {.data5 = 3}, W::At, S::North, 1, 0, 0, {}, {}, 0, 0, {},
         [](const Actor&) { EXPECT_EQ(activeTransporter, 0); EXPECT_EQ(isPlayerNearTransporter, 0); }, 3, 0},
        {"transporter: a row up: nothing", 108, {.data5 = 3}, W::At, S::North, 1, 0, 0, {}, {}, 0, 0, {},
         [](const Actor&) { EXPECT_EQ(activeTransporter, 0); EXPECT_EQ(isPlayerNearTransporter, 0); }, 0, -1},
        {"transporter: a row down: nothing", 108, {.data5 = 3}, W::At, S::North, 1, 0, 0, {}, {}, 0, 0, {},
         [](const Actor&) { EXPECT_EQ(activeTransporter, 0); EXPECT_EQ(isPlayerNearTransporter, 0); }, 0, 1},
    };
    // The order within a row matters: the actor is added first, then the player is placed, then
    // the state is entered, and the values to compare with are read last before the meeting.
    for (const ContactCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops any sounds recorded while the kit was set up, so that the list compared below
        // holds those of the meeting alone.
        kit->ClearTraces();
        u16 slot = Add(c.sprite, AX, AY, c.init);
        Put(c.where);
        if (c.where == Where::At) {
            // The offsets are signed and the player's place is 16 bits wide: dx -1 gives 10 - 1 =
            // 9. Without the cast the assignment would narrow an int silently.
            playerX = static_cast<u16>(AX + c.dx);
            playerY = static_cast<u16>(AY + c.dy);
        }
        Enter(c.state, actors[slot]);
        // Read after Enter, because FullHealth raises the health to 4 there. Read earlier, the
        // full-health row would show a gain of 1 that the power-up did not give.
        const u16 health = playerHealth;
        // Clears what an earlier draw may have left, so that the checks for the white flash see
        // the work of this meeting.
        nextDrawMode = DRAW_MODE_NORMAL;
        EXPECT_EQ(Meet(slot), c.result);
        // A slot reused by an actor made here counts as the actor gone.
        EXPECT_EQ(actors[slot].dead != 0 || actors[slot].tick != nullptr, c.dead != 0);
        EXPECT_EQ(gameScore, c.points);
        EXPECT_EQ(Created(), c.created);
        EXPECT_EQ(kit->sounds(), c.sounds);
        // Both values are widened to int before the subtraction, so a loss from 3 to 2 comes out
        // as -1 and not as 65535.
        EXPECT_EQ(playerHealth - health, c.health);
        EXPECT_EQ(playerRecoilLeft, c.recoil);
        EXPECT_EQ(Decorations(), c.decorations);
        // Rows without a check hold an empty function, and calling that would throw.
        if (c.check) c.check(actors[slot]);
        // Renews the kit for the next row, since score, flags and slots would carry over
        // otherwise. It comes after the check, which still reads the globals of this row; the
        // first row uses the kit from SetUp.
        Fresh();
    }
}

// ---- Pounces ------------------------------------------------------------------------

TEST_F(PlayerContactTest, TenthCreaturePounceInARowGivesTheBonusBubble) {
    // Ends the previous bounce before landing again. With a bounce still in its first steps the
    // pounce would join that bounce and not count for the streak. Enter gets slot 0 only because
    // it needs an actor; the Falling state does not change it.
    auto land = [this](u16 sprite) {
        isPlayerRecoiling = 0;
        playerRecoilLeft = 0;
        Put(Where::Landing);
        Enter(State::Falling, actors[0]);
        return Meet(Add(sprite, AX, AY));
    };
    // Looks for live actors of sprite 246, the bonus bubble, whatever slot they took.
    auto bonuses = [] {
        int n = 0;
        for (u16 i = 0; i < numActors; ++i) n += actors[i].dead == 0 && actors[i].sprite == 246;
        return n;
    };
    for (int i = 1; i <= 9; ++i) land(65);
    EXPECT_EQ(pounceStreak, 9);
    EXPECT_EQ(bonuses(), 0);
    land(65);
    EXPECT_EQ(bonuses(), 1);
    // The bonus ends the streak, so ten more pounces are needed for another one.
    EXPECT_EQ(pounceStreak, 0);
    for (u16 i = 0; i < numActors; ++i) {
        if (actors[i].sprite == 246) {
            // The player landed with the feet on row 9 and covers rows 5-9, so the bubble belongs
            // on row 4: 10 - 1 - 5.
            EXPECT_EQ(actors[i].y, AY - 1 - 5);  // over the player's head
        }
    }

    // Sprites 129 and 145 break the streak.
    for (u16 breaker : {129, 145}) {
        // Five pounces come before the breaker and nine after it. Had the streak gone on, the
        // fifth of those nine would have been the tenth in a row and given the bubble; a cleared
        // streak reaches just nine and needs one more.
        SCOPED_TRACE(breaker);
        Fresh();
        for (int i = 0; i < 5; ++i) land(65);
        land(breaker);
        EXPECT_EQ(pounceStreak, 0);
        for (int i = 0; i < 9; ++i) land(65);
        EXPECT_EQ(bonuses(), 0);
        land(65);
        EXPECT_EQ(bonuses(), 1);
    }
    // Kept: at a streak of nine the bounce off sprite 129 still completes it
    // (the pounce counts the streak before the sprite clears it).
    Fresh();
    // Nine creatures bring the streak to the edge, so the next pounce with the creature's height
    // is the tenth, whichever sprite gives it.
    for (int i = 0; i < 9; ++i) land(65);
    land(129);
    EXPECT_EQ(bonuses(), 1);
    // Other heights reset the streak; long ones too.
    Fresh();
    for (int i = 0; i < 4; ++i) land(65);
    // A barrel bounces with a height of 5, and the streak counts pounces of height 7. A different
    // height sets it back to 0 and does not merely leave it standing, so the four before are lost.
    land(0);
    EXPECT_EQ(pounceStreak, 0);
    for (int i = 0; i < 4; ++i) land(65);
    // The jump-pad robot stands for the long bounces: it leaves a recoil of 21, far above the
    // creature's 8.
    land(16);
    EXPECT_EQ(pounceStreak, 0);
}

// The actors cover columns 8-10 and 11-13 and the player 10-12, so it lands on both at once. The
// first meeting starts the bounce; the second must still kill, or the player would be hurt by a
// creature it has plainly landed on.
TEST_F(PlayerContactTest, TwoCreaturesInOneFrameShareOneBounce) {
    const u16 left = Add(65, 8, AY);
    const u16 right = Add(65, 11, AY);
    playerX = AX;  // columns 10-12 over both
    playerY = AY - 1;
    Enter(State::Falling, actors[left]);
    EXPECT_EQ(Meet(left), 1);
    EXPECT_EQ(playerRecoilLeft, 8);
    EXPECT_EQ(Meet(right), 1);
    EXPECT_EQ(actors[right].dead, 1);
    EXPECT_EQ(playerRecoilLeft, 8);  // not restarted
    EXPECT_EQ(pounceStreak, 1);      // the second does not count for the streak
    // Both kills pay their 200 points, although just one of them counted for the streak.
    EXPECT_EQ(gameScore, 400u);

    // One step into the bounce (8 -> 7) a third still counts; two steps, no.
    playerRecoilLeft = 7;
    // The limit is lastrecoil - 1: with a bounce of 8 a recoil of 7 still counts and 6 does not.
    EXPECT_EQ(Meet(Add(65, AX, AY)), 1);
    playerRecoilLeft = 6;
    const u16 late = Add(65, AX, AY);
    EXPECT_EQ(Meet(late), 0);
    EXPECT_EQ(actors[late].dead, 0);
    // A refused pounce falls through to the touch rules, and a live baby ghost that is touched
    // takes one health.
    EXPECT_EQ(playerHealth, 2);  // hurt instead
}

// Calls TryPounce without an actor, so the bounce rules are seen apart from what the sprites do
// with them. A new bounce has one step more than the height, becomes long from a height of 19, and
// raises the streak only for a height of 7.
TEST_F(PlayerContactTest, TryPounceHeightsAndRefusals) {
    struct Case {
        const char* name;
        u16 height;
        u16 result, recoil, longJump, streak;
        // Changes the common start of the loop for one row. It runs last, so it can take back what
        // the loop has set, as the row does that clears isPounceReady.
        std::function<void()> state;
    };
    // The streak starts at 3, so the last column tells three outcomes apart: 4 for a counted
    // creature pounce, 0 for a new bounce of another height, and 3 when the pounce was refused or
    // joined a running bounce. The last row joins a bounce of 21 with a height of 7 and keeps the
    // 21.
    const Case cases[] = {
        {"foot switch", 3, 1, 4, 0, 0, [] {}},
        {"creature", 7, 1, 8, 0, 4, [] {}},
        {"long from 19", 19, 1, 20, 1, 0, [] {}},
        {"18 is short", 18, 1, 19, 0, 0, [] {}},
        {"dead", 7, 0, 0, 0, 3, [] { playerDeadTime = 1; }},
        {"dizzy", 7, 0, 0, 0, 3, [] { playerDizzyLeft = 1; }},
        {"not ready", 7, 0, 0, 0, 3, [] { isPounceReady = 0; }},
        {"past the top of a jump", 7, 1, 8, 0, 4, [] { isPlayerFalling = 0, playerJumpStep = 7; }},
        {"rising in a jump", 7, 0, 0, 0, 3, [] { isPlayerFalling = 0, playerJumpStep = 6; }},
        // Kept: lastrecoil - 1 in 16 bits: with lastrecoil 0 nothing counts.
        {"standing, lastrecoil 0", 7, 0, 0, 0, 3,
         [] { isPlayerFalling = 0, isPlayerRecoiling = 1, lastrecoil = 0; }},
        {"standing, lastrecoil 1", 7, 1, 0, 0, 3,
         [] { isPlayerFalling = 0, isPlayerRecoiling = 1, lastrecoil = 1; }},
        {"second pounce of a long bounce keeps it long", 7, 1, 21, 1, 3,
         [] { isPlayerRecoiling = 1, playerRecoilLeft = 21, lastrecoil = 21; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        isPlayerFalling = 1;
        isPounceReady = 1;
        pounceStreak = 3;
        // Set beforehand so that clearing it can be seen; from 0 a counted pounce and a refused
        // one would look the same.
        queuePlayerDizzy = 1;
        c.state();
        EXPECT_EQ(TryPounce(c.height), c.result);
        EXPECT_EQ(playerRecoilLeft, c.recoil);
        EXPECT_EQ(isPlayerLongJumping, c.longJump);
        EXPECT_EQ(pounceStreak, c.streak);
        // A counted pounce ends the dizziness and the pounce reminder.
        EXPECT_EQ(queuePlayerDizzy, c.result ? 0 : 1);
        // Goes from 0 to 2 with a counted pounce. The hurt test shows the state between, 1, which
        // a first hit sets, and that a hit no longer changes a 2.
        EXPECT_EQ(pounceHintState, c.result ? 2 : 0);
        // Leaves out the refused rows and the one that joins a bounce with no steps left, where no
        // bounce is running that this line could ask about.
        if (c.result != 0 && c.recoil != 0) {
            EXPECT_EQ(isPlayerRecoiling, 1);
        }
    }
}

// Checks when a meeting sets isPounceReady. The columns must overlap, the feet must be on the row
// above the actor or on its top row, and its bottom row counts only from a fall time of 4. Riding
// the scooter rules it out.
TEST_F(PlayerContactTest, PounceReadinessRows) {
    struct Case {
        const char* name;
        u16 px, py;
        u32 fallTime;
        u16 scooter;
        u16 ready;
    };
    // The actor covers columns 10-12, rows 9-10: row 8 is just above it.
    const Case cases[] = {
        {"row 7", 10, 7, 2, 0, 0},
        {"row 8", 10, 8, 2, 0, 1},
        {"row 9", 10, 9, 2, 0, 1},
        {"row 10, slow fall", 10, 10, 3, 0, 0},
        {"row 10, fast fall", 10, 10, 4, 0, 1},
        {"row 11, fast fall", 10, 11, 4, 0, 0},
        {"east edge meets column 10", 8, 8, 2, 0, 1},
        {"east edge at column 9", 7, 8, 2, 0, 0},
        {"west edge at column 12", 12, 8, 2, 0, 1},
        {"west edge at column 13", 13, 8, 2, 0, 0},
        {"on the scooter", 10, 8, 2, 1, 0},
    };
    // The rows share one kit and the actors pile up in the table, which does no harm here: a
    // meeting looks at the one actor it is called for, and the loop sets every player value that
    // the rows vary.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        playerX = c.px;
        playerY = c.py;
        playerFallTime = c.fallTime;
        scooterMounted = c.scooter;
        // Neither 0 nor 1, so a meeting that leaves the field alone cannot pass for one that has
        // worked out an answer.
        isPounceReady = 7;
        // Sprite 250 has no rules of its own, so nothing but the common part of the meeting takes
        // effect.
        InteractPlayer(Add(250, AX, AY), 250, 0, AX, AY);
        EXPECT_EQ(isPounceReady, c.ready);
    }
    // Kept: the row above the actor is taken in 16 bits, so an actor whose
    // frame reaches above row 0 is never pounce-ready.
    playerX = 10;
    // The actor is two rows high at y 1 and covers rows 0-1. The row above it is 1 - 2, which is
    // 65535 in 16 bits, and no row of the player comes near it, even with the fast fall set here.
    playerY = 0;
    playerFallTime = 4;
    scooterMounted = 0;
    InteractPlayer(Add(250, AX, 1), 250, 0, AX, 1);
    EXPECT_EQ(isPounceReady, 0);
    // An actor out of view is not examined: drawn never, readiness untouched.
    isPounceReady = 7;
    // The place itself would do for a pounce, with the feet on row 8 over a star at row 10, so the
    // untouched 7 shows that the meeting ended before that question.
    playerX = 50;
    playerY = 8;
    const u16 star = Add(1, 50, AY);
    EXPECT_EQ(InteractPlayer(star, 1, 0, 50, AY), 1);
    EXPECT_EQ(isPounceReady, 7);
    EXPECT_EQ(actors[star].dead, 0);
}

TEST_F(PlayerContactTest, KillThenMakeUsesThePositionReadFirst) {
    // Breaking the level's last barrel makes the bonus bubble in the barrel's
    // own slot; the score number still appears where the barrel stood.
    numBarrels = 1;
    // With numBarrels at 1 this is the last barrel. It is the actor in slot 0, and its record is
    // the first dead one that a new actor can take.
    const u16 barrel = Add(0, AX, AY);
    Put(Where::Above);
    Enter(State::Falling, actors[barrel]);
    EXPECT_EQ(Meet(barrel), 1);
    EXPECT_EQ(Created(), (std::vector<u16>{177, 246}));
    EXPECT_EQ(actors[barrel].sprite, 246);
    // The bubble has taken slot 0, so the number is in the slot after it. A place read from the
    // barrel's record at this point would be the bubble's, so 10 and 10 here show that it was read
    // before the bubble was made.
    const Actor& number = actors[barrel + 1];
    EXPECT_EQ(number.sprite, 177);
    EXPECT_EQ(number.x, AX);
    EXPECT_EQ(number.y, AY);
    EXPECT_EQ(gameScore, 100u);
}

// The first power-up raises the health from 3 to 4, pays 100 points and asks for the hint; the
// second finds the health full and pays 12800. The count of hints stays at 1 over both.
TEST_F(PlayerContactTest, HealthHintOncePerGame) {
    Put(Where::Side);
    Meet(Add(28, AX, AY));
    Meet(Add(28, AX, AY));
    EXPECT_EQ(healthHints, 1);
    EXPECT_EQ(playerHealth, 4);  // full after the first
    EXPECT_EQ(gameScore, 100u + 12800u);
}

// ---- Hurt ---------------------------------------------------------------------------

TEST_F(PlayerContactTest, HurtGuardsAndTheFirstHit) {
    // Any one of these must stop the hit by itself, so they are tried singly.
    const std::vector<std::pair<const char*, std::function<void()>>> guards = {
        {"invincible", [] { isPlayerInvincible = 1; }},  {"in a pipe", [] { isPlayerInPipe = 1; }},
        {"dead", [] { playerDeadTime = 1; }},            {"god mode", [] { isGodMode = 1; }},
        {"held", [] { blockActionCmds = 1; }},           {"in transport", [] { activeTransporter = 1; }},
        {"cooldown", [] { playerHurtCooldown = 1; }},
    };
    for (const auto& [name, guard] : guards) {
        SCOPED_TRACE(name);
        // Before the guard, because a new kit would wipe it out again.
        Fresh();
        // A hit makes the player let go of the wall, so the direction is set here to show that a
        // refused hit leaves even that alone.
        playerClingDir = DIR4_WEST;
        guard();
        HurtPlayer();
        EXPECT_EQ(playerHealth, 3);
        EXPECT_TRUE(kit->sounds().empty());
        EXPECT_EQ(sawHurtBubble, 0);
        EXPECT_EQ(playerClingDir, DIR4_WEST);
        EXPECT_TRUE(Created().empty());
    }

    Fresh();
    playerX = 20;
    playerY = 30;
    playerClingDir = DIR4_EAST;
    HurtPlayer();
    EXPECT_EQ(playerHealth, 2);
    EXPECT_EQ(playerClingDir, 0);
    EXPECT_EQ(playerHurtCooldown, 44);
    EXPECT_EQ(kit->sounds(), std::vector<u16>{14});
    EXPECT_EQ(Created(), std::vector<u16>{235});
    // The bubble is made one column west of the player and on the row above the head: the feet are
    // on row 30, the body covers rows 26-30, and 30 - 5 is 25.
    EXPECT_EQ(actors[0].x, 19);
    EXPECT_EQ(actors[0].y, 25);
    EXPECT_EQ(pounceHintState, 1);
    // The second hit: no bubble.
    playerHurtCooldown = 0;
    // The cooldown of 44 from the first hit had to be cleared, or this hit would be refused by the
    // guard and prove nothing about the bubble.
    HurtPlayer();
    EXPECT_EQ(playerHealth, 1);
    // Still one bubble: the first has not been ticked since and is alive, and the second hit added
    // none.
    EXPECT_EQ(Created(), std::vector<u16>{235});

    // A player who pounced first gets no reminder.
    Fresh();
    pounceHintState = 2;
    HurtPlayer();
    EXPECT_EQ(pounceHintState, 2);
}

// The hit that takes the last health goes another way than the others: it starts playerDeadTime,
// drops the scooter, and sets neither the cooldown nor the sound that an ordinary hit gives.
TEST_F(PlayerContactTest, LastHealthStartsTheDeathSilently) {
    playerHealth = 1;
    scooterMounted = 1;
    HurtPlayer();
    EXPECT_EQ(playerHealth, 0);
    EXPECT_EQ(playerDeadTime, 1);
    EXPECT_EQ(scooterMounted, 0);
    EXPECT_EQ(playerHurtCooldown, 0);
    EXPECT_TRUE(kit->sounds().empty());
    // Dead: no more contact.
    Put(Where::Side);
    // Side is a place where a living player would take the star, so the refusal comes from
    // playerDeadTime. The box test itself answers false then.
    const u16 star = Add(1, AX, AY);
    EXPECT_EQ(Meet(star), 0);
    EXPECT_EQ(actors[star].dead, 0);
    EXPECT_FALSE(IsTouchingPlayer(1, 0, AX, AY));
}

TEST_F(PlayerContactTest, FullTableDropsTheMadeActorsOnly) {
    // Every slot NewActor may use is taken: the points, counts and sounds stay.
    numActors = NEW_ACTOR_APPEND_LIMIT + 1;
    // Fills the table with live actors of a sprite without rules, out of the player's reach at
    // column 40. None of them is dead, so there is no slot to take over either.
    for (u16 i = 0; i < numActors; ++i) {
        actors[i] = Actor{};
        actors[i].sprite = 250;
        actors[i].x = 40;
    }
    Put(Where::Side);
    // Any slot inside the table would do; the star has to replace a filler because nothing can be
    // appended.
    const u16 slot = 5;
    actors[slot].sprite = 1;
    actors[slot].x = AX;
    actors[slot].y = AY;
    // The only dead slot is the star's own, which its score number takes.
    EXPECT_EQ(Meet(slot), 1);
    EXPECT_EQ(gameStars, 1u);
    EXPECT_EQ(gameScore, 200u);
    EXPECT_EQ(kit->sounds(), std::vector<u16>{1});
    EXPECT_EQ(actors[slot].sprite, 178);  // the star's own slot took its number

    // Hurt with the table full and no dead slot: no bubble, the hit stands.
    actors[slot] = Actor{};
    // Makes the slot a live filler again, since the next hit must find no dead slot for its
    // bubble.
    actors[slot].sprite = 250;
    actors[slot].x = 40;
    HurtPlayer();
    EXPECT_EQ(playerHealth, 2);
    // The bubble counts as shown although no actor could be made for it, so it does not come up at
    // a later hit.
    EXPECT_EQ(sawHurtBubble, 1);
    EXPECT_EQ(numActors, NEW_ACTOR_APPEND_LIMIT + 1);
    EXPECT_TRUE(Created().empty());
}

// ---- The box test -----------------------------------------------------------------

TEST_F(PlayerContactTest, BoxTestAndTheExplosionsWrap) {
    // The actor's x and y come first, then the player's; y is the bottom row for both of them.
    struct Case {
        const char* name;
        u16 sprite, x, y, px, py;
        bool touching;
    };
    // Sprites here are 2 x 3 (the explosion 2 x 4); the player 3 x 5.
    const Case cases[] = {
        {"same place", 250, 10, 10, 10, 10, true},
        {"west of the player, reaching in", 250, 8, 10, 10, 10, true},
        {"west of the player, ending just before", 250, 7, 10, 10, 10, false},
        {"at the player's east column", 250, 12, 10, 10, 10, true},
        {"just east of the player", 250, 13, 10, 10, 10, false},
        {"its bottom row at the player's head", 250, 10, 6, 10, 10, true},
        {"above the player's head", 250, 10, 5, 10, 10, false},
        {"its top row at the player's feet", 250, 10, 11, 10, 10, true},
        {"below the feet", 250, 10, 12, 10, 10, false},
        // Kept: y - h in 16 bits. A frame reaching above row 0 whose bottom
        // row lies below the player's feet is missed.
        {"reaching above row 0, bottom within the player", 250, 10, 1, 10, 4, true},
        {"explosion west of column 0 reaching column 1", 26, 65534, 10, 1, 10, true},
        {"explosion west of column 0 and a player at 0", 26, 65533, 10, 0, 10, true},
        {"explosion west of column 0 ending before the player", 26, 65534, 10, 2, 10, false},
        {"another sprite at the same x", 250, 65534, 10, 1, 10, false},
    };
    // Player rows run from py - 4 to py and actor rows from y - 1 to y. So the actor at y 6 just
    // reaches the head of a player at 10, and the one at y 11 just reaches the feet. An explosion
    // at x 65534 covers columns -2 to 1 when its x is taken as -2, which is why it reaches a
    // player at 1 and not one at 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        playerX = c.px;
        playerY = c.py;
        EXPECT_EQ(IsTouchingPlayer(c.sprite, 0, c.x, c.y), c.touching);
    }
    // A tall frame whose top wraps above row 0 and whose bottom is below the feet.
    Fresh();
    // Seven rows high at y 5, the sprite covers rows -1 to 5, and y - h is 5 - 7, which becomes
    // 65534. At feet 4 the two do overlap on the map, yet the answer is no; at feet 5 the bottom
    // row lies within the player and the answer is yes.
    kit->ActorSprite(251, 7, 3);
    kit->InstallSprites();
    playerX = 10;
    playerY = 4;
    EXPECT_FALSE(IsTouchingPlayer(251, 0, 10, 5));
    playerY = 5;
    EXPECT_TRUE(IsTouchingPlayer(251, 0, 10, 5));
}

// ---- The tulip launcher -------------------------------------------------------------

TEST_F(PlayerContactTest, TulipHoldsTwentyFramesThenThrowsTheFallingPlayerUp) {
    // The tulip keeps its state in its own record: westFree is set once it has caught the player,
    // and eastFree counts the frames until the throw. The test calls Meet once per frame by hand,
    // so twenty calls stand for twenty frames.
    const u16 tulip = Add(152, AX, AY);
    // From the side: nothing.
    playerX = AX - 3;
    playerY = AY;
    isPlayerFalling = 1;
    EXPECT_EQ(Meet(tulip), 0);
    EXPECT_EQ(actors[tulip].westFree, 0);
    // Standing in the mouth without falling: nothing.
    playerX = AX + 1;
    playerY = AY - 1;
    isPlayerFalling = 0;
    Meet(tulip);
    EXPECT_EQ(actors[tulip].westFree, 0);
    // Falling into it: caught.
    isPlayerFalling = 1;
    // A bounce still running is set on purpose, to show that the catch ends it; otherwise it would
    // go on moving a player who is meant to be held.
    playerRecoilLeft = 3;
    EXPECT_EQ(Meet(tulip), 0);
    EXPECT_EQ(actors[tulip].westFree, 1);
    EXPECT_EQ(actors[tulip].eastFree, 20);
    EXPECT_EQ(isPlayerFalling, 0);
    EXPECT_EQ(playerRecoilLeft, 0);
    EXPECT_EQ(blockMovementCmds, 1);
    EXPECT_EQ(blockActionCmds, 1);
    EXPECT_EQ(kit->sounds(), std::vector<u16>{62});
    kit->ClearTraces();
    // Nineteen calls bring the count from 20 to 1 and leave the player on row 9, so the throw
    // comes neither early nor in steps.
    for (int i = 0; i < 19; ++i) Meet(tulip);
    EXPECT_EQ(actors[tulip].eastFree, 1);
    EXPECT_EQ(playerY, AY - 1);
    EXPECT_TRUE(kit->sounds().empty());
    // The twentieth frame throws the player up with a long bounce.
    Meet(tulip);
    EXPECT_EQ(actors[tulip].eastFree, 0);
    // The throw lifts the player two rows, from 9 to 7, and then gives a long bounce of 21 steps.
    EXPECT_EQ(playerY, AY - 3);
    EXPECT_EQ(isPlayerRecoiling, 1);
    EXPECT_EQ(playerRecoilLeft, 21);
    EXPECT_EQ(isPlayerLongJumping, 1);
    EXPECT_EQ(blockMovementCmds, 0);
    EXPECT_EQ(blockActionCmds, 0);
    EXPECT_EQ(kit->sounds(), std::vector<u16>{6});
    EXPECT_EQ(Created(), std::vector<u16>{244});
    // The bubble is the last actor appended. Its row is 7 - 5 = 2, reckoned from the raised
    // player, so the lift comes before the bubble is made.
    EXPECT_EQ(actors[numActors - 1].y, AY - 3 - 5);  // over the raised player
    // Inside (westFree set) it does not catch again.
    playerY = AY - 1;
    // The player is back in the mouth and falling, which would be enough for a catch the first
    // time; westFree is still set from before, and that holds it off.
    isPlayerFalling = 1;
    Meet(tulip);
    EXPECT_EQ(actors[tulip].eastFree, 0);

    // With its cooldown running the throw has no bounce.
    Fresh();
    const u16 second = Add(152, AX, AY);
    playerX = AX + 3;
    playerY = AY - 2;
    isPlayerFalling = 1;
    Meet(second);
    // Set after the catch, so that it bears on the throw alone. The player is still lifted two
    // rows, from 8 to 6, but the pounce is refused and it goes on falling.
    actors[second].hurtCooldown = 1;
    for (int i = 0; i < 20; ++i) Meet(second);
    EXPECT_EQ(playerY, AY - 4);
    EXPECT_EQ(playerRecoilLeft, 0);
    EXPECT_EQ(isPlayerFalling, 1);
}

// ---- Pipes --------------------------------------------------------------------------

TEST_F(PlayerContactTest, PipeRide) {
    // The entrance's mouth is two or three rows above the player's feet.
    scrollY = 20;
    // Sprite 105 is an entrance with data2 set and an exit with data2 0, as the one added further
    // down. The calls after this change one condition at a time, so each refusal has a single
    // cause.
    const u16 entrance = Add(105, 20, 30, {.data2 = 1});
    playerX = 20;
    playerY = 32;
    isPlayerFalling = 1;
    Meet(entrance);
    EXPECT_EQ(isPlayerInPipe, 0);  // falling past it
    isPlayerRecoiling = 1;
    // Four rows below the entrance, one more than the mouth reaches. The player is bouncing now,
    // so the distance alone keeps it out.
    playerY = 34;
    Meet(entrance);
    EXPECT_EQ(isPlayerInPipe, 0);  // too low
    playerY = 33;
    playerX = 21;
    Meet(entrance);
    EXPECT_EQ(isPlayerInPipe, 0);  // off the mouth's column
    playerX = 20;
    Meet(entrance);
    EXPECT_EQ(isPlayerInPipe, 1);
    // Not falling with the jump command held also enters.
    isPlayerInPipe = 0;
    isPlayerRecoiling = 0;
    isPlayerFalling = 0;
    // The second way in, tried without the bounce and the fall that the first one had, so that the
    // jump command is what lets the player enter.
    cmdJump = 1;
    Meet(entrance);
    EXPECT_EQ(isPlayerInPipe, 1);
    cmdJump = 0;

    // A corner turns the hidden player; then the exit lets it out, dizzy.
    const u16 corner = Add(73, 20, 30);
    playerY = 30;
    EXPECT_EQ(Meet(corner), 1);
    EXPECT_EQ(isPlayerPushed, 1);
    EXPECT_EQ(playerPushDir, 3);
    EXPECT_EQ(playerPushMaxTime, 100);
    EXPECT_EQ(playerPushSpeed, 2);
    EXPECT_EQ(isPlayerPushBlockable, 0);
    EXPECT_EQ(kit->sounds(), std::vector<u16>{22});
    // The exit is placed two rows above the player's feet and one column west of it, so that the
    // move of the player to the exit's own column can be seen.
    const u16 exit = Add(105, 30, 28);
    playerX = 31;
    playerY = 30;
    // Called here, where the player is hidden and pushed, because a ride past hazards must not
    // cost health.
    HurtPlayer();  // no hurt inside
    EXPECT_EQ(playerHealth, 3);
    EXPECT_EQ(Meet(exit), 0);
    EXPECT_EQ(isPlayerInPipe, 0);
    EXPECT_EQ(isPlayerPushed, 0);
    // The player is moved from column 31 to the exit's 30, and the push has ended, so it drops
    // straight down from the pipe.
    EXPECT_EQ(playerX, 30);
    EXPECT_EQ(isPlayerFalling, 1);
    EXPECT_EQ(queuePlayerDizzy, 1);
    EXPECT_EQ(Created(), std::vector<u16>{244});
    // Without a push the exit does nothing.
    queuePlayerDizzy = 0;
    // The player is moved off the exit's column again; had the exit worked once more, it would
    // have been pulled back to 30.
    playerX = 31;
    Meet(exit);
    EXPECT_EQ(playerX, 31);
    EXPECT_EQ(queuePlayerDizzy, 0);
}

// The other pipe test calls the meetings itself. This one lets the game's own frames move the
// player, so it also covers the order in which movement, push and contact follow each other.
TEST_F(PlayerContactTest, PipeRideThroughTheFrames) {
    // A pipe from an entrance at (20, 40) up to a corner turning east at row
    // 30 and an exit at (30, 32): the player bounces up into it, is pushed
    // along hidden and drops out of the exit.
    kit->Map(std::vector<std::string>(64, std::string(64, '.')), {}, 64);
    Add(105, 20, 40, {.data2 = 1});
    Add(73, 20, 30);
    Add(105, 30, 32);
    // Three rows below the entrance at row 40, within the reach of its mouth, and with a bounce of
    // 12 steps that carries the player upwards.
    kit->PlacePlayer(20, 43);
    scrollY = 28;
    playerHealth = 3;
    isPlayerFalling = 0;
    isPlayerRecoiling = 1;
    playerRecoilLeft = 12;
    bool entered = false, turned = false;
    int frames = 0;
    // The player starts outside the pipe, so being outside does not yet mean that the ride is
    // over; the turn has to have happened as well. Forty frames bound the loop in case the ride
    // gets stuck.
    while (frames < 40 && !(turned && isPlayerInPipe == 0)) {
        kit->Step();
        ++frames;
        // Both flags of the game go back to 0 at the exit, so what was seen on the way is
        // remembered here.
        entered = entered || isPlayerInPipe != 0;
        turned = turned || (isPlayerPushed != 0 && playerPushDir == 3);
    }
    EXPECT_TRUE(entered);
    EXPECT_TRUE(turned);
    EXPECT_EQ(isPlayerInPipe, 0);
    EXPECT_EQ(playerX, 30);
    EXPECT_EQ(queuePlayerDizzy, 1);
    // Tells an ended ride from a loop that ran out of frames.
    EXPECT_LT(frames, 40);
}

// ---- The boss -----------------------------------------------------------------------

TEST_F(PlayerContactTest, BossHitsAndItsLimit) {
    // The limit is a setting of the episode, so the test reckons from it and writes no number of
    // its own.
    const u16 limit = episode::settings.bossContactHitLimit;
    // Its own zone: rows y - 7 to y - 2, whatever its frame.
    struct Zone {
        u16 py;
        u16 ready;
    };
    // With the boss at row 10 the zone is rows 3 to 8, and the four values are the rows just
    // outside and just inside both ends. An ordinary actor two rows high would be ready on rows 8
    // and 9 instead.
    for (const Zone& z : {Zone{AY - 8, 0}, Zone{AY - 7, 1}, Zone{AY - 2, 1}, Zone{AY - 1, 0}}) {
        SCOPED_TRACE(z.py);
        Fresh();
        // With its hits at the limit the boss takes no pounce, so the meeting leaves isPounceReady
        // as its only answer.
        const u16 boss = Add(102, AX, AY, {.data5 = limit});  // ignores everything
        playerX = AX;
        playerY = z.py;
        EXPECT_EQ(Meet(boss), 1);
        EXPECT_EQ(isPounceReady, z.ready);
    }

    Fresh();
    const u16 boss = Add(102, AX, AY, {.data1 = 3, .data5 = 3});
    // Set so that the pounce can be seen clearing it.
    actors[boss].weighted = 1;
    playerX = AX;
    playerY = AY - 4;
    isPlayerFalling = 1;
    EXPECT_EQ(Meet(boss), 1);
    const Actor& b = actors[boss];
    // The count of hits goes up, from 3 to 4, unlike the lives of the creatures in the table,
    // which go down.
    EXPECT_EQ(b.data5, 4);
    EXPECT_EQ(b.hurtCooldown, 7);
    EXPECT_EQ(b.westFree, 10);
    EXPECT_EQ(b.data1, 2);
    EXPECT_EQ(b.data2, 31);
    EXPECT_EQ(b.data4, 1);
    EXPECT_EQ(b.weighted, 0);
    EXPECT_EQ(kit->sounds(), (std::vector<u16>{6, 55}));  // the fourth hit throws off its top
    // The shard carries the boss's own sprite and starts four rows above its bottom row.
    EXPECT_EQ(shards[0].sprite, 102);
    EXPECT_EQ(shards[0].y, AY - 4);
    EXPECT_EQ(Decorations(), (std::vector<u16>{97, 97}));
    // The dust flies north-west from its x and north-east from three columns east.
    EXPECT_EQ(LiveDecorations(), (std::vector<DecorationRecord>{{97, 6, AX, AY, 8, 1}, {97, 6, AX + 3, AY, 2, 1}}));
    EXPECT_EQ(playerRecoilLeft, 8);
    // In its cooldown: nothing, not even a hurt.
    kit->ClearTraces();
    isPlayerRecoiling = 0;
    // Row 10 lies below the pounce zone and within the boss's frame, so from here on the player
    // can only touch it.
    playerY = AY;
    EXPECT_EQ(Meet(boss), 1);
    EXPECT_EQ(playerHealth, 3);
    // Touched when the cooldown is over: hurt.
    actors[boss].hurtCooldown = 0;
    EXPECT_EQ(Meet(boss), 1);
    EXPECT_EQ(playerHealth, 2);
    // In its defeat: nothing.
    playerHurtCooldown = 0;
    // The boss's cooldown is still 0 and the player's has just been cleared, so eastFree alone
    // keeps the player from being hurt.
    actors[boss].eastFree = 1;
    EXPECT_EQ(Meet(boss), 1);
    EXPECT_EQ(playerHealth, 2);

    // After its last counted hit it ignores pounces and touch alike.
    Fresh();
    // One hit short of the limit, so the next pounce is the last that counts. The subtraction
    // gives an int, which the braces would not narrow to 16 bits without the cast.
    const u16 last = Add(102, AX, AY, {.data1 = 2, .data5 = static_cast<u16>(limit - 1)});
    playerX = AX;
    playerY = AY - 4;
    isPlayerFalling = 1;
    Meet(last);
    EXPECT_EQ(actors[last].data5, limit);
    // The cooldown and the old bounce are cleared so that neither can be the reason why the next
    // meetings have no effect.
    actors[last].hurtCooldown = 0;
    isPlayerRecoiling = 0;
    playerRecoilLeft = 0;
    Meet(last);
    EXPECT_EQ(actors[last].data5, limit);
    EXPECT_EQ(playerRecoilLeft, 0);
    playerY = AY;
    Meet(last);
    EXPECT_EQ(playerHealth, 3);
}

}  // namespace

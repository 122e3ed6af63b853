// The constructor over every type number 0..300, against this test's own
// transcription of the type table, and the level-wide effects of building.
#include "game/gameplay/actor_types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/engine/level.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/bombs.h"
#include "game/gameplay/boss.h"
#include "game/gameplay/destructibles.h"
#include "game/gameplay/flyers.h"
#include "game/gameplay/hazards.h"
#include "game/gameplay/mechanisms.h"
#include "game/gameplay/pickups.h"
#include "game/gameplay/player.h"
#include "game/gameplay/robots.h"
#include "game/gameplay/shooters.h"
#include "game/gameplay/vehicles.h"
#include "game/gameplay/walkers.h"
#include "tests/support/gameplay/gameplay_kit.h"

namespace {

// Each type number is built through NewActorAtIndex into one slot and the finished Actor is
// compared with a row written by hand. Table() states the rows in groups, the first test spreads
// them into a map by type number, and WordOf turns each data rule into the word expected for the
// placement used. A number without a row must be refused with the slot and the barrel count
// unchanged. The remaining tests cover slot limits, the counters and switches that building
// alters, and the random delay of type 130. They share the actor array and level globals, and rely
// on the fixture for the starting values.
constexpr int kSameSprite = -1;

// One group of the table: types sharing everything but what `data` and
// `sprites` list per type. Data words are "" (0), a number, "X", "X-1",
// "Y+1" and the like; "*" in d5 marks the worm crate's random delay.
struct Group {
    // Type numbers built by this row. A number may stand in one row only, or the first test stops
    // at the duplicate.
    std::vector<u16> types;
    int sprite;  // kSameSprite: the type's own number
    // Offset from the requested position to the stored one. The sum is cast to u16 before
    // comparing, so a negative offset is fine: -4 at x 1000 expects 996.
    int dx, dy;
    // F is forceActive, S stayActive, E edgeFree and W weighted. A letter left out means the field
    // must be 0, so a missing letter is checked as strictly as a present one.
    const char* flags;  // letters of F, S, E, W
    // Rules for data1 to data5 in order. A short list leaves the remaining words at 0, so {"1"}
    // expects data1 = 1 and four zeros; a word further along needs "" entries before it.
    std::vector<std::string> data;
    ActorTick tick;
};

// Both ends are included: Range(11, 14) gives 11, 12, 13 and 14. The last number must be below
// 65535, since a u16 counter can never pass that value and the loop would not end.
std::vector<u16> Range(u16 first, u16 last) {
    std::vector<u16> v;
    for (u16 t = first; t <= last; ++t) v.push_back(t);
    return v;
}

// The order of rows has no effect, because the test looks them up by type number. When adding a
// type, also raise the total of 245 that the test demands.
std::vector<Group> Table() {
    std::vector<Group> g;
    // Barrels and baskets: data1 the content, data2 the shard sprite.
    const std::pair<u16, u16> barrels[] = {{0, 0},     {31, 32},   {33, 34},   {52, 135},  {53, 136},  {81, 82},
                                           {93, 94},   {115, 138}, {116, 139}, {119, 137}, {148, 147}, {167, 168},
                                           {169, 170}, {171, 172}, {224, 226}, {227, 229}, {230, 232}};
    // Each pair is a type number and its content word. Type 31 therefore expects sprite 0, data1 =
    // 32 and data2 = 185. Type 116 is the one barrel without W.
    for (auto [t, c] : barrels) g.push_back({{t}, 0, 0, 0, t == 116 ? "F" : "FW", {std::to_string(c), "185"}, ActBarrel});
    const std::pair<u16, u16> baskets[] = {{29, 28},   {35, 36},   {37, 38},   {56, 57},   {58, 2},    {100, 251},
                                           {117, 140}, {142, 134}, {156, 153}, {157, 154}, {158, 155}, {173, 174},
                                           {175, 176}, {193, 194}, {195, 196}, {197, 198}, {199, 200}, {218, 220}};
    // Baskets differ from barrels in sprite 29 and shard 30, but use the same tick function, so
    // they count as barrels too. Type 58 alone also has E.
    for (auto [t, c] : baskets) g.push_back({{t}, 29, 0, 0, t == 58 ? "FEW" : "FW", {std::to_string(c), "30"}, ActBarrel});

    // Prizes.
    g.push_back({{1, 189}, kSameSprite, 0, 0, "", {"", "", "", "", "4"}, ActPrize});
    g.push_back({{28}, 28, 0, 0, "FW", {"", "", "", "1", "6"}, ActPrize});
    g.push_back({{94}, 94, 0, 0, "FW", {"", "", "", "1", "2"}, ActPrize});
    g.push_back({{153, 176}, kSameSprite, 0, 0, "FW", {"", "", "", "", "4"}, ActPrize});
    g.push_back({{154, 174}, kSameSprite, 0, 0, "FW", {"", "", "", "", "5"}, ActPrize});
    g.push_back({{155}, 155, 0, 0, "FW", {"", "", "", "", "6"}, ActPrize});
    g.push_back({{194}, 194, 0, 0, "FW", {"3", "2", "", "", "1"}, ActPrize});
    g.push_back({{196, 198, 200}, kSameSprite, 0, 0, "FW", {"2", "2", "", "", "1"}, ActPrize});
    g.push_back({{202}, 202, 0, 2, "", {"", "", "", "", "4"}, ActPrize});
    // Types 213 to 216 repeat the sprites and data words of 194, 196, 198 and 200, but with no
    // flags at all: neither forced active nor weighted.
    g.push_back({{213}, 194, 0, 0, "", {"3", "2", "", "", "1"}, ActPrize});
    g.push_back({{214}, 196, 0, 0, "", {"2", "2", "", "", "1"}, ActPrize});
    g.push_back({{215}, 198, 0, 0, "", {"2", "2", "", "", "1"}, ActPrize});
    g.push_back({{216}, 200, 0, 0, "", {"2", "2", "", "", "1"}, ActPrize});
    g.push_back({{252}, 155, 0, 1, "", {"1", "", "", "", "6"}, ActPrize});
    // Types 263 and 264 take sprite and data words from 28 and 1, and differ from them only in
    // their flags, S and W.
    g.push_back({{263}, 28, 0, 0, "SW", {"", "", "", "1", "6"}, ActPrize});
    g.push_back({{264}, 1, 0, 0, "SW", {"", "", "", "", "4"}, ActPrize});

    // Passive objects.
    g.push_back({{17, 39, 63, 87, 247}, kSameSprite, 0, 0, "", {}, ActFootSwitch});
    // All twenty numbers also appear above as the content word of a barrel or basket; 31, for
    // example, holds 32. They carry F and W, unlike the rows below that borrow some of their
    // sprites.
    std::vector<u16> weighted = {32, 34, 36, 38, 82, 134, 135, 136, 137, 138, 139, 140, 147, 168, 170, 172, 220, 226, 229, 232};
    g.push_back({weighted, kSameSprite, 0, 0, "FW", {}, ActFootSwitch});
    g.push_back({{40}, 41, 0, 0, "", {}, ActFootSwitch});
    g.push_back({{48}, 49, 0, 1, "", {}, ActFootSwitch});
    g.push_back({{85, 141}, kSameSprite, 0, 2, "", {}, ActFootSwitch});
    g.push_back({{89}, 89, -3, 0, "", {}, ActFootSwitch});
    g.push_back({{146}, 146, 0, 2, "F", {}, ActFootSwitch});
    // This and the similar rows for 160, 161, 219, 225, 228 and 231 show the sprite of a weighted
    // type but expect no flags, so they must stay separate from that group.
    g.push_back({{159}, 32, 0, 0, "", {}, ActFootSwitch});
    g.push_back({{160}, 34, 0, 0, "", {}, ActFootSwitch});
    g.push_back({{161}, 36, 0, 0, "", {}, ActFootSwitch});
    g.push_back({{219}, 220, 0, 0, "", {}, ActFootSwitch});
    g.push_back({{225}, 226, 0, 0, "", {}, ActFootSwitch});
    g.push_back({{228}, 229, 0, 0, "", {}, ActFootSwitch});
    g.push_back({{231}, 232, 0, 0, "", {}, ActFootSwitch});
    g.push_back({{223}, 223, 0, 1, "", {}, ActFootSwitch});
    // Switches.
    for (u16 t : {59, 61, 120, 121}) g.push_back({{t}, 60, 0, 0, "", {"", "", "", "", std::to_string(t)}, ActFootSwitch});
    // Hint globes.
    g.push_back({{125}, 125, 0, 0, "", {"", "", "", "", "0"}, ActHintGlobe});
    // The three runs of types continue one numbering in data5 after the 0 of type 125: 204 to 212
    // give 1 to 9, 238 to 243 give 10 to 15, and 253 to 262 give 16 to 25. Each subtracted
    // constant closes the gap in type numbers before its run.
    for (u16 t = 204; t <= 212; ++t) g.push_back({{t}, 125, 0, 0, "", {"", "", "", "", std::to_string(t - 203)}, ActHintGlobe});
    for (u16 t = 238; t <= 243; ++t) g.push_back({{t}, 125, 0, 0, "", {"", "", "", "", std::to_string(t - 228)}, ActHintGlobe});
    for (u16 t = 253; t <= 262; ++t) g.push_back({{t}, 125, 0, 0, "", {"", "", "", "", std::to_string(t - 237)}, ActHintGlobe});

    // Everything else.
    g.push_back({{2}, 2, 0, 0, "SW", {}, ActJumpPad});
    g.push_back({{217}, 2, 0, 0, "F", {"", "", "Y+1", "Y+3", "1"}, ActJumpPad});
    g.push_back({{3}, 3, 0, 0, "S", {}, ActArrowPiston});
    g.push_back({{4}, 4, -4, 0, "S", {"", "", "", "", "1"}, ActArrowPiston});
    g.push_back({{5}, 5, 0, 0, "F", {"", "X", "Y"}, ActFireball});
    // The rule counts from the requested x, not from the shifted one. With x 1000 the actor stands
    // at 999 and data2 is also 999, so the "-1" has to be written in both places.
    g.push_back({{6}, 5, -1, 0, "F", {"", "X-1", "Y", "", "1"}, ActFireball});
    // data5 is the type number of the matching door in the next row: 7 gives 11, and 10 gives 14.
    for (u16 t = 7; t <= 10; ++t) g.push_back({{t}, t, 0, 1, "", {"", "", "", "", std::to_string(t + 4)}, ActHeadSwitch});
    g.push_back({Range(11, 14), kSameSprite, 0, 0, "", {}, ActDoor});
    g.push_back({{16}, 16, 0, 0, "F", {}, ActJumpPadRobot});
    g.push_back({{18, 88}, kSameSprite, 0, 0, "", {"1"}, ActReciprocatingSpikes});
    g.push_back({{20}, 20, 0, 0, "SE", {}, ActVerticalMover});
    g.push_back({{22}, 20, 0, 0, "FE", {"", "", "", "", "1"}, ActHorizontalMover});
    g.push_back({{78}, 78, 0, 0, "S", {"8", "", "", "", "1"}, ActHorizontalMover});
    g.push_back({{24}, 24, 0, 0, "FEW", {}, ActBombArmed});
    g.push_back({{25}, 25, 0, 0, "SEW", {"1"}, ActCabbage});
    g.push_back({{251}, 25, 0, 0, "FEW", {"2"}, ActCabbage});
    g.push_back({{41}, 41, 0, 0, "", {}, ActReciprocatingSpear});
    g.push_back({{42}, 43, 0, 1, "", {}, ActRedGreenSlime});
    g.push_back({{43}, 43, 0, 1, "S", {"X", "Y+1", "", "", "1"}, ActRedGreenSlime});
    g.push_back({{236}, 237, 0, 1, "", {}, ActRedGreenSlime});
    g.push_back({{237}, 237, 0, 1, "S", {"X", "Y+1", "", "", "1"}, ActRedGreenSlime});
    g.push_back({{44}, 44, 0, 0, "F", {}, ActFlyingWisp});
    g.push_back({{45}, 45, 0, 0, "S", {}, ActTwoTonsCrusher});
    g.push_back({{46}, 46, 0, 0, "S", {}, ActJumpingBullet});
    g.push_back({{47}, 47, 0, 0, "S", {}, ActStoneHeadCrusher});
    g.push_back({{49}, 49, 0, 1, "SE", {}, ActPyramid});
    g.push_back({{50}, 49, 0, 0, "", {"", "", "", "", "1"}, ActPyramid});
    g.push_back({{51}, 51, 0, 0, "S", {"", "", "", "", "4"}, ActGhost});
    g.push_back({{54}, 54, 0, 0, "E", {"", "", "", "", "4"}, ActMoon});
    g.push_back({{55}, 55, 0, 0, "", {}, ActHeartPlant});
    g.push_back({{57}, 57, 0, 0, "FW", {}, ActBombIdle});
    g.push_back({{62}, 62, 0, 0, "F", {}, ActMysteryWall});
    g.push_back({{64}, 64, 0, 0, "", {}, ActMonument});
    g.push_back({{65}, 65, 0, 0, "SW", {}, ActBabyGhost});
    // The five projectile types share sprite 68 and are told apart by data5: 66 has 1, 67 has 3,
    // 68 has 2, 109 has 0 and 110 has 4. Type 109 leaves its list empty for that 0.
    g.push_back({{66}, 68, 0, 0, "FE", {"", "", "", "", "1"}, ActProjectile});
    g.push_back({{67}, 68, 0, 0, "FE", {"", "", "", "", "3"}, ActProjectile});
    g.push_back({{68}, 68, 0, 0, "FE", {"", "", "", "", "2"}, ActProjectile});
    g.push_back({{109}, 68, 0, 0, "F", {}, ActProjectile});
    g.push_back({{110}, 68, 0, 0, "F", {"", "", "", "", "4"}, ActProjectile});
    g.push_back({{69}, 69, 0, 0, "S", {"", "3"}, ActRoamerSlug});
    g.push_back({{70, 71}, kSameSprite, 0, 0, "", {}, ActPipeCorner});
    g.push_back({{72, 73}, kSameSprite, 0, 0, "S", {}, ActPipeCorner});
    g.push_back({{74}, 75, 0, 0, "", {}, ActBabyGhostEgg});
    g.push_back({{75}, 75, 0, 0, "", {"", "", "", "", "1"}, ActBabyGhostEgg});
    g.push_back({{80}, 80, 0, 2, "S", {}, ActSharpRobot});
    g.push_back({{83}, 83, 0, 0, "", {}, ActClamPlant});
    g.push_back({{84}, 83, 0, 2, "", {"", "", "", "", "4"}, ActClamPlant});
    g.push_back({{86}, 86, 0, 0, "SEW", {"", "20", "", "", "2"}, ActParachuteBall});
    g.push_back({{90}, 90, 0, 0, "F", {}, ActBeamRobot});
    g.push_back({{91}, 91, 0, 0, "F", {}, ActSplittingPlatform});
    g.push_back({{92}, 92, 0, 0, "S", {}, ActSpark});
    g.push_back({{95}, 95, 0, 0, "S", {}, ActEyePlant});
    g.push_back({{96}, 95, 0, 1, "", {"", "", "", "", "4"}, ActEyePlant});
    g.push_back({{101}, 101, 0, 0, "S", {"", "", "", "", "7"}, ActRedJumper});
    g.push_back({{102}, 102, 0, 0, "S", {}, ActBoss});
    g.push_back({{104}, 105, -1, 2, "F", {}, ActPipeEnd});
    g.push_back({{105}, 105, -1, 2, "S", {"", "1"}, ActPipeEnd});
    g.push_back({{106}, 106, 0, 0, "S", {}, ActSuctionWalker});
    g.push_back({{107}, 108, 0, 0, "F", {"", "", "", "", "2"}, ActTransporter});
    g.push_back({{108}, 108, 0, 0, "F", {"", "", "", "", "1"}, ActTransporter});
    g.push_back({{203}, 108, 0, 0, "F", {"", "", "", "", "3"}, ActTransporter});
    g.push_back({{111}, 111, 0, 0, "", {"", "", "", "", "3"}, ActSpittingWallPlant});
    g.push_back({{112}, 112, -3, 0, "", {"", "", "", "", "2"}, ActSpittingWallPlant});
    g.push_back({{113}, 113, 0, 0, "S", {"", "10", "X", "", "3"}, ActSpittingTurret});
    g.push_back({{114}, 114, 0, 0, "S", {}, ActScooter});
    g.push_back({{118}, 118, 0, 0, "SW", {}, ActRedChomper});
    g.push_back({{122}, 122, 0, 0, "F", {}, ActForceField});
    g.push_back({{123}, 123, 0, 0, "F", {"", "", "", "", "1"}, ActForceField});
    g.push_back({{124}, 124, 0, 0, "SW", {}, ActPinkWorm});
    g.push_back({{126}, 126, 0, 0, "S", {"", "", "", "", "4"}, ActPusherRobot});
    g.push_back({{127}, 127, 0, 0, "S", {"", "", "", "", "4"}, ActSentryRobot});
    g.push_back({{128}, 128, 0, 0, "W", {"", "", "", "", "3"}, ActPinkWormSlime});
    g.push_back({{129}, 129, 0, 0, "S", {}, ActDragonfly});
    // The delay depends on GameRand, so no fixed word can stand here. The test checks its form and
    // upper bound instead.
    g.push_back({{130}, 130, 0, 0, "F", {"", "", "", "", "*"}, ActWormCrate});
    g.push_back({{143}, 143, 0, 0, "", {}, ActSatellite});
    g.push_back({{145}, 145, 0, 7, "S", {"5", "", "", "7"}, ActIvyPlant});
    g.push_back({{149}, 149, -4, 0, "S", {}, ActExitMonsterWest});
    g.push_back({{150}, 150, 0, 0, "F", {}, ActExitLineVertical});
    g.push_back({{250}, 250, 0, 0, "F", {}, ActExitLineHorizontal});
    g.push_back({{265}, 265, 0, 3, "F", {"1"}, ActExitLineHorizontal});
    g.push_back({{151}, 151, 0, 0, "", {}, ActSmallFlame});
    g.push_back({{152}, 152, 0, 0, "", {"", "30"}, ActTulipLauncher});
    g.push_back({{162}, 162, 0, 0, "", {}, ActBearTrap});
    g.push_back({{163}, 163, 0, 0, "S", {}, ActFallingFloor});
    // Types 164 to 166 share sprite 164, so data1 keeps the type number to tell them apart.
    g.push_back({{164}, 164, 0, 0, "F", {"164"}, ActEpisode1End});
    g.push_back({{165}, 164, 0, 0, "F", {"165"}, ActEpisode1End});
    g.push_back({{166}, 164, 0, 0, "F", {"166"}, ActEpisode1End});
    g.push_back({Range(177, 184), kSameSprite, 0, 0, "S", {}, ActScoreEffect});
    g.push_back({{186}, 186, 0, 0, "S", {"", "", "30"}, ActExitPlant});
    g.push_back({{187}, 187, 0, 0, "S", {}, ActBird});
    g.push_back({{188}, 188, 0, 0, "S", {"60", "10"}, ActRocket});
    g.push_back({{190}, 192, 0, 0, "F", {"13"}, ActPedestal});
    g.push_back({{191}, 192, 0, 0, "F", {"19"}, ActPedestal});
    g.push_back({{192}, 192, 0, 0, "F", {"25"}, ActPedestal});
    g.push_back({{201}, 201, 0, 0, "", {}, ActInvincibilityBubble});
    g.push_back({{221}, 221, 0, 0, "", {}, ActFrozenVorkel});
    g.push_back({{233}, 233, -1, 0, "", {"", "", "", "", "1"}, ActFlamePulse});
    g.push_back({{234}, 234, 0, 0, "", {}, ActFlamePulse});
    g.push_back({{235, 244, 245, 246}, kSameSprite, 0, 0, "F", {}, ActSpeechBubble});
    g.push_back({{248}, 248, 0, 0, "", {"", "", "", "", "1"}, ActSmokeEmitter});
    g.push_back({{249}, 249, 0, 0, "", {"1"}, ActSmokeEmitter});
    return g;
}

// Turns a rule into the expected word. std::stoi accepts the sign, so with y 500 "Y+3" gives 503,
// and a bare "Y" gives 500. The "*" rule must be handled before calling this, as std::stoi throws
// on it.
u16 WordOf(const std::string& rule, u16 x, u16 y) {
    if (rule.empty()) return 0;
    if (rule[0] == 'X' || rule[0] == 'Y') {
        int k = rule.size() > 1 ? std::stoi(rule.substr(1)) : 0;
        return static_cast<u16>((rule[0] == 'X' ? x : y) + k);
    }
    return static_cast<u16>(std::stoi(rule));
}

class ActorTypesTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so the kit is built afresh every time.
    GameplayKit kit;
};

TEST_F(ActorTypesTest, EveryTypeAgainstTheTable) {
    std::map<u16, const Group*> byType;
    auto table = Table();
    // The loop must take rows by reference: byType stores their addresses, which stay valid only
    // while table lives and does not grow.
    for (const auto& g : table) {
        for (u16 t : g.types) {
            ASSERT_EQ(byType.count(t), 0u) << "type " << t << " twice in the test's table";
            byType[t] = &g;
        }
    }
    // Guards against a row lost from the table. Of the 301 numbers tried, the other 56 must be
    // refused.
    ASSERT_EQ(byType.size(), 245u);
    // X and Y differ so that swapped coordinates show, and both are large enough that no offset in
    // the table wraps below 0.
    const u16 X = 1000, Y = 500, slot = 123;
    for (u16 type = 0; type <= 300; ++type) {
        SCOPED_TRACE("type " + std::to_string(type));
        // Fills the slot with a non-zero pattern, so a field the constructor forgets to set cannot
        // pass for a 0.
        std::memset(&actors[slot], 0xAA, sizeof(Actor));
        Actor before = actors[slot];
        // Read again for each type, because the count keeps growing through the loop and only the
        // change matters.
        u16 barrels = numBarrels;
        u16 result = NewActorAtIndex(slot, type, X, Y);
        auto it = byType.find(type);
        if (it == byType.end()) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(std::memcmp(&actors[slot], &before, sizeof(Actor)), 0) << "a refused type touched the slot";
            EXPECT_EQ(numBarrels, barrels);
            continue;
        }
        const Group& g = *it->second;
        const Actor& a = actors[slot];
        ASSERT_EQ(result, 1);
        EXPECT_EQ(a.sprite, g.sprite == kSameSprite ? type : g.sprite);
        EXPECT_EQ(a.frame, 0);
        EXPECT_EQ(a.x, static_cast<u16>(X + g.dx));
        EXPECT_EQ(a.y, static_cast<u16>(Y + g.dy));
        std::string flags = g.flags;
        EXPECT_EQ(a.forceActive, flags.find('F') != std::string::npos ? 1 : 0);
        EXPECT_EQ(a.stayActive, flags.find('S') != std::string::npos ? 1 : 0);
        EXPECT_EQ(a.edgeFree, flags.find('E') != std::string::npos ? 1 : 0);
        EXPECT_EQ(a.weighted, flags.find('W') != std::string::npos ? 1 : 0);
        EXPECT_EQ(a.westFree, 0);
        EXPECT_EQ(a.eastFree, 0);
        const u16 data[5] = {a.data1, a.data2, a.data3, a.data4, a.data5};
        for (int k = 0; k < 5; ++k) {
            std::string rule = k < static_cast<int>(g.data.size()) ? g.data[k] : "";
            if (rule == "*") {
                // The delay is 50 plus 5 times 0 to 19, so 145 is the largest. The bound is needed
                // too: an unwritten word, 0xAAAA or 43690, passes the multiple-of-5 check but
                // fails the limit.
                EXPECT_EQ((data[k] - 50) % 5, 0) << "d" << k + 1;
                EXPECT_LE(data[k], 145) << "d" << k + 1;
                continue;
            }
            EXPECT_EQ(data[k], WordOf(rule, X, Y)) << "d" << k + 1;
        }
        EXPECT_EQ(a.dead, 0);
        EXPECT_EQ(a.fallTime, 0);
        EXPECT_EQ(a.hurtCooldown, 0);
        EXPECT_EQ(a.tick, g.tick);
        bool isBarrel = g.tick == ActBarrel;
        EXPECT_EQ(numBarrels, static_cast<u16>(barrels + (isBarrel ? 1 : 0)));
    }
}

TEST_F(ActorTypesTest, RefusedSlotsAndTypesTouchNothing) {
    numBarrels = 0;
    // Type 31 is a barrel, so a refusal that came after counting would show in numBarrels. Slot
    // 409 is the last one accepted.
    EXPECT_EQ(NewActorAtIndex(410, 31, 1, 1), 0);
    EXPECT_EQ(NewActorAtIndex(65535, 31, 1, 1), 0);
    EXPECT_EQ(numBarrels, 0);
    EXPECT_EQ(NewActorAtIndex(409, 31, 1, 1), 1);
    EXPECT_EQ(numBarrels, 1);
    // Slot 0 is valid, so the refusal comes from the type: 266 is one past the highest number in
    // the table.
    EXPECT_EQ(NewActorAtIndex(0, 266, 1, 1), 0);
}

TEST_F(ActorTypesTest, LevelWideEffectsOfBuilding) {
    // The empty barrel and the barrel that does not fall still count.
    NewActorAtIndex(0, 0, 5, 5);
    NewActorAtIndex(1, 116, 5, 5);
    NewActorAtIndex(2, 29, 5, 5);
    EXPECT_EQ(numBarrels, 3);
    EXPECT_EQ(actors[0].data1, 0);
    EXPECT_EQ(actors[1].weighted, 0);

    // Eye plants count up to 15; the sixteenth is built all the same.
    for (u16 i = 0; i < 16; ++i) ASSERT_EQ(NewActorAtIndex(static_cast<u16>(10 + i), 95, i, 5), 1);
    EXPECT_EQ(numEyePlants, 15);
    // The sixteenth plant went into slot 10 + 15 = 25; its sprite proves it was built although the
    // count stopped.
    EXPECT_EQ(actors[25].sprite, 95);
    NewActorAtIndex(30, 96, 5, 5);  // the other eye plant type does not count
    EXPECT_EQ(numEyePlants, 15);

    EXPECT_EQ(arePlatformsActive, 1);
    NewActorAtIndex(40, 59, 5, 5);
    EXPECT_EQ(arePlatformsActive, 0);
    // Set to a non-zero value first, so that the reset by type 62 can be seen.
    mysteryWallTime = 4;
    NewActorAtIndex(41, 62, 5, 5);
    EXPECT_EQ(mysteryWallTime, 0);
    EXPECT_EQ(areLightsActive, 1);
    NewActorAtIndex(42, 121, 5, 5);  // the other switches change nothing
    NewActorAtIndex(43, 61, 5, 5);
    EXPECT_EQ(areLightsActive, 1);
    EXPECT_EQ(hasLightSwitch, 0);
    EXPECT_EQ(arePlatformsActive, 0);
    NewActorAtIndex(44, 120, 5, 5);
    EXPECT_EQ(areLightsActive, 0);
    EXPECT_EQ(hasLightSwitch, 1);
}

TEST_F(ActorTypesTest, WormCratesTakeConsecutiveGameRandSteps) {
    // GameRand also adds scrollY and playerX, which are expected to be 0 here, so the position
    // part of the sum is 7 + 20 = 27.
    scrollX = 7;
    playerY = 20;
    randStepCount = 0;
    NewActorAtIndex(0, 130, 3, 3);
    NewActorAtIndex(1, 130, 3, 3);
    EXPECT_EQ(randStepCount, 2);
    // Steps 1 and 2: randtable 12 and 17, plus the step and scrollX + playerY.
    EXPECT_EQ(actors[0].data5, 50 + 5 * ((12 + 1 + 27) % 20));
    // The first crate gets (12 + 1 + 27) % 20 = 0, a delay of 50; the second gets (17 + 2 + 27) %
    // 20 = 6, a delay of 80. An extra GameRand call during building would shift both.
    EXPECT_EQ(actors[1].data5, 50 + 5 * ((17 + 2 + 27) % 20));
}

}  // namespace

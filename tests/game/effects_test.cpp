// The effect pools on small maps: creation rules and full pools, the shard
// arc and bounce, spawners under ceilings, explosions with their hit test
// and flash, decorations, and breaking barrels.
#include "game/gameplay/effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/level.h"
#include "game/engine/random.h"
#include "game/engine/status_bar.h"
#include "game/episode/episode.h"
#include "game/gameplay/actor_types.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/player.h"
#include "game/gameplay/player_contact.h"
#include "platform/pc/ega.h"
#include "tests/support/gameplay/gameplay_kit.h"

namespace {

constexpr u16 V_FLOOR = 80, V_CEIL = 88;
const std::vector<MapLegendEntry> kLegend = {{'_', V_FLOOR, TILE_BLOCK_SOUTH}, {'^', V_CEIL, TILE_BLOCK_NORTH}};

// A 64-wide map of `rows` empty rows with the given cells.
std::vector<std::string> EmptyRows(int rows) { return std::vector<std::string>(rows, std::string(64, '.')); }

int Count(const std::vector<u16>& v, u16 n) { return static_cast<int>(std::count(v.begin(), v.end(), n)); }

// Sprites: 1 (a 1 x 1 shard), 26 (the explosion, 2 x 2), 23 and 98 (its
// decorations), 21 (sparks), 27 (a raindrop), 99 (the ice sparkle), 32 (a
// content actor, 2 x 2), 33 (2 x 0), 86, 185 (barrel shards, four frames),
// 246 (the bonus bubble).
class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit.ActorSprite(1, 1, 1);
        kit.ActorSprite(21, 1, 1, 6);
        kit.ActorSprite(23, 1, 1, 8);
        kit.ActorSprite(26, 2, 2, 4);
        kit.ActorSprite(27, 1, 1, 4);
        kit.ActorSprite(32, 2, 2);
        kit.ActorSprite(33, 2, 0);  // a box two rows high and no columns wide
        kit.ActorSprite(86, 2, 2);
        kit.ActorSprite(98, 1, 1, 6);
        kit.ActorSprite(99, 1, 1, 5);
        kit.ActorSprite(185, 1, 1, 4);
        kit.ActorSprite(246, 2, 2);
        kit.InstallSprites();
        kit.Map(EmptyRows(20), kLegend, 64);
    }
    GameplayKit kit;
};

TEST_F(EffectsTest, FullExplosionPoolIsSilent) {
    for (u16 i = 0; i < MAX_EXPLOSIONS; ++i) NewExplosion(static_cast<u16>(i * 3), 5);
    EXPECT_EQ(Count(kit.sounds(), 10), 7);
    NewExplosion(50, 5);
    EXPECT_EQ(Count(kit.sounds(), 10), 7);
    for (const Explosion& e : explosions) EXPECT_NE(e.x, 50);
    EXPECT_EQ(explosions[6].y, 7);  // the given row + 2
}

TEST_F(EffectsTest, FullShardPoolStillAdvancesXmode) {
    for (u16 i = 0; i < MAX_SHARDS; ++i) NewShard(1, 0, i, 5);
    EXPECT_EQ(shards[0].xMode, 1);
    EXPECT_EQ(shards[4].xMode, 0);
    EXPECT_EQ(xmode, 16 % 5);
    // Seven calls into the full pool: each one still advances xmode.
    for (int i = 1; i <= 7; ++i) {
        NewShard(1, 0, 60, 5);  // nothing is created
        EXPECT_EQ(xmode, (16 + i) % 5) << "call " << i;
    }
    for (const Shard& s : shards) EXPECT_NE(s.x, 60);
    shards[3].age = 0;
    NewShard(1, 2, 61, 5);
    EXPECT_EQ(shards[3].x, 61);
    EXPECT_EQ(shards[3].xMode, 24 % 5);
    EXPECT_EQ(shards[3].frame, 2);
    EXPECT_EQ(shards[3].age, 1);
    EXPECT_EQ(shards[3].bounced, 0);
}

TEST_F(EffectsTest, ShardArcsFallsBouncesOnceAndFallsThrough) {
    auto rows = EmptyRows(20);
    rows[10] = std::string(64, '_');
    kit.Map(rows, kLegend, 64);
    xmode = 1;  // the shard gets xMode 2: no sideways motion
    NewShard(1, 0, 5, 9);
    std::vector<u16> modes;
    std::vector<u16> sounds;
    std::vector<u16> ys;
    for (int frame = 0; frame < 45 && shards[0].age != 0; ++frame) {
        kit.ClearTraces();
        MoveShards();
        for (const DrawCall& d : kit.draws()) {
            ys.push_back(d.y);
            modes.push_back(d.mode);
        }
        for (u16 s : kit.sounds()) sounds.push_back(s);
    }
    // Up 9 rows over five frames, two frames still, down until the floor
    // under it, a bounce (sound 46) that restarts the arc at age 4, then a
    // fall through the floor, 2 rows a frame, until it leaves the screen
    // after age 16.
    const std::vector<u16> expected = {7, 5, 3, 1, 0, 0, 0, 1, 3, 5, 7, 9, 7,
                                       5, 4, 4, 4, 5, 7, 9, 11, 13, 15, 17, 19, 21};
    EXPECT_EQ(ys, expected);
    EXPECT_EQ(sounds, std::vector<u16>{46});
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes[0], DRAW_MODE_WHITE);
    for (std::size_t i = 1; i < modes.size(); ++i) EXPECT_EQ(modes[i], DRAW_MODE_FLIPPED) << i;
    EXPECT_EQ(shards[0].age, 0);
    EXPECT_EQ(shards[0].bounced, 1);
}

TEST_F(EffectsTest, ShardOverAFloorAtItsApexHopsSilently) {
    auto rows = EmptyRows(20);
    rows[16] = std::string(64, '_');
    rows[7][5] = '_';  // one row under the top of its arc
    kit.Map(rows, kLegend, 64);
    xmode = 1;
    NewShard(1, 0, 5, 15);
    std::vector<u16> ys;
    for (int frame = 0; frame < 10; ++frame) {
        MoveShards();
        ys.push_back(shards[0].y);
    }
    // Age 8 finds the floor at row 7: it stays at row 6 and rises again;
    // the first real bounce comes at the floor cell (the same one) later.
    EXPECT_EQ(ys, (std::vector<u16>{13, 11, 9, 7, 6, 6, 6, 6, 4, 3}));
    EXPECT_EQ(Count(kit.sounds(), 46), 0);
}

// A falling shard that finds the floor one row under it bounces from its
// own row to two rows up; one that finds it two rows under it bounces to one
// row above its row. Both arcs then start again at age 4.
TEST_F(EffectsTest, ShardBouncesOffAFloorOneOrTwoRowsUnderIt) {
    struct Case {
        const char* name;
        u16 startY;
        std::vector<u16> ys;
    };
    const Case cases[] = {
        {"the floor one row under it", 15, {13, 11, 9, 7, 6, 6, 6, 7, 9, 11, 13, 15, 13, 11, 10, 10, 10, 11, 13}},
        {"the floor two rows under it", 14, {12, 10, 8, 6, 5, 5, 5, 6, 8, 10, 12, 14, 13, 11, 10, 10, 10, 11, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearEffectPools();
        kit.ClearTraces();
        auto rows = EmptyRows(20);
        rows[16] = std::string(64, '_');
        kit.Map(rows, kLegend, 64);
        xmode = 1;  // xMode 2: no sideways motion
        NewShard(1, 0, 5, c.startY);
        std::vector<u16> ys;
        for (std::size_t frame = 0; frame < c.ys.size(); ++frame) {
            MoveShards();
            ys.push_back(shards[0].y);
        }
        EXPECT_EQ(ys, c.ys);
        EXPECT_EQ(kit.sounds(), std::vector<u16>{46});
        EXPECT_EQ(shards[0].bounced, 1);
    }
}

// The sideways step is tested one row below the shard: a wall there stops
// it, a wall in its own row does not.
TEST_F(EffectsTest, ShardSidewaysTestIsOneRowBelow) {
    struct Case {
        u16 wallY, xAfter;
    };
    for (Case k : {Case{11, 10}, Case{10, 12}}) {
        ClearEffectPools();
        kit.Map(EmptyRows(20), {{'|', 96, TILE_BLOCK_EAST}}, 64);
        SetMapTile(96, 11, k.wallY);
        xmode = 2;  // xMode 3: east 2
        NewShard(1, 0, 10, 10);
        MoveShards();
        EXPECT_EQ(shards[0].x, k.xAfter) << "wall in row " << k.wallY;
    }
}

TEST_F(EffectsTest, SpawnerWithoutACeilingReleasesNineteenRowsUp) {
    NewSpawner(32, 10, 40);
    scrollY = 15;
    std::vector<u16> ys, modes;
    for (int frame = 0; frame < 11; ++frame) {
        kit.ClearTraces();
        MoveSpawners();
        ASSERT_EQ(kit.draws().size(), 1u) << frame;
        ys.push_back(kit.draws()[0].y);
        modes.push_back(kit.draws()[0].mode);
        if (frame < 10) {
            EXPECT_EQ(numActors, 0);
        }
    }
    EXPECT_EQ(ys, (std::vector<u16>{38, 36, 34, 32, 30, 28, 26, 24, 23, 22, 21}));
    for (u16 m : modes) EXPECT_EQ(m, DRAW_MODE_FLIPPED);
    EXPECT_EQ(spawners[0].actorType, 0);
    ASSERT_EQ(numActors, 1);
    EXPECT_EQ(actors[0].sprite, 32);
    EXPECT_EQ(actors[0].x, 10);
    EXPECT_EQ(actors[0].y, 21);
}

struct CeilingCase {
    const char* name;
    u16 startY;
    int frames;
    u16 releaseY;
};

TEST_F(EffectsTest, SpawnerStopsUnderACeiling) {
    const CeilingCase cases[] = {
        {"right under it", 5, 1, 5},
        {"one row lower", 6, 1, 5},
        {"mid-rise, even", 14, 5, 5},
        {"mid-rise, odd", 15, 6, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActorGlobals();
        ClearEffectPools();
        auto rows = EmptyRows(40);
        rows[3] = std::string(64, '^');
        kit.Map(rows, kLegend, 64);
        NewSpawner(32, 10, c.startY);
        int frames = 0;
        std::vector<DrawCall> last;
        while (spawners[0].actorType != 0 && frames < 20) {
            kit.ClearTraces();
            MoveSpawners();
            last = kit.draws();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        ASSERT_EQ(numActors, 1);
        EXPECT_EQ(actors[0].y, c.releaseY);
        ASSERT_EQ(last.size(), 1u);
        EXPECT_EQ(last[0], (DrawCall{32, 0, 10, c.releaseY, DRAW_MODE_NORMAL}));
    }
}

TEST_F(EffectsTest, SpawnerIsFreedWhenTheActorTableIsFull) {
    numActors = MAX_ACTORS;
    NewSpawner(32, 10, 30);
    for (int frame = 0; frame < 11; ++frame) MoveSpawners();
    EXPECT_EQ(spawners[0].actorType, 0);
    EXPECT_EQ(numActors, MAX_ACTORS);
    EXPECT_EQ(kit.DrawsOf(32).size(), 11u);  // the release is still drawn
}

TEST_F(EffectsTest, SpawnedParachuteBallIsForcedActive) {
    NewSpawner(86, 10, 30);
    for (int frame = 0; frame < 11; ++frame) MoveSpawners();
    ASSERT_EQ(numActors, 1);
    EXPECT_EQ(actors[0].forceActive, 1);
}

TEST_F(EffectsTest, SpawnerOfTypeZeroTakesNoSlot) {
    NewSpawner(0, 10, 30);
    NewSpawner(32, 11, 30);
    EXPECT_EQ(spawners[0].actorType, 32);
    EXPECT_EQ(spawners[0].x, 11);
}

TEST_F(EffectsTest, ExplosionRunsEightFramesAndLeavesItsDecorations) {
    NewExplosion(10, 8);
    std::vector<u16> frames;
    for (int f = 0; f < 8; ++f) {
        ASSERT_NE(explosions[0].age, 0) << f;
        kit.ClearTraces();
        DrawExplosions();
        auto d = kit.DrawsOf(26);
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0].x, 10);
        EXPECT_EQ(d[0].y, 10);
        EXPECT_EQ(d[0].mode, DRAW_MODE_NORMAL);
        frames.push_back(d[0].frame);
        if (f == 0) {
            EXPECT_EQ(decorations[0].sprite, 23);
            EXPECT_EQ(decorations[0].x, 12);
            EXPECT_EQ(decorations[0].y, 8);
            EXPECT_EQ(decorations[0].numFrames, 8);
            EXPECT_EQ(decorations[0].numTimes, 1);
            EXPECT_EQ(decorations[0].dir, 0);
        }
    }
    EXPECT_EQ(frames, (std::vector<u16>{0, 1, 2, 3, 0, 1, 2, 3}));
    EXPECT_EQ(explosions[0].age, 0);
    EXPECT_EQ(decorations[1].alive, 1);
    EXPECT_EQ(decorations[1].sprite, 98);
    EXPECT_EQ(decorations[1].x, 11);
    EXPECT_EQ(decorations[1].y, 9);
    EXPECT_EQ(decorations[1].dir, 1);
    EXPECT_EQ(decorations[1].numFrames, 6);
    EXPECT_EQ(decorations[1].numTimes, 1);
    kit.ClearTraces();
    DrawExplosions();
    EXPECT_TRUE(kit.DrawsOf(26).empty());
}

TEST_F(EffectsTest, ExplosionFlashFollowsTheEpisode) {
    paletteAnimationNum = 6;
    ega_set_palette_register(5, 0x05);
    NewExplosion(10, 8);
    std::vector<u8> seen;
    for (int f = 0; f < 8; ++f) {
        DrawExplosions();
        seen.push_back(ega_get_palette_register(5));
    }
    if constexpr (episode::settings.explosionPaletteFlash) {
        EXPECT_EQ(seen, (std::vector<u8>{0x17, 0x16, 0x17, 0x00, 0x16, 0x17, 0x16, 0x00}));
    } else {
        EXPECT_EQ(seen, std::vector<u8>(8, 0x05));
    }
    paletteAnimationNum = 5;
    ega_set_palette_register(5, 0x05);
    NewExplosion(10, 8);
    DrawExplosions();
    EXPECT_EQ(ega_get_palette_register(5), 0x05);
}

// On each of its eight frames an explosion that touches a live player hurts
// it; a dead player is spared, touching or not.
TEST_F(EffectsTest, ExplosionHurtsALivePlayerAndSparesADeadOne) {
    struct Case {
        const char* name;
        u16 deadTime;
        bool touching;
        int hurts;
    };
    const Case cases[] = {
        {"alive, touching", 0, true, 8},
        {"alive, not touching", 0, false, 0},
        {"dead, touching", 1, true, 0},
    };
    isTouchingPlayerAnswer = AnswerTouch;
    hurtPlayerTrace = CountHurt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearEffectPools();
        ClearSeamRecorders();
        touchAnswer = c.touching;
        playerDeadTime = c.deadTime;
        playerHealth = 5;
        playerHurtCooldown = 0;
        NewExplosion(10, 8);
        for (int f = 0; f < 8; ++f) DrawExplosions();
        EXPECT_EQ(explosions[0].age, 0);
        EXPECT_EQ(hurts, c.hurts);
        if (c.deadTime == 0) {
            ASSERT_EQ(touchTests.size(), 8u);
            for (u16 f = 0; f < 8; ++f)
                EXPECT_EQ(touchTests[f], (std::array<u16, 4>{26, static_cast<u16>(f % 4), 10, 10})) << f;
        }
    }
    playerDeadTime = 0;
    isTouchingPlayerAnswer = nullptr;
    hurtPlayerTrace = nullptr;
}

struct NearCase {
    const char* name;
    u16 ex, ey;  // NewExplosion's arguments (the explosion stands at ey + 2)
    u16 sprite, x, y;
    u16 expected;
};

TEST_F(EffectsTest, IsNearExplosionBoxes) {
    // The explosion box is 2 x 2: columns ex .. ex+1, rows ey+1 .. ey+2.
    const NearCase cases[] = {
        {"same box", 10, 8, 32, 10, 10, 1},
        {"touching from the west", 10, 8, 32, 9, 10, 1},
        {"just west", 10, 8, 32, 8, 10, 0},
        {"touching from the east", 10, 8, 32, 11, 10, 1},
        {"just east", 10, 8, 32, 12, 10, 0},
        {"just above", 10, 8, 32, 10, 8, 0},
        {"top row touches its bottom row", 10, 8, 32, 10, 11, 1},
        {"just below", 10, 8, 32, 10, 12, 0},
        {"zero-size box at the explosion's x", 10, 8, 5, 10, 10, 0},
        {"zero-width box at the explosion's x", 10, 8, 33, 10, 10, 1},
        {"zero-width box just west of it", 10, 8, 33, 9, 10, 0},
        {"zero-width box inside it", 10, 8, 33, 11, 10, 1},
        {"zero-width box just east of it", 10, 8, 33, 12, 10, 0},
        {"wrapped west of column 0 hits column 0", 65535, 8, 32, 0, 10, 1},
        {"wrapped reaches column 0 only", 65535, 8, 32, 1, 10, 0},
        {"wrapped two west misses nothing at 0 with width", 65534, 8, 32, 0, 10, 1},
        {"wrapped, zero-width box at 0", 65534, 8, 5, 0, 10, 0},
    };
    for (const auto& c : cases) {
        ClearEffectPools();
        NewExplosion(c.ex, c.ey);
        EXPECT_EQ(IsNearExplosion(c.sprite, 0, c.x, c.y), c.expected) << c.name;
    }
    ClearEffectPools();
    EXPECT_EQ(IsNearExplosion(32, 0, 10, 10), 0);
}

TEST_F(EffectsTest, DecorationRunsNumTimesOrUntilItLeavesTheScreen) {
    NewDecoration(21, 6, 10, 10, 0, 2);
    int draws = 0;
    for (int f = 0; f < 20 && decorations[0].alive; ++f) {
        kit.ClearTraces();
        MoveDecorations();
        draws += static_cast<int>(kit.draws().size());
    }
    EXPECT_EQ(draws, 12);
    EXPECT_EQ(decorations[0].alive, 0);

    kit.ClearTraces();
    NewDecoration(21, 6, 30, 10, 3, 0);  // eastwards, repeating
    for (int f = 0; f < 20 && decorations[0].alive; ++f) MoveDecorations();
    auto d = kit.DrawsOf(21);
    ASSERT_EQ(d.size(), 8u);  // columns 30 .. 37
    EXPECT_EQ(d.back().x, 37);
    EXPECT_EQ(d.back().frame, 1);  // frame 7 of a 6-frame run
    EXPECT_EQ(decorations[0].alive, 0);
}

// The ice sparkle is drawn in front, every other decoration in normal mode;
// a raindrop steps one column west and rand() mod 3 rows down besides its
// own direction.
TEST_F(EffectsTest, DecorationModesAndTheRaindropDrift) {
    struct Case {
        const char* name;
        u16 sprite, dir;
        std::vector<u16> rands;
        std::vector<std::array<u16, 2>> places;  // x, y drawn, frame by frame
        u16 mode;
    };
    const Case cases[] = {
        {"ice sparkle", 99, 0, {}, {{10, 5}, {10, 5}, {10, 5}}, DRAW_MODE_IN_FRONT},
        {"spark", 21, 4, {}, {{10, 5}, {11, 6}, {12, 7}}, DRAW_MODE_NORMAL},
        {"raindrop standing", 27, 0, {5, 3, 7, 2}, {{10, 5}, {9, 7}, {8, 7}, {7, 8}}, DRAW_MODE_NORMAL},
        {"raindrop falling south-west", 27, 6, {4, 30}, {{10, 5}, {8, 7}, {6, 8}}, DRAW_MODE_NORMAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearEffectPools();
        kit.ClearTraces();
        ScriptRand(c.rands, 0);
        NewDecoration(c.sprite, 9, 10, 5, c.dir, 0);
        for (std::size_t f = 0; f < c.places.size(); ++f) MoveDecorations();
        std::vector<DrawCall> expected;
        for (std::size_t f = 0; f < c.places.size(); ++f)
            expected.push_back({c.sprite, static_cast<u16>(f), c.places[f][0], c.places[f][1], c.mode});
        EXPECT_EQ(kit.draws(), expected);
        EXPECT_EQ(randAt, c.sprite == 27 ? c.places.size() : 0u) << "one rand() a frame for a raindrop only";
    }
    rand15Script = nullptr;
}

TEST_F(EffectsTest, PounceBurstIsSixSparks) {
    NewPounceDecoration(20, 10);
    struct Spark {
        u16 x, y, dir;
    };
    const Spark expected[] = {{21, 10, 6}, {23, 10, 4}, {24, 8, 3}, {23, 6, 2}, {21, 6, 8}, {20, 8, 7}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(decorations[k].alive, 1);
        EXPECT_EQ(decorations[k].sprite, 21);
        EXPECT_EQ(decorations[k].numFrames, 6);
        EXPECT_EQ(decorations[k].numTimes, 2);
        EXPECT_EQ(decorations[k].x, expected[k].x) << k;
        EXPECT_EQ(decorations[k].y, expected[k].y) << k;
        EXPECT_EQ(decorations[k].dir, expected[k].dir) << k;
    }
    EXPECT_EQ(decorations[6].alive, 0);
}

TEST_F(EffectsTest, DestroyBarrelBreaksItIntoShardsAndItsContent) {
    numBarrels = 0;
    ASSERT_EQ(NewActorAtIndex(0, 31, 20, 12), 1);  // content type 32
    ASSERT_EQ(NewActorAtIndex(1, 29, 30, 12), 1);  // a basket: content 28
    numActors = 2;
    randStepCount = 0;  // next GameRand: step 1, 12 + 1 = 13, odd
    DestroyBarrel(0);
    EXPECT_EQ(actors[0].dead, 1);
    struct Piece {
        u16 frame, x, y, xMode;
    };
    const Piece pieces[] = {{0, 19, 12, 1}, {1, 21, 11, 2}, {2, 23, 12, 3}, {3, 22, 14, 4}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(shards[k].sprite, 185);
        EXPECT_EQ(shards[k].frame, pieces[k].frame);
        EXPECT_EQ(shards[k].x, pieces[k].x);
        EXPECT_EQ(shards[k].y, pieces[k].y);
        EXPECT_EQ(shards[k].xMode, pieces[k].xMode);
    }
    EXPECT_EQ(spawners[0].actorType, 32);
    EXPECT_EQ(spawners[0].x, 21);
    EXPECT_EQ(spawners[0].y, 12);
    EXPECT_EQ(kit.sounds(), std::vector<u16>{12});
    EXPECT_EQ(numBarrels, 1);
    EXPECT_EQ(numActors, 2);  // no bonus yet

    // The last one: step 4 gives 99 + 4 plus playerX + playerY = 158, even.
    randStepCount = 3;
    playerX = 40;
    playerY = 15;
    kit.ClearTraces();
    DestroyBarrel(1);
    EXPECT_EQ(kit.sounds(), std::vector<u16>{61});
    EXPECT_EQ(shards[4].sprite, 30);
    EXPECT_EQ(spawners[1].actorType, 28);
    EXPECT_EQ(numBarrels, 0);
    // The bonus bubble takes the first dead slot: the first barrel's.
    EXPECT_EQ(actors[0].dead, 0);
    EXPECT_EQ(actors[0].sprite, 246);
    EXPECT_EQ(actors[0].x, 39);
    EXPECT_EQ(actors[0].y, 10);
}

TEST_F(EffectsTest, DestroyBarrelOfAnEmptyBarrelOrPastTheTable) {
    numBarrels = 5;
    ASSERT_EQ(NewActorAtIndex(0, 0, 20, 12), 1);  // the empty barrel
    numActors = 1;
    DestroyBarrel(0);
    for (const Spawner& sp : spawners) EXPECT_EQ(sp.actorType, 0);
    EXPECT_EQ(numBarrels, 5);
    kit.ClearTraces();
    DestroyBarrel(410);
    DestroyBarrel(65535);
    EXPECT_TRUE(kit.sounds().empty());
    EXPECT_EQ(numBarrels, 5);
    EXPECT_EQ(shards[4].age, 0);
}

TEST_F(EffectsTest, ClearEffectPoolsKeepsXmode) {
    NewDecoration(21, 6, 10, 10, 0, 0);
    NewSpawner(32, 10, 10);
    NewExplosion(10, 10);
    NewShard(1, 0, 10, 10);
    NewShard(1, 0, 10, 10);
    ClearEffectPools();
    for (const Decoration& d : decorations) EXPECT_EQ(d.alive, 0);
    for (const Spawner& s : spawners) EXPECT_EQ(s.actorType, 0);
    for (const Explosion& e : explosions) EXPECT_EQ(e.age, 0);
    for (const Shard& s : shards) EXPECT_EQ(s.age, 0);
    EXPECT_EQ(xmode, 2);
}

}  // namespace

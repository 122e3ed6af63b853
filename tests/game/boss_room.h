// The boss's room for the gameplay tests: walls in columns 0 and 31 from
// row 0 down to the floor on row 34; the view shows rows 17 to 34. The
// boss's body is 4 x 4, so it stands on the floor at row 33.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/level.h"
#include "game/engine/random.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/boss.h"
#include "game/gameplay/player.h"
#include "tests/support/gameplay/gameplay_kit.h"

namespace boss_room {

inline constexpr u16 SPRITE = 102;
inline constexpr u16 V_WALL = 80;
inline constexpr u16 FLOOR = 34, EAST_WALL = 31, VIEW_TOP = 17;
inline constexpr u16 BX = 10, BY = 33;

}  // namespace boss_room

class BossRoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        using namespace boss_room;
        kit.ActorFrame(SPRITE, 0, 4, 4);
        for (u16 f = 1; f <= 5; ++f) kit.ActorFrame(SPRITE, f, 3, 3);
        kit.ActorSprite(97, 1, 1, 6);
        kit.ActorSprite(86, 2, 2, 11);
        kit.ActorSprite(244, 2, 4);
        kit.PlayerFrame(0, 5, 3);
        kit.InstallSprites();
        const std::vector<MapLegendEntry> legend = {
            {'#', V_WALL, TILE_BLOCK_SOUTH | TILE_BLOCK_NORTH | TILE_BLOCK_WEST | TILE_BLOCK_EAST}};
        auto rows = OpenRows(40);
        for (u16 r = 0; r < FLOOR; ++r) rows[r][0] = rows[r][EAST_WALL] = '#';
        rows[FLOOR].replace(0, EAST_WALL + 1, std::string(EAST_WALL + 1, '#'));
        kit.Map(rows, legend, 64);
        scrollY = VIEW_TOP;
        sawBossBubble = 1;  // the tests of the first tick clear it
        Away();
        ScriptRand({});
    }

    // The player east of the room, above it: no contact.
    static void Away() {
        playerX = 50;
        playerY = 5;
    }

    // A boss from the constructor, already seen (so ticked out of view too).
    static u16 Boss(u16 x = boss_room::BX, u16 y = boss_room::BY) {
        const u16 slot = PlaceActor(boss_room::SPRITE, x, y);
        actors[slot].forceActive = 1;
        return slot;
    }

    GameplayKit kit;
};

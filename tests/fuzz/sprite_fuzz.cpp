// Fuzz target: a sprite information table as all three tables (actor,
// player, cartoon) through DrawSprite, DrawPlayer and DrawCartoon at random
// positions, frames and modes, over the generated episode's tiles, inside
// and outside the play window.
//
// Input: the information table, as stored.
#include <cstdint>
#include <cstring>
#include <memory>

#include "game/engine/buffers.h"
#include "game/engine/draw.h"
#include "game/engine/group_files.h"
#include "game/engine/level.h"
#include "game/engine/lowlevel_ega.h"
#include "game/gameplay/player.h"
#include "tests/fuzz/fuzz_kit.h"

namespace {

constexpr int kDraws = 10;
fuzz::EpisodeSprites* sprites;
fuzz::MemoryGroup group;
std::vector<u8> cartoonTiles;
u8 noAttributes[TILE_ATTRIBUTE_DATA_SIZE];

void ResetAll() {
    fuzz::ResetDrawerGlobals();
    tileAttributeData = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartPc();
    sprites = new fuzz::EpisodeSprites();
    cartoonTiles = fuzz::EpisodeEntry("CARTOON.MNI");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ResetAll();
    sprites->Install();
    // Exact-size copies, so a read past a table's end is caught.
    std::unique_ptr<u8[]> tables[3];
    for (auto& table : tables) {
        table.reset(new u8[size == 0 ? 1 : size]);
        if (size != 0) std::memcpy(table.get(), data, size);
    }
    actorInfoData = tables[0].get();
    playerInfoData = tables[1].get();
    cartoonInfoData = tables[2].get();
    actorInfoDataSize = playerInfoDataSize = cartoonInfoDataSize = static_cast<u32>(size);
    tileAttributeData = noAttributes;
    group.InstallOnly("CARTOON.MNI", cartoonTiles.data(), cartoonTiles.size());

    fuzz::Dice dice(data, size);
    mapWidth = 64;
    mapYPower = 6;
    scrollX = dice.Below(30);
    scrollY = dice.Below(30);
    const u16 types = static_cast<u16>(size / 2 + 4);
    for (int d = 0; d < kDraws; ++d) {
        const u16 x = dice.Place(40, 8);
        const u16 y = dice.Place(25, 8);
        const u16 frame = dice.Below(8) == 0 ? dice.Next() : dice.Below(64);
        switch (dice.Below(3)) {
        case 0: DrawSprite(dice.Below(types), frame, x, y, dice.Below(8)); break;
        case 1: DrawPlayer(frame, x, y, dice.Below(8)); break;
        default: DrawCartoon(frame, x, y); break;
        }
    }

    ResetAll();
    return 0;
}

// The buffers of loaded data and the backdrop table.
#include "game/engine/buffers.h"

#include <cstring>

u8* miscData = nullptr;
u8* maskedTileData = nullptr;
u8* soundData1 = nullptr;
u8* soundData2 = nullptr;
u8* soundData3 = nullptr;
u8* playerTileData = nullptr;
u16* mapData = nullptr;
u8* actorTileData[3] = {nullptr, nullptr, nullptr};
u8* actorInfoData = nullptr;
u8* playerInfoData = nullptr;
u8* cartoonInfoData = nullptr;
u8* fontTileData = nullptr;
u8* tileAttributeData = nullptr;

// Zero while the matching buffer is null, so a bounds check such as InfoWord's in draw.cpp refuses
// every read.
u32 soundDataSize[3] = {0, 0, 0};
u32 playerTileDataSize = 0;
u32 actorTileDataSize[3] = {0, 0, 0};
u32 actorInfoDataSize = 0;
u32 playerInfoDataSize = 0;
u32 cartoonInfoDataSize = 0;

// By the header's formula, row 19, column 41 holds 1 * 320 + 1 * 8 = 328, the same as row 1,
// column 1.
u16 backdropTable[BACKDROP_TABLE_ROWS][BACKDROP_TABLE_COLUMNS] = {};

// Set while tileAttributeData is the block allocated here (with an AdLib);
// without one it points into miscData.
static bool ownsTileAttributeData = false;

// The trailing () zeroes the block; a failed new throws, so callers never get null.
u8* AllocateBuffer(u32 size) { return new u8[size == 0 ? 1 : size](); }

void AllocateTileAttributeData() {
    tileAttributeData = AllocateBuffer(TILE_ATTRIBUTE_DATA_SIZE);
    ownsTileAttributeData = true;
}

void ResetBufferGlobals() {
    // tileAttributeData is left out because it may point inside miscData, and mapData because its
    // element type differs.
    u8** const buffers[] = {&miscData, &maskedTileData, &soundData1, &soundData2, &soundData3,
                            &playerTileData, &actorTileData[0], &actorTileData[1], &actorTileData[2],
                            &actorInfoData, &playerInfoData, &cartoonInfoData, &fontTileData};
    // Only a pointer that new[] returned may be deleted; without the flag, the bytes go with
    // miscData below.
    if (ownsTileAttributeData) delete[] tileAttributeData;
    tileAttributeData = nullptr;
    ownsTileAttributeData = false;
    // delete[] accepts null, so a reset before start-up or a second one is harmless.
    for (u8** buffer : buffers) {
        delete[] *buffer;
        *buffer = nullptr;
    }
    delete[] mapData;
    mapData = nullptr;
    for (u32& size : soundDataSize) size = 0;
    for (u32& size : actorTileDataSize) size = 0;
    playerTileDataSize = actorInfoDataSize = playerInfoDataSize = cartoonInfoDataSize = 0;
    std::memset(backdropTable, 0, sizeof backdropTable);
}

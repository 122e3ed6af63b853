// Start-up and the orderly exit.
#include "game/engine/startup.h"

// Defines the shared data pointers and the sizes kept for some of them. All start null or zero, so
// they must be set before use; StartMenuMusic, for one, loads into maskedTileData.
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

u32 soundDataSize[3] = {0, 0, 0};
u32 playerTileDataSize = 0;
u32 actorTileDataSize[3] = {0, 0, 0};
u32 actorInfoDataSize = 0;
u32 playerInfoDataSize = 0;
u32 cartoonInfoDataSize = 0;

// The buffers of loaded data and the backdrop table: allocated and filled
// once by start-up (game/session/startup.h), read by every service that
// draws, plays or moves something. Game thread.
#pragma once

#include "platform/pc/types.h"

// Buffers (null until start-up allocates them). The sizes are the bytes
// allocated, so readers can refuse data that would run past the buffer.
extern u8* miscData;                 // 35000: picture cache, demo, level music at +5000
extern u8* maskedTileData;           // 40000: masked map tiles; also the menu music
extern u8* soundData1;               // the three sound banks
extern u8* soundData2;
extern u8* soundData3;
extern u8* playerTileData;           // "PLAYERS.MNI"
extern u16* mapData;                 // 65535 bytes of u16 cells; cartoons outside a level
extern u8* actorTileData[3];         // the three blocks of "ACTORS.MNI"
extern u8* actorInfoData;            // "ACTRINFO.MNI"
extern u8* playerInfoData;           // "PLYRINFO.MNI"
extern u8* cartoonInfoData;          // "CARTINFO.MNI"
extern u8* fontTileData;             // 4000: 100 masked glyphs
extern u8* tileAttributeData;        // 7000, or miscData + 5000 without an AdLib

extern u32 soundDataSize[3];
extern u32 playerTileDataSize;
extern u32 actorTileDataSize[3];
extern u32 actorInfoDataSize;
extern u32 playerInfoDataSize;
extern u32 cartoonInfoDataSize;

inline constexpr u32 MISC_DATA_SIZE = 35000;
inline constexpr u32 MASKED_TILE_DATA_SIZE = 40000;
inline constexpr u32 MAP_DATA_SIZE = 65535;
inline constexpr u32 FONT_TILE_DATA_SIZE = 4000;
inline constexpr u32 TILE_ATTRIBUTE_DATA_SIZE = 7000;

// Byte offset of backdrop tile (c mod 40, r mod 18) in the backdrop area of
// video memory: (r mod 18) * 320 + (c mod 40) * 8.
inline constexpr int BACKDROP_TABLE_ROWS = 36;
inline constexpr int BACKDROP_TABLE_COLUMNS = 80;
extern u16 backdropTable[BACKDROP_TABLE_ROWS][BACKDROP_TABLE_COLUMNS];

// A zero-filled buffer of `size` bytes (at least one), so a short entry
// leaves zeros rather than garbage. Freed by ResetBufferGlobals.
u8* AllocateBuffer(u32 size);
// tileAttributeData as a block of its own (with an AdLib; without one it
// points into miscData and is not freed with the others).
void AllocateTileAttributeData();

// Frees every buffer and puts every global of this module back to its
// program-start value (tests).
void ResetBufferGlobals();

// Start-up and the orderly exit, and the buffers that start-up allocates once
// and never frees. Every other module reaches the loaded data through these.
#pragma once

#include <atomic>

#include "game/episode/episode.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/types.h"

// Buffers (null until Startup allocates them). The sizes are the bytes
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

// The keyboard vector found at start-up (stored with delivery masked);
// ExitClean puts it back. The keyboard service chains to it in developer
// mode, on the main thread, hence atomic.
extern std::atomic<interrupt_handler> savedInt9;

// Free memory as coreleft reports it before and after loading (the memory box).
extern u32 totalMemFreeBefore;
extern u32 totalMemFreeAfter;

// Free memory the start-up check demands, with and without an AdLib (the
// separate 7000-byte tile-attribute block).
inline constexpr u32 MEMORY_NEEDED_ADLIB = 390791;
inline constexpr u32 MEMORY_NEEDED_NO_ADLIB = 383791;

// The level-start save that the exit removes (in the save folder) and the
// text screen it shows.
inline constexpr const char* LEVEL_START_SAVE_NAME = episode::settings.levelStartSaveName;
inline constexpr const char* EXIT_TEXT_SCREEN_NAME = episode::settings.exitTextScreenName;

// The game's start-up, first thing of its entry (game thread): video mode,
// timer service and OPL2 detection, the video and memory checks (each ends
// the process with status 0 when it fails), the keyboard handler, every
// buffer above allocated and loaded, the tiles uploaded to video memory, the
// configuration read, the pre-title picture and the credits box.
void Startup();

// The orderly exit: saves the configuration, puts back the keyboard vector,
// fades out, silences the speaker, stops the timer service, removes the
// level-start save, shows the exit text screen and ends the process with
// status 0 through the host. Game thread; never returns.
[[noreturn]] void ExitClean();

// Copies the 4000-byte text screen entry `name` into the text-mode buffer and
// moves the console cursor below it (22 line feeds on standard output).
void DrawFullscreenText(const char* name);

// Frees the buffers and puts every global of this module back to its
// program-start value (tests).
void ResetStartupGlobals();

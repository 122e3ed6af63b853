// Level loading: reads a map entry of the level list, places the player,
// the world objects and the actors, resets the per-level state, loads the
// backdrop and its shifted copies when it changes, shows the level intro,
// writes the level-start save and starts the music. Game thread only.
//
// Map entry (u16 words, little-endian): flags, width (32 ... 2048), n (the
// object list's length in words), n words of (code, x, y) triples, then
// the cells row after row.
#pragma once

#include "platform/pc/types.h"

inline constexpr u16 LEVEL_COUNT = 30;
// Object codes of the object list.
inline constexpr u16 OBJECT_PLAYER_START = 0;
inline constexpr u16 OBJECT_PLATFORM = 1;
inline constexpr u16 OBJECT_FIRST_FOUNTAIN = 2;   // 2-5
inline constexpr u16 OBJECT_LAST_FOUNTAIN = 5;
inline constexpr u16 OBJECT_FIRST_LIGHT = 6;      // 6-8: side code - 6
inline constexpr u16 OBJECT_LAST_LIGHT = 8;
inline constexpr u16 OBJECT_FIRST_ACTOR = 31;     // actor type code - 31
// The level intro's map indexes (bit n for map index n; 0 has its own rule).
inline constexpr u32 LEVEL_INTRO_MASK = 0x33332;

// Loads and starts map index `level` (0-29; another index loads nothing
// and logs it). A width other than the seven runs an empty 64-wide level.
void InitializeLevel(u16 level);

// The loading part of InitializeLevel, run between its fades: the flags,
// the per-level state, the backdrop (uploaded only when it changes), the
// objects and the cells. Draws no screen, writes no save, starts no music.
void LoadLevel(u16 level);

// Program-start values of this module's globals, the remembered backdrop
// included (tests).
void ResetLevelLoadGlobals();

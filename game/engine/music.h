// AdLib music: OPL2 detection, the music buffers, loading a song from the
// group files (which switches the timer to the music rate for good) and
// starting and stopping its playback by the timer service.
//
// Game thread. Every OPL2 register pair and every change of the playback
// cursor is made with interrupt delivery masked, so the timer service never
// sees half of one.
#pragma once

#include "platform/pc/types.h"

// One record of a song, as stored (little-endian): register for port 0x388,
// value for port 0x389, then the music ticks until the next record.
struct MusicEvent {
    u8 reg;
    u8 value;
    u16 delay;
};
static_assert(sizeof(MusicEvent) == 4);

inline constexpr u16 MUSIC_COUNT = 19;
inline constexpr u16 MUSIC_MENU = 18;
inline constexpr u16 MUSIC_BOSS = 2;
inline constexpr u16 MUSIC_ENDING = 8;

// Where the level music lives in miscData, and the room of each music buffer
// (counting the 2-byte length word in front of the records).
inline constexpr u32 LEVEL_MUSIC_OFFSET = 5000;
inline constexpr u32 LEVEL_MUSIC_ROOM = 30000;
inline constexpr u32 MENU_MUSIC_ROOM = 40000;

// Group entry names by music number.
extern const char* const musicNames[MUSIC_COUNT];
// The music buffer loaded last (u16 byte length, then the records); null
// before the first load.
extern u8* activeMusic;
// The configuration's music switch.
extern u16 isMusicEnabled;

// 1 when an OPL2 answers the timer test (its registers are then cleared), else 0.
u16 DetectAdLib();
// Loads song `music` into `buffer` and switches the timer to the music rate.
// Playback is stopped first; a song longer than the buffer's room is cut to
// whole records. Returns the buffer.
u8* LoadMusicData(u16 music, u8* buffer);
// With an OPL2: load into the level buffer (miscData + 5000) or the menu
// buffer (maskedTileData), make it activeMusic and, when music is enabled, start it.
void StartGameMusic(u16 music);
void StartMenuMusic(u16 music);
// Starts the song in `buffer` from its first record (only while the music rate is on).
void StartAdLibPlayback(u8* buffer);
// With an OPL2 detected: StopAdLibPlayback.
void StopMusic();
// Releases every note (while the music rate is on) and stops the stepping.
void StopAdLibPlayback();
// StopAdLibPlayback while the music rate is on.
void FadeOutAdLibPlayback();

// Tests only (null in the game): when set, StartGameMusic, StartMenuMusic
// and StopMusic report each call here first, with or without a card.
extern void (*startGameMusicTrace)(u16 music);
extern void (*startMenuMusicTrace)(u16 music);
extern void (*stopMusicTrace)();

// Puts every global of this module back to its program-start value (tests).
void ResetMusicGlobals();

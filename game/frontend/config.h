// The configuration file (key codes, the music and sound switches, the
// high-score table) and the "Hall of Fame" screens. Game thread.
//
// The six key codes are the keyboard's (game/engine/input.h), the music and
// sound switches the music and timer modules'; this module reads and writes
// them.
//
// File layout ("VELTO3.CFG", "VELTO1.CFG" in episode one, in the save folder):
//   bytes 0-5  key codes north, south, west, east, jump, bomb
//   byte 6     isMusicEnabled (low byte)
//   byte 7     isSoundEnabled (low byte)
//   then       ten lines, best first: score in decimal, a space, the name, "\n"
#pragma once

#include <cstdio>

#include "game/engine/input.h"
#include "game/episode/episode.h"
#include "platform/pc/types.h"

inline constexpr const char* CONFIG_FILE_NAME = episode::settings.configFileName;

inline constexpr int HIGH_SCORE_COUNT = 10;
inline constexpr int HIGH_SCORE_NAME_SIZE = 16;  // NUL included
inline constexpr u16 HIGH_SCORE_NAME_TYPED = 14; // characters the name entry takes

// The high-score table, best first; names are NUL-terminated text.
extern u32 highScoreValues[HIGH_SCORE_COUNT];
extern char highScoreNames[HIGH_SCORE_COUNT][HIGH_SCORE_NAME_SIZE];

// 1 while a game runs, 0 in the title and menus: the high-score table fades
// only outside a game. The session driver sets it and resets it.
extern u16 isInGame;

// Reads the file at `path`; when it is not there, or is too short to hold
// its eight bytes, every key, switch and high score takes its default.
// A key code of 90 or more, past the key-name table, falls back to that
// key's default; codes below 90 stay, also those whose names are empty. A
// switch byte other than 0 reads as 1. The table starts empty (every score
// 0, every name empty): a line with a score takes that score and the name
// after the separator (empty when there is none); a line that cannot be
// read, or is not there, leaves its entry empty. Name bytes outside
// printable ASCII are dropped and a name keeps at most 15 of them.
// A file that is there but cannot be opened or read (any reason but "no
// such file"): one "velto: cannot read PATH (reason)" line, every default,
// and SaveConfigurationData then leaves the file as it is.
void LoadConfigurationData(const char* path);
// The same from an open stream (null: every default), read from where it
// stands; the caller closes it. False when a read failed (errno tells why),
// and then every value takes its default.
bool LoadConfigurationFrom(FILE* fp);

// Writes the file at `path` from the globals through WriteFileReplacing
// (platform/files/atomic_file.h): the old file is replaced only by a complete
// new one and is never removed; a file the player may not write, or what is
// no regular file, is left as it is. A failure is one "velto: " line on
// standard error naming the file ("VELTO3.CFG was not saved (reason); the
// old file is kept: PATH"); the old file then stays, and after a failed
// rename the new contents wait in the writer's temporary file beside it.
// When the last LoadConfigurationData could not read the file, nothing is
// written and one line says the file is left as it was.
void SaveConfigurationData(const char* path);

// After a game: enters gameScore when it beats an entry (a tie ranks below),
// asks for the name, then shows the table.
void CheckHighScoreAndShow();

// The "Hall of Fame" box; F10 then Y erases the table. Returns on any other key.
void ShowHighScoreTable();
// Row `index` (0 = the best) of the table inside the box: rank, score, name,
// as the box shows it; nothing for an index past the table.
void DrawHighScoreRow(int index);

// Program-start values of this module's globals (tests).
void ResetConfigGlobals();

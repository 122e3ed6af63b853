// Saved games: the 24-byte record of a game's progress, its files, the
// restore prompt and the help menu's save dialog. Game thread only.
//
// Record (little-endian, low byte first):
//   0 playerHealth     2 gameScore (u32)      6 gameStars (its low 16 bits)
//   8 levelNum        10 playerBombs         12 playerHealthCells
//  14 usedCheatCode   16 sawBombHint (1)     18 pounceHintState (2)
//  20 sawHealthHint (1)                      22 checksum
// The three hint words are always written as the constants in brackets.
// checksum = level + health + bombs + cells + stars, modulo 65536.
//
// Files: the name template with the slot character at index 9 ("VELTO3.SV1"
// to "VELTO3.SV9"), and LEVEL_START_SAVE_NAME ("VELTO3.SVT") for the
// level-start record 'T', in the save folder (writePath) or the working
// folder when it is empty.
#pragma once

#include <cstddef>

#include "game/episode/episode.h"
#include "game/session/ingame_keys.h"  // usedCheatCode, which the record carries
#include "platform/pc/types.h"

inline constexpr int SAVE_RECORD_SIZE = 24;
inline constexpr const char* SAVE_NAME_TEMPLATE = episode::settings.saveNameTemplate;
inline constexpr int SAVE_NAME_SLOT_INDEX = 9;
// The level-start record, written by every level start and read back by a
// death, the warp and the help menu's save; the orderly exit removes its file.
inline constexpr char LEVEL_START_SLOT = 'T';
inline constexpr const char* LEVEL_START_SAVE_NAME = episode::settings.levelStartSaveName;
// Every slot that has a file: the nine saved games and the level-start record.
inline constexpr char SAVE_SLOTS[] = "123456789T";
// A slot's bare file name with its terminator.
inline constexpr int SAVE_FILE_NAME_SIZE = 11;

// The slot's bare file name ("VELTO3.SV1", "VELTO3.SVT").
void SaveFileName(char slot, char name[SAVE_FILE_NAME_SIZE]);

// Writes the record of the live state to slot `slot` ('1'-'9' or 'T'),
// replacing the old file only by a complete new one (atomic_file.h). True
// once written; otherwise false after one "velto: " line on standard error
// naming the file: for a slot '1'-'9' the writer's, which says the old file
// is kept; for 'T' that the level's start was not written and is kept in
// memory for this run. The 'T' record is kept in memory as well, written or
// not: from then on loads of 'T' take this copy's record, never a file that
// another copy of the game (or an older level) left.
bool SaveGameState(char slot);

// The orderly exit's removal of the level-start record's file from the save
// folder: only a regular file at that name goes (also one whose mode forbids
// writing, as the folder's permissions, not the file's, allow a removal). A
// link, a folder, a named pipe, a socket or a device there stays as it is.
void RemoveLevelStartFile();

// Reads slot `slot` into the live state and answers 1; 0 when it has no
// file, nothing changed; 0 as well, after one "velto: cannot read PATH
// (reason)" line, when its file is there but cannot be opened or read. 'T' reads the record kept by SaveGameState once
// this copy has written one, else the file. Missing words of a short file read as 0xFFFF. A
// record that fails its checksum, or names a level past the level list,
// changes nothing: it shows the "Altered file error!!" box and ends the
// program through ExitClean.
u8 LoadGameState(char slot);

// The record's bytes as LoadGameState judges them, without the file: `size`
// bytes (a word the record ends inside reads as 0xFFFF, bytes past the 24th
// are ignored). True when it passes, and it is then the live state; false
// for an altered record, nothing changed.
bool ApplySaveRecord(const u8* bytes, std::size_t size);

// The "Restore a game." box: 1 loaded (the caller starts levelNum), 0 the
// chosen slot has no file, 2 Esc, Enter, Space or a key other than 1-9
// (those show "Invalid game number!" first).
u8 PromptRestoreGame();

// The help menu's "Save a game." dialog: keys 1-9 write the level-start
// record into that slot and leave the live state as it was, except the
// three hint words, which take the level start's; then "Game Saved.", or a
// box saying the game was not saved. Esc, Enter and Space close it; other
// keys show "Invalid game number!".
void ShowSaveGameDialog();

// Program-start values of this module's globals (tests).
void ResetSavesGlobals();

// Tests only: when set, SaveGameState reports each call here first (null in
// the game).
extern void (*saveGameStateTrace)(char slot);

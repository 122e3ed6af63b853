// The session driver: the game's entry, the title and menu loop, the games
// it starts, the order of the levels and the end of a game. Game thread.
#pragma once

#include "platform/pc/types.h"

// The session driver writes isInGame (game/frontend/config.h, its lowest
// reader being the high-score table).

// 1 from the start of a new game until its first level has started.
extern u16 isNewGame;

// What the title and menu loop leaves for.
enum class GameKind : u8 {
    Quit,       // the quit question answered Y
    NewGame,    // B, Enter or Space
    Restored,   // R loaded a saved game
    Playback,   // D, or the idle cycle ran out
    Recording,  // F9 in developer mode
};

// The values a game starts with: health 4 in 3 cells, no bombs, score or
// stars, level 0, no demo data, the cheat unused, the bomb and health hints
// not seen.
void InitializeEpisode();

// The save folder the command line names: the one argument after the
// program's name, else "" (the working folder). More than one argument are
// all ignored, with one "velto: " line on standard error saying so.
const char* SaveFolderOfArguments(int argc, char* const argv[]);

// The title picture with its idle cycle (the credits picture after 600
// polls of the keyboard port, a playback after 1200), the wait for the
// key's release, and the main menu; loops until a game is chosen or the
// quit question is answered Y.
GameKind RunTitleAndMenu();

// Sets up a game of that kind on map `level` (ignored for a restored game,
// which starts levelNum) and sets isInGame. Quit starts no game: the driver
// exits on it and never passes it here.
void StartGame(GameKind kind, u16 level = 0);

// The end of a game: isInGame cleared, the music stopped; a normal game's
// high-score check, a recording's file PREVDEMO.MNI in the working folder.
void EndGame();

// The map after map `level` is won with `stars` stars (as 16 bits), for the
// demo state `demo`: a demo visits 0, 13, 5, 9, 16 and replays any other
// map; otherwise maps go in groups of four (two regular maps, two bonus
// maps): the first map leads to the second, the second to a bonus map with
// more than 24 stars (the second bonus map with 50 or more), else past
// both; a bonus map leads to the next group. Maps above 27 replay.
u16 NextLevelNumber(u16 level, u16 stars, u8 demo);

// The screens between map `level` and the next, for the same arguments:
// after a group's second map "Section Completed!" with the star bonus (and
// the bonus picture when a bonus map follows), after a bonus map "Bonus
// Level Completed!!" with the star bonus; nothing for a demo or the last
// two maps.
void ShowLevelEndScreens(u16 level, u16 stars, u8 demo);

// The frame loop's step when a level is won: the screens, then the next map.
void StartNextLevel();

// The map index of VELTO_LEVEL: true with `level` set when it names one of
// the 30 maps; false when unset, and false with one log line for another
// value.
bool StartLevelWanted(u16& level);

// Tests only: when set, the driver reports here each screen and dialog it
// opens (by its function's name, pictures as "title picture", "credits
// picture", "bonus picture") and each box title between levels. Null in the
// game.
extern void (*sessionTrace)(const char* call);

// Program-start values of this module's globals and of isInGame (tests).
void ResetSessionGlobals();

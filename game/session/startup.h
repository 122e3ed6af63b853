// Start-up and the orderly exit. Start-up allocates and fills the buffers of
// game/engine/buffers.h once and never frees them; every other module reaches
// the loaded data through those.
#pragma once

#include "game/engine/buffers.h"
#include "game/episode/episode.h"
#include "game/session/saves.h"  // LEVEL_START_SAVE_NAME, the save the exit removes
#include "platform/pc/types.h"

// Free memory as coreleft reports it before and after loading (the memory box).
extern u32 totalMemFreeBefore;
extern u32 totalMemFreeAfter;

// Free memory the start-up check demands, with and without an AdLib (the
// separate 7000-byte tile-attribute block).
inline constexpr u32 MEMORY_NEEDED_ADLIB = 390791;
inline constexpr u32 MEMORY_NEEDED_NO_ADLIB = 383791;

// The text screen the exit shows.
inline constexpr const char* EXIT_TEXT_SCREEN_NAME = episode::settings.exitTextScreenName;

// Before any of it, the host runs game_check_episode (platform/pc/
// game_entry.h, defined here beside the loads, from the same table): every
// entry Startup loads is there and holds what its reader takes, and every
// map of the level list is there and whole.
//
// The game's start-up, first thing of its entry (game thread): a log line
// for each group-file slot past the end of its file that the check let
// pass (data the game does without), video mode,
// timer service and OPL2 detection, the video and memory checks (each ends
// the process with status 0 when it fails), the keyboard handler (the old
// vector kept in savedInt9), every buffer allocated and loaded, the tiles
// uploaded to video memory, the dead temporary files of killed writers
// swept from beside every file of the save folder and the configuration
// read, the pre-title picture and the credits box.
void Startup();

// The orderly exit: saves the configuration, puts back the keyboard vector,
// fades out, silences the speaker, stops the timer service, removes the
// level-start save (RemoveLevelStartFile: a regular file only), shows the
// exit text screen and ends the process with status 0 through the host.
// Game thread; never returns.
[[noreturn]] void ExitClean();

// Copies the 4000-byte text screen entry `name` into the text-mode buffer and
// moves the console cursor below it (22 line feeds on standard output).
void DrawFullscreenText(const char* name);

// Frees the buffers (ResetBufferGlobals) and puts every global of this
// module back to its program-start value (tests).
void ResetStartupGlobals();

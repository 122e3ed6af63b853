// The build's episode: its settings table.
//
// Everything that differs between the episode programs is decided here and
// nowhere else. A value that differs is a row of the settings table
// (EpisodeSettings, settings.h), filled for each episode in
// episode1_settings.h and episode3_settings.h; shared code reads it through
// episode::settings. A function whose body differs is written twice, as
// name_e1.cpp and name_e3.cpp beside its shared peers in its own layer's
// folder, and the build compiles each into its episode's library only. Later work adds its episode differences the same way, as
// rows of this table or as _e1/_e3 functions; no file outside game/episode/
// reads the episode number (a test checks it). All layers may include this
// header; it includes nothing of the game.
#pragma once

#include "game/episode/episode1_settings.h"
#include "game/episode/episode3_settings.h"
#include "game/episode/settings.h"

#if !defined(EPISODE) || (EPISODE != 1 && EPISODE != 3)
#error "EPISODE must be defined by the build as 1 or 3"
#endif

namespace episode {

// The build's settings table.
#if EPISODE == 1
inline constexpr const EpisodeSettings& settings = episodeOne;
#else
inline constexpr const EpisodeSettings& settings = episodeThree;
#endif

}  // namespace episode

// The build's episode: its settings table.
//
// Everything that differs between the episode programs is decided here and
// nowhere else. A value that differs is a row of the settings table
// (settings.h), filled for each episode in episode1.h and episode3.h; shared
// code reads it through episode::settings. A function whose body differs is
// written twice, as name_e1.cpp and name_e3.cpp beside its shared peers in
// its own layer's folder, and the build compiles each into its episode's
// library only. Later work adds its episode differences the same way, as
// rows of this table or as _e1/_e3 functions; no file outside game/episode/
// reads the episode number (a test checks it). All layers may include this
// header; it includes nothing of the game.
#pragma once

#include "game/episode/episode1.h"
#include "game/episode/episode3.h"
#include "game/episode/settings.h"

#ifndef EPISODE
#error "EPISODE must be defined by the build (1 or 3)"
#endif

namespace episode {

// The build's episode number, for game/episode/ only.
inline constexpr int number = EPISODE;
static_assert(number == 1 || number == 3, "EPISODE is 1 or 3");

// The build's settings table.
inline constexpr const Settings& settings = number == 1 ? episodeOne : episodeThree;

}  // namespace episode

// The compile-time episode settings: EPISODE (1 or 3) is set by the build.
#pragma once

#ifndef EPISODE
#error "EPISODE must be defined by the build (1 or 3)"
#endif

namespace episode {
inline constexpr int number = EPISODE;
// Explosions flash palette register 5 in levels with palette animation 6.
inline constexpr bool explosionPaletteFlash = number == 3;
}  // namespace episode

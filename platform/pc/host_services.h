// The few services the emulated PC needs from whoever hosts it.
//
// The SDL host (platform_main.cpp) implements them; unit tests link a fake
// (tests/support/fake_host.cpp) instead, so the emulated PC and the game
// build and test without SDL.
#pragma once

#include "platform/pc/types.h"

// Host nanosecond clock (SDL_GetTicksNS in the host). Any thread.
u64 host_ticks_ns();

// Notice that the game flipped the displayed page. Game thread; sets the
// host's frame-ready flag (an atomic store).
void platform_page_flipped();

// The ordered end of the process, for every road out: stops interrupt
// delivery for good, stops the audio stream, flushes standard output and
// error, and ends the process with `status` without running exit-time
// destructors that another thread could still need. Any thread.
[[noreturn]] void platform_exit(int status);

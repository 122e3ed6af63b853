// The fake host's test queries.
#pragma once

#include <atomic>

#include "platform/pc/types.h"

// Number of platform_page_flipped calls since the process started.
int fake_host_page_flips();

// host_ticks_ns runs on the real steady clock unless a test sets a fixed
// time; fake_host_use_real_clock goes back to the real one.
void fake_host_set_clock_ns(u64 ns);
void fake_host_use_real_clock();

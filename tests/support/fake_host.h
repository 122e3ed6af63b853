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

// A function platform_exit calls first, on the exiting thread, with the
// status (null: none). Lets a test read the state a road out leaves behind,
// in the child process of a death test.
void fake_host_on_exit(void (*hook)(int status));

// The fake host's test queries.
#pragma once

#include <atomic>

// Number of platform_page_flipped calls since the process started.
int fake_host_page_flips();

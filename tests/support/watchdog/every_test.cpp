// Built into every gtest binary of the project: the wait watchdog of
// tests/support/wait_watch.h is armed at the start of each of its tests.
#include "tests/support/wait_watch.h"

[[maybe_unused]] static const bool installed = (InstallWaitWatch(), true);

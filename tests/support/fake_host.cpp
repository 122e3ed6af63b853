// Host services for unit tests: the steady clock (or a fixed time a test
// sets) and a page-flip counter.
#include "tests/support/fake_host.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/pc/host_services.h"

static std::atomic<int> page_flips{0};
static std::atomic<bool> clock_fixed{false};
static std::atomic<u64> clock_fixed_ns{0};
static std::atomic<void (*)(int)> exit_hook{nullptr};

u64 host_ticks_ns() {
    if (clock_fixed.load()) return clock_fixed_ns.load();
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return static_cast<u64>(duration_cast<nanoseconds>(steady_clock::now() - start).count());
}

void platform_page_flipped() { page_flips.fetch_add(1, std::memory_order_relaxed); }

// Unit tests that reach an exit (subprocess death tests) end like the host does.
void platform_exit(int status) {
    if (auto hook = exit_hook.load()) hook(status);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

int fake_host_page_flips() { return page_flips.load(std::memory_order_relaxed); }

void fake_host_set_clock_ns(u64 ns) {
    clock_fixed_ns.store(ns);
    clock_fixed.store(true);
}

void fake_host_use_real_clock() { clock_fixed.store(false); }

void fake_host_on_exit(void (*hook)(int status)) { exit_hook.store(hook); }

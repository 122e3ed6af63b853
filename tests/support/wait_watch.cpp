#include "tests/support/wait_watch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/pc/interrupts.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Watch {
    std::mutex mutex;
    HaltMark last;
    // When the current stand in last.wait began: at the wait's begin mark
    // (cpu_wait_begin, once a call), or at its first halt after a halt in
    // another wait for waits without a mark.
    Clock::time_point waitSince{};
    Clock::time_point armedAt{};
    std::chrono::milliseconds waitLimit{WAIT_LIMIT}, testLimit{TEST_LIMIT};
    bool armed = false;
};

Watch& TheWatch() {
    static Watch* const watch = new Watch;  // halts may come from threads that outlive main
    return *watch;
}

bool SameWait(const char* a, const char* b) { return a == b || (a && b && std::strcmp(a, b) == 0); }

std::string Seconds(Clock::duration d) {
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count() / 1000.0).substr(0, 4) + " s";
}

void OnHalt(const char* wait, bool begins) {
    const auto now = Clock::now();
    std::string failure;
    {
        Watch& w = TheWatch();
        std::lock_guard<std::mutex> lock(w.mutex);
        if (begins) {  // a new call: a new stand, even in the wait the last halts stood in
            w.waitSince = now;
            return;
        }
        if (!SameWait(wait, w.last.wait) || w.last.count == 0) w.waitSince = now;
        w.last = {wait, w.last.count + 1};
        if (!w.armed) return;
        const char* name = wait ? wait : "a halt outside the named waits";
        if (wait && now - w.waitSince > w.waitLimit) {
            failure = std::string("the game stood in ") + name + " for " + Seconds(now - w.waitSince) +
                      " (a key or a tick it waits for never came)";
        } else if (now - w.armedAt > w.testLimit) {
            failure = std::string("the test ran its game for ") + Seconds(now - w.armedAt) + ", halting in " + name;
        }
        if (failure.empty()) return;
        w.armed = false;  // once: the test's tear-down may halt again
    }
    std::fprintf(stderr, "velto test watchdog: %s\n", failure.c_str());
    throw WaitTimedOut(failure);
}

// Arms the watch at every test's start, disarms it at the end.
class WatchListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { ArmWaitWatch(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        Watch& w = TheWatch();
        std::lock_guard<std::mutex> lock(w.mutex);
        w.armed = false;
    }
};

}  // namespace

void InstallWaitWatch() {
    cpu_halt_trace.store(OnHalt);
    ::testing::UnitTest::GetInstance()->listeners().Append(new WatchListener);
}

HaltMark LastHalt() {
    Watch& w = TheWatch();
    std::lock_guard<std::mutex> lock(w.mutex);
    return w.last;
}

bool AwaitGameIn(const char* wait, const std::atomic<bool>& running) {
    const u64 since = LastHalt().count;
    for (;;) {
        const HaltMark mark = LastHalt();
        if (mark.count >= since + 2 && SameWait(mark.wait, wait)) return true;
        if (!running.load()) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void ArmWaitWatch(std::chrono::milliseconds waitLimit, std::chrono::milliseconds testLimit) {
    Watch& w = TheWatch();
    std::lock_guard<std::mutex> lock(w.mutex);
    w.armedAt = Clock::now();
    w.waitSince = w.armedAt;
    w.waitLimit = waitLimit;
    w.testLimit = testLimit;
    w.armed = true;
}

void ReportWaitTimeout(const WaitTimedOut& timeout) { ADD_FAILURE() << timeout.what(); }

// The game's halts as the tests see them, and the watchdog over them.
//
// Every halt names the wait it stands in (cpu_halt_trace). The watch keeps the
// latest halt and a running count of them, so a thread that types keys can
// wait until the game stands in the wait it types into before it changes a
// key: a handshake, not a guess at the time. The watchdog fails a test whose
// game stands in one call of a named wait for WAIT_LIMIT, or halts on for
// TEST_LIMIT in all (each named wait marks its begin, cpu_wait_begin, and
// is timed from there, so many short calls in a row are as many stands;
// halts without a mark from their first halt after a halt in another wait):
// the halt throws WaitTimedOut, naming the wait, so the game's run
// ends on the test's thread, gtest reports the test failed and goes on with
// the next. It is armed at the start of every test of each gtest binary
// (tests/support/watchdog/every_test.cpp), and fires at most once a test.
#pragma once

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/pc/types.h"

// A named wait ends within seconds in every test; a whole test may run long
// in the sanitizer builds on a loaded two-core machine, and still ends well
// before ctest's 600-second limit.
inline constexpr std::chrono::seconds WAIT_LIMIT{20};
inline constexpr std::chrono::seconds TEST_LIMIT{300};

struct WaitTimedOut : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The latest halt: its wait (null: a halt outside the named waits, such as
// the frame loop's pace) and its number since the process started (0: none yet).
struct HaltMark {
    const char* wait = nullptr;
    u64 count = 0;
};
HaltMark LastHalt();

// The handshake: waits until the game has halted twice in `wait` since this
// call began (so it has looked at its condition at least once after
// whatever the caller changed before the call, and stands in that wait
// now); true then. False once `running` drops: the test is over.
bool AwaitGameIn(const char* wait, const std::atomic<bool>& running);

// Arms the watchdog anew (every test start does this). Tests of the watchdog
// itself may pass shorter limits.
void ArmWaitWatch(std::chrono::milliseconds waitLimit = WAIT_LIMIT, std::chrono::milliseconds testLimit = TEST_LIMIT);

// Installs the watch: the halt trace and the arming at every test's start.
void InstallWaitWatch();

// The test's failure for a watchdog firing on a thread of the test's own.
void ReportWaitTimeout(const WaitTimedOut& timeout);

// Runs `body`, game code on a thread of the test's own: a watchdog firing
// there fails the test instead of ending the process.
template <typename F>
void CatchWaitTimeout(F body) {
    try {
        body();
    } catch (const WaitTimedOut& timeout) {
        ReportWaitTimeout(timeout);
    }
}

// A thread of the test's own beside the game, given its `running` flag:
// when the scope ends (also through the watchdog's exception) the flag drops
// and the thread is joined, so the body must return once it drops.
class TestThread {
public:
    template <typename F>
    explicit TestThread(F body) : thread_([this, body] { body(static_cast<const std::atomic<bool>&>(running_)); }) {}
    ~TestThread() { Stop(); }
    TestThread(const TestThread&) = delete;
    TestThread& operator=(const TestThread&) = delete;
    void Stop() {
        running_.store(false);
        if (thread_.joinable()) thread_.join();
    }

private:
    std::atomic<bool> running_{true};
    std::thread thread_;
};

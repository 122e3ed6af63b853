// The tests' wait watchdog and their handshake with the game's halts
// (tests/support/wait_watch.h), on the engine's tick wait.
#include "tests/support/wait_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "game/engine/timer.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"

namespace {

using namespace std::chrono_literals;

class WaitWatchTest : public ::testing::Test {
protected:
    void SetUp() override { ResetTimerGlobals(); }
    void TearDown() override {
        ArmWaitWatch();  // the limits every test has
        ResetTimerGlobals();
    }
};

// A wait whose tick never comes (no timer runs) ends with the watchdog's
// failure, naming the wait, once it has stood there for the limit.
TEST_F(WaitWatchTest, AStalledWaitFailsWithinTheLimitNamingTheWait) {
    ArmWaitWatch(300ms, 10s);
    const auto start = std::chrono::steady_clock::now();
    std::string what;
    try {
        WaitHard(5);
    } catch (const WaitTimedOut& timeout) {
        what = timeout.what();
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_NE(what.find("stood in WaitHard"), std::string::npos) << what;
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 5s);
}

// The watchdog times one call of a wait: many short calls in a row, together
// far over the limit, pass; one call that stands fails within the limit,
// counted from its own begin. The clock thread gives each call its tick once
// the game stands in it (the handshake), after a pause that makes the call
// stand a while.
TEST_F(WaitWatchTest, ManyShortCallsPassOneLongCallFailsWithinTheLimit) {
    struct Row {
        const char* wait;
        void (*call)(u16 ticks);
    };
    const Row rows[] = {
        {"WaitHard", [](u16 ticks) { WaitHard(ticks); }},
        // WaitSoft ends at a make code: the port holds none (0x80 after hardware_init).
        {"WaitSoft", [](u16 ticks) { WaitSoft(ticks); }},
    };
    constexpr auto LIMIT = 1s;
    constexpr int CALLS = 25;
    constexpr auto STAND = 60ms;  // 25 calls: 1.5 s in all
    for (const Row& row : rows) {
        SCOPED_TRACE(row.wait);
        hardware_init();
        ArmWaitWatch(LIMIT, 60s);
        std::string what;
        int calls = 0;
        const auto start = std::chrono::steady_clock::now();
        try {
            TestThread clock([&](const std::atomic<bool>& running) {
                while (AwaitGameIn(row.wait, running)) {
                    std::this_thread::sleep_for(STAND);
                    gameTickCount = 1;
                }
            });
            for (; calls < CALLS; ++calls) row.call(1);
        } catch (const WaitTimedOut& timeout) {
            what = timeout.what();
        }
        EXPECT_EQ(calls, CALLS) << what;
        EXPECT_GE(std::chrono::steady_clock::now() - start, CALLS * STAND);

        // No tick comes now: this one call stands until the limit, counted
        // from its own begin (a watch that failed above is armed anew).
        if (!what.empty()) ArmWaitWatch(LIMIT, 60s);
        what.clear();
        const auto begun = std::chrono::steady_clock::now();
        try {
            row.call(1);
        } catch (const WaitTimedOut& timeout) {
            what = timeout.what();
        }
        const auto took = std::chrono::steady_clock::now() - begun;
        EXPECT_NE(what.find(std::string("stood in ") + row.wait), std::string::npos) << what;
        EXPECT_GE(took, LIMIT);
        EXPECT_LT(took, LIMIT + 5s);
    }
}

// Halts outside the named waits are bound by the test's whole limit.
TEST_F(WaitWatchTest, HaltsOutsideTheNamedWaitsEndAtTheTestLimit) {
    ArmWaitWatch(10s, 300ms);
    std::string what;
    try {
        for (;;) cpu_halt();
    } catch (const WaitTimedOut& timeout) {
        what = timeout.what();
    }
    EXPECT_NE(what.find("halting in a halt outside the named waits"), std::string::npos) << what;
}

// WaitHard resets the count as it begins, so ticks given before it stands in
// its loop are lost: the handshake gives them only once it does, and the
// wait ends.
TEST_F(WaitWatchTest, TheHandshakeActsOnlyOnceTheGameStandsInTheWait) {
    ArmWaitWatch(3s, 10s);
    std::atomic<bool> given{false};
    {
        TestThread clock([&](const std::atomic<bool>& running) {
            if (!AwaitGameIn("WaitHard", running)) return;
            gameTickCount = 5;
            given = true;
        });
        WaitHard(5);
    }
    EXPECT_TRUE(given.load());
    EXPECT_STREQ(LastHalt().wait, "WaitHard");
}

}  // namespace

// The tests' wait watchdog and their handshake with the game's halts
// (tests/support/wait_watch.h), on the engine's tick wait.
#include "tests/support/wait_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "game/engine/timer.h"
#include "platform/pc/interrupts.h"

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

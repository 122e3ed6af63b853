// Interrupts: delivery, masking across two threads, and the
// end of delivery for good.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/pc/interrupts.h"

namespace {

std::atomic<int> calls{0};
void counting_handler() { calls.fetch_add(1); }

class Interrupts : public testing::Test {
protected:
    void SetUp() override {
        interrupts_init();
        calls = 0;
    }
    void TearDown() override { interrupts_init(); }
};

TEST_F(Interrupts, DeliveryTable) {
    struct Row {
        const char* what;
        unsigned vector;
        interrupt_handler handler;  // installed on `vector` when it is in range
        bool masked;
        bool delivered;
        int calls;
    };
    const Row rows[] = {
        {"stub counts as delivered", 8, bios_stub_handler, false, true, 0},
        {"handler runs", 9, counting_handler, false, true, 1},
        {"masked delivery returns false", 9, counting_handler, true, false, 0},
        {"null vector", 8, nullptr, false, false, 0},
        {"out of range", 256, counting_handler, false, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        interrupts_init();
        calls = 0;
        setvect(r.vector, r.handler);
        if (r.masked) disable();
        EXPECT_EQ(interrupts_enabled(), !r.masked);
        EXPECT_EQ(interrupt_deliver(r.vector), r.delivered);
        EXPECT_EQ(calls.load(), r.calls);
        enable();
    }
    EXPECT_EQ(getvect(256), nullptr);
    EXPECT_EQ(getvect(0), bios_stub_handler);
    interrupt_set_vector(0x60, counting_handler);
    EXPECT_EQ(interrupt_get_vector(0x60), counting_handler);
}

TEST_F(Interrupts, SaveRestoreKeepsTheStateInForce) {
    // Inside a handler the saved state is "enabled": it is enabled afterwards.
    setvect(8, [] {
        int f = SaveInterruptFlag();
        disable();
        EXPECT_FALSE(interrupts_enabled());
        RestoreInterruptFlag(f);
    });
    EXPECT_TRUE(interrupt_deliver(8));
    EXPECT_TRUE(interrupts_enabled());
    // Outside, with interrupts masked, the bracket leaves them masked.
    interrupt_mask();
    int f = SaveInterruptFlag();
    EXPECT_EQ(f, 0);
    disable();
    RestoreInterruptFlag(f);
    EXPECT_FALSE(interrupts_enabled());
    interrupt_unmask();
    EXPECT_EQ(SaveInterruptFlag(), 1);
}

std::atomic<bool> in_handler{false}, handler_done{false};
void slow_handler() {
    in_handler = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    handler_done = true;
}

// `mask` on a second thread while this thread (the host) runs a slow handler
// returns only after the handler has finished.
void expect_mask_waits_for_handler(void (*mask)()) {
    in_handler = false;
    handler_done = false;
    setvect(8, slow_handler);
    std::atomic<bool> done_when_returned{false};
    std::thread game([&] {
        while (!in_handler) std::this_thread::yield();
        mask();
        done_when_returned = handler_done.load();
    });
    EXPECT_TRUE(interrupt_deliver(8));
    game.join();
    EXPECT_TRUE(done_when_returned);
}

TEST_F(Interrupts, DisableOnTheGameThreadWaitsForARunningHandler) {
    expect_mask_waits_for_handler(disable);
    EXPECT_FALSE(interrupt_deliver(8));
    enable();
    // The recursive lock: a handler may mask and unmask on the delivering thread.
    setvect(9, [] { disable(); enable(); });
    EXPECT_TRUE(interrupt_deliver(9));
}

// interrupts_shutdown is for good, so it runs in a child process.
TEST(InterruptsDeathTest, ShutdownStopsDeliveryForGood) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            interrupts_init();
            expect_mask_waits_for_handler(interrupts_shutdown);
            enable();
            RestoreInterruptFlag(1);
            setvect(9, counting_handler);
            bool none = !interrupt_deliver(8) && !interrupt_deliver(9) && calls == 0;
            interrupts_shutdown();  // a second call is harmless
            _exit(none && !testing::Test::HasFailure() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// How long one cpu_halt took, in milliseconds.
double timed_halt_ms() {
    auto start = std::chrono::steady_clock::now();
    cpu_halt();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The halt, with its bound raised to 5 s so that a halt ended by its bound is
// told apart from one a wake-up ended.
class Halt : public Interrupts {
protected:
    static constexpr unsigned BOUND_MS = 5000;
    void SetUp() override {
        Interrupts::SetUp();
        cpu_halt_set_bound_ms(BOUND_MS);
        // Catch this thread up with every delivery so far: the next halt sleeps.
        interrupt_deliver(8);
        cpu_halt();
    }
    static double halt_ms() { return timed_halt_ms(); }
};

TEST_F(Halt, AHaltedThreadWakesForADelivery) {
    setvect(9, counting_handler);
    std::thread host([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        interrupt_deliver(9);
    });
    double ms = halt_ms();
    host.join();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_LT(ms, BOUND_MS / 2);
}

TEST_F(Halt, ADeliveryJustBeforeTheHaltIsNotMissed) {
    // Each delivery lands after the previous halt returned and before the
    // next one starts (the caller's check): the halt must not sleep for it.
    // A missed one sleeps to the 5 s bound: each halt is judged on its own,
    // so time lost to a busy machine over the 300 rounds does not add up.
    double longest_ms = 0;
    for (int i = 0; i < 300; ++i) {
        std::thread host([] { interrupt_deliver(8); });
        host.join();
        longest_ms = std::max(longest_ms, halt_ms());
    }
    EXPECT_LT(longest_ms, BOUND_MS / 2);
}

TEST_F(Halt, AMaskedDeliveryDoesNotEndTheHalt) {
    cpu_halt_set_bound_ms(100);
    disable();
    std::thread host([] { interrupt_deliver(8); });
    double ms = halt_ms();
    host.join();
    enable();
    EXPECT_GE(ms, 90);
}

void quiet_handler() {
    calls.fetch_add(1);
    interrupt_keep_halts();
}

TEST_F(Halt, AHandlerThatKeepsHaltsEndsNoHaltTheNextDeliveryDoes) {
    cpu_halt_set_bound_ms(100);
    setvect(8, quiet_handler);
    std::thread host([] { interrupt_deliver(8); });
    host.join();
    double kept_ms = halt_ms();  // the quiet delivery came before: still sleeps
    EXPECT_EQ(calls.load(), 1);
    EXPECT_GE(kept_ms, 90);

    // The mark is for its own delivery only: a plain handler after it wakes.
    cpu_halt_set_bound_ms(BOUND_MS);
    setvect(9, counting_handler);
    std::thread later([] {
        interrupt_deliver(8);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        interrupt_deliver(9);
    });
    double woken_ms = halt_ms();
    later.join();
    EXPECT_EQ(calls.load(), 3);
    EXPECT_LT(woken_ms, BOUND_MS / 2);
}

TEST_F(Halt, EveryDeliveryWhileAsleepEndsItsHalt) {
    // The host delivers only once the halting thread has gone to sleep caught
    // up (interrupts_wait_for_halt), many times over: a wake-up skipped for a
    // sleeper would leave it to the 5 s bound. Each halt is judged on its own.
    setvect(9, counting_handler);
    constexpr int ROUNDS = 100;
    std::atomic<int> asleep{0};
    std::thread host([&] {
        for (int i = 0; i < ROUNDS; ++i) {
            if (interrupts_wait_for_halt(BOUND_MS)) asleep.fetch_add(1);
            interrupt_deliver(9);
        }
    });
    double longest_ms = 0;
    for (int i = 0; i < ROUNDS; ++i) longest_ms = std::max(longest_ms, halt_ms());
    host.join();
    EXPECT_EQ(asleep.load(), ROUNDS);
    EXPECT_EQ(calls.load(), ROUNDS);
    EXPECT_LT(longest_ms, BOUND_MS / 2);
}

TEST_F(Halt, TheHostWaitsForAHaltThatHasSeenEveryDelivery) {
    // The game side (this thread) works, halts, is woken, works again and
    // halts again; the host sees a halt only while the game sleeps caught up.
    // The first look is made while the game is held at work (a handshake), so
    // a host thread that starts late sees the same as one that starts at once.
    setvect(8, quiet_handler);
    setvect(9, counting_handler);
    std::atomic<int> stage{0};
    std::atomic<bool> looked{false};
    bool early = true, first = false, after_wake = false, kept = false, second_stage = false;
    std::thread host([&] {
        early = interrupts_wait_for_halt(20);  // the game is still at work
        looked.store(true);
        first = interrupts_wait_for_halt(BOUND_MS);
        interrupt_deliver(9);                  // wakes it
        after_wake = interrupts_wait_for_halt(BOUND_MS);
        second_stage = stage.load() == 2;      // true only once it halted again
        interrupt_deliver(8);                  // changes nothing it waits for
        kept = interrupts_wait_for_halt(0);
        interrupt_deliver(9);
    });
    while (!looked.load()) std::this_thread::yield();
    stage.store(1);
    cpu_halt();
    // Work after the wake-up: time for a watch that wrongly takes the
    // still-sleeping thread for a halted one to return (stage still 1). The
    // verdict of a sound watch does not depend on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    stage.store(2);
    cpu_halt();
    host.join();
    EXPECT_FALSE(early);
    EXPECT_TRUE(first);
    EXPECT_TRUE(after_wake);
    EXPECT_TRUE(second_stage);
    EXPECT_TRUE(kept);
    EXPECT_EQ(calls.load(), 3);
}

std::atomic<int> quits{0};
void counting_quit() { quits.fetch_add(1); }

TEST_F(Halt, AQuitRequestRunsTheHandlerOnceAtTheNextHalt) {
    quits = 0;
    interrupts_request_quit();  // no handler yet: nothing to run
    cpu_halt_set_bound_ms(1);
    cpu_halt();
    EXPECT_EQ(quits.load(), 0);
    // Set later, the handler still runs for the request made before.
    interrupts_set_quit_handler(counting_quit);
    cpu_halt();
    EXPECT_EQ(quits.load(), 1);
    cpu_halt();
    EXPECT_EQ(quits.load(), 1);

    // A request while halted wakes the thread and runs the handler.
    interrupts_init();
    quits = 0;
    cpu_halt_set_bound_ms(BOUND_MS);
    interrupts_set_quit_handler(counting_quit);
    std::thread host([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        interrupts_request_quit();
    });
    double ms = halt_ms();
    host.join();
    EXPECT_EQ(quits.load(), 1);
    EXPECT_LT(ms, BOUND_MS / 2);
}

// The end of delivery is for good, so it runs in a child process.
TEST(InterruptsDeathTest, ShutdownWakesAHaltedThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            interrupts_init();
            cpu_halt_set_bound_ms(5000);
            interrupt_deliver(8);
            cpu_halt();
            std::thread host([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                interrupts_shutdown();
            });
            double ms = timed_halt_ms();
            host.join();
            _exit(ms < 2500 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Waits up to two seconds for `done`; false when it never came.
bool comes_within_two_seconds(const std::atomic<bool>& done) {
    for (int i = 0; i < 200 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done;
}

// Before any routine has created the hardware lock, hardware_lock takes
// nothing, so it holds off no masking call; once disable has created the
// lock, hardware_lock holds masking calls off until hardware_unlock. A fresh
// process, where the lock does not exist yet.
TEST(InterruptsDeathTest, HardwareLockNeverCreatesTheLock) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            hardware_lock();
            std::atomic<bool> restored{false};
            std::thread early([&] {
                RestoreInterruptFlag(0);
                restored = true;
            });
            if (!comes_within_two_seconds(restored)) _exit(2);  // waited on a lock held here
            early.join();
            bool masked = !interrupts_enabled() && SaveInterruptFlag() == 0;
            enable();
            hardware_unlock();

            disable();  // creates the lock
            enable();
            hardware_lock();
            std::atomic<bool> enabled{false};
            std::thread later([&] {
                enable();
                enabled = true;
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            bool held_off = !enabled;
            hardware_unlock();
            later.join();
            _exit(masked && held_off && enabled ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace

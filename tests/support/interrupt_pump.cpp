/*
 * Runs a background thread that delivers one interrupt vector in a loop, counting tries and
 * successes, until the destructor stops it.
 */
#include "tests/support/interrupt_pump.h"

#include <chrono>

#include "platform/pc/interrupts.h"

InterruptPump::InterruptPump(unsigned vector, unsigned period_us, const std::atomic<int>* hold) {
    thread_ = std::thread([this, vector, period_us, hold] {
        while (running_.load()) {
            // A delivery already past this check still goes ahead when *hold rises; *hold must
            // outlive the pump.
            if (hold && hold->load() > 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                continue;
            }
            attempted_.fetch_add(1);
            if (interrupt_deliver(vector)) delivered_.fetch_add(1);
            if (period_us) std::this_thread::sleep_for(std::chrono::microseconds(period_us));
            else std::this_thread::yield();
        }
    });
}

InterruptPump::~InterruptPump() {
    // Cleared before the join, which would otherwise wait forever.
    running_.store(false);
    thread_.join();
}

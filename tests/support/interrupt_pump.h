// A test thread that stands in for the host loop's interrupt delivery: it
// delivers one vector again and again, with a short pause, until destroyed.
// Tests that wait on gameTickCount run one so that waits end quickly.
#pragma once

#include <atomic>
#include <thread>

class InterruptPump {
public:
    // Delivers `vector` every `period_us` microseconds (0: as fast as it can);
    // with `hold`, none while *hold is above 0 (a test's key is due).
    explicit InterruptPump(unsigned vector, unsigned period_us = 20, const std::atomic<int>* hold = nullptr);
    ~InterruptPump();
    InterruptPump(const InterruptPump&) = delete;
    InterruptPump& operator=(const InterruptPump&) = delete;

    // Deliveries attempted and deliveries that ran a handler.
    unsigned long attempted() const { return attempted_.load(); }
    unsigned long delivered() const { return delivered_.load(); }

private:
    std::atomic<bool> running_{true};
    std::atomic<unsigned long> attempted_{0}, delivered_{0};
    std::thread thread_;
};

// Interrupt vectors, masking and the host's delivery.
//
// The hardware lock is a recursive mutex held by the main thread for the
// whole run of a handler and taken briefly by every masking routine, so a
// masking call on the game thread waits for a running handler to finish.
// interrupts_init creates it before the game thread exists; delivery,
// disable and interrupts_shutdown create it too when something reaches them
// earlier (one compare-and-swap, so two threads agree on one lock). enable,
// SaveInterruptFlag, RestoreInterruptFlag and hardware_lock/hardware_unlock
// never create it: before it exists no handler can be running, so they act on
// the flag alone. Should the lock not be creatable, every routine goes on
// without one. It is never destroyed, so no exit-time destructor can tear it
// down while another thread still uses it.
#include "platform/interrupts.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <new>
#include <thread>

namespace {

constexpr unsigned VECTOR_COUNT = 256;

std::atomic<interrupt_handler> vectors[VECTOR_COUNT];
std::atomic<bool> interrupts_masked{false};
std::atomic<bool> delivery_stopped{false};  // set for good by interrupts_shutdown
std::atomic<std::recursive_mutex*> hw_mutex{nullptr};

// The hardware lock, created on first need; null only when it cannot be made.
std::recursive_mutex* hw_mutex_create() {
    std::recursive_mutex* existing = hw_mutex.load(std::memory_order_acquire);
    if (existing) return existing;
    auto* fresh = new (std::nothrow) std::recursive_mutex;
    if (!fresh) {
        static std::atomic<bool> reported{false};
        if (!reported.exchange(true)) std::fputs("velto: the hardware lock cannot be created\n", stderr);
        return nullptr;
    }
    if (hw_mutex.compare_exchange_strong(existing, fresh, std::memory_order_acq_rel)) return fresh;
    delete fresh;  // another thread created it first
    return existing;
}

std::recursive_mutex* hw_mutex_if_created() { return hw_mutex.load(std::memory_order_acquire); }

// Holds a lock (when there is one) for a scope.
class hw_guard {
public:
    explicit hw_guard(std::recursive_mutex* mutex) : mutex_(mutex) {
        if (mutex_) mutex_->lock();
    }
    ~hw_guard() {
        if (mutex_) mutex_->unlock();
    }
    hw_guard(const hw_guard&) = delete;
    hw_guard& operator=(const hw_guard&) = delete;

private:
    std::recursive_mutex* mutex_;
};

}  // namespace

void bios_stub_handler() {}

void interrupts_init() {
    hw_guard guard(hw_mutex_create());
    for (auto& v : vectors) v.store(bios_stub_handler, std::memory_order_release);
    interrupts_masked.store(false, std::memory_order_relaxed);
}

interrupt_handler getvect(unsigned vector) {
    if (vector >= VECTOR_COUNT) return nullptr;
    return vectors[vector].load(std::memory_order_acquire);
}

void setvect(unsigned vector, interrupt_handler handler) {
    if (vector >= VECTOR_COUNT) return;
    vectors[vector].store(handler, std::memory_order_release);
}

void disable() {
    hw_guard guard(hw_mutex_create());
    interrupts_masked.store(true, std::memory_order_relaxed);
}

void enable() {
    hw_guard guard(hw_mutex_if_created());
    interrupts_masked.store(false, std::memory_order_relaxed);
}

int SaveInterruptFlag() {
    hw_guard guard(hw_mutex_if_created());
    return interrupts_masked.load(std::memory_order_relaxed) ? 0 : 1;
}

void RestoreInterruptFlag(int flag) {
    hw_guard guard(hw_mutex_if_created());
    interrupts_masked.store(flag == 0, std::memory_order_relaxed);
}

bool interrupt_deliver(unsigned vector) {
    hw_guard guard(hw_mutex_create());
    if (delivery_stopped.load(std::memory_order_relaxed)) return false;
    if (interrupts_masked.load(std::memory_order_relaxed)) return false;
    if (vector >= VECTOR_COUNT) return false;
    interrupt_handler handler = vectors[vector].load(std::memory_order_acquire);
    if (!handler) return false;
    handler();
    return true;
}

void interrupts_shutdown() {
    hw_guard guard(hw_mutex_create());
    delivery_stopped.store(true, std::memory_order_relaxed);
    interrupts_masked.store(true, std::memory_order_relaxed);
}

bool interrupts_enabled() { return !interrupts_masked.load(std::memory_order_relaxed); }

interrupt_handler interrupt_get_vector(unsigned vector) { return getvect(vector); }
void interrupt_set_vector(unsigned vector, interrupt_handler handler) { setvect(vector, handler); }
void interrupt_mask() { disable(); }
void interrupt_unmask() { enable(); }

void hardware_lock() {
    if (std::recursive_mutex* mutex = hw_mutex_if_created()) mutex->lock();
}

void hardware_unlock() {
    if (std::recursive_mutex* mutex = hw_mutex_if_created()) mutex->unlock();
}

void cpu_halt() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// Interrupt vectors, masking and the host's delivery.
//
// The hardware lock is a recursive mutex held by the main thread for the
// whole run of a handler and taken briefly by every masking routine, so a
// masking call on the game thread waits for a running handler to finish.
// It is created by interrupts_init before the game thread exists; should
// anything reach it earlier, the function-local static still creates it
// exactly once (thread-safe initialisation). It is never destroyed, so no
// exit-time destructor can tear it down while another thread still uses it.
#include "platform/interrupts.h"

#include <atomic>
#include <mutex>

namespace {

constexpr unsigned VECTOR_COUNT = 256;

std::atomic<interrupt_handler> vectors[VECTOR_COUNT];
std::atomic<bool> interrupts_masked{false};
std::atomic<bool> delivery_stopped{false};  // set for good by interrupts_shutdown

std::recursive_mutex& hw_mutex() {
    static std::recursive_mutex* const mutex = new std::recursive_mutex;
    return *mutex;
}

}  // namespace

void bios_stub_handler() {}

void interrupts_init() {
    std::lock_guard<std::recursive_mutex> guard(hw_mutex());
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
    std::lock_guard<std::recursive_mutex> guard(hw_mutex());
    interrupts_masked.store(true, std::memory_order_relaxed);
}

void enable() {
    std::lock_guard<std::recursive_mutex> guard(hw_mutex());
    interrupts_masked.store(false, std::memory_order_relaxed);
}

int SaveInterruptFlag() {
    std::lock_guard<std::recursive_mutex> guard(hw_mutex());
    return interrupts_masked.load(std::memory_order_relaxed) ? 0 : 1;
}

void RestoreInterruptFlag(int flag) {
    std::lock_guard<std::recursive_mutex> guard(hw_mutex());
    interrupts_masked.store(flag == 0, std::memory_order_relaxed);
}

bool interrupt_deliver(unsigned vector) {
    std::lock_guard<std::recursive_mutex> guard(hw_mutex());
    if (delivery_stopped.load(std::memory_order_relaxed)) return false;
    if (interrupts_masked.load(std::memory_order_relaxed)) return false;
    if (vector >= VECTOR_COUNT) return false;
    interrupt_handler handler = vectors[vector].load(std::memory_order_acquire);
    if (!handler) return false;
    handler();
    return true;
}

void interrupts_shutdown() {
    std::lock_guard<std::recursive_mutex> guard(hw_mutex());
    delivery_stopped.store(true, std::memory_order_relaxed);
    interrupts_masked.store(true, std::memory_order_relaxed);
}

bool interrupts_enabled() { return !interrupts_masked.load(std::memory_order_relaxed); }

interrupt_handler interrupt_get_vector(unsigned vector) { return getvect(vector); }
void interrupt_set_vector(unsigned vector, interrupt_handler handler) { setvect(vector, handler); }
void interrupt_mask() { disable(); }
void interrupt_unmask() { enable(); }

void hardware_lock() { hw_mutex().lock(); }
void hardware_unlock() { hw_mutex().unlock(); }

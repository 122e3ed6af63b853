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
#include "platform/pc/interrupts.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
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

// What a halted thread sleeps on: a count of finished deliveries (and of
// the wake-ups that stand for one: a quit request, the end of delivery),
// bumped under the mutex so no wake-up falls between a halt's look at the
// count and its sleep. Made once and never destroyed, like the lock.
struct halt_state {
    std::mutex mutex;
    std::condition_variable woken;
    u64 wakeups = 0;
    unsigned sleepers = 0;  // threads asleep in a halt: a wake-up with none asks the kernel nothing
    // For interrupts_wait_for_halt: the count the latest sleeper fell asleep
    // on, and whether the host waits for a sleeper (then each one tells it).
    u64 asleep_on = 0;
    std::condition_variable halted;
    unsigned halt_watchers = 0;
};

halt_state& halt() {
    static halt_state* const state = new halt_state;
    return *state;
}

void halt_wake_all() {
    halt_state& h = halt();
    bool anyone_asleep, anyone_watching;
    {
        std::lock_guard<std::mutex> lock(h.mutex);
        ++h.wakeups;
        anyone_asleep = h.sleepers != 0;
        anyone_watching = h.halt_watchers != 0;
    }
    if (anyone_asleep) h.woken.notify_all();
    if (anyone_watching) h.halted.notify_all();  // the end of delivery ends a watch
}

// Set by a handler (interrupt_keep_halts) for the delivery running it.
std::atomic<bool> delivery_keeps_halts{false};

// Only an interrupt changes what the game waits for, so the bound is a
// safety net, not a pace.
constexpr unsigned HALT_BOUND_MS = 10;
std::atomic<unsigned> halt_bound_ms{HALT_BOUND_MS};

std::atomic<bool> quit_requested{false};
std::atomic<bool> quit_handled{false};
std::atomic<void (*)()> quit_handler{nullptr};

}  // namespace

void bios_stub_handler() {}

void interrupts_init() {
    hw_guard guard(hw_mutex_create());
    for (auto& v : vectors) v.store(bios_stub_handler, std::memory_order_release);
    interrupts_masked.store(false, std::memory_order_relaxed);
    quit_requested.store(false);
    quit_handled.store(false);
    quit_handler.store(nullptr);
    halt_bound_ms.store(HALT_BOUND_MS);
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
    delivery_keeps_halts.store(false, std::memory_order_relaxed);
    handler();
    if (!delivery_keeps_halts.exchange(false, std::memory_order_relaxed)) halt_wake_all();
    return true;
}

void interrupts_shutdown() {
    {
        hw_guard guard(hw_mutex_create());
        delivery_stopped.store(true, std::memory_order_relaxed);
        interrupts_masked.store(true, std::memory_order_relaxed);
    }
    halt_wake_all();
}

std::atomic<void (*)(const char* wait, bool begins)> cpu_halt_trace{nullptr};

void cpu_wait_begin(const char* wait) {
    if (auto trace = cpu_halt_trace.load(std::memory_order_relaxed)) trace(wait, true);
}

void cpu_halt(const char* wait) {
    if (auto trace = cpu_halt_trace.load(std::memory_order_relaxed)) trace(wait, false);
    // The count this thread has seen: its previous halt's, so what was
    // delivered while the caller looked at its condition ends this halt at once.
    thread_local u64 seen = 0;
    auto quit_pending = [] { return quit_requested.load() && quit_handler.load() && !quit_handled.load(); };
    halt_state& h = halt();
    {
        std::unique_lock<std::mutex> lock(h.mutex);
        if (h.wakeups == seen && !quit_pending()) {
            ++h.sleepers;
            h.asleep_on = h.wakeups;
            if (h.halt_watchers != 0) h.halted.notify_all();
            h.woken.wait_for(lock, std::chrono::milliseconds(halt_bound_ms.load()), [&] { return h.wakeups != seen || quit_pending(); });
            --h.sleepers;
        }
        seen = h.wakeups;
    }
    if (quit_pending() && !quit_handled.exchange(true)) {
        if (void (*handler)() = quit_handler.load()) handler();
    }
}

bool interrupts_wait_for_halt(unsigned ms) {
    halt_state& h = halt();
    std::unique_lock<std::mutex> lock(h.mutex);
    ++h.halt_watchers;
    const bool halted = h.halted.wait_for(lock, std::chrono::milliseconds(ms), [&] {
        return (h.sleepers != 0 && h.asleep_on == h.wakeups) || delivery_stopped.load(std::memory_order_relaxed);
    });
    --h.halt_watchers;
    return halted;
}

u64 interrupts_delivery_count() {
    halt_state& h = halt();
    std::lock_guard<std::mutex> lock(h.mutex);
    return h.wakeups;
}

u64 interrupts_halted_on() {
    halt_state& h = halt();
    std::lock_guard<std::mutex> lock(h.mutex);
    return h.asleep_on;
}

void interrupt_keep_halts() { delivery_keeps_halts.store(true, std::memory_order_relaxed); }

void interrupts_request_quit() {
    quit_requested.store(true);
    halt_wake_all();
}

void interrupts_set_quit_handler(void (*handler)()) { quit_handler.store(handler); }

void cpu_halt_set_bound_ms(unsigned ms) { halt_bound_ms.store(ms); }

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

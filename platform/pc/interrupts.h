// Interrupt vectors of the emulated PC, their delivery by the host loop and
// the masking routines the game brackets its critical sections with.
#pragma once

#include <atomic>

#include "platform/pc/types.h"

using interrupt_handler = void (*)();

// Once, main thread, before the game thread exists: creates the hardware
// lock (unless it exists), fills every vector with bios_stub_handler,
// unmasks, clears a quit request and the quit handler, and puts the halt's
// bound back. Never fails; without a lock (it could not be made, one "velto: "
// line) the routines below run unlocked.
void interrupts_init();

// DOS names (game thread). getvect of a number above 255 is null; setvect
// ignores such numbers. No lock is taken; vectors are atomic pointers.
interrupt_handler getvect(unsigned vector);
void setvect(unsigned vector, interrupt_handler handler);

// Masking: game thread, or a handler on the main thread. Each takes the
// hardware lock, so a call made on the game thread while a handler runs on
// the main thread returns only after the handler has finished. disable (and
// interrupt_mask) creates the lock when it does not exist yet; the others
// use it only when it exists.
void disable();
void enable();
int SaveInterruptFlag();            // 1 when enabled, 0 when masked
void RestoreInterruptFlag(int flag);  // 0 masks, any other value unmasks

// Host delivery (main thread only): runs the vector's handler with the
// hardware lock held (creating the lock when it does not exist). False when
// masked, the vector is null or above 255, or delivery has stopped for good.
bool interrupt_deliver(unsigned vector);
// Stops delivery for good (every road out of the process). Main thread or
// game thread; after it returns no handler runs and none starts again.
void interrupts_shutdown();

// The processor's halt, for the game thread: sleeps until an interrupt
// delivery that ran a handler (one that did not call interrupt_keep_halts)
// has finished since this thread's previous
// halt returned (so a delivery that lands between the caller's check and its
// sleep is never missed), until delivery stops for good, or at most about
// 10 ms. Every game-thread loop that waits for something only an interrupt
// changes (tick counts, key state, the keyboard port) calls it in its body;
// none spins or yields. When the host has asked the game to quit and a quit
// handler is set, the first halt after that runs the handler (once). `wait`
// names the wait the loop stands for (null: none), for cpu_halt_trace.
void cpu_halt(const char* wait = nullptr);
// Tests only: when set, every halt calls it first, on the halting thread,
// with the halt's `wait` and `begins` false, before it looks at the wake-ups
// (null in the game). A trace may throw to end the wait: the halt holds no
// lock then. cpu_wait_begin calls it with `begins` true.
extern std::atomic<void (*)(const char* wait, bool begins)> cpu_halt_trace;
// A named wait's begin mark, called once as a call of the wait begins
// (before its loop): the trace tells one call from the next, so a test's
// watchdog times each call on its own. One load of a null hook in the game.
void cpu_wait_begin(const char* wait);
// For a handler (main thread, inside its delivery): this delivery changed
// nothing a halted loop waits for, so it ends no halt. The timer handler's
// music-only ticks use it: the game's clock and keys stay as they were.
void interrupt_keep_halts();
// The host's request that the game leave through its orderly exit (the
// window was closed). Any thread; wakes a halted game thread.
void interrupts_request_quit();
// The game's orderly exit, run by cpu_halt once a quit has been asked for.
// Set it once the exit has what it saves (the configuration loaded); null
// clears it. Game thread.
void interrupts_set_quit_handler(void (*handler)());
// The lockstep host (main thread), or any other thread but the game's:
// waits up to `ms` milliseconds until the game thread sleeps in a halt that
// has seen every delivery finished so far, i.e. it waits for an interrupt
// and has acted on every earlier one. True then, or once delivery has
// stopped for good; false when the time ran out. A delivery made only while
// this holds reaches the game at a fixed point of its run, however fast the
// machine is.
bool interrupts_wait_for_halt(unsigned ms);
// The same record read without waiting (any thread): how many deliveries
// have finished so far (with the wake-ups that stand for one), and the count
// the game's latest halt fell asleep on. A halt asleep on a count at or past
// the one read after a delivery began after that delivery, so the game has
// run, and looked at what it waits for, since then.
u64 interrupts_delivery_count();
u64 interrupts_halted_on();
// Tests: the halt's safety bound in milliseconds (interrupts_init puts the
// 10 ms back), long enough to tell a wake-up from the bound.
void cpu_halt_set_bound_ms(unsigned ms);

// True when interrupts are not masked; read without the lock. Any thread.
bool interrupts_enabled();
// The host module's names for getvect, setvect, disable and enable.
interrupt_handler interrupt_get_vector(unsigned vector);
void interrupt_set_vector(unsigned vector, interrupt_handler handler);
void interrupt_mask();
void interrupt_unmask();
// Lock and unlock the hardware lock when it exists; they never create it, so
// before interrupts_init they take nothing. Any thread, in pairs.
void hardware_lock();
void hardware_unlock();
// The handler in every vector the game has not set: does nothing.
void bios_stub_handler();


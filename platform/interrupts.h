// Interrupt vectors of the emulated PC, their delivery by the host loop and
// the masking routines the game brackets its critical sections with.
#pragma once

#include "platform/types.h"

using interrupt_handler = void (*)();

// Once, main thread, before the game thread exists: creates the hardware
// lock, fills every vector with bios_stub_handler, unmasks.
void interrupts_init();

// DOS names (game thread). getvect of a number above 255 is null; setvect
// ignores such numbers. No lock is taken; vectors are atomic pointers.
interrupt_handler getvect(unsigned vector);
void setvect(unsigned vector, interrupt_handler handler);

// Masking: each takes the hardware lock, so a call made while a handler runs
// on the main thread returns only after the handler has finished.
void disable();
void enable();
int SaveInterruptFlag();            // 1 when enabled, 0 when masked
void RestoreInterruptFlag(int flag);

// Host delivery (main thread only): runs the vector's handler with the
// hardware lock held. False when masked or the vector is null/out of range.
bool interrupt_deliver(unsigned vector);
// Stops delivery for good (every road out of the process). Main thread or
// game thread; after it returns no handler runs and none starts again.
void interrupts_shutdown();

bool interrupts_enabled();
interrupt_handler interrupt_get_vector(unsigned vector);
void interrupt_set_vector(unsigned vector, interrupt_handler handler);
void interrupt_mask();
void interrupt_unmask();
void hardware_lock();
void hardware_unlock();
void bios_stub_handler();

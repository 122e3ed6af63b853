// The OPL2 chip (ymfm's YM3812) behind plain functions.
//
// One chip for the whole process, built before main and never destroyed, so
// no exit-time destructor can race the audio thread. Every call takes the
// chip lock; when the hardware lock is held too it was taken first (the audio
// thread takes only the chip lock). The chip's own timers, busy flag and
// interrupt line are not modelled: the port module keeps the timer status.
#pragma once

#include "platform/pc/types.h"

// Resets the chip (all registers 0, silent). opl_init: hardware_init at host
// start-up; opl_reset: the same, for tests and a later reset.
void opl_init();
void opl_reset();
// Writes one register: address then data, as one step under the chip lock.
// Game thread, or the main thread inside the timer handler.
void opl_write(u8 reg, u8 value);
// n samples at the chip's rate (one per 49716 Hz output frame), each the
// chip's sample x 2 clamped to -32768..32767; the whole call holds the chip
// lock. Audio thread (or tests).
void opl_generate(i16* out, int n);

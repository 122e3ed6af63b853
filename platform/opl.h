// The OPL2 chip (ymfm's YM3812) behind plain functions. Every call takes the
// chip lock; the hardware lock, when held, is always taken first.
#pragma once

#include "platform/types.h"

void opl_init();
void opl_reset();
void opl_write(u8 reg, u8 value);
// n samples at the chip's rate, each the chip's sample x 2, clamped.
void opl_generate(i16* out, int n);

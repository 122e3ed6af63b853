// I/O ports of the emulated PC: PIT channels 0 and 2, the keyboard controller
// (0x60/0x61), the PC speaker gate, the AdLib ports 0x388/0x389 with a shadow
// of the OPL2 timers, the game port 0x201 and the EGA register ports.
#pragma once

#include <atomic>

#include "platform/types.h"

// DOS port routines. Game thread, or the main thread inside a handler.
// Unknown ports read -1 and ignore writes.
int inportb(int port);
void outportb(int port, int value);
void outport(int port, int word);  // low byte to port, high byte to port + 1

// Resets every port state and the OPL2 chip. Main thread, at start-up,
// before the game thread exists.
void hardware_init();

// Host side of the keyboard controller (main thread).
void keyboard_push_scancode(u8 code);
bool keyboard_has_scancode();

// PIT channel 0: reload (0 stands for 65536) and its rate in Hz.
u16 pit_divisor();
double pit_frequency();

// Speaker snapshot: bits 0-15 channel 2's reload, bit 16 sounding. Audio thread.
int speaker_state();
double speaker_frequency();

// Busy-waits until the host clock has advanced by the given microseconds.
void PlatformDelayMicroseconds(unsigned microseconds);

// Data writes to port 0x389 since process start (the status line shows it).
u32 adlib_write_count();

inline constexpr double PIT_INPUT_HZ = 1193181.8181818;

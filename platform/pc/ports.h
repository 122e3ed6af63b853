// I/O ports of the emulated PC: PIT channels 0 and 2, the keyboard controller
// (0x60/0x61), the PC speaker gate, the AdLib ports 0x388/0x389 with a shadow
// of the OPL2 timers, the game port 0x201 and the EGA register ports.
#pragma once

#include <atomic>

#include "platform/pc/types.h"

// DOS port routines. Game thread, or the main thread inside a handler.
// inportb returns the byte read (sign-extended where the port's value has bit
// 7 set: 0x201 and the OPL2 status); ports outside the model read -1 and
// ignore writes. Only the low 8 bits of an outportb value count. No failure.
int inportb(int port);
void outportb(int port, int value);
void outport(int port, int word);  // low byte to port, then high byte to port + 1

// Resets every port state and the OPL2 chip (not the write counts). Main
// thread, at start-up, before the game thread exists.
void hardware_init();

// Takes the AdLib card out (false) or puts it back (hardware_init does too).
// Without it the status port 0x388 reads 0xFF, as an empty port does, so no
// detection finds a chip; writes still reach the emulated chip and the write
// count, so a test sees every write the game makes without a card. Tests.
void adlib_set_present(bool present);

// Host side of the keyboard controller. Main thread, before each delivery of
// interrupt 9: latches the code for port 0x60 and sets the pending flag that
// the acknowledge through port 0x61 clears.
void keyboard_push_scancode(u8 code);
bool keyboard_has_scancode();

// PIT channel 0: its reload (0 stands for 65536) and its rate in Hz (always
// positive). Any thread; the host loop reads them every pass.
u16 pit_divisor();
double pit_frequency();

// Speaker snapshot: bits 0-15 channel 2's reload, bit 16 sounding (port 0x61
// bits 0 and 1 both set), one atomic load. Any thread; the audio callback
// reads it. speaker_frequency: the tone in Hz, 0.0 when silent or reload 0.
int speaker_state();
double speaker_frequency();

// Busy-waits until the host nanosecond clock has advanced by microseconds x
// 1000. Game thread (the AdLib detection).
void PlatformDelayMicroseconds(unsigned microseconds);

// Data writes to port 0x389 since the process started (the status line shows
// it). Any thread.
u32 adlib_write_count();

// Writes that drive the speaker since the process started: to port 0x42,
// to port 0x43 selecting channel 2, to port 0x61. With VELTO_SPEAKER_LOG
// set, each also writes "spk PP=VV" (port, value) on standard error. Any
// thread.
u32 speaker_write_count();

inline constexpr double PIT_INPUT_HZ = 1193181.8181818;

// Placeholder: link stubs until the port model is written.
#include "platform/ports.h"
int inportb(int) { return -1; }
void outportb(int, int) {}
void outport(int, int) {}
void hardware_init() {}
void keyboard_push_scancode(u8) {}
bool keyboard_has_scancode() { return false; }
u16 pit_divisor() { return 0; }
// Matches pit_divisor above: its 0 stands for 65536, so the rate is about 18.2 Hz.
double pit_frequency() { return PIT_INPUT_HZ / 65536.0; }
int speaker_state() { return 0; }
double speaker_frequency() { return 0.0; }
// Returns at once; a wait on platform_main.cpp's host_ticks_ns, which stays 0, would never end.
void PlatformDelayMicroseconds(unsigned) {}
u32 adlib_write_count() { return 0; }

// Scripted input: a text file of timed key presses, releases and taps that
// drives the game through the same scancode path as real keys.
#pragma once

#include "platform/types.h"

// Main thread, before the game thread exists. Null does nothing.
void input_script_load(const char* path);
// The next event's XT code when its time has come, else 0.
u8 input_script_next(u32 now_ms);
bool input_script_active();
bool input_script_finished();
u8 input_xt_from_name(const char* name);

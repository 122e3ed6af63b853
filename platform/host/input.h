// Scripted input: a text file of timed key presses, releases and taps that
// drives the game through the same scancode path as real keys.
//
// Script lines (at most 255 characters per read; longer lines read as several):
//   <time ms> <action> <key>     e.g. "1500 tap space"
// time: decimal milliseconds since the host loop started (0 to 4294967295,
// an optional '+', read up to the first non-digit; a '-' sign or a larger
// value makes the line unparsable);
// action: "down" (make code), "up" (break code), "tap" (make code, then the
// break code 120 ms later, the time wrapping at 2^32); key: a lower-case name
// of the key table (input_xt_from_name). Lines beginning with a line feed, a
// carriage return or '#' are skipped. Bad lines are reported on standard
// error with the file name and line number and skipped. At most 512 events;
// the surplus is dropped silently.
//
// All of it runs on the main thread: loaded before the game thread exists and
// read afterwards only by the host loop. Nothing here is shared.
#pragma once

#include <cstdio>

#include "platform/pc/types.h"

struct script_event {
    u32 time_ms;  // since the host loop started
    u8 code;      // XT make code, bit 7 set for a release
};

inline constexpr int SCRIPT_MAX_EVENTS = 512;
inline constexpr u32 SCRIPT_TAP_MS = 120;

// Reads and sorts the script (events of equal time keep file order); null
// does nothing. A file that cannot be opened leaves no script loaded.
void input_script_load(const char* path);
// The same from an open stream, `name` standing for the file in the
// messages; the caller closes it.
void input_script_read(const char* name, std::FILE* fp);
// The next event's XT code when its time has come (and moves past it), else
// 0 (no XT code is 0). The host loop calls it until it returns 0.
u8 input_script_next(u32 now_ms);
// The time of the next event not yet handed out; false when there is none.
bool input_script_next_time(u32* time_ms);
// True once a script file was opened and read, even an empty one.
bool input_script_active();
// True when a script was loaded and every event has been handed out.
bool input_script_finished();
// The key name's XT make code (exact, case-sensitive match), 0 when unknown.
u8 input_xt_from_name(const char* name);
// Sort order of the script: -1, 0 or 1 by the unsigned times.
int compare_events(const script_event& a, const script_event& b);

// For tests: the loaded events in sorted order, and a return to program start.
int input_script_event_count();
script_event input_script_event(int index);
void input_script_reset();

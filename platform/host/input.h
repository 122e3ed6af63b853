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
// The scancode ring below holds the codes of real and scripted keys alike
// until interrupt 9 hands them to the game.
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

// --- the scancode ring

// XT codes waiting for interrupt 9, in the order they were queued. Empty
// when queue_head equals queue_tail, full when one more code would make them
// equal: at most KEY_RING_SLOTS - 1 codes wait at once.
inline constexpr int KEY_RING_SLOTS = 64;

struct key_ring {
    u8 scancode_queue[KEY_RING_SLOTS] = {};
    int queue_tail = 0;  // next slot to write
    int queue_head = 0;  // next slot to deliver
    // Per make code: the delivery count read just after that make code went
    // to the game, until its break code goes; 0 when none is outstanding.
    u64 make_mark[128] = {};
};

// Queues a code; false when the ring is full and the code was dropped.
bool key_ring_queue(key_ring& ring, u8 code);
bool key_ring_empty(const key_ring& ring);
// The code at the head when it may go to the game now, else 0 (the ring is
// empty, or the head must wait). A make code may always go. A break code
// waits until the game has run since its make code went: until its latest
// halt fell asleep (`halted_on`, interrupts_halted_on) on a count at or past
// the make's mark. A break code whose make code never went (dropped from a
// full ring) does not wait. A waiting head holds back every code behind it.
u8 key_ring_ready(const key_ring& ring, u64 halted_on);
// The head went to the game; `delivered` is the delivery count read after
// it (interrupts_delivery_count), the mark of a make code.
void key_ring_delivered(key_ring& ring, u64 delivered);

// The host loop's keyboard step. `pc` gives: settle() (in lockstep, waits
// until the game is halted and has acted on every delivery; else nothing),
// halted_on() and delivery_count() (the marks above), deliver(code)
// (latches the code at port 0x60 and delivers interrupt 9; false while
// interrupts are masked). The codes go one delivery each, in order, until
// the ring is empty, a delivery is refused (the code stays at the head and
// is latched again next pass) or the head must wait for the game to run.
// So a press and its release that came due together reach the game in two
// deliveries with a halt of the game between them, and a wait that polls
// port 0x60 sees the press.
template <class Pc>
void key_ring_deliver(key_ring& ring, Pc& pc) {
    while (!key_ring_empty(ring)) {
        pc.settle();
        const u8 code = key_ring_ready(ring, pc.halted_on());
        if (code == 0 || !pc.deliver(code)) return;
        key_ring_delivered(ring, pc.delivery_count());
    }
}

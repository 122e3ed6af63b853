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
// equal: at most KEY_RING_SLOTS - 1 codes wait at once. A slot is kept for
// the break code of every key the game holds down or will (its make code is
// waiting or went, and its break code has not been queued since), so no
// release of a press that entered is ever dropped.
inline constexpr int KEY_RING_SLOTS = 64;

// The shortest time a press is held when its release came with it (queued
// in the same pass, or stamped with the same time): one frame of the game,
// 13 ticks of its clock. The game clock runs at the PIT's 1193181.8 Hz over
// 8514 in every mode (at the music rate of 2128 it steps every fourth tick,
// a little faster), so 13 * 8514 PIT clocks (of 11/13125000 s), rounded up,
// cover a frame.
inline constexpr u64 KEY_RING_FRAME_NS = (13ull * 8514 * 1000000000ull * 11 + 13125000 - 1) / 13125000;
static_assert(KEY_RING_FRAME_NS > 92700000 && KEY_RING_FRAME_NS < 92800000);

// The time the codes found together in one pass take to reach the game,
// from the first of them on: long enough for any tap and for the game to
// draw a box between two keys typed one after the other, short enough that
// keys found after a long stall, and the keys typed after them, are not
// held up for as long as the loop stood. Their distances are shrunk in
// proportion to fit it (a hold found late is released within it).
inline constexpr u64 KEY_RING_CAP_NS = 1000000000;
static_assert(KEY_RING_CAP_NS >= KEY_RING_FRAME_NS);

// The scale of a group's distances, in parts of KEY_RING_SCALE_ONE.
inline constexpr u64 KEY_RING_SCALE_ONE = 1ull << 32;

// Times are nanoseconds on the host loop's clock (the lockstep clock in
// lockstep); a pass is one call of key_ring_deliver. A group is the codes
// queued in one pass.

// A code from the moment it went to the game: the last one of any key, and
// each make code until its break code goes.
struct key_ring_went {
    u64 mark = 0;       // the delivery count read just after it went; 0: none
    u64 got_ns = 0;     // when the host got it
    u64 went_ns = 0;    // when it went
    u64 queued_in = 0;  // the pass that queued it
    u64 went_in = 0;    // the pass it went in
};

struct key_ring {
    u8 scancode_queue[KEY_RING_SLOTS] = {};
    u64 got_at[KEY_RING_SLOTS] = {};     // when the host got the code
    u64 queued_in[KEY_RING_SLOTS] = {};  // the pass that queued it
    int queue_tail = 0;  // next slot to write
    int queue_head = 0;  // next slot to deliver
    u64 pass = 0;        // the pass codes queued now belong to
    key_ring_went last;                // the code that went last, of any key
    key_ring_went presses[128] = {};  // by make code, while its break code has not gone
    // The scale of the distances of the group that goes now, set when its
    // first code goes: KEY_RING_SCALE_ONE keeps them whole.
    u64 scale = KEY_RING_SCALE_ONE;
    // By make code: the last of its codes queued was the make code, so the
    // game holds the key or will, and a slot is kept for its break code.
    bool held[128] = {};
    int held_count = 0;
    // A press was dropped since the last one that entered; the overflows
    // begun so far (each one logged once).
    bool dropping = false;
    u64 overflows = 0;
    // Set when the program is to end: no code waits for a time any more.
    bool quitting = false;
};

// True when the ring takes `code` now: a press when there is a slot for it
// and one for the break code of every key held (its own included); the
// break code of a held key always; any other break code when a slot is left
// over.
bool key_ring_has_room(const key_ring& ring, u8 code);
// Queues a code the host got at `got_ns`; false when there was no room and
// the code was dropped (the first drop of an overflow logs a line). A
// waiting head only holds the codes behind it: no code is dropped for a
// wait, only for a ring filled faster than the game takes it.
bool key_ring_queue(key_ring& ring, u8 code, u64 got_ns);
bool key_ring_empty(const key_ring& ring);
// The script's events due at `now_ms`, in order, into the ring while it has
// room for each, got at got_ns(the event's time). An event that finds no
// room stays unread until a later pass (only when the ring is empty, every
// slot kept for a held key's break code, is it read and dropped). True when
// a due event waits for room.
bool key_ring_take_script(key_ring& ring, u32 now_ms, u64 (*got_ns)(u32 script_ms));
// The head, press or release, waits:
// - until the game has run since the code before it went: until its latest
//   halt fell asleep (`halted_on`, interrupts_halted_on) on a count at or
//   past that code's mark. So a wait that takes a key by seeing its break
//   code and then a new make code sees the break;
// - when it was queued in the same pass as the code before it (they were
//   found together, as after a stall) and got later than it: until that
//   code's delivery time plus the time between the two as the host got
//   them, times the group's scale. The scale is set when the group's first
//   code goes: whole when the group fits KEY_RING_CAP_NS that way, else the
//   largest that makes it fit, with each release still a frame after its
//   press (0 when the frames alone take longer: one frame each). So keys
//   typed while the loop stood reach the game as far apart as they were
//   typed, or shrunk alike to about a second, and the game has time to
//   draw a box between them; a code queued in a later pass than the code
//   before it has no time to wait for, so normal play and the keys typed
//   after a stall wait behind the group only as long as it drains;
// - a break code whose make code went: when both were queued in one pass,
//   or the host got both at the same time, until a frame (KEY_RING_FRAME_NS)
//   after the make went, so a pair that came together is held a frame; when
//   it was in the ring by the pass its make code went in, until the make's
//   delivery time plus the time between the two as the host got them, at
//   most KEY_RING_CAP_NS, so a tap keeps its length however late the game
//   took its make code.
// The later time of the two rules counts. While `quitting` no code waits
// for a time (the halt is still waited for). A waiting head holds back
// every code behind it.
//
// The time from which the head may go, 0 when it waits for no time (or the
// ring is empty).
u64 key_ring_due(const key_ring& ring);
// True when the head waits for the game to halt since the code before it.
bool key_ring_needs_halt(const key_ring& ring, u64 halted_on);
// The code at the head when it may go to the game at `now_ns`, else 0 (the
// ring is empty, or the head must wait).
u8 key_ring_ready(const key_ring& ring, u64 halted_on, u64 now_ns);
// The head went to the game at `now_ns`; `delivered` is the delivery count
// read after it (interrupts_delivery_count), the code's mark. The first code
// of a group sets the scale of the rest.
void key_ring_delivered(key_ring& ring, u64 delivered, u64 now_ns);

// The host loop's keyboard step, one pass. `pc` gives: settle() (in
// lockstep, waits until the game is halted and has acted on every delivery;
// else nothing), now() (the loop's clock in nanoseconds), halted_on() and
// delivery_count() (the marks above), deliver(code) (latches the code at
// port 0x60 and delivers interrupt 9; false while interrupts are masked).
// The codes go one delivery each, in order, until the ring is empty, a
// delivery is refused (the code stays at the head and is latched again next
// pass) or the head must wait. So each code reaches the game in a delivery
// of its own with a halt of the game since the one before it, a press and
// its release that came due together go a frame apart, and codes found
// together go as far apart as the host got them, shrunk to about a second:
// every wait of the game, one that polls port 0x60 or a frame that reads
// the keys once, sees each press, and one that waits for a break code and
// then a make code sees both.
template <class Pc>
void key_ring_deliver(key_ring& ring, Pc& pc) {
    while (!key_ring_empty(ring)) {
        pc.settle();
        const u8 code = key_ring_ready(ring, pc.halted_on(), pc.now());
        if (code == 0 || !pc.deliver(code)) break;
        key_ring_delivered(ring, pc.delivery_count(), pc.now());
    }
    ++ring.pass;
}

// Scripted input: loads a script of timed key events once at start-up and
// hands their XT codes to the host loop as they come due.
//
// Departures from a plain scanf reader: the time field must be a decimal
// number that fits 32 bits (a negative or larger value is a line that cannot
// be parsed, not a silently wrapped time), and the sort is stable, so events
// of equal time keep the order of the file.

#include "platform/host/input.h"

#include <algorithm>
#include <iterator>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files/read_file.h"

namespace {

struct key_name {
    const char* name;
    u8 code;
};

// XT set-1 make codes of the keys a script may name, in code order.
constexpr key_name key_names[] = {
    {"esc", 0x01},       {"1", 0x02},      {"2", 0x03},      {"3", 0x04},      {"4", 0x05},
    {"5", 0x06},         {"6", 0x07},      {"7", 0x08},      {"8", 0x09},      {"9", 0x0A},
    {"0", 0x0B},         {"minus", 0x0C},  {"equals", 0x0D}, {"backspace", 0x0E},
    {"tab", 0x0F},       {"q", 0x10},      {"w", 0x11},      {"e", 0x12},      {"r", 0x13},
    {"t", 0x14},         {"y", 0x15},      {"u", 0x16},      {"i", 0x17},      {"o", 0x18},
    {"p", 0x19},         {"enter", 0x1C},  {"ctrl", 0x1D},   {"a", 0x1E},      {"s", 0x1F},
    {"d", 0x20},         {"f", 0x21},      {"g", 0x22},      {"h", 0x23},      {"j", 0x24},
    {"k", 0x25},         {"l", 0x26},      {"lshift", 0x2A}, {"z", 0x2C},      {"x", 0x2D},
    {"c", 0x2E},         {"v", 0x2F},      {"b", 0x30},      {"n", 0x31},      {"m", 0x32},
    {"rshift", 0x36},    {"alt", 0x38},    {"space", 0x39},  {"f1", 0x3B},     {"f2", 0x3C},
    {"f3", 0x3D},        {"f4", 0x3E},     {"f5", 0x3F},     {"f6", 0x40},     {"f7", 0x41},
    {"f8", 0x42},        {"f9", 0x43},     {"f10", 0x44},    {"home", 0x47},   {"up", 0x48},
    {"pageup", 0x49},    {"left", 0x4B},   {"right", 0x4D},  {"end", 0x4F},    {"down", 0x50},
    {"pagedown", 0x51},  {"insert", 0x52}, {"delete", 0x53},
};
static_assert(sizeof key_names / sizeof key_names[0] == 67);

constexpr u8 kReleaseBit = 0x80;
constexpr int kLineSize = 256;  // reads of at most 255 characters

script_event script[SCRIPT_MAX_EVENTS];
int script_count = 0;
int script_next_index = 0;
u8 script_loaded = 0;  // 1 once a script file was opened and read

void append_event(u32 time_ms, u8 code) {
    if (script_count < SCRIPT_MAX_EVENTS) script[script_count++] = {time_ms, code};
}

// Reads a line's three fields the way "%lu %31s %31s" does: leading blanks,
// an optional '+', the decimal digits up to the first non-digit, then the
// action word and the key name. A time that would not fit 32 bits, or one
// with a '-' sign, makes the line unparsable instead of wrapping silently.
bool parse_fields(const char* line, u32* time_ms, char (&action)[32], char (&key)[32]) {
    const char* p = line;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (*p == '+') ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    u64 value = 0;
    bool fits = true;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        if (fits) value = value * 10 + static_cast<u64>(*p - '0');
        if (value > 0xFFFFFFFFull) fits = false;
    }
    if (!fits || std::sscanf(p, "%31s %31s", action, key) != 2) return false;
    *time_ms = static_cast<u32>(value);
    return true;
}

// Equal times keep the order of the file.
void sort_events() {
    std::stable_sort(script, script + script_count,
                     [](const script_event& a, const script_event& b) { return compare_events(a, b) < 0; });
}

void parse_line(const char* path, int line_number, const char* line) {
    char action[32];
    char key[32];
    u32 time_ms = 0;
    if (!parse_fields(line, &time_ms, action, key)) {
        std::fprintf(stderr, "velto: %s:%d: cannot parse\n", path, line_number);
        return;
    }
    // The key is judged before the action.
    const u8 code = input_xt_from_name(key);
    if (code == 0) {
        std::fprintf(stderr, "velto: %s:%d: unknown key '%s'\n", path, line_number, key);
        return;
    }
    if (std::strcmp(action, "down") == 0) {
        append_event(time_ms, code);
    } else if (std::strcmp(action, "up") == 0) {
        append_event(time_ms, static_cast<u8>(code | kReleaseBit));
    } else if (std::strcmp(action, "tap") == 0) {
        append_event(time_ms, code);
        append_event(time_ms + SCRIPT_TAP_MS, static_cast<u8>(code | kReleaseBit));  // wraps at 2^32
    } else {
        std::fprintf(stderr, "velto: %s:%d: unknown action '%s'\n", path, line_number, action);
    }
}

}  // namespace

int compare_events(const script_event& a, const script_event& b) {
    if (a.time_ms < b.time_ms) return -1;
    return a.time_ms > b.time_ms ? 1 : 0;
}

u8 input_xt_from_name(const char* name) {
    for (const key_name& k : key_names) {
        if (std::strcmp(k.name, name) == 0) return k.code;
    }
    return 0;
}

void input_script_load(const char* path) {
    if (path == nullptr) return;
    // A named pipe or a device is refused, not waited on.
    std::FILE* fp = OpenRegularFile(path);
    if (fp == nullptr) {
        std::fprintf(stderr, "velto: cannot open input script %s (%s)\n", path, FileErrorText(errno));
        return;
    }
    input_script_read(path, fp);
    std::fclose(fp);
}

void input_script_read(const char* name, std::FILE* fp) {
    char line[kLineSize];
    int line_number = 0;
    // Every read counts as a line, skipped ones too, so the numbers in the
    // messages match what fgets saw.
    while (std::fgets(line, sizeof line, fp) != nullptr) {
        ++line_number;
        if (line[0] == '\n' || line[0] == '\r' || line[0] == '#') continue;
        parse_line(name, line_number, line);
    }
    sort_events();
    script_loaded = 1;
    std::printf("velto: loaded %d scripted key events from %s\n", script_count, name);
    std::fflush(stdout);
}

u8 input_script_next(u32 now_ms) {
    if (script_next_index < script_count && script[script_next_index].time_ms <= now_ms) {
        return script[script_next_index++].code;
    }
    return 0;
}

bool input_script_next_time(u32* time_ms) {
    if (script_next_index >= script_count) return false;
    *time_ms = script[script_next_index].time_ms;
    return true;
}

bool input_script_active() { return script_loaded != 0; }

bool input_script_finished() { return script_loaded != 0 && script_next_index >= script_count; }

int input_script_event_count() { return script_count; }

script_event input_script_event(int index) {
    return index >= 0 && index < script_count ? script[index] : script_event{0, 0};
}

void input_script_reset() {
    script_count = 0;
    script_next_index = 0;
    script_loaded = 0;
}

namespace {

int ring_waiting(const key_ring& ring) { return (ring.queue_tail - ring.queue_head + KEY_RING_SLOTS) % KEY_RING_SLOTS; }
int ring_next(int slot) { return (slot + 1) % KEY_RING_SLOTS; }

// The distance the host got `later` after `earlier`, 0 when not after it,
// at most the cap.
u64 got_apart(u64 earlier, u64 later) {
    return later > earlier ? std::min(later - earlier, KEY_RING_CAP_NS) : 0;
}

// `distance` times `scale` parts of KEY_RING_SCALE_ONE (at most one), in
// two halves so that no product overflows.
u64 scaled(u64 distance, u64 scale) {
    return (distance >> 32) * scale + (((distance & 0xFFFFFFFFu) * scale) >> 32);
}

// When the code in `slot` may go, `last` the code that went before it and
// `press` the record of its key's make code, with the group's distances
// times `scale`; 0 when it waits for no time.
u64 due_after(const key_ring& ring, int slot, const key_ring_went& last, const key_ring_went& press, u64 scale) {
    const u8 code = ring.scancode_queue[slot];
    const u64 got = ring.got_at[slot];
    const u64 queued_in = ring.queued_in[slot];
    u64 due = 0;
    // Found together with the code before it: as far after it as got, scaled.
    if (last.mark != 0 && queued_in == last.queued_in && got > last.got_ns) {
        due = last.went_ns + scaled(got - last.got_ns, scale);
    }
    // A release: a frame at least after its press when they came together
    // (the distance between them is the group's, above); as far after it as
    // got when it was waiting by the time its press went.
    if ((code & kReleaseBit) != 0 && press.mark != 0) {
        if (queued_in == press.queued_in || got <= press.got_ns) {
            due = std::max(due, press.went_ns + KEY_RING_FRAME_NS);
        } else if (queued_in <= press.went_in) {
            due = std::max(due, press.went_ns + got_apart(press.got_ns, got));
        }
    }
    // 0 stands for no wait: either rule gives a time past a delivery's.
    return due;
}

// Records the code in `slot` as gone: the last code, and its key's press.
void note_went(const key_ring& ring, int slot, const key_ring_went& went, key_ring_went& last,
               key_ring_went (&presses)[128]) {
    const u8 code = ring.scancode_queue[slot];
    last = went;
    if ((code & kReleaseBit) == 0) {
        presses[code] = went;
    } else {
        presses[code & 0x7F].mark = 0;
    }
}

// How long after `start` the codes of the head's group go, from the head on,
// with `last` and `presses` as the ring has them, at `scale`, each as soon
// as its rules let it (the game's halts between them not counted).
u64 group_length(const key_ring& ring, u64 start, u64 scale) {
    key_ring_went last = ring.last;
    key_ring_went presses[128];
    std::copy(std::begin(ring.presses), std::end(ring.presses), presses);
    u64 at = start;
    const u64 group = ring.queued_in[ring.queue_head];
    for (int slot = ring.queue_head; slot != ring.queue_tail && ring.queued_in[slot] == group; slot = ring_next(slot)) {
        at = std::max(at, due_after(ring, slot, last, presses[ring.scancode_queue[slot] & 0x7F], scale));
        note_went(ring, slot, {last.mark + 1, ring.got_at[slot], at, group, ring.pass}, last, presses);
    }
    return at - start;
}

// The scale of the group whose first code went at `start` (the ring's last
// code), for the rest of it from the head on: whole when the group fits the
// cap so; else shrunk in proportion to fit it, unless the releases' frames
// make it longer, then the largest scale that fits; 0 when none does.
u64 group_scale(const key_ring& ring, u64 start) {
    if (key_ring_empty(ring) || ring.queued_in[ring.queue_head] != ring.last.queued_in) return KEY_RING_SCALE_ONE;
    if (group_length(ring, start, KEY_RING_SCALE_ONE) <= KEY_RING_CAP_NS) return KEY_RING_SCALE_ONE;
    u64 span = 0;  // the distances the group keeps when whole
    u64 earlier = ring.last.got_ns;
    for (int slot = ring.queue_head; slot != ring.queue_tail && ring.queued_in[slot] == ring.last.queued_in;
         slot = ring_next(slot)) {
        if (ring.got_at[slot] > earlier) span += ring.got_at[slot] - earlier;
        earlier = ring.got_at[slot];
    }
    u64 fits = 0, fails = span > KEY_RING_CAP_NS ? KEY_RING_CAP_NS * KEY_RING_SCALE_ONE / span : KEY_RING_SCALE_ONE;
    if (fails < KEY_RING_SCALE_ONE && group_length(ring, start, fails) <= KEY_RING_CAP_NS) return fails;
    if (group_length(ring, start, 0) > KEY_RING_CAP_NS) return 0;
    while (fails - fits > 1) {
        const u64 mid = fits + (fails - fits) / 2;
        (group_length(ring, start, mid) <= KEY_RING_CAP_NS ? fits : fails) = mid;
    }
    return fits;
}

}  // namespace

bool key_ring_has_room(const key_ring& ring, u8 code) {
    const int free = KEY_RING_SLOTS - 1 - ring_waiting(ring);
    const bool held = ring.held[code & 0x7F];
    // A held key's break code has its slot kept: free covers held_count.
    if ((code & kReleaseBit) != 0) return held ? free > 0 : free - ring.held_count > 0;
    return free - ring.held_count >= (held ? 1 : 2);
}

bool key_ring_queue(key_ring& ring, u8 code, u64 got_ns) {
    if (!key_ring_has_room(ring, code)) {
        if (!ring.dropping) {
            ++ring.overflows;
            std::fprintf(stderr, "velto: the key ring is full: key presses are dropped until the game takes keys\n");
        }
        ring.dropping = true;
        return false;
    }
    bool& held = ring.held[code & 0x7F];
    const bool press = (code & kReleaseBit) == 0;
    if (held != press) {
        held = press;
        ring.held_count += press ? 1 : -1;
    }
    if (press) ring.dropping = false;
    ring.scancode_queue[ring.queue_tail] = code;
    ring.got_at[ring.queue_tail] = got_ns;
    ring.queued_in[ring.queue_tail] = ring.pass;
    ring.queue_tail = ring_next(ring.queue_tail);
    return true;
}

bool key_ring_empty(const key_ring& ring) { return ring.queue_head == ring.queue_tail; }

bool key_ring_take_script(key_ring& ring, u32 now_ms, u64 (*got_ns)(u32 script_ms)) {
    while (script_next_index < script_count && script[script_next_index].time_ms <= now_ms) {
        const script_event& event = script[script_next_index];
        // Room comes as the game takes the codes waiting.
        if (!key_ring_has_room(ring, event.code) && !key_ring_empty(ring)) return true;
        ++script_next_index;
        key_ring_queue(ring, event.code, got_ns(event.time_ms));
    }
    return false;
}

u64 key_ring_due(const key_ring& ring) {
    if (key_ring_empty(ring) || ring.quitting) return 0;
    const int head = ring.queue_head;
    return due_after(ring, head, ring.last, ring.presses[ring.scancode_queue[head] & 0x7F], ring.scale);
}

bool key_ring_needs_halt(const key_ring& ring, u64 halted_on) {
    return !key_ring_empty(ring) && ring.last.mark != 0 && halted_on < ring.last.mark;
}

u8 key_ring_ready(const key_ring& ring, u64 halted_on, u64 now_ns) {
    if (key_ring_empty(ring) || key_ring_needs_halt(ring, halted_on)) return 0;
    const u64 due = key_ring_due(ring);
    return due == 0 || now_ns >= due ? ring.scancode_queue[ring.queue_head] : 0;
}

void key_ring_delivered(key_ring& ring, u64 delivered, u64 now_ns) {
    if (key_ring_empty(ring)) return;
    const int head = ring.queue_head;
    const bool starts_group = ring.last.mark == 0 || ring.last.queued_in != ring.queued_in[head];
    // A mark of 0 means none: a delivery has always counted at least itself.
    note_went(ring, head, {delivered != 0 ? delivered : 1, ring.got_at[head], now_ns, ring.queued_in[head], ring.pass},
              ring.last, ring.presses);
    ring.queue_head = ring_next(head);
    if (starts_group) ring.scale = group_scale(ring, now_ns);
}

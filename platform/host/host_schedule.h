// The host loop's schedule: the screenshots of VELTO_SHOT_MS parsed into
// millisecond times, and the watch for a pass that came late. Header-only
// so the host and its unit tests share it.
#pragma once

#include <cstdint>
#include <cstdlib>

// Parses up to `max_times` times from `text` into `times`, in the order given;
// returns how many were stored. From the first character: skip white space,
// take an optional sign and decimal digits (a value out of the 32-bit signed
// range saturates at its limits); no number ends the list; a negative number
// is skipped; then one comma directly behind the number is passed over. So
// commas and white space separate the times and any other character ends
// the list: "100,250 1000" gives three times, "100;250" one.
inline int parse_shot_schedule(const char* text, int* times, int max_times) {
    int count = 0;
    if (!text) return 0;
    const char* p = text;
    while (count < max_times && *p) {
        char* end = nullptr;
        long long value = std::strtoll(p, &end, 10);  // saturates at the long long limits
        if (end == p) break;
        if (value > INT32_MAX) value = INT32_MAX;
        if (value < INT32_MIN) value = INT32_MIN;
        if (value >= 0) times[count++] = static_cast<int>(value);
        p = end;
        if (*p == ',') ++p;
    }
    return count;
}

// A pass of the host loop this long after the one before it is logged.
inline constexpr std::uint64_t LATE_PASS_SECONDS = 1;

// The watch for a late pass (the process was stopped, the machine suspended
// or starved). It keeps the real performance counter whatever clock the
// loop keeps: the lockstep clock runs ahead of real time, and a stall can
// end lockstep between two passes, so both ends of a stand are read on one
// clock. In lockstep no pass is late: each one waits for the game.
struct late_pass_watch {
    std::uint64_t start;      // the real counter at the loop's start
    std::uint64_t frequency;  // counter units a second
    std::uint64_t last;       // the real counter at the last pass's start
};

// What a pass says of the stand before it: late, and the two ends in
// milliseconds of the real clock since the loop's start.
struct late_pass {
    bool late;
    std::uint32_t from_ms, to_ms;
};

// Notes a pass starting at the real counter `real_now`.
inline late_pass late_pass_note(late_pass_watch& watch, std::uint64_t real_now, bool lockstep) {
    auto ms = [&watch](std::uint64_t counter) {
        return static_cast<std::uint32_t>((counter - watch.start) * 1000 / watch.frequency);
    };
    const late_pass said{!lockstep && real_now - watch.last >= LATE_PASS_SECONDS * watch.frequency, ms(watch.last),
                         ms(real_now)};
    watch.last = real_now;
    return said;
}

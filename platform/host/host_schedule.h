// The screenshot schedule of the host: VELTO_SHOT_MS parsed into
// millisecond times. Header-only so the host and its unit test share it.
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

// Fuzz target: the environment values the programs parse. The input is split
// at its NUL bytes into up to three texts: VELTO_SCALE (the window scale, with
// and without a usable display area), VELTO_SHOT_MS (the screenshot
// schedule) and VELTO_LEVEL (the start level). The remaining variables are
// presence flags or file paths handed to the file layer unparsed.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/session/level_load.h"
#include "game/session/session.h"
#include "platform/host/host_schedule.h"
#include "platform/host/video.h"
#include "tests/fuzz/quiet_output.h"

namespace {

void CheckScale(const char* text) {
    const int usable[][2] = {{0, 0}, {1920, 1080}, {640, 480}, {INT_MAX, INT_MAX}, {-1, -1}};
    for (int base : {0, 1, 3, -5}) {
        const int s = video_choose_scale(text, base, false, 0, 0);
        if (s < 1 || s > INT_MAX / 320) std::abort();  // the window size fits an int
        for (const auto& u : usable) {
            const int t = video_choose_scale(text, base, true, u[0], u[1]);
            if (t < 1 || t > INT_MAX / 320) std::abort();
        }
    }
}

void CheckShots(const char* text) {
    int times[64];
    const int count = parse_shot_schedule(text, times, 64);
    if (count < 0 || count > 64) std::abort();
    for (int i = 0; i < count; i++) {
        if (times[i] < 0) std::abort();  // negative times are skipped
    }
    int one[1];
    if (parse_shot_schedule(text, one, 1) != (count > 0 ? 1 : 0)) std::abort();
}

void CheckLevel(const std::string& text) {
    // putenv on a buffer of our own: setenv keeps a copy of every value it
    // was ever given, about a gigabyte over a ten-minute run.
    static std::string entry;
    entry = "VELTO_LEVEL=" + text;
    putenv(entry.data());
    u16 level = 0xFFFF;
    if (StartLevelWanted(level) && level >= LEVEL_COUNT) std::abort();
    unsetenv("VELTO_LEVEL");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QuietOutput quiet;
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string parts[3];
    std::size_t at = 0;
    for (int i = 0; i < 3 && at <= input.size(); i++) {
        const std::size_t end = input.find('\0', at);
        parts[i] = input.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    CheckScale(parts[0].c_str());
    CheckScale(nullptr);
    CheckShots(parts[1].c_str());
    CheckLevel(parts[2]);
    return 0;
}

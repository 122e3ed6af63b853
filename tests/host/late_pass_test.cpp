// The host loop's watch for a late pass: both ends of a stand on the real
// clock, also where lockstep ran ahead of it and ended.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/host/host_schedule.h"

namespace {

constexpr std::uint64_t kFrequency = 1000000;  // counter units a second
constexpr std::uint64_t kStart = 5 * kFrequency;

struct Pass {
    std::uint32_t real_ms;  // when the pass starts, since the loop's start
    bool lockstep;
};

struct Said {
    std::uint32_t from_ms, to_ms;
    bool operator==(const Said&) const = default;
};

std::vector<Said> Watch(const std::vector<Pass>& passes) {
    late_pass_watch watch{kStart, kFrequency, kStart};
    std::vector<Said> said;
    for (const Pass& p : passes) {
        const late_pass stood = late_pass_note(watch, kStart + std::uint64_t{p.real_ms} * kFrequency / 1000, p.lockstep);
        if (stood.late) said.push_back({stood.from_ms, stood.to_ms});
    }
    return said;
}

TEST(LatePass, BothEndsAreOnTheRealClock) {
    struct Row {
        const char* what;
        std::vector<Pass> passes;
        std::vector<Said> said;
    };
    const Row rows[] = {
        {"passes close together", {{0, false}, {400, false}, {1399, false}}, {}},
        {"a second after the last", {{0, false}, {400, false}, {1400, false}}, {{400, 1400}}},
        {"a stop, then passes close together", {{200, false}, {3200, false}, {3210, false}}, {{200, 3200}}},
        // In lockstep every pass waits for the game: none is late.
        {"slow lockstep passes", {{0, true}, {1500, true}, {4000, true}}, {}},
        // Lockstep ran ahead of real time until the game stood 20 s and the
        // loop left lockstep: the stand is from the last lockstep pass's
        // real time, not from its lockstep time, which lies ahead.
        {"lockstep ended by a stall", {{0, true}, {800, true}, {1200, true}, {21200, false}, {21210, false}},
         {{1200, 21200}}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Watch(row.passes), row.said) << row.what;
    }
}

}  // namespace

// The screenshot schedule parser of the host (VELTO_SHOT_MS).
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/host_schedule.h"

namespace {

TEST(ShotSchedule, ParserTable) {
    struct Row {
        const char* text;
        std::vector<int> times;
    };
    const Row rows[] = {
        {"100,250 1000", {100, 250, 1000}},
        {"100;250", {100}},
        {"1000,500", {1000, 500}},  // not sorted
        {"", {}},
        {"abc", {}},
        {"  42", {42}},
        {"+7,-5,9", {7, 9}},                                   // a negative time is skipped
        {"100,,200", {100}},                                   // one comma only
        {"100, 200,\t300", {100, 200, 300}},
        {"99999999999999999999,1", {2147483647, 1}},           // saturates at the 32-bit limit
        {"2147483648", {2147483647}},
        {"-99999999999999999999,3", {3}},
        {"0", {0}},
        {"5x,6", {5}},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"-1,-2,-3,-4,-5,-6,-7,-8,-9,-10,-11,-12,-13,-14,-15,-16,-17,4", {4}},  // skipped ones do not count
    };
    for (const Row& r : rows) {
        int times[16] = {};
        int n = parse_shot_schedule(r.text, times, 16);
        EXPECT_EQ(std::vector<int>(times, times + n), r.times) << '"' << r.text << '"';
    }
    int one[1];
    EXPECT_EQ(parse_shot_schedule("3,4", one, 1), 1);
    EXPECT_EQ(one[0], 3);
    EXPECT_EQ(parse_shot_schedule(nullptr, one, 1), 0);
}

}  // namespace

// Fuzz target: the host's input script (VELTO_SCRIPT's text) through its
// parser, read from memory through input_script_read, then handed out the
// way the host loop takes it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/host/input.h"
#include "tests/fuzz/fuzz_kit.h"
#include "tests/fuzz/quiet_output.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QuietOutput quiet;
    input_script_reset();
    std::FILE* fp = fuzz::OpenInput(data, size, "r");
    input_script_read("fuzz-script", fp);
    std::fclose(fp);

    const int count = input_script_event_count();
    if (count < 0 || count > SCRIPT_MAX_EVENTS || !input_script_active()) std::abort();
    // Sorted by time, every code a key's make or break code.
    for (int i = 0; i < count; i++) {
        const script_event e = input_script_event(i);
        if ((e.code & 0x7F) == 0) std::abort();
        if (i > 0 && input_script_event(i - 1).time_ms > e.time_ms) std::abort();
    }
    // The host loop's reads hand out every event exactly once, in order.
    int handed = 0;
    u32 next = 0;
    while (input_script_next_time(&next)) {
        if (input_script_next(next) == 0) std::abort();
        ++handed;
        if (handed > count) std::abort();
    }
    if (handed != count || !input_script_finished()) std::abort();
    input_script_reset();
    return 0;
}

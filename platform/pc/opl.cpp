// The emulated OPL2: one ymfm YM3812 behind the chip lock.
//
// Departures from the card: the chip's timers and status are not used (the
// port module answers the status port from its own timer shadow), and the
// output is taken one sample per call at the stream's rate.
#include "platform/pc/opl.h"

#include <mutex>
#include <new>

#include "ymfm_opl.h"

namespace {

// The chip's host interface with the library's default behaviour for every
// operation: no timers, no busy flag, no interrupt line, no external memory.
class velto_ymfm_interface : public ymfm::ymfm_interface {
public:
    ~velto_ymfm_interface() override = default;
};

// Interface before chip: the chip keeps a reference to it from construction.
struct opl_state {
    velto_ymfm_interface interface_instance;
    ymfm::ym3812 chip{interface_instance};
    std::mutex chip_mutex;
};

// Built once into static storage and never torn down: the chip owns heap
// memory and the audio thread may still be generating when the process ends.
alignas(opl_state) unsigned char opl_storage[sizeof(opl_state)];

opl_state& opl() {
    static opl_state* state = new (opl_storage) opl_state();
    return *state;
}

// Construct before main, so the first use on any thread finds it ready.
[[maybe_unused]] opl_state& opl_built_early = opl();

}  // namespace

void opl_init() {
    opl_state& s = opl();
    std::lock_guard<std::mutex> lock(s.chip_mutex);
    s.chip.reset();
}

void opl_reset() { opl_init(); }

void opl_write(u8 reg, u8 value) {
    opl_state& s = opl();
    std::lock_guard<std::mutex> lock(s.chip_mutex);
    s.chip.write_address(reg);
    s.chip.write_data(value);
}

void opl_generate(i16* out, int n) {
    opl_state& s = opl();
    std::lock_guard<std::mutex> lock(s.chip_mutex);
    ymfm::ym3812::output_data sample;
    for (int i = 0; i < n; ++i) {
        s.chip.generate(&sample, 1);
        i32 v = sample.data[0] * 2;
        if (v > 32767) v = 32767;
        if (v < -32768) v = -32768;
        out[i] = static_cast<i16>(v);
    }
}

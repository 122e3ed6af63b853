// I/O ports of the emulated PC.
//
// Every piece of port state is an atomic, accessed relaxed: ports are
// written by the game thread and, from inside the game's interrupt handlers,
// by the main thread; the game keeps multi-port sequences apart by masking
// interrupts, so no lock is taken here. The speaker snapshot is one 32-bit
// value stored with release, so the audio thread sees a reload and a gate
// that belong together. Only the OPL2 data write takes the chip lock (inside
// opl_write).
#include "platform/pc/ports.h"

#include <cstdio>
#include <cstdlib>

#include "platform/pc/ega.h"
#include "platform/pc/host_services.h"
#include "platform/pc/opl.h"

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

struct pit_channel {
    std::atomic<u16> reload{0};        // 0 stands for 65536
    std::atomic<u8> low_byte{0};       // low byte waiting for its high byte
    std::atomic<u8> low_written{0};    // the byte flip-flop
};

struct keyboard_port {
    std::atomic<u8> port61{0};         // value last written to port 0x61
    std::atomic<u8> scancode{0x80};    // latched for port 0x60
    std::atomic<u8> pending{0};        // set by the host, cleared by the acknowledge
};

struct opl_timer_shadow {
    std::atomic<u8> preset1{0}, preset2{0}, control{0};
    std::atomic<u64> start1{0}, start2{0};
    std::atomic<u8> running1{0}, running2{0}, expired1{0}, expired2{0};
};

pit_channel pit0, pit2;
keyboard_port kbd;
std::atomic<u32> speaker_snapshot{0};
std::atomic<u8> adlib_register_index{0};
std::atomic<u8> adlib_registers[256];
std::atomic<u32> adlib_writes{0};
std::atomic<u32> speaker_writes{0};
opl_timer_shadow opl;
std::atomic<bool> adlib_card{true};

constexpr u64 OPL_TIMER1_STEP_NS = 80000;
constexpr u64 OPL_TIMER2_STEP_NS = 320000;

void rebuild_speaker_snapshot() {
    u32 reload = pit2.reload.load(relaxed);
    u8 gate = kbd.port61.load(relaxed);
    speaker_snapshot.store((gate & 3) == 3 ? reload + 0x10000u : reload, std::memory_order_release);
}

void pit_data_byte(pit_channel& ch, u8 value) {
    if (!ch.low_written.load(relaxed)) {
        ch.low_byte.store(value, relaxed);
        ch.low_written.store(1, relaxed);
    } else {
        ch.reload.store(static_cast<u16>(value * 256u + ch.low_byte.load(relaxed)), relaxed);
        ch.low_written.store(0, relaxed);
    }
}

void pit_control(u8 value) {
    switch (value >> 6) {
    case 0: pit0.low_written.store(0, relaxed); break;
    case 2: pit2.low_written.store(0, relaxed); break;
    default: break;  // channel 1 and the read-back command are not modelled
    }
}

void port61_write(u8 value) {
    u8 old = kbd.port61.load(relaxed);
    if ((value & 0x80) && !(old & 0x80)) kbd.pending.store(0, relaxed);
    kbd.port61.store(value, relaxed);
    rebuild_speaker_snapshot();
}

// Starts (unless already running) or stops one timer of the shadow.
void opl_timer_run(bool on, std::atomic<u8>& running, std::atomic<u64>& start) {
    if (on) {
        if (!running.load(relaxed)) {
            start.store(host_ticks_ns(), relaxed);
            running.store(1, relaxed);
        }
    } else {
        running.store(0, relaxed);
    }
}

void opl_data_write(u8 value) {
    u8 index = adlib_register_index.load(relaxed);
    adlib_writes.fetch_add(1, relaxed);
    adlib_registers[index].store(value, relaxed);
    switch (index) {
    case 2: opl.preset1.store(value, relaxed); break;
    case 3: opl.preset2.store(value, relaxed); break;
    case 4:
        if (value & 0x80) {
            opl.expired1.store(0, relaxed);
            opl.expired2.store(0, relaxed);
        } else {
            opl.control.store(value, relaxed);
            opl_timer_run(value & 1, opl.running1, opl.start1);
            opl_timer_run(value & 2, opl.running2, opl.start2);
        }
        break;
    default: break;
    }
    opl_write(index, value);
    if (std::getenv("VELTO_OPL_LOG")) std::fprintf(stderr, "opl %02X=%02X\n", index, value);
}

u8 opl_status() {
    u64 now = host_ticks_ns();
    u8 control = opl.control.load(relaxed);
    if (opl.running1.load(relaxed) && !(control & 0x40) &&
        now - opl.start1.load(relaxed) >= (256u - opl.preset1.load(relaxed)) * OPL_TIMER1_STEP_NS)
        opl.expired1.store(1, relaxed);
    if (opl.running2.load(relaxed) && !(control & 0x20) &&
        now - opl.start2.load(relaxed) >= (256u - opl.preset2.load(relaxed)) * OPL_TIMER2_STEP_NS)
        opl.expired2.store(1, relaxed);
    bool t1 = opl.expired1.load(relaxed), t2 = opl.expired2.load(relaxed);
    if (t1 && t2) return 0xE0;
    if (t1) return 0xC0;
    if (t2) return 0xA0;
    return 0x00;
}

// A write that drives the speaker: channel 2's data port, a control word
// that selects channel 2, the gate port 0x61 (the keyboard acknowledge
// writes it too). Counted, and logged when asked, as the OPL writes are.
void speaker_write_seen(u8 port, u8 value) {
    speaker_writes.fetch_add(1, relaxed);
    if (std::getenv("VELTO_SPEAKER_LOG")) std::fprintf(stderr, "spk %02X=%02X\n", port, value);
}

int sign_extended(u8 value) { return static_cast<i8>(value); }

}  // namespace

int inportb(int port) {
    switch (port) {
    case 0x60: return kbd.scancode.load(relaxed);
    case 0x61: return kbd.port61.load(relaxed);
    case 0x201: return sign_extended(0xF0);  // no joystick
    case 0x388: return adlib_card.load(relaxed) ? sign_extended(opl_status()) : -1;
    case 0x3C4:
    case 0x3CE: return ega_in_byte(static_cast<u16>(port));
    default: return -1;
    }
}

void outportb(int port, int value) {
    u8 v = static_cast<u8>(value);
    switch (port) {
    case 0x40: pit_data_byte(pit0, v); break;
    case 0x42:
        pit_data_byte(pit2, v);
        rebuild_speaker_snapshot();
        speaker_write_seen(0x42, v);
        break;
    case 0x43:
        pit_control(v);
        if ((v >> 6) == 2) speaker_write_seen(0x43, v);
        break;
    case 0x61:
        port61_write(v);
        speaker_write_seen(0x61, v);
        break;
    case 0x388: adlib_register_index.store(v, relaxed); break;
    case 0x389: opl_data_write(v); break;
    case 0x3C4:
    case 0x3C5:
    case 0x3CE:
    case 0x3CF: ega_out_byte(static_cast<u16>(port), v); break;
    default: break;
    }
}

void outport(int port, int word) {
    outportb(port, word & 0xFF);
    outportb(port + 1, (word >> 8) & 0xFF);
}

void hardware_init() {
    kbd.port61.store(0, relaxed);
    kbd.scancode.store(0x80, relaxed);
    kbd.pending.store(0, relaxed);
    for (pit_channel* ch : {&pit0, &pit2}) {
        ch->reload.store(0, relaxed);
        ch->low_byte.store(0, relaxed);
        ch->low_written.store(0, relaxed);
    }
    for (auto& r : adlib_registers) r.store(0, relaxed);
    adlib_register_index.store(0, relaxed);
    for (auto* b : {&opl.preset1, &opl.preset2, &opl.control, &opl.running1, &opl.running2,
                    &opl.expired1, &opl.expired2})
        b->store(0, relaxed);
    opl.start1.store(0, relaxed);
    opl.start2.store(0, relaxed);
    opl_init();
    adlib_card.store(true, relaxed);
    rebuild_speaker_snapshot();
}

void adlib_set_present(bool present) { adlib_card.store(present, relaxed); }

void keyboard_push_scancode(u8 code) {
    kbd.scancode.store(code, relaxed);
    kbd.pending.store(1, relaxed);
}

bool keyboard_has_scancode() { return kbd.pending.load(relaxed) != 0; }

u16 pit_divisor() { return pit0.reload.load(relaxed); }

double pit_frequency() {
    u16 reload = pit0.reload.load(relaxed);
    return PIT_INPUT_HZ / (reload ? reload : 65536.0);
}

int speaker_state() { return static_cast<int>(speaker_snapshot.load(std::memory_order_acquire)); }

double speaker_frequency() {
    u32 snap = speaker_snapshot.load(std::memory_order_acquire);
    u32 reload = snap & 0xFFFF;
    if (!(snap & 0x10000) || reload == 0) return 0.0;
    return PIT_INPUT_HZ / reload;
}

void PlatformDelayMicroseconds(unsigned microseconds) {
    u64 start = host_ticks_ns();
    u64 wait = static_cast<u64>(microseconds) * 1000u;
    while (host_ticks_ns() - start < wait) {
    }
}

u32 adlib_write_count() { return adlib_writes.load(relaxed); }

u32 speaker_write_count() { return speaker_writes.load(relaxed); }

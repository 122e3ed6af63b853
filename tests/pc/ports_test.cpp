// I/O ports: one table of port sequences and what they must show.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/pc/ega.h"
#include "platform/pc/ports.h"
#include "tests/support/fake_host.h"

namespace {

// Drives the emulated PC ports through scripted sequences and checks what each one leaves visible.
// A case is a list of steps, some acting (port writes, a scancode, a clock change, a reset) and
// some checking a port read or device state; one parameterized test walks the list in order, so
// every check sees the effects of the steps before it. The fixture resets the hardware and puts
// the clock under the table's control before each case. Separate tests at the end cover what the
// table can't: OPL timing on the real clock, and the log lines on stderr.
enum Kind {
    OUT,         // outportb(a, b)
    OUTW,        // outport(a, b)
    PUSH,        // keyboard_push_scancode(a)
    CLOCK,       // the host clock reads a nanoseconds from here on
    IN,          // inportb(a) == b
    DIVISOR,     // pit_divisor() == a
    HZ,          // pit_frequency() == x (within 0.005 Hz)
    // Bits 0 to 15 hold channel 2's divisor and bit 16 is set while the speaker sounds: 0x11234 is
    // divisor 0x1234 with both gate bits on.
    SPEAKER,     // speaker_state() == a
    SPEAKER_HZ,  // speaker_frequency() == x (within 0.01 Hz)
    PENDING,     // keyboard_has_scancode() == a
    WRITES,      // adlib_write_count() - count at the case's start == a
    INIT,        // hardware_init()
    MAP_MASK,    // the EGA sequencer's map mask == a
};

// One action or check. The kind decides which fields count, and the rest keep their zero defaults,
// so {DIVISOR, 0} and {INIT} are complete steps.
struct Step {
    Kind kind;
    long long a = 0;
    long long b = 0;
    double x = 0.0;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

Step out(int port, int value) { return {OUT, port, value}; }
// The register goes in the low byte and the value in the high byte: opl(4, 0x60) sends 0x6004. One
// such call adds one to the count that WRITES checks.
Step opl(int reg, int value) { return {OUTW, 0x388, (value << 8) | reg}; }  // index, then data
// The expected value is the int that inportb returns, so the sign matters: status 0xC0 on port
// 0x388 reads as -64, while scancode 0x9E on port 0x60 reads as plain 0x9E.
Step in(int port, int expected) { return {IN, port, expected}; }
Step clock(long long ns) { return {CLOCK, ns}; }
Step hz(double f) { return {HZ, 0, 0, f}; }

// Divisors arrive low byte first: 0x42 then 0x21 is 0x2142, or 8514. OPL times follow from the
// ticks: timer 1 at preset 0xFF expires after one 80 us tick, timer 2 at preset 0 after 256 ticks
// of 320 us, which is 81.92 ms. The hardware_init case leaves half a divisor written and a preset
// of 0xFF behind; afterwards a fresh byte pair must load whole, and timer 1 must need 256 ticks
// again, not one.
const std::vector<Case> cases = {
    {"pit 8514 is 140.14 Hz", {out(0x43, 0x36), out(0x40, 0x42), out(0x40, 0x21), {DIVISOR, 8514}, hz(140.1428)}},
    {"pit 2128 is 560.71 Hz", {out(0x43, 0x36), out(0x40, 0x50), out(0x40, 0x08), {DIVISOR, 2128}, hz(560.7057)}},
    {"pit 0 is 18.2065 Hz",
     {out(0x43, 0x36), out(0x40, 0x50), out(0x40, 0x08), out(0x43, 0x36), out(0x40, 0), out(0x40, 0),
      {DIVISOR, 0}, hz(18.2065)}},
    {"control write resets the flip-flop",
     {out(0x43, 0x36), out(0x40, 0x11), out(0x43, 0x36), out(0x40, 0x42), out(0x40, 0x21), {DIVISOR, 8514}}},
    {"channel-1 control leaves channel 0's flip-flop",
     {out(0x43, 0x36), out(0x40, 0x42), out(0x43, 0x76), out(0x40, 0x21), {DIVISOR, 8514}}},
    {"channel-2 low byte alone leaves the snapshot",
     {out(0x43, 0xB6), out(0x42, 0x34), out(0x42, 0x12), {SPEAKER, 0x1234}, out(0x42, 0x99), {SPEAKER, 0x1234},
      {DIVISOR, 0}}},
    {"speaker sounds only with gate bits 0 and 1",
     {out(0x43, 0xB6), out(0x42, 0x34), out(0x42, 0x12), out(0x61, 0x03), {SPEAKER, 0x11234},
      {SPEAKER_HZ, 0, 0, PIT_INPUT_HZ / 0x1234}, out(0x61, 0x02), {SPEAKER, 0x1234}, {SPEAKER_HZ, 0, 0, 0.0},
      out(0x61, 0x01), {SPEAKER, 0x1234}, out(0x61, 0xFF), {SPEAKER, 0x11234}, out(0x61, 0xFC), {SPEAKER, 0x1234}}},
    {"keyboard acknowledge once per rising edge",
     {in(0x60, 0x80), {PENDING, 0}, {PUSH, 0x1E}, {PENDING, 1}, out(0x61, 0x80), {PENDING, 0}, {PUSH, 0x9E},
      out(0x61, 0x80), {PENDING, 1}, in(0x60, 0x9E), out(0x61, 0x00), {PENDING, 1}, out(0x61, 0x80), {PENDING, 0},
      in(0x60, 0x9E), in(0x61, 0x80)}},
    {"opl detection: 0x00, then 0xC0 after 80 us",
     {clock(1000), opl(4, 0x60), opl(4, 0x80), in(0x388, 0x00), opl(2, 0xFF), opl(4, 0x21), clock(80999),
      in(0x388, 0x00), clock(81000), in(0x388, -64), clock(500000), in(0x388, -64), opl(4, 0x60), opl(4, 0x80),
      in(0x388, 0x00), {WRITES, 6}}},
    {"opl timer 2 preset 0 expires at 81.92 ms",
     {clock(5000), opl(3, 0x00), opl(4, 0x02), clock(5000 + 81919999), in(0x388, 0x00), clock(5000 + 81920000),
      in(0x388, -96)}},
    {"opl both timers 0xE0; expired flags survive a stop",
     {clock(0), opl(2, 0xFF), opl(3, 0xFF), opl(4, 0x03), clock(320000), in(0x388, -32), opl(4, 0x00),
      in(0x388, -32), opl(4, 0x80), in(0x388, 0x00)}},
    {"opl masked timer never expires",
     {clock(0), opl(2, 0xFF), opl(4, 0x41), clock(10000000), in(0x388, 0x00)}},
    {"sign-extended and unknown ports",
     {in(0x201, -16), in(0x20, -1), in(0x3C5, -1), in(0x3CF, -1), in(0x300, -1), in(0x389, -1), in(0x40, -1),
      out(0x61, 0x4B), in(0x61, 0x4B), out(0x20, 0x20), out(0x201, 0)}},
    {"outport to 0x3C4 selects the sequencer index",
     {{OUTW, 0x3C4, 0x0002}, {MAP_MASK, 0}, {OUTW, 0x3C4, 0x0F02}, in(0x3C4, 2), {MAP_MASK, 0x0F}}},
    {"read-back command leaves both flip-flops",
     {out(0x43, 0x36), out(0x40, 0x42), out(0x43, 0xC2), out(0x43, 0xFE), out(0x40, 0x21), {DIVISOR, 8514},
      out(0x43, 0xB6), out(0x42, 0x34), out(0x43, 0xD8), out(0x42, 0x12), {SPEAKER, 0x1234}}},
    {"hardware_init resets the ports but keeps the write count",
     {out(0x43, 0xB6), out(0x42, 0x34), out(0x42, 0x12), out(0x61, 0x83), {PUSH, 0x1E}, out(0x43, 0x36),
      out(0x40, 0x50), out(0x40, 0x08), out(0x40, 0x77), clock(0), opl(2, 0xFF), opl(4, 0x01), clock(100000),
      in(0x388, -64), {INIT}, in(0x60, 0x80), in(0x61, 0), {PENDING, 0}, {SPEAKER, 0}, {DIVISOR, 0},
      in(0x388, 0x00), {WRITES, 2}, out(0x40, 0x42), out(0x40, 0x21), {DIVISOR, 8514}, clock(200000), opl(4, 0x01),
      clock(200000 + 80000), in(0x388, 0x00), clock(200000 + 256 * 80000), in(0x388, -64)}},
};

class PortsTable : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        // Time stands still from here until a CLOCK step moves it, which lets a case probe one
        // nanosecond before an expiry and then the expiry itself.
        fake_host_set_clock_ns(0);
        hardware_init();
    }
    // The fake clock outlives the fixture, so it is handed back for tests that need real time.
    void TearDown() override { fake_host_use_real_clock(); }
};

TEST_P(PortsTable, Sequence) {
    const Case& c = GetParam();
    // The count survives hardware_init, so earlier cases have already raised it; only the
    // difference belongs to this case.
    u32 writes0 = adlib_write_count();
    int i = 0;
    for (const Step& s : c.steps) {
        // Names the zero-based step in a failure. The checks are EXPECTs, so the steps after a
        // failed one still run, on whatever state it left.
        SCOPED_TRACE("step " + std::to_string(i++));
        switch (s.kind) {
        case OUT: outportb(static_cast<int>(s.a), static_cast<int>(s.b)); break;
        case OUTW: outport(static_cast<int>(s.a), static_cast<int>(s.b)); break;
        case PUSH: keyboard_push_scancode(static_cast<u8>(s.a)); break;
        case CLOCK: fake_host_set_clock_ns(static_cast<u64>(s.a)); break;
        case IN: EXPECT_EQ(inportb(static_cast<int>(s.a)), s.b) << "port 0x" << std::hex << s.a; break;
        case DIVISOR: EXPECT_EQ(pit_divisor(), s.a); break;
        // Near 140 Hz, one divisor step moves the frequency by about 0.016 Hz, so this tolerance
        // still tells 8514 from its neighbours.
        case HZ: EXPECT_NEAR(pit_frequency(), s.x, 0.005); break;
        case SPEAKER: EXPECT_EQ(speaker_state(), s.a); break;
        case SPEAKER_HZ: EXPECT_NEAR(speaker_frequency(), s.x, 0.01); break;
        case PENDING: EXPECT_EQ(keyboard_has_scancode(), s.a != 0); break;
        case WRITES: EXPECT_EQ(adlib_write_count() - writes0, static_cast<u32>(s.a)); break;
        case INIT: hardware_init(); break;
        case MAP_MASK: EXPECT_EQ(ega_get_registers().map_mask, s.a); break;
        }
    }
}

// GoogleTest accepts only letters, digits and underscores here, and names must be unique: "pit 0
// is 18.2065 Hz" becomes pit_0_is_18_2065_Hz. Two case names differing only in punctuation would
// collide.
INSTANTIATE_TEST_SUITE_P(Ports, PortsTable, testing::ValuesIn(cases), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

// The game's own detection runs on the real clock: timer 1 set to 0xFF, a
// 100 us busy-wait, then the status shows timer 1 expired.
TEST(Ports, OplDetectionWithRealClock) {
    fake_host_use_real_clock();
    hardware_init();
    outport(0x388, 0x6004);
    outport(0x388, 0x8004);
    // The mask keeps the three status flags and drops the sign extension, so -64 compares as 0xC0.
    EXPECT_EQ(inportb(0x388) & 0xE0, 0x00);
    outport(0x388, 0xFF02);
    outport(0x388, 0x2104);
    auto t = std::chrono::steady_clock::now();
    // The wait has to outlast timer 1's single 80 us tick, or the last read would still find no
    // flag set.
    PlatformDelayMicroseconds(100);
    EXPECT_GE(std::chrono::steady_clock::now() - t, std::chrono::microseconds(100));
    EXPECT_EQ(inportb(0x388) & 0xE0, 0xC0);
}

TEST(Ports, OplLogLineWhenAsked) {
    hardware_init();
    // Set after hardware_init, so the log must not depend on a choice made during the reset.
    setenv("VELTO_OPL_LOG", "", 1);
    testing::internal::CaptureStderr();
    outport(0x388, 0x20B0);
    std::string err = testing::internal::GetCapturedStderr();
    unsetenv("VELTO_OPL_LOG");
    EXPECT_EQ(err, "opl B0=20\n");
}

// The speaker's writes: channel 2's data, a control word for channel 2 and
// the gate port count and log; channel 0's do not, nor reads.
TEST(Ports, SpeakerWritesCountAndLogWhenAsked) {
    hardware_init();
    // Other tests in the same process also write to the speaker ports, so only growth from here is
    // compared.
    const u32 before = speaker_write_count();
    setenv("VELTO_SPEAKER_LOG", "", 1);
    testing::internal::CaptureStderr();
    outportb(0x43, 0xB6);
    // The top two bits of a control word pick the channel: 0x36 picks channel 0 and must stay out
    // of the log, while 0xB6 picks channel 2.
    outportb(0x43, 0x36);
    outportb(0x40, 0x9B);
    outportb(0x42, 0x34);
    outportb(0x42, 0x12);
    outportb(0x61, 0x03);
    (void)inportb(0x61);
    // Capture ends only after the port read above, so a line logged by a read would show up in the
    // comparison.
    std::string err = testing::internal::GetCapturedStderr();
    unsetenv("VELTO_SPEAKER_LOG");
    EXPECT_EQ(err, "spk 43=B6\nspk 42=34\nspk 42=12\nspk 61=03\n");
    EXPECT_EQ(speaker_write_count() - before, 4u);
    outportb(0x61, 0x00);  // without the log: counted, silent
    EXPECT_EQ(speaker_write_count() - before, 5u);
}

}  // namespace

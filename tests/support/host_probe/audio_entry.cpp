// Game entry of the audio probe (build/tests/velto-probe-audio): inside the
// real host it plays a short OPL2 tune through ports 0x388/0x389, then a PC
// speaker tone through PIT channel 2 and port 0x61, then ends the process
// through platform_exit(0). Prints "probe audio tune_ms=T tone_ms=S" just
// before the exit, so the test can match the capture's length.
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/pc/game_entry.h"
#include "platform/pc/host_services.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"

namespace {

constexpr int TUNE_NOTE_MS = 150;
constexpr int TONE_MS = 400;

void adlib(int reg, int value) {
    int flag = SaveInterruptFlag();
    disable();
    outportb(0x388, reg);
    outportb(0x389, value);
    RestoreInterruptFlag(flag);
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

u64 now_ms() { return host_ticks_ns() / 1000000; }

}  // namespace

int InnerMain(int, char*[]) {
    u64 start = now_ms();
    // A sustained carrier-only voice on channel 0.
    const int voice[][2] = {{0x01, 0x20}, {0x20, 0x21}, {0x23, 0x21}, {0x40, 0x3F}, {0x43, 0x00},
                            {0x60, 0xF0}, {0x63, 0xF0}, {0x80, 0x0F}, {0x83, 0x0F}, {0xC0, 0x01}};
    for (auto& w : voice) adlib(w[0], w[1]);
    // Four notes of block 4 (F-numbers of A, C#, E and A an octave up).
    const int fnumbers[] = {0x244, 0x2DB, 0x365, 0x244};
    for (int i = 0; i < 4; ++i) {
        int block = i == 3 ? 5 : 4;
        adlib(0xA0, fnumbers[i] & 0xFF);
        adlib(0xB0, 0x20 | block << 2 | fnumbers[i] >> 8);
        sleep_ms(TUNE_NOTE_MS);
    }
    adlib(0xB0, 0x00);  // key off; release rate 15 silences it within milliseconds
    u64 tune_end = now_ms();

    // A 440 Hz speaker tone: channel 2 square wave, gate and speaker data on.
    outportb(0x43, 0xB6);
    outportb(0x42, 2712 & 0xFF);
    outportb(0x42, 2712 >> 8);
    outportb(0x61, inportb(0x61) | 3);
    sleep_ms(TONE_MS);
    outportb(0x61, inportb(0x61) & 0xFC);
    u64 end = now_ms();

    std::printf("probe audio tune_ms=%llu tone_ms=%llu\n", static_cast<unsigned long long>(tune_end - start),
                static_cast<unsigned long long>(end - tune_end));
    std::fflush(stdout);
    platform_exit(0);
}

// The probe stands in for episode one: the host looks for that pair.
episode_files game_episode_files() { return {"VELTO1.STN", "VELTO1.VOL"}; }
// Its placeholder files hold nothing to check: every episode passes.
bool game_check_episode(char*, std::size_t) { return true; }

game_status game_status_read() { return game_status{}; }

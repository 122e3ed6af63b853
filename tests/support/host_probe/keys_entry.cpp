// Game entry of the key-release probe (build/tests/velto-probe-keys): a
// keyboard handler that reads port 0x60 and acknowledges it, and a game
// thread that stands in one wait polling port 0x60 between halts, as the
// game's credits box and soft waits do.
//
// From the start it runs VELTO_PROBE_RUN_MS (1500) on the host's nanosecond
// clock. At VELTO_PROBE_PUSH_MS (0: never) it pushes the host events of
// VELTO_PROBE_PUSH back to back from the game thread, a comma list of
// d<sc> (key down) and u<sc> (key up), so the host loop finds them all in
// one pass. Then it prints:
//   "probe handled=1e,9e,..."  every code the handler read, in order
//   "probe polled=1e,9e,..."   every change of port 0x60 the wait's polls saw
#include <SDL3/SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/pc/game_entry.h"
#include "platform/pc/host_services.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"

namespace {

constexpr int MAX_CODES = 256;
u8 handled[MAX_CODES];
std::atomic<int> handled_count{0};

unsigned long env_number(const char* name, unsigned long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoul(v, nullptr, 10) : fallback;
}

void keyboard_handler() {
    const int code = inportb(0x60);
    const int v = inportb(0x61);
    outportb(0x61, v | 0x80);
    outportb(0x61, v);
    const int i = handled_count.load(std::memory_order_relaxed);
    if (i < MAX_CODES) {
        handled[i] = static_cast<u8>(code);
        handled_count.store(i + 1, std::memory_order_relaxed);
    }
    outportb(0x20, 0x20);
}

void push_events(const char* list) {
    for (const char* p = list; *p;) {
        const char kind = *p++;
        const int sc = static_cast<int>(std::strtol(p, const_cast<char**>(&p), 10));
        SDL_Event ev;
        SDL_zero(ev);
        ev.type = kind == 'd' ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
        ev.key.scancode = static_cast<SDL_Scancode>(sc);
        ev.key.down = kind == 'd';
        if (!SDL_PushEvent(&ev)) std::printf("probe push failed: %s\n", SDL_GetError());
        if (*p == ',') ++p;
    }
}

std::string hex_list(const u8* codes, int n) {
    std::string text;
    char buf[8];
    for (int i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%s%02x", i ? "," : "", codes[i]);
        text += buf;
    }
    return text;
}

}  // namespace

int InnerMain(int, char*[]) {
    const u64 run_ns = env_number("VELTO_PROBE_RUN_MS", 1500) * 1000000u;
    const u64 push_ns = env_number("VELTO_PROBE_PUSH_MS", 0) * 1000000u;
    const char* push = std::getenv("VELTO_PROBE_PUSH");
    disable();
    setvect(9, keyboard_handler);
    enable();
    std::printf("probe start\n");
    std::fflush(stdout);

    u8 polled[MAX_CODES];
    int polled_count = 0;
    int last = inportb(0x60);
    bool pushed = push == nullptr || push_ns == 0;
    const u64 start = host_ticks_ns();
    for (;;) {
        const int now = inportb(0x60);
        if (now != last && polled_count < MAX_CODES) polled[polled_count++] = static_cast<u8>(now);
        last = now;
        const u64 elapsed = host_ticks_ns() - start;
        if (elapsed >= run_ns) break;
        if (!pushed && elapsed >= push_ns) {
            push_events(push);
            pushed = true;
        }
        cpu_halt("probe");
    }
    disable();  // the handler's codes are complete and ordered by the lock
    const int n = handled_count.load();
    std::printf("probe handled=%s\n", hex_list(handled, n).c_str());
    std::printf("probe polled=%s\n", hex_list(polled, polled_count).c_str());
    std::fflush(stdout);
    enable();
    platform_exit(0);
}

// The probe stands in for episode one: the host looks for that pair.
episode_files game_episode_files() { return {"VELTO1.STN", "VELTO1.VOL"}; }
// Its placeholder files hold nothing to check: every episode passes.
bool game_check_episode(char*, std::size_t) { return true; }

game_status game_status_read() { return game_status{}; }

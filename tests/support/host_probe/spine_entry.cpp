// Game entry of the host-spine probe (build/tests/velto-probe-spine): it
// drives the real host loop the way the game does (vectors 8 and 9, the PIT,
// port 0x60/0x61, masking) and prints what arrived as "probe ..." lines on
// standard output (the host's log when VELTO_LOG is set).
//
// VELTO_PROBE_MODE:
//   timer  - vector-8 handler; PIT channel 0 gets VELTO_PROBE_DIVISOR
//            (default 8514); counts ticks over VELTO_PROBE_RUN_MS (1000) after
//            a 200 ms settling time: "probe timer divisor=D ticks=N ns=T"
//   stall  - PIT divisor 2128; the timer handler stalls the main thread for
//            VELTO_PROBE_STALL_MS (200) at ticks 300, 900 and 1500; prints for
//            each stall the µs times of the next 24 ticks after the stall's
//            end: "probe stall i=K after=a,b,c,..." and the period in µs
//   keys   - vector-9 handler reading port 0x60 and acknowledging through
//            port 0x61; interrupts masked from the start until
//            VELTO_PROBE_MASK_MS (0: never); runs VELTO_PROBE_RUN_MS (2500)
//            (halting, so a host that holds a key's release until the game
//            has run after its press hands it over) and prints
//            "probe keys n=N codes=1e,9e,..." and
//            "probe keytimes=ms,ms,..." (host nanosecond clock / 1e6)
//            With VELTO_PROBE_PUSH it first pushes host events itself, after the
//            masked time: a comma list of d<sc> (key down), r<sc> (repeated key
//            down), u<sc> (key up), f (focus lost), w (a 50 ms wait),
//            s<n> (waits, halting, until the game has taken n codes in all:
//            the handshake that keeps the host's 63-code ring from filling
//            however late its loop runs; "probe sync timed out" after 20 s)
//            and e (waits until the host has taken every pushed key event
//            from its event queue); a 30 ms pause after every 16 tokens.
//            VELTO_PROBE_PUSH_MASKED is pushed the same way while interrupts
//            are still masked (so the ring fills), before the unmask.
//   quit   - pushes a quit event (the window-close road) and waits
//   idle   - nothing (for the roads out and the status line)
// VELTO_PROBE_END: "exit" (platform_exit(0), the default) or "return"
// (InnerMain returns: the third road out).
#include <SDL3/SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/pc/game_entry.h"
#include "platform/pc/host_services.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"

namespace {

std::atomic<u64> timer_ticks{0};

// Stall mode: tick times (written by the handler on the main thread, read by
// the game thread after disable(), which orders them through the hardware lock).
constexpr int STALL_COUNT = 3;
constexpr u64 STALL_AT[STALL_COUNT] = {300, 900, 1500};
constexpr int AFTER_STALL = 24;
u64 stall_end_ns[STALL_COUNT];
u64 after_stall_ns[STALL_COUNT][AFTER_STALL];
u64 stall_ms = 200;

constexpr int MAX_KEYS = 256;
u8 key_codes[MAX_KEYS];
u64 key_times_ns[MAX_KEYS];
std::atomic<int> key_count{0};

std::atomic<u8> status_jump{0}, status_east{0};

unsigned long env_number(const char* name, unsigned long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoul(v, nullptr, 10) : fallback;
}

void sleep_ms(u64 ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A wait of the keys mode: it halts, as the game's waits do, so the host
// lets a key's release follow its press (the release waits for a halt).
void halt_ms(u64 ms) {
    const u64 start = host_ticks_ns();
    while (host_ticks_ns() - start < ms * 1000000u) cpu_halt();
}

void program_pit(unsigned divisor) {
    outportb(0x43, 0x36);
    outportb(0x40, divisor & 0xFF);
    outportb(0x40, (divisor >> 8) & 0xFF);
}

void counting_timer() { timer_ticks.fetch_add(1, std::memory_order_relaxed); }

void stalling_timer() {
    u64 n = timer_ticks.fetch_add(1, std::memory_order_relaxed) + 1;
    u64 now = host_ticks_ns();
    for (int i = 0; i < STALL_COUNT; ++i) {
        if (n == STALL_AT[i]) {
            while (host_ticks_ns() - now < stall_ms * 1000000u) {
            }
            stall_end_ns[i] = host_ticks_ns();
        } else if (n > STALL_AT[i] && n <= STALL_AT[i] + AFTER_STALL) {
            after_stall_ns[i][n - STALL_AT[i] - 1] = now;
        }
    }
}

void keyboard_handler() {
    int code = inportb(0x60);
    int v = inportb(0x61);
    outportb(0x61, v | 0x80);
    outportb(0x61, v);
    int i = key_count.load(std::memory_order_relaxed);
    if (i < MAX_KEYS) {
        key_codes[i] = static_cast<u8>(code);
        key_times_ns[i] = host_ticks_ns();
        key_count.store(i + 1, std::memory_order_relaxed);
    }
}

void install(unsigned vector, interrupt_handler h) {
    disable();
    setvect(vector, h);
    enable();
}

void run_timer() {
    unsigned divisor = static_cast<unsigned>(env_number("VELTO_PROBE_DIVISOR", 8514));
    u64 run = env_number("VELTO_PROBE_RUN_MS", 1000);
    install(8, counting_timer);
    program_pit(divisor);
    sleep_ms(200);
    // The clock read before the first count and after the last, so every
    // tick counted was delivered inside the time given.
    u64 t1 = host_ticks_ns();
    u64 c1 = timer_ticks.load();
    sleep_ms(run);
    u64 c2 = timer_ticks.load();
    u64 t2 = host_ticks_ns();
    std::printf("probe timer divisor=%u ticks=%llu ns=%llu\n", divisor, static_cast<unsigned long long>(c2 - c1),
                static_cast<unsigned long long>(t2 - t1));
}

void run_stall() {
    stall_ms = env_number("VELTO_PROBE_STALL_MS", 200);
    install(8, stalling_timer);
    program_pit(2128);
    while (timer_ticks.load() < STALL_AT[STALL_COUNT - 1] + AFTER_STALL + 5) sleep_ms(10);
    disable();
    std::printf("probe stall period_us=%.1f\n", 1e6 / pit_frequency());
    for (int i = 0; i < STALL_COUNT; ++i) {
        std::string line = "probe stall i=" + std::to_string(i) + " after=";
        for (int j = 0; j < AFTER_STALL; ++j) {
            if (j) line += ',';
            line += std::to_string((after_stall_ns[i][j] - stall_end_ns[i]) / 1000);
        }
        std::printf("%s\n", line.c_str());
    }
    enable();
}

void push_key(SDL_EventType type, int scancode, bool repeat) {
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = type;
    ev.key.scancode = static_cast<SDL_Scancode>(scancode);
    ev.key.down = type == SDL_EVENT_KEY_DOWN;
    ev.key.repeat = repeat;
    if (!SDL_PushEvent(&ev)) std::printf("probe push failed: %s\n", SDL_GetError());
}

// Halts until `done` holds or `limit_ms` have passed; false then.
template <typename F>
bool halt_until(F done, u64 limit_ms) {
    const u64 start = host_ticks_ns();
    while (!done()) {
        if (host_ticks_ns() - start >= limit_ms * 1000000u) return false;
        cpu_halt();
    }
    return true;
}

constexpr u64 SYNC_LIMIT_MS = 20000;

void push_events(const char* list) {
    int n = 0;
    for (const char* p = list; *p;) {
        char kind = *p++;
        int sc = static_cast<int>(std::strtol(p, const_cast<char**>(&p), 10));
        if (kind == 'd') push_key(SDL_EVENT_KEY_DOWN, sc, false);
        else if (kind == 'r') push_key(SDL_EVENT_KEY_DOWN, sc, true);
        else if (kind == 'u') push_key(SDL_EVENT_KEY_UP, sc, false);
        else if (kind == 'w') halt_ms(50);
        else if (kind == 's') {
            if (!halt_until([&] { return key_count.load() >= sc; }, SYNC_LIMIT_MS))
                std::printf("probe sync timed out at %d codes (got %d)\n", sc, key_count.load());
        } else if (kind == 'e') {
            // The host takes events off the queue before it handles them, and
            // handles the last one before its loop goes on.
            if (!halt_until([] { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_EVENT_KEY_DOWN, SDL_EVENT_KEY_UP) == 0; },
                            SYNC_LIMIT_MS))
                std::printf("probe sync timed out: key events still queued\n");
        }
        else if (kind == 'f') {
            SDL_Event ev;
            SDL_zero(ev);
            ev.type = SDL_EVENT_WINDOW_FOCUS_LOST;
            if (!SDL_PushEvent(&ev)) std::printf("probe push failed: %s\n", SDL_GetError());
        }
        if (*p == ',') ++p;
        if (++n % 16 == 0) halt_ms(30);
    }
    halt_ms(100);
}

void run_keys() {
    u64 mask_ms = env_number("VELTO_PROBE_MASK_MS", 0);
    u64 run = env_number("VELTO_PROBE_RUN_MS", 2500);
    install(9, keyboard_handler);
    u64 start = host_ticks_ns();
    if (mask_ms) {
        disable();
        if (const char* list = std::getenv("VELTO_PROBE_PUSH_MASKED")) push_events(list);
        while (host_ticks_ns() - start < mask_ms * 1000000u) sleep_ms(1);
        std::printf("probe unmask at_ms=%llu\n", static_cast<unsigned long long>(host_ticks_ns() / 1000000u));
        enable();
    }
    if (const char* list = std::getenv("VELTO_PROBE_PUSH")) push_events(list);
    const u64 end = start + run * 1000000u;
    halt_until([&] { return host_ticks_ns() >= end; }, run);
    disable();
    int n = key_count.load();
    std::string codes, times;
    char buf[32];
    for (int i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%s%02x", i ? "," : "", key_codes[i]);
        codes += buf;
        std::snprintf(buf, sizeof buf, "%s%llu", i ? "," : "", static_cast<unsigned long long>(key_times_ns[i] / 1000000u));
        times += buf;
    }
    std::printf("probe keys n=%d codes=%s\n", n, codes.c_str());
    std::printf("probe keytimes=%s\n", times.c_str());
    enable();
}

void run_quit() {
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = SDL_EVENT_QUIT;
    if (!SDL_PushEvent(&ev)) {
        std::printf("probe quit push failed: %s\n", SDL_GetError());
        std::fflush(stdout);
        platform_exit(3);
    }
    std::printf("probe quit pushed\n");
    std::fflush(stdout);
    for (;;) sleep_ms(1000);  // the host ends the process
}

}  // namespace

int InnerMain(int, char*[]) {
    const char* mode = std::getenv("VELTO_PROBE_MODE");
    const char* end = std::getenv("VELTO_PROBE_END");
    std::string m = mode ? mode : "idle";
    std::printf("probe start mode=%s\n", m.c_str());
    std::fflush(stdout);
    status_jump.store(1);
    status_east.store(1);
    if (m == "timer") run_timer();
    else if (m == "stall") run_stall();
    else if (m == "keys") run_keys();
    else if (m == "quit") run_quit();
    else sleep_ms(env_number("VELTO_PROBE_RUN_MS", 300));
    std::printf("probe done\n");
    std::fflush(stdout);
    if (end && std::strcmp(end, "return") == 0) return 0;
    platform_exit(0);
}

// The probe stands in for episode one: the host looks for that pair.
episode_files game_episode_files() { return {"VELTO1.STN", "VELTO1.VOL"}; }
// Its placeholder files hold nothing to check: every episode passes.
bool game_check_episode(char*, std::size_t) { return true; }

game_status game_status_read() {
    game_status s{};
    s.adlib_present = 0;
    s.cmd_jump = status_jump.load();
    s.cmd_east = status_east.load();
    return s;
}

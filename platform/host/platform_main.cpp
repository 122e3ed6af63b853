// The host program's spine: start-up in a fixed order (first of all the
// process gives up any set-id rights and lets a broken pipe or a file-size
// limit fail a write instead of ending it), the host loop on the main
// thread (host keys into XT scancodes through a 64-slot ring and interrupt
// 9, interrupt 8 at the PIT channel-0 rate, the 60 Hz present, screenshots,
// the status line), the game thread, and the ordered end of the process
// used on every road out.
//
// Each key code goes to the game only once the game has halted since the
// code before it went; codes found together in one pass keep the distance
// the host got them apart, shrunk alike so that they go within about a
// second, and a release keeps its distance from its press (a frame of the
// game at least when both came in one pass or with one time). So keys typed
// while the loop stood reach the game as they were typed, however late the
// loop woke, the keys typed after them wait only as long as those drain,
// and every wait of the game sees each code. A press enters the ring only
// with room for the releases of every key held: one that finds none never
// reaches the game and its key is not held, so no key is left held.
//
// The loop sleeps between deadlines: each pass works out when the next thing
// is due (a timer tick, a present, a scripted key, the status line, the
// window-close grace) and waits for that moment or for a host event.
//
// In lockstep (VELTO_LOCKSTEP=1, for scripted runs) the loop keeps its own
// clock: it waits until the game sleeps in a halt, having acted on every
// earlier delivery, and then moves the clock straight to the next deadline.
// Every delivery and every scheduled screenshot happens at such a moment, so
// a script gives the same run on a loaded machine as on a quiet one, and
// faster than real time.
#include <SDL3/SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files/read_file.h"
#include "platform/host/audio.h"
#include "platform/host/box_text.h"
#include "platform/host/frame_hash.h"
#include "platform/host/host_schedule.h"
#include "platform/host/input.h"
#include "platform/host/paths.h"
#include "platform/host/video.h"
#include "platform/pc/ega.h"
#include "platform/pc/game_entry.h"
#include "platform/pc/host_services.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"
#include "platform/pc/types.h"

namespace {

constexpr const char* WINDOW_TITLE = "Velto's Starward Journey";
// Names the program's own pair of group files (game_episode_files).
constexpr const char* NO_EPISODE_FORMAT =
    "No episode data found.\n\n%s and %s must be beside the program, inside the "
    "application bundle, or in the folder it was started from.";
// Added to it for a file of that pair found but unreadable, before the
// reason and the file's path.
constexpr const char* UNREADABLE_PAIR_TEXT = "\n\nA file of the pair is there but cannot be read";
// The system's reason the save folder cannot be used, then the folder (in
// the message box a long folder is shortened, so the reason comes first).
constexpr const char* SAVE_FOLDER_FORMAT = "The save folder cannot be used (%s): %s";
// The failing SDL call and its reason.
constexpr const char* NO_WINDOW_FORMAT = "The game's window cannot be opened (%s).";
constexpr const char* NO_THREAD_FORMAT = "The game cannot be started (SDL_CreateThread: %s).";
// The longest text a scheduled screenshot's name adds to VELTO_SHOT_PATH:
// "-%ums.png" with the largest time the schedule takes.
constexpr int SHOT_NAME_ADDS = sizeof "-2147483647ms.png" - 1;

// --- host-key translation: SDL scancode (USB HID usage) 4..231 -> XT make code
constexpr int XT_FIRST = 4;
constexpr int XT_LAST = 231;

constexpr std::array<u8, XT_LAST - XT_FIRST + 1> build_xt_table() {
    std::array<u8, XT_LAST - XT_FIRST + 1> t{};
    auto set = [&t](int sdl, u8 xt) { t[static_cast<std::size_t>(sdl - XT_FIRST)] = xt; };
    constexpr u8 letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (int i = 0; i < 26; ++i) set(4 + i, letters[i]);
    for (int i = 0; i < 10; ++i) set(30 + i, static_cast<u8>(0x02 + i));  // 1..9, 0
    set(40, 0x1C); set(41, 0x01); set(42, 0x0E); set(43, 0x0F); set(44, 0x39);
    set(45, 0x0C); set(46, 0x0D); set(47, 0x1A); set(48, 0x1B); set(49, 0x2B);
    set(51, 0x27); set(52, 0x28); set(53, 0x29); set(54, 0x33); set(55, 0x34); set(56, 0x35);
    set(57, 0x3A);
    for (int i = 0; i < 10; ++i) set(58 + i, static_cast<u8>(0x3B + i));  // F1..F10
    set(73, 0x52); set(74, 0x47); set(75, 0x49); set(76, 0x53); set(77, 0x4F); set(78, 0x51);
    set(79, 0x4D); set(80, 0x4B); set(81, 0x50); set(82, 0x48);
    set(85, 0x37);
    set(224, 0x1D); set(225, 0x2A); set(226, 0x38); set(227, 0x1D);
    set(228, 0x1D); set(229, 0x36); set(230, 0x38); set(231, 0x1D);
    return t;
}
constexpr auto xt_scancode_from_sdl = build_xt_table();

constexpr int count_mapped() {
    int n = 0;
    for (u8 v : xt_scancode_from_sdl) n += v != 0;
    return n;
}
static_assert(count_mapped() == 82, "the table passes 82 host keys");

u8 xt_code(int sdl_scancode) {
    if (sdl_scancode < XT_FIRST || sdl_scancode > XT_LAST) return 0;
    return xt_scancode_from_sdl[static_cast<std::size_t>(sdl_scancode - XT_FIRST)];
}

// --- module state
int argc_saved;
char** argv_saved;
// The save folder given as the one argument, resolved against the start
// folder: the game's argv[1].
char save_folder[PATHS_BUFFER_SIZE];
char* game_argv[3];

// The host's path variables, resolved against the start folder before the
// working directory moves; null when unset or refused.
char log_buffer[PATHS_BUFFER_SIZE], shot_buffer[PATHS_BUFFER_SIZE], script_buffer[PATHS_BUFFER_SIZE],
    wav_buffer[PATHS_BUFFER_SIZE], hash_buffer[PATHS_BUFFER_SIZE];
const char* log_path;
// The standard error the program was started with, once standard error has
// been moved into the log; -1 before.
int start_stderr = -1;
std::atomic<int> game_running{0};
std::atomic<int> frame_pending{0};
SDL_Thread* game_thread_handle;

// Window close: the game is asked to leave through its orderly exit; this
// long after the request the process ends without it.
constexpr u64 QUIT_GRACE_SECONDS = 2;
u64 quit_deadline;  // performance-counter time; 0 until the window is closed

// The timer rate from which presents ride on the timer's passes (a period
// of at most 2 ms).
constexpr double PRESENT_FOLD_HZ = 500.0;

key_ring keys;  // real and scripted keys on their way to interrupt 9
constexpr int HOST_KEYS = 512;
u8 key_held[HOST_KEYS];

// Lockstep: how long the game may run without halting before the clock goes
// on without it (a stall report, once).
constexpr u64 LOCKSTEP_STALL_SECONDS = 20;
bool lockstep;
u64 lockstep_now;  // the lockstep clock, in performance-counter units

// The loop's start: the performance counter and the host's nanosecond clock
// (SDL_GetTicksNS, the base of the events' timestamps) read together.
u64 loop_start, loop_start_ns, counter_frequency;

constexpr int MAX_SHOTS = 16;
const char* shot_prefix;
int shot_times[MAX_SHOTS];
int shot_count, shot_next;

u64 clock_now() { return lockstep ? lockstep_now : SDL_GetPerformanceCounter(); }

// Performance-counter time to the nanosecond clock and back (rounded up, so
// a wait to the counter time reaches the nanosecond time). Split into whole
// seconds and the rest so that neither product overflows.
u64 ns_from_counter(u64 counter) {
    const u64 d = counter > loop_start ? counter - loop_start : 0;
    return loop_start_ns + d / counter_frequency * 1000000000u + d % counter_frequency * 1000000000u / counter_frequency;
}
u64 counter_from_ns(u64 ns) {
    const u64 d = ns > loop_start_ns ? ns - loop_start_ns : 0;
    return loop_start + d / 1000000000u * counter_frequency +
           (d % 1000000000u * counter_frequency + 999999999u) / 1000000000u;
}
// The loop's clock in nanoseconds: the lockstep clock in lockstep.
u64 clock_ns() { return ns_from_counter(clock_now()); }

// Queues a code the host got at `got_ns`; false when the ring had no room
// and dropped it.
bool queue_code(u8 code, u64 got_ns) { return key_ring_queue(keys, code, got_ns); }

// When the host got a scripted key: at its script time; in lockstep, on the
// lockstep clock.
u64 script_got_ns(u32 script_ms) { return lockstep ? clock_ns() : loop_start_ns + u64{script_ms} * 1000000u; }

// Queues the break code of host key k, got at `got_ns`, when the table
// passes it; clears its held entry. The key is held only when its make code
// entered the ring, which then has a slot kept for this break code.
void release_held(int k, u64 got_ns) {
    u8 code = xt_code(k);
    if (code) queue_code(static_cast<u8>(code | 0x80), got_ns);
    key_held[k] = 0;
}

// When the host got a key event: the event's own time in real time, the
// lockstep clock in lockstep.
u64 event_ns(const SDL_KeyboardEvent& key) {
    return lockstep || key.timestamp == 0 ? clock_ns() : key.timestamp;
}

// --- log redirection (start-up step 4)

// Opens the log without ever waiting on it and takes what a plain reopen
// for writing would write into: a regular file (emptied here, never
// anything else), a pipe that something reads, or a character device (a
// terminal, a null device). The open is non-blocking, so a named pipe
// without a reader fails at once (ENXIO) instead of holding the start; the
// flag goes again afterwards, so the log's writes wait as before. A block
// device is no place for lines: refused. The descriptor, or -1 and *why,
// the words for the line: the open's own reason, but for ENXIO (and the
// like), which a pipe without a reader, a socket and a device without its
// driver all give, and a folder's EISDIR: those say what stands there.
int open_log(const char* path, const char** why) {
    const int fd = OpenWithoutWaiting(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    struct stat st;
    if (fd < 0) {
        const int error = errno;
        const bool node = (error == ENXIO || error == ENODEV || error == EOPNOTSUPP || error == EISDIR) &&
                          stat(path, &st) == 0 && !S_ISREG(st.st_mode);
        if (node && error == ENXIO && S_ISFIFO(st.st_mode)) {
            *why = "a named pipe that nothing reads";
        } else if (node) {
            *why = FileErrorText(FILE_NOT_REGULAR);
        } else {
            *why = std::strerror(error);
        }
        return -1;
    }
    if (fstat(fd, &st) != 0) {
        *why = std::strerror(errno);
    } else if (S_ISREG(st.st_mode)) {
        // Standard output's rule empties the file; both streams then append.
        if (ftruncate(fd, 0) != 0) {
            // A file that may only grow (append-only) keeps what it holds:
            // the log goes on behind it.
        }
        return fd;
    } else if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
        return fd;
    } else {
        *why = FileErrorText(FILE_NOT_REGULAR);
    }
    close(fd);
    return -1;
}

// Both standard streams share one open file (one file offset, append mode),
// so neither overwrites the other's lines. Standard error follows only when
// standard output could be moved there. A log that cannot be used is said in
// one line (`shown` names it), and the streams stay where they were.
void redirect_log_to(const char* path, const char* shown) {
    const char* why = nullptr;
    const int fd = open_log(path, &why);
    if (fd < 0) {
        std::fprintf(stderr, "velto: the log %s is not used (%s); the messages stay where they were\n", shown, why);
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    if (dup2(fd, STDOUT_FILENO) >= 0) {
        std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
        const int kept = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (dup2(fd, STDERR_FILENO) >= 0) {
            std::setvbuf(stderr, nullptr, _IONBF, 0);
            start_stderr = kept;
        } else if (kept >= 0) {
            close(kept);
        }
    }
    if (fd > STDERR_FILENO) close(fd);
}

void redirect_log() {
    if (log_path && *log_path) {
        const std::string shown = std::string("VELTO_LOG=") + log_path;
        redirect_log_to(log_path, shown.c_str());
        return;
    }
    // Linux has no console to attach to: a terminal on either stream keeps the
    // output where it is (standard output on a terminal is line-buffered already).
    if (isatty(STDOUT_FILENO) || isatty(STDERR_FILENO)) return;
    const char* dir = paths_write_dir();
    if (!dir) return;
    char name[1024];
    int n = std::snprintf(name, sizeof name, "%s/velto.log", dir);
    if (n < 0 || n >= static_cast<int>(sizeof name)) {
        std::fprintf(stderr, "velto: the log file name in %s is too long; the log stays here\n", dir);
        return;
    }
    redirect_log_to(name, name);
}

// --- screenshots

void take_f12_screenshot() {
    char name[64];
    int n = std::snprintf(name, sizeof name, "velto-%llu.png", static_cast<unsigned long long>(SDL_GetTicks()));
    if (n < 0 || n >= static_cast<int>(sizeof name)) {
        std::fprintf(stderr, "velto: screenshot name too long; skipped\n");
        return;
    }
    if (video_write_png(name, 2)) std::printf("screenshot: %s\n", name);
}

void take_scheduled_screenshots(u32 elapsed) {
    while (shot_next < shot_count && elapsed >= static_cast<u32>(shot_times[shot_next])) {
        unsigned at = static_cast<unsigned>(shot_times[shot_next]);
        char name[PATHS_BUFFER_SIZE];
        int n = std::snprintf(name, sizeof name, "%s-%ums.png", shot_prefix, at);
        if (n < 0 || n >= static_cast<int>(sizeof name)) {
            std::fprintf(stderr, "velto: screenshot name for %u ms too long; skipped\n", at);
        } else if (video_write_png(name, 2)) {
            std::printf("screenshot: %s\n", name);
            std::fflush(stdout);
        }
        ++shot_next;
    }
}

// --- start-up

// A write into a pipe whose reader has gone, or past the file-size limit,
// fails with its errno (EPIPE, EFBIG) instead of ending the process: the
// log's lines are then lost as any failed log write is, the audio capture
// stops with its line, and a file being replaced keeps its old contents
// with the writer's line. Set first, before any thread.
void ignore_outside_signals() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

// True when the effective and saved ids are the real ones.
bool runs_with_real_ids() {
    uid_t real_uid, effective_uid, saved_uid;
    gid_t real_gid, effective_gid, saved_gid;
    return getresuid(&real_uid, &effective_uid, &saved_uid) == 0 &&
           getresgid(&real_gid, &effective_gid, &saved_gid) == 0 && effective_uid == real_uid &&
           saved_uid == real_uid && effective_gid == real_gid && saved_gid == real_gid;
}

// A copy installed set-user-id or set-group-id would open every path the
// player names (the log, the capture, the save folder, the data folder)
// with its owner's or group's rights. Before anything is opened the group
// and then the user (once the user is the player's, the group could no
// longer be changed) go back to the real ones, the saved ids with them, so
// that nothing can take the extra rights back. False, after its line, when
// that did not hold.
bool give_up_set_id_rights() {
    if (runs_with_real_ids()) return true;
    const gid_t gid = getgid();
    const uid_t uid = getuid();
    errno = 0;
    if (setresgid(gid, gid, gid) == 0 && setresuid(uid, uid, uid) == 0 && runs_with_real_ids()) {
        std::fputs("velto: started with set-id rights; running with the player's own rights\n", stderr);
        return true;
    }
    std::fprintf(stderr, "velto: started with set-id rights that cannot be given up (%s); the game does not start\n",
                 std::strerror(errno != 0 ? errno : EPERM));
    return false;
}

// One start-up line after "velto: " on standard error: the one the program
// was started with, and the log when standard error went there.
void say_at_start(const char* text) {
    std::fprintf(stderr, "velto: %s\n", text);
    if (start_stderr >= 0) dprintf(start_stderr, "velto: %s\n", text);
}

// A start-up failure: its line, the same text in a message box laid out to
// fit the screen, exit status 1. Where SDL can show no box (no video system
// at all), a second line says so, so that the lines are known to be all.
[[noreturn]] void fail_at_start(const char* text) {
    say_at_start(text);
    const std::string shown = box_text_layout(text);
    if (!SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, WINDOW_TITLE, shown.c_str(), nullptr)) {
        const std::string line = std::string("no message box can be shown (") + SDL_GetError() + ")";
        say_at_start(line.c_str());
    }
    platform_exit(1);
}

// The one argument names the save folder: resolved against the start folder,
// created when missing and checked writable before the window opens, so a
// folder that cannot hold the saves and the configuration is said at once
// and not at the first save or at the exit. The game gets the resolved
// folder as its argv[1]. An empty argument, like none, leaves the saves in
// the data folder.
void prepare_save_folder(int argc, char* argv[]) {
    if (argc != 2 || argv[1][0] == '\0') return;
    const char* shown = argv[1];
    int error = paths_resolve(argv[1], save_folder);
    if (error == 0) {
        shown = save_folder;
        error = std::strlen(save_folder) > static_cast<std::size_t>(SAVE_FOLDER_MAX_LENGTH)
                    ? ENAMETOOLONG
                    : paths_prepare_folder(save_folder);
    }
    if (error != 0) {
        char text[2 * PATHS_BUFFER_SIZE];
        std::snprintf(text, sizeof text, SAVE_FOLDER_FORMAT, std::strerror(error), shown);
        fail_at_start(text);
    }
    game_argv[0] = argv[0];
    game_argv[1] = save_folder;
    game_argv[2] = nullptr;
    argv_saved = game_argv;
}

// --- the host loop's pieces

// The end 2 s after a close that the game did not follow to its exit: the
// exit writes the configuration and the high scores, so this says they may
// be missing.
[[noreturn]] void window_close_road() {
    interrupts_shutdown();
    std::fprintf(stderr,
                 "velto: the game did not reach its exit within %u s of the close; the configuration and the high "
                 "scores may not have been written\n",
                 static_cast<unsigned>(QUIT_GRACE_SECONDS));
    // The game thread is never waited for on this road: detached, SDL_Quit
    // does not report it as leaked.
    SDL_DetachThread(game_thread_handle);
    audio_shutdown();
    video_shutdown();
    platform_exit(0);
}

// The first close asks the game to quit (its next halt runs the orderly
// exit, which saves the configuration and high scores); the grace deadline
// ends the process should the game not get there.
void request_quit() {
    if (quit_deadline != 0) return;
    quit_deadline = SDL_GetPerformanceCounter() + QUIT_GRACE_SECONDS * SDL_GetPerformanceFrequency();
    keys.quitting = true;  // no key waits for a time any more
    interrupts_request_quit();
}

void handle_event(const SDL_Event& ev) {
    switch (ev.type) {
    case SDL_EVENT_QUIT:
        request_quit();
        break;
    case SDL_EVENT_WINDOW_EXPOSED:
        video_invalidate();
        break;
    case SDL_EVENT_WINDOW_FOCUS_LOST:
        for (int k = 0; k < HOST_KEYS; ++k)
            if (key_held[k]) release_held(k, clock_ns());
        break;
    case SDL_EVENT_KEY_DOWN: {
        if (ev.key.repeat) break;
        int sc = static_cast<int>(ev.key.scancode);
        if (sc == SDL_SCANCODE_F12) {
            take_f12_screenshot();
            break;
        }
        // A press the full ring drops never reaches the game: the key is not
        // held, and its release is not queued.
        u8 code = xt_code(sc);
        if (code && queue_code(code, event_ns(ev.key))) key_held[sc] = 1;
        break;
    }
    case SDL_EVENT_KEY_UP: {
        const int sc = static_cast<int>(ev.key.scancode);
        if (xt_code(sc) != 0 && key_held[sc]) release_held(sc, event_ns(ev.key));
        break;
    }
    default: break;
    }
}

// Lockstep: returns once the game sleeps in a halt that has seen every
// delivery, once the game has ended or delivery stopped, or after the stall
// limit (which ends lockstep). Host events are handled meanwhile, so a window
// close still works.
void lockstep_settle() {
    const u64 frequency = SDL_GetPerformanceFrequency();
    const u64 give_up = SDL_GetPerformanceCounter() + LOCKSTEP_STALL_SECONDS * frequency;
    while (!interrupts_wait_for_halt(20)) {
        if (game_running.load() == 0) return;
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) handle_event(ev);
        const u64 now = SDL_GetPerformanceCounter();
        if (quit_deadline != 0 && now >= quit_deadline) return;
        if (now >= give_up) {
            // A game that does not halt would hold every later pass up as
            // long: the loop leaves lockstep for the real-time clock.
            std::fprintf(stderr, "velto: lockstep: the game ran %u s without a halt; the clock is real time from here\n",
                         static_cast<unsigned>(LOCKSTEP_STALL_SECONDS));
            lockstep = false;
            return;
        }
    }
}

// An interrupt delivery; in lockstep only to a game halted and caught up.
bool deliver(unsigned vector) {
    if (lockstep) lockstep_settle();
    return interrupt_deliver(vector);
}

void release_sweep() {
    int numkeys = 0;
    const bool* state = SDL_GetKeyboardState(&numkeys);
    if (!state) return;
    for (int k = 0; k < HOST_KEYS; ++k)
        if (key_held[k] && (k >= numkeys || !state[k])) release_held(k, clock_ns());
}

// The keyboard step's view of the emulated PC. In lockstep each code is
// latched only once the game is halted and has acted on the previous one.
struct host_pc {
    static void settle() {
        if (lockstep) lockstep_settle();
    }
    static u64 now() { return clock_ns(); }
    static u64 halted_on() { return interrupts_halted_on(); }
    static u64 delivery_count() { return interrupts_delivery_count(); }
    static bool deliver(u8 code) {
        keyboard_push_scancode(code);
        return interrupt_deliver(9);  // masked: the code stays at the head
    }
};

void deliver_keys() {
    host_pc pc;
    key_ring_deliver(keys, pc);
}

// True while the ring's head waits for the game to run.
bool keys_wait_for_game() { return key_ring_needs_halt(keys, interrupts_halted_on()); }

void print_status(u64 fired, u64 delivered) {
    game_status s = game_status_read();
    std::fprintf(stderr,
                 "[velto] pit=%u (%.1f Hz) adlib=%u oplwrites=%" PRIu32 " int8 fired=%" PRIu64
                 " delivered=%" PRIu64 " | keys space=%u ctrl=%u alt=%u left=%u right=%u"
                 " | cmd jump=%u west=%u east=%u bomb=%u\n",
                 static_cast<unsigned>(pit_divisor()), pit_frequency(), static_cast<unsigned>(s.adlib_present),
                 adlib_write_count(), fired, delivered, static_cast<unsigned>(s.key_space),
                 static_cast<unsigned>(s.key_ctrl), static_cast<unsigned>(s.key_alt),
                 static_cast<unsigned>(s.key_left), static_cast<unsigned>(s.key_right),
                 static_cast<unsigned>(s.cmd_jump), static_cast<unsigned>(s.cmd_west),
                 static_cast<unsigned>(s.cmd_east), static_cast<unsigned>(s.cmd_bomb));
}

// Sleeps until the performance-counter time `due` or until a host event
// arrives (which it handles), whichever comes first. The coarse part waits
// on the event queue in whole milliseconds; the last stretch sleeps to the
// nanosecond. Without waitable events (the headless drivers, which SDL
// could only poll every millisecond and which no outside event reaches) it
// sleeps to the deadline.
void wait_until(u64 due, u64 counter_frequency, bool waitable_events) {
    constexpr u64 MS = 1000000;
    for (;;) {
        const u64 now = SDL_GetPerformanceCounter();
        if (now >= due) return;
        const u64 left = due - now;
        const u64 ns = left >= counter_frequency ? 1000000000
                                                 : left * 1000000000 / counter_frequency;
        if (ns <= 2 * MS) {
            SDL_DelayNS(ns);
            return;
        }
        SDL_Event ev;
        if (!waitable_events) {
            SDL_DelayNS(ns);
            return;
        }
        if (SDL_WaitEventTimeout(&ev, static_cast<Sint32>((ns - MS) / MS))) {
            handle_event(ev);
            return;
        }
    }
}

int game_thread(void*) {
    InnerMain(argc_saved, argv_saved);
    std::fputs("[velto] the game returned; shutting down\n", stdout);
    std::fflush(stdout);
    game_running.store(0);
    return 0;
}

}  // namespace

u64 host_ticks_ns() { return SDL_GetTicksNS(); }

void platform_page_flipped() {
    frame_hash_page_flipped();
    frame_pending.store(1);
}

// The ordered end: the page the game leaves is recorded as a present
// would record it (in lockstep the loop waits in its settle until delivery
// stops, so this is the one place that sees it every time), no handler runs
// after interrupts_shutdown, the audio callback stops and the capture is
// put in place, the streams are flushed, and _exit skips the exit-time
// destructors that the other threads could still reach.
void platform_exit(int status) {
    frame_hash_presented();
    interrupts_shutdown();
    audio_shutdown();
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
}

int main(int argc, char* argv[]) {
    ignore_outside_signals();
    if (!give_up_set_id_rights()) return 1;
    const bool debug_line_wanted = std::getenv("VELTO_DEBUG") != nullptr;
    argc_saved = argc;
    argv_saved = argv;
    // Every path the player gives means what it meant where the program was
    // started: resolved before paths_init moves the working directory.
    log_path = paths_resolve_env("VELTO_LOG", log_buffer);
    const char* shot_path = paths_resolve_env("VELTO_SHOT_PATH", shot_buffer, SHOT_NAME_ADDS);
    const char* script_path = paths_resolve_env("VELTO_SCRIPT", script_buffer);
    const char* wav_path = paths_resolve_env("VELTO_AUDIO_WAV", wav_buffer);
    const char* hash_path = paths_resolve_env("VELTO_FRAME_HASH", hash_buffer);
    prepare_save_folder(argc, argv);

    // The search takes only a folder holding this program's own pair.
    const episode_files own = game_episode_files();
    std::string paths_problem;
    if (!paths_init(own.stn, own.vol, &paths_problem)) {
        if (!paths_problem.empty()) fail_at_start(paths_problem.c_str());
        char text[512];
        std::snprintf(text, sizeof text, NO_EPISODE_FORMAT, own.stn, own.vol);
        std::string message = text;
        int unreadable_error = 0;
        if (const char* unreadable = paths_unreadable_pair_file(&unreadable_error)) {
            message += std::string(UNREADABLE_PAIR_TEXT) + " (" + std::strerror(unreadable_error) + "): " + unreadable;
        }
        fail_at_start(message.c_str());
    }
    redirect_log();
    // The entries the game's start-up loads must be there and whole.
    char episode_problem[EPISODE_CHECK_MESSAGE_SIZE];
    if (!game_check_episode(episode_problem, sizeof episode_problem)) fail_at_start(episode_problem);
    hardware_init();
    interrupts_init();  // the hardware lock exists from here on, before the game thread
    ega_init();

    const char* shot_ms = std::getenv("VELTO_SHOT_MS");
    if (shot_ms && shot_path && *shot_ms) {
        shot_prefix = shot_path;
        shot_count = parse_shot_schedule(shot_ms, shot_times, MAX_SHOTS);
    }

    input_script_load(script_path);
    const char* lockstep_value = std::getenv("VELTO_LOCKSTEP");
    lockstep = lockstep_value && *lockstep_value && SDL_strcmp(lockstep_value, "0") != 0;
    audio_record_to(wav_path);
    const char* hash_clock = std::getenv("VELTO_FRAME_HASH_CLOCK");
    frame_hash_open(hash_path, hash_clock && *hash_clock && SDL_strcmp(hash_clock, "0") != 0);
    if (!video_init(WINDOW_TITLE, 3)) {
        char text[1024];
        std::snprintf(text, sizeof text, NO_WINDOW_FORMAT, video_failure());
        fail_at_start(text);
    }
    audio_init();

    game_running.store(1);
    game_thread_handle = SDL_CreateThread(game_thread, "velto-game", nullptr);
    if (!game_thread_handle) {
        char text[1024];
        std::snprintf(text, sizeof text, NO_THREAD_FORMAT, SDL_GetError());
        fail_at_start(text);
    }

    const char* driver = SDL_GetCurrentVideoDriver();
    const bool waitable_events =
        !driver || (SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0);
    counter_frequency = SDL_GetPerformanceFrequency();
    const u64 start = SDL_GetPerformanceCounter();
    loop_start = start;
    loop_start_ns = SDL_GetTicksNS();
    lockstep_now = start;
    // Milliseconds since the loop started, on the loop's clock.
    auto elapsed_ms = [&](u64 now) { return static_cast<u32>((now - start) * 1000 / counter_frequency); };
    const u64 present_period = static_cast<u64>(static_cast<double>(counter_frequency) / 60.0);
    u64 next_tick = start, next_present = start, next_debug = start;
    u64 last_real_present = 0;
    late_pass_watch late_passes{start, counter_frequency, start};
    u64 fired = 0, delivered = 0;
    // Lockstep: the game starts up (sets its timer rate and vectors) before
    // the loop reads the rate for its first tick, so that tick's deadline
    // does not depend on how far the start-up got on this machine.
    if (lockstep) lockstep_settle();

    while (game_running.load() != 0) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) handle_event(ev);

        u64 now = clock_now();
        // A pass long after the one before it is logged: the keys it finds
        // came late, and go as they were typed, shrunk to about a second.
        if (const late_pass stood = late_pass_note(late_passes, SDL_GetPerformanceCounter(), lockstep); stood.late) {
            std::fprintf(stderr, "velto: the host loop stood from %u ms to %u ms\n", static_cast<unsigned>(stood.from_ms),
                         static_cast<unsigned>(stood.to_ms));
        }
        // In lockstep the game is halted here: a flip it makes before the
        // clock moves again carries this pass's time.
        frame_hash_set_clock(elapsed_ms(now));
        // Due scripted keys that find no room wait unread: the passes in
        // which the game takes keys read them.
        const bool script_waits = input_script_active() && key_ring_take_script(keys, elapsed_ms(now), script_got_ns);

        deliver_keys();

        double rate = pit_frequency();
        if (!(rate > 0.0)) rate = 18.2;

        if (debug_line_wanted && now >= next_debug) {
            print_status(fired, delivered);
            next_debug = now + counter_frequency;
        }

        u64 period = static_cast<u64>(static_cast<double>(counter_frequency) / rate);
        if (period == 0) period = 1;
        if (now >= next_tick) {
            // The clock is read again after each delivery: a handler that held
            // the loop up counts towards the same pass's limit, so a stall
            // never yields more than 8 ticks in a burst (passes can follow
            // each other within microseconds). The lockstep clock stands
            // still within a pass: one tick a pass.
            for (int made = 1;; ++made) {
                next_tick += period;
                ++fired;
                delivered += deliver(8) ? 1 : 0;
                now = clock_now();
                if (now < next_tick) break;
                if (made == 8) {  // catch-up limit: the missed ticks are dropped
                    next_tick = now + period;
                    break;
                }
            }
        }

        if (now >= next_present) {
            // In lockstep the clock may run many times faster than real
            // time: the window is presented at most 60 times a real second.
            const u64 real_now = SDL_GetPerformanceCounter();
            if (!lockstep || real_now - last_real_present >= present_period) {
                video_present();
                frame_pending.store(0);
                last_real_present = real_now;
            }
            // From the previous deadline, so the pace does not drift; after a
            // stall the missed presents are dropped.
            next_present += present_period;
            if (next_present <= now) next_present = now + present_period;
            if (lockstep) lockstep_settle();  // the picture the game has finished
            frame_hash_presented();
            take_scheduled_screenshots(elapsed_ms(now));
            if (!input_script_active()) release_sweep();
        }

        if (quit_deadline != 0 && SDL_GetPerformanceCounter() >= quit_deadline) window_close_road();

        // The next deadline: a scheduled screenshot is taken with the first
        // present at or after its time, so the present's deadline covers it.
        // With the timer at PRESENT_FOLD_HZ or faster, a present due before
        // the next tick is made in that tick's pass, less than a period late,
        // so the loop does not wake a second time for it.
        const bool fold_present = rate >= PRESENT_FOLD_HZ;
        u64 due = next_tick < next_present || fold_present ? next_tick : next_present;
        if (debug_line_wanted && next_debug < due) due = next_debug;
        u32 script_ms;
        if (!script_waits && input_script_next_time(&script_ms)) {
            u64 script_due = start + static_cast<u64>(script_ms) * counter_frequency / 1000;
            // The script's clock counts whole milliseconds: its event is due
            // once elapsed_ms reaches its time.
            if (elapsed_ms(script_due) < script_ms) ++script_due;
            if (script_due < now) script_due = now;
            if (script_due < due) due = script_due;
        }
        // A code waiting for a time still ahead goes in a pass at that time
        // (one whose time has come waits only for the game's halt).
        if (const u64 key_due = key_ring_due(keys); key_due > ns_from_counter(now)) {
            const u64 key_at = counter_from_ns(key_due);
            if (key_at < due) due = key_at;
        }
        if (lockstep) {
            lockstep_settle();
            if (due > lockstep_now) lockstep_now = due;
            continue;
        }
        if (quit_deadline != 0 && quit_deadline < due) due = quit_deadline;
        // A code waiting for the game to run (and for no time) goes in the
        // pass right after the game's next halt, not at the next deadline.
        if (keys_wait_for_game() && key_ring_ready(keys, UINT64_MAX, clock_ns()) != 0) {
            const u64 now_real = SDL_GetPerformanceCounter();
            const u64 ms = due > now_real ? (due - now_real) * 1000 / counter_frequency : 0;
            if (ms > 0 && interrupts_wait_for_halt(static_cast<unsigned>(ms)) && !keys_wait_for_game()) continue;
        }
        wait_until(due, counter_frequency, waitable_events);
    }

    SDL_WaitThread(game_thread_handle, nullptr);
    interrupts_shutdown();
    audio_shutdown();
    video_shutdown();
    platform_exit(0);
}

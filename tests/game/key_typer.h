// Types keys for tests whose game code waits with WaitSpinner, from a thread.
//
// Each press waits first until the game stands in WaitSpinner (the halt's
// handshake, tests/support/wait_watch.h), however slow the machine is.
// A press stores what the keyboard service would (isKeyDown first, then
// lastScancode), so the wait cannot clear the entry before it is set: a
// cleared entry then means exactly that the game took the key. A key the game
// did not take within `patience` (it was pressed before the wait began, so
// the wait wanted a release first) is released and pressed again; a key the
// game took is never pressed twice.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "game/engine/input.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/types.h"
#include "tests/support/interrupt_pump.h"
#include "tests/support/wait_watch.h"

// Lets go of `key` after a press the game has not been seen to take: the
// release goes to lastScancode first, so a wait that has not read the press
// never will; then, once the game thread sleeps in a halt, a wait that did
// read it has cleared the entry too (it clears before it halts again). True
// if the game took the press; the entry is clear afterwards. Gives up
// waiting for the halt when `running` drops or after two seconds (a game
// thread that has returned halts no more).
inline bool LetGoUnlessTaken(u8 key, const std::atomic<bool>* running = nullptr) {
    lastScancode.store(static_cast<u8>(key | 0x80));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!interrupts_wait_for_halt(5)) {
        if ((running && !running->load()) || std::chrono::steady_clock::now() > deadline) break;
    }
    return isKeyDown[key].exchange(0) == 0;
}

// One press of `key`: with `running`, made once the game stands in
// WaitSpinner (false, nothing pressed, when `running` drops first); held
// until the game takes it (clears isKeyDown) or `patience` runs out or
// `running` drops, then released. True if taken.
inline bool PressUntilTaken(u8 key, std::chrono::milliseconds patience,
                            const std::atomic<bool>* running = nullptr) {
    if (running && !AwaitGameIn("WaitSpinner", *running)) return false;
    isKeyDown[key].store(1);
    lastScancode.store(key);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while ((!running || running->load()) && std::chrono::steady_clock::now() < deadline) {
        if (isKeyDown[key].load() == 0) {
            lastScancode.store(static_cast<u8>(key | 0x80));
            return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return LetGoUnlessTaken(key, running);
}

class KeyTyper {
public:
    explicit KeyTyper(std::vector<u8> keys,
                      std::chrono::milliseconds patience = std::chrono::milliseconds(100))
        : thread_([this, keys, patience] {
              for (u8 key : keys) {
                  bool taken = false;
                  while (!taken && running_.load()) {
                      taken = PressUntilTaken(key, patience, &running_);
                      std::this_thread::sleep_for(std::chrono::milliseconds(2));
                  }
              }
          }) {}
    ~KeyTyper() {
        running_.store(false);
        thread_.join();
    }
    KeyTyper(const KeyTyper&) = delete;
    KeyTyper& operator=(const KeyTyper&) = delete;

private:
    std::atomic<bool> running_{true};
    std::thread thread_;
};

// Runs `show` (with the timer pumped) while `key`, held from the last frame
// of play, stays down until `waitsBegun` counts the first key wait and 50 ms
// more; then the key is let go and the typer `makeTyper()` gives answers the
// waits until `show` returns. Gives the waits begun at the release.
template <typename MakeTyper>
int ShowWithKeyHeldFromPlay(u8 key, const std::atomic<int>& waitsBegun, void (*show)(), MakeTyper makeTyper) {
    isKeyDown[key] = 1;
    lastScancode = key;
    std::atomic<int> waitsAtRelease{-1};
    std::atomic<bool> done{false};
    InterruptPump pump(8, 0);
    std::thread player([&] {
        while (waitsBegun.load() == 0 && !done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        waitsAtRelease = waitsBegun.load();
        isKeyDown[key] = 0;
        lastScancode = static_cast<u8>(key | 0x80);
        auto typer = makeTyper();
        while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // Joined also when the watchdog ends `show` with its exception.
    struct Join {
        std::atomic<bool>& done;
        std::thread& player;
        ~Join() {
            done = true;
            player.join();
        }
    };
    {
        Join join{done, player};
        show();
    }
    return waitsAtRelease.load();
}

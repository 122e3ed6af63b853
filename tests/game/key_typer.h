// Types keys for tests whose game code waits with WaitSpinner, from a thread.
//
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
#include "platform/pc/types.h"

class KeyTyper {
public:
    explicit KeyTyper(std::vector<u8> keys,
                      std::chrono::milliseconds patience = std::chrono::milliseconds(100))
        : thread_([this, keys, patience] {
              for (u8 key : keys) {
                  bool taken = false;
                  while (!taken && running_.load()) {
                      isKeyDown[key].store(1);
                      lastScancode.store(key);
                      auto deadline = std::chrono::steady_clock::now() + patience;
                      while (running_.load() && std::chrono::steady_clock::now() < deadline) {
                          if (isKeyDown[key].load() == 0) {
                              taken = true;
                              break;
                          }
                          std::this_thread::sleep_for(std::chrono::microseconds(100));
                      }
                      isKeyDown[key].store(0);
                      lastScancode.store(static_cast<u8>(key | 0x80));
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

// The common ground of the hint tests: the screen read back as text (UI
// tiles and the test font), the sounds, long waits and sprites the boxes
// start, and a helper thread that closes the key waits once their spinner
// turns.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/scancodes.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"
#include "game/frontend/hints.h"
#include "platform/pc/interrupts.h"
#include "tests/game/font_screen_fixture.h"
#include "tests/game/key_typer.h"
#include "tests/game/ui_screen.h"
#include "tests/support/interrupt_pump.h"
#include "tests/support/wait_watch.h"

namespace hints_fixture {

struct Drawn {
    bool player;
    u16 number, frame, x, y;
    bool operator==(const Drawn&) const = default;
};

inline std::vector<u16>* sounds = nullptr;
inline std::vector<u16>* waits = nullptr;
inline std::vector<Drawn>* drawn = nullptr;

inline void Tick() { gameTickCount.fetch_add(1); }

inline std::vector<std::string> Page(int page) { return ega_screen_text(ega_decode_screen(page), Dictionary()); }

// Closes the key waits in turn: each once its spinner turns at (x, y) on
// `page`, noting the screen as the wait shows it. A key still held (Space
// for the hurry) is released first; the press is made again until the wait
// takes it (a wait that has not yet seen the release takes no press), each
// once the game stands in WaitSpinner.
class SpinnerKeys {
public:
    struct Step {
        int page, x, y;
        u8 key;
    };
    explicit SpinnerKeys(std::vector<Step> steps)
        : thread_([this, steps] {
              for (const Step& s : steps) {
                  auto until = std::chrono::steady_clock::now() + WAIT_LIMIT;
                  std::vector<std::string> screen;
                  for (;;) {
                      screen = Page(s.page);
                      char c = screen[s.y][s.x];
                      if ((c >= 1 && c <= 4) || std::chrono::steady_clock::now() > until || !running_.load()) break;
                      std::this_thread::sleep_for(std::chrono::microseconds(200));
                  }
                  const char at = screen[s.y][s.x];
                  if (at >= 1 && at <= 4) {
                      // The poll's read may have begun before the box was
                      // whole (the rows are read one after another): read
                      // again now that the wait turns its spinner, with the
                      // poll's spinner cell (the one cell the wait redraws).
                      screen = Page(s.page);
                      screen[s.y][s.x] = at;
                      ++spinnersSeen_;
                  }
                  screens_.push_back(screen);
                  const u8 held = lastScancode.load();
                  if ((held & 0x80) == 0) {
                      isKeyDown[held].store(0);
                      lastScancode.store(static_cast<u8>(held | 0x80));
                  }
                  for (int tries = 0; tries < 50; ++tries) {
                      std::this_thread::sleep_for(std::chrono::milliseconds(5));
                      if (PressUntilTaken(s.key, std::chrono::milliseconds(40), &running_) || !running_.load()) break;
                  }
              }
          }) {}
    ~SpinnerKeys() { Finish(); }
    SpinnerKeys(const SpinnerKeys&) = delete;
    SpinnerKeys& operator=(const SpinnerKeys&) = delete;
    // The screens the waits showed; called once the game has returned, so a
    // wait it never reached is left out.
    const std::vector<std::vector<std::string>>& Finish() {
        running_.store(false);
        if (thread_.joinable()) thread_.join();
        return screens_;
    }

    // How many of the waits showed their spinner where expected.
    int SpinnersSeen() {
        Finish();
        return spinnersSeen_;
    }

private:
    std::atomic<bool> running_{true};
    int spinnersSeen_ = 0;
    std::vector<std::vector<std::string>> screens_;
    std::thread thread_;
};

class HintsTest : public FontScreenTest {
protected:
    void SetUp() override {
        FontScreenTest::SetUp();
        ResetTimerGlobals();
        ResetInputGlobals();
        ResetHintGlobals();
        PrepareScreen();
        blank_ = Page(0);
        sounds = &sounds_;
        waits = &waits_;
        drawn = &drawn_;
        startSoundTrace = [](u16 n) { sounds->push_back(n); };
        waitHardTrace = [](u16 ticks) { waits->push_back(ticks); };
        drawSpriteTrace = [](u16 s, u16 f, u16 x, u16 y, u16) { drawn->push_back({false, s, f, x, y}); };
        drawPlayerTrace = [](u16 f, u16 x, u16 y, u16) { drawn->push_back({true, 0, f, x, y}); };
        setvect(8, Tick);
        winGame = 0;
        activePage = 0;
        SelectDrawPage(1);
    }
    void TearDown() override {
        setvect(8, nullptr);
        startSoundTrace = nullptr;
        waitHardTrace = nullptr;
        drawSpriteTrace = nullptr;
        drawPlayerTrace = nullptr;
        sounds = nullptr;
        waits = nullptr;
        drawn = nullptr;
        activePage = 0;
        demoState = DEMO_STATE_NONE;
        winGame = 0;
        ResetHintGlobals();
        ResetInputGlobals();
        ResetTimerGlobals();
        FontScreenTest::TearDown();
    }

    // The waits other than the frames' one-tick unfolding steps.
    std::vector<u16> LongWaits() const {
        std::vector<u16> out;
        for (u16 w : waits_)
            if (w > 1) out.push_back(w);
        return out;
    }

    std::vector<std::string> blank_;
    std::vector<u16> sounds_, waits_;
    std::vector<Drawn> drawn_;
};

// The screen after a box: `lines` (column, row, text) over the blank screen.
struct Cell {
    int x, y;
    std::string text;
};
inline std::vector<std::string> Expected(std::vector<std::string> screen, int left, int top, int cols, int rows,
                                  const std::vector<Cell>& cells) {
    for (int y = top; y < top + rows; ++y)
        for (int x = left; x < left + cols; ++x) {
            bool edge = y == top || y == top + rows - 1 || x == left || x == left + cols - 1;
            screen[y][x] = edge ? '#' : ' ';
        }
    for (const Cell& c : cells) screen[c.y].replace(c.x, c.text.size(), c.text);
    return screen;
}


}  // namespace hints_fixture

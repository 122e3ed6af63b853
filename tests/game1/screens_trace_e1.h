// Runs this episode's screens on the test thread and writes down what they
// did in order: the fades (told from the palette at each wait: 16 waits of
// one length that turn the registers one by one to black, to the standard
// colours or to white), the frames unfolding (runs of 1-tick waits, with
// what the palette shows then), typed text, other waits, sounds, music and
// the key waits with their spinner cells. The sprites and player frames
// drawn before each key wait are kept with it. A WaitTyper answers each key
// wait once it has begun, so no key is down while text is typed.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/input.h"
#include "game/engine/music.h"
#include "game/engine/timer.h"
#include "platform/pc/ega.h"
#include "tests/game/key_typer.h"
#include "tests/game/screen_waits.h"

// Presses `key` for each of `count` key waits, each once the wait has been
// reported to the trace (a press that came too early, before the wait looked
// for a release, is released and pressed again).
class WaitTyper {
public:
    WaitTyper(int count, u8 key, const std::atomic<int>& begun)
        : thread_([this, count, key, &begun] {
              for (int j = 0; j < count && running_.load(); ++j) {
                  while (running_.load() && begun.load() <= j) std::this_thread::sleep_for(std::chrono::microseconds(100));
                  bool taken = false;
                  while (!taken && running_.load()) {
                      taken = PressUntilTaken(key, std::chrono::milliseconds(100), &running_);
                      if (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(2));
                  }
              }
          }) {}
    ~WaitTyper() {
        running_.store(false);
        thread_.join();
    }
    WaitTyper(const WaitTyper&) = delete;
    WaitTyper& operator=(const WaitTyper&) = delete;

private:
    std::atomic<bool> running_{true};
    std::thread thread_;
};

class ScreenTraceTest : public ScreenWaitsTest {
public:
    using Palette = std::array<u8, 16>;

    void SetUp() override {
        ScreenWaitsTest::SetUp();
        trace_ = this;
        begun_ = 0;
        waitHardTrace = [](u16 ticks) {
            trace_->waits_++;
            // The key that ended the last wait is let go before anything else
            // happens, so typed text never sees it held (Space hurries it).
            const u8 last = lastScancode.load();
            if ((last & 0x80) == 0 && isKeyDown[last].load() == 0) lastScancode.store(static_cast<u8>(last | 0x80));
            trace_->raw_.push_back({true, ticks, "", CurrentPalette()});
        };
        screenWaitTrace = [](u16 x, u16 y) {
            trace_->Snap(x, y);
            trace_->figuresAtWaits_.push_back(trace_->figures_);
            trace_->figures_.clear();
            trace_->Mark("key " + std::to_string(x) + "," + std::to_string(y));
            trace_->begun_++;
        };
        startSoundTrace = [](u16 n) { trace_->Mark(n == SOUND_TYPEWRITER ? "typewriter" : "sound " + std::to_string(n)); };
        startMenuMusicTrace = [](u16 n) { trace_->Mark("music " + std::to_string(n)); };
        stopMusicTrace = [] { trace_->Mark("stop music"); };
        drawSpriteTrace = [](u16 sprite, u16 frame, u16 x, u16 y, u16) {
            trace_->figures_.push_back("sprite " + std::to_string(sprite) + "," + std::to_string(frame) + " at " +
                                       std::to_string(x) + "," + std::to_string(y));
        };
        drawPlayerTrace = [](u16 frame, u16 x, u16 y, u16) {
            trace_->figures_.push_back("player " + std::to_string(frame) + " at " + std::to_string(x) + "," +
                                       std::to_string(y));
        };
    }
    void TearDown() override {
        startSoundTrace = nullptr;
        startMenuMusicTrace = nullptr;
        stopMusicTrace = nullptr;
        drawSpriteTrace = nullptr;
        drawPlayerTrace = nullptr;
        trace_ = nullptr;
        ScreenWaitsTest::TearDown();
    }

    static Palette CurrentPalette() {
        Palette p;
        for (int i = 0; i < 16; ++i) p[i] = ega_get_palette_register(static_cast<u8>(i));
        return p;
    }
    static u8 Standard(int i) { return static_cast<u8>(i < 8 ? i : i + 8); }

    // The calls in order, as described at the top.
    std::vector<std::string> Trace() const {
        std::vector<std::string> out;
        std::string run;  // the kind of the run the last token counts
        int count = 0;
        auto flush = [&] {
            if (!run.empty()) out.push_back(run == "3s" ? "3s x" + std::to_string(count) : run);
            run.clear();
            count = 0;
        };
        for (size_t i = 0; i < raw_.size();) {
            const Raw& e = raw_[i];
            if (!e.wait) {
                if (e.text == "typewriter" && (run == "typing" || run == "3s")) {
                    run = "typing";
                    ++i;
                    continue;
                }
                flush();
                out.push_back(e.text);
                ++i;
                continue;
            }
            const std::string fade = FadeAt(i);
            if (!fade.empty()) {
                flush();
                out.push_back(fade);
                i += 16;
                continue;
            }
            std::string kind;
            if (e.ticks == 1) {
                kind = "unfold " + Shows(e.palette);
            } else if (e.ticks == 3) {
                kind = run == "typing" ? "typing" : "3s";
            } else {
                kind = "wait " + std::to_string(e.ticks);
            }
            if (kind != run || kind.rfind("wait", 0) == 0) flush();
            run = kind;
            ++count;
            ++i;
        }
        flush();
        return out;
    }

    std::vector<std::vector<std::string>> figuresAtWaits_;
    std::atomic<int> begun_{0};

private:
    struct Raw {
        bool wait;
        u16 ticks;
        std::string text;
        Palette palette;
    };

    void Mark(const std::string& text) { raw_.push_back({false, 0, text, CurrentPalette()}); }

    static std::string Shows(const Palette& p) {
        bool black = true, white = true, shown = true;
        for (int i = 0; i < 16; ++i) {
            black = black && p[i] == 0;
            white = white && p[i] == 23;
            shown = shown && p[i] == Standard(i);
        }
        return black ? "on black" : white ? "on white" : shown ? "shown" : "mixed";
    }

    // The fade whose 16 waits start at raw_[i], or "".
    std::string FadeAt(size_t i) const {
        if (i + 16 > raw_.size()) return "";
        const u16 ticks = raw_[i].ticks;
        for (size_t k = 0; k < 16; ++k)
            if (!raw_[i + k].wait || raw_[i + k].ticks != ticks) return "";
        const Palette& first = raw_[i].palette;
        const Palette after = i + 16 < raw_.size() ? raw_[i + 16].palette : CurrentPalette();
        // Out: a wait before each register goes black.
        bool out = after == Palette{} && first != after;
        for (size_t k = 0; k < 16 && out; ++k)
            for (size_t j = 0; j < 16; ++j)
                out = out && raw_[i + k].palette[j] == (j < k ? 0 : first[j]);
        if (out) return "fade-out " + std::to_string(ticks);
        // In or to white: each register set, then its wait.
        for (const char* name : {"fade-in ", "fade-white "}) {
            const bool white = name[5] == 'w';
            bool in = raw_[i + 15].palette != first;
            for (size_t k = 0; k < 16 && in; ++k)
                for (size_t j = 0; j < 16; ++j) {
                    const u8 target = white ? 23 : Standard(static_cast<int>(j));
                    in = in && raw_[i + k].palette[j] == (j <= k ? target : first[j]);
                }
            if (in) return name + std::to_string(ticks);
        }
        return "";
    }

    std::vector<Raw> raw_;
    std::vector<std::string> figures_;
    static inline ScreenTraceTest* trace_ = nullptr;
};

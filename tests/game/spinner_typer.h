// Types keys into spinner waits from a thread, one key per wait, and notes
// the cell where each wait showed its spinner (read back through
// ui_screen.h's dictionary, whose spinner frames read as \x01-\x04).
//
// Before each key the typer waits until a spinner shows on page 0, so the
// key reaches a wait that has begun; it then presses the key as the keyboard
// service would (isKeyDown first, then lastScancode) until the wait takes it
// (the wait clears the entry), and releases it. The cell it saw is then
// painted over with a colour the dictionary does not know, so the next
// spinner found is a fresh drawing by the next wait. A key that no wait
// takes within the patience is released and pressed again. A key given a
// cell waits for the spinner there (other spinners, such as a poll's, do
// not count).
#pragma once

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "game/engine/input.h"
#include "platform/pc/ega.h"
#include "platform/pc/types.h"
#include "tests/game/key_typer.h"
#include "tests/game/ui_screen.h"
#include "tests/support/wait_watch.h"

struct SpinnerCell {
    int col = -1, row = -1;
    bool operator==(const SpinnerCell&) const = default;
};

class SpinnerTyper {
public:
    // at[i], when given and not {-1, -1}: the cell where key i's wait shows its spinner.
    explicit SpinnerTyper(std::vector<u8> codes, std::vector<SpinnerCell> at = {})
        : codes_(std::move(codes)), at_(std::move(at)), cells_(codes_.size()) {
        at_.resize(codes_.size());
        thread_ = std::thread([this] { Run(); });
    }
    ~SpinnerTyper() { Finish(); }
    SpinnerTyper(const SpinnerTyper&) = delete;
    SpinnerTyper& operator=(const SpinnerTyper&) = delete;

    // Stops the typer and returns the spinner cell noted for each key ({-1, -1}
    // where none was seen or the key was never typed).
    std::vector<SpinnerCell> Finish() {
        running_.store(false);
        if (thread_.joinable()) thread_.join();
        return cells_;
    }
    // Keys typed and taken.
    int typed() const { return typed_.load(); }

private:
    static bool IsSpinner(int col, int row) {
        const char label = Dictionary().label(ega_cell_code(ega_page_cell(0, col, row)));
        return label >= 1 && label <= 4;
    }

    static SpinnerCell FindSpinner(SpinnerCell at) {
        if (at.col >= 0) return IsSpinner(at.col, at.row) ? at : SpinnerCell{};
        for (int row = 0; row < 25; ++row)
            for (int col = 0; col < 40; ++col)
                if (IsSpinner(col, row)) return {col, row};
        return {};
    }

    static void PaintOver(const SpinnerCell& cell) {
        if (cell.col < 0) return;
        for (int p = 0; p < 4; ++p)
            for (int r = 0; r < 8; ++r)
                ega_poke_plane(p, static_cast<u16>(cell.row * 320 + r * 40 + cell.col), (14 >> p) & 1 ? 0xFF : 0);
    }

    // True once done() holds; false when the limit passes or the typer is
    // stopped first.
    template <typename F>
    bool Until(F done, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (done()) return true;
            if (!running_.load() || std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    void Run() {
        for (std::size_t i = 0; i < codes_.size() && running_.load(); ++i) {
            const u8 code = codes_[i];
            SpinnerCell seen;
            if (!Until([&] { return (seen = FindSpinner(at_[i])).col >= 0; }, WAIT_LIMIT) &&
                !running_.load())
                return;
            cells_[i] = seen;
            bool taken = false;
            while (!taken && running_.load()) {
                taken = PressUntilTaken(code, std::chrono::milliseconds(300), &running_);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            if (!taken) return;
            typed_++;
            PaintOver(seen);
        }
    }

    std::vector<u8> codes_;
    std::vector<SpinnerCell> at_;
    std::vector<SpinnerCell> cells_;
    std::atomic<bool> running_{true};
    std::atomic<int> typed_{0};
    std::thread thread_;
};

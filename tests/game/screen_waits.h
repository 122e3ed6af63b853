// Runs the front end's screens on the test thread and keeps what the screen
// showed at each key wait: the text cells, the cell codes and the palette,
// with a marker cell (39, 24) that only ClearScreen removes. A KeyTyper
// thread answers the waits; the snapshots are taken on the game thread, so
// nothing reads video memory while it is written.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "game/engine/buffers.h"
#include "game/engine/draw.h"
#include "game/engine/input.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"
#include "game/frontend/screens.h"
#include "platform/pc/ega.h"
#include "platform/pc/ports.h"
#include "tests/game/font_screen_fixture.h"
#include "tests/game/ui_screen.h"
#include "tests/support/ega_decode.h"
#include "tools/mkepisode/content.h"

struct WaitSnapshot {
    u16 x, y;
    std::vector<std::string> text;  // 25 rows of 40 labels
    std::vector<u64> cells;         // cell codes, row by row
    std::array<u8, 16> palette;
    bool markerKept;  // the marker drawn at the last wait was not cleared
    int waitsBefore;  // WaitHard calls since the last key wait
    std::vector<u16> waitTicks;  // their tick counts, in order
};

class ScreenWaitsTest : public FontScreenTest {
public:
    static constexpr u16 MARKER_X = 39, MARKER_Y = 24;

    void SetUp() override {
        FontScreenTest::SetUp();
        ResetTimerGlobals();
        ResetInputGlobals();
        ResetScreensGlobals();
        PrepareScreen();
        lastScancode = 0x80;  // no key held
        // The timer service (no AdLib card) counts the ticks the waits need.
        adlib_set_present(false);
        StartAdLib();
        // The generated episode's cartoons, as the first cartoon leaves them.
        cartoonTiles_.assign(MAP_DATA_SIZE / 2 + 1, 0);
        const mkepisode::SpriteSet& set = Cartoons();
        std::memcpy(cartoonTiles_.data(), set.tiles.data(), std::min<size_t>(set.tiles.size(), MAP_DATA_SIZE));
        mapData = cartoonTiles_.data();
        cartoonInfoData = const_cast<u8*>(set.info.data());
        cartoonInfoDataSize = static_cast<u32>(set.info.size());
        isCartoonDataLoaded = 1;
        current_ = this;
        screenWaitTrace = [](u16 x, u16 y) { current_->Snap(x, y); };
        waitHardTrace = [](u16 ticks) {
            current_->waits_++;
            current_->waitTicks_.push_back(ticks);
        };
    }
    void TearDown() override {
        StopAdLib();
        adlib_set_present(true);
        screenWaitTrace = nullptr;
        waitHardTrace = nullptr;
        current_ = nullptr;
        mapData = nullptr;
        cartoonInfoData = nullptr;
        cartoonInfoDataSize = 0;
        isCartoonDataLoaded = 0;
        for (auto& key : isKeyDown) key.store(0);
        ResetScreensGlobals();
        ResetInputGlobals();
        ResetTimerGlobals();
        FontScreenTest::TearDown();
    }

    static const mkepisode::SpriteSet& Cartoons() {
        static const mkepisode::SpriteSet set = mkepisode::MakeCartoonSprites();
        return set;
    }

    void Snap(u16 x, u16 y) {
        WaitSnapshot s;
        s.x = x;
        s.y = y;
        s.text = Screen();
        for (int row = 0; row < 25; ++row)
            for (int col = 0; col < 40; ++col) s.cells.push_back(ega_cell_code(ega_page_cell(0, col, row)));
        for (int i = 0; i < 16; ++i) s.palette[i] = ega_get_palette_register(static_cast<u8>(i));
        s.markerKept = markerDrawn_ && s.text[MARKER_Y][MARKER_X] == 'Z';
        s.waitsBefore = waits_;
        s.waitTicks = waitTicks_;
        waits_ = 0;
        waitTicks_.clear();
        snaps_.push_back(s);
        // The marker stays until a ClearScreen; the frames never reach it.
        DrawTextLine(MARKER_X, MARKER_Y, "Z");
        markerDrawn_ = true;
    }

    // The code a cell has when it shows font character c.
    static u64 GlyphCell(u8 c) { return ega_cell_code(ega_cell_from_masked_tile(FontGlyph(c), ega_uniform_cell(0))); }
    // The code of tile k (row by row) of the generated cartoon `number`, 6 x 5 tiles, all opaque.
    static u64 CartoonCell(u16 number, int k) {
        SpriteFrameInfo info;
        const mkepisode::SpriteSet& set = Cartoons();
        EXPECT_TRUE(LookUpSpriteFrame(set.info.data(), static_cast<u32>(set.info.size()), 0, number, info));
        return ega_cell_code(ega_cell_from_masked_tile(&set.tiles[info.tileOffset + k * 40], ega_uniform_cell(0)));
    }
    // Every cell of cartoon `number` with its left column x and bottom row y.
    static void ExpectCartoon(const WaitSnapshot& s, u16 number, int x, int y) {
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 6; ++c)
                EXPECT_EQ(s.cells[(y - 4 + r) * 40 + x + c], CartoonCell(number, r * 6 + c))
                    << "cartoon " << number << " tile " << c << "," << r << " at (" << x << ", " << y << ")";
    }
    static std::string At(const WaitSnapshot& s, int x, int y, size_t n) { return s.text[y].substr(x, n); }
    static bool PaletteShown(const WaitSnapshot& s) {
        for (int i = 0; i < 16; ++i)
            if (s.palette[i] != (i < 8 ? i : i + 8)) return false;
        return true;
    }

    std::vector<WaitSnapshot> snaps_;
    int waits_ = 0;
    std::vector<u16> waitTicks_;
    bool markerDrawn_ = false;
    std::vector<u16> cartoonTiles_;
    static inline ScreenWaitsTest* current_ = nullptr;
};

// The common ground of tests that read text back from the screen: the
// emulated PC and adapter freshly reset, the game's video mode set, and a
// test font whose 100 glyphs are opaque and all different (plane 0 holds
// the glyph number), so every drawn cell names its glyph.
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "game/engine/draw.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/text_ui.h"
#include "game/session/startup.h"
#include "platform/pc/ega.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"
#include "platform/pc/types.h"

inline constexpr int TEST_FONT_GLYPHS = 100;

inline std::array<u8, 4000> MakeTestFont() {
    std::array<u8, 4000> font{};
    for (int g = 0; g < TEST_FONT_GLYPHS; g++) {
        for (int r = 0; r < 8; r++) {
            u8* row = &font[g * 40 + r * 5];
            row[0] = 0;  // opaque
            row[1] = static_cast<u8>(g);
            row[2] = static_cast<u8>(0x5A ^ r);
        }
    }
    return font;
}

class FontScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        interrupts_init();
        hardware_init();
        ega_init();
        ResetLowlevelEgaGlobals();
        ResetDrawGlobals();
        ResetTextUiGlobals();
        SetVideoMode(0x0D);
        fontTileData = TestFont().data();
    }
    void TearDown() override { fontTileData = nullptr; }

    // The font fontTileData points at during a test.
    static std::array<u8, 4000>& TestFont() {
        static std::array<u8, 4000> font = MakeTestFont();
        return font;
    }
};

// Text lines, frames, fades, the spinner wait and line input, read back from
// the emulated video memory as text grids. Waits run on a timer handler that
// ticks gameTickCount only up to a cap, so every wait costs exactly the
// ticks it asks for and the tick totals are exact.
#include "game/engine/text_ui.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/input.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/scancodes.h"
#include "game/engine/timer.h"
#include "game/session/startup.h"
#include "platform/pc/ega.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"
#include "tests/support/ega_decode.h"
#include "tests/support/interrupt_pump.h"
#include "tests/support/wait_watch.h"

namespace {

// ---- The capped timer handler -------------------------------------------

struct PaletteChange {
    u32 tick;
    int reg;
    u8 value;
    bool operator==(const PaletteChange&) const = default;
};

std::atomic<u16> tickCap{0xFFFF};
std::atomic<u32> ticksGiven{0};
std::atomic<int> soundsStarted{0};
std::atomic<bool> logPalette{false};
// Written by the handler only; read after the pump has stopped.
std::vector<PaletteChange> paletteLog;
u8 lastPalette[16];
// Page 0 as each tick finds it (while logScreens): the picture a wait shows.
std::atomic<bool> logScreens{false};
std::vector<EgaScreen> screenLog;

void CappedTick() {
    if (gameTickCount.load() >= tickCap.load()) return;
    if (logPalette.load()) {
        for (int i = 0; i < 16; ++i) {
            u8 v = ega_get_palette_register(i);
            if (v != lastPalette[i]) {
                paletteLog.push_back({ticksGiven.load(), i, v});
                lastPalette[i] = v;
            }
        }
    }
    if (logScreens.load()) screenLog.push_back(ega_decode_screen(0));
    if (isNewSound.load()) {  // consume the request so the next one shows
        soundsStarted.fetch_add(1);
        isNewSound = 0;
        activeSoundPriority = 0;
    }
    gameTickCount.fetch_add(1);
    ticksGiven.fetch_add(1);
}

// ---- Fixture --------------------------------------------------------------

void PokeUniformStoreTile(u16 tile, int colour) {
    for (int r = 0; r < 8; ++r)
        for (int p = 0; p < 4; ++p)
            ega_poke_plane(p, static_cast<u16>(0x4000 + tile * 8 + r), (colour >> p) & 1 ? 0xFF : 0x00);
}

// Glyph g: row 0 opaque where the bits of g + 1 are set (colour 15), the
// other rows transparent; every glyph differs from the others. The space
// (glyph 10) is wholly transparent.
void MakeGlyph(u8* glyph, int g) {
    std::memset(glyph, 0, MASKED_TILE_BYTES);
    for (int r = 0; r < 8; ++r) glyph[r * 5] = 0xFF;
    if (g == 10) return;
    u8 bits = static_cast<u8>(g + 1);
    glyph[0] = static_cast<u8>(~bits);
    for (int p = 0; p < 4; ++p) glyph[1 + p] = bits;
}

constexpr int kInteriorColour = 13;

// The host's road of one scancode: port 0x60, then interrupt 9.
// Hands one code to the keyboard service the way the host loop does: while
// the game has delivery masked the code waits and is delivered again.
void Press(u8 code) {
    keyboard_push_scancode(code);
    while (!interrupt_deliver(9)) std::this_thread::yield();
}

// Polls `done` for up to a named wait's limit.
template <typename F>
bool Eventually(F done) {
    auto until = std::chrono::steady_clock::now() + WAIT_LIMIT;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::yield();
    }
    return true;
}


class TextUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        interrupts_init();
        hardware_init();
        ega_init();
        ResetTimerGlobals();
        ResetInputGlobals();
        ResetDrawGlobals();
        ResetTextUiGlobals();
        ResetLowlevelEgaGlobals();
        SetVideoMode(0x0D);
        SelectDrawPage(0);

        font_.assign(FONT_TILE_DATA_SIZE, 0);
        for (int g = 0; g < FONT_GLYPH_COUNT; ++g) MakeGlyph(&font_[g * MASKED_TILE_BYTES], g);
        fontTileData = font_.data();

        const char uiLabels[] = "abcd<>{}-=[].";  // tiles 1987-1999
        for (int i = 0; i < 13; ++i) {
            PokeUniformStoreTile(static_cast<u16>(UI_TILE_SPINNER + i), i + 1);
            dict_.add(ega_uniform_cell(i + 1), uiLabels[i]);
        }
        dict_.add(ega_uniform_cell(0), ' ');
        const EgaCell papers[] = {ega_uniform_cell(0), ega_uniform_cell(kInteriorColour)};
        for (const EgaCell& paper : papers) {
            for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-;?\"")) {
                dict_.add(ega_cell_from_masked_tile(FontGlyph(static_cast<u8>(c)), paper), c);
            }
            dict_.add(ega_cell_from_masked_tile(FontGlyph(0x18), paper), '^');  // the up arrow
        }

        tickCap = 0xFFFF;
        ticksGiven = 0;
        soundsStarted = 0;
        logPalette = false;
        paletteLog.clear();
        logScreens = false;
        screenLog.clear();
        setvect(8, CappedTick);
        setvect(9, KeyboardInterruptService);
    }

    // Space held or not, `cap` ticks a wait, the tick and sound counts
    // cleared, and no tick until the code under test starts a wait.
    static void ArmTypewriter(bool spaceHeld, u16 cap) {
        lastScancode = spaceHeld ? SCANCODE_SPACE : SCANCODE_SPACE | 0x80;
        tickCap = cap;
        ticksGiven = 0;
        soundsStarted = 0;
        isNewSound = 0;
        activeSoundPriority = 0;
        gameTickCount = 0xFFFF;
    }

    void TearDown() override {
        fontTileData = nullptr;
        ResetInputGlobals();
        ResetDrawGlobals();
        ResetTextUiGlobals();
        ResetTimerGlobals();
    }

    // Both display pages back to colour 0; the tile store stays.
    static void ClearPages() {
        for (int p = 0; p < 4; ++p)
            for (u16 o = 0; o < 0x4000; ++o) ega_poke_plane(p, o, 0);
    }

    std::vector<std::string> Screen(int page = 0) { return ega_screen_text(ega_decode_screen(page), dict_); }
    char Label(int col, int row) { return dict_.label(ega_cell_code(ega_page_cell(0, col, row))); }
    static bool IsSpinner(char label) { return label >= 'a' && label <= 'd'; }

    // Key scripts run on another thread than the wait. A key pressed before
    // the wait has seen the previous key's release would count as still held,
    // so the script waits until the spinner has been drawn twice in columns
    // from..to of `row` after its last key: the wait has then read the key
    // state at least once since. Each spinner cell seen is overwritten with
    // a marker first, so a spinner shown afterwards is a fresh drawing.
    bool SpinnerRedrawnTwice(int row, int from, int to) {
        for (int round = 0; round < 2; ++round) {
            for (int col = from; col <= to; ++col) {
                if (!IsSpinner(Label(col, row))) continue;
                for (int p = 0; p < 4; ++p)
                    for (int r = 0; r < 8; ++r)
                        ega_poke_plane(p, static_cast<u16>(row * 320 + r * 40 + col), (14 >> p) & 1 ? 0xFF : 0);
            }
            bool drawn = Eventually([&] {
                for (int col = from; col <= to; ++col)
                    if (IsSpinner(Label(col, row))) return true;
                return false;
            });
            if (!drawn) return false;
        }
        return true;
    }

    std::vector<u8> font_;
    EgaCellDictionary dict_;
};

// ---- Text lines -----------------------------------------------------------

TEST_F(TextUiTest, FontGlyphMapping) {
    struct Case {
        int code;
        int glyph;  // -1: no glyph
    };
    const Case cases[] = {
        {21, -1}, {22, 0},  {24, 2},  {32, 10}, {48, 26}, {65, 43}, {90, 68},
        {91, 69}, {96, 74}, {97, 69}, {102, 74}, {122, 94}, {127, 99}, {128, -1}, {255, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const u8* expected = c.glyph < 0 ? nullptr : fontTileData + c.glyph * MASKED_TILE_BYTES;
        EXPECT_EQ(FontGlyph(static_cast<u8>(c.code)), expected);
    }
}

TEST_F(TextUiTest, EscapesTakeNoColumnAndUnknownBytesKeepTheirs) {
    struct Case {
        const char* name;
        const char* text;
        const char* expected;  // screen row 3 from column 2
    };
    const Case cases[] = {
        {"escapes", "A\xFB" "001" "\xFD" "002" "\xFE" "001002" "BC", "ABC  "},
        {"typewriter with delay 0", "A\xFC" "000" "B", "AB   "},
        {"byte without a glyph", "A\x15" "B\xC8" "C", "A B C"},
        {"escape cut short by the end", "AB\xFE" "0010", "AB   "},
        {"digits cut short", "A\xFB" "0", "A    "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearPages();
        DrawTextLine(2, 3, c.text);
        EXPECT_EQ(Screen()[3].substr(2, 5), c.expected);
    }
}

TEST_F(TextUiTest, TextIsClippedToTheScreen) {
    DrawTextLine(38, 24, "ABCD");
    DrawTextLine(0, 25, "EFGH");
    auto lines = Screen();
    EXPECT_EQ(lines[24].substr(36), "  AB");
    EXPECT_EQ(lines[0], std::string(40, ' '));
    EXPECT_EQ(Screen(1), std::vector<std::string>(25, std::string(40, ' ')));
}

// A line wider than the row stops at the last column: nothing of it wraps
// round to the row's start (the 16-bit column), no picture past the edge is
// drawn and the typewriter neither pauses nor sounds for what is not shown.
TEST_F(TextUiTest, LinesStopAtTheScreensLastColumn) {
    static int sprites = 0;
    sprites = 0;
    drawSpriteTrace = [](u16, u16, u16, u16, u16) { ++sprites; };
    const std::string wide(45, 'W');
    DrawTextLine(0, 5, wide.c_str());
    DrawTextLine(38, 7, "AB\xFE" "056000" "CD");
    DrawTextLine(0xFFFF, 9, "AB");
    DrawTextLine(45, 11, "AB");
    auto lines = Screen();
    EXPECT_EQ(lines[5], std::string(40, 'W'));
    EXPECT_EQ(lines[6], std::string(40, ' '));
    EXPECT_EQ(lines[7].substr(36), "  AB");
    EXPECT_EQ(lines[9], std::string(40, ' '));
    EXPECT_EQ(lines[11], std::string(40, ' '));
    EXPECT_EQ(sprites, 0);
    EXPECT_EQ(Screen(1), std::vector<std::string>(25, std::string(40, ' ')));

    ArmTypewriter(false, 3);
    {
        InterruptPump pump(8, 0);
        DrawTextLine(37, 2, "\xFC" "003" "ABCDEFG");
    }
    EXPECT_EQ(ticksGiven, 3u * 9) << "only the three characters shown are typed";
    EXPECT_EQ(Screen()[2].substr(37), "ABC");
}

TEST_F(TextUiTest, TypewriterTicksAndSoundPerCharacter) {
    struct Case {
        const char* name;
        bool spaceHeld;
        u16 cap;
        u32 ticks;
        int sounds;
    };
    const Case cases[] = {
        {"delay 3: nine ticks a character, sound but for the space", false, 3, 4 * 9, 3},
        {"Space held: one tick a character, silent", true, 1, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearPages();
        ArmTypewriter(c.spaceHeld, c.cap);
        {
            InterruptPump pump(8, 0);
            DrawTextLine(4, 2, "\xFC" "003" "AB C");
        }
        // The last character's sound is still waiting for the next tick.
        int sounds = soundsStarted + (isNewSound ? 1 : 0);
        EXPECT_EQ(ticksGiven, c.ticks);
        EXPECT_EQ(sounds, c.sounds);
        if (c.sounds > 0) {
            EXPECT_EQ(activeSoundIndex, SOUND_TYPEWRITER - 1);
        }
        EXPECT_EQ(Screen()[2].substr(4, 4), "AB C");
    }
}

// ---- Frames ---------------------------------------------------------------

TEST_F(TextUiTest, FramesOfSeveralSizes) {
    struct Case {
        const char* name;
        u16 x, y, rows, cols;
        const char* top;
        const char* bottom;
        bool centred;
        std::vector<std::string> expected;  // rows y.. of columns x..x+cols-1 (or the whole row)
        bool wholeRows;
    };
    const Case cases[] = {
        {"four rows with texts", 2, 1, 4, 6, "AB", "C", false,
         {"<---->", "[AB..]", "[C...]", "{====}"}, false},
        {"two rows: edges and corners only", 10, 10, 2, 5, nullptr, nullptr, false, {"<--->", "{===}"}, false},
        {"one row: the bottom edge wins", 0, 20, 1, 4, nullptr, nullptr, false, {"{==}"}, false},
        {"centred texts, even and odd length", 5, 5, 4, 30, "HELP", "ABC", true,
         {"     <---------------------------->     ",
          "     [............HELP............]     ",
          "     [.............ABC............]     ",
          "     {============================}     "},
         true},
        // Centred texts wider than the box's inside, or than the screen, are
        // cut to the inside: nothing lands left of column 0 or outside the box.
        {"centred texts wider than the box", 14, 5, 4, 12, "ABCDEFGHIJKLMNOP", "ABCDEFGHIJK", true,
         {"              <---------->              ",
          "              [ABCDEFGHIJ]              ",
          "              [ABCDEFGHIJ]              ",
          "              {==========}              "},
         true},
        {"centred text wider than the screen", 0, 5, 3, 40,
         "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHIJKLMN", nullptr, true,
         {"<-------------------------------------->",
          "[ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789AB]",
          "{======================================}"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearPages();
        const std::vector<std::string> before = Screen();
        EXPECT_EQ(DrawTextFrame(c.x, c.y, c.rows, c.cols, c.top, c.bottom, c.centred), c.x + 1);
        if (c.wholeRows) {
            std::vector<std::string> outside = Screen();
            for (std::size_t r = 0; r < c.expected.size(); ++r) outside[c.y + r] = before[c.y + r];
            EXPECT_EQ(outside, before) << "drawn outside the box's rows";
        }
        auto lines = Screen();
        for (std::size_t r = 0; r < c.expected.size(); ++r) {
            std::string got = c.wholeRows ? lines[c.y + r] : lines[c.y + r].substr(c.x, c.cols);
            EXPECT_EQ(got, c.expected[r]) << "row " << c.y + r;
        }
    }
}

TEST_F(TextUiTest, UnfoldTakesOneTickPerStepAndEndsAsTheFrame) {
    struct Case {
        u16 top, rows, cols;
        u32 ticks;  // horizontal steps + vertical steps
    };
    const Case cases[] = {
        {5, 5, 10, 4 + 2},
        {5, 4, 3, 0 + 1},   // cols 3: no horizontal phase
        {2, 12, 22, 10 + 5},
        {7, 3, 24, 11 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cols);
        ClearPages();
        tickCap = 1;
        ticksGiven = 0;
        u16 left;
        gameTickCount = 0xFFFF;  // no tick until the code under test starts a wait
        {
            InterruptPump pump(8, 0);
            left = UnfoldTextFrame(c.top, c.rows, c.cols, "AB", "CDE");
        }
        EXPECT_EQ(ticksGiven, c.ticks);
        EXPECT_EQ(left, 20 - c.cols / 2 + 1);
        SelectDrawPage(1);
        DrawTextFrame(static_cast<u16>(20 - c.cols / 2), c.top, c.rows, c.cols, "AB", "CDE", true);
        SelectDrawPage(0);
        EXPECT_EQ(Screen(0), Screen(1));
    }
}

TEST_F(TextUiTest, UnfoldShowsEachIntermediateBoxForOneTick) {
    // The box's cells (columns left.., rows top..) as each tick shows them,
    // then the finished frame. The box grows a column to each side around
    // column 20, then a row up and down around the middle row.
    struct Case {
        const char* name;
        u16 top, rows, cols;
        std::vector<std::vector<std::string>> steps;
    };
    const Case cases[] = {
        {"odd rows", 5, 5, 10,
         {{"          ", "          ", "    <->   ", "    {=}   ", "          "},
          {"          ", "          ", "   <--->  ", "   {===}  ", "          "},
          {"          ", "          ", "  <-----> ", "  {=====} ", "          "},
          {"          ", "          ", " <------->", " {=======}", "          "},
          {"          ", "          ", "<-------->", "{========}", "          "},
          {"          ", "<-------->", "[........]", "[........]", "{========}"},
          {"<-------->", "[...AB...]", "[........]", "[...CDE..]", "{========}"}}},
        {"even rows: the last row step stops one row short", 3, 4, 6,
         {{"      ", "      ", "  <-> ", "  {=} "},
          {"      ", "      ", " <--->", " {===}"},
          {"      ", "      ", "<---->", "{====}"},
          {"<---->", "[.AB.]", "[.CDE]", "{====}"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearPages();
        tickCap = 1;
        screenLog.clear();
        gameTickCount = 0xFFFF;  // no tick until the code under test starts a wait
        logScreens = true;
        {
            InterruptPump pump(8, 0);
            UnfoldTextFrame(c.top, c.rows, c.cols, "AB", "CDE");
        }
        logScreens = false;
        std::vector<std::vector<std::string>> shown;
        for (const EgaScreen& screen : screenLog) shown.push_back(ega_screen_text(screen, dict_));
        shown.push_back(Screen());
        ASSERT_EQ(shown.size(), c.steps.size());
        const u16 left = static_cast<u16>(20 - c.cols / 2);
        for (std::size_t k = 0; k < shown.size(); ++k) {
            SCOPED_TRACE("step " + std::to_string(k));
            std::vector<std::string> expected(25, std::string(40, ' '));
            for (std::size_t r = 0; r < c.steps[k].size(); ++r) expected[c.top + r].replace(left, c.cols, c.steps[k][r]);
            EXPECT_EQ(shown[k], expected);
        }
    }
}

// ---- Fades ----------------------------------------------------------------

TEST_F(TextUiTest, FadesWriteEachRegisterOnItsTick) {
    struct Case {
        const char* name;
        void (*fade)();
        u8 start;            // every register before the fade
        u16 ticksPerStep;
        bool waitBefore;     // the wait comes before each write
        u8 (*value)(int reg);
    };
    auto black = [](int) -> u8 { return 0; };
    auto standard = [](int i) -> u8 { return static_cast<u8>(i < 8 ? i : i + 8); };
    auto white = [](int) -> u8 { return 23; };
    const Case cases[] = {
        {"FadeOut", [] { FadeOut(); }, 0x3F, 3, true, black},
        {"FadeIn", [] { FadeIn(); }, 0x3F, 3, false, standard},
        {"FadeOutCustom(1)", [] { FadeOutCustom(1); }, 0x3F, 1, true, black},
        {"FadeInCustom(2)", [] { FadeInCustom(2); }, 0x3F, 2, false, standard},
        {"FadeWhiteCustom(3)", [] { FadeWhiteCustom(3); }, 0x00, 3, false, white},
        {"FadeOutCustom(0)", [] { FadeOutCustom(0); }, 0x3F, 0, true, black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 16; ++i) {
            SetPaletteRegister(static_cast<u8>(i), c.start);
            lastPalette[i] = c.start;
        }
        paletteLog.clear();
        ticksGiven = 0;
        tickCap = c.ticksPerStep;
        logPalette = true;
        gameTickCount = 0xFFFF;  // no tick until the code under test starts a wait
        {
            InterruptPump pump(8, 0);
            c.fade();
        }
        logPalette = false;
        EXPECT_EQ(ticksGiven, 16u * c.ticksPerStep);

        // The handler sees a write at the first tick after it. With the wait
        // before the write, the last write has no tick after it.
        std::vector<PaletteChange> expected;
        for (int i = 0; i < 16; ++i) {
            u32 tick = c.waitBefore ? c.ticksPerStep * (i + 1) : c.ticksPerStep * i;
            bool seen = c.ticksPerStep > 0 && (!c.waitBefore || i < 15);
            if (seen) expected.push_back({tick, i, c.value(i)});
        }
        EXPECT_EQ(paletteLog, expected);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(ega_get_palette_register(i), c.value(i)) << "register " << i;
    }
}

// ---- Spinner wait and line input -------------------------------------------

TEST_F(TextUiTest, WaitSpinnerWaitsForReleaseThenPressAndAnimates) {
    Press(SCANCODE_A);  // held from before the wait
    ASSERT_EQ(isKeyDown[SCANCODE_A], 1);

    InterruptPump pump(8, 50);
    std::atomic<bool> sawSecondFrame{false}, sawThirdFrame{false};
    TestThread keys([&](const std::atomic<bool>&) {
        sawSecondFrame = Eventually([&] { return Label(30, 12) == 'b'; });
        Press(SCANCODE_A | 0x80);
        sawThirdFrame = Eventually([&] { return Label(30, 12) == 'c'; }) && SpinnerRedrawnTwice(12, 30, 30);
        Press(SCANCODE_B);
    });
    u8 code = WaitSpinner(30, 12);
    keys.Stop();

    EXPECT_TRUE(sawSecondFrame) << "the spinner turned while the old key was held";
    EXPECT_TRUE(sawThirdFrame) << "the spinner turned after the release";
    EXPECT_EQ(code, SCANCODE_B);
    EXPECT_EQ(isKeyDown[SCANCODE_B], 0) << "the returned key does not count as held";
    EXPECT_EQ(Label(30, 12), '.') << "the spinner's cell is blanked";
    ega_registers regs = ega_get_registers();
    EXPECT_EQ(regs.gc_mode & 3, 1) << "left in write mode 1";
    EXPECT_EQ(regs.map_mask & 0x0F, 0x0F) << "with all planes";
}

TEST_F(TextUiTest, SpinnerFrameCarriesOverBetweenWaits) {
    frameoff = 16;  // left by an earlier wait; no tick arrives during this one
    lastScancode = SCANCODE_ENTER | 0x80;
    std::atomic<char> shown{'?'};
    TestThread keys([&](const std::atomic<bool>&) {
        if (SpinnerRedrawnTwice(12, 30, 30)) shown = Label(30, 12);
        Press(SCANCODE_ENTER);
    });
    EXPECT_EQ(WaitSpinner(30, 12), SCANCODE_ENTER);
    keys.Stop();
    EXPECT_EQ(shown, 'c');
    EXPECT_EQ(frameoff, 16);
}

TEST_F(TextUiTest, ReadAndEchoTextKeySequences) {
    struct Case {
        const char* name;
        std::vector<u8> keys;
        u16 maxLength;
        const char* expected;
    };
    const Case cases[] = {
        {"letters", {SCANCODE_A, SCANCODE_B, SCANCODE_ENTER}, 5, "AB"},
        {"Esc empties whatever was typed", {SCANCODE_A, SCANCODE_B, SCANCODE_ESC}, 5, ""},
        {"Backspace at the start does nothing", {SCANCODE_BACKSPACE, SCANCODE_A, SCANCODE_ENTER}, 5, "A"},
        {"Backspace steps back", {SCANCODE_A, SCANCODE_BACKSPACE, SCANCODE_B, SCANCODE_ENTER}, 5, "B"},
        {"keys past the length are ignored", {SCANCODE_A, SCANCODE_B, SCANCODE_C, SCANCODE_C, SCANCODE_ENTER}, 2, "AB"},
        {"Backspace after the length", {SCANCODE_A, SCANCODE_B, SCANCODE_C, SCANCODE_BACKSPACE, SCANCODE_C, SCANCODE_ENTER}, 2, "AC"},
        {"digits and space", {SCANCODE_1, SCANCODE_SPACE, SCANCODE_Z, SCANCODE_0, SCANCODE_ENTER}, 5, "1 Z0"},
        {"punctuation keys", {SCANCODE_MINUS, SCANCODE_SEMICOLON, SCANCODE_APOSTROPHE, SCANCODE_SLASH, SCANCODE_ENTER}, 5, "-;\"?"},
        {"keys without a character", {SCANCODE_F1, SCANCODE_TAB, SCANCODE_CTRL, SCANCODE_LEFT_SHIFT, SCANCODE_UP, SCANCODE_A, SCANCODE_ENTER}, 5, "A"},
    };
    lastScancode = SCANCODE_ENTER | 0x80;  // the last key was released
    InterruptPump pump(8, 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearPages();
        char buffer[16];
        std::memset(buffer, 'x', sizeof buffer);
        std::atomic<bool> allConsumed{true};
        TestThread typist([&](const std::atomic<bool>&) {
            for (u8 k : c.keys) {
                if (!SpinnerRedrawnTwice(10, 6, 6 + c.maxLength)) allConsumed = false;
                Press(k);
                if (!Eventually([&] { return isKeyDown[k] == 0; })) allConsumed = false;
                Press(static_cast<u8>(k | 0x80));
            }
        });
        outport(0x3CE, 0x0105);
        ReadAndEchoText(5, 10, buffer, c.maxLength);
        typist.Stop();
        EXPECT_TRUE(allConsumed);
        EXPECT_STREQ(buffer, c.expected);
        EXPECT_EQ(ega_get_registers().gc_mode & 3, 0) << "the line ends in write mode 0";
    }
    // The last case echoed its letter after the box's column and left the
    // spinner's blank in the next cell.
    EXPECT_EQ(Screen()[10].substr(5, 3), " A.");
}

// ---- Numbers, key names, clearing -----------------------------------------

TEST_F(TextUiTest, NumbersFlushRightAndKeyCharacters) {
    DrawNumberFlushRight(20, 3, 12345);
    DrawNumberFlushRight(5, 4, 0);
    DrawNumberFlushRight(39, 5, 4294967295u);
    DrawScancodeCharacter(1, 6, SCANCODE_A);
    DrawScancodeCharacter(2, 6, SCANCODE_UP);
    DrawScancodeCharacter(3, 6, SCANCODE_SPACE);
    DrawScancodeCharacter(4, 6, 90);  // no name: nothing
    DrawScancodeCharacter(5, 6, 255);
    DrawScancodeCharacter(6, 6, 85);  // a real key whose name is empty: nothing
    auto lines = Screen();
    EXPECT_EQ(lines[3].substr(14, 8), "  12345 ");
    EXPECT_EQ(lines[4].substr(4, 3), " 0 ");
    EXPECT_EQ(lines[5].substr(28), "  4294967295");
    EXPECT_EQ(lines[6].substr(0, 7), " A^S   ");
}

TEST_F(TextUiTest, KeyNamesTable) {
    struct Case {
        int code;
        const char* name;
    };
    const Case cases[] = {
        {0, "NULL"}, {1, "ESC"},   {11, "0"},   {14, "BKSP"}, {26, " "},    {28, "ENTR"},
        {40, "\""},  {42, "LSHFT"}, {53, "?"},  {57, "SPACE"}, {68, "F10"}, {72, "\x18"},
        {75, "\x1B"}, {77, "\x1C"}, {80, "\x19"}, {84, "SYSRQ"}, {85, ""},  {88, "F12"}, {89, ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(keyNames[c.code], c.name) << c.code;
}

TEST_F(TextUiTest, ClearScreenFillsTheDrawPageWithTileZero) {
    SelectDrawPage(1);
    DrawTextFrame(0, 0, 25, 40, nullptr, nullptr, false);
    ClearScreen();
    EXPECT_EQ(Screen(1), std::vector<std::string>(25, std::string(40, ' ')));
}

TEST_F(TextUiTest, PrimitivesLeaveTheAdapterInTheModeTheyLastUsed) {
    struct Case {
        const char* name;
        void (*run)();
        int writeMode;  // -1: the mode set before stays
    };
    const Case cases[] = {
        {"DrawTextFrame without texts", [] { DrawTextFrame(2, 2, 4, 8, nullptr, nullptr, false); }, 0},
        {"DrawTextFrame of two rows", [] { DrawTextFrame(2, 2, 2, 8, nullptr, nullptr, true); }, 0},
        {"DrawTextFrame with texts", [] { DrawTextFrame(2, 2, 4, 8, "AB", "C", false); }, 0},
        {"UnfoldTextFrame without texts", [] { UnfoldTextFrame(5, 5, 10, nullptr, nullptr); }, 0},
        {"DrawNumberFlushRight", [] { DrawNumberFlushRight(10, 3, 42); }, 0},
        {"DrawScancodeCharacter", [] { DrawScancodeCharacter(1, 1, SCANCODE_A); }, 0},
        {"ClearScreen", [] { ClearScreen(); }, 1},
        {"FadeOutCustom", [] { FadeOutCustom(0); }, -1},
        {"FadeWhiteCustom", [] { FadeWhiteCustom(0); }, -1},
    };
    tickCap = 1;
    InterruptPump pump(8, 0);
    for (const Case& c : cases) {
        for (int before = 0; before < 2; ++before) {
            SCOPED_TRACE(std::string(c.name) + (before ? " after write mode 1" : " after write mode 0"));
            outport(0x3C4, 0x0102);  // plane 0 only
            outport(0x3CE, before ? 0x0105 : 0x0005);
            c.run();
            ega_registers regs = ega_get_registers();
            EXPECT_EQ(regs.gc_mode & 3, c.writeMode < 0 ? before : c.writeMode);
            if (c.writeMode == 1) {
                EXPECT_EQ(regs.map_mask & 0x0F, 0x0F);
            }
        }
    }
}

// ---- Exported steps -------------------------------------------------------

TEST_F(TextUiTest, EachUiTileDrawsAtItsCell) {
    ClearScreen();  // leaves the latched-copy mode DrawUiTile needs
    for (u16 i = 0; i < 13; ++i) DrawUiTile(static_cast<u16>(UI_TILE_SPINNER + i), static_cast<u16>(20 + i), 24);
    DrawUiTile(UI_TILE_CORNER_TL, 0, 0);
    DrawUiTile(0, 1, 0);
    EXPECT_EQ(Screen()[24], std::string(20, ' ') + "abcd<>{}-=[]." + std::string(7, ' '));
    EXPECT_EQ(Screen()[0].substr(0, 3), "<  ");
}

TEST_F(TextUiTest, SpinnerStepMovesOnOnlyAfterFiveTicks) {
    struct Case {
        u16 frameoffBefore;
        u16 ticks;
        u16 frameoffAfter;
        u16 ticksAfter;
        char shown;
    };
    const Case cases[] = {
        {0, 5, 0, 5, 'a'},    // five ticks are not enough
        {0, 6, 8, 0, 'b'},    // past five: next frame, the count starts again
        {16, 0, 16, 0, 'c'},  // the frame carries over
        {24, 9, 0, 0, 'a'},   // after the fourth frame the first again
        {40, 0, 0, 0, 'a'},   // an offset past the frames starts them over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameoffBefore << " " << c.ticks);
        outport(0x3C4, 0x0102);  // plane 0 only, write mode 0: the step sets its own mode
        outport(0x3CE, 0x0005);
        frameoff = c.frameoffBefore;
        gameTickCount = c.ticks;
        SpinnerStep(7, 9);
        EXPECT_EQ(frameoff, c.frameoffAfter);
        EXPECT_EQ(gameTickCount.load(), c.ticksAfter);
        EXPECT_EQ(Label(7, 9), c.shown);
        ega_registers regs = ega_get_registers();
        EXPECT_EQ(regs.gc_mode & 3, 1);
        EXPECT_EQ(regs.map_mask & 0x0F, 0x0F);
    }
}

}  // namespace

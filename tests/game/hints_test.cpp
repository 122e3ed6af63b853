// The hint boxes read back from the screen as text grids: the hint globe's
// texts, the three reminders with their sprites, sounds and pauses, the
// level box, nothing at all during a demo, and the page left for drawing.
// A lint over the tables keeps every line inside its box.
#include "game/frontend/hints.h"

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
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"
#include "platform/pc/interrupts.h"
#include "tests/game/font_screen_fixture.h"
#include "tests/game/ui_screen.h"
#include "tests/support/interrupt_pump.h"

namespace {

struct Drawn {
    bool player;
    u16 number, frame, x, y;
    bool operator==(const Drawn&) const = default;
};

std::vector<u16>* sounds = nullptr;
std::vector<u16>* waits = nullptr;
std::vector<Drawn>* drawn = nullptr;

void Tick() { gameTickCount.fetch_add(1); }

std::vector<std::string> Page(int page) { return ega_screen_text(ega_decode_screen(page), Dictionary()); }

// Closes the key waits in turn: each once its spinner turns at (x, y) on
// `page`, noting the screen as the wait shows it. A key still held (Space
// for the hurry) is released first; the press is made again until the wait
// takes it (a wait that has not yet seen the release takes no press).
class SpinnerKeys {
public:
    struct Step {
        int page, x, y;
        u8 key;
    };
    explicit SpinnerKeys(std::vector<Step> steps)
        : thread_([this, steps] {
              for (const Step& s : steps) {
                  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                  std::vector<std::string> screen;
                  for (;;) {
                      screen = Page(s.page);
                      char c = screen[s.y][s.x];
                      if ((c >= 1 && c <= 4) || std::chrono::steady_clock::now() > until) break;
                      std::this_thread::sleep_for(std::chrono::microseconds(200));
                  }
                  const char at = screen[s.y][s.x];
                  spinnersSeen_ += at >= 1 && at <= 4;
                  screens_.push_back(screen);
                  const u8 held = lastScancode.load();
                  if ((held & 0x80) == 0) {
                      isKeyDown[held].store(0);
                      lastScancode.store(static_cast<u8>(held | 0x80));
                  }
                  for (int tries = 0; tries < 50; ++tries) {
                      std::this_thread::sleep_for(std::chrono::milliseconds(5));
                      isKeyDown[s.key].store(1);
                      lastScancode.store(s.key);
                      bool taken = false;
                      for (int i = 0; i < 200 && !taken; ++i) {
                          taken = isKeyDown[s.key].load() == 0;
                          if (!taken) std::this_thread::sleep_for(std::chrono::microseconds(200));
                      }
                      isKeyDown[s.key].store(0);
                      lastScancode.store(static_cast<u8>(s.key | 0x80));
                      if (taken) break;
                  }
              }
          }) {}
    ~SpinnerKeys() { Finish(); }
    SpinnerKeys(const SpinnerKeys&) = delete;
    SpinnerKeys& operator=(const SpinnerKeys&) = delete;
    // The screens the waits showed, once every key was typed.
    const std::vector<std::vector<std::string>>& Finish() {
        if (thread_.joinable()) thread_.join();
        return screens_;
    }

    // How many of the waits showed their spinner where expected.
    int SpinnersSeen() {
        Finish();
        return spinnersSeen_;
    }

private:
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
std::vector<std::string> Expected(std::vector<std::string> screen, int left, int top, int cols, int rows,
                                  const std::vector<Cell>& cells) {
    for (int y = top; y < top + rows; ++y)
        for (int x = left; x < left + cols; ++x) {
            bool edge = y == top || y == top + rows - 1 || x == left || x == left + cols - 1;
            screen[y][x] = edge ? '#' : ' ';
        }
    for (const Cell& c : cells) screen[c.y].replace(c.x, c.text.size(), c.text);
    return screen;
}

std::vector<Cell> GlobeCells(std::vector<Cell> hint) {
    std::vector<Cell> cells = {
        {13, 3, "STARWARD HINT!"}, {9, 9, "Press any key to exit."}, {7, 8, " Press SPACE to hurry or"}};
    cells.insert(cells.end(), hint.begin(), hint.end());
    return cells;
}

// ---- The hint globe ------------------------------------------------------------

TEST_F(HintsTest, HintGlobeBoxesWithSpaceHeld) {
    struct Case {
        i16 hint;
        std::vector<Cell> lines;
    };
    const Case cases[] = {
        {0, {{7, 5, " Did you find the"}, {7, 6, " hamburger in this level?"}}},
        {1, {{7, 5, " This hint globe being"}, {7, 6, " upgraded to a 80986."}}},
        {2, {{7, 5, " WARNING:  Robots shoot"}, {7, 6, " when the lights are on!"}}},
        {3, {{7, 5, " There is a hidden scooter"}, {7, 6, " in this level."}}},
        {4, {{7, 5, " Did you find the"}, {7, 6, " hamburger in level 8!"}}},
        {5, {{7, 5, "   Out of order...!"}}},
        {6, {}},
        {-1, {}},
    };
    InterruptPump pump(8, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        waits_.clear();
        sounds_.clear();
        for (int page : {0, 1}) {
            SelectDrawPage(static_cast<u16>(page));
            ClearScreen();
        }
        activePage = static_cast<u16>(c.hint & 1);  // drawn on the page shown, whichever it is
        SelectDrawPage(static_cast<u16>(1 - activePage));
        isKeyDown[SCANCODE_SPACE] = 1;
        lastScancode = SCANCODE_SPACE;
        {
            SpinnerKeys keys({{activePage, 32, 9, SCANCODE_ENTER}});
            ShowHintGlobeMessage(c.hint);
            EXPECT_EQ(keys.SpinnersSeen(), 1);
        }
        EXPECT_EQ(Page(activePage), Expected(blank_, 6, 2, 28, 9, GlobeCells(c.lines)));
        EXPECT_EQ(Page(1 - activePage), blank_);
        EXPECT_EQ(draw_page_number, 1 - activePage);
        ASSERT_FALSE(waits_.empty());
        EXPECT_EQ(waits_.front(), 30);
        // Space held hurries every typed character: one tick each, silently.
        for (u16 w : LongWaits()) EXPECT_EQ(w, 30);
        EXPECT_EQ(sounds_, std::vector<u16>{});
    }
}

TEST_F(HintsTest, HintGlobeTypesItsLinesWithTheTypewriterSound) {
    InterruptPump pump(8, 0);
    {
        SpinnerKeys keys({{0, 32, 9, SCANCODE_ENTER}});
        ShowHintGlobeMessage(5);
    }
    EXPECT_EQ(Page(0), Expected(blank_, 6, 2, 28, 9, GlobeCells({{7, 5, "   Out of order...!"}})));
    // "   Out of order...!" has 14 characters other than blanks, each with its
    // sound; every character waits three times three ticks.
    EXPECT_EQ(sounds_, std::vector<u16>(14, SOUND_TYPEWRITER));
    std::vector<u16> expected = {30};
    expected.insert(expected.end(), 19 * 3, 3);
    EXPECT_EQ(LongWaits(), expected);
}

// ---- The reminders -------------------------------------------------------------

TEST_F(HintsTest, RemindersDrawTheirBoxesSpritesAndPauses) {
    struct Case {
        const char* name;
        void (*show)();
        std::vector<SpinnerKeys::Step> keys;
        int left, top, cols, rows;
        std::vector<Cell> cells;
        std::vector<Drawn> sprites;
        std::vector<u16> waits;
    };
    const Case cases[] = {
        {"bomb", ShowBombHint, {{1, 32, 4, SCANCODE_ENTER}}, 6, 2, 28, 4,
         {{8, 3, "You haven't found any"}, {8, 4, "bombs to use yet!     "}},
         {{false, 56, 0, 30, 4}},
         {60}},
        {"health", ShowHealthHint, {{1, 18, 5, SCANCODE_ENTER}}, 9, 2, 22, 5,
         {{10, 3, " Power Up modules"}, {10, 4, " increase Velto's"}, {10, 5, " health.         "}},
         {{false, 28, 2, 27, 5}},
         {60}},
        // The demonstration box is unfolded over the first one.
        {"pounce", ShowPounceHint, {{1, 29, 5, SCANCODE_ENTER}, {1, 28, 13, SCANCODE_ENTER}}, 10, 2, 20, 13,
         {{14, 3, "Like this..."}, {13, 13, "Press ANY key."}, {16, 9, "   "}, {16, 11, "   "}},
         {{true, 0, 36, 19, 9}, {false, 118, 0, 19, 11}},
         {60, 60}},
    };
    InterruptPump pump(8, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        waits_.clear();
        sounds_.clear();
        drawn_.clear();
        for (int page : {0, 1}) {
            SelectDrawPage(static_cast<u16>(page));
            ClearScreen();
        }
        activePage = 1;
        SelectDrawPage(0);
        {
            SpinnerKeys keys(c.keys);
            c.show();
            EXPECT_EQ(keys.SpinnersSeen(), static_cast<int>(c.keys.size()));
        }
        std::vector<std::string> expected = Expected(blank_, c.left, c.top, c.cols, c.rows, c.cells);
        if (c.show == ShowPounceHint) {
            // The first box's rows and columns outside the second one stay.
            std::vector<std::string> first = Expected(blank_, 9, 2, 22, 5,
                                                      {{11, 3, "REMINDER:  Jump on"}, {10, 4, " top of creatures to"},
                                                       {11, 5, "defend yourself.  "}});
            for (int y = 2; y < 7; ++y)
                for (int x : {9, 30}) expected[y][x] = first[y][x];
        }
        EXPECT_EQ(Page(1), expected);
        EXPECT_EQ(Page(0), blank_);
        EXPECT_EQ(draw_page_number, 0);
        EXPECT_EQ(drawn_, c.sprites);
        EXPECT_EQ(sounds_, std::vector<u16>{30});
        EXPECT_EQ(LongWaits(), c.waits);
    }
}

TEST_F(HintsTest, PounceReminderFirstShowsItsOwnBox) {
    InterruptPump pump(8, 0);
    SpinnerKeys keys({{0, 29, 5, SCANCODE_ENTER}, {0, 28, 13, SCANCODE_ENTER}});
    ShowPounceHint();
    std::vector<std::string> firstBox = keys.Finish().at(0);
    ASSERT_TRUE(firstBox[5][29] >= 1 && firstBox[5][29] <= 4) << "no spinner at the first box";
    firstBox[5][29] = ' ';
    EXPECT_EQ(firstBox, Expected(blank_, 9, 2, 22, 5,
                                 {{11, 3, "REMINDER:  Jump on"}, {10, 4, " top of creatures to"},
                                  {11, 5, "defend yourself.  "}}));
}

TEST_F(HintsTest, KeyHeldThroughThePauseMustBePressedAgain) {
    InterruptPump pump(8, 0);
    isKeyDown[SCANCODE_ENTER] = 1;
    lastScancode = SCANCODE_ENTER;
    std::atomic<bool> released{false}, spinnerSeen{false};
    std::thread player([&] {
        // Held until the spinner turns (the pause is over) and a while after.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Seen once is enough: a second read may catch the next glyph half drawn.
        while (std::chrono::steady_clock::now() < until) {
            char spinner = Page(0)[4][32];
            if (spinner >= 1 && spinner <= 4) {
                spinnerSeen = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        released = true;
        // Released and pressed again until the wait takes the press (it
        // clears the entry): a wait that ran late may miss a short release.
        for (int attempt = 0; attempt < 50; ++attempt) {
            isKeyDown[SCANCODE_ENTER] = 0;
            lastScancode = static_cast<u8>(SCANCODE_ENTER | 0x80);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            isKeyDown[SCANCODE_ENTER] = 1;
            lastScancode = SCANCODE_ENTER;
            auto patience = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
            while (isKeyDown[SCANCODE_ENTER] != 0 && std::chrono::steady_clock::now() < patience) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (isKeyDown[SCANCODE_ENTER] == 0) break;
        }
    });
    ShowBombHint();
    const bool releasedBeforeReturn = released.load();
    player.join();
    EXPECT_TRUE(spinnerSeen);
    EXPECT_TRUE(releasedBeforeReturn);
    EXPECT_EQ(isKeyDown[SCANCODE_ENTER].load(), 0);  // the wait took the new press
    EXPECT_EQ(LongWaits(), std::vector<u16>{60});
}

// ---- The level box -------------------------------------------------------------

TEST_F(HintsTest, LevelIntroNumbersEndInColumn29AndTenInColumn30) {
    struct Case {
        u16 map;
        int numberX;
        std::string number;
    };
    const Case cases[] = {{0, 29, "1"}, {5, 29, "4"}, {17, 29, "10"}};
    InterruptPump pump(8, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        sounds_.clear();
        waits_.clear();
        SelectDrawPage(0);
        ClearScreen();
        ShowLevelIntro(c.map);
        EXPECT_EQ(Page(0), Expected(blank_, 8, 7, 24, 3, {{8, 8, "  Now entering level"}, {c.numberX, 8, c.number}}));
        std::vector<u16> typed;
        for (u16 w : LongWaits())
            if (w == 3) typed.push_back(w);
        EXPECT_EQ(typed.size(), 20u * 3);
        EXPECT_EQ(LongWaits().back(), 20);
        ASSERT_FALSE(sounds_.empty());
        EXPECT_EQ(sounds_.back(), 64);
        EXPECT_EQ(draw_page_number, 0);  // the caller's page: no key wait, no page change
    }
}

TEST_F(HintsTest, LevelIntroPastTheTableDrawsNothing) {
    SelectDrawPage(0);
    ShowLevelIntro(18);
    ShowLevelIntro(0xFFFF);
    EXPECT_EQ(Page(0), blank_);
    EXPECT_TRUE(waits_.empty());
    EXPECT_TRUE(sounds_.empty());
}

// ---- Demos ---------------------------------------------------------------------

TEST_F(HintsTest, DemoRecordedOrPlayedShowsNoReminderAndNoLevelBox) {
    // No pump: a box that waited would never return.
    for (u8 state : {DEMO_STATE_RECORD, DEMO_STATE_PLAY}) {
        SCOPED_TRACE(int(state));
        demoState = state;
        ShowBombHint();
        ShowHealthHint();
        ShowPounceHint();
        ShowLevelIntro(0);
        EXPECT_EQ(Page(0), blank_);
        EXPECT_EQ(Page(1), blank_);
        EXPECT_EQ(draw_page_number, 1);
        EXPECT_TRUE(sounds_.empty());
        EXPECT_TRUE(waits_.empty());
        EXPECT_TRUE(drawn_.empty());
    }
}

// ---- Lint ----------------------------------------------------------------------

// The columns a line takes (escapes take none); false when a byte is neither
// printable (32-126) nor part of a whole escape.
bool VisibleLength(const char* text, int& length) {
    length = 0;
    for (const char* p = text; *p != 0;) {
        const u8 c = static_cast<u8>(*p);
        int digits = c == TEXT_ESC_SPRITE ? 6 : (c >= TEXT_ESC_CARTOON && c <= TEXT_ESC_PLAYER) ? 3 : -1;
        if (digits < 0) {
            if (c < 32 || c > 126) return false;
            ++length;
            ++p;
            continue;
        }
        ++p;
        for (int i = 0; i < digits; ++i, ++p)
            if (*p < '0' || *p > '9') return false;
    }
    return true;
}

void LintBox(const HintBox& box, const std::string& name) {
    SCOPED_TRACE(name);
    const int left = 20 - box.cols / 2, right = left + box.cols - 1;
    const int bottom = box.top + box.rows - 1;
    for (const char* title : {box.topText, box.bottomText}) {
        if (title == nullptr) continue;
        int length = 0;
        EXPECT_TRUE(VisibleLength(title, length)) << title;
        EXPECT_LE(length, box.cols - 2) << title;
    }
    for (u16 i = 0; i < box.lineCount; ++i) {
        const HintLine& line = box.lines[i];
        int length = 0;
        EXPECT_TRUE(VisibleLength(line.text, length)) << line.text;
        EXPECT_GE(line.x, left) << line.text;
        EXPECT_LT(line.x + length - 1, right) << line.text;
        EXPECT_GT(line.y, box.top) << line.text;
        EXPECT_LT(line.y, bottom) << line.text;
    }
}

TEST(HintTextLint, EveryLineFitsInsideItsBox) {
    for (int hint = -2; hint <= 7; ++hint) LintBox(HintGlobeBox(static_cast<i16>(hint)), "globe " + std::to_string(hint));
    u16 count = 0;
    const HintBox* boxes = ReminderBoxes(count);
    ASSERT_EQ(count, 5);
    for (u16 i = 0; i < count; ++i) LintBox(boxes[i], "reminder " + std::to_string(i));
    // The level number ends in column 30 at the most, inside the level box.
    EXPECT_LT(30, 20 - boxes[4].cols / 2 + boxes[4].cols - 1);
}

TEST(HintTextLint, TheLintCatchesWhatItLooksFor) {
    int length = 0;
    EXPECT_TRUE(VisibleLength("ab\xFE" "056000" "c", length));
    EXPECT_EQ(length, 3);
    EXPECT_FALSE(VisibleLength("ab\xFE" "05", length));
    EXPECT_FALSE(VisibleLength("tab\there", length));
    EXPECT_FALSE(VisibleLength("\x80", length));
}

}  // namespace

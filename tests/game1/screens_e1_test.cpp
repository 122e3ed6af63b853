// This episode's foreign-order pages and its five ordering pages: the calls
// in order with their fades and spinner cells, each page read back at its key
// wait (frame, title, bottom text, a cleared screen) with the sprites,
// player frames and cartoons its picture lines place.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/engine/scancodes.h"
#include "game/frontend/screens.h"
#include "tests/game1/screens_trace_e1.h"
#include "tests/support/interrupt_pump.h"

namespace {

class ScreensEpisodeOneTest : public ScreenTraceTest {
protected:
    void Run(void (*screen)(), int keys) {
        InterruptPump pump(8, 0);
        WaitTyper typer(keys, SCANCODE_SPACE, begun_);
        screen();
    }
    // The frame's edges: its top and bottom rows across its columns.
    void ExpectFrame(const WaitSnapshot& s, int top, int rows, int cols) {
        const int left = 20 - cols / 2;
        EXPECT_EQ(At(s, left, top, cols), std::string(cols, '#')) << "top edge";
        EXPECT_EQ(At(s, left, top + rows - 1, cols), std::string(cols, '#')) << "bottom edge";
        EXPECT_EQ(s.text[top + rows / 2][left], '#');
        EXPECT_EQ(s.text[top + rows / 2][left + cols - 1], '#');
    }
    static void ExpectCentred(const WaitSnapshot& s, int row, const std::string& text) {
        EXPECT_EQ(At(s, 20 - static_cast<int>(text.size()) / 2, row, text.size()), text) << "row " << row;
    }
};

TEST_F(ScreensEpisodeOneTest, ForeignOrdersFivePagesWithTheirFades) {
    Run(ShowForeignOrders, 5);
    EXPECT_EQ(Trace(), (std::vector<std::string>{
                           "fade-out 3", "unfold on black", "fade-in 1", "key 37,18",             // introduction
                           "fade-out 1", "unfold on black", "fade-in 1", "key 37,18",             // Australia
                           "fade-out 1", "unfold on black", "fade-in 1", "key 37,19",             // Canada
                           "fade-out 1", "unfold on black", "fade-in 1", "key 37,19",             // Germany
                           "fade-out 1", "unfold on black", "fade-in 1", "key 37,19"}));          // United Kingdom
    ASSERT_EQ(snaps_.size(), 5u);
    ASSERT_EQ(foreignOrderPages.size(), 5u);
    struct Page {
        int rows;
        const char* country;  // in the title, or null for the introduction
        std::vector<std::string> figures;
    };
    const Page pages[] = {
        {19, nullptr, {"sprite 153,0 at 4,12", "sprite 153,1 at 34,12"}},
        {19, "Australia", {"sprite 113,0 at 24,8"}},
        {20, "Canada", {"sprite 146,0 at 34,4", "sprite 86,2 at 31,14"}},
        {20, "Germany", {"sprite 127,4 at 28,12"}},
        {20, "United Kingdom", {"sprite 85,0 at 36,4"}},
    };
    for (int p = 0; p < 5; ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const WaitSnapshot& s = snaps_[p];
        EXPECT_FALSE(s.markerKept) << "each page starts on a cleared screen";
        EXPECT_TRUE(PaletteShown(s));
        ExpectFrame(s, 1, pages[p].rows, 38);
        ExpectCentred(s, 1 + pages[p].rows - 2, "Press ANY key.");
        if (pages[p].country != nullptr) ExpectCentred(s, 2, pages[p].country);
        EXPECT_EQ(figuresAtWaits_[p], pages[p].figures);
        // Every line where its table puts it; the introduction at column 4,
        // the countries at column 5.
        for (const ScreenLine& line : foreignOrderPages[p].lines) {
            EXPECT_EQ(line.x, p == 0 ? 4 : 5);
            std::string text;
            for (const char* c = line.text; *c != 0; ++c) {
                const unsigned char b = static_cast<unsigned char>(*c);
                if (b >= 0xFB) {
                    c += b == 0xFE ? 6 : 3;
                    continue;
                }
                text += *c;
            }
            EXPECT_EQ(At(s, line.x, line.y, text.size()), text);
        }
    }
    // The introduction: the dashes under the title, the four country lines,
    // the dealers with a figure at each end of row 12, the others by phone.
    std::vector<int> rows;
    for (const ScreenLine& line : foreignOrderPages[0].lines) rows.push_back(line.y);
    EXPECT_EQ(rows, (std::vector<int>{3, 5, 6, 7, 8, 10, 11, 12, 14, 15, 16}));
    EXPECT_NE(std::string(foreignOrderPages[0].lines[0].text).find("-----"), std::string::npos);
    // Each country's lines by the rows of its price, dealer, numbers and terms.
    const std::vector<std::vector<int>> countryRows = {
        {4, 6, 7, 8, 10, 11, 12, 13, 15, 16},
        {4, 6, 7, 8, 9, 10, 12, 13, 14, 16, 17},
        {4, 5, 7, 8, 9, 11, 12, 13, 15, 16, 17},
        {4, 6, 7, 8, 9, 10, 12, 13, 15, 16, 17},
    };
    for (int c = 0; c < 4; ++c) {
        rows.clear();
        for (const ScreenLine& line : foreignOrderPages[c + 1].lines) rows.push_back(line.y);
        EXPECT_EQ(rows, countryRows[c]) << pages[c + 1].country;
    }
}

TEST_F(ScreensEpisodeOneTest, OrderingFivePagesWithTheirFades) {
    Run(ShowOrderingInformation, 5);
    EXPECT_EQ(Trace(), (std::vector<std::string>{
                           "fade-out 3", "unfold on black", "fade-in 1", "key 37,22",
                           "fade-out 1", "unfold on black", "fade-in 1", "key 37,21",
                           "fade-out 1", "unfold on black", "fade-in 1", "key 37,21",
                           "fade-out 1", "unfold on black", "fade-in 1", "key 37,17",
                           "fade-out 1", "unfold on black", "fade-in 1", "key 37,19"}))
        << "the last page stays shown";
    ASSERT_EQ(snaps_.size(), 5u);
    ASSERT_EQ(orderingPages.size(), 5u);
    struct Page {
        int top, rows;
        const char* title;
        std::vector<std::string> figures;
        std::vector<ScreenCartoon> cartoons;
    };
    const Page pages[] = {
        {0, 24, "Ordering Information",
         {"sprite 223,0 at 4,2", "sprite 223,0 at 34,2", "sprite 155,0 at 4,22", "sprite 154,1 at 34,22"}, {}},
        {1, 22, "Ordering Information", {"sprite 129,2 at 16,19"}, {{14, 4, 20}, {15, 30, 20}}},
        {1, 22, "Ordering Information", {"sprite 101,3 at 2,14", "sprite 101,0 at 31,14"}, {{14, 4, 20}, {15, 30, 20}}},
        {4, 15, "Ordering by Fax", {}, {}},
        {1, 20, "About Nebulark Software", {"player 10 at 2,17", "player 33 at 35,17"}, {}},
    };
    for (int p = 0; p < 5; ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const WaitSnapshot& s = snaps_[p];
        EXPECT_FALSE(s.markerKept) << "each page starts on a cleared screen";
        EXPECT_TRUE(PaletteShown(s));
        ExpectFrame(s, pages[p].top, pages[p].rows, 38);
        ExpectCentred(s, pages[p].top + 1, pages[p].title);
        // Page 1's picture line is drawn over its bottom-text row (the test
        // font's blanks are opaque, the game's are not).
        if (p > 0) ExpectCentred(s, pages[p].top + pages[p].rows - 2, "Press ANY key.");
        EXPECT_EQ(figuresAtWaits_[p], pages[p].figures);
        // The first cartoon's bottom row is under the blanks that follow it
        // (opaque in the test font): its four rows above are checked.
        if (!pages[p].cartoons.empty()) {
            const ScreenCartoon& first = pages[p].cartoons[0];
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 6; ++c)
                    EXPECT_EQ(s.cells[(first.y - 4 + r) * 40 + first.x + c], CartoonCell(first.number, r * 6 + c));
            const ScreenCartoon& second = pages[p].cartoons[1];
            ExpectCartoon(s, second.number, second.x, second.y);
        }
    }
    EXPECT_EQ(At(snaps_[0], 2, 4, 30), "      VELTO'S STARWARD JOURNEY");
    // The offer's four items, each a star after three blanks.
    for (int row = 6; row <= 9; ++row) EXPECT_EQ(At(snaps_[1], 2, row, 5), "   * ") << row;
    // The publisher's page writes its text at column 4, the honesty line between the two frames.
    for (const ScreenLine& line : orderingPages[4].lines) EXPECT_EQ(line.x, line.y == 17 ? 2 : 4) << line.y;
}

}  // namespace

// This episode's ordering notice, read back at its key wait, and its
// foreign-order pages, of which it has none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/engine/scancodes.h"
#include "game/frontend/screens.h"
#include "tests/game/key_typer.h"
#include "tests/game/screen_waits.h"
#include "tests/support/interrupt_pump.h"

namespace {

class ScreensEpisodeThreeTest : public ScreenWaitsTest {};

TEST_F(ScreensEpisodeThreeTest, OrderingNoticeIsOnePage) {
    {
        InterruptPump pump(8, 0);
        // One scancode is supplied for the one page expected, and both helpers live only in this
        // inner block, so they are gone before the checks below.
        KeyTyper typer({SCANCODE_SPACE});
        ShowOrderingInformation();
    }
    // This has to stop the test on failure, since snaps_[0] is read next and would be out of range
    // if no wait was recorded.
    ASSERT_EQ(snaps_.size(), 1u);
    const WaitSnapshot& order = snaps_[0];
    EXPECT_EQ(order.x, 37);
    EXPECT_EQ(order.y, 22);
    EXPECT_EQ(At(order, 10, 1, 20), "Ordering Information");
    // The length of 30 covers six leading blanks and 24 characters of title, so the blanks are
    // checked too.
    EXPECT_EQ(At(order, 2, 4, 30), "      VELTO'S STARWARD JOURNEY");
    EXPECT_EQ(At(order, 13, 22, 14), "Press ANY key.");
    EXPECT_FALSE(order.markerKept) << "the page starts on a clear screen";
    EXPECT_TRUE(PaletteShown(order));
    EXPECT_EQ(orderingPages.size(), 1u);
    // 1 title + 1 (row 6) + 5 (8-12) + 2 (14-15) + 3 (17-19) = 12.
    EXPECT_EQ(orderingPages[0].lines.size(), 12u) << "the title line and the notice at rows 6, 8-12, 14-15, 17-19";
}

TEST_F(ScreensEpisodeThreeTest, NoForeignOrderPages) {
    EXPECT_TRUE(foreignOrderPages.empty());
    // Taken before the call, so the comparison is with whatever the fixture left on the screen.
    const std::vector<std::string> before = Screen();
    const u8 palette = ega_get_palette_register(7);
    // No pump or typer is set up here: with no pages the call must return without needing a key.
    ShowForeignOrders();
    EXPECT_EQ(Screen(), before) << "nothing drawn";
    EXPECT_EQ(ega_get_palette_register(7), palette) << "no fade";
    EXPECT_TRUE(snaps_.empty()) << "no key wait";
    EXPECT_EQ(waits_, 0) << "no pause";
}

}  // namespace

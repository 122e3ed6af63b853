// The ordering information of this episode, five pages, and the pages of
// the dealers abroad.
#include "game/frontend/screens.h"

#include "game/engine/draw.h"
#include "game/engine/text_ui.h"

namespace {

// Holds the text of two sets of five pages and shows each set in turn, one key press to a page.
// The line tables are gathered into page tables, which DrawScreenPage draws, and a spinner table
// beside each page table gives the cell for the key wait. Page and spinner share an index, so a
// page added, removed or moved needs the same change in both tables. Both show functions fade out,
// clear, draw, fade in and then wait, and leave their last page showing. The page tables are also
// handed out as spans for code outside.
constexpr const char* PRESS_ANY_KEY = "Press ANY key.";
// Shared by the first three ordering pages; the fax page and the last page have titles of their
// own.
constexpr const char* ORDERING_TITLE = "Ordering Information";

// A spinner's screen cell, kept apart from ScreenPage because the page struct has no place for it.
struct Cell {
    u16 x;
    u16 y;
};

// clang-format off
constexpr ScreenLine ORDERING_LINES_1[] = {
    {2, 2, "  \xFE" "223000                              \xFE" "223000"},
    {2, 4, "      VELTO'S STARWARD JOURNEY"},
    {2, 5, "  is a game in three episodes."},
    {2, 7, "Only this first episode is"},
    {2, 8, "shareware: copy it and share it"},
    {2, 9, "with your friends! Episodes two and"},
    {2, 10, "three are sold only by Nebulark"},
    {2, 11, "Software and its authorised dealers."},
    {2, 13, "Episodes two and three take Velto"},
    {2, 14, "deeper into the planet, with new"},
    {2, 15, "creatures, new tricks, secret"},
    {2, 16, "levels and the end of the story!"},
    {2, 18, "The next pages tell you how to"},
    {2, 19, "order the complete game."},
    {2, 22, "  \xFE" "155000                              \xFE" "154001"},
};
// The two cartoons of the bottom row stand at columns 4 and 30.
constexpr const char* ORDERING_CARTOON_LINE = "  \xFB" "014                          \xFB" "015";
// A literal with an escape is split after the \xFE or \xFB byte because a C++ hex escape takes in
// all hex digits that follow. Joined up, the digits of the code would be read as part of the
// escape.
constexpr ScreenLine ORDERING_LINES_2[] = {
    {2, 4, "  Order all three episodes and get:"},
    {2, 6, "   * All three episodes of the game"},
    {2, 7, "   * A book of hints and secrets"},
    {2, 8, "   * The newest version of the game"},
    {2, 9, "   * Free help by phone from us"},
    {2, 11, "Call toll free to order:"},
    {2, 12, "        1-800-555-0188"},
    {2, 13, "We accept all major credit cards."},
    {2, 15, "The complete game costs only"},
    {2, 16, "        $29.95 + $4 shipping"},
    {2, 19, "              \xFE" "129002"},
    {2, 20, ORDERING_CARTOON_LINE},
};
constexpr ScreenLine ORDERING_LINES_3[] = {
    {2, 4, "The game comes on your choice of"},
    {2, 5, "3.5\" or 5.25\" disks."},
    {2, 7, "To order by mail, send $29.95 plus"},
    {2, 8, "$4 shipping in US funds to:"},
    {2, 10, "    Nebulark Software"},
    {2, 11, "    P.O. Box 5550"},
    {2, 12, "    Nebula Falls, XX 00000"},
    {2, 14, "\xFE" "101003       Call now, toll free:  \xFE" "101000"},
    {2, 15, "         1-800-555-0188"},
    {2, 18, "        Get all three for"},
    {2, 19, "        only $29.95!"},
    {2, 20, ORDERING_CARTOON_LINE},
};
// Rows are screen rows, not rows of the frame: this frame starts at row 4 and its first line at
// row 7. Moving the frame in the page table therefore means changing these rows too.
constexpr ScreenLine ORDERING_LINES_4[] = {
    {2, 7, "To order by fax, print the order"},
    {2, 8, "form file ORDER.FRM that came"},
    {2, 9, "with this game."},
    {2, 11, "Fill in the form, including your"},
    {2, 12, "card number and its expiry date,"},
    {2, 13, "and fax it to us any time at:"},
    {2, 15, "         (555) 555-0163"},
};
constexpr ScreenLine ORDERING_LINES_5[] = {
    {4, 4, "Nebulark Software makes games for"},
    {4, 5, "the whole family: lots of fun, no"},
    {4, 6, "nasty words and no gory scenes."},
    {4, 7, "We keep our prices fair and our"},
    {4, 8, "players happy."},
    {4, 10, "Shareware lets you try a game"},
    {4, 11, "before you pay for it."},
    {4, 13, " If you enjoy our shareware,"},
    {4, 14, " please support it by ordering"},
    {4, 15, " the full game. Thank you!"},
    {2, 17, "\xFD" "010        Honesty always pays!     \xFD" "033"},
};

// The text promises four more screens and names the countries in order, so it must change together
// with FOREIGN_PAGES.
constexpr ScreenLine FOREIGN_LINES_INTRO[] = {
    {4, 3, "    ------------------------"},
    {4, 5, "The next four screens list our"},
    {4, 6, "dealers in Australia, Canada,"},
    {4, 7, "Germany and the United Kingdom,"},
    {4, 8, "one country to a screen."},
    {4, 10, "Each one is an official dealer of"},
    {4, 11, "  Nebulark Software and stock"},
    {4, 12, "\xFE" "153000  with all our newest games.  \xFE" "153001"},
    {4, 14, "Customers in any other country"},
    {4, 15, "can order straight from us by"},
    {4, 16, "phone: (555) 555-0171."},
};
constexpr ScreenLine FOREIGN_LINES_AUSTRALIA[] = {
    {5, 4, "All three episodes: A$49.95"},
    {5, 6, "Wattlebird Game Supply"},
    {5, 7, "PO Box 5501"},
    {5, 8, "Brimwood Bay 9999  \xFE" "113000"},
    {5, 10, "Phone: (555) 555-0111"},
    {5, 11, "Fax:   (555) 555-0112"},
    {5, 12, "Gizmoplex Online ID:"},
    {5, 13, "       55501,0113"},
    {5, 15, "Cheques, money orders and major"},
    {5, 16, "credit cards welcome."},
};
constexpr ScreenLine FOREIGN_LINES_CANADA[] = {
    {5, 4, "All three episodes: C$39.95  \xFE" "146000"},
    {5, 6, "Maplewick Software Club"},
    {5, 7, "Attn: Order Desk"},
    {5, 8, "5550 Frostline Road"},
    {5, 9, "Pinecrest Landing"},
    {5, 10, "Postal code X0X 0X0"},
    {5, 12, "Phone: (555) 555-0121"},
    {5, 13, "Fax:   (555) 555-0122"},
    {5, 14, "Gizmoplex ID: 55501,0123  \xFE" "086002"},
    {5, 16, "Cheques and money orders in"},
    {5, 17, "Canadian dollars, please."},
};
constexpr ScreenLine FOREIGN_LINES_GERMANY[] = {
    {5, 4, "All three episodes: 69,00 DM"},
    {5, 5, "including shipping."},
    {5, 7, "Funkelstern Softversand"},
    {5, 8, "Postfach 5550"},
    {5, 9, "00000 Kuckucksheim"},
    {5, 11, "Tel.: (555) 555-0131"},
    {5, 12, "Fax:  (555) 555-0132   \xFE" "127004"},
    {5, 13, "Gizmoplex ID: 55501,0133"},
    {5, 15, "Payment by cheque or bank"},
    {5, 16, "transfer. Orders are sent out"},
    {5, 17, "within two days."},
};
constexpr ScreenLine FOREIGN_LINES_UNITED_KINGDOM[] = {
    {5, 4, "All three episodes: GBP 24.95  \xFE" "085000"},
    {5, 6, "Hedgerow Games Direct"},
    {5, 7, "Unit 5, Thistle Court"},
    {5, 8, "Lower Puddingford"},
    {5, 9, "Oddshire"},
    {5, 10, "XX9 9XX"},
    {5, 12, "Tel (555) 555-0151 Fax 555-0152"},
    {5, 13, "Gizmoplex ID: 55501,0153"},
    {5, 15, "Cheques and postal orders in"},
    {5, 16, "pounds sterling, or any major"},
    {5, 17, "credit card."},
};
// clang-format on

constexpr int ORDERING_PAGE_COUNT = 5;
// The empty braces are the cartoon list: cartoons on these pages come from escapes inside the
// lines. With 38 columns the left column is 20 - 38 / 2 = 1, so text at x 2 starts just inside it.
// The fixed size rejects an extra page, but a missing one would compile as an all-zero page.
constexpr ScreenPage ORDERING_PAGES[ORDERING_PAGE_COUNT] = {
    {0, 24, 38, ORDERING_TITLE, PRESS_ANY_KEY, {}, ORDERING_LINES_1},
    {1, 22, 38, ORDERING_TITLE, PRESS_ANY_KEY, {}, ORDERING_LINES_2},
    {1, 22, 38, ORDERING_TITLE, PRESS_ANY_KEY, {}, ORDERING_LINES_3},
    {4, 15, 38, "Ordering by Fax", PRESS_ANY_KEY, {}, ORDERING_LINES_4},
    {1, 20, 38, "About Nebulark Software", PRESS_ANY_KEY, {}, ORDERING_LINES_5},
};
// Each cell is derived from its frame: x is 1 + 38 - 2 = 37 and y is top + rows - 2. The fax page
// gives 4 + 15 - 2 = 17. Changing a frame's top or rows means changing its cell here.
constexpr Cell ORDERING_SPINNERS[ORDERING_PAGE_COUNT] = {{37, 22}, {37, 21}, {37, 21}, {37, 17}, {37, 19}};

// The introduction, then Australia, Canada, Germany and the United Kingdom.
constexpr int FOREIGN_PAGE_COUNT = 5;
constexpr ScreenPage FOREIGN_PAGES[FOREIGN_PAGE_COUNT] = {
    {1, 19, 38, "To Our Foreign Customers", PRESS_ANY_KEY, {}, FOREIGN_LINES_INTRO},
    {1, 19, 38, "Australia", PRESS_ANY_KEY, {}, FOREIGN_LINES_AUSTRALIA},
    {1, 20, 38, "Canada", PRESS_ANY_KEY, {}, FOREIGN_LINES_CANADA},
    {1, 20, 38, "Germany", PRESS_ANY_KEY, {}, FOREIGN_LINES_GERMANY},
    {1, 20, 38, "United Kingdom", PRESS_ANY_KEY, {}, FOREIGN_LINES_UNITED_KINGDOM},
};
// Same rule as for the ordering pages: 1 + 19 - 2 = 18 for the first two, 1 + 20 - 2 = 19 for the
// three taller ones.
constexpr Cell FOREIGN_SPINNERS[FOREIGN_PAGE_COUNT] = {{37, 18}, {37, 18}, {37, 19}, {37, 19}, {37, 19}};

}  // namespace

// A const at namespace scope is private to its source file unless declared extern first, so the
// declaration in screens.h is what lets other files link to this.
const std::span<const ScreenPage> orderingPages = ORDERING_PAGES;
const std::span<const ScreenPage> foreignOrderPages = FOREIGN_PAGES;

// Going from page to page uses the short argument 1 for the fades; only the first fade-out, of the
// caller's screen, uses 3.
void ShowOrderingInformation() {
    FadeOutCustom(3);
    for (int i = 0; i < ORDERING_PAGE_COUNT; ++i) {
        // Clearing at the top of the loop covers both the caller's screen and the previous page,
        // which have been faded out by then.
        ClearScreen();
        // No shift is passed, so the frame stays where the spinner table expects it.
        DrawScreenPage(ORDERING_PAGES[i]);
        FadeInCustom(1);
        // The key code is dropped, so Esc turns the page like any other key and there is no way
        // back.
        WaitScreenKey(ORDERING_SPINNERS[i].x, ORDERING_SPINNERS[i].y);
        // The last page stays on the screen for whatever comes next.
        if (i < ORDERING_PAGE_COUNT - 1) FadeOutCustom(1);
    }
}

// Gives the same sequence as ShowOrderingInformation, but clears before the loop and again after
// each fade-out between pages.
void ShowForeignOrders() {
    FadeOutCustom(3);
    ClearScreen();
    for (int i = 0; i < FOREIGN_PAGE_COUNT; ++i) {
        // Each page unfolds on the black, cleared screen.
        DrawScreenPage(FOREIGN_PAGES[i]);
        FadeInCustom(1);
        WaitScreenKey(FOREIGN_SPINNERS[i].x, FOREIGN_SPINNERS[i].y);
        // True for i = 0 to 3, so five pages get four fade-outs between them and the last page is
        // left on the screen.
        if (i < FOREIGN_PAGE_COUNT - 1) {
            FadeOutCustom(1);
            ClearScreen();
        }
    }
}

// The ordering information of this episode: one page. This episode has no
// foreign-order pages.
#include "game/frontend/screens.h"

#include "game/engine/draw.h"
#include "game/engine/text_ui.h"

namespace {

// clang-format off
constexpr ScreenLine ORDERING_LINES[] = {
    {2, 4, "      VELTO'S STARWARD JOURNEY"},
    {2, 6, "This game is commercial software."},
    {2, 8, "This episode is NOT shareware, NOT"},
    {2, 9, "freeware and NOT in the public"},
    {2, 10, "domain. It is sold only by Nebulark"},
    {2, 11, "Software and its authorised"},
    {2, 12, "dealers."},
    {2, 14, "Thank you for buying this game and"},
    {2, 15, "for supporting our work!"},
    {2, 17, "If you see this episode sold or"},
    {2, 18, "shared illegally, please call us"},
    {2, 19, "at (555) 555-0177. Thank you!"},
};
// clang-format on

constexpr ScreenPage ORDERING_PAGES[] = {
    {0, 24, 38, "Ordering Information", "Press ANY key.", {}, ORDERING_LINES},
};

}  // namespace

// Defines the same name as the other episode's file, so a program can link only one of the two.
const std::span<const ScreenPage> orderingPages = ORDERING_PAGES;
// An empty span: a loop over it runs zero times, but indexing it is not allowed.
const std::span<const ScreenPage> foreignOrderPages = {};

// With a single page no loop is needed; the page stays on the screen after the key.
void ShowOrderingInformation() {
    FadeOutCustom(3);
    ClearScreen();
    DrawScreenPage(orderingPages[0]);
    FadeInCustom(1);
    // The cell follows from the frame: row 0 + 24 - 2 = 22, column 1 + 38 - 2 = 37.
    WaitScreenKey(37, 22);
}

// Defined though empty because screens.h declares it for all episodes; a call leaves the screen as
// it is, without a fade.
void ShowForeignOrders() {}

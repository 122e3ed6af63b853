// The ending of this episode: the end picture, a fade to white, the page
// that tells of the episodes to come, the thank-you box, the ordering
// information and the star bonus. No music is started.
#include "game/frontend/ending.h"

#include "game/engine/draw.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/status_bar.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"

namespace {

constexpr u16 PICTURE_END = 4;
constexpr u16 SETTLE_TICKS = 5;
constexpr u16 THANK_YOU_TICKS = 100;
constexpr u16 WHITE_FADE_TICKS = 4;

// clang-format off
constexpr ScreenCartoon TEASER_CARTOONS[] = {{16, 6, 13}, {17, 30, 22}};
// Typed out after the fade-in. The lines at column 3 of rows 18-21 end
// before the cartoon at column 30.
constexpr ScreenLine TEASER_LINES[] = {
    {16, 4, "\xFC" "003Are Velto's travels"},
    {16, 5, "\xFC" "003over at last? Will"},
    {16, 6, "\xFC" "003his mom and dad be"},
    {16, 8, "\xFC" "003eaten before he can"},
    {16, 9, "\xFC" "003save them? And what"},
    {16, 10, "\xFC" "003dangers wait for him"},
    {16, 11, "\xFC" "003deeper in the planet?"},
    {3, 15, "\xFC" "003The answers wait in episodes two"},
    {3, 16, "\xFC" "003and three, sold by Nebulark"},
    {3, 17, "\xFC" "003Software. Don't miss the rest of"},
    {3, 18, "\xFC" "003the adventure! Order now"},
    {3, 19, "\xFC" "003and go on with"},
    {3, 21, "\xFC" "003VELTO'S STARWARD JOURNEY!"},
};
// clang-format on

constexpr ScreenPage ENDING_PAGES[] = {
    {1, 24, 38, "", "Press ANY key.", TEASER_CARTOONS, TEASER_LINES},
    {6, 4, 24, "Thank you", " for playing!", {}, {}},
};
constexpr const ScreenPage& TEASER_PAGE = ENDING_PAGES[0];
constexpr const ScreenPage& THANK_YOU_PAGE = ENDING_PAGES[1];

}  // namespace

const std::span<const ScreenPage> endingPages = ENDING_PAGES;

void ShowEnding() {
    SelectDrawPage(0);
    SelectActivePage(0);
    WaitHard(SETTLE_TICKS);
    FadeOutCustom(3);

    DrawFullscreenImage(PICTURE_END);
    WaitScreenKey(39, 24);

    FadeWhiteCustom(WHITE_FADE_TICKS);
    ClearScreen();

    // The frame and its cartoons come in with the fade; the lines are typed
    // out after it.
    UnfoldTextFrame(TEASER_PAGE.top, TEASER_PAGE.rows, TEASER_PAGE.cols, TEASER_PAGE.title, TEASER_PAGE.bottom);
    for (const ScreenCartoon& c : TEASER_PAGE.cartoons) DrawCartoon(c.number, c.x, c.y);
    FadeInCustom(3);
    for (const ScreenLine& line : TEASER_PAGE.lines) DrawTextLine(line.x, line.y, line.text);
    WaitScreenKey(37, 23);

    FadeOutCustom(3);
    ClearScreen();
    DrawScreenPage(THANK_YOU_PAGE);
    FadeInCustom(3);
    WaitHard(THANK_YOU_TICKS);
    WaitScreenKey(30, 8);

    ShowOrderingInformation();
    ShowStarBonus();
}

// The ending of this episode: the end of the story on six pages with the
// ending music, the end picture with its two boxes and the fade to white,
// the congratulations, the ordering information and the star bonus.
#include "game/frontend/ending.h"

#include "game/engine/draw.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/music.h"
#include "game/engine/status_bar.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"

namespace {

// Plays the won episode's ending as a fixed script over constant page tables. The line and cartoon
// arrays feed ENDING_PAGES, which ShowEnding walks by index and endingPages exposes whole. Control
// moves on at each key wait, from the story pages to the picture with its two boxes, then through
// ShowCongratulations to the two closing screens. The order of the array therefore has to match
// the order of the script.
constexpr const char* PRESS_ANY_KEY = "Press ANY key.";
constexpr u16 PICTURE_END = 4;
constexpr u16 SOUND_WHEE = 42;
constexpr u16 WHEE_TICKS = 200;
// The pause before the key wait begins, so the box stays up at least this long.
constexpr u16 THE_END_TICKS = 100;
constexpr u16 WHITE_FADE_TICKS = 4;
// Both the story loop's bound and the index of the first page after the story; a story page added
// to ENDING_PAGES needs this raised with it.
constexpr int STORY_END_PAGE_COUNT = 6;

// clang-format off
constexpr ScreenCartoon ENDING_CARTOONS_1[] = {{18, 3, 17}};
// Each entry is column, row and text. The text starts at column 19 to leave room for the cartoon
// placed at column 3, and the unused row 12 makes the paragraph break.
constexpr ScreenLine ENDING_LINES_1[] = {
    {19, 6, "With a last roar"},
    {19, 7, "the creature flaps"},
    {19, 8, "off into the sky,"},
    {19, 9, "beaten at last."},
    {19, 10, "A door slides open"},
    {19, 11, "and Velto goes in."},
    {19, 13, "There a big blue"},
    {19, 14, "alien puts an arm"},
    {19, 15, "around him and"},
    {19, 16, "smiles warmly."},
};
constexpr ScreenCartoon ENDING_CARTOONS_2[] = {{19, 3, 16}};
// An escaped quote takes one cell: row 6 has 25 characters from column 12 and so ends at column
// 36, still inside the frame.
constexpr ScreenLine ENDING_LINES_2[] = {
    {12, 3, "\"Welcome, Velto!\" says"},
    {12, 4, "the alien. \"I am Tarvik,"},
    {12, 5, "chief of the Ombrel. We"},
    {12, 6, "have been expecting you.\""},
    {12, 8, "\"My people found your mom"},
    {12, 9, "and dad lost on this"},
    {12, 10, "dangerous planet, and we"},
    {12, 11, "brought them to safety.\""},
    {12, 13, "\"We have been searching"},
    {12, 14, "for you all along. And"},
    {12, 15, "now we have a surprise"},
    {12, 16, "just for you...\""},
    {12, 18, "He leads Velto down a"},
    {12, 19, "long shiny hall."},
};
constexpr ScreenCartoon ENDING_CARTOONS_3[] = {{20, 29, 14}};
// Rows 9 to 14 end before column 29, where the cartoon is placed: row 9 starts at column 4 with 25
// characters and ends at 28. Longer text fits only on the other rows.
constexpr ScreenLine ENDING_LINES_3[] = {
    {4, 7, "There stand Velto's mom and dad,"},
    {4, 8, "safe and sound! After lots of"},
    {4, 9, "hugs and happy tears, Dad"},
    {4, 10, "explains that the aliens"},
    {4, 11, "helped him fix the ship."},
    {4, 13, "Everything is ready, and"},
    {4, 14, "the trip to Zorbaloo"},
    {4, 15, "Park can go on as planned!"},
    {4, 16, "Velto can hardly believe his luck."},
    {4, 17, "What a day it has been!"},
};
constexpr ScreenCartoon ENDING_CARTOONS_4[] = {{3, 29, 19}, {11, 3, 10}};
// The two groups dodge a cartoon each: rows 6 and 7 start right of the one at column 3, rows 17
// and 18 end left of the one at column 29.
constexpr ScreenLine ENDING_LINES_4[] = {
    {14, 6, "After saying goodbye to"},
    {14, 7, "their new friends,"},
    {3, 17, "the family blasts off"},
    {3, 18, "toward Earth once more."},
};
constexpr ScreenCartoon ENDING_CARTOONS_5[] = {{12, 15, 19}};
constexpr ScreenLine ENDING_LINES_5[] = {
    {4, 5, "A few galactic hours later they"},
    {4, 6, "reach Earth. Hidden by a cloaking"},
    {4, 7, "device, Dad parks the ship right"},
    {4, 8, "on top of the park's biggest ride,"},
    {4, 9, "the Whirligig Rocket Coaster!"},
};
constexpr ScreenCartoon ENDING_CARTOONS_6[] = {{13, 14, 12}};
constexpr ScreenLine ENDING_LINES_6[] = {
    {4, 15, "Zorbaloo Park has always been a"},
    {4, 16, "favourite holiday spot for aliens."},
    {4, 17, "Nobody ever seems to notice!"},
};

// Each line carries its own row, so the array order (rows 1, 3, 2) is not the reading order.
constexpr ScreenLine THE_END_LINES[] = {
    {11, 1, "Velto has the best"},
    {16, 3, "The End!"},
    {10, 2, "birthday of his life."},
};

constexpr ScreenLine CONGRATULATIONS_LINES[] = {
    {4, 3, "Velto saved his mom and dad, and"},
    {4, 4, "they made it to Zorbaloo Park for"},
    {4, 5, "the best birthday of his life!"},
    {4, 7, "Back home, he told everyone at"},
    {4, 8, "school about his adventure, but"},
    {4, 9, "nobody believed a single word of"},
    {4, 10, "it. Not even his teacher!"},
    {4, 12, "Next time, maybe he should take"},
    {4, 13, "along a camera..."},
    {4, 15, "Watch for our next game, coming"},
    {4, 16, "soon from Nebulark Software:"},
    {4, 17, "\"Pip Pebble and the Tunnel of"},
    {4, 18, "Trouble\", a brand new adventure"},
    {4, 19, "full of tricks and surprises!"},
};
// clang-format on

// The six pages of the story's end, the two boxes over the end picture and
// the congratulations.
constexpr ScreenPage ENDING_PAGES[] = {
    {1, 22, 38, "", PRESS_ANY_KEY, ENDING_CARTOONS_1, ENDING_LINES_1},
    {1, 22, 38, "", PRESS_ANY_KEY, ENDING_CARTOONS_2, ENDING_LINES_2},
    {1, 22, 38, "", PRESS_ANY_KEY, ENDING_CARTOONS_3, ENDING_LINES_3},
    {1, 22, 38, "", PRESS_ANY_KEY, ENDING_CARTOONS_4, ENDING_LINES_4},
    {1, 22, 38, "", PRESS_ANY_KEY, ENDING_CARTOONS_5, ENDING_LINES_5},
    {1, 22, 38, "", PRESS_ANY_KEY, ENDING_CARTOONS_6, ENDING_LINES_6},
    {0, 3, 24, "WEEEEEEEE!", "", {}, {}},
    {0, 5, 24, "", "", {}, THE_END_LINES},
    {0, 23, 38, "CONGRATULATIONS!", PRESS_ANY_KEY, {}, CONGRATULATIONS_LINES},
};
// These three are references into ENDING_PAGES, not copies, at indexes 6, 7 and 8. A page inserted
// among them shifts what the names mean.
constexpr const ScreenPage& WHEE_PAGE = ENDING_PAGES[STORY_END_PAGE_COUNT];
constexpr const ScreenPage& THE_END_PAGE = ENDING_PAGES[STORY_END_PAGE_COUNT + 1];
constexpr const ScreenPage& CONGRATULATIONS_PAGE = ENDING_PAGES[STORY_END_PAGE_COUNT + 2];

// "CONGRATULATIONS!": one page between fade-out 3 and fade-in 1, ended by a key.
void ShowCongratulations() {
    // Fading out first hides the clearing and drawing that follow; callers need no fade of their
    // own.
    FadeOutCustom(3);
    ClearScreen();
    DrawScreenPage(CONGRATULATIONS_PAGE);
    FadeInCustom(1);
    WaitScreenKey(37, 21);
}

}  // namespace

// The span views the array without copying it, all nine pages. The extern declaration in the
// header gives this const object external linkage, which it would otherwise lack.
const std::span<const ScreenPage> endingPages = ENDING_PAGES;

void ShowEnding() {
    StartMenuMusic(MUSIC_ENDING);
    FadeOutCustom(3);
    SelectDrawPage(0);
    SelectActivePage(0);
    ClearScreen();

    // Each page unfolds on the black screen over the one before.
    for (int i = 0; i < STORY_END_PAGE_COUNT; ++i) {
        // There is no clearing between pages: all six use the same box (top 1, 22 rows, 38
        // columns), so each covers the last. A smaller page would leave the old edges showing.
        DrawScreenPage(ENDING_PAGES[i]);
        FadeInCustom(3);
        // Column 37, row 21 is the last inner cell of the story box, and of the congratulations
        // box too, since that one starts a row higher but is a row taller.
        WaitScreenKey(37, 21);
        // Page six (i = 5) skips the fade and stays up until the end picture replaces it.
        if (i < STORY_END_PAGE_COUNT - 1) FadeOutCustom(3);
    }

    // The picture stops the ending music; the menu music starts after the pause.
    DrawFullscreenImage(PICTURE_END);
    // Drawn without clearing, so the picture remains around the box.
    DrawScreenPage(WHEE_PAGE);
    StartSound(SOUND_WHEE);
    WaitHard(WHEE_TICKS);
    StartMenuMusic(MUSIC_MENU);
    WaitScreenKey(30, 1);

    FadeWhiteCustom(WHITE_FADE_TICKS);
    // Nothing is cleared after the white fade, so the picture stays. This box has the same top and
    // width as the one before and five rows against three, so it covers it fully.
    DrawScreenPage(THE_END_PAGE);
    FadeInCustom(3);
    WaitHard(THE_END_TICKS);
    WaitScreenKey(30, 3);

    ShowCongratulations();
    ShowOrderingInformation();
    ShowStarBonus();
}

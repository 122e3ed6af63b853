// The information screens and boxes of the front end: the story, the
// instructions, the hints and keys, the bulletin-board pages, the ordering
// information, the foreign-order pages, the credits box and the two
// saved-game error boxes. Game thread.
//
// Each page is a table (frame, cartoons, lines) drawn by DrawScreenPage;
// the lines carry the text escapes of DrawTextLine.
#pragma once

#include <span>

#include "platform/pc/types.h"

// How long the credits box stays up unless a key is down (about 5 s).
inline constexpr u16 CREDITS_BOX_TICKS = 700;

// A line of text from screen cell (x, y).
struct ScreenLine {
    u16 x;
    u16 y;
    const char* text;
};

// Cartoon frame `number` with its left column x and its bottom row y.
struct ScreenCartoon {
    u16 number;
    u16 x;
    u16 y;
};

// One page or box (also the hints' boxes, hints.h): the frame's arguments of
// UnfoldTextFrame (left column 20 - cols / 2; a null text is none), then its
// cartoons and lines in that order.
struct ScreenPage {
    u16 top;
    u16 rows;
    u16 cols;
    const char* title;
    const char* bottom;
    std::span<const ScreenCartoon> cartoons;
    std::span<const ScreenLine> lines;
};

// The pages, in the order they are shown. The hints-and-keys boxes have
// rows counted from the top row the caller gives (top 0 here).
inline constexpr int STORY_PAGE_COUNT = 6;
inline constexpr int INSTRUCTION_PAGE_COUNT = 5;
inline constexpr int BBS_PAGE_COUNT = 2;
extern const ScreenPage storyPages[STORY_PAGE_COUNT];
extern const ScreenPage instructionPages[INSTRUCTION_PAGE_COUNT];
extern const ScreenPage hintsPage;         // "Starward Hints"
extern const ScreenPage keyDefinitionPage;  // "Key Definition Screen", the fixed picture
extern const ScreenPage duringGamePage;     // "During the game, you can...", fixed place
extern const ScreenPage bbsPages[BBS_PAGE_COUNT];
extern const ScreenPage creditsPage;
// The episode's ordering pages and foreign-order pages, in the order they
// are shown (an episode without foreign orders has none).
extern const std::span<const ScreenPage> orderingPages;
extern const std::span<const ScreenPage> foreignOrderPages;

// Unfolds the page's frame `shift` rows lower than its table says and draws
// its cartoons and lines (also shifted) over it.
void DrawScreenPage(const ScreenPage& page, u16 shift = 0);

// WaitSpinner(x, y) for every key wait of the screens, reporting the wait to
// screenWaitTrace first. Returns the key's make code.
u8 WaitScreenKey(u16 x, u16 y);
// Tests only: when set, each screen's key wait reports its spinner cell here
// just before it begins, on the game thread (null in the game).
extern void (*screenWaitTrace)(u16 x, u16 y);

// Main-menu S: the six story pages, each between fade-out 3 and fade-in 3;
// any key turns the page.
void ShowStory();

// Main-menu I: the five instruction pages drawn over each other. Esc leaves;
// Up or PgUp goes back a page (nothing on the first); any other key goes on,
// and on from the last page clears the screen for ShowHintsAndKeys(3).
void ShowInstructions();

// The hints box, the key definitions (the keys as now configured, by their
// names in keyNames) and the in-game keys box, each over the last and each
// ended by a key. The first two boxes start at row `top` (3 after the
// instructions, 1 from the in-game help menu); the third is always at rows
// 4-14.
void ShowHintsAndKeys(u16 top);

// Main-menu A: the two bulletin-board pages.
void ShowPublisherBBS();

// Main-menu O and the end of the ending: the episode's ordering pages, the
// first after fade-out 3 and a clear screen.
void ShowOrderingInformation();

// Main-menu F, where the episode's menu has it: the pages of the dealers
// abroad, an introduction and one page per country. Does nothing in an
// episode without them.
void ShowForeignOrders();

// The credits box, once after loading: drawn over the current screen, up
// until CREDITS_BOX_TICKS ticks have passed or port 0x60 holds a make code,
// then faded out. The key is neither awaited nor cleared.
void ShowCopyright();

// "Can't find that game to restore!": the chosen slot has no saved game.
// Waits for a key.
void ShowRestoreGameError();

// "Altered file error!!": a saved game failed its check. Waits for a key;
// the caller then ends the program.
void ShowAlteredFileError();

// Program-start values of this module's globals (tests).
void ResetScreensGlobals();

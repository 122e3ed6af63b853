// The information screens and boxes of the front end.
#include "game/frontend/screens.h"

#include "game/engine/draw.h"
#include "game/engine/input.h"
#include "game/engine/scancodes.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"

// Builds the front end's text screens from constant tables and runs the key waits that move
// between them. Each table row becomes a ScreenPage, which DrawScreenPage draws as a frame, then
// cartoons, then text lines; the two error boxes and the key names are drawn directly instead. The
// Show functions add fades and clears around that drawing and then call WaitScreenKey, whose
// result only ShowInstructions looks at. ShowInstructions runs on into ShowHintsAndKeys after its
// last page, so those two share the screen and have to agree on what is cleared. The screens keep
// no state between calls apart from the trace pointer.
void (*screenWaitTrace)(u16, u16) = nullptr;

namespace {

// The make code of PgUp in PC scancode set 1. Keypad 9 has the same code, so it pages back as
// well.
constexpr u8 SCANCODE_PAGE_UP = 0x49;
constexpr const char* PRESS_ANY_KEY = "Press ANY key.";

// clang-format off
constexpr ScreenCartoon STORY_CARTOONS_1[] = {{0, 3, 8}, {2, 3, 20}};
// These rows are absolute: ShowStory draws its pages without a shift, inside a frame that starts
// at row 1 and is 23 rows high.
constexpr ScreenLine STORY_LINES_1[] = {
    {18, 5, "Velto's birthday is"},
    {18, 7, "tomorrow! His mom"},
    {18, 9, "and dad are taking"},
    {18, 11, "him to the one spot"},
    {18, 13, "in the galaxy that"},
    {18, 15, "every kid dreams of"},
    {18, 17, "visiting:"},
    {18, 19, "   Zorbaloo Park!"},
};
// Each entry is a cartoon number followed by its x and y. DrawScreenPage adds its shift to the y
// just as it does for text, so a page moves as a whole.
constexpr ScreenCartoon STORY_CARTOONS_2[] = {{3, 5, 12}, {4, 27, 12}};
constexpr ScreenLine STORY_LINES_2[] = {
    {5, 5, "Halfway to Earth, alarms blare!"},
    {6, 7, "A blazing comet rushes toward"},
    {18, 10, "the ship"},
    {19, 12, "so fast"},
    {12, 15, "there's no time to turn!"},
};
constexpr ScreenCartoon STORY_CARTOONS_3[] = {{5, 4, 7}, {6, 27, 20}};
constexpr ScreenLine STORY_LINES_3[] = {
    {17, 7, "CRASH! The comet hits"},
    {3, 10, "the ship's tail, knocking out the"},
    {3, 13, "engines. Velto's dad grabs the"},
    {3, 15, "controls and steers for an"},
    {3, 17, "uncharted planet for an"},
    {3, 19, "emergency landing."},
};
constexpr ScreenCartoon STORY_CARTOONS_4[] = {{7, 19, 9}, {8, 3, 20}};
constexpr ScreenLine STORY_LINES_4[] = {
    {4, 5, "Safe on the"},
    {4, 7, "ground, Dad"},
    {4, 9, "gets to work"},
    {13, 15, "fixing the ship, while"},
    {13, 17, "Velto wanders off to"},
    {13, 19, "explore the strange land."},
};
constexpr ScreenCartoon STORY_CARTOONS_5[] = {{9, 5, 15}};
constexpr ScreenLine STORY_LINES_5[] = {
    {8, 7, "An hour later, Velto returns,"},
    {19, 11, "but his mom and dad"},
    {19, 13, "are nowhere to be"},
    {19, 15, "found. All he sees"},
    {10, 18, "are big, strange footprints!"},
};
constexpr ScreenCartoon STORY_CARTOONS_6[] = {{10, 23, 19}};
constexpr ScreenLine STORY_LINES_6[] = {
    {4, 5, "Could a hungry alien monster have"},
    {4, 7, "carried them off for its supper?"},
    {4, 9, "Velto has no time to lose. He"},
    {4, 11, "must find his parents and save"},
    {4, 13, "them before they end up on the"},
    {4, 15, "menu! Good luck,"},
    {4, 17, "Velto... you'll"},
    {4, 19, "need it!"},
};

constexpr ScreenLine INSTRUCTION_LINES_1[] = {
    {2, 4, " OBJECT OF GAME:"},
    {2, 6, "Velto must find and rescue his mom"},
    {2, 8, "and dad, who are lost somewhere on"},
    {2, 10, "this strange and dangerous planet."},
    {2, 13, "He is sure they were captured by a"},
    {2, 15, "creature who plans to eat them, so"},
    {2, 17, "every minute counts. Hurry, before"},
    {2, 19, "dinner is served!"},
};
// The literals are split after \xFD because a hex escape in C++ takes every hex digit that
// follows: written as one literal, the digits 011 would become part of the escape instead of
// staying text for DrawTextLine.
constexpr ScreenLine INSTRUCTION_LINES_2[] = {
    {2, 4, "Velto's suction-cup hands let him"},
    {2, 6, "cling to walls and climb up them:"},
    {2, 8, "just jump at a wall and hold on."},
    {2, 11, "Watch out, though! Some surfaces,"},
    {2, 13, "such as ice, are too slippery to"},
    {2, 15, "cling to."},
    {2, 20, "\xFD" "011                                 \xFD" "034"},
};
// The last two lines both start at column 7 of row 20. Lines are drawn in array order, so the \xFE
// line goes on after the \xFD line; swapping them changes which is drawn last.
constexpr ScreenLine INSTRUCTION_LINES_3[] = {
    {2, 4, "Jumping onto attacking creatures"},
    {2, 6, "does Velto no harm. In fact, it is"},
    {2, 8, "his main way to defend himself, so"},
    {2, 10, "pounce on anything that bothers him."},
    {2, 13, "He can also find and throw bombs."},
    {7, 18, "   \xFD" "036"},
    {7, 20, "         \xFD" "024          \xFD" "037"},
    {7, 20, "   \xFE" "118000         \xFE" "057000         \xFE" "024000"},
};
constexpr ScreenLine INSTRUCTION_LINES_4[] = {
    {2, 5, "Press the up and down arrow keys to"},
    {2, 7, "make Velto look up or down. That"},
    {2, 9, "way he can see what lies above and"},
    {2, 11, "below the edge of the screen."},
    {6, 18, "   \xFD" "028                  \xFD" "029"},
    {2, 19, "      Up Key           Down Key"},
};
constexpr ScreenLine INSTRUCTION_LINES_5[] = {
    {2, 5, "In Velto's Starward Journey, what"},
    {2, 7, "all the odd objects do is for you"},
    {2, 9, "to find out. Try them, bump them,"},
    {2, 11, "bomb them, and see what happens!"},
    {2, 13, "Along the way, secret hint globes"},
    {2, 15, "will help you out. Look for them!"},
    {2, 18, "                 \xFE" "125000"},
    {2, 20, "              \xFD" "027   \xFE" "125002"},
};

// Rows from the caller's top row.
constexpr ScreenLine HINT_LINES[] = {
    {2, 3, " * Jump into the paths of bonus"},
    {2, 4, "   objects: they usually lead you"},
    {2, 5, "   the right way."},
    {2, 7, " * There are many secret bonuses."},
    {2, 8, "   For example, bomb 15 of the eye"},
    {2, 9, "   plants. Registered players get"},
    {2, 10, "   the full list of bonuses."},
    {2, 12, " * While clinging to a wall, tap"},
    {2, 13, "   the jump key to let go and"},
    {2, 14, "   fall. Push into the wall again"},
    {2, 15, "   to cling on once more."},
};
// The blanks leave room for the key names that ShowHintsAndKeys draws afterwards, so text and
// names must move together. For example, the first "Walk" is 14 characters into a line at column
// 2, which is column 16, the column where the left key's name goes.
constexpr ScreenLine KEY_DEFINITION_LINES[] = {
    {2, 3, "                     Look"},
    {2, 4, "                      UP"},
    {2, 6, "              Walk            Walk"},
    {2, 7, "  Jump  Drop  LEFT            RIGHT"},
    {2, 8, "   UP   BOMB"},
    {2, 9, "                     \xFD" "028"},
    {2, 10, "                     Look"},
    {2, 11, "                     DOWN"},
    {2, 12, "              \xFD" "001                 \xFD" "023"},
    {2, 13, "  \xFD" "030      \xFD" "037   \xFE" "024000"},
    {2, 16, "                     \xFD" "029"},
};
// Absolute rows, unlike the two tables above: this box is drawn without the caller's top row.
constexpr ScreenLine DURING_GAME_LINES[] = {
    {4, 7, " Press 'P' to PAUSE GAME"},
    {4, 8, " Press 'ESC' or 'Q' to QUIT game"},
    {4, 9, " Press 'S' to toggle SOUND"},
    {4, 10, " Press 'M' to toggle MUSIC"},
    {4, 11, " Press 'F1' to show HELP"},
};

constexpr ScreenLine BBS_LINES_1[] = {
    {5, 3, "      ------------------"},
    {5, 5, "Call our bulletin board for the"},
    {5, 6, "latest news, hints and files of"},
    {5, 7, "our games, and trade messages"},
    {5, 8, "with other players. Calling is"},
    {5, 9, "free except for the phone call."},
    {5, 11, "The board's phone lines:"},
    {5, 13, "(555) 555-0141   2400 baud"},
    {5, 14, "(555) 555-0142   9600 baud"},
    {5, 15, "(555) 555-0143  14400 baud"},
    {5, 17, "Open 24 hours a day."},
    {5, 19, "We hope to hear from you soon!"},
};
constexpr ScreenLine BBS_LINES_2[] = {
    {1, 2, "  ----------------------------------"},
    {1, 4, "Our forum on the Gizmoplex Online"},
    {1, 5, "service holds news of our games,"},
    {1, 6, "hints and tips, files to download,"},
    {1, 7, "and a message board where you can"},
    {1, 8, "talk with our authors and with other"},
    {1, 9, "players from all over."},
    {1, 11, "Already a Gizmoplex member? Use the"},
    {1, 12, "keyword NEBULARK to reach our forum"},
    {1, 13, "from anywhere on the service."},
    {1, 15, "Not a member yet? Call the number"},
    {1, 16, "below and ask for a starter kit."},
    {1, 18, "Toll free: 1-800-555-0199"},
    {1, 19, "Ask for extension 505."},
    {1, 21, "Your first month online is free!"},
};

constexpr ScreenLine CREDITS_LINES[] = {
    {16, 5, "A game by"},
    {8, 7, "     Wendel K Marrow"},
    {19, 9, "and"},
    {8, 11, "\xFD" "027   Anselm T Brookvale\xFD" "004"},
    {8, 13, "      Version 1.20"},
    {11, 15, "Have a stellar trip!"},
};
// clang-format on

bool IsBackKey(u8 key) { return key == SCANCODE_UP || key == SCANCODE_PAGE_UP; }

// The key's name from the one key-name table; a code without a name draws
// nothing (reading past the table would draw whatever follows it).
void DrawKeyName(u16 x, u16 y, u8 code) {
    // RedefineKeyboard applies the same bound before it stores a key, so a code picked there
    // passes this test, though its name may still be empty.
    if (code < KEY_NAME_COUNT) DrawTextLine(x, y, keyNames[code]);
}

}  // namespace

const ScreenPage storyPages[STORY_PAGE_COUNT] = {
    {1, 23, 38, "STORY", PRESS_ANY_KEY, STORY_CARTOONS_1, STORY_LINES_1},
    {1, 23, 38, "STORY", PRESS_ANY_KEY, STORY_CARTOONS_2, STORY_LINES_2},
    {1, 23, 38, "STORY", PRESS_ANY_KEY, STORY_CARTOONS_3, STORY_LINES_3},
    {1, 23, 38, "STORY", PRESS_ANY_KEY, STORY_CARTOONS_4, STORY_LINES_4},
    {1, 23, 38, "STORY", PRESS_ANY_KEY, STORY_CARTOONS_5, STORY_LINES_5},
    {1, 23, 38, "STORY", PRESS_ANY_KEY, STORY_CARTOONS_6, STORY_LINES_6},
};

// All five pages have the same top, rows and columns. ShowInstructions relies on this, since it
// draws one page over another without clearing; a smaller page would leave the edges of the
// previous one on screen.
const ScreenPage instructionPages[INSTRUCTION_PAGE_COUNT] = {
    {0, 24, 38, "Instructions  Page One of Five", "Press PgDn for next.  ESC to Exit.", {}, INSTRUCTION_LINES_1},
    {0, 24, 38, "Instructions  Page Two of Five", "Press PgUp or PgDn.  Esc to Exit.", {}, INSTRUCTION_LINES_2},
    {0, 24, 38, "Instructions  Page Three of Five", "Press PgUp or PgDn.  Esc to Exit.", {}, INSTRUCTION_LINES_3},
    {0, 24, 38, "Instructions  Page Four of Five", "Press PgUp or PgDn.  Esc to Exit.", {}, INSTRUCTION_LINES_4},
    {0, 24, 38, "Instructions  Page Five of Five", "Press PgUp.  Esc to Exit.", {}, INSTRUCTION_LINES_5},
};

// The top is 0 because the caller's row is added as the shift. The key definition page has the
// same size, so it covers this one without a clear.
const ScreenPage hintsPage = {0, 18, 38, "Starward Hints", PRESS_ANY_KEY, {}, HINT_LINES};
const ScreenPage keyDefinitionPage = {0, 18, 38, "Key Definition Screen", "", {}, KEY_DEFINITION_LINES};
const ScreenPage duringGamePage = {4, 11, 34, "During the game, you can...", PRESS_ANY_KEY, {}, DURING_GAME_LINES};

const ScreenPage bbsPages[BBS_PAGE_COUNT] = {
    {1, 22, 38, "The Nebulark Board", PRESS_ANY_KEY, {}, BBS_LINES_1},
    {0, 25, 40, "Nebulark Forum on Gizmoplex Online", PRESS_ANY_KEY, {}, BBS_LINES_2},
};

const ScreenPage creditsPage = {4, 13, 26, "", "", {}, CREDITS_LINES};

// The shift moves the frame, cartoons and text down together and leaves the columns alone:
// hintsPage with shift 3 has its frame at row 3 and its first line at row 3 + 3 = 6. The frame
// must come first, as the rest is drawn inside it. A page with no cartoons just skips that loop.
void DrawScreenPage(const ScreenPage& page, u16 shift) {
    UnfoldTextFrame(static_cast<u16>(page.top + shift), page.rows, page.cols, page.title, page.bottom);
    for (const ScreenCartoon& c : page.cartoons) DrawCartoon(c.number, c.x, static_cast<u16>(c.y + shift));
    for (const ScreenLine& line : page.lines) DrawTextLine(line.x, static_cast<u16>(line.y + shift), line.text);
}

// The calls here put the spinner on row top + rows - 2 of the frame, so a page that changes height
// needs a new spinner row too: a story page has 1 + 23 - 2 = 22, the during-game box 4 + 11 - 2 =
// 13.
u8 WaitScreenKey(u16 x, u16 y) {
    // The trace only reports the cell; the key wait still follows. The hint boxes' traces differ
    // in that they replace the whole call.
    if (screenWaitTrace != nullptr) screenWaitTrace(x, y);
    return WaitSpinner(x, y);
}

// The key is ignored, so ESC moves to the next page like any other key and does not leave the
// story.
void ShowStory() {
    for (const ScreenPage& page : storyPages) {
        // Clearing and drawing come between the fades, so the page is built while the screen is
        // faded out.
        FadeOutCustom(3);
        ClearScreen();
        DrawScreenPage(page);
        FadeInCustom(3);
        WaitScreenKey(37, 22);
    }
}

// ESC leaves, Up and PgUp go back, and any other key goes forward, not just the PgDn named in the
// frame.
void ShowInstructions() {
    FadeOutCustom(3);
    ClearScreen();
    int page = 0;
    for (;;) {
        // Each page's frame covers the one before: no clear between pages.
        FadeOutCustom(1);
        DrawScreenPage(instructionPages[page]);
        FadeInCustom(1);
        // Page 0 has no page before it, so a back key there only repeats the wait. This keeps the
        // decrement below from reaching -1 and indexing in front of the table.
        u8 key;
        do {
            key = WaitScreenKey(37, 22);
        } while (page == 0 && IsBackKey(key));
        if (key == SCANCODE_ESC) return;
        if (IsBackKey(key)) {
            --page;
        } else if (page == INSTRUCTION_PAGE_COUNT - 1) {
            // The hints frame covers only rows 3 to 20, while an instruction page covers rows 0 to
            // 23, so without this clear parts of the last page would remain around it.
            ClearScreen();
            ShowHintsAndKeys(3);
            return;
        } else {
            ++page;
        }
    }
}

// Waits for three keys, one per box, and no key skips the rest, ESC included. It neither fades nor
// clears, so the caller must have prepared the screen.
void ShowHintsAndKeys(u16 top) {
    DrawScreenPage(hintsPage, top);
    WaitScreenKey(37, static_cast<u16>(top + 16));

    DrawScreenPage(keyDefinitionPage, top);
    // The names come from the current scancode variables, so redefined keys show up here. They go
    // on after the page, whose frame and text would otherwise be drawn over them.
    DrawKeyName(26, static_cast<u16>(top + 6), scancodeNorth);
    DrawKeyName(26, static_cast<u16>(top + 13), scancodeSouth);
    DrawKeyName(16, static_cast<u16>(top + 13), scancodeWest);
    DrawKeyName(32, static_cast<u16>(top + 13), scancodeEast);
    DrawKeyName(4, static_cast<u16>(top + 14), scancodeJump);
    DrawKeyName(10, static_cast<u16>(top + 14), scancodeBomb);
    WaitScreenKey(37, static_cast<u16>(top + 16));

    // No shift here: the box stays at rows 4 to 14 whatever the top row. With a top of 3 it lies
    // within the key definition page's rows 3 to 20.
    DrawScreenPage(duringGamePage);
    WaitScreenKey(35, 13);
}

void ShowPublisherBBS() {
    FadeOutCustom(3);
    ClearScreen();
    DrawScreenPage(bbsPages[0]);
    FadeInCustom(3);
    WaitScreenKey(37, 21);

    FadeOutCustom(3);
    ClearScreen();
    DrawScreenPage(bbsPages[1]);
    FadeInCustom(3);
    WaitScreenKey(38, 23);
}

void ShowCopyright() {
    // Kept: no fade before the box, and the key that ends it is left for the
    // title to see.
    DrawScreenPage(creditsPage);
    // The loop measures its time from this reset; an old count could already be at the limit and
    // end the box at once.
    gameTickCount = 0;
    // Port 0x60 holds the keyboard's last scancode, and bit 7 is set on a release. Releasing Enter
    // (0x9C) therefore keeps the box up, while pressing it (0x1C) ends the wait before the tick
    // limit.
    cpu_wait_begin("ShowCopyright");
    while (gameTickCount < CREDITS_BOX_TICKS && (inportb(0x60) & 0x80) != 0) cpu_halt("ShowCopyright");
    FadeOut();
}

void ShowRestoreGameError() {
    UnfoldTextFrame(5, 4, 20, "", "");
    DrawTextLine(13, 6, "Can't find that");
    DrawTextLine(12, 7, "game to restore! ");
    WaitScreenKey(28, 7);
}

// Only shows the message and returns after a key; ending the game is left to the caller.
void ShowAlteredFileError() {
    UnfoldTextFrame(2, 4, 28, "", "");
    DrawTextLine(10, 3, "Altered file error!!");
    DrawTextLine(12, 4, "Now exiting game!");
    WaitScreenKey(32, 4);
}

void ResetScreensGlobals() { screenWaitTrace = nullptr; }

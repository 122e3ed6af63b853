// Episode one's hint globes and episode-end markers read back from the
// screen: the nineteen hint boxes with their own sizes, pictures and
// spinners, typed with the typewriter sound; numbers past the table (or
// negative) show nothing but still pause; the two cliffhanger boxes, and
// the episode's end, which shows no box. Every way out leaves drawing on
// the hidden page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frontend/hints.h"
#include "tests/game/hints_fixture.h"

namespace {

using namespace hints_fixture;

// One hint's expected box and output. The box's top row is 2 in each case, so only the left column
// and the size are stored. The spinner sits one cell in from the bottom right corner, at (left +
// cols - 2, 2 + rows - 2): hint 0 gives 6 + 28 - 2 = 32 and 2 + 11 - 2 = 11. Change the size and
// the spinner cell together.
struct GlobeCase {
    i16 hint;
    int left, cols, rows;
    int spinnerX, spinnerY;
    std::vector<Cell> typed;  // the hint's lines, each typed
    std::vector<Cell> fixed;  // the hurry line
    std::vector<Drawn> pictures;
};

// Belongs in `fixed`, not `typed`, so it adds nothing to the expected sounds or pauses. Its row is
// the one above the spinner's.
Cell Hurry(int y) { return {7, y, " Press SPACE to hurry or"}; }

// Entries stand in hint order from 0, so an index is also the hint number; the hurry test relies
// on this when it takes entry 18.
const std::vector<GlobeCase>& GlobeCases() {
    static const std::vector<GlobeCase> cases = {
        {0, 6, 28, 11, 32, 11,
         {{7, 5, " These hint globes will"}, {7, 6, " help you along your"}, {7, 7, " journey.  Press the up"},
          {7, 8, " key to reread them."}},
         {Hurry(10)}, {}},
        {1, 6, 28, 9, 32, 9, {{7, 5, " Bump head into switch"}, {7, 6, " above!"}}, {Hurry(8)}, {}},
        {2, 6, 28, 9, 32, 9, {{7, 5, " The ice in this cave is"}, {7, 6, " very, very slippery."}}, {Hurry(8)}, {}},
        {3, 6, 28, 9, 32, 9, {{7, 5, " Use this shield for"}, {7, 6, " temporary invincibility."}}, {Hurry(8)}, {}},
        {4, 6, 28, 9, 32, 9, {{7, 5, " You found a secret"}, {7, 6, " area!!!  Good job!"}}, {Hurry(8)}, {}},
        {5, 6, 28, 9, 32, 9, {{7, 5, " In high places look up"}, {7, 6, " to find bonus objects."}}, {Hurry(8)}, {}},
        {6, 6, 28, 9, 32, 9, {{7, 5, "      Out of Order..."}}, {Hurry(8)}, {}},
        {7, 6, 28, 9, 32, 9, {{7, 5, " This might be a good"}, {7, 6, " time to save your game!"}}, {Hurry(8)}, {}},
        {8, 6, 28, 9, 32, 9, {{7, 5, " Press your up key to"}, {7, 6, " use the transporter."}}, {Hurry(8)}, {}},
        {9, 6, 28, 9, 32, 9, {{7, 5, "  (1) FOR..."}}, {Hurry(8)}, {}},
        {10, 6, 28, 9, 32, 9, {{7, 5, "  (2) EXTRA..."}}, {Hurry(8)}, {}},
        {11, 6, 28, 9, 32, 9, {{7, 5, "  (3) POINTS,..."}}, {Hurry(8)}, {}},
        {12, 6, 28, 9, 32, 9, {{7, 5, "  (4) DESTROY..."}}, {Hurry(8)}, {}},
        {13, 6, 28, 9, 32, 9, {{7, 5, "  (5) HINT..."}}, {Hurry(8)}, {}},
        {14, 6, 28, 9, 32, 9, {{7, 5, "  (6) GLOBES!!!"}}, {Hurry(8)}, {}},
        {15, 6, 28, 11, 32, 11,
         {{7, 5, "  The Clam Plants won't"}, {7, 6, "  hurt you if their"}, {7, 7, "  mouths are closed."}},
         {Hurry(10)}, {{false, 83, 0, 29, 8}}},
        {16, 6, 28, 10, 32, 10, {{7, 5, "  Collect the STARS to"}, {7, 6, "  advance to BONUS"}, {7, 7, "  STAGES."}},
         {Hurry(9)}, {{false, 1, 2, 30, 7}}},
        {17, 6, 28, 10, 32, 10,
         {{7, 5, "  Some creatures require"}, {7, 6, "  more than one pounce"}, {7, 7, "  to defeat!"}},
         {Hurry(9)}, {}},
        // Two columns wider, one further left, with its own hurry line.
        {18, 5, 30, 9, 33, 9, {{6, 5, " Velto can climb wall's"}, {6, 6, " with his suction hands."}},
         {{6, 8, "  Press SPACE to hurry or"}}, {{true, 0, 32, 31, 8}}},
    };
    return cases;
}

// The title and the exit line keep their columns, 13 and 9, even for the wider box of hint 18. The
// exit line shares the spinner's row: with 9 rows it is 2 + 9 - 2 = 9.
std::vector<Cell> GlobeCells(const GlobeCase& c) {
    std::vector<Cell> cells = {{13, 3, "STARWARD HINT!"}, {9, 2 + c.rows - 2, "Press any key to exit."}};
    cells.insert(cells.end(), c.fixed.begin(), c.fixed.end());
    cells.insert(cells.end(), c.typed.begin(), c.typed.end());
    return cells;
}

// The typewriter's sounds (one per character but blanks) and its pauses
// (three of three ticks per character) for the typed lines.
void TypedCost(const std::vector<Cell>& typed, size_t& sounds, size_t& characters) {
    // Both results are reset here, so callers may pass in old values, and an empty list gives 0
    // and 0. For example "  (1) FOR..." has 12 characters, 3 of them blank: 9 sounds, and 36
    // pauses once the callers multiply by 3.
    sounds = characters = 0;
    for (const Cell& c : typed) {
        characters += c.text.size();
        for (char ch : c.text) sounds += ch != ' ';
    }
}

class HintsE1Test : public HintsTest {
protected:
    // Leaves page 1 selected for drawing, so callers choose their draw page again afterwards.
    void ClearBothPages() {
        for (int page : {0, 1}) {
            SelectDrawPage(static_cast<u16>(page));
            ClearScreen();
        }
    }
};

// ---- The hint globes -----------------------------------------------------------

TEST_F(HintsE1Test, EveryHintGlobeBoxIsTypedInItsOwnFrame) {
    InterruptPump pump(8, 0);
    for (const GlobeCase& c : GlobeCases()) {
        SCOPED_TRACE(c.hint);
        waits_.clear();
        sounds_.clear();
        drawn_.clear();
        ClearBothPages();
        // Even hints use page 0 and odd ones page 1, so a box drawn on a fixed page would fail
        // half of the cases.
        activePage = static_cast<u16>(c.hint & 1);  // drawn on the page shown, whichever it is
        // Drawing starts on the hidden page; the check of draw_page_number after the call shows
        // that the box went back to it.
        SelectDrawPage(static_cast<u16>(1 - activePage));
        {
            // The keys must be set up before the call, because the box returns only after a key.
            // The step names the page and cell where the spinner is expected.
            SpinnerKeys keys({{activePage, c.spinnerX, c.spinnerY, SCANCODE_ENTER}});
            ShowHintGlobeMessage(c.hint);
            EXPECT_EQ(keys.SpinnersSeen(), 1) << "no spinner at (" << c.spinnerX << ", " << c.spinnerY << ")";
        }
        // The whole page is compared, so a stray character outside the frame fails as well as a
        // wrong line inside it.
        EXPECT_EQ(Page(activePage), Expected(blank_, c.left, 2, c.cols, c.rows, GlobeCells(c)));
        EXPECT_EQ(Page(1 - activePage), blank_);
        EXPECT_EQ(draw_page_number, 1 - activePage);
        EXPECT_EQ(drawn_, c.pictures);
        size_t typedSounds = 0, typedCharacters = 0;
        TypedCost(c.typed, typedSounds, typedCharacters);
        EXPECT_EQ(sounds_, std::vector<u16>(typedSounds, SOUND_TYPEWRITER));
        // One pause of 30 comes before the typing, then three pauses of 3 for each character,
        // blanks included.
        std::vector<u16> expected = {30};
        expected.insert(expected.end(), typedCharacters * 3, 3);
        EXPECT_EQ(LongWaits(), expected);
    }
}

TEST_F(HintsE1Test, SpaceHeldHurriesTheTypingSilently) {
    InterruptPump pump(8, 0);
    const GlobeCase& c = GlobeCases()[18];
    // The key is down before the box opens, so the typing is hurried from its first character. The
    // box still needs its own ENTER to close.
    isKeyDown[SCANCODE_SPACE] = 1;
    lastScancode = SCANCODE_SPACE;
    {
        SpinnerKeys keys({{0, c.spinnerX, c.spinnerY, SCANCODE_ENTER}});
        ShowHintGlobeMessage(c.hint);
        EXPECT_EQ(keys.SpinnersSeen(), 1);
    }
    EXPECT_EQ(Page(0), Expected(blank_, c.left, 2, c.cols, c.rows, GlobeCells(c)));
    // The opening pause stays while the pauses per character vanish. The braces make a list of one
    // element, 30, not thirty elements.
    EXPECT_EQ(LongWaits(), std::vector<u16>{30});
    EXPECT_TRUE(sounds_.empty());
}

TEST_F(HintsE1Test, NumbersWithoutATextDrawNothingButStillPause) {
    InterruptPump pump(8, 0);
    // 19 is the first number past the table, whose last is 18; the others reach both ends of the
    // signed 16-bit range.
    for (i16 hint : {i16{19}, i16{20}, i16{255}, i16{32767}, i16{-1}, i16{-19}, i16{-32768}}) {
        SCOPED_TRACE(hint);
        // Only the waits are cleared per number. Pages, sounds and pictures must stay empty
        // through the whole loop, so output from one number also fails those after it.
        waits_.clear();
        activePage = static_cast<u16>(hint & 1);
        SelectDrawPage(static_cast<u16>(1 - activePage));
        // No key is typed: a box that waited for one would never return.
        ShowHintGlobeMessage(hint);
        EXPECT_EQ(HintGlobeMessage(hint), nullptr);
        EXPECT_EQ(Page(0), blank_);
        EXPECT_EQ(Page(1), blank_);
        EXPECT_EQ(waits_, std::vector<u16>{30});
        EXPECT_EQ(draw_page_number, 1 - activePage);
        EXPECT_TRUE(sounds_.empty());
        EXPECT_TRUE(drawn_.empty());
    }
}

// ---- The episode-end markers ---------------------------------------------------

TEST_F(HintsE1Test, CliffhangersShowTheirBoxesAndTheLastMarkerEndsTheEpisode) {
    struct Case {
        u16 type;
        std::vector<Cell> typed;  // empty: no box
        u16 winGame;
    };
    // 163 and 167 are the neighbours just outside the three markers, and 0 and 0xFFFF the ends of
    // the u16 range. 166 has no box but sets winGame.
    const Case cases[] = {
        {164, {{7, 4, " What's happening?  Is "}, {7, 5, " Velto falling to his "}, {7, 6, " doom?"}}, 0},
        {165, {{7, 4, " Is there no end to this "}, {7, 5, " pit?  And what danger "}, {7, 6, " awaits below?! "}}, 0},
        {166, {}, 1},
        {163, {}, 0},
        {167, {}, 0},
        {0, {}, 0},
        {0xFFFF, {}, 0},
    };
    InterruptPump pump(8, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        waits_.clear();
        sounds_.clear();
        // Type 166 sets this to 1, and the types after it expect 0.
        winGame = 0;
        ClearBothPages();
        activePage = static_cast<u16>(c.type & 1);
        SelectDrawPage(static_cast<u16>(1 - activePage));
        const bool box = !c.typed.empty();
        {
            // Without a box no key is prepared, so a call that waited for one would hang here.
            SpinnerKeys keys(box ? std::vector<SpinnerKeys::Step>{{activePage, 32, 8, SCANCODE_ENTER}}
                                 : std::vector<SpinnerKeys::Step>{});
            ShowE1CliffhangerMessage(c.type);
            EXPECT_EQ(keys.SpinnersSeen(), box ? 1 : 0);
        }
        EXPECT_EQ(CliffhangerMessage(c.type) != nullptr, box);
        std::vector<std::string> expected = blank_;
        if (box) {
            std::vector<Cell> cells = {{9, 8, "Press any key to exit."}};
            cells.insert(cells.end(), c.typed.begin(), c.typed.end());
            // This box has no hurry line. Its spinner follows the globes' rule: 6 + 28 - 2 = 32
            // and 2 + 8 - 2 = 8.
            expected = Expected(blank_, 6, 2, 28, 8, cells);
        }
        EXPECT_EQ(Page(activePage), expected);
        EXPECT_EQ(Page(1 - activePage), blank_);
        EXPECT_EQ(winGame, c.winGame);
        // Back on the hidden page, the end of the episode included.
        EXPECT_EQ(draw_page_number, 1 - activePage);
        size_t typedSounds = 0, typedCharacters = 0;
        TypedCost(c.typed, typedSounds, typedCharacters);
        EXPECT_EQ(sounds_, std::vector<u16>(typedSounds, SOUND_TYPEWRITER));
        // Unlike a hint globe, a cliffhanger has no opening pause of 30.
        EXPECT_EQ(LongWaits(), std::vector<u16>(typedCharacters * 3, 3));
        if (!box) {
            // Stricter than the check above: without a box there may be no wait of any length.
            EXPECT_TRUE(waits_.empty());
        }
    }
}

}  // namespace

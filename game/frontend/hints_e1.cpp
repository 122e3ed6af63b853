// The hint globes' texts and boxes of episode one, and its episode-end
// messages: two cliffhanger boxes and the end of the episode.
#include "game/engine/level.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/text_ui.h"
#include "game/frontend/hints.h"

namespace {

constexpr u16 HINT_GLOBE_COUNT = 19;
constexpr u16 HINT_GLOBE_LINES = 5;  // the hurry line, up to four lines of the hint, a picture

#define TYPED "\xFC" "003"
constexpr const char* HURRY = " Press SPACE to hurry or";

// Each box's lines: the hurry line one row above the bottom text, the hint
// typed from row 5 on, then its picture. The counts are below.
constexpr ScreenLine hintGlobeLines[HINT_GLOBE_COUNT][HINT_GLOBE_LINES] = {
    {{7, 10, HURRY},
     {7, 5, TYPED " These hint globes will"},
     {7, 6, TYPED " help you along your"},
     {7, 7, TYPED " journey.  Press the up"},
     {7, 8, TYPED " key to reread them."}},
    {{7, 8, HURRY}, {7, 5, TYPED " Bump head into switch"}, {7, 6, TYPED " above!"}},
    {{7, 8, HURRY}, {7, 5, TYPED " The ice in this cave is"}, {7, 6, TYPED " very, very slippery."}},
    {{7, 8, HURRY}, {7, 5, TYPED " Use this shield for"}, {7, 6, TYPED " temporary invincibility."}},
    {{7, 8, HURRY}, {7, 5, TYPED " You found a secret"}, {7, 6, TYPED " area!!!  Good job!"}},
    {{7, 8, HURRY}, {7, 5, TYPED " In high places look up"}, {7, 6, TYPED " to find bonus objects."}},
    {{7, 8, HURRY}, {7, 5, TYPED "      Out of Order..."}},
    {{7, 8, HURRY}, {7, 5, TYPED " This might be a good"}, {7, 6, TYPED " time to save your game!"}},
    {{7, 8, HURRY}, {7, 5, TYPED " Press your up key to"}, {7, 6, TYPED " use the transporter."}},
    {{7, 8, HURRY}, {7, 5, TYPED "  (1) FOR..."}},
    {{7, 8, HURRY}, {7, 5, TYPED "  (2) EXTRA..."}},
    {{7, 8, HURRY}, {7, 5, TYPED "  (3) POINTS,..."}},
    {{7, 8, HURRY}, {7, 5, TYPED "  (4) DESTROY..."}},
    {{7, 8, HURRY}, {7, 5, TYPED "  (5) HINT..."}},
    {{7, 8, HURRY}, {7, 5, TYPED "  (6) GLOBES!!!"}},
    {{7, 10, HURRY},
     {7, 5, TYPED "  The Clam Plants won't"},
     {7, 6, TYPED "  hurt you if their"},
     {7, 7, TYPED "  mouths are closed."},
     {29, 8, "\xFE" "083000"}},
    {{7, 9, HURRY},
     {7, 5, TYPED "  Collect the STARS to"},
     {7, 6, TYPED "  advance to BONUS"},
     {7, 7, TYPED "  STAGES."},
     {30, 7, "\xFE" "001002"}},
    {{7, 9, HURRY},
     {7, 5, TYPED "  Some creatures require"},
     {7, 6, TYPED "  more than one pounce"},
     {7, 7, TYPED "  to defeat!"}},
    // Wider by two columns, one column further left.
    {{6, 8, "  Press SPACE to hurry or"},
     {6, 5, TYPED " Velto can climb wall's"},
     {6, 6, TYPED " with his suction hands."},
     {31, 8, "\xFD" "032"}},
};

struct GlobeShape {
    u16 rows, cols, lineCount, spinnerX, spinnerY;
};
constexpr GlobeShape globeShapes[HINT_GLOBE_COUNT] = {
    {11, 28, 5, 32, 11}, {9, 28, 3, 32, 9}, {9, 28, 3, 32, 9}, {9, 28, 3, 32, 9}, {9, 28, 3, 32, 9},
    {9, 28, 3, 32, 9},   {9, 28, 2, 32, 9}, {9, 28, 3, 32, 9}, {9, 28, 3, 32, 9}, {9, 28, 2, 32, 9},
    {9, 28, 2, 32, 9},   {9, 28, 2, 32, 9}, {9, 28, 2, 32, 9}, {9, 28, 2, 32, 9}, {9, 28, 2, 32, 9},
    {11, 28, 5, 32, 11}, {10, 28, 5, 32, 10}, {10, 28, 4, 32, 10}, {9, 30, 4, 33, 9},
};

constexpr HintMessage MakeHintGlobe(u16 hint) {
    const GlobeShape& s = globeShapes[hint];
    return {{2, s.rows, s.cols, "STARWARD HINT!", "Press any key to exit.", {}, {hintGlobeLines[hint], s.lineCount}},
            s.spinnerX,
            s.spinnerY};
}

constexpr HintMessage hintGlobes[HINT_GLOBE_COUNT] = {
    MakeHintGlobe(0),  MakeHintGlobe(1),  MakeHintGlobe(2),  MakeHintGlobe(3),  MakeHintGlobe(4),
    MakeHintGlobe(5),  MakeHintGlobe(6),  MakeHintGlobe(7),  MakeHintGlobe(8),  MakeHintGlobe(9),
    MakeHintGlobe(10), MakeHintGlobe(11), MakeHintGlobe(12), MakeHintGlobe(13), MakeHintGlobe(14),
    MakeHintGlobe(15), MakeHintGlobe(16), MakeHintGlobe(17), MakeHintGlobe(18),
};

// The episode-end markers: two cliffhangers on the way down, then the end.
constexpr u16 CLIFFHANGER_FIRST = 164;
constexpr u16 CLIFFHANGER_COUNT = 2;
constexpr u16 END_MARKER = 166;

constexpr ScreenLine cliffhangerLines[CLIFFHANGER_COUNT][3] = {
    {{7, 4, TYPED " What's happening?  Is "}, {7, 5, TYPED " Velto falling to his "}, {7, 6, TYPED " doom?"}},
    {{7, 4, TYPED " Is there no end to this "}, {7, 5, TYPED " pit?  And what danger "}, {7, 6, TYPED " awaits below?! "}},
};

constexpr HintMessage cliffhangers[CLIFFHANGER_COUNT] = {
    {{2, 8, 28, nullptr, "Press any key to exit.", {}, cliffhangerLines[0]}, 32, 8},
    {{2, 8, 28, nullptr, "Press any key to exit.", {}, cliffhangerLines[1]}, 32, 8},
};

#undef TYPED

}  // namespace

const HintMessage* HintGlobeMessage(i16 message) {
    // The number comes from the map: past the table there is no box.
    return message >= 0 && message < HINT_GLOBE_COUNT ? &hintGlobes[message] : nullptr;
}

const HintMessage* CliffhangerMessage(u16 message) {
    const u16 index = static_cast<u16>(message - CLIFFHANGER_FIRST);
    return index < CLIFFHANGER_COUNT ? &cliffhangers[index] : nullptr;
}

void ShowE1CliffhangerMessage(u16 message) {
    if (showE1CliffhangerMessageTrace != nullptr) return showE1CliffhangerMessageTrace(message);
    SelectDrawPage(activePage);
    if (message == END_MARKER) {
        winGame = 1;
    } else if (const HintMessage* shown = CliffhangerMessage(message)) {
        DrawScreenPage(shown->box);
        WaitSpinner(shown->spinnerX, shown->spinnerY);
    }
    // Every way out, the episode's end included, goes back to the hidden
    // page: left on the shown one, the frame loop would draw where it is seen.
    SelectDrawPage(static_cast<u16>(1 - activePage));
}

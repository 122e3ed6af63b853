// The hint globes' texts and boxes of episode three, and its lack of an
// episode-end message.
#include "game/engine/lowlevel_ega.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"
#include "game/frontend/hints.h"

namespace {

constexpr u16 HINT_GLOBE_PAUSE_TICKS = 30;
constexpr u16 HINT_GLOBE_COUNT = 6;
constexpr u16 HINT_GLOBE_LINES = 3;  // the hurry line, then up to two of the hint

// Each hint's lines after the hurry line; the typewriter escape types them.
constexpr HintLine hintGlobeLines[HINT_GLOBE_COUNT + 1][HINT_GLOBE_LINES] = {
    {{7, 8, " Press SPACE to hurry or"},
     {7, 5, "\xFC" "003 Did you find the"},
     {7, 6, "\xFC" "003 hamburger in this level?"}},
    {{7, 8, " Press SPACE to hurry or"},
     {7, 5, "\xFC" "003 This hint globe being"},
     {7, 6, "\xFC" "003 upgraded to a 80986."}},
    {{7, 8, " Press SPACE to hurry or"},
     {7, 5, "\xFC" "003 WARNING:  Robots shoot"},
     {7, 6, "\xFC" "003 when the lights are on!"}},
    {{7, 8, " Press SPACE to hurry or"},
     {7, 5, "\xFC" "003 There is a hidden scooter"},
     {7, 6, "\xFC" "003 in this level."}},
    {{7, 8, " Press SPACE to hurry or"},
     {7, 5, "\xFC" "003 Did you find the"},
     {7, 6, "\xFC" "003 hamburger in level 8!"}},
    {{7, 8, " Press SPACE to hurry or"},
     {7, 5, "\xFC" "003   Out of order...!"}},
    // Any other number: the box and the hurry line alone.
    {{7, 8, " Press SPACE to hurry or"}},
};

constexpr u16 hintGlobeLineCount(u16 hint) { return hint < 5 ? 3 : hint == 5 ? 2 : 1; }

constexpr HintBox MakeHintGlobeBox(u16 hint) {
    return {2, 9, 28, "STARWARD HINT!", "Press any key to exit.", hintGlobeLines[hint], hintGlobeLineCount(hint)};
}

constexpr HintBox hintGlobeBoxes[HINT_GLOBE_COUNT + 1] = {
    MakeHintGlobeBox(0), MakeHintGlobeBox(1), MakeHintGlobeBox(2), MakeHintGlobeBox(3),
    MakeHintGlobeBox(4), MakeHintGlobeBox(5), MakeHintGlobeBox(6),
};

}  // namespace

const HintBox& HintGlobeBox(i16 message) {
    return hintGlobeBoxes[message >= 0 && message < HINT_GLOBE_COUNT ? message : HINT_GLOBE_COUNT];
}

void ShowHintGlobeMessage(i16 message) {
    if (showHintGlobeMessageTrace != nullptr) return showHintGlobeMessageTrace(message);
    SelectDrawPage(activePage);
    WaitHard(HINT_GLOBE_PAUSE_TICKS);
    DrawHintBox(HintGlobeBox(message));
    WaitSpinner(32, 9);
    SelectDrawPage(static_cast<u16>(1 - activePage));
}

void ShowE1CliffhangerMessage(u16 message) {
    if (showE1CliffhangerMessageTrace != nullptr) return showE1CliffhangerMessageTrace(message);
}

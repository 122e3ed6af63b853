// The hint globes' texts and boxes of episode three, and its lack of an
// episode-end message.
#include "game/frontend/hints.h"

namespace {

constexpr u16 HINT_GLOBE_COUNT = 6;
constexpr u16 HINT_GLOBE_LINES = 3;  // the hurry line, then up to two of the hint

// Each hint's lines after the hurry line; the typewriter escape types them.
constexpr ScreenLine hintGlobeLines[HINT_GLOBE_COUNT + 1][HINT_GLOBE_LINES] = {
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

constexpr HintMessage MakeHintGlobe(u16 hint) {
    return {{2, 9, 28, "STARWARD HINT!", "Press any key to exit.", {},
             {hintGlobeLines[hint], hintGlobeLineCount(hint)}},
            32,
            9};
}

constexpr HintMessage hintGlobes[HINT_GLOBE_COUNT + 1] = {
    MakeHintGlobe(0), MakeHintGlobe(1), MakeHintGlobe(2), MakeHintGlobe(3),
    MakeHintGlobe(4), MakeHintGlobe(5), MakeHintGlobe(6),
};

}  // namespace

const HintMessage* HintGlobeMessage(i16 message) {
    return &hintGlobes[message >= 0 && message < HINT_GLOBE_COUNT ? message : HINT_GLOBE_COUNT];
}

const HintMessage* CliffhangerMessage(u16) { return nullptr; }

void ShowE1CliffhangerMessage(u16 message) {
    if (showE1CliffhangerMessageTrace != nullptr) return showE1CliffhangerMessageTrace(message);
}

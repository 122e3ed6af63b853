// The reminders, the level box and the hint globe's pause and key wait; the
// hint globes' texts and the episode-end messages are the episode's
// (hints_e1.cpp, hints_e3.cpp).
#include "game/frontend/hints.h"

#include "game/engine/input.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"

void (*showHintGlobeMessageTrace)(i16) = nullptr;
void (*showE1CliffhangerMessageTrace)(u16) = nullptr;
void (*showBombHintTrace)() = nullptr;
void (*showHealthHintTrace)() = nullptr;
void (*showPounceHintTrace)() = nullptr;
void (*showLevelIntroTrace)(u16) = nullptr;

namespace {

constexpr u16 SOUND_HINT_BOX = 30;
constexpr u16 SOUND_LEVEL_INTRO = 64;
constexpr u16 REMINDER_PAUSE_TICKS = 60;
constexpr u16 LEVEL_INTRO_PAUSE_TICKS = 20;
constexpr u16 HINT_GLOBE_PAUSE_TICKS = 30;

constexpr ScreenLine bombLines[] = {
    {8, 3, "You haven't found any"},
    {8, 4, "bombs to use yet!     \xFE"
           "056000"},
};
constexpr ScreenLine healthLines[] = {
    {10, 3, " Power Up modules"},
    {10, 4, " increase Velto's"},
    {10, 5, " health.         \xFE"
            "028002"},
};
constexpr ScreenLine pounceLines[] = {
    {11, 3, "REMINDER:  Jump on"},
    {10, 4, " top of creatures to"},
    {11, 5, "defend yourself.  "},
};
constexpr ScreenLine pounceShownLines[] = {
    {16, 9, "   \xFD"
            "036"},
    {16, 11, "   \xFE"
             "118000"},
};
// Kept: the line starts on the frame's left edge, its first blank over it.
constexpr ScreenLine levelIntroLines[] = {
    {8, 8, "\xFC"
           "003  Now entering level"},
};

enum ReminderBox { BOMB_BOX, HEALTH_BOX, POUNCE_BOX, POUNCE_SHOWN_BOX, LEVEL_INTRO_BOX, REMINDER_BOX_COUNT };

constexpr ScreenPage reminderBoxes[REMINDER_BOX_COUNT] = {
    {2, 4, 28, nullptr, nullptr, {}, bombLines},
    {2, 5, 22, nullptr, nullptr, {}, healthLines},
    {2, 5, 22, nullptr, nullptr, {}, pounceLines},
    {2, 13, 20, "Like this...", "Press ANY key.", {}, pounceShownLines},
    {7, 3, 24, nullptr, nullptr, {}, levelIntroLines},
};

// The level number of each map index; 0 for the bonus maps, which get no box.
constexpr u16 LEVEL_NUMBER_COUNT = 18;
constexpr u16 levelNumbers[LEVEL_NUMBER_COUNT] = {1, 2, 0, 0, 3, 4, 0, 0, 5, 6, 0, 0, 7, 8, 0, 0, 9, 10};

// The box, its pause (a key pressed during it does not close the box) and
// the key wait with the spinner at (x, y).
void ShowReminder(const ScreenPage& box, u16 spinnerX, u16 spinnerY) {
    DrawScreenPage(box);
    WaitHard(REMINDER_PAUSE_TICKS);
    WaitSpinner(spinnerX, spinnerY);
}

void DrawOnHiddenPage() { SelectDrawPage(static_cast<u16>(1 - activePage)); }

}  // namespace

const ScreenPage* ReminderBoxes(u16& count) {
    count = REMINDER_BOX_COUNT;
    return reminderBoxes;
}

void ShowHintGlobeMessage(i16 message) {
    if (showHintGlobeMessageTrace != nullptr) return showHintGlobeMessageTrace(message);
    SelectDrawPage(activePage);
    WaitHard(HINT_GLOBE_PAUSE_TICKS);
    if (const HintMessage* shown = HintGlobeMessage(message)) {
        DrawScreenPage(shown->box);
        WaitSpinner(shown->spinnerX, shown->spinnerY);
    }
    DrawOnHiddenPage();
}

void ShowBombHint() {
    if (showBombHintTrace != nullptr) return showBombHintTrace();
    if (demoState != DEMO_STATE_NONE) return;
    SelectDrawPage(activePage);
    StartSound(SOUND_HINT_BOX);
    ShowReminder(reminderBoxes[BOMB_BOX], 32, 4);
    DrawOnHiddenPage();
}

void ShowHealthHint() {
    if (showHealthHintTrace != nullptr) return showHealthHintTrace();
    if (demoState != DEMO_STATE_NONE) return;
    SelectDrawPage(activePage);
    StartSound(SOUND_HINT_BOX);
    ShowReminder(reminderBoxes[HEALTH_BOX], 18, 5);
    DrawOnHiddenPage();
}

void ShowPounceHint() {
    if (showPounceHintTrace != nullptr) return showPounceHintTrace();
    if (demoState != DEMO_STATE_NONE) return;
    SelectDrawPage(activePage);
    StartSound(SOUND_HINT_BOX);
    ShowReminder(reminderBoxes[POUNCE_BOX], 29, 5);
    ShowReminder(reminderBoxes[POUNCE_SHOWN_BOX], 28, 13);
    DrawOnHiddenPage();
}

void ShowLevelIntro(u16 level) {
    if (showLevelIntroTrace != nullptr) return showLevelIntroTrace(level);
    if (demoState != DEMO_STATE_NONE) return;
    // The table knows maps 0-17 only; reading past it would show a stray number.
    if (level >= LEVEL_NUMBER_COUNT) return;
    DrawScreenPage(reminderBoxes[LEVEL_INTRO_BOX]);
    WaitHard(LEVEL_INTRO_PAUSE_TICKS);
    StartSound(SOUND_LEVEL_INTRO);
    const u16 number = levelNumbers[level];
    DrawNumberFlushRight(number == 10 ? 30 : 29, 8, number);
}

void ResetHintGlobals() {
    showHintGlobeMessageTrace = nullptr;
    showE1CliffhangerMessageTrace = nullptr;
    showBombHintTrace = nullptr;
    showHealthHintTrace = nullptr;
    showPounceHintTrace = nullptr;
    showLevelIntroTrace = nullptr;
}

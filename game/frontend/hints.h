// The boxes that explain the game during play: the hint globes' messages,
// the three one-time reminders (no bombs yet, power-up modules, pouncing)
// and the "Now entering level" box before a level starts.
//
// Game thread only. The in-game boxes are drawn on the page being shown
// (activePage) and leave drawing on the hidden page, so the frame loop
// carries on as before. The reminders and the level box draw nothing while
// a demo is recorded or played; the callers keep the flags that make each
// reminder come once.
//
// Each box is a ScreenPage of the information screens (screens.h), without
// cartoons, drawn by DrawScreenPage; its null texts are none.
#pragma once

#include "game/frontend/screens.h"
#include "platform/pc/types.h"

// A box of the hint globes or the episode-end markers and the cell of the
// spinner its key wait turns.
struct HintMessage {
    ScreenPage box;
    u16 spinnerX, spinnerY;
};

// The hint globe's box for hint number `message` (its data5), over the
// running level; the caller has started the globe's sound. After a 30-tick
// pause it shows the episode's box for that number and waits for a key; a
// number without a box (HintGlobeMessage gives null) shows nothing.
void ShowHintGlobeMessage(i16 message);
// The episode-end marker's message `message` (the marker's type), over the
// running level: a box that waits for a key, or the end of the episode
// (winGame), or nothing, as the episode has them.
void ShowE1CliffhangerMessage(u16 message);
// No bombs found yet; the caller sets sawBombHint first. Waits for a key.
void ShowBombHint();
// Power-up modules raise health; the caller sets sawHealthHint first.
// Waits for a key.
void ShowHealthHint();
// How to pounce, then a box showing it; shown after the frame's page flip
// once pounceHintState was 1. Waits for a key twice.
void ShowPounceHint();
// The level box of map index `level` (0-17), on the page the caller shows
// and draws; no key wait. Other indexes draw nothing.
void ShowLevelIntro(u16 level);

// The hint globe's box for `message`, as ShowHintGlobeMessage draws it;
// null when the number has none (the episode's hints_e*.cpp).
const HintMessage* HintGlobeMessage(i16 message);
// The box of the episode-end marker `message`, as ShowE1CliffhangerMessage
// draws it; null when it shows none.
const HintMessage* CliffhangerMessage(u16 message);
// Every box of the reminders and the level box, in the order: bomb, health,
// pounce, pounce demonstration, level (without its number). Sets `count`.
const ScreenPage* ReminderBoxes(u16& count);

// Tests only: when set, a call of the box is reported here instead of
// drawing it (null in the game), for the callers' tests.
extern void (*showHintGlobeMessageTrace)(i16 message);
extern void (*showE1CliffhangerMessageTrace)(u16 message);
extern void (*showBombHintTrace)();
extern void (*showHealthHintTrace)();
extern void (*showPounceHintTrace)();
extern void (*showLevelIntroTrace)(u16 level);

// Program-start values of this module's globals (tests).
void ResetHintGlobals();

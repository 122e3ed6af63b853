// Places where the engine and the actors call into modules that do not
// exist yet, and the
// list of globals parked away from their owners. Each hook does nothing until
// its module fills it in (and then moves it there).
//
// Parked globals: defined in a module that is not their owner, because the
// owner does not exist yet or lies in a layer above a reader. Each moves to
// its owner when that module appears (or the reader moves up).
//
// | Global                | Parked in              | Owner                                  |
// |-----------------------|------------------------|----------------------------------------|
// | isInGame              | game/engine/hooks.cpp  | the session driver (game/session); the |
// |                       |                        | high-score table (game/frontend) reads |
//
// playerPushForceFrame and playerHurtCooldown are the player's
// (game/gameplay/player.cpp), activeTransporter the vehicles'
// (game/gameplay/vehicles.cpp); draw.h declares them, for DrawPlayer in this
// layer.
#pragma once

#include "platform/pc/types.h"

// 1 while a game runs, 0 in the title and menus. Set by the session driver.
extern u16 isInGame;

// The one-time box that says power-up modules raise health; the caller
// sets sawHealthHint first. Empty for now: nothing.
void ShowHealthHint();
// The one-time box that says no bombs were found yet; the caller sets
// sawBombHint first. Empty for now: nothing.
void ShowBombHint();
// The level intro box of map index `level`, drawn between the loader's
// fade-in and its wait. Empty for now.
void ShowLevelIntro(u16 level);
// The hint globe's box for hint number `message`, drawn over the running
// level; the caller has started sound 30. Empty for now.
void ShowHintGlobeMessage(i16 message);
// The episode-end marker's message `message` (the marker's type); nothing in
// the episode-three build. Empty for now.
void ShowE1CliffhangerMessage(u16 message);
// Tests only: when set, the two hooks above report each call here first
// (null in the game).
extern void (*showHintGlobeMessageTrace)(i16 message);
extern void (*showE1CliffhangerMessageTrace)(u16 message);
// The pounce hint box, shown once after the frame that set pounceHintState
// to 1. Empty for now.
void ShowPounceHint();

// Tests only: when set, the hooks above report each call here first (null
// in the game).
extern void (*showLevelIntroTrace)(u16 level);
extern void (*showHealthHintTrace)();

// Program-start values of the hooks' traces and parked globals (tests).
void ResetHookGlobals();

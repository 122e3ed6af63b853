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
// | playerPushForceFrame  | game/engine/draw.cpp   | the player modules; stays while the    |
// |                       |                        | engine's DrawPlayer reads it           |
// | playerHurtCooldown    | game/engine/draw.cpp   | the player modules; as above           |
// | activeTransporter     | game/engine/draw.cpp   | the player modules (transporters); as  |
// |                       |                        | above                                  |
// | winLevel              | game/engine/input.cpp  | the frame loop (game/session)          |
// | winGame               | game/engine/input.cpp  | the frame loop (game/session)          |
// | isInGame              | game/engine/hooks.cpp  | the session driver (game/session); the |
// |                       |                        | high-score table (game/frontend) reads |
// | usedCheatCode         | game/session/saves.cpp | the in-game keys (game/session)        |
//
// playerPushForceFrame, playerHurtCooldown and activeTransporter are the
// player's (game/gameplay/player.cpp); draw.h declares them as well, for
// DrawPlayer in this layer.
#pragma once

#include "platform/pc/types.h"

// 1 while a game runs, 0 in the title and menus. Set by the session driver.
extern u16 isInGame;

// The in-game keys of a normal or recording frame, run first by
// ProcessGameInput: the hidden developer combinations, the cheat, sound,
// music, quit, the help menu and pause. Returns 0 to go on with the
// commands, 1 when the game ends (quit confirmed), 2 when a level was
// (re)started (warp, restore). Empty for now: returns 0.
u8 ProcessInGameKeys();

// Whether frame `frame` of actor sprite `sprite` at (x, y) overlaps the
// player's box (false while the player is dead). Empty for now: false.
bool IsTouchingPlayer(u16 sprite, u16 frame, u16 x, u16 y);
// The player loses one health unless protected. Empty for now: nothing.
void HurtPlayer();
// The player meets actor `index` (its sprite, frame and position after its
// tick): pounces, hurts, pickups. Answers 1 when the actor loop must not
// draw the actor this frame. Empty for now: 0.
u16 InteractPlayer(u16 index, u16 sprite, u16 frame, u16 x, u16 y);
// The per-frame control of a ridden scooter, run by the frame after
// MovePlayer while scooterMounted is set. Empty for now: nothing.
void MovePlayerScooter();
// The one-time box that says no bombs were found yet; the caller sets
// sawBombHint first. Empty for now: nothing.
void ShowBombHint();
// The level intro box of map index `level`, drawn between the loader's
// fade-in and its wait. Empty for now.
void ShowLevelIntro(u16 level);

// Tests only: when set, the hooks above report each call here first (null
// in the game).
extern void (*showLevelIntroTrace)(u16 level);

// Program-start values of the hooks' traces and parked globals (tests).
void ResetHookGlobals();

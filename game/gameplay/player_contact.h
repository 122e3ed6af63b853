// Player contact: what happens when the player meets an actor. Landing on it
// from above is a pounce (the player bounces up), touching it hurts, collects,
// presses, carries or holds the player, and neither does nothing. The frame's
// actor loop calls InteractPlayer for every live actor after its tick; the
// box test, the hurt and the pounce serve several actor behaviours and the
// explosions as well. Game thread only.
//
// Positions are map cells and u16; the player's box is columns playerX ..
// playerX + 2, rows playerY - 4 .. playerY. Bubbles appear at (playerX - 1,
// playerY - 5), score numbers at the actor's place; a full actor table or
// effect pool drops them, while points, counts and sounds still apply.
#pragma once

#include "platform/pc/types.h"

// Set while the actor being examined has the player's feet on its top
// (cleared at the start of each examination); read by TryPounce.
extern u16 isPounceReady;
// The bounce length TryPounce gave last (kept from pounce to pounce).
extern u16 lastrecoil;
// The hidden no-hurt toggle of the debug menu.
extern u16 isGodMode;

// Actor types of the floating score numbers, by their points (the actor
// shows the number; the points are added by whoever makes it).
inline constexpr u16 ACTOR_SCORE_100 = 177;
inline constexpr u16 ACTOR_SCORE_200 = 178;
inline constexpr u16 ACTOR_SCORE_400 = 179;
inline constexpr u16 ACTOR_SCORE_800 = 180;
inline constexpr u16 ACTOR_SCORE_1600 = 181;
inline constexpr u16 ACTOR_SCORE_3200 = 182;
inline constexpr u16 ACTOR_SCORE_12800 = 184;
// Speech bubbles: the first hurt of a level, two one-time event bubbles and
// the bonus one (a pounce streak, the eye plants).
inline constexpr u16 ACTOR_BUBBLE_HURT = 235;
inline constexpr u16 ACTOR_BUBBLE_EVENT = 244;
inline constexpr u16 ACTOR_BUBBLE_TRAP = 245;
inline constexpr u16 ACTOR_BUBBLE_BONUS = 246;
inline constexpr u16 ACTOR_INVINCIBILITY_BUBBLE = 201;

// The boss's sprite: its behaviour draws and flies it (boss.h); its contact
// has a pounce zone and a hit count of its own.
inline constexpr u16 SPRITE_BOSS = 102;

// Frames of protection after a hit.
inline constexpr u16 HURT_COOLDOWN_FRAMES = 44;

// Whether frame `frame` of actor sprite `sprite` at (x, y) overlaps the
// player's box; false while the player is dead. An explosion (sprite 26)
// whose x has wrapped past mapWidth (placed west of column 0) reaches
// column 0.
bool IsTouchingPlayer(u16 sprite, u16 frame, u16 x, u16 y);

// The player loses one health, unless invincible, in a pipe, dead, in god
// mode, held (blockActionCmds), in transport or within its hurt cooldown.
// The last health starts the death (playerDeadTime 1) with no sound and no
// status-bar redraw.
void HurtPlayer();

// HurtPlayer when frame `frame` of sprite `sprite` at (x, y) touches a live
// player (playerDeadTime 0, then IsTouchingPlayer). Answers whether it did
// touch.
bool HurtIfTouching(u16 sprite, u16 frame, u16 x, u16 y);

// A pounce of `height`: 1 when it counts. Starts a bounce of height + 1
// steps for a falling (or past the top of its jump) player standing on the
// actor (isPounceReady); within a running bounce a further pounce counts
// only at the bounce's start, without restarting it. Never while dead or
// dizzy.
u16 TryPounce(u16 height);

// A speech bubble of actor type `type` over the player's head.
void NewBubble(u16 type);
// The same once per level: nothing when `saw` is already set, else sets it.
void BubbleOnce(u16& saw, u16 type);

// The player meets actor `index` with its sprite, frame and position as its
// tick left them: the pounce rules, else (when the boxes overlap) the touch
// rules. Answers 1 when the actor loop must not draw the actor this frame.
u16 InteractPlayer(u16 index, u16 sprite, u16 frame, u16 x, u16 y);

// Program-start values of this module's globals (tests).
void ResetPlayerContactGlobals();

// Tests only (null in the game): when set, IsTouchingPlayer answers what
// this answers, and HurtPlayer reports each call here before its guards.
extern bool (*isTouchingPlayerAnswer)(u16 sprite, u16 frame, u16 x, u16 y);
extern void (*hurtPlayerTrace)();

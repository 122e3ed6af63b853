// The phases of MovePlayer, shared by its two source files (player_move.cpp:
// the box test, sliding, walking, jumping, bouncing and falling;
// player_actions.cpp: the push, clinging, bombs, the frame and the view).
// Only the player module includes this.
#pragma once

#include "game/engine/word.h"
#include "platform/pc/types.h"

// The longest fall time counted.
inline constexpr u16 FALL_TIME_MAX = 25;

// The rising code's top-of-map test: true when y is 2 or 3.
bool IsPlayerTopRow(u16 y);
// A cell with TILE_BLOCK_NORTH in row `row` at columns playerX .. playerX + 2.
bool IsCeilingInRow(u16 row);

// One step of a jump; `addTable` false for a cling jump away from the wall
// (the player does not rise in that frame).
void PlayerJumpStep(bool addTable);
// One step of the bounce after a pounce.
void PlayerBounceStep();

// Push phase: true when a push ran this frame and MovePlayer returns.
bool PlayerPushPhase();
// Cling upkeep; sets `slidDownWall` when the player slid down a slippery wall.
void PlayerClingUpkeep(bool& slidDownWall);
// Bomb phase (not clinging): true when the throwing pose ends the movement.
bool PlayerBombPhase();
// Phase 7 while clinging: the cling jump or the latch upkeep.
void PlayerClingBranch();
// Frame choice; false when the player looks up or down (no view scroll).
bool ChoosePlayerFrame(bool slidDownWall);
// The view scroll that ends a frame.
void ScrollViewToPlayer(bool slidDownWall);

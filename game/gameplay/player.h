// The player: its position and movement state, the box test against the map
// (TestPlayerMove) and the per-frame control (MovePlayer) with the forced
// push, clinging, bombs, the frame choice and the view scroll; the carry by
// platforms and fountains (MovePlayerPlatform). Game thread only.
//
// The player's box is three columns wide and five rows tall: columns
// playerX .. playerX + 2, rows playerY - 4 .. playerY (playerY is the row of
// the feet). Positions and their differences are u16 and wrap; map cells
// outside the map read as open air. The level loader sets the start values.
//
// The vehicles' state that the player's movement, contact and drawing read
// (scooterMounted, the transport) is the vehicles' own, declared in
// vehicles.h and included here for those readers.
#pragma once

#include "game/gameplay/vehicles.h"
#include "platform/pc/types.h"

// ---- Position and facing ------------------------------------------------------

extern u16 playerX;          // left column of the box
extern u16 playerY;          // bottom row of the box
extern u16 playerFaceDir;    // DIR4_WEST (2) or DIR4_EAST (3)
extern u16 playerBaseFrame;  // first frame of the facing set: 0 west, 23 east
extern u16 playerFrame;      // frame within the facing set (PLAYER_FRAME_*)

// Player frames within a facing set.
inline constexpr u16 PLAYER_BASE_WEST = 0;
inline constexpr u16 PLAYER_BASE_EAST = 23;
inline constexpr u16 PLAYER_FRAME_STAND = 4;
inline constexpr u16 PLAYER_FRAME_LOOK_UP = 5;
inline constexpr u16 PLAYER_FRAME_LOOK_DOWN = 6;
inline constexpr u16 PLAYER_FRAME_RISE = 7;
inline constexpr u16 PLAYER_FRAME_FALL = 8;
inline constexpr u16 PLAYER_FRAME_CLING = 9;
inline constexpr u16 PLAYER_FRAME_CLING_AWAY = 10;
inline constexpr u16 PLAYER_FRAME_CLING_LOOK_UP = 11;
inline constexpr u16 PLAYER_FRAME_CLING_LOOK_DOWN = 12;
inline constexpr u16 PLAYER_FRAME_LONG_FALL = 13;
inline constexpr u16 PLAYER_FRAME_THROW = 14;
inline constexpr u16 PLAYER_FRAME_LONG_FALL_END = 16;
inline constexpr u16 PLAYER_FRAME_BLINK = 18;
inline constexpr u16 PLAYER_FRAME_LONG_BOUNCE = 22;

// ---- Jumping, falling, bouncing ----------------------------------------------

inline constexpr u16 JUMP_TABLE_SIZE = 16;
// Rows one jump step adds to playerY (-2, then six -1, then 0s).
extern const i32 jumptable[JUMP_TABLE_SIZE];

extern u8 playerJumpStep;      // index into jumptable while rising; 0 when not jumping
extern u8 cmdJumpLatch;        // 1 while the jump press has been used up
extern u8 isPlayerFalling;     // in the air going down (also set for the ground test)
extern u32 playerFallTime;     // frames of the fall, capped at 25; 1 after a landing
extern u16 isPlayerRecoiling;  // a bounce runs
extern u16 playerRecoilLeft;   // steps of the bounce (or of a pending jump) left
extern u16 isPlayerLongJumping;
extern u16 isPlayerSlidingEast;  // the last south test found a slippery slope under the west foot
extern u16 isPlayerSlidingWest;  // ... under the east foot
extern u16 canPlayerCling;       // the last wall test saw a clingable cell: 0 or TILE_CLINGABLE
extern u8 playerClingDir;        // 0, or the wall clung to: DIR4_WEST or DIR4_EAST
extern u16 pounceStreak;         // pounces of height 7 in a row; cleared on ground
extern u16 queuePlayerDizzy;     // a long fall ended; the frame loop starts the dizziness
extern u16 playerDizzyLeft;      // frames of dizziness left

// MovePlayer's own counters, never saved.
extern u16 movecount;     // calls not refused at entry; its low bit paces the walk
extern u16 idlecount;     // frames stood still (the 185-frame idle cycle)
extern u16 bombcooldown;  // 1 while the bomb command is held after use

// ---- Forced push ---------------------------------------------------------------

extern u16 isPlayerPushed;
extern u16 playerPushDir;  // dir8X / dir8Y index 0-8; larger values do not move
extern u16 playerPushMaxTime;
extern u16 playerPushTime;
extern u16 playerPushSpeed;  // steps per frame; 0 holds the player in place
extern u8 isPlayerPushAbortable;
extern u16 isPlayerPushBlockable;
extern u16 playerPushForceFrame;  // the pose held while pushed; 255 draws no player

// ---- Life and what the player stands at ----------------------------------------

extern u16 playerDeadTime;     // 0 alive, else the step of the death sequence
extern u16 playerHurtCooldown; // frames of grace after a hurt; odd ones blink the player out
extern u8 playerFallDeadTime;  // step of the fell-out-of-the-map sequence
extern u16 isPlayerNearHintGlobe;    // north reads the globe, not a look up
extern u16 sawBombHint;              // the no-bombs hint was shown (kept in saved games)
extern u16 sawHealthHint;            // the health-item hint was shown (kept in saved games)
extern u16 pounceHintState;          // pounce hint: 0 not yet due, 1 due this frame, 2 done

// ---- Interfaces -------------------------------------------------------------------

// The box at (x, y) moved in direction dir (DIR4_*): MOVE_FREE, MOVE_BLOCKED
// or MOVE_SLOPED. Clears both sliding flags first; the south test sets them
// again and clears pounceStreak on ground; the wall tests set canPlayerCling.
// The south test is free at once while the global playerY is the map's last
// row, and the north test blocked while the global playerY is 2 or 3
// (both read the global, not y).
u16 TestPlayerMove(u16 dir, u16 x, u16 y);

// Once per frame, after the commands are read: the push, cling upkeep,
// bombs, slope sliding, walking, jumping and falling, the frame and the view.
// Does nothing while the player is dead, in transport, on the scooter, dizzy
// or held (blockActionCmds).
void MovePlayer();
// Player frame `frame` (modulo 256) at (x, y) in draw mode `mode`, as
// DrawPlayerFrame draws it. Outside mode 6 nothing is drawn while the player
// blinks (odd playerHurtCooldown), is pushed with frame 255, is in transport
// or blockActionCmds is set.
void DrawPlayer(u16 frame, u16 x, u16 y, u16 mode);

// The bomb key's one-throw-per-press latch: true for a fresh press (sets
// `latch`, whether or not a bomb then leaves); false while the key is up
// (clears `latch`) or still held since the press that set it (clears
// cmdBomb).
bool TakeBombPress(u16& latch);
// Throws a bomb (actor type 24) the way the player faces onto row
// playerY - 2, to column playerX - 2 west or playerX + 3 east, unless none
// is left or a wall in either of the two cells that way blocks it: one bomb
// used up (even when the actor table has no room), the status bar's count
// and sound 29. Otherwise sound 28; with `mayShowHint`, having no bombs
// shows the no-bombs hint once instead (facing east the sound comes as
// well). Cells west of the map read as open air.
void ThrowBomb(bool mayShowHint);

// Starts a forced push (replacing one that runs): `speed` steps a frame in
// eight-way direction `dir` for `maxTime` frames, drawn as absolute player
// frame `forceFrame` (255: not drawn). Abortable: a jump ends it. Blockable:
// it stops where the box would enter a wall, floor, ceiling or slope.
void SetPlayerPush(u16 dir, u16 maxTime, u16 speed, u16 forceFrame, u8 abortable, u16 blockable);
// Ends a push; the player falls from where it is.
void ClearPlayerPush();

// Carries a standing player one step with a platform or fountain spanning
// columns left .. right (steps dir8X[dirXIndex], dir8Y[dirYIndex]) and lets
// the view follow. Nothing on the scooter, or when neither edge column of
// the player (frame 0's width) lies within the span.
void MovePlayerPlatform(u16 left, u16 right, u16 dirXIndex, u16 dirYIndex);
// Tests only: when set, MovePlayerPlatform reports every call here first
// (null in the game).
extern void (*movePlayerPlatformTrace)(u16 left, u16 right, u16 dirXIndex, u16 dirYIndex);

// The pipe and invincibility states (reset by every level start).
extern u16 isPlayerInPipe;
extern u16 isPlayerInvincible;

// One-time speech bubbles already shown in this level, and the automatic
// hint globe.
extern u16 sawHurtBubble;
extern u16 sawHamburgerBubble;
extern u16 sawTulipLauncherBubble;
extern u16 sawMysteryWallBubble;
extern u16 sawBearTrapBubble;
extern u16 sawPusherRobotBubble;
extern u16 sawBossBubble;
extern u16 sawPipeBubble;
extern u16 sawScooterBubble;
extern u16 sawMonumentBubble;
extern u16 sawJumpPadBubble;
extern u16 sawAutoHintGlobe;

// Program-start values of this module's globals and the vehicles' (tests).
void ResetPlayerGlobals();

// The player's position, life state, movement state and the one-time
// speech-bubble flags that actors, effects and the level loader read and
// set. Game thread only.
#pragma once

#include "platform/pc/types.h"

// The player's left column and bottom row (map cells).
extern u16 playerX;
extern u16 playerY;
// 0 while the player is alive, else the step of the death sequence.
extern u16 playerDeadTime;

// Movement, push, recoil and vehicle state (reset by every level start).
extern u16 playerFaceDir;  // facing: 3 east (the level start), 7 west
extern u16 playerFrame;  // frame within the facing set
extern u16 playerBaseFrame;  // 0 faces west, otherwise east (23 the east-facing set)
extern u16 scooterMounted;  // nonzero while riding the scooter
extern u16 playerFallDeadTime;  // steps of the fall-off-the-map death
extern u16 isPlayerNearTransporter;
extern u16 isPlayerNearHintGlobe;
extern u16 transporterTimeLeft;
extern u16 queuePlayerDizzy;
extern u16 playerDizzyLeft;
extern u8 playerClingDir;  // 0, 2 wall on the west side, 3 on the east side
extern u16 isPlayerFalling;
extern u16 playerFallTime;
extern u16 cmdJumpLatch;  // 1 until the jump command is released
extern u16 playerJumpStep;
extern u16 isPlayerInPipe;
extern u16 isPlayerInvincible;
extern u16 isPlayerRecoiling;
extern u16 playerRecoilLeft;
extern u16 pounceStreak;
extern u16 isPlayerPushed;  // a forced push runs
extern u16 playerPushDir;
extern u16 playerPushMaxTime;
extern u16 playerPushTime;
extern u16 playerPushSpeed;
extern u16 playerPushForceFrame;  // 255: the player is not drawn
extern u16 isPlayerPushAbortable;
extern u16 playerHurtCooldown;  // odd: the player blinks (not drawn)
extern u16 activeTransporter;  // nonzero: the player is in transport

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
extern u16 sawTransporterBubble;
extern u16 sawScooterBubble;
extern u16 sawMonumentBubble;
extern u16 sawJumpPadBubble;
extern u16 sawAutoHintGlobe;

// Program-start values of this module's globals (tests).
void ResetPlayerGlobals();

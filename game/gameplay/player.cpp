// The player's state, its program-start values and its visibility rule.
#include "game/gameplay/player.h"

#include "game/engine/draw.h"
#include "game/engine/input.h"

// Holds the player's shared state as plain globals that the movement code, actor ticks and drawing
// read and write directly. ResetPlayerGlobals puts them all back to their zero start values, and
// DrawPlayer turns a few of them into a yes or no on visibility before handing the frame on.
const i32 jumptable[JUMP_TABLE_SIZE] = {-2, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0};

u16 playerX = 0;
u16 playerY = 0;
// Zero is neither DIR4_WEST (2) nor DIR4_EAST (3), so a real facing has to be set before play
// starts.
u16 playerFaceDir = 0;
u16 playerBaseFrame = 0;
u16 playerFrame = 0;

u8 playerJumpStep = 0;
u8 cmdJumpLatch = 0;
u8 isPlayerFalling = 0;
u32 playerFallTime = 0;
u16 isPlayerRecoiling = 0;
u16 playerRecoilLeft = 0;
u16 isPlayerLongJumping = 0;
u16 isPlayerSlidingEast = 0;
u16 isPlayerSlidingWest = 0;
u16 canPlayerCling = 0;
u8 playerClingDir = 0;
u16 pounceStreak = 0;
u16 queuePlayerDizzy = 0;
// The splitting platform clears this together with queuePlayerDizzy, so neither a queued nor a
// running dizzy spell holds the player as it opens.
u16 playerDizzyLeft = 0;

u16 movecount = 0;
u16 idlecount = 0;
u16 bombcooldown = 0;

u16 isPlayerPushed = 0;
u16 playerPushDir = 0;
u16 playerPushMaxTime = 0;
u16 playerPushTime = 0;
u16 playerPushSpeed = 0;
u8 isPlayerPushAbortable = 0;
u16 isPlayerPushBlockable = 0;

u16 playerDeadTime = 0;
u8 playerFallDeadTime = 0;
u16 isPlayerNearHintGlobe = 0;
u16 sawBombHint = 0;
u16 sawHealthHint = 0;
u16 pounceHintState = 0;
u16 isPlayerInPipe = 0;
// The invincibility bubble sets this again on each of its ticks and clears it on tick 240, when it
// dies.
u16 isPlayerInvincible = 0;
u16 playerPushForceFrame = 0;
u16 playerHurtCooldown = 0;
u16 sawHurtBubble = 0;
u16 sawHamburgerBubble = 0;
u16 sawTulipLauncherBubble = 0;
u16 sawMysteryWallBubble = 0;
u16 sawBearTrapBubble = 0;
u16 sawPusherRobotBubble = 0;
u16 sawBossBubble = 0;
u16 sawPipeBubble = 0;
u16 sawScooterBubble = 0;
u16 sawMonumentBubble = 0;
u16 sawJumpPadBubble = 0;
// The first globe touched sets this even during a demo, where no hint opens by itself.
u16 sawAutoHintGlobe = 0;

// A new global needs a line here as well as its initialiser, or its value leaks from one test into
// the next.
void ResetPlayerGlobals() {
    // Drops the trace hook too, so a test must install its hook after this call.
    movePlayerPlatformTrace = nullptr;
    playerX = playerY = 0;
    playerFaceDir = playerBaseFrame = playerFrame = 0;
    playerJumpStep = 0;
    cmdJumpLatch = 0;
    isPlayerFalling = 0;
    playerFallTime = 0;
    isPlayerRecoiling = playerRecoilLeft = isPlayerLongJumping = 0;
    isPlayerSlidingEast = isPlayerSlidingWest = 0;
    canPlayerCling = 0;
    playerClingDir = 0;
    pounceStreak = queuePlayerDizzy = playerDizzyLeft = 0;
    movecount = idlecount = bombcooldown = 0;
    isPlayerPushed = playerPushDir = playerPushMaxTime = playerPushTime = playerPushSpeed = 0;
    isPlayerPushAbortable = 0;
    isPlayerPushBlockable = 0;
    playerDeadTime = 0;
    playerFallDeadTime = 0;
    isPlayerNearHintGlobe = sawBombHint = 0;
    sawHealthHint = pounceHintState = 0;
    isPlayerInPipe = 0;
    isPlayerInvincible = 0;
    playerPushForceFrame = 0;
    playerHurtCooldown = 0;
    sawHurtBubble = 0;
    sawHamburgerBubble = 0;
    sawTulipLauncherBubble = 0;
    sawMysteryWallBubble = 0;
    sawBearTrapBubble = 0;
    sawPusherRobotBubble = 0;
    sawBossBubble = 0;
    sawPipeBubble = 0;
    sawScooterBubble = 0;
    sawMonumentBubble = 0;
    sawJumpPadBubble = 0;
    sawAutoHintGlobe = 0;
    ResetVehicleGlobals();
}

void DrawPlayer(u16 frame, u16 x, u16 y, u16 mode) {
    // The push frame is tested without isPlayerPushed, so 255 hides the player for as long as it
    // stays set. The cooldown's low bit makes the blink: 7 hides, 6 shows.
    const bool hidden = playerPushForceFrame == 255 || (playerHurtCooldown & 1) != 0 || activeTransporter != 0 ||
                        blockActionCmds != 0;
    // Absolute mode overrides every reason to hide.
    DrawPlayerFrame(frame, x, y, mode, mode == DRAW_MODE_ABSOLUTE || !hidden);
}

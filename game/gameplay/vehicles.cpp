// The scooter and the transporters.
#include "game/gameplay/vehicles.h"

#include "game/engine/draw.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/random.h"
#include "game/engine/status_bar.h"
#include "game/engine/timer.h"
#include "game/engine/word.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "game/gameplay/player_contact.h"

u16 scooterMounted = 0;
u16 activeTransporter = 0;
u16 transporterTimeLeft = 0;
u16 isPlayerNearTransporter = 0;
u16 sawTransporterBubble = 0;

namespace {

constexpr u16 SPRITE_SCOOTER = 114;
constexpr u16 SPRITE_TRANSPORTER = 107;  // drawn by the transporters themselves
constexpr u16 SPRITE_EXHAUST = 19;
constexpr u16 EXHAUST_FRAMES = 4;

constexpr u16 SOUND_JUMP = 2;
constexpr u16 SOUND_TRANSPORT = 23;
constexpr u16 SOUND_EXHAUST = 24;

constexpr u16 DIR_EAST = 3;
constexpr u16 DIR_SOUTH = 5;
constexpr u16 DIR_WEST = 7;

// Jumping off is a pounce of this height (a bounce of 10 steps), cut short
// by two steps.
constexpr u16 LEAVE_POUNCE_HEIGHT = 9;
constexpr u16 LEAVE_BOUNCE_CUT = 2;
// An idle scooter checks its hover height on ticks that are multiples of this.
constexpr u16 HOVER_CHECK_TICKS = 10;

// The transport countdown's start, the value it holds until the arrival,
// and the exit transporter's pair number.
constexpr u16 TRANSPORT_START = 15;
constexpr u16 TRANSPORT_LAST = 1;
constexpr u16 EXIT_TRANSPORTER = 3;

// The scooter's bomb-key latch: separate from MovePlayer's.
u16 scooterBombCooldown = 0;

void NewExhaustPuff(u16 x, u16 y, u16 dir) {
    NewDecoration(SPRITE_EXHAUST, EXHAUST_FRAMES, x, y, dir, 1);
    StartSound(SOUND_EXHAUST);
}

// Whether the box at the player's place, or one row lower (the scooter's
// row), is not free in wall direction dir.
bool IsScooterWallBlocked(u16 dir) {
    return TestPlayerMove(dir, playerX, playerY) != MOVE_FREE ||
           TestPlayerMove(dir, playerX, U16(playerY + 1)) != MOVE_FREE;
}

void SteerWest() {
    if (playerBaseFrame == PLAYER_BASE_WEST) playerX = U16(playerX - 1);
    playerBaseFrame = PLAYER_BASE_WEST;
    playerFrame = PLAYER_FRAME_STAND;
    if (playerX == 0) playerX = 1;
    if (IsScooterWallBlocked(DIR4_WEST)) playerX = U16(playerX + 1);
    if (playerX & 1) NewExhaustPuff(U16(playerX + 3), U16(playerY + 1), DIR_EAST);
}

void SteerEast() {
    if (playerBaseFrame == PLAYER_BASE_EAST) playerX = U16(playerX + 1);
    playerBaseFrame = PLAYER_BASE_EAST;
    playerFrame = PLAYER_FRAME_STAND;
    if (playerX >= mapWidth - 3) playerX = U16(playerX - 1);
    if (IsScooterWallBlocked(DIR4_EAST)) playerX = U16(playerX - 1);
    if (playerX & 1) NewExhaustPuff(U16(playerX - 1), U16(playerY + 1), DIR_WEST);
}

// North: one row up unless at the map's top; the north test of the box (a
// ceiling over it, or the feet on row 2 or 3) takes the row back.
void RiseScooter() {
    playerFrame = PLAYER_FRAME_LOOK_UP;
    isPlayerSlidingEast = 0;
    isPlayerSlidingWest = 0;
    if (playerY > 4) playerY = U16(playerY - 1);
    if (TestPlayerMove(DIR4_NORTH, playerX, playerY) != MOVE_FREE) playerY = U16(playerY + 1);
    if (playerY & 1) NewExhaustPuff(U16(playerX + 1), U16(playerY + 1), DIR_SOUTH);
}

// South: one row down above the map's last rows; the scooter's row must stay free.
void SinkScooter() {
    playerFrame = PLAYER_FRAME_LOOK_DOWN;
    if (playerY <= maxScrollY + 16) playerY = U16(playerY + 1);
    if (TestPlayerMove(DIR4_SOUTH, playerX, U16(playerY + 1)) != MOVE_FREE)
        playerY = U16(playerY - 1);
}

// The bomb key on the scooter: as on foot, but with a latch of its own and
// never the no-bombs hint. Kept: its latch holds 1 while the key is held, as
// on foot, not 2: only whether it is 0 is ever tested.
void ScooterBomb() {
    if (!TakeBombPress(scooterBombCooldown)) return;
    playerFrame = PLAYER_FRAME_THROW;
    ThrowBomb(false);
}

void FollowScooter() {
    if (U16(playerY - scrollY) >= 15) scrollY = U16(scrollY + 1);
    else if (U16(playerY - scrollY) <= 6 && scrollY > 0) scrollY = U16(scrollY - 1);
    const bool mayScrollEast = static_cast<i32>(scrollX) < static_cast<i32>(mapWidth) - 38;
    if (U16(playerX - scrollX) >= 24 && mayScrollEast) scrollX = U16(scrollX + 1);
    else if (U16(playerX - scrollX) <= 11 && scrollX > 0) scrollX = U16(scrollX - 1);
}

// The partner transporter at (x, y) receives the player and puts the view
// around it. Mended: on a map narrower than the window the east limit
// mapWidth - 38 would wrap to a huge scrollX; it is clamped to 0 instead.
// Mended: a transport taken during a bounce ends the bounce's steps too;
// left over without the recoiling flag, they would run as jump steps and
// the player would hop by itself after the arrival.
void ArriveAt(u16 x, u16 y) {
    playerX = U16(x + 1);
    playerY = y;
    const i32 eastmost = static_cast<i32>(mapWidth) - 38 > 0 ? static_cast<i32>(mapWidth) - 38 : 0;
    if (playerX <= 13) scrollX = 0;
    else if (playerX >= mapWidth - 23) scrollX = U16(eastmost);
    else scrollX = U16(playerX - 14);
    if (y <= 11) scrollY = 0;
    else scrollY = U16(y - 12) < maxScrollY ? U16(y - 12) : maxScrollY;
    transporterTimeLeft = 0;
    activeTransporter = 0;
    isPlayerRecoiling = 0;
    playerRecoilLeft = 0;
    BubbleOnce(sawTransporterBubble, ACTOR_BUBBLE_EVENT);
}

}  // namespace

void MovePlayerScooter() {
    queuePlayerDizzy = 0;
    playerDizzyLeft = 0;
    isPounceReady = 0;
    playerRecoilLeft = 0;
    isPlayerFalling = 0;
    if (playerDeadTime != 0) return;

    if (scooterMounted > 1) {
        scooterMounted = U16(scooterMounted - 1);
        cmdNorth = 1;  // the take-off rises by itself
    }

    if (scooterMounted == 1 && cmdJump != 0) {
        cmdJumpLatch = 1;
        scooterMounted = 0;
        isPlayerFalling = 1;
        playerFallTime = 1;
        isPlayerRecoiling = 0;
        isPounceReady = 1;
        TryPounce(LEAVE_POUNCE_HEIGHT);
        playerRecoilLeft = U16(playerRecoilLeft - LEAVE_BOUNCE_CUT);
        StartSound(SOUND_JUMP);
        return;
    }

    const bool west = cmdWest != 0, east = cmdEast != 0;
    if (west && !east) SteerWest();
    else if (east && !west) SteerEast();

    const bool north = cmdNorth != 0, south = cmdSouth != 0;
    if (north && !south) RiseScooter();
    else if (south && !north) SinkScooter();
    else playerFrame = PLAYER_FRAME_STAND;

    ScooterBomb();
    FollowScooter();
}

void ActScooter(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    a.frame = U16((a.frame + 1) & 3);
    if (scooterMounted != 0) {
        a.x = playerX;
        a.y = U16(playerY + 1);
        return;
    }
    a.data2 = U16(a.data2 + 1);
    if (a.data2 % HOVER_CHECK_TICKS != 0) return;
    const u16 width = ActorFrameSize(SPRITE_SCOOTER, 0).width;
    const u16 y = a.y;
    if (HasFloorCell(a.x, U16(y + 1), width)) {
        a.y = U16(y - 1);
    } else {
        a.y = U16(y + 1);
        if (HasFloorCell(a.x, U16(y + 2), width)) a.y = y;
    }
}

void ActTransporter(u16 index) {
    if (index >= MAX_ACTORS) return;
    Actor& a = actors[index];
    nextDrawMode = DRAW_MODE_HIDDEN;
    // Draw order kept: rand() only while a transport runs, then one GameRand
    // for the flicker and one more rand() for its frame.
    const bool white = transporterTimeLeft != 0 && (Rand15() & 1) != 0;
    DrawSprite(SPRITE_TRANSPORTER, 0, a.x, a.y, white ? DRAW_MODE_WHITE : DRAW_MODE_NORMAL);
    if (GameRand() & 1)
        DrawSprite(SPRITE_TRANSPORTER, U16(1 + (Rand15() & 1)), a.x, a.y, DRAW_MODE_NORMAL);

    if (transporterTimeLeft == TRANSPORT_START) {
        NewSparkle(U16(playerX - 1), playerY, 1);
        NewSparkle(U16(playerX + 1), playerY, 1);
        NewSparkle(U16(playerX - 1), U16(playerY - 3), 2);
        NewSparkle(playerX, U16(playerY - 2), 3);
        NewSparkle(U16(playerX + 1), U16(playerY - 3), 3);
        StartSound(SOUND_TRANSPORT);
        transporterTimeLeft = TRANSPORT_START - 1;
    } else if (transporterTimeLeft > TRANSPORT_LAST) {
        // Every transporter counts it down: more transporters, a shorter trip.
        transporterTimeLeft = U16(transporterTimeLeft - 1);
    } else if (activeTransporter == EXIT_TRANSPORTER) {
        winLevel = 1;
    } else if ((activeTransporter == 1 || activeTransporter == 2) && a.data5 != activeTransporter &&
               a.data5 != EXIT_TRANSPORTER) {
        ArriveAt(a.x, a.y);
    }
}

void ResetVehicleGlobals() {
    scooterMounted = 0;
    activeTransporter = 0;
    transporterTimeLeft = 0;
    isPlayerNearTransporter = 0;
    sawTransporterBubble = 0;
    scooterBombCooldown = 0;
}

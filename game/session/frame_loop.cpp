// The frame loop.
#include "game/session/frame_loop.h"

#include "game/engine/draw.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/map_draw.h"
#include "game/engine/status_bar.h"
#include "game/engine/timer.h"
#include "game/frontend/ending.h"
#include "game/frontend/hints.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "game/gameplay/player_contact.h"
#include "game/gameplay/vehicles.h"
#include "game/gameplay/world_objects.h"
#include "game/session/ingame_keys.h"
#include "game/session/level_load.h"
#include "game/session/saves.h"
#include "game/session/session.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"

u8 speechframe = 0;
const u16 shakeframes[SHAKE_FRAME_COUNT] = {19, 20, 21, 20, 19, 20, 21, 20, 19};

void (*frameStepTrace)(u16 step) = nullptr;
u8 (*frameInputSeam)(u8 mode) = nullptr;

namespace {

constexpr u16 FRAME_TICKS = 13;
constexpr u16 SPEECH_FRAME_COUNT = 5;
constexpr u16 DIZZY_LANDING_FRAME = 19;
constexpr u16 DIZZY_FRAMES = 7;
constexpr u16 PLAYER_FRAME_HURT = 15;     // within the facing set
constexpr u16 PLAYER_FRAME_DEAD = 46;     // 46 and 47 alternate
constexpr u16 HURT_COOLDOWN_HIT = 44;     // the frame of the hit
constexpr u16 HURT_COOLDOWN_SHOWN = 40;   // above it the hurt frame shows
constexpr u8 FALL_DEATH_PAUSE_END = 11;   // the pause runs while the step is at most this
constexpr u8 FALL_BUBBLE_RISE_FIRST = 13;
constexpr u8 FALL_BUBBLE_RISE_LAST = 18;
constexpr u8 FALL_DEATH_RESTART_AFTER = 30;
constexpr u16 DEATH_FLOAT_FIRST = 10;
constexpr u16 DEATH_SCROLL_LAST = 11;
constexpr u16 DEATH_RESTART_AFTER = 36;
constexpr u16 SPRITE_DEMO_SIGN = 266;
constexpr u16 DEMO_SIGN_COLUMN = 18, DEMO_SIGN_ROW = 4;

constexpr u16 SOUND_LANDING = 3;
constexpr u16 SOUND_FLOAT = 7;
constexpr u16 SOUND_LEVEL_WON = 11;
constexpr u16 SOUND_DEATH = 14;

// Explosion hits.
constexpr u16 explodableSprites[] = {3,  4,  17,  18,  20,  25,  41,  46,  47,  51,  54,  55,  65,  69,
                                     74, 75, 78,  80,  83,  84,  86,  87,  88,  89,  92,  95,  96,  101,
                                     106, 111, 112, 113, 118, 124, 125, 126, 127, 128, 129, 187, 188};
constexpr u16 SPRITE_SPIKE = 18;          // spared in frame 2 (withdrawn)
constexpr u16 SPRITE_SPIKE_OTHER = 88;
constexpr u16 SPIKE_WITHDRAWN_FRAME = 2;
constexpr u16 SPRITE_HINT_GLOBE = 125;
constexpr u16 SPRITE_EYE_PLANT = 95;
constexpr u16 SPRITE_EYE_PLANT_BURST = 23;
constexpr u16 EYE_PLANT_BURST_FRAMES = 8;
constexpr u16 TYPE_EYE_PLANT_SPAWN = 57;

bool IsExplodable(u16 sprite) {
    for (u16 s : explodableSprites)
        if (s == sprite) return true;
    return false;
}

// Below the map: more than 21 rows past the last scroll position.
bool IsBelowMap(u16 y) { return y > maxScrollY + 21; }

void Trace(u16 step) {
    if (frameStepTrace != nullptr) frameStepTrace(step);
}

// The level starts again from its start state.
void RestartLevel() {
    LoadGameState(LEVEL_START_SLOT);
    InitializeLevel(levelNum);
}

void Countdown() {
    isPlayerFalling = 0;
    playerFrame = shakeframes[playerDizzyLeft];
    playerDizzyLeft = static_cast<u16>(playerDizzyLeft - 1);
}

// The fall out of the map after its first frame: the bubble rises from the
// player's row, stays, and the level restarts. False when it restarted.
bool FallDeathStep() {
    const u8 t = static_cast<u8>(playerFallDeadTime + 1);
    playerFallDeadTime = t;
    if (t == FALL_BUBBLE_RISE_FIRST) StartSound(SOUND_FLOAT);
    if (t >= FALL_BUBBLE_RISE_FIRST && t <= FALL_BUBBLE_RISE_LAST) {
        DrawSprite(SPRITE_FALL_BUBBLE, speechframe, static_cast<u16>(playerX - 1),
                   static_cast<u16>(playerY + FALL_BUBBLE_RISE_FIRST - t), DRAW_MODE_IN_FRONT);
    } else if (t > FALL_BUBBLE_RISE_LAST) {
        DrawSprite(SPRITE_FALL_BUBBLE, speechframe, static_cast<u16>(playerX - 1), static_cast<u16>(playerY - 6),
                   DRAW_MODE_IN_FRONT);
        if (t > FALL_DEATH_RESTART_AFTER) {
            RestartLevel();
            playerFallDeadTime = 0;
            return false;
        }
    }
    return true;
}

// The death after the last health: the body blinks in place, then floats
// up while the view follows two rows, and the level restarts. False when it
// restarted.
bool DeathStep() {
    const u16 d = playerDeadTime;
    if (d == 1) StartSound(SOUND_DEATH);
    const u16 frame = static_cast<u16>(PLAYER_FRAME_DEAD + ((d + 1) & 1));
    if (d < DEATH_FLOAT_FIRST) {
        playerDeadTime = static_cast<u16>(d + 1);
        DrawPlayer(frame, static_cast<u16>(playerX - 1), playerY, DRAW_MODE_IN_FRONT);
        return true;
    }
    if (scrollY > 0 && d <= DEATH_SCROLL_LAST) scrollY = static_cast<u16>(scrollY - 1);
    if (d == DEATH_FLOAT_FIRST) StartSound(SOUND_FLOAT);
    playerDeadTime = static_cast<u16>(d + 1);
    playerY = static_cast<u16>(playerY - 1);
    DrawPlayer(frame, static_cast<u16>(playerX - 1), playerY, DRAW_MODE_IN_FRONT);
    if (playerDeadTime > DEATH_RESTART_AFTER) {
        RestartLevel();
        return false;
    }
    return true;
}

// The living player, with the hurt frame after a hit: white in the frame of
// the hit, then in its colours; at cooldown 41 the regular frame as well.
void DrawLivingPlayer() {
    const u16 c = playerHurtCooldown;
    if (c == HURT_COOLDOWN_HIT)
        DrawPlayer(static_cast<u16>(playerBaseFrame + PLAYER_FRAME_HURT), playerX, playerY, DRAW_MODE_WHITE);
    else if (c > HURT_COOLDOWN_SHOWN)
        DrawPlayer(static_cast<u16>(playerBaseFrame + PLAYER_FRAME_HURT), playerX, playerY, DRAW_MODE_NORMAL);
    if (c > 0) {
        playerHurtCooldown = static_cast<u16>(c - 1);
        if (c > HURT_COOLDOWN_SHOWN && playerHurtCooldown > HURT_COOLDOWN_SHOWN) return;
    }
    if (isPlayerPushed != 0)
        DrawPlayer(playerPushForceFrame, playerX, playerY, DRAW_MODE_NORMAL);
    else
        DrawPlayer(static_cast<u8>(playerFrame + playerBaseFrame), playerX, playerY, DRAW_MODE_NORMAL);
}

// An explosion has hit actor `a` (sprite, frame and place after its tick):
// its score, a shard, and what the hint globe and the eye plant leave.
void ExplodeActor(Actor& a, u16 sprite, u16 frame, u16 x, u16 y) {
    if (sprite == SPRITE_HINT_GLOBE) NewActor(ACTOR_SCORE_12800, x, y);
    NewShard(sprite, frame, x, y);
    AddScoreForSprite(sprite);
    if (sprite == SPRITE_EYE_PLANT) {
        if (numEyePlants == 1)
            NewBubble(ACTOR_BUBBLE_BONUS);
        NewDecoration(SPRITE_EYE_PLANT_BURST, EYE_PLANT_BURST_FRAMES, x, y, 0, 1);
        NewSpawner(TYPE_EYE_PLANT_SPAWN, x, y);
        numEyePlants = static_cast<u16>(numEyePlants - 1);
    }
    a.dead = 1;
}

}  // namespace

void ApplyActorGravity(Actor& a) {
    const u16 w = ActorFrameSize(a.sprite, 0).width;
    if (HasFloorCell(a.x, a.y, w)) {
        a.fallTime = 0;
        a.y = static_cast<u16>(a.y - 1);
        return;
    }
    if (HasFloorCell(a.x, static_cast<u16>(a.y + 1), w)) {
        a.fallTime = 0;
        return;
    }
    if (a.fallTime == 0) {
        a.fallTime = 1;
    } else if (a.fallTime <= 3) {
        a.fallTime = static_cast<u16>(a.fallTime + 1);
        a.y = static_cast<u16>(a.y + 1);
    } else if (a.fallTime <= 5) {
        a.fallTime = 5;
        a.y = static_cast<u16>(a.y + 1);
        if (HasFloorCell(a.x, static_cast<u16>(a.y + 1), w)) a.fallTime = 0;
        else a.y = static_cast<u16>(a.y + 1);
    }
}

void ProcessPlayerDizzy() {
    if (queuePlayerDizzy != 0) {
        if (playerClingDir != 0) {
            queuePlayerDizzy = 0;
            playerDizzyLeft = 0;
        } else if (TestPlayerMove(DIR4_SOUTH, playerX, static_cast<u16>(playerY + 1)) != MOVE_FREE) {
            queuePlayerDizzy = 0;
            StartSound(SOUND_LANDING);
            isPlayerFalling = 0;
            playerFrame = DIZZY_LANDING_FRAME;
            playerDizzyLeft = DIZZY_FRAMES;
        } else if (playerDizzyLeft > 0) {
            Countdown();
        }
    } else if (playerDizzyLeft > 0) {
        if (playerClingDir != 0) {
            queuePlayerDizzy = 0;
            playerDizzyLeft = 0;
        } else {
            Countdown();
        }
    }
}

bool ProcessPlayer() {
    if (IsBelowMap(playerY)) {
        if (playerDeadTime == 0) {
            playerDeadTime = 1;
            if (playerY == maxScrollY + 22) playerY = static_cast<u16>(playerY + 1);
            speechframe = static_cast<u8>((speechframe + 1) % SPEECH_FRAME_COUNT);
            playerFallDeadTime = 2;
            StartSound(SOUND_DEATH);
            // The game stands still a moment; the player is not drawn.
            while (playerFallDeadTime <= FALL_DEATH_PAUSE_END) {
                WaitHard(2);
                playerFallDeadTime = static_cast<u8>(playerFallDeadTime + 1);
            }
            return true;
        }
        return playerFallDeadTime != 0 ? FallDeathStep() : DeathStep();
    }
    if (playerFallDeadTime != 0) return FallDeathStep();
    if (playerDeadTime != 0) return DeathStep();
    DrawLivingPlayer();
    return true;
}

void ProcessActors() {
    // numActors is read again after every actor: actors appended by ticks
    // or explosions run in the same pass.
    for (u16 i = 0; i < numActors; ++i) {
        Actor& a = actors[i];
        if (a.dead != 0) continue;
        // Killed before its tick: one that walked below the map never runs there.
        if (IsBelowMap(a.y)) {
            a.dead = 1;
            continue;
        }
        nextDrawMode = DRAW_MODE_NORMAL;
        if (a.hurtCooldown > 0) a.hurtCooldown = static_cast<u8>(a.hurtCooldown - 1);
        if (IsSpriteVisible(a.sprite, a.frame, a.x, a.y) != 0) {
            if (a.stayActive != 0) a.forceActive = 1;
        } else {
            if (a.forceActive == 0) continue;
            nextDrawMode = DRAW_MODE_HIDDEN;
        }
        if (a.weighted != 0) ApplyActorGravity(a);
        if (IsSpriteVisible(a.sprite, a.frame, a.x, a.y) != 0) nextDrawMode = DRAW_MODE_NORMAL;
        if (a.tick != nullptr) a.tick(i);

        const u16 sprite = a.sprite, frame = a.frame, x = a.x, y = a.y;
        if (IsExplodable(sprite) && IsNearExplosion(sprite, frame, x, y) != 0 &&
            !((sprite == SPRITE_SPIKE || sprite == SPRITE_SPIKE_OTHER) && frame == SPIKE_WITHDRAWN_FRAME)) {
            ExplodeActor(a, sprite, frame, x, y);
            continue;
        }
        if (InteractPlayer(i, sprite, frame, x, y) == 0 && nextDrawMode != DRAW_MODE_HIDDEN)
            DrawSprite(a.sprite, a.frame, a.x, a.y, nextDrawMode);
    }
}

FrameEnd StepFrame() {
    Trace(2);
    AnimatePalette();

    Trace(3);
    outport(0x3C4, 0x0F02);  // sequencer map mask: all planes
    outport(0x3CE, 0x0105);  // graphics controller: write mode 1

    // Boxes the input step opens appear on the page shown.
    Trace(4);
    SelectDrawPage(activePage);
    const u8 input = frameInputSeam != nullptr ? frameInputSeam(demoState) : ProcessGameInput(demoState);
    SelectDrawPage(static_cast<u16>(1 - activePage));
    if (input == 1) return FrameEnd::Quit;
    if (input == 2) return FrameEnd::Next;

    Trace(5);
    MovePlayer();
    if (scooterMounted != 0) MovePlayerScooter();

    Trace(6);
    ProcessPlayerDizzy();

    Trace(7);
    if (numPlatforms > 0) MovePlatforms();
    Trace(8);
    if (numFountains > 0) MoveFountains();

    Trace(9);
    DrawMapRegion();

    Trace(10);
    if (!ProcessPlayer()) return FrameEnd::Next;

    Trace(11);
    StepFrameCounters();
    DrawFountains();

    Trace(12);
    isPlayerNearHintGlobe = 0;
    ProcessActors();

    // A mystery wall acts on it during exactly one actor pass.
    Trace(13);
    if (mysteryWallTime != 0) mysteryWallTime = 0;

    Trace(14);
    MoveShards();
    Trace(15);
    MoveSpawners();
    Trace(16);
    const u16 sparkleColumn = DrawIceSparkle();
    Trace(17);
    DrawRain(sparkleColumn);
    Trace(18);
    DrawExplosions();
    Trace(19);
    MoveDecorations();
    Trace(20);
    if (areLightsActive != 0) DrawLights();

    Trace(21);
    if (demoState != DEMO_STATE_NONE)
        DrawSprite(SPRITE_DEMO_SIGN, 0, DEMO_SIGN_COLUMN, DEMO_SIGN_ROW, DRAW_MODE_ABSOLUTE);

    Trace(22);
    SelectDrawPage(activePage);
    activePage = static_cast<u16>(1 - activePage);
    SelectActivePage(static_cast<u8>(activePage));

    Trace(23);
    if (pounceHintState == 1) {
        pounceHintState = 2;
        ShowPounceHint();
    }

    Trace(24);
    if (winLevel != 0) {
        winLevel = 0;
        StartSound(SOUND_LEVEL_WON);
        StartNextLevel();
    } else if (winGame != 0) {
        ShowEnding();
        return FrameEnd::Quit;
    }
    return FrameEnd::Next;
}

void RunFrameLoop() {
    for (;;) {
        while (gameTickCount <= FRAME_TICKS - 1) cpu_halt();
        gameTickCount = 0;
        if (StepFrame() == FrameEnd::Quit) return;
    }
}

void ResetFrameLoopGlobals() {
    speechframe = 0;
    frameStepTrace = nullptr;
    frameInputSeam = nullptr;
}

// Player contact: the box test, the hurt, the pounce and the rules of every
// sprite the player can land on or touch.
#include "game/gameplay/player_contact.h"

#include "game/engine/draw.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/status_bar.h"
#include "game/engine/timer.h"
#include "game/engine/word.h"
#include "game/episode/episode.h"
#include "game/frontend/hints.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"

u16 isPounceReady = 0;
u16 lastrecoil = 0;
u16 isGodMode = 0;

namespace {

constexpr u16 SOUND_PICKUP_STAR = 1;
constexpr u16 SOUND_SCOOTER_MOUNT = 3;
constexpr u16 SOUND_POUNCE = 6;
constexpr u16 SOUND_PICKUP = 13;
constexpr u16 SOUND_HURT = 14;
constexpr u16 SOUND_SLUG_RELEASE = 17;
constexpr u16 SOUND_MONUMENT_PUSH = 20;
constexpr u16 SOUND_PIPE_TURN = 22;
constexpr u16 SOUND_EGG = 33;
constexpr u16 SOUND_SWALLOW = 39;
constexpr u16 SOUND_JUMP_PAD_ROBOT = 43;
constexpr u16 SOUND_BOSS_SHARD = 55;
constexpr u16 SOUND_TULIP_CATCH = 62;

constexpr u16 SPRITE_STAR_SPARKLE = 23;

// Pounce heights.
constexpr u16 POUNCE_SWITCH = 3;
constexpr u16 POUNCE_BARREL = 5;
constexpr u16 POUNCE_CREATURE = 7;
constexpr u16 POUNCE_HIGH = 15;
constexpr u16 POUNCE_LONG = 20;
constexpr u16 POUNCE_JUMP_PAD = 40;
constexpr u16 LONG_BOUNCE_HEIGHT = 19;
constexpr u16 STREAK_FOR_BONUS = 9;  // pounces before the one that gives it

constexpr u16 MAX_BOMBS = 9;
constexpr u16 MAX_HEALTH_CELLS = 5;

// The sparkle of a collected item.
void Sparkle(u16 x, u16 y) { NewSparkle(x, y, 3); }
void StarSparkle(u16 x, u16 y) { NewDecoration(SPRITE_STAR_SPARKLE, 8, x, y, 0, 1); }

// Whether the player's columns overlap an actor's columns x .. x + w - 1.
bool ColumnsOverlap(u16 x, u16 w) { return playerX + 2 >= x && playerX < x + w; }

// A collected prize: points, its floating number, the sparkle and sound 13.
// The actor is gone before anything is made: the number may take its slot.
u16 CollectPrize(Actor& a, u16 x, u16 y, u32 points, u16 scoreActor) {
    a.dead = 1;
    AddScore(points);
    NewActor(scoreActor, x, y);
    Sparkle(x, y);
    StartSound(SOUND_PICKUP);
    return 1;
}

// ---- Pounce rules ---------------------------------------------------------------

// Sprites 25, 51, 54, 113, 118, 126 and 101: creatures that take several
// pounces and flash white when hit.
u16 PounceCreature(Actor& a, u16 sprite, u16 frame, u16 x, u16 y) {
    const u16 height = sprite == 101 ? POUNCE_HIGH : POUNCE_CREATURE;
    if (TryPounce(height) == 0) {
        HurtIfTouching(sprite, frame, x, y);
        return 0;
    }
    StartSound(SOUND_POUNCE);
    switch (sprite) {
    case 25:
        a.hurtCooldown = 5;
        a.data1 = U16(a.data1 - 1);
        nextDrawMode = DRAW_MODE_WHITE;
        if (a.data1 != 0) return 0;
        a.dead = 1;
        AddScoreForSprite(25);
        NewPounceDecoration(x, y);
        return 1;
    case 51:
    case 54:
        a.hurtCooldown = 3;
        nextDrawMode = DRAW_MODE_WHITE;
        a.data5 = U16(a.data5 - 1);
        if (a.data5 != 0) return 0;
        a.dead = 1;
        if (sprite == 51) NewActor(65, x, y);  // the ghost leaves a baby ghost
        NewPounceDecoration(U16(x - 1), U16(y + 1));
        AddScoreForSprite(51);  // both score as the ghost
        return 1;
    case 101:
        a.hurtCooldown = 6;
        a.data5 = U16(a.data5 - 1);
        if (a.data5 != 0) {
            nextDrawMode = DRAW_MODE_WHITE;
            return 0;
        }
        // The star comes first, so it cannot take this slot.
        NewActor(1, x, y);
        NewPounceDecoration(x, y);
        a.dead = 1;
        return 1;
    default:  // 113, 118, 126
        a.hurtCooldown = 3;
        nextDrawMode = DRAW_MODE_WHITE;
        if (sprite != 118) {
            a.data5 = U16(a.data5 - 1);
            if (a.data5 != 0) return 0;
        }
        a.dead = 1;
        AddScoreForSprite(sprite);
        NewPounceDecoration(x, y);
        return 1;
    }
}

// Sprite 86, the parachute ball: scores by how it was caught.
u16 PounceParachuteBall(Actor& a, u16 sprite, u16 frame, u16 x, u16 y) {
    if (TryPounce(POUNCE_CREATURE) == 0) {
        HurtIfTouching(sprite, frame, x, y);
        return 0;
    }
    StartSound(SOUND_POUNCE);
    a.hurtCooldown = 3;
    a.data3 = 0;
    a.data5 = U16(a.data5 - 1);
    const u16 walking = a.data1;
    const u16 falling = a.fallTime;
    if (walking == 0 && falling == 0 && a.data5 != 0) {
        a.data2 = 0;
        nextDrawMode = DRAW_MODE_WHITE;
        a.data1 = U16(1 + (GameRand() & 1));
        return 0;
    }
    NewPounceDecoration(x, y);
    a.dead = 1;
    if (walking != 0) {
        AddScore(3200);
        NewActor(ACTOR_SCORE_3200, x, y);
    } else if (falling != 0) {
        AddScore(12800);
        NewActor(ACTOR_SCORE_12800, x, y);
    } else {
        AddScore(800);
    }
    return 0;
}

// Sprite 152: the tulip launcher holds a player who drops into its mouth
// for 20 frames (eastFree counts them; westFree marks the player inside),
// then throws it up with a long bounce.
u16 InteractTulip(Actor& a, u16 x, u16 y) {
    if (a.eastFree != 0) {
        a.eastFree = U16(a.eastFree - 1);
        if (a.eastFree != 0) return 0;
        isPlayerFalling = 1;
        isPounceReady = 1;
        if (a.hurtCooldown == 0) TryPounce(POUNCE_LONG);
        StartSound(SOUND_POUNCE);
        blockMovementCmds = 0;
        blockActionCmds = 0;
        playerFallTime = 0;
        a.westFree = 1;
        a.data1 = 1;
        a.data2 = 0;
        playerY = U16(playerY - 2);
        BubbleOnce(sawTulipLauncherBubble, ACTOR_BUBBLE_EVENT);
        return 0;
    }
    if (a.westFree != 0) return 0;
    if (isPlayerFalling != 0 && playerX >= x + 1 && playerX <= x + 3 &&
        (playerY == U16(y - 1) || playerY == U16(y - 2))) {
        isPlayerFalling = 0;
        a.westFree = 1;
        a.eastFree = 20;
        a.data1 = 1;
        a.data2 = 0;
        blockMovementCmds = 1;
        blockActionCmds = 1;
        isPounceReady = 0;
        playerRecoilLeft = 0;
        StartSound(SOUND_TULIP_CATCH);
    }
    return 0;
}

// The boss: its own pounce zone, its hit count and its flight.
u16 InteractBoss(Actor& a, u16 frame, u16 x, u16 y) {
    const FrameSize size = ActorFrameSize(SPRITE_BOSS, frame);
    if (playerY >= U16(y - 7) && playerY <= U16(y - 2) && ColumnsOverlap(x, size.width)) isPounceReady = 1;
    if (a.eastFree != 0 || a.data5 == episode::settings.bossContactHitLimit || a.hurtCooldown != 0) return 1;
    if (TryPounce(POUNCE_CREATURE) == 0) {
        HurtIfTouching(SPRITE_BOSS, frame, x, y);
        return 1;
    }
    StartSound(SOUND_POUNCE);
    a.hurtCooldown = 7;
    a.westFree = 10;
    a.data5 = U16(a.data5 + 1);
    if (a.data1 != 2) {
        // Into its flight, sweeping east at once.
        a.weighted = 0;
        a.data1 = 2;
        a.data2 = 31;
        a.data3 = 0;
        a.data4 = 1;
        a.fallTime = 0;
    }
    if (a.data5 == 4) {
        NewShard(SPRITE_BOSS, 1, x, U16(y - 4));
        StartSound(SOUND_BOSS_SHARD);
    }
    BossDust(x, y);
    return 1;
}

// The pounce rules, and the sprites each applies to. The tulip launcher
// (sprite 152) has a rule of its own, tried before the table; any other
// sprite not in the table has none.
enum class Pounce : u8 {
    NONE,
    BARREL,          // barrels and baskets
    JUMP_PAD,
    JUMP_PAD_ROBOT,
    ONE_POUNCE,      // creatures one pounce kills, hurting while not pounced
    EGG,
    PARACHUTE_BALL,
    PINK_WORM,
    SENTRY_ROBOT,
    BOUNCE_OFF,      // a pounce kills nothing and breaks the streak
    ROCKET,
    MANY_LIVES,      // creatures with a life count (PounceCreature)
};

struct PounceEntry {
    u16 sprite;
    Pounce rule;
};

constexpr PounceEntry POUNCE_RULES[] = {
    {0, Pounce::BARREL},          {29, Pounce::BARREL},
    {2, Pounce::JUMP_PAD},        {16, Pounce::JUMP_PAD_ROBOT},
    {65, Pounce::ONE_POUNCE},     {106, Pounce::ONE_POUNCE},    {187, Pounce::ONE_POUNCE},
    {74, Pounce::EGG},            {75, Pounce::EGG},
    {86, Pounce::PARACHUTE_BALL}, {124, Pounce::PINK_WORM},     {127, Pounce::SENTRY_ROBOT},
    {129, Pounce::BOUNCE_OFF},    {145, Pounce::BOUNCE_OFF},    {188, Pounce::ROCKET},
    {25, Pounce::MANY_LIVES},     {51, Pounce::MANY_LIVES},     {54, Pounce::MANY_LIVES},
    {101, Pounce::MANY_LIVES},    {113, Pounce::MANY_LIVES},    {118, Pounce::MANY_LIVES},
    {126, Pounce::MANY_LIVES},
};

Pounce PounceRuleOf(u16 sprite) {
    for (const PounceEntry& e : POUNCE_RULES)
        if (e.sprite == sprite) return e.rule;
    return Pounce::NONE;
}

// Answers whether `sprite` (with this actor's state) has a pounce rule; if
// so `result` is the contact's answer.
bool PounceRule(u16 index, Actor& a, u16 sprite, u16 frame, u16 x, u16 y, u16& result) {
    result = 0;
    if (sprite == 152) {
        result = InteractTulip(a, x, y);
        return true;
    }
    const Pounce rule = PounceRuleOf(sprite);
    if (rule == Pounce::NONE) return false;
    if (sprite == 2 && a.data5 != 0) return false;  // the hanging pad throws the player down (touch)
    if (a.hurtCooldown != 0) {
        // Only the one-pounce creatures still hurt while their cooldown runs.
        if (rule == Pounce::ONE_POUNCE) HurtIfTouching(sprite, frame, x, y);
        return true;
    }
    switch (rule) {
    case Pounce::NONE:
        break;
    case Pounce::BARREL:
        if (TryPounce(POUNCE_BARREL) == 0) return true;
        DestroyBarrel(index);
        AddScore(100);
        NewActor(ACTOR_SCORE_100, x, y);
        result = 1;
        return true;
    case Pounce::JUMP_PAD:
        if (TryPounce(POUNCE_JUMP_PAD) == 0) return true;
        StartSound(SOUND_POUNCE);
        BubbleOnce(sawJumpPadBubble, ACTOR_BUBBLE_EVENT);
        a.data1 = 3;
        return true;
    case Pounce::JUMP_PAD_ROBOT:
        if (TryPounce(POUNCE_LONG) == 0) return true;
        StartSound(SOUND_JUMP_PAD_ROBOT);
        a.data1 = 3;
        return true;
    case Pounce::ONE_POUNCE:
        if (TryPounce(POUNCE_CREATURE) == 0) {
            HurtIfTouching(sprite, frame, x, y);
            return true;
        }
        StartSound(SOUND_POUNCE);
        a.dead = 1;
        NewPounceDecoration(x, y);
        AddScoreForSprite(sprite);
        result = 1;
        return true;
    case Pounce::EGG:
        if (TryPounce(POUNCE_CREATURE) == 0) return true;
        StartSound(SOUND_EGG);
        a.data2 = a.data2 == 0 ? 10 : 1;
        return true;
    case Pounce::PARACHUTE_BALL:
        result = PounceParachuteBall(a, sprite, frame, x, y);
        return true;
    case Pounce::PINK_WORM:
        if (TryPounce(POUNCE_CREATURE) == 0) return true;
        AddScoreForSprite(124);
        StartSound(SOUND_POUNCE);
        NewPounceDecoration(x, y);
        a.dead = 1;
        NewActor(128, x, y);  // the pink worm leaves its slime
        result = 1;
        return true;
    case Pounce::SENTRY_ROBOT: {
        const bool lightsOdd = (areLightsActive != 0) != (hasLightSwitch != 0);
        if (!lightsOdd || TryPounce(POUNCE_HIGH) == 0) {
            HurtIfTouching(sprite, frame, x, y);
            return true;
        }
        a.hurtCooldown = 3;
        StartSound(SOUND_POUNCE);
        if (a.data1 == 0) {
            a.frame = 8;
            result = 1;
        } else {
            a.frame = 7;
        }
        return true;
    }
    case Pounce::BOUNCE_OFF:
        if (TryPounce(POUNCE_CREATURE) == 0) {
            HurtIfTouching(sprite, frame, x, y);
            return true;
        }
        pounceStreak = 0;  // these never count for the streak
        StartSound(SOUND_POUNCE);
        a.hurtCooldown = 5;
        return true;
    case Pounce::ROCKET:
        if (x == playerX && TryPounce(POUNCE_BARREL) != 0) StartSound(SOUND_POUNCE);
        return true;
    case Pounce::MANY_LIVES:
        result = PounceCreature(a, sprite, frame, x, y);
        return true;
    }
    return false;
}

// ---- Touch rules ------------------------------------------------------------------

// Sprite 105: a pipe end. An exit (data2 0) lets a travelling player out; an
// entrance takes a player jumping or bouncing up into its mouth.
void TouchPipeEnd(const Actor& a, u16 x, u16 y) {
    const bool atMouth = playerY == U16(y + 2) || playerY == U16(y + 3);
    if (a.data2 == 0 && atMouth) {
        if (isPlayerPushed == 0) return;
        queuePlayerDizzy = 1;
        isPlayerInPipe = 0;
        playerX = x;
        ClearPlayerPush();
        BubbleOnce(sawPipeBubble, ACTOR_BUBBLE_EVENT);
        return;
    }
    const bool rising = isPlayerRecoiling != 0 || (isPlayerFalling == 0 && cmdJump != 0);
    if (rising && x == playerX && atMouth) isPlayerInPipe = 1;
}

void TouchTransporter(const Actor& a, u16 x, u16 y) {
    if (transporterTimeLeft != 0) return;
    if (playerX >= x && playerX <= x + 2 && playerY == y) {
        isPlayerNearTransporter = 1;
        if (cmdNorth != 0) {
            isPlayerFalling = 0;
            transporterTimeLeft = 15;
            activeTransporter = a.data5;
        }
    } else {
        isPlayerNearTransporter = 0;
    }
}

void TouchScooter(u16 y) {
    if (isPlayerFalling == 0 || (playerY != y && playerY != U16(y + 1))) return;
    scooterMounted = 4;
    StartSound(SOUND_SCOOTER_MOUNT);
    ClearPlayerPush();
    isPlayerFalling = 0;
    playerFallTime = 0;
    isPounceReady = 0;
    pounceStreak = 0;
    BubbleOnce(sawScooterBubble, ACTOR_BUBBLE_EVENT);
}

// Sprite 149: the exit monster swallows the player while its mouth is open
// and ends the level after its countdown (data4).
u16 TouchExitMonster(Actor& a, u16 x, u16 y) {
    if (a.data4 != 0) {
        a.data4 = U16(a.data4 - 1);
        a.frame = 0;
        if (a.data4 != 0) return 1;
        winLevel = 1;
        return 0;
    }
    if (a.data1 != 0 && y == playerY && playerX >= x) {
        a.frame = 0;
        a.data4 = 5;
        a.data5 = 0;
        blockActionCmds = 1;
        blockMovementCmds = 1;
        StartSound(SOUND_SWALLOW);
    }
    return 1;
}

u16 TouchRule(Actor& a, u16 sprite, u16 frame, u16 x, u16 y) {
    switch (sprite) {
    case 1:
        StarSparkle(x, y);
        gameStars += 1;
        StartSound(SOUND_PICKUP_STAR);
        a.dead = 1;
        AddScoreForSprite(1);
        NewActor(ACTOR_SCORE_200, x, y);
        UpdateStars();
        return 1;
    case 2:  // the hanging jump pad (data5 set): thrown down
        if (a.hurtCooldown == 0 && scooterMounted == 0 && (isPlayerFalling == 0 || isPlayerRecoiling != 0)) {
            a.hurtCooldown = 2;
            StartSound(SOUND_POUNCE);
            a.data1 = 3;
            playerJumpStep = 0;
            playerFallTime = 4;
            isPlayerFalling = 1;
            isPlayerRecoiling = 0;
            playerRecoilLeft = 0;
        }
        return 0;
    case 3: case 4: case 5: case 6: case 20: case 41: case 44: case 45: case 46: case 47: case 48: case 49:
    case 50: case 63: case 78: case 80: case 92: case 111: case 112: case 128: case 151: case 202:
        HurtPlayer();
        return 0;
    case 68:  // vanishes on contact
        HurtPlayer();
        a.dead = 1;
        return 0;
    case 7: case 8: case 9: case 10:  // head switches
        if (a.frame == 0) {
            a.y = U16(a.y - 1);
            a.frame = 1;
        }
        return 0;
    case 17: case 18: case 87: case 88: case 89:  // retracted spikes are neither felt nor drawn
        if (frame > 1) return 1;
        HurtPlayer();
        return 0;
    case 28: {
        a.dead = 1;
        StartSound(SOUND_PICKUP_STAR);
        Sparkle(x, y);
        if (sawHealthHint == 0) {
            sawHealthHint = 1;
            ShowHealthHint();
        }
        if (playerHealth > playerHealthCells) {
            AddScore(12800);
            NewActor(ACTOR_SCORE_12800, x, y);
        } else {
            playerHealth = U16(playerHealth + 1);
            UpdateHealth();
            AddScore(100);
            NewActor(ACTOR_SCORE_100, x, y);
        }
        return 1;
    }
    case 32: case 34: case 36: case 38:
        return CollectPrize(a, x, y, 200, ACTOR_SCORE_200);
    case 39:
        winLevel = 1;
        return 0;
    case 43:
    case 237:
        if (a.data5 != 0) {
            a.y = a.data2;
            a.data4 = 0;
            if (a.data2 >= U16(playerY - 3) || a.frame == 6) HurtPlayer();
            a.frame = 0;
        } else if (y >= U16(playerY - 3)) {
            HurtPlayer();
        }
        return 0;
    case 55:
        a.data1 = 1;
        HurtPlayer();
        return 0;
    case 57:
        if (playerBombs >= MAX_BOMBS) return 0;  // stays where it lies
        a.dead = 1;
        playerBombs = U16(playerBombs + 1);
        sawBombHint = 1;
        AddScore(100);
        NewActor(ACTOR_SCORE_100, x, y);
        UpdateBombs();
        Sparkle(x, y);
        StartSound(SOUND_PICKUP);
        return 1;
    case 60:  // foot switch
        if (a.data1 <= 3 && a.data4 == 0) {
            isPlayerFalling = 1;
            queuePlayerDizzy = 0;
            playerDizzyLeft = 0;
            TryPounce(POUNCE_SWITCH);
            a.data1 = U16(a.data1 + 1);
            if (a.data2 == 0) {
                a.data3 = 64;
                a.data2 = 1;
            } else {
                a.data3 = 0;
            }
            a.data4 = 1;
        }
        return 0;
    case 64:  // monument
        BubbleOnce(sawMonumentBubble, ACTOR_BUBBLE_TRAP);
        if (x == playerX + 2) {
            SetPlayerPush(7, 5, 2, 40, 0, 1);
            StartSound(SOUND_MONUMENT_PUSH);
        } else if (playerX == x + 2) {
            SetPlayerPush(3, 5, 2, 17, 0, 1);
            StartSound(SOUND_MONUMENT_PUSH);
        }
        return 0;
    case 69: {  // roamer slug
        static constexpr u16 releases[4] = {172, 34, 176, 174};
        const u16 r = GameRand();  // drawn on every contact
        if (a.hurtCooldown != 0) return 0;
        a.hurtCooldown = 10;
        if (TryPounce(POUNCE_CREATURE) != 0) StartSound(SOUND_POUNCE);
        else playerClingDir = 0;
        NewSpawner(releases[r & 3], x, U16(y + 1));
        StartSound(SOUND_SLUG_RELEASE);
        a.data2 = U16(a.data2 - 1);
        nextDrawMode = DRAW_MODE_WHITE;
        if (a.data2 == 0) {
            a.dead = 1;
            NewPounceDecoration(U16(x - 1), U16(y + 1));
        }
        return 0;
    }
    case 70: case 71: case 72: case 73: {  // pipe corners turn a travelling player
        static constexpr u16 turns[4] = {1, 5, 7, 3};
        if (isPlayerInPipe != 0) {
            SetPlayerPush(turns[sprite - 70], 100, 2, 255, 0, 0);
            StartSound(SOUND_PIPE_TURN);
        }
        return 1;
    }
    case 82:  // health cell
        a.dead = 1;
        AddScore(12800);
        NewActor(ACTOR_SCORE_12800, x, y);
        Sparkle(x, y);
        StartSound(SOUND_PICKUP);
        if (playerHealthCells < MAX_HEALTH_CELLS) playerHealthCells = U16(playerHealthCells + 1);
        BubbleOnce(sawHamburgerBubble, ACTOR_BUBBLE_EVENT);
        UpdateHealth();
        return 1;
    case 83:
    case 84:
        if (frame != 0) HurtPlayer();
        return 0;
    case 85: case 141: case 146: case 223: case 194: case 196: case 198: case 200: case 220:
        return CollectPrize(a, x, y, 800, ACTOR_SCORE_800);
    case 94: case 134: case 135: case 136: case 137: case 138: case 139: case 140: case 147: case 168: case 170:
    case 172: case 226: case 229: case 232:
        return CollectPrize(a, x, y, 400, ACTOR_SCORE_400);
    case 153: case 174: case 176:
        return CollectPrize(a, x, y, 3200, ACTOR_SCORE_3200);
    case 154: case 155:
        return CollectPrize(a, x, y, 1600, ACTOR_SCORE_1600);
    case 105:
        TouchPipeEnd(a, x, y);
        return 0;
    case 108:
        TouchTransporter(a, x, y);
        return 1;
    case 114:
        TouchScooter(y);
        return 0;
    case 149:
        return TouchExitMonster(a, x, y);
    case 162:  // bear trap
        if (a.data2 == 0 && x == playerX && y == playerY) {
            a.data2 = 1;
            blockMovementCmds = 1;
            BubbleOnce(sawBearTrapBubble, ACTOR_BUBBLE_TRAP);
        }
        return 0;
    case 186:  // exit plant
        if (a.frame == 0 && x < playerX && playerX <= x + 4 && (playerY == U16(y - 4) || playerY == U16(y - 3)) &&
            isPlayerFalling != 0) {
            a.data5 = 1;
            blockMovementCmds = 1;
            blockActionCmds = 1;
            a.frame = 1;
            StartSound(SOUND_SWALLOW);
        }
        return 0;
    case 189:  // invincibility orb
        a.dead = 1;
        NewActor(ACTOR_INVINCIBILITY_BUBBLE, U16(playerX - 1), U16(playerY + 1));
        StarSparkle(x, y);
        AddScore(12800);
        NewActor(ACTOR_SCORE_12800, x, y);
        StartSound(SOUND_PICKUP_STAR);
        return 1;
    case 233:
    case 234:
        if (frame > 1) HurtPlayer();
        return 0;
    default:
        return 0;
    }
}

}  // namespace

bool (*isTouchingPlayerAnswer)(u16, u16, u16, u16) = nullptr;
void (*hurtPlayerTrace)() = nullptr;

void NewBubble(u16 type) { NewActor(type, U16(playerX - 1), U16(playerY - 5)); }

void BubbleOnce(u16& saw, u16 type) {
    if (saw != 0) return;
    saw = 1;
    NewBubble(type);
}

bool IsTouchingPlayer(u16 sprite, u16 frame, u16 x, u16 y) {
    if (isTouchingPlayerAnswer != nullptr) return isTouchingPlayerAnswer(sprite, frame, x, y);
    if (playerDeadTime != 0) return false;
    const FrameSize size = ActorFrameSize(sprite, frame);
    bool columns;
    if (sprite == SPRITE_EXPLOSION && x > mapWidth) {
        // Placed west of column 0: its x has wrapped, its east edge has not.
        columns = playerX == 0 || U16(x + size.width) > playerX;
    } else {
        columns = (x < playerX && x + size.width > playerX) || (playerX <= x && x <= playerX + 2);
    }
    if (!columns) return false;
    // Kept: y - h is taken in 16 bits, so a frame reaching above row 0
    // counts only when its bottom row lies within the player's rows.
    const u16 aboveTop = U16(y - size.height);
    const u16 playerTop = U16(playerY - 4);
    if (aboveTop < playerY) return y >= playerY || y >= playerTop;
    return y >= playerTop && playerY >= y;
}

bool HurtIfTouching(u16 sprite, u16 frame, u16 x, u16 y) {
    // IsTouchingPlayer refuses a dead player too; this test keeps the refusal
    // when the tests' touch seam answers in its place.
    if (playerDeadTime != 0 || !IsTouchingPlayer(sprite, frame, x, y)) return false;
    HurtPlayer();
    return true;
}

void HurtPlayer() {
    if (hurtPlayerTrace != nullptr) hurtPlayerTrace();
    if (isPlayerInvincible != 0 || isPlayerInPipe != 0 || playerDeadTime != 0 || isGodMode != 0 ||
        blockActionCmds != 0 || activeTransporter != 0 || playerHurtCooldown != 0)
        return;
    playerClingDir = 0;  // a hit knocks the player off the wall
    if (sawHurtBubble == 0) {
        sawHurtBubble = 1;
        NewBubble(ACTOR_BUBBLE_HURT);
        if (pounceHintState == 0) pounceHintState = 1;
    }
    playerHealth = U16(playerHealth - 1);
    if (playerHealth == 0) {
        // The death sequence takes over: no redraw, no sound.
        playerDeadTime = 1;
        scooterMounted = 0;
        return;
    }
    UpdateHealth();
    playerHurtCooldown = HURT_COOLDOWN_FRAMES;
    StartSound(SOUND_HURT);
}

u16 TryPounce(u16 height) {
    if (playerDeadTime != 0 || playerDizzyLeft != 0) return 0;
    if ((isPlayerRecoiling != 0 && playerRecoilLeft >= 2) || (isPlayerFalling == 0 && playerJumpStep <= 6)) {
        // A further pounce within a bounce counts only at its start. Kept:
        // lastrecoil - 1 is taken in 16 bits, so before the first bounce
        // (lastrecoil 0) nothing counts here.
        if (playerRecoilLeft >= U16(lastrecoil - 1) && isPounceReady != 0 && isPlayerRecoiling != 0) {
            queuePlayerDizzy = 0;
            playerDizzyLeft = 0;
            isPlayerLongJumping = playerRecoilLeft > 18 ? 1 : 0;
            pounceHintState = 2;
            return 1;
        }
        return 0;
    }
    if (isPounceReady == 0) return 0;
    playerRecoilLeft = U16(height + 1);
    lastrecoil = playerRecoilLeft;
    isPlayerRecoiling = 1;
    queuePlayerDizzy = 0;
    playerDizzyLeft = 0;
    pounceHintState = 2;
    if (height >= LONG_BOUNCE_HEIGHT) {
        isPlayerLongJumping = 1;
        pounceStreak = 0;
    } else if (height == POUNCE_CREATURE) {
        isPlayerLongJumping = 0;
        if (pounceStreak == STREAK_FOR_BONUS) {
            pounceStreak = 0;
            NewBubble(ACTOR_BUBBLE_BONUS);
        } else {
            pounceStreak = U16(pounceStreak + 1);
        }
    } else {
        isPlayerLongJumping = 0;
        pounceStreak = 0;
    }
    return 1;
}

u16 InteractPlayer(u16 index, u16 sprite, u16 frame, u16 x, u16 y) {
    if (IsSpriteVisible(sprite, frame, x, y) == 0) return 1;
    isPounceReady = 0;
    if (index >= MAX_ACTORS) return 0;
    Actor& a = actors[index];
    if (sprite == SPRITE_BOSS) return InteractBoss(a, frame, x, y);

    const FrameSize size = ActorFrameSize(sprite, frame);
    // Kept: the row above the actor's top is taken in 16 bits.
    const u16 aboveTop = U16(y - size.height);
    const u16 reach = playerFallTime > 3 ? 2 : 1;  // a fast fall moves two rows a frame
    if (playerY >= aboveTop && playerY <= aboveTop + reach && ColumnsOverlap(x, size.width) && scooterMounted == 0)
        isPounceReady = 1;

    u16 result = 0;
    if (PounceRule(index, a, sprite, frame, x, y, result)) return result;
    if (playerDeadTime != 0) return 0;
    if (!IsTouchingPlayer(sprite, frame, x, y)) return 0;
    return TouchRule(a, sprite, frame, x, y);
}

void ResetPlayerContactGlobals() {
    isPounceReady = 0;
    lastrecoil = 0;
    pounceHintState = 0;
    sawHealthHint = 0;
    isGodMode = 0;
    isTouchingPlayerAnswer = nullptr;
    hurtPlayerTrace = nullptr;
}

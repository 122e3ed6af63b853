// Empty hooks for modules that do not exist yet, and the globals parked here.
#include "game/engine/hooks.h"

#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/scancodes.h"
#include "game/engine/status_bar.h"

// Parked here: the session driver owns it (see hooks.h).
u16 isInGame = 0;
// Parked here: the hints own it (see hooks.h).
u16 pounceHintState = 0;

u8 ProcessInGameKeys() { return isKeyDown[SCANCODE_ESC].load(std::memory_order_relaxed) != 0 ? 1 : 0; }

void MovePlayerScooter() {}

void ShowBombHint() {}

void (*saveGameStateTrace)(char) = nullptr;
void (*showLevelIntroTrace)(u16) = nullptr;
void (*showHealthHintTrace)() = nullptr;

void ShowHealthHint() {
    if (showHealthHintTrace != nullptr) showHealthHintTrace();
}

// ---- Saved games: the level-start slot in memory ------------------------------

namespace {

struct SavedGame {
    bool saved;
    u16 health, healthCells, bombs;
    u32 score, stars;
    u16 level, pounceHint;
};
SavedGame levelStartSave{};

}  // namespace

void SaveGameState(char slot) {
    if (saveGameStateTrace != nullptr) saveGameStateTrace(slot);
    if (slot != 'T') return;
    levelStartSave = {true, playerHealth, playerHealthCells, playerBombs, gameScore, gameStars, levelNum,
                      pounceHintState};
}

u8 LoadGameState(char slot) {
    if (slot != 'T') return 0;
    if (levelStartSave.saved) {
        playerHealth = levelStartSave.health;
        playerHealthCells = levelStartSave.healthCells;
        playerBombs = levelStartSave.bombs;
        gameScore = levelStartSave.score;
        gameStars = levelStartSave.stars;
        levelNum = levelStartSave.level;
        pounceHintState = levelStartSave.pounceHint;
    }
    return 1;
}

// ---------------------------------------------------------------------------------

void ShowLevelIntro(u16 level) {
    if (showLevelIntroTrace != nullptr) showLevelIntroTrace(level);
}

void (*showHintGlobeMessageTrace)(i16) = nullptr;
void (*showE1CliffhangerMessageTrace)(u16) = nullptr;

void ShowHintGlobeMessage(i16 message) {
    if (showHintGlobeMessageTrace != nullptr) showHintGlobeMessageTrace(message);
}

void ShowE1CliffhangerMessage(u16 message) {
    if (showE1CliffhangerMessageTrace != nullptr) showE1CliffhangerMessageTrace(message);
}

void ShowPounceHint() {}

void ShowEnding() {}

void ResetHookGlobals() {
    pounceHintState = 0;
    levelStartSave = {};
    saveGameStateTrace = nullptr;
    showLevelIntroTrace = nullptr;
    showHealthHintTrace = nullptr;
    showHintGlobeMessageTrace = nullptr;
    showE1CliffhangerMessageTrace = nullptr;
}

// Empty hooks for modules that do not exist yet, and the globals parked here.
#include "game/engine/hooks.h"

// Parked here: the session driver owns it (see hooks.h).
u16 isInGame = 0;

u8 ProcessInGameKeys() { return 0; }

void MovePlayerScooter() {}

void ShowBombHint() {}

void (*saveGameStateTrace)(char) = nullptr;
void (*showLevelIntroTrace)(u16) = nullptr;
void (*showHealthHintTrace)() = nullptr;

void ShowHealthHint() {
    if (showHealthHintTrace != nullptr) showHealthHintTrace();
}

void ShowHintGlobeMessage(i16) {}

void ShowE1CliffhangerMessage(u16) {}

void SaveGameState(char slot) {
    if (saveGameStateTrace != nullptr) saveGameStateTrace(slot);
}

void ShowLevelIntro(u16 level) {
    if (showLevelIntroTrace != nullptr) showLevelIntroTrace(level);
}

void ResetHookGlobals() {
    saveGameStateTrace = nullptr;
    showLevelIntroTrace = nullptr;
    showHealthHintTrace = nullptr;
}

// Empty hooks for modules that do not exist yet, and the globals parked here.
#include "game/engine/hooks.h"

// Parked here: the session driver owns it (see hooks.h).
u16 isInGame = 0;

u8 ProcessInGameKeys() { return 0; }

bool (*isTouchingPlayerAnswer)(u16, u16, u16, u16) = nullptr;
void (*hurtPlayerTrace)() = nullptr;

bool IsTouchingPlayer(u16 sprite, u16 frame, u16 x, u16 y) {
    return isTouchingPlayerAnswer != nullptr && isTouchingPlayerAnswer(sprite, frame, x, y);
}

void HurtPlayer() {
    if (hurtPlayerTrace != nullptr) hurtPlayerTrace();
}

u16 InteractPlayer(u16, u16, u16, u16, u16) { return 0; }

void MovePlayerScooter() {}

void ShowBombHint() {}

void (*saveGameStateTrace)(char) = nullptr;
void (*showLevelIntroTrace)(u16) = nullptr;

void SaveGameState(char slot) {
    if (saveGameStateTrace != nullptr) saveGameStateTrace(slot);
}

void ShowLevelIntro(u16 level) {
    if (showLevelIntroTrace != nullptr) showLevelIntroTrace(level);
}

void (*showHintGlobeMessageTrace)(u16) = nullptr;
void (*showE1CliffhangerMessageTrace)(u16) = nullptr;

void ShowHintGlobeMessage(u16 message) {
    if (showHintGlobeMessageTrace != nullptr) showHintGlobeMessageTrace(message);
}

void ShowE1CliffhangerMessage(u16 message) {
    if (showE1CliffhangerMessageTrace != nullptr) showE1CliffhangerMessageTrace(message);
}

void ResetHookGlobals() {
    showHintGlobeMessageTrace = nullptr;
    showE1CliffhangerMessageTrace = nullptr;
    saveGameStateTrace = nullptr;
    showLevelIntroTrace = nullptr;
    isTouchingPlayerAnswer = nullptr;
    hurtPlayerTrace = nullptr;
}

// Empty hooks for modules that do not exist yet, and the globals parked here.
#include "game/engine/hooks.h"

// Parked here: the session driver owns it (see hooks.h).
u16 isInGame = 0;

u8 ProcessInGameKeys() { return 0; }

bool IsTouchingPlayer(u16, u16, u16, u16) { return false; }

void HurtPlayer() {}

u16 InteractPlayer(u16, u16, u16, u16, u16) { return 0; }

void MovePlayerScooter() {}

void ShowBombHint() {}

void (*showLevelIntroTrace)(u16) = nullptr;

void ShowLevelIntro(u16 level) {
    if (showLevelIntroTrace != nullptr) showLevelIntroTrace(level);
}

void ResetHookGlobals() {
    showLevelIntroTrace = nullptr;
}

// Empty hooks for modules that do not exist yet, and the globals parked here.
#include "game/engine/hooks.h"

#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/scancodes.h"
#include "game/engine/status_bar.h"

// Parked here: the session driver owns it (see hooks.h).
u16 isInGame = 0;

u8 ProcessInGameKeys() { return isKeyDown[SCANCODE_ESC].load(std::memory_order_relaxed) != 0 ? 1 : 0; }

void ShowBombHint() {}

void (*showLevelIntroTrace)(u16) = nullptr;
void (*showHealthHintTrace)() = nullptr;

void ShowHealthHint() {
    if (showHealthHintTrace != nullptr) showHealthHintTrace();
}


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
    showLevelIntroTrace = nullptr;
    showHealthHintTrace = nullptr;
    showHintGlobeMessageTrace = nullptr;
    showE1CliffhangerMessageTrace = nullptr;
}

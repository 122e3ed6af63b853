// Empty hooks for modules that do not exist yet.
#include "game/engine/hooks.h"

u8 ProcessInGameKeys() { return 0; }

bool IsTouchingPlayer(u16, u16, u16, u16) { return false; }

void HurtPlayer() {}

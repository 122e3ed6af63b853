// Empty hooks for modules that do not exist yet, and the globals parked here.
#include "game/engine/hooks.h"

#include "game/engine/level.h"
#include "game/engine/status_bar.h"

// Parked here: the session driver owns it (see hooks.h).
u16 isInGame = 0;

void ResetHookGlobals() {}

// The developer-mode dialogs.
#include "game/session/debug_dialogs.h"

// Stand-ins until the dialogs are built.
void ToggleGodMode() {}
void ShowMemoryUsage() {}

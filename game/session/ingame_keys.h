// The in-game keys of a frame (ProcessInGameKeys, declared in
// game/engine/input.h): the developer-mode switch, quit, and the help menu
// with its save dialog. Game thread.
#pragma once

#include "platform/pc/types.h"

// The help menu (F1): "S" the save dialog, "Esc" closes; other keys are
// ignored.
void ShowHelpMenu();

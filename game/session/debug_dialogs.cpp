// The developer-mode dialogs.
#include "game/session/debug_dialogs.h"

#include "game/engine/draw.h"
#include "game/engine/text_ui.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/player_contact.h"
#include "game/session/startup.h"

// Shows two text frames, each ending in WaitSpinner. God mode is flipped before its frame is
// drawn, so the message gives the new state; any nonzero value counts as on and becomes 0. The
// memory frame prints its labels first, then the figures flush right on the same rows.
void ToggleGodMode() {
    isGodMode = isGodMode != 0 ? 0 : 1;
    UnfoldTextFrame(2, 4, 28, "God Toggle",
                    isGodMode != 0 ? "The god mode is now ON!" : "The god mode is now OFF!");
    WaitSpinner(32, 4);
}

void ShowMemoryUsage() {
    UnfoldTextFrame(2, 8, 30, "- Memory Usage -", "Press ANY key.");
    DrawTextLine(12, 4, "Memory free:");
    DrawTextLine(16, 5, "Take Up:");
    // The map's figure is fixed: the map buffer never changes size.
    DrawTextLine(7, 6, "Total Map Memory:  65049");
    DrawTextLine(11, 7, "Total Actors:");
    DrawNumberFlushRight(30, 4, totalMemFreeAfter);
    DrawNumberFlushRight(30, 5, totalMemFreeBefore);
    DrawNumberFlushRight(30, 7, numActors);
    WaitSpinner(33, 8);
}

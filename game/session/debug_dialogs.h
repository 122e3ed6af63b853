// The developer-mode dialogs: their state (god mode, the actor count, the
// memory figures) lives in the gameplay and session layers. Game thread.
#pragma once

// Flips isGodMode and shows the new state.
void ToggleGodMode();
// "- Memory Usage -": the free memory before and after start-up and the
// number of actors.
void ShowMemoryUsage();

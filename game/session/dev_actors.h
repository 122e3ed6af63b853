// The developer view of actors and effects (environment variable
// VELTO_DEV_ACTORS): after the credits box, the game screen with a few
// actors built by NewActor, a barrel broken open, an explosion and a
// repeating decoration, running frame after frame until a key is pressed.
// Game thread only. It stands until the title and menu loop and the frame
// loop exist.
#pragma once

// True when VELTO_DEV_ACTORS is set (any value).
bool IsActorDeveloperViewWanted();

// Builds the scene on an empty 64-wide map with a row of ceiling cells and
// runs 13-tick frames (clear the play window, draw the live actors, step
// the four pools, flip). A key press ends the program through ExitClean.
[[noreturn]] void RunActorDeveloperView();

// The ending of the episode, shown once when the last level is won, and its
// congratulations screen. Game thread.
#pragma once

#include "game/frontend/screens.h"
#include "platform/pc/types.h"

inline constexpr int ENDING_PAGE_COUNT = 6;
// The text pages that tell the end of the story, the two boxes over the end
// picture and the congratulations screen.
extern const ScreenPage endingPages[ENDING_PAGE_COUNT];
extern const ScreenPage endingWheePage;
extern const ScreenPage endingTheEndPage;
extern const ScreenPage congratulationsPage;

// The end of the story: the pages with the ending music, the end picture
// with its two boxes and the fade to white, then ShowCongratulations,
// ShowOrderingInformation and ShowStarBonus. Called after the frame that set
// winGame; the game ends when it returns.
void ShowEnding();

// "CONGRATULATIONS!": one page between fade-out 3 and fade-in 1, ended by a
// key. Called by ShowEnding only.
void ShowCongratulations();

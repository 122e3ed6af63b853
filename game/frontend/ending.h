// The ending of the episode, shown once when the last level is won. Game
// thread.
#pragma once

#include <span>

#include "game/frontend/screens.h"
#include "platform/pc/types.h"

// Every page of the episode's ending, in the order they are shown.
extern const std::span<const ScreenPage> endingPages;

// The episode's ending, then ShowOrderingInformation and ShowStarBonus.
// Called after the frame that set winGame; the game ends when it returns.
void ShowEnding();

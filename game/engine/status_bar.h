// The status bar (the bottom six tile rows: score, stars, bombs, health cells
// over a fixed background), scoring and the star-bonus tally. Game thread.
//
// Every readout is drawn on both display pages, the shown one first, so the
// next flip shows it too; each updater leaves the hidden page selected.
#pragma once

#include "platform/pc/types.h"

// Values of the game in progress (set by a new game, restored by a load).
extern u32 gameScore;
extern u32 gameStars;          // drawn and tallied as its low 16 bits
extern u16 playerBombs;
extern u16 playerHealth;       // a player with health h shows h - 1 full cells
extern u16 playerHealthCells;  // cells shown; only the first eight are drawn

// The 13 titles of the star-bonus tally, 16 characters each.
inline constexpr int STAR_BONUS_RANK_COUNT = 13;
extern const char* const starBonusRanks[STAR_BONUS_RANK_COUNT];

// Fills the draw page with solid tile 0, copies the status-bar background and
// draws every readout. Called by the level loader once per page.
void DrawStaticGameScreen();

// gameScore += points (wrapping at 32 bits), then the score readout.
void AddScore(u32 points);
// AddScore of the sprite's points; nothing for a sprite not in the table.
void AddScoreForSprite(u16 sprite);

// Redraw one readout on both pages after its value changed.
void UpdateStars();
void UpdateBombs();
void UpdateHealth();

// Stops the music; with stars, the tally that moves 1000 points per star into
// the score and leaves gameStars at 0; without, a fade-out.
void ShowStarBonus();

// Program-start values of this module's globals (tests).
void ResetStatusBarGlobals();

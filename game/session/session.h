// The session driver: the game's entry and the state of the session between
// games. Game thread.
#pragma once

#include "game/engine/hooks.h"
#include "platform/pc/types.h"

// The session driver writes isInGame (parked in game/engine/hooks.h, since
// the high-score table below reads it).

// 1 from the start of a new game until its first level has started.
extern u16 isNewGame;

// The values a game starts with: health 4 in 3 cells, no bombs, score or
// stars, level 0, no demo data, the bomb hint not seen.
void InitializeEpisode();

// Starts the level after the one just won (the frame loop calls it): the
// next map index, the last map (29) starting again. Stands in for the
// progression through pairs, bonus maps and demo maps.
void StartNextLevel();

// The map index of VELTO_LEVEL: true with `level` set when it names one of
// the 30 maps; false when unset, and false with one log line for another
// value.
bool StartLevelWanted(u16& level);

// Program-start values of this module's globals and of isInGame (tests).
void ResetSessionGlobals();

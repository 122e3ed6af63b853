// Episode 1 settings and the functions this episode does its own way.
#include "game/episode/episode.h"

static_assert(episode::number == 1);

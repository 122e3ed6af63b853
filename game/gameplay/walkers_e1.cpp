// The red jumper of this episode stays where the map placed it: its tick
// does nothing, so it keeps frame 0 and its place. It is still drawn and
// still takes its pounces like any other actor.
#include "game/gameplay/walkers.h"

void ActRedJumper(u16) {}

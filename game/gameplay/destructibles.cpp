// Objects that explosions and pounces destroy. The behaviours are not built yet: every tick does
// nothing, so these actors stand still where the constructor put them.
#include "game/gameplay/destructibles.h"

void ActMonument(u16) {}
void ActPyramid(u16) {}
void ActSatellite(u16) {}
void ActTulipLauncher(u16) {}
void ActWormCrate(u16) {}

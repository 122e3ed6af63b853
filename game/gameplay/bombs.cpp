// The bombs and the rocket. The behaviours are not built yet: every tick does
// nothing, so these actors stand still where the constructor put them.
#include "game/gameplay/bombs.h"

void ActBombArmed(u16) {}
void ActBombIdle(u16) {}
void ActRocket(u16) {}

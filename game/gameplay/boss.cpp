// The boss. The behaviours are not built yet: every tick does
// nothing, so these actors stand still where the constructor put them.
#include "game/gameplay/boss.h"

void ActBoss(u16) {}

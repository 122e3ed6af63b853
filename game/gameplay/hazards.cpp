// Hazards and traps. The behaviours are not built yet: every tick does
// nothing, so these actors stand still where the constructor put them.
#include "game/gameplay/hazards.h"

void ActArrowPiston(u16) {}
void ActBearTrap(u16) {}
void ActFireball(u16) {}
void ActFlamePulse(u16) {}
void ActForceField(u16) {}
void ActJumpPad(u16) {}
void ActMysteryWall(u16) {}
void ActReciprocatingSpear(u16) {}
void ActReciprocatingSpikes(u16) {}
void ActSmallFlame(u16) {}
void ActSmokeEmitter(u16) {}

// Hazards and traps: their tick functions (called once per frame with the
// actor's slot index). Game thread only.
#pragma once

#include "platform/pc/types.h"

void ActArrowPiston(u16 index);
void ActBearTrap(u16 index);
void ActFireball(u16 index);
void ActFlamePulse(u16 index);
void ActForceField(u16 index);
void ActJumpPad(u16 index);
void ActMysteryWall(u16 index);
void ActReciprocatingSpear(u16 index);
void ActReciprocatingSpikes(u16 index);
void ActSmallFlame(u16 index);
void ActSmokeEmitter(u16 index);

// Enemies that stand and shoot, and their shots: their tick functions (called once per frame with the
// actor's slot index). Game thread only.
#pragma once

#include "platform/pc/types.h"

void ActBabyGhostEgg(u16 index);
void ActClamPlant(u16 index);
void ActEyePlant(u16 index);
void ActHeartPlant(u16 index);
void ActIvyPlant(u16 index);
void ActJumpingBullet(u16 index);
void ActProjectile(u16 index);
void ActRedGreenSlime(u16 index);
void ActSpittingTurret(u16 index);
void ActSpittingWallPlant(u16 index);

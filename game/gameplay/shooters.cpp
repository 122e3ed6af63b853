// Enemies that stand and shoot, and their shots. The behaviours are not built yet: every tick does
// nothing, so these actors stand still where the constructor put them.
#include "game/gameplay/shooters.h"

void ActBabyGhostEgg(u16) {}
void ActClamPlant(u16) {}
void ActEyePlant(u16) {}
void ActHeartPlant(u16) {}
void ActIvyPlant(u16) {}
void ActJumpingBullet(u16) {}
void ActProjectile(u16) {}
void ActRedGreenSlime(u16) {}
void ActSpittingTurret(u16) {}
void ActSpittingWallPlant(u16) {}

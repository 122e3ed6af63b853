// Enemies that walk and jump. The behaviours are not built yet: every tick does
// nothing, so these actors stand still where the constructor put them.
#include "game/gameplay/walkers.h"

void ActBabyGhost(u16) {}
void ActCabbage(u16) {}
void ActJumpPadRobot(u16) {}
void ActParachuteBall(u16) {}
void ActPinkWorm(u16) {}
void ActPinkWormSlime(u16) {}
void ActRedChomper(u16) {}
void ActRedJumper(u16) {}
void ActStoneHeadCrusher(u16) {}

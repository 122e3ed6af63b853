// Enemies that walk and jump: their tick functions (called once per frame with the
// actor's slot index). Game thread only.
#pragma once

#include "platform/pc/types.h"

void ActBabyGhost(u16 index);
void ActCabbage(u16 index);
void ActJumpPadRobot(u16 index);
void ActParachuteBall(u16 index);
void ActPinkWorm(u16 index);
void ActPinkWormSlime(u16 index);
void ActRedChomper(u16 index);
void ActRedJumper(u16 index);
void ActStoneHeadCrusher(u16 index);

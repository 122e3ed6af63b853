// Mechanisms and movers. The behaviours are not built yet: every tick does
// nothing, so these actors stand still where the constructor put them.
#include "game/gameplay/mechanisms.h"

void ActFallingFloor(u16) {}
void ActHorizontalMover(u16) {}
void ActPedestal(u16) {}
void ActSplittingPlatform(u16) {}
void ActTwoTonsCrusher(u16) {}
void ActVerticalMover(u16) {}

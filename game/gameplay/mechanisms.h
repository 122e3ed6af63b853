// Mechanisms and movers: their tick functions (called once per frame with the
// actor's slot index). Game thread only.
#pragma once

#include "platform/pc/types.h"

void ActFallingFloor(u16 index);
void ActHorizontalMover(u16 index);
void ActPedestal(u16 index);
void ActSplittingPlatform(u16 index);
void ActTwoTonsCrusher(u16 index);
void ActVerticalMover(u16 index);

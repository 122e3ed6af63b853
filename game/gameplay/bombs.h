// The bombs and the rocket: their tick functions (called once per frame with the
// actor's slot index). Game thread only.
#pragma once

#include "platform/pc/types.h"

void ActBombArmed(u16 index);
void ActBombIdle(u16 index);
void ActRocket(u16 index);

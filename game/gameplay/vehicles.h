// The scooter and the transporters: their tick functions (called once per frame with the
// actor's slot index). Game thread only.
#pragma once

#include "platform/pc/types.h"

void ActScooter(u16 index);
void ActTransporter(u16 index);

// Objects that explosions destroy (the hanging pyramid also breaks where it lands, and the worm crate
// opens by itself once its delay has run): their tick functions (called once per frame with the
// actor's slot index). Game thread only.
#pragma once

#include "platform/pc/types.h"

void ActMonument(u16 index);
void ActPyramid(u16 index);
void ActSatellite(u16 index);
void ActTulipLauncher(u16 index);
void ActWormCrate(u16 index);

// Enemies that fly and crawl along walls: their tick functions (called once per frame with the
// actor's slot index). Game thread only.
#pragma once

#include "platform/pc/types.h"

void ActBird(u16 index);
void ActDragonfly(u16 index);
void ActFlyingWisp(u16 index);
void ActGhost(u16 index);
void ActMoon(u16 index);
void ActRoamerSlug(u16 index);
void ActSpark(u16 index);
void ActSuctionWalker(u16 index);

// Enemies that fly and crawl along walls. The behaviours are not built yet: every tick does
// nothing, so these actors stand still where the constructor put them.
#include "game/gameplay/flyers.h"

void ActBird(u16) {}
void ActDragonfly(u16) {}
void ActFlyingWisp(u16) {}
void ActGhost(u16) {}
void ActMoon(u16) {}
void ActRoamerSlug(u16) {}
void ActSpark(u16) {}
void ActSuctionWalker(u16) {}

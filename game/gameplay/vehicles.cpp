// The scooter and the transporters. The behaviours are not built yet: every tick does
// nothing, so these actors stand still where the constructor put them.
#include "game/gameplay/vehicles.h"

void ActScooter(u16) {}
void ActTransporter(u16) {}

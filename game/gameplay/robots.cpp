// Robots that patrol, push and shoot. The behaviours are not built yet: every tick does
// nothing, so these actors stand still where the constructor put them.
#include "game/gameplay/robots.h"

void ActBeamRobot(u16) {}
void ActPusherRobot(u16) {}
void ActSentryRobot(u16) {}
void ActSharpRobot(u16) {}

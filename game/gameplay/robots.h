// Robots that patrol, push and shoot: their tick functions (called once per frame with the
// actor's slot index). Game thread only.
//
// The sharp robot runs along the underside of a rail, the sentry robot patrols and fires while
// the lights are on, the pusher robot shoves the player away, the beam robot carries a deadly
// vertical beam and breaks into prizes when bombed. Pounces, points and what touching the
// first three does are player contact's; the beam robot hurts the player from its own tick.
// A full actor table drops what they would create (shots, the bubble, prizes) and a full
// explosion pool the beam robot's explosions; the tick goes on.
#pragma once

#include "platform/pc/types.h"

// The beam segments' animation counter, shared by every beam robot: one step on each tick of
// each intact one. Never reset by a level.
extern u16 beamframe;

void ActBeamRobot(u16 index);
void ActPusherRobot(u16 index);
void ActSentryRobot(u16 index);
void ActSharpRobot(u16 index);

// Program-start values of this module's globals (tests).
void ResetRobotGlobals();

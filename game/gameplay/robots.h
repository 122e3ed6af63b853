// Robots that patrol, push and shoot: their tick functions (called once per frame with the
// actor's slot index). Game thread only.
#pragma once

#include "platform/pc/types.h"

void ActBeamRobot(u16 index);
void ActPusherRobot(u16 index);
void ActSentryRobot(u16 index);
void ActSharpRobot(u16 index);

// The boss: its tick function (called once per frame with the actor's slot
// index). Game thread only.
//
// The boss draws itself (a body and, four rows above it, an upper part) and
// flies a fixed cycle of phases: a rise, a hover, a flight sweeping the room
// from wall to wall, a series of stomps at the player and a lift back up.
// Player contact counts its hits (data5) and starts its flash (westFree);
// after its last hit it falls, lies smoking for a while (eastFree counts the
// defeat down), rises out of view and ends the fight. The hit count of the
// fall, the parachute balls, what the defeat wins and its end at row 0 are
// the episode's (episode::settings.boss).
#pragma once

#include "platform/pc/types.h"

void ActBoss(u16 index);

// The scooter and the transporters: the ridden scooter's per-frame control,
// their tick functions (called once per frame with the actor's slot index)
// and the vehicle state the player's movement, contact and drawing read.
// Game thread only.
#pragma once

#include "game/engine/draw.h"
#include "platform/pc/types.h"

// 0 on foot, 1 riding, 2-4 the take-off countdown (the mount sets 4).
extern u16 scooterMounted;
// The transporter a transport started from (its data5: 1 or 2 of a pair, 3
// the exit), 0 when none runs; the player is not drawn meanwhile.
extern u16 activeTransporter;
// The transport countdown: 15 when it starts, counted down by every
// transporter's tick, held at 1 until the arrival, 0 when idle.
extern u16 transporterTimeLeft;
// The player stands at a transporter: north starts it, not a look up.
extern u16 isPlayerNearTransporter;
// The one-time bubble of the level's first arrival was shown.
extern u16 sawTransporterBubble;

// The per-frame control of a ridden scooter, run by the frame loop after
// MovePlayer (which does nothing while riding) whenever scooterMounted is
// set: the take-off, the jump off, steering with its exhaust puffs, bombs
// and the view. The scooter has no gravity: it stays at its height unless
// steered.
void MovePlayerScooter();

// Actor type 114: under the player's feet while ridden, else hovering one
// free row above the ground (checked every tenth tick).
void ActScooter(u16 index);
// Actor types 107, 108 and 203 (data5 2, 1 and 3): draws itself with its
// flicker, and while a transport runs counts it down, sparkles at its start
// and ends it: the exit (3) wins the level, the partner of the pair places
// the player.
void ActTransporter(u16 index);

// Program-start values of this module's globals (tests; ResetPlayerGlobals
// calls it, the vehicles' state being the player's too).
void ResetVehicleGlobals();

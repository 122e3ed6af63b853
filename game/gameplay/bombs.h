// The bombs and the rocket: their tick functions, called by the actor loop
// once per frame with the actor's slot index, after gravity and before the
// explosion hits, the player's contact and drawing. Game thread only.
//
// ActBombArmed (type 24, the dropped bomb): frames 1, 2, 3 on its ticks 5,
// 10 and 15, white on ticks 16, 18, ... 24; on tick 25 it is gone, hidden,
// with the pounce sparks and an explosion at (x - 2, y). Every tick lifts
// it one row when its bottom row lies in a floor or slope.
// ActBombIdle (type 57, a bomb lying in the level): goes off (an explosion
// at (x - 2, y)) two ticks after an explosion reaches it, so bombs chain.
// ActRocket (type 188): waits 30 ticks, smokes for 30, then climbs one row a
// tick and from its sixth flight tick two with the hurting flame; carries a
// player standing exactly on its nose; bursts into three shards and two
// explosions at the first ceiling (row 0 counts as one).
//
// Full pools skip the puff, spark, shard or explosion alone; the rest of the
// tick goes on.
#pragma once

#include "platform/pc/types.h"

void ActBombArmed(u16 index);
void ActBombIdle(u16 index);
void ActRocket(u16 index);

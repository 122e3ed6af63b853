// Pickups, switches, doors, exits, pipes, hint globes and speech bubbles: their tick functions (called once per frame with the
// actor's slot index). Game thread only.
#pragma once

#include "platform/pc/types.h"

void ActBarrel(u16 index);
void ActDoor(u16 index);
void ActEpisode1End(u16 index);
void ActExitLineHorizontal(u16 index);
void ActExitLineVertical(u16 index);
void ActExitMonsterWest(u16 index);
void ActExitPlant(u16 index);
void ActFootSwitch(u16 index);
void ActFrozenVorkel(u16 index);
void ActHeadSwitch(u16 index);
void ActHintGlobe(u16 index);
// What a hint globe does while the player touches its orb (ActHintGlobe's
// last step, after the touch test): north reads the hint unless on the
// scooter, and outside demos the first globe of the level shows its hint by
// itself. Called by ActHintGlobe; tests call it directly.
void HintGlobeTouched(u16 index);
void ActInvincibilityBubble(u16 index);
void ActPipeCorner(u16 index);
void ActPipeEnd(u16 index);
void ActPrize(u16 index);
void ActScoreEffect(u16 index);
void ActSpeechBubble(u16 index);

// Pickups, switches, doors, exits, pipes, hint globes and speech bubbles. The behaviours are not built yet: every tick does
// nothing, so these actors stand still where the constructor put them.
#include "game/gameplay/pickups.h"

void ActBarrel(u16) {}
void ActDoor(u16) {}
void ActEpisode1End(u16) {}
void ActExitLineHorizontal(u16) {}
void ActExitLineVertical(u16) {}
void ActExitMonsterWest(u16) {}
void ActExitPlant(u16) {}
void ActFootSwitch(u16) {}
void ActFrozenVorkel(u16) {}
void ActHeadSwitch(u16) {}
void ActHintGlobe(u16) {}
void ActInvincibilityBubble(u16) {}
void ActPipeCorner(u16) {}
void ActPipeEnd(u16) {}
void ActPrize(u16) {}
void ActScoreEffect(u16) {}
void ActSpeechBubble(u16) {}

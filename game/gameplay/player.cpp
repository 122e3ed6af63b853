// The player's state.
#include "game/gameplay/player.h"

u16 playerX = 0;
u16 playerY = 0;
u16 playerDeadTime = 0;

void ResetPlayerGlobals() {
    playerX = 0;
    playerY = 0;
    playerDeadTime = 0;
}

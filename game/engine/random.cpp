// The game's 15-bit generator: the classic linear congruential step with
// the upper bits of the state as the result.
#include "game/engine/random.h"

static constexpr u32 RAND_SEED = 1;
static u32 randState = RAND_SEED;

u16 (*rand15Script)() = nullptr;

u16 Rand15() {
    if (rand15Script != nullptr) return rand15Script();
    randState = randState * 1103515245u + 12345u;  // wraps in 32 bits
    return static_cast<u16>((randState >> 16) & RAND15_MAX);
}

void ResetRandomGlobals() {
    randState = RAND_SEED;
    rand15Script = nullptr;
}

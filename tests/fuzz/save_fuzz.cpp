// Fuzz target: a saved-game file as LoadGameState judges it (ApplySaveRecord,
// the part below the file read), then the status bar drawn over a record
// that passed: score, stars, bombs and health cells.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/engine/buffers.h"
#include "game/engine/level.h"
#include "game/engine/status_bar.h"
#include "game/gameplay/player.h"
#include "game/session/level_load.h"
#include "game/session/saves.h"
#include "tests/fuzz/fuzz_kit.h"
#include "tests/fuzz/quiet_output.h"

namespace {

// What a record sets: the status-bar values, the level, the cheat flag (saves)
// and the hint words (player).
void ResetAll() {
    ResetSavesGlobals();
    ResetStatusBarGlobals();
    ResetPlayerGlobals();
    levelNum = 0;
}

}  // namespace

VELTO_FUZZ_INITIALIZE(fuzz::StartPcWithBlankFont)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QuietOutput quiet;
    ResetAll();
    const u16 levelBefore = levelNum;
    const u32 scoreBefore = gameScore;

    if (ApplySaveRecord(data, size)) {
        if (levelNum >= LEVEL_COUNT) std::abort();  // a loaded level is on the list
        AddScore(0);
        UpdateStars();
        UpdateBombs();
        UpdateHealth();
    } else if (levelNum != levelBefore || gameScore != scoreBefore) {
        std::abort();  // a refused record changes nothing
    }

    ResetAll();
    return 0;
}

// Fuzz target: a configuration file through its loader (read from memory
// through LoadConfigurationFrom), then high-score rows drawn over what it
// loaded, as the Hall of Fame box draws them. The box's waits for ticks and
// keys are not run; the rows are the part the file's contents reach.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/engine/buffers.h"
#include "game/engine/input.h"
#include "game/engine/text_ui.h"
#include "game/frontend/config.h"
#include "tests/fuzz/fuzz_kit.h"
#include "tests/fuzz/quiet_output.h"

namespace {

bool KeyCodeUsable(u8 code) { return code < KEY_NAME_COUNT; }

}  // namespace

VELTO_FUZZ_INITIALIZE(fuzz::StartPcWithBlankFont)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QuietOutput quiet;
    ResetConfigGlobals();

    std::FILE* fp = fuzz::OpenInput(data, size, "rb");
    LoadConfigurationFrom(fp);
    std::fclose(fp);

    const u8 keys[6] = {scancodeNorth, scancodeSouth, scancodeWest, scancodeEast, scancodeJump, scancodeBomb};
    for (u8 k : keys) {
        if (!KeyCodeUsable(k)) std::abort();
    }
    for (int i = 0; i < HIGH_SCORE_COUNT; i++) {
        const std::size_t length = strnlen(highScoreNames[i], HIGH_SCORE_NAME_SIZE);
        if (length >= HIGH_SCORE_NAME_SIZE) std::abort();  // every name is terminated
        for (std::size_t j = 0; j < length; j++) {
            const unsigned char c = static_cast<unsigned char>(highScoreNames[i][j]);
            if (c < 0x20 || c > 0x7E) std::abort();  // names are printable text only
        }
    }
    // The rows the file reaches furthest: the longest name and the widest
    // score (drawing all ten costs more than the rest of the input).
    int longestName = 0, widestScore = 0;
    for (int i = 1; i < HIGH_SCORE_COUNT; i++) {
        if (std::strlen(highScoreNames[i]) > std::strlen(highScoreNames[longestName])) longestName = i;
        if (highScoreValues[i] > highScoreValues[widestScore]) widestScore = i;
    }
    DrawHighScoreRow(longestName);
    if (widestScore != longestName) DrawHighScoreRow(widestScore);

    ResetConfigGlobals();
    return 0;
}

// Fuzz target: a sound bank through LoadSoundData (as each of the three
// banks, so every bank size limit applies), then StartSound requests and the
// PC speaker service stepping the effects, with the sound switch on or off.
//
// Input: the bank entry, as stored.
#include <cstdint>

#include "game/engine/buffers.h"
#include "game/engine/group_files.h"
#include "game/engine/timer.h"
#include "tests/fuzz/fuzz_kit.h"

namespace {

constexpr const char* kBankNames[3] = {"SOUNDS.MNI", "SOUNDS2.MNI", "SOUNDS3.MNI"};
constexpr int kRequests = 24;
constexpr int kMostSteps = 24;
fuzz::MemoryGroup group;

}  // namespace

VELTO_FUZZ_INITIALIZE(fuzz::StartPc)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ResetLoaderGlobals();
    group.Clear();
    for (const char* name : kBankNames) group.Add(name, data, size);
    group.Install();

    // As start-up loads them: each bank's size is its entry's length (low
    // 16 bits), then the banks are read in turn.
    u8** const banks[3] = {&soundData1, &soundData2, &soundData3};
    for (int i = 0; i < 3; ++i) {
        soundDataSize[i] = static_cast<u16>(size);
        *banks[i] = AllocateBuffer(soundDataSize[i]);
    }
    for (int i = 0; i < 3; ++i) LoadSoundData(kBankNames[i], *banks[i], static_cast<u16>(i * SOUNDS_PER_BANK));

    fuzz::Dice dice(data, size);
    for (int r = 0; r < kRequests; ++r) {
        isSoundEnabled = dice.Below(8) != 0;
        StartSound(dice.Below(SOUND_COUNT + 2));  // 0 and 70 are no sounds
        const u16 steps = dice.Below(kMostSteps);
        for (u16 s = 0; s < steps; ++s) PCSpeakerService();
    }

    fuzz::ResetLoaderGlobals();
    return 0;
}

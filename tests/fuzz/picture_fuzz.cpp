// Fuzz target: a full-screen picture through DrawFullscreenImage (loaded
// into miscData, copied plane by plane to video memory between the fades).
//
// Input: the picture entry, as stored.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/engine/buffers.h"
#include "game/engine/draw.h"
#include "game/engine/group_files.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/music.h"
#include "game/engine/timer.h"
#include "tests/fuzz/fuzz_kit.h"

namespace {

fuzz::MemoryGroup group;

void ResetAll() {
    fuzz::ResetLoaderGlobals();
    ResetDrawGlobals();
    ResetLowlevelEgaGlobals();
}

}  // namespace

VELTO_FUZZ_INITIALIZE(fuzz::StartPc)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ResetAll();
    fuzz::InstantWaits();
    fuzz::Dice dice(data, size);
    const u16 index = dice.Below(FULLSCREEN_IMAGE_COUNT);
    group.InstallOnly(fullscreenImageNames[index], data, size);
    // One block of exactly its size across inputs, cleared here: allocating
    // it anew costs fresh pages every input.
    static std::vector<u8> misc(MISC_DATA_SIZE);
    std::fill(misc.begin(), misc.end(), 0);
    miscData = misc.data();

    DrawFullscreenImage(index);

    miscData = nullptr;  // not the buffers module's to free
    ResetAll();
    return 0;
}

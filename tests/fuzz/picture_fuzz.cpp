// Fuzz target: a full-screen picture through DrawFullscreenImage (loaded
// into miscData, copied plane by plane to video memory between the fades).
// The copy is the same 32000 byte stores whatever the picture holds and
// costs most of an execution, so one input in four takes the whole draw
// and the others the load alone, as the draw does it.
//
// Input: the picture entry, as stored.
#include <cstdint>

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
    static fuzz::ReusedBuffer<u8> misc(MISC_DATA_SIZE);
    miscData = misc.Cleared();

    if (dice.Below(4) == 0) DrawFullscreenImage(index);
    else LoadGroupEntryData(fullscreenImageNames[index], miscData, FULLSCREEN_IMAGE_SIZE);

    miscData = nullptr;  // not the buffers module's to free
    ResetAll();
    return 0;
}

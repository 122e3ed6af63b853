// Fuzz target: a song through LoadMusicData into both music buffers (the
// level buffer in miscData and the menu buffer), each played for a few
// hundred steps of the timer service at the music rate.
//
// Input: the song entry, as stored.
#include <cstdint>

#include "game/engine/buffers.h"
#include "game/engine/group_files.h"
#include "game/engine/music.h"
#include "game/engine/timer.h"
#include "tests/fuzz/fuzz_kit.h"

namespace {

constexpr int kSteps = 300;
fuzz::MemoryGroup group;

}  // namespace

VELTO_FUZZ_INITIALIZE(fuzz::StartPc)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ResetLoaderGlobals();
    fuzz::Dice dice(data, size);
    const u16 music = dice.Below(MUSIC_COUNT);
    group.InstallOnly(musicNames[music], data, size);
    static fuzz::ReusedBuffer<u8> misc(MISC_DATA_SIZE), masked(MASKED_TILE_DATA_SIZE);
    miscData = misc.Cleared();
    maskedTileData = masked.Cleared();
    isAdLibPresentPrivate = 1;

    StartMenuMusic(music);
    for (int s = 0; s < kSteps; ++s) TimerInterruptService();
    StartGameMusic(music);
    for (int s = 0; s < kSteps; ++s) TimerInterruptService();
    StopMusic();

    miscData = maskedTileData = nullptr;  // not the buffers module's to free
    fuzz::ResetLoaderGlobals();
    return 0;
}

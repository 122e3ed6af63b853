// Fuzz target: a level map entry through InitializeLevel: its flags (music,
// backdrop, palette, scrolling), its width, the object list through the
// world objects and the actor constructor (every object code, the count
// limits), and the cells. The rest of the episode (backdrops, tile
// attributes, the actor information table) is the generated one's.
//
// Input: the map entry, as stored. One input in 16 runs the whole level
// start. The others run its loading part (LoadLevel), with the backdrop
// number and scroll flags replaced by those of the backdrop video memory
// holds: the screens they skip are the same for every input, and the
// backdrop upload depends only on those bits, which the whole starts
// explore. So only a whole start uploads a backdrop.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/engine/buffers.h"
#include "game/engine/draw.h"
#include "game/engine/group_files.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/music.h"
#include "game/engine/random.h"
#include "game/engine/status_bar.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"
#include "game/episode/episode.h"
#include "game/frontend/hints.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "game/gameplay/world_objects.h"
#include "game/session/level_load.h"
#include "game/session/saves.h"
#include "game/session/session.h"
#include "tests/fuzz/fuzz_kit.h"

namespace {

std::vector<u8> tileAttributes;
std::vector<u8> actorInfo;
fuzz::MemoryGroup group;
// A save folder too long for any save name: the level-start save is refused
// (and kept in memory) instead of written to disk for every input.
const std::string unwritableFolder(JOIN_PATH_SIZE, 'x');

// Everything the load touches, but the remembered backdrop: video memory
// still holds it (the emulated PC is set up once), so a later input with the
// same backdrop skips the upload as the game would.
void ResetAll() {
    ResetBufferGlobals();
    fuzz::ResetLevelPlayGlobals();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartPc();
    tileAttributes = fuzz::EpisodeEntry("TILEATTR.MNI");
    actorInfo = fuzz::EpisodeEntry("ACTRINFO.MNI");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ResetAll();
    fuzz::InstantWaits();
    static fuzz::ReusedBuffer<u16> map(MAP_CELL_COUNT);
    static fuzz::ReusedBuffer<u8> misc(MISC_DATA_SIZE), masked(MASKED_TILE_DATA_SIZE), font(FONT_TILE_DATA_SIZE);
    // The actor information table, kept the same way and filled afresh.
    static std::vector<u8> info(actorInfo.empty() ? 1 : actorInfo.size());
    if (!actorInfo.empty()) std::memcpy(info.data(), actorInfo.data(), actorInfo.size());
    mapData = map.Cleared();
    miscData = misc.Cleared();
    maskedTileData = masked.Cleared();
    fontTileData = font.Cleared();
    actorInfoDataSize = static_cast<u32>(actorInfo.size());
    actorInfoData = info.data();
    writePath = unwritableFolder.c_str();
    demoState = DEMO_STATE_PLAY;  // no level intro

    fuzz::Dice dice(data, size);
    const bool whole = dice.Below(16) == 0;
    static std::vector<u8> entry;
    entry.assign(data, data + size);
    constexpr u8 backdropBits = MAP_FLAG_BACKDROP_MASK | MAP_FLAG_H_SCROLL | MAP_FLAG_V_SCROLL;
    static u8 loadedBackdrop = 0;  // the bits of the backdrop in video memory
    if (size >= 2) {
        if (!whole) entry[0] = static_cast<u8>((entry[0] & ~backdropBits) | loadedBackdrop);
        else if ((entry[0] & MAP_FLAG_BACKDROP_MASK) < BACKDROP_NAME_COUNT) loadedBackdrop = entry[0] & backdropBits;
    }

    // Any map index but 0 (which starts a new game with a picture): the
    // entry is served under that index's name.
    const u16 level = static_cast<u16>(1 + size % (LEVEL_COUNT - 1));
    group.Clear();
    group.Add(episode::settings.mapNames[level], entry.data(), entry.size());
    group.Add("TILEATTR.MNI", tileAttributes.data(), tileAttributes.size());
    group.Install(fuzz::EpisodeVolFile().data(), fuzz::EpisodeVolFile().size());  // the backdrops: the generated episode's VOL file

    if (whole) InitializeLevel(level);
    else LoadLevel(level);

    // Not the buffers module's to free.
    mapData = nullptr;
    miscData = maskedTileData = fontTileData = actorInfoData = nullptr;
    ResetAll();
    return 0;
}

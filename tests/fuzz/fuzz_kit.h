// Helpers of the fuzz targets (header only): group files in memory, the
// emulated PC set up once, waits that end at once, streams over the input,
// the resets the loaders and the drawers share, and a small generator for
// positions and frames drawn from the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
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
#include "game/frontend/hints.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "game/gameplay/player_contact.h"
#include "game/gameplay/robots.h"
#include "game/gameplay/vehicles.h"
#include "game/gameplay/world_objects.h"
#include "game/session/frame_loop.h"
#include "game/session/saves.h"
#include "game/session/session.h"
#include "platform/host/group.h"
#include "platform/pc/ega.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"
#include "tools/mkepisode/group_writer.h"

namespace fuzz {

// One group file (the STN one) built in memory from named entries, encoded
// as the episode generator encodes its group files (names upper-cased), and
// served through SetGroupFilesInMemory from a block of exactly its size, so
// a read past the last entry's end is caught.
class MemoryGroup {
public:
    void Clear() { entries_.clear(); }
    // Entries past the directory's 48 slots are dropped.
    void Add(const char* name, const std::uint8_t* data, std::size_t size) {
        if (entries_.size() == static_cast<std::size_t>(GROUP_DIR_SLOTS)) return;
        entries_.push_back({name, std::vector<u8>(data, data + size)});
    }
    // Serves the entries added so far (until the next Clear or Add) as the
    // STN file, with `vol` (vol_size bytes, kept alive by the caller) as the
    // VOL file.
    void Install(const u8* vol = nullptr, std::size_t vol_size = 0) {
        const std::vector<u8> image = mkepisode::EncodeGroupFile(entries_);
        exact_.reset(new u8[image.size()]);
        std::memcpy(exact_.get(), image.data(), image.size());
        SetGroupFilesInMemory(exact_.get(), image.size(), vol, vol_size);
    }

    // The group of the one entry, served.
    void InstallOnly(const char* name, const std::uint8_t* data, std::size_t size) {
        Clear();
        Add(name, data, size);
        Install();
    }

private:
    std::vector<mkepisode::GroupEntrySource> entries_;
    std::unique_ptr<u8[]> exact_;
};

// An entry of the generated episode (episode three, STN file first), for
// the data a target does not fuzz; empty when missing (and said so).
inline std::vector<u8> EpisodeEntry(const char* name) {
    static const auto read = [](const char* file) {
        std::ifstream in(std::string(VELTO_FUZZ_EPISODE_DIR) + "/" + file, std::ios::binary);
        return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    static const std::vector<u8> files[2] = {read("VELTO3.STN"), read("VELTO3.VOL")};
    for (const std::vector<u8>& file : files) {
        std::vector<u8> bytes(file.size());
        bool found = false;
        bytes.resize(group_read_memory(file.data(), file.size(), name, bytes.data(), bytes.size(), &found));
        if (found) return bytes;
    }
    std::fprintf(stderr, "fuzz: %s is not in the generated episode in %s\n", name, VELTO_FUZZ_EPISODE_DIR);
    return {};
}

// The generated episode's VOL file as a whole (backdrops, maps, the demo).
inline const std::vector<u8>& EpisodeVolFile() {
    static const std::vector<u8> vol = [] {
        std::ifstream in(std::string(VELTO_FUZZ_EPISODE_DIR) + "/VELTO3.VOL", std::ios::binary);
        return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    return vol;
}

// The generated episode's sprite data installed in the game's tables (the
// actor, player and cartoon tiles, the three information tables, the map
// buffer the cartoons load into): owned here, not by the buffers module, so
// a target's ResetBufferGlobals must not run while they are installed.
class EpisodeSprites {
public:
    EpisodeSprites()
        : actorTiles_(EpisodeEntry("ACTORS.MNI")), playerTiles_(EpisodeEntry("PLAYERS.MNI")),
          actorInfo_(EpisodeEntry("ACTRINFO.MNI")), playerInfo_(EpisodeEntry("PLYRINFO.MNI")),
          cartoonInfo_(EpisodeEntry("CARTINFO.MNI")), map_(MAP_CELL_COUNT) {
        // The three blocks of the actor tiles, as start-up splits them.
        constexpr u32 kBlock = 65535;
        actorTiles_.resize(3 * kBlock + 1);
    }
    void Install() {
        constexpr u32 kBlock = 65535;
        for (u32 i = 0; i < 3; ++i) {
            actorTileData[i] = actorTiles_.data() + i * kBlock;
            actorTileDataSize[i] = kBlock;
        }
        playerTileData = playerTiles_.data();
        playerTileDataSize = static_cast<u32>(playerTiles_.size());
        actorInfoData = actorInfo_.data();
        actorInfoDataSize = static_cast<u32>(actorInfo_.size());
        playerInfoData = playerInfo_.data();
        playerInfoDataSize = static_cast<u32>(playerInfo_.size());
        cartoonInfoData = cartoonInfo_.data();
        cartoonInfoDataSize = static_cast<u32>(cartoonInfo_.size());
        mapData = map_.data();
    }
    // Every pointer and size back to null and 0.
    static void Detach() {
        for (u32 i = 0; i < 3; ++i) {
            actorTileData[i] = nullptr;
            actorTileDataSize[i] = 0;
        }
        playerTileData = actorInfoData = playerInfoData = cartoonInfoData = nullptr;
        playerTileDataSize = actorInfoDataSize = playerInfoDataSize = cartoonInfoDataSize = 0;
        mapData = nullptr;
    }

private:
    std::vector<u8> actorTiles_, playerTiles_, actorInfo_, playerInfo_, cartoonInfo_;
    std::vector<u16> map_;
};

// The emulated PC as the host leaves it before the game starts, in mode 0x0D.
inline void StartPc() {
    interrupts_init();
    hardware_init();
    ega_init();
    SetVideoMode(0x0D);
}

// A buffer the game reads and writes through one of its pointers, kept
// across inputs (a block of exactly its size) and cleared for each: a fresh
// allocation would cost fresh pages every input. memset, since a loop here
// would carry coverage hooks.
template <typename T>
class ReusedBuffer {
public:
    explicit ReusedBuffer(std::size_t count) : items_(count) {}
    T* Cleared() {
        std::memset(items_.data(), 0, items_.size() * sizeof(T));
        return items_.data();
    }

private:
    std::vector<T> items_;
};

// Blank glyphs, installed as the font: text goes through every drawing
// step, whatever the font.
inline void StartPcWithBlankFont() {
    static std::vector<u8> font(FONT_TILE_DATA_SIZE, 0xFF);
    StartPc();
    fontTileData = font.data();
}

// The input as a stream (fmemopen; an empty input is a stream already at
// its end), over a buffer of its own: the stream's own buffer would be
// allocated and cleared per input. The caller closes it.
inline std::FILE* OpenInput(const std::uint8_t* data, std::size_t size, const char* mode) {
    static char empty[1];
    std::FILE* fp = size != 0 ? fmemopen(const_cast<std::uint8_t*>(data), size, mode) : fmemopen(empty, 1, mode);
    if (fp == nullptr) std::abort();
    static char buffer[4096];
    std::setvbuf(fp, buffer, _IOFBF, sizeof buffer);
    if (size == 0) std::fgetc(fp);
    return fp;
}

// What loading an entry through the group files and playing it touches:
// the buffers, the timer and its sound and music state, the group files.
inline void ResetLoaderGlobals() {
    ResetBufferGlobals();
    ResetTimerGlobals();
    ResetMusicGlobals();
    ResetGroupFilesGlobals();
}

// What the sprite and text drawers touch, with the episode's sprite tables
// detached (see EpisodeSprites).
inline void ResetDrawerGlobals() {
    EpisodeSprites::Detach();
    ResetDrawGlobals();
    ResetLevelGlobals();
    ResetPlayerGlobals();
    ResetLowlevelEgaGlobals();
    ResetGroupFilesGlobals();
}

// What starting and playing a level touches, but the buffers (a target
// installs its own) and the backdrop that video memory holds: the emulated
// PC is set up once, so a later input with the same backdrop skips its
// upload as the game would.
inline void ResetLevelPlayGlobals() {
    ResetLevelGlobals();
    ResetWorldObjectGlobals();
    ResetPlayerGlobals();
    ResetPlayerContactGlobals();
    ResetActorGlobals();
    ResetEffectGlobals();
    ResetRobotGlobals();
    ResetVehicleGlobals();
    ResetInputGlobals();
    ResetDrawGlobals();
    ResetTimerGlobals();
    ResetSessionGlobals();
    ResetFrameLoopGlobals();
    ResetLowlevelEgaGlobals();
    ResetGroupFilesGlobals();
    ResetHintGlobals();
    ResetRandomGlobals();
    ResetStatusBarGlobals();
    ResetTextUiGlobals();
    ResetMusicGlobals();
    ResetSavesGlobals();
}

// Every WaitHard (the fades, typewriter text) ends at once: its trace
// advances the count it waits for. Call after each ResetTimerGlobals.
inline void InstantWaits() {
    waitHardTrace = [](u16 ticks) { gameTickCount.store(ticks); };
}

// A small generator for the positions and frames a target draws at, seeded
// from the input so a run replays exactly.
class Dice {
public:
    Dice(const std::uint8_t* data, std::size_t size) : state_(0x9E3779B97F4A7C15ull ^ size) {
        for (std::size_t i = 0; i < size && i < 64; ++i) state_ = (state_ ^ data[i]) * 0x100000001B3ull;
        if (state_ == 0) state_ = 1;
    }
    u16 Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<u16>(state_ >> 16);
    }
    u16 Below(u16 n) { return static_cast<u16>(Next() % n); }
    // A position from `margin` cells off one edge to `margin` past the
    // other of a `span` cells wide window, now and then anywhere in 16 bits.
    u16 Place(u16 span, u16 margin) {
        if (Below(16) == 0) return Next();
        return static_cast<u16>(Below(static_cast<u16>(span + 2 * margin)) - margin);
    }

private:
    std::uint64_t state_;
};

}  // namespace fuzz

// The LLVMFuzzerInitialize of a target whose set-up is one call (such as
// fuzz::StartPc).
#define VELTO_FUZZ_INITIALIZE(start)                          \
    extern "C" int LLVMFuzzerInitialize(int*, char***) {      \
        start();                                              \
        return 0;                                             \
    }

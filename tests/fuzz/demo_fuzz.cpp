// Fuzz target: a demo file through playback. The input is PREVDEMO.MNI's
// bytes (count word, then one command byte per frame), read by LoadDemoBytes
// (LoadDemoData without the group file) and played through ProcessGameInput
// to its end. The commands of the first frames also move the player (the
// generated episode's sprites) in a small walled room; the rest only play,
// so a long demo stays fast.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/engine/buffers.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/random.h"
#include "game/engine/scancodes.h"
#include "game/engine/status_bar.h"
#include "game/engine/timer.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "game/gameplay/player_contact.h"
#include "game/gameplay/vehicles.h"
#include "game/gameplay/world_objects.h"
#include "game/session/ingame_keys.h"
#include "platform/pc/ports.h"
#include "tests/fuzz/fuzz_kit.h"
#include "tests/fuzz/quiet_output.h"

namespace {

constexpr int MOVED_FRAMES = 32;
constexpr u16 WALL = 80;  // a solid cell value; its attribute entry is WALL / 8
constexpr u16 ROOM_WIDTH = 64, ROOM_ROWS = 24;

fuzz::EpisodeSprites* sprites;
std::vector<u8> attributes(TILE_ATTRIBUTE_COUNT);
std::vector<u8> misc(35000);

void BuildRoom() {
    mapWidth = ROOM_WIDTH;
    mapYPower = 6;
    maxScrollY = static_cast<u16>(MAP_CELL_COUNT / ROOM_WIDTH - 19);
    for (u32 i = 0; i < MAP_CELL_COUNT; ++i) mapData[i] = 0;
    for (u16 x = 0; x < ROOM_WIDTH; ++x) {
        mapData[x] = WALL;
        mapData[((ROOM_ROWS - 1) << 6) + x] = WALL;
    }
    for (u16 y = 0; y < ROOM_ROWS; ++y) {
        mapData[y << 6] = WALL;
        mapData[(y << 6) + ROOM_WIDTH - 1] = WALL;
    }
    for (u16 x = 20; x < 30; ++x) mapData[(15 << 6) + x] = WALL;  // a ledge to land on
    attributes[WALL / 8] = TILE_BLOCK_SOUTH | TILE_BLOCK_NORTH | TILE_BLOCK_WEST | TILE_BLOCK_EAST;
    tileAttributeData = attributes.data();
}

void ResetPlay() {
    ResetActorGlobals();
    ResetEffectGlobals();
    ResetPlayerGlobals();
    ResetPlayerContactGlobals();
    ResetRandomGlobals();
    ResetInputGlobals();
    ResetWorldObjectGlobals();
    ResetStatusBarGlobals();
    ResetTimerGlobals();
    fuzz::InstantWaits();
    scrollX = 0;
    scrollY = 0;
    winLevel = 0;
}

void PlacePlayer() {
    playerX = 30;
    playerY = 20;
    playerFaceDir = DIR4_EAST;
    playerBaseFrame = PLAYER_BASE_EAST;
    isPlayerFalling = 1;
    cmdJumpLatch = 1;
    // The hints are boxes that wait for a key: taken as seen.
    sawBombHint = 1;
    sawHealthHint = 1;
    pounceHintState = 2;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartPc();
    sprites = new fuzz::EpisodeSprites();
    sprites->Install();
    BuildRoom();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QuietOutput quiet;
    ResetPlay();
    PlacePlayer();
    miscData = misc.data();

    LoadDemoBytes(data, size);
    if (demoDataLength > DEMO_DATA_MAX || demoDataLength > (size < 2 ? 0 : size - 2)) std::abort();
    // No key pressed: the keyboard port holds a release code.
    keyboard_push_scancode(static_cast<u8>(SCANCODE_SPACE | 0x80));

    int frames = 0;
    for (;;) {
        ++frames;
        if (ProcessGameInput(DEMO_STATE_PLAY) != 0) break;
        if (frames > DEMO_DATA_MAX + 1) std::abort();  // a demo ends inside its area
        if (frames <= MOVED_FRAMES) {
            MovePlayer();
            if (scooterMounted != 0) MovePlayerScooter();
            MoveShards();
            MoveDecorations();
        }
    }
    // Every stored command byte plays once, then the frame after the last ends it.
    if (frames != demoDataLength + 1) std::abort();

    miscData = nullptr;
    ResetPlay();
    return 0;
}

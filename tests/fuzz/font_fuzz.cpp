// Fuzz target: the font entry loaded as start-up loads it (4000 bytes, the
// masks flipped) and text lines through DrawTextLine with every escape
// (cartoon, typewriter, player, sprite) over the generated episode's
// sprites, at random places on and off the screen.
//
// Input: the font entry (its first 4000 bytes are the font); the bytes past
// them are text lines separated by NULs. Without any, a fixed set of lines
// runs: every character code, and each escape whole and cut short.
#include <cstdint>
#include <string>
#include <vector>

#include "game/engine/buffers.h"
#include "game/engine/draw.h"
#include "game/engine/group_files.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/scancodes.h"
#include "game/engine/timer.h"
#include "game/gameplay/player.h"
#include "tests/fuzz/fuzz_kit.h"

namespace {

fuzz::EpisodeSprites* sprites;
fuzz::MemoryGroup group;
std::vector<u8> cartoonTiles;
std::vector<std::string> fixedLines;
std::vector<u8> font(FONT_TILE_DATA_SIZE);

void ResetAll() {
    fuzz::ResetDrawerGlobals();
    fontTileData = nullptr;
    ResetTimerGlobals();
    ResetInputGlobals();
}

void DrawLine(fuzz::Dice& dice, const std::string& text) {
    DrawTextLine(dice.Place(40, 4), dice.Place(25, 4), text.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartPc();
    sprites = new fuzz::EpisodeSprites();
    cartoonTiles = fuzz::EpisodeEntry("CARTOON.MNI");
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    fixedLines = {all,
                  "\xFB" "003 a cartoon",
                  "\xFC" "002typed slowly",
                  "\xFD" "012 the player",
                  "\xFE" "031001 a sprite",
                  "\xFE" "999999\xFD" "999\xFB" "999",
                  "cut \xFE" "03100",
                  "cut \xFB" "0",
                  "cut \xFC"};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ResetAll();
    fuzz::InstantWaits();
    sprites->Install();
    const std::size_t fontBytes = size < FONT_TILE_DATA_SIZE ? size : FONT_TILE_DATA_SIZE;
    group.Clear();
    group.Add("FONTS.MNI", data, fontBytes);
    group.Add("CARTOON.MNI", cartoonTiles.data(), cartoonTiles.size());
    group.Install();
    // As start-up loads it.
    fontTileData = font.data();
    LoadGroupEntryData("FONTS.MNI", fontTileData, FONT_TILE_DATA_SIZE);
    for (u32 i = 0; i < FONT_TILE_DATA_SIZE; i += 5) fontTileData[i] = static_cast<u8>(~fontTileData[i]);
    // Space held: typewriter text hurries (one tick a character).
    lastScancode = SCANCODE_SPACE;

    fuzz::Dice dice(data, size);
    if (size <= FONT_TILE_DATA_SIZE) {
        for (const std::string& line : fixedLines) DrawLine(dice, line);
    } else {
        const char* text = reinterpret_cast<const char*>(data) + FONT_TILE_DATA_SIZE;
        const std::string rest(text, size - FONT_TILE_DATA_SIZE);
        std::size_t start = 0;
        for (int lines = 0; lines < 16 && start <= rest.size(); ++lines) {
            std::size_t end = rest.find('\0', start);
            if (end == std::string::npos) end = rest.size();
            DrawLine(dice, rest.substr(start, end - start));
            start = end + 1;
        }
    }

    ResetAll();
    return 0;
}

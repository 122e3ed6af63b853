// Fuzz target: a level map entry played as a demo starts in a new game.
// StartGame (Playback) sets the episode's start values (health 4 in three
// cells, no bombs, score or stars), starts the level and loads the demo; up
// to 255 frames then run through StepFrame with everything a frame does:
// the actor ticks, the platforms, fountains, lights, rain and sparkles, the
// effect pools, the player's movement and contact, hurts, the death after
// the last health and the fall out of the map with their restarts of the
// level, level ends, and the drawing into the emulated EGA. The rest of the
// episode (backdrops, tile attributes, masked tiles, sprites) is the
// generated one's.
//
// Input: the map entry as stored (a short entry reads as the loader reads
// it: the cells it leaves out are empty), then the command bytes, then one
// count byte: how many of the bytes before it are commands, one per frame
// in the demo's bit layout; all the bytes before the commands are the
// entry. The map index is the input's size mod 30. The commands play as the
// demo (so the level box and the hints do not wait): the frame after the
// last one ends the run. The restart after a death by lost health comes
// some 210 frames into a level at the earliest (the start's and each hurt's
// cooldown, then the death's 36 frames), hence the frame cap.
//
// What would wait for a key is cut short: a hint globe's message box is
// drawn but not waited on, and a won game ends the run before the ending
// (whose pages wait for keys). A level end plays the next map of the demo
// chain, served from the same entry, as is a restart after a death. No file
// is written: the level-start save goes to an unwritable folder and stays
// in memory.
//
// With VELTO_FUZZ_LEVEL_TRACE set, each input's play is summed up in one
// line on standard error (frames played, frames the player moved and stood
// on ground, deaths by lost health, the level's restarts after them and the
// level ends), for the check that the seeds play.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
#include "game/engine/scancodes.h"
#include "game/engine/status_bar.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"
#include "game/episode/episode.h"
#include "game/frontend/config.h"
#include "game/frontend/hints.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "game/gameplay/player_contact.h"
#include "game/gameplay/robots.h"
#include "game/gameplay/vehicles.h"
#include "game/gameplay/world_objects.h"
#include "game/session/frame_loop.h"
#include "game/session/level_load.h"
#include "game/session/saves.h"
#include "game/session/session.h"
#include "platform/pc/ports.h"
#include "tests/fuzz/fuzz_kit.h"
#include "tests/fuzz/quiet_output.h"

namespace {

constexpr int MAX_FRAMES = 255;
constexpr u32 MISC_TILE_ATTRIBUTES = 5000;  // where a level start reads them without an AdLib

fuzz::EpisodeSprites* sprites;
std::vector<u8> tileAttributes, maskedTiles;
fuzz::MemoryGroup group;
// A save folder too long for any save name: the level-start save is refused
// (and kept in memory) instead of written to disk for every input.
const std::string unwritableFolder(JOIN_PATH_SIZE, 'x');
bool gameWon = false;
bool tracePlay = false;
u16 lastFrameStep = 0;  // the last step the frame began
int levelEnds = 0;      // frames that went on to the next map

// The hint globe's box, drawn as the game draws it, without its key wait.
void DrawHintGlobeMessage(i16 message) {
    if (const HintMessage* shown = HintGlobeMessage(message)) DrawScreenPage(shown->box);
}

// Each step of a frame as it begins. At the last one a won level goes on to
// the next map (counted), and a won game would show the ending next: the run
// ends here instead.
void FrameStep(u16 step) {
    lastFrameStep = step;
    if (step != 24) return;
    if (winLevel != 0) {
        ++levelEnds;
    } else if (winGame != 0) {
        winGame = 0;
        gameWon = true;
    }
}

// What one input's play reached, for the trace.
struct PlaySummary {
    int frames = 0, moved = 0, grounded = 0, hurtDeaths = 0, restarts = 0, levelEnds = 0;
    u16 healthAfterRestart = 0;
};

// The step of a frame that draws the player: the death sequences end in it
// with the level's restart, and nothing else ends a frame there.
constexpr u16 PLAYER_STEP = 10;

// Plays the frames, summing up what the trace reports: a death by lost
// health is one that runs with no fall out of the map, and its restart the
// frame of it that ends at the player's step (the restart ran; a level won
// while the body floats ends the death too, but at the frame's last step).
PlaySummary PlayFrames() {
    PlaySummary play;
    levelEnds = 0;
    for (int frame = 0; frame < MAX_FRAMES && !gameWon; ++frame) {
        const u16 x = playerX, y = playerY;
        const bool dyingByHurts = playerDeadTime != 0 && playerFallDeadTime == 0;
        lastFrameStep = 0;
        const FrameEnd end = StepFrame();
        ++play.frames;
        if (playerDeadTime != 0 && playerFallDeadTime == 0 && !dyingByHurts) ++play.hurtDeaths;
        if (dyingByHurts && end == FrameEnd::Next && lastFrameStep == PLAYER_STEP) {
            ++play.restarts;
            play.healthAfterRestart = playerHealth;
        }
        if (playerDeadTime == 0 && (playerX != x || playerY != y)) ++play.moved;
        if (playerDeadTime == 0 && isPlayerFalling == 0) ++play.grounded;
        if (end == FrameEnd::Quit) break;
    }
    play.levelEnds = levelEnds;
    return play;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartPc();
    sprites = new fuzz::EpisodeSprites();
    tileAttributes = fuzz::EpisodeEntry("TILEATTR.MNI");
    maskedTiles = fuzz::EpisodeEntry("MASKTILE.MNI");
    maskedTiles.resize(MASKED_TILE_DATA_SIZE);
    // The backdrop offsets, as start-up fills them.
    for (int r = 0; r < BACKDROP_TABLE_ROWS; ++r)
        for (int c = 0; c < BACKDROP_TABLE_COLUMNS; ++c)
            backdropTable[r][c] = static_cast<u16>((r % 18) * 320 + (c % 40) * 8);
    tracePlay = std::getenv("VELTO_FUZZ_LEVEL_TRACE") != nullptr;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PlaySummary play;
    u16 level = 0;
    {
        QuietOutput quiet;
        fuzz::ResetLevelPlayGlobals();
        fuzz::InstantWaits();
        showHintGlobeMessageTrace = DrawHintGlobeMessage;
        frameStepTrace = FrameStep;
        gameWon = false;

        static fuzz::ReusedBuffer<u16> map(MAP_CELL_COUNT);
        static fuzz::ReusedBuffer<u8> misc(MISC_DATA_SIZE), font(FONT_TILE_DATA_SIZE);
        // The masked tiles as start-up loads them (the game start reads them again).
        static std::vector<u8> masked(MASKED_TILE_DATA_SIZE);
        std::memcpy(masked.data(), maskedTiles.data(), MASKED_TILE_DATA_SIZE);
        sprites->Install();
        mapData = map.Cleared();
        miscData = misc.Cleared();
        maskedTileData = masked.data();
        fontTileData = font.Cleared();
        tileAttributeData = miscData + MISC_TILE_ATTRIBUTES;
        writePath = unwritableFolder.c_str();

        // The split: the entry, the commands, the count byte.
        std::size_t commands = 0, entrySize = 0;
        if (size > 0) {
            commands = data[size - 1] < MAX_FRAMES ? data[size - 1] : MAX_FRAMES;
            if (commands > size - 1) commands = size - 1;
            entrySize = size - 1 - commands;
        }
        u8 demo[2 + MAX_FRAMES] = {static_cast<u8>(commands), 0};
        if (commands != 0) std::memcpy(demo + 2, data + entrySize, commands);

        // Any map index; the entry is served under its name and under those
        // of the maps a level end in a demo goes on to, the commands as the
        // demo.
        level = static_cast<u16>(size % LEVEL_COUNT);
        static std::vector<u8> entry;
        entry.assign(data, data + entrySize);
        group.Clear();
        for (u16 l = level;;) {
            group.Add(episode::settings.mapNames[l], entry.data(), entry.size());
            const u16 next = NextLevelNumber(l, 0, DEMO_STATE_PLAY);
            if (next == l || next == level) break;
            l = next;
        }
        group.Add("TILEATTR.MNI", tileAttributes.data(), tileAttributes.size());
        group.Add("MASKTILE.MNI", maskedTiles.data(), maskedTiles.size());
        group.Add(DEMO_FILE_NAME, demo, 2 + commands);
        group.Install(fuzz::EpisodeVolFile().data(), fuzz::EpisodeVolFile().size());

        // As the game starts a demo: the episode's start values, the level,
        // the commands into the demo area.
        StartGame(GameKind::Playback, level);
        // No key pressed: the keyboard port holds a release code.
        keyboard_push_scancode(static_cast<u8>(SCANCODE_SPACE | 0x80));
        play = PlayFrames();

        // Not the buffers module's to free.
        fuzz::EpisodeSprites::Detach();
        miscData = maskedTileData = fontTileData = tileAttributeData = nullptr;
        isInGame = 0;
        fuzz::ResetLevelPlayGlobals();
    }
    if (tracePlay)
        std::fprintf(stderr,
                     "level trace: map %u, frames %d, moved %d, on ground %d, deaths by hurts %d, restarts after "
                     "them %d, health after the restart %u, level ends %d\n",
                     level, play.frames, play.moved, play.grounded, play.hurtDeaths, play.restarts,
                     play.healthAfterRestart, play.levelEnds);
    return 0;
}

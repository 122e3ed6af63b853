// The game's entry. Until the title and menu loop exists it starts one game
// at map 0 (or the map VELTO_LEVEL names), runs it until Esc quits it and
// leaves through the orderly exit.
#include "game/session/session.h"

#include <cstdio>
#include <cstdlib>

#include "game/engine/buffers.h"
#include "game/engine/group_files.h"
#include "game/engine/hooks.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/scancodes.h"
#include "game/engine/status_bar.h"
#include "game/engine/timer.h"
#include "game/gameplay/player.h"
#include "game/session/frame_loop.h"
#include "game/session/level_load.h"
#include "game/session/startup.h"
#include "platform/pc/game_entry.h"

int InnerMain(int argc, char* argv[]) {
    writePath = argc == 2 ? argv[1] : "";
    Startup();
    u16 level = 0;
    StartLevelWanted(level);

    InitializeEpisode();
    demoState = DEMO_STATE_NONE;
    InitializeLevel(level);
    // The menu music shares this buffer: the masked tiles are read again.
    LoadGroupEntryData("MASKTILE.MNI", maskedTileData, static_cast<u16>(MASKED_TILE_DATA_SIZE));
    isInGame = 1;
    RunFrameLoop();
    isInGame = 0;
    ExitClean();
}

void InitializeEpisode() {
    playerHealth = 4;
    playerHealthCells = 3;
    playerBombs = 0;
    gameScore = 0;
    gameStars = 0;
    levelNum = 0;
    demoDataPos = 0;
    demoDataLength = 0;
    sawBombHint = 0;
}

void StartNextLevel() {
    if (levelNum < LEVEL_COUNT - 1) levelNum = static_cast<u16>(levelNum + 1);
    InitializeLevel(levelNum);
}

bool StartLevelWanted(u16& level) {
    const char* value = std::getenv("VELTO_LEVEL");
    if (value == nullptr) return false;
    char* end = nullptr;
    const long n = std::strtol(value, &end, 10);
    if (*value == '\0' || end == nullptr || *end != '\0' || n < 0 || n >= LEVEL_COUNT) {
        std::fprintf(stderr, "velto: VELTO_LEVEL=%s is not a map index 0-%u; ignored\n", value, LEVEL_COUNT - 1);
        return false;
    }
    level = static_cast<u16>(n);
    return true;
}

episode_files game_episode_files() { return {stnGroupFilename, volGroupFilename}; }

game_status game_status_read() {
    game_status status{};
    status.adlib_present = static_cast<u8>(isAdLibPresent.load());
    status.key_space = isKeyDown[SCANCODE_SPACE].load();
    status.key_ctrl = isKeyDown[SCANCODE_CTRL].load();
    status.key_alt = isKeyDown[SCANCODE_ALT].load();
    status.key_left = isKeyDown[SCANCODE_LEFT].load();
    status.key_right = isKeyDown[SCANCODE_RIGHT].load();
    status.cmd_jump = cmdJump.load();
    status.cmd_west = cmdWest.load();
    status.cmd_east = cmdEast.load();
    status.cmd_bomb = cmdBomb.load();
    return status;
}

u16 isNewGame = 0;

void ResetSessionGlobals() {
    isInGame = 0;
    isNewGame = 0;
}

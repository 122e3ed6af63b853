// The game's entry. Until the title and menu loop exists it starts the game,
// waits for a key the way the title does and leaves through the orderly exit.
#include "game/session/session.h"

#include "game/engine/group_files.h"
#include "game/engine/hooks.h"
#include "game/engine/input.h"
#include "game/engine/scancodes.h"
#include "game/engine/timer.h"
#include "game/session/dev_actors.h"
#include "game/session/startup.h"
#include "platform/pc/game_entry.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"

int InnerMain(int argc, char* argv[]) {
    writePath = argc == 2 ? argv[1] : "";
    Startup();
    if (IsActorDeveloperViewWanted()) RunActorDeveloperView();
    u16 level = 0;
    if (LevelDeveloperViewWanted(level)) RunLevelDeveloperView(level);

    // The title's wait: a make code in the keyboard port wakes it, then the
    // released key leads on.
    while ((inportb(0x60) & 0x80) != 0) WaitHard(3);
    lastScancode = 0;
    while ((lastScancode & 0x80) == 0) cpu_halt();
    ExitClean();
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

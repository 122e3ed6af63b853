// What the host calls on the game's side: its entry, the names of its group
// files, the check of the episode and the values the once-a-second status
// line shows. The game
// (game/session) defines these; the
// host's own test program defines a stand-in of its own.
#pragma once

#include <cstddef>

#include "platform/files/atomic_file.h"
#include "platform/pc/types.h"

// The game's entry, run on the game thread "velto-game" with the process
// arguments. The game ends the process itself; a return is the third road out.
int InnerMain(int argc, char* argv[]);

// The game's own pair of group files by bare name ("VELTO3.STN" and
// "VELTO3.VOL" in episode three). The folder search takes only a folder that
// holds these two, and without one the host ends with its no-episode message,
// which names them. Main thread, before the game thread exists.
struct episode_files {
    const char* stn;
    const char* vol;
};
episode_files game_episode_files();

// The longest save folder (argv[1]) the game can use, in characters. The
// game's joined paths hold 1023 characters: the folder, one separator and a
// file name of at most 10 ("VELTO3.CFG", "VELTO3.SVT"), and the atomic
// writer's temporary name adds 17 to that name (".velto-tmp~" and six
// characters): 1023 - 1 - 10 - 17 = 995. The host refuses a longer folder
// at start-up.
inline constexpr int SAVE_FOLDER_MAX_LENGTH = ATOMIC_FILE_PATH_SIZE - 1 - 1 - 10 - ATOMIC_FILE_TEMPORARY_EXTRA;

// Room for game_check_episode's message: the reason and two full paths.
inline constexpr std::size_t EPISODE_CHECK_MESSAGE_SIZE = 2 * 4096 + 1024;

// Checks the episode before the game runs, refusing what the game would
// read wrong and nothing else: neither group file is shorter than its
// directory; every entry the game's start-up loads is there (in a group
// file, or as the loose file the lookup falls back to), whole and holding
// what its reader needs; every map of the level list is there and whole
// (what a map holds is not judged: a malformed one runs as an empty level).
// Any other directory slot whose data lies past its file's end passes (the
// game's start-up says each in a "velto: " line of the log). True when the
// game can run; otherwise false with `message` filled with the text for the
// player: what is wrong first (naming the file and the entry), then the
// damaged file's full path (the data folder is the working folder), on a
// line of its own. Main thread, after the data folder became the working
// folder and before the game thread exists; leaves no state behind and
// logs nothing. EPISODE_CHECK_MESSAGE_SIZE holds any message.
bool game_check_episode(char* message, std::size_t size);

// The game globals the status line reads (atomic loads, main thread).
struct game_status {
    u8 adlib_present;   // low byte of isAdLibPresent
    u8 key_space, key_ctrl, key_alt, key_left, key_right;  // isKeyDown 0x39 0x1D 0x38 0x4B 0x4D
    u8 cmd_jump, cmd_west, cmd_east, cmd_bomb;
};
game_status game_status_read();

// Data and write folders of the host: finds (or prepares) the folder holding
// the program's group files and makes it the working folder; resolves and
// prepares the paths the player gives.
#pragma once

#include <string>

// Every host path lives in a buffer of this size (1023 characters and the
// terminator); a longer one is refused, never cut short.
inline constexpr int PATHS_BUFFER_SIZE = 1024;

// Main thread, once at start-up, before anything is logged and before any
// other thread exists. Candidates in order: $VELTO_DATA_DIR (resolved as
// paths_resolve_env does), the program's base folder + "/../Resources", +
// "/episodes", the base folder itself, ".". The first that holds the program's
// own pair of group files (own_stn and own_vol, bare names such as
// "VELTO3.STN" and "VELTO3.VOL"), lies outside an application bundle and can
// be written is used in place; a folder holding only other episodes does not
// count. Else the per-user preference folder, into which every episode (1 to
// 4) found in the candidates is copied (unless it holds the own pair already,
// it must first take a new file, else nothing is copied into it); it is used
// when the own pair is then there. A copy reads only a regular file and never
// stands cut short; a source that fails is a "velto: could not copy SOURCE
// (reason)" line, a failure at the copy's target the writer's line naming the
// target. A relative XDG_DATA_HOME is ignored, as the XDG convention says (the
// per-user folder is then the default one below the home folder). The chosen
// folder becomes the working directory. False (after a "velto: " line where
// the cause is a host failure) when the own pair ends up in no usable folder
// or the change of directory fails. *problem (when given) then says why for
// the player when the pair was found but no folder could take it (naming the
// folder of the pair and, with its reason, the per-user folder when that
// refused the copy, else the file whose copy failed), or when the change of
// directory failed; it is left empty when the pair was found nowhere, for
// which the caller has its no-episode message.
bool paths_init(const char* own_stn, const char* own_vol, std::string* problem = nullptr);

// After paths_init: the first file of the own pair that stood in a candidate
// folder beside the other name but could not be opened for reading (a mode
// that stops this user, a link loop), by its full path ("." by the start
// folder's name), with *error its errno; null when there was none. For the
// no-episode message, so that a pair that is there but unreadable is named.
const char* paths_unreadable_pair_file(int* error);

// Replaces the test that paths_init and paths_prepare_folder make of a
// folder's writability (null: the real test, one probe file created and
// removed, unnamed where the file system allows). For tests, which cannot
// make a folder unwritable for every user. A check that refuses may leave
// its reason in errno.
void paths_set_writable_check(bool (*check)(const char* folder));

// Resolves a path the player gave (the save-folder argument, a host path
// variable) against the folder the program was started from, so that it
// means what it meant where the command was typed: a relative value becomes
// the current folder + "/" + value (not canonicalised: the path need not
// exist yet), an absolute or empty value stays as it is. Call before
// paths_init moves the working directory. 0, or the reason it is refused:
// ENAMETOOLONG when the result would not fit out, getcwd's errno when the
// current folder cannot be told. Main thread.
int paths_resolve(const char* value, char (&out)[PATHS_BUFFER_SIZE]);

// The environment variable `name` resolved by paths_resolve into out: null
// when it is unset, out otherwise. `room` is how many characters the longest
// name built from the path adds to it; a path whose names would not fit a
// path buffer is refused as too long. A value that is refused gives the line
// "velto: the path in NAME is not used (reason)" on standard error and null.
const char* paths_resolve_env(const char* name, char (&out)[PATHS_BUFFER_SIZE], int room = 0);

// Makes folder ready for the game's files: creates it with its parents when
// missing (as mkdir -p does), then checks that a file can be created and
// removed in it (one probe, as paths_init tests a candidate: an unnamed file
// where the file system has them, so that a start killed midway leaves
// nothing, and the folder must take names of the probe's length; elsewhere a
// file under a name short enough for any folder the game can use, where a
// file, folder or link of that name already there is left alone and another
// name of the same length is probed). 0, or the errno of the step that
// failed (ENOTDIR for a plain file in the way, ENOENT for an empty name or a
// dangling link, ELOOP for a link loop, EACCES when the probe fails without a
// reason of its own). Main thread, at start-up.
int paths_prepare_folder(const char* folder);

// The three folders; fixed after paths_init. data_dir == write_dir after a
// successful paths_init; program_dir is "." when the platform cannot tell.
const char* paths_data_dir();
const char* paths_write_dir();
const char* paths_program_dir();

// Copies the STN then the VOL file of the episode (1 to 9) from the folder of
// file_path (the part before its last '/' or '\\') into the data folder. True
// when both copies succeeded and the episode is then present there; false for
// a bare file name, a number out of range or any failed step.
bool paths_import_episode(const char* file_path, int episode);

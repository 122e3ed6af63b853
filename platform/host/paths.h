// Data and write folders of the host: finds (or prepares) the folder holding
// an episode's group files and makes it the working folder.
#pragma once

// Main thread, once at start-up, before anything is logged and before any
// other thread exists. Candidates in order: $VELTO_DATA_DIR, the program's
// base folder + "/../Resources", + "/episodes", the base folder itself, ".".
// The first that holds an episode (1 to 4), lies outside an application
// bundle and can be written is used in place; else the per-user preference
// folder, into which every episode found is copied. The chosen folder becomes
// the working directory. False (after a "velto: " line where the cause is a
// host failure) when no episode ends up in a usable folder or the change of
// directory fails; the caller then reports the missing data and exits.
bool paths_init();

// True when both named files open for reading in the working folder, where
// the game opens them by bare name (the data folder after a successful
// paths_init). The host asks it for its own episode's pair: paths_init
// accepts a folder holding any episode. Main thread.
bool paths_data_dir_holds(const char* stn_name, const char* vol_name);

// Replaces the test paths_init makes of a candidate folder's writability
// (null: the real test, a probe file created and removed). For tests, which
// cannot make a folder unwritable for every user.
void paths_set_writable_check(bool (*check)(const char* folder));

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

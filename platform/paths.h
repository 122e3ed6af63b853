// Data and write folders of the host: finds (or prepares) the folder holding
// an episode's group files and makes it the working folder.
#pragma once

// Main thread, once at start-up, before anything is logged.
bool paths_init();
const char* paths_data_dir();
const char* paths_write_dir();
const char* paths_program_dir();
bool paths_import_episode(const char* file_path, int episode);

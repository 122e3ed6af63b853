// Placeholder: link stubs until the data folders are written.
#include "platform/paths.h"
bool paths_init() { return true; }
const char* paths_data_dir() { return "."; }
const char* paths_write_dir() { return "."; }
const char* paths_program_dir() { return "."; }
bool paths_import_episode(const char*, int) { return false; }

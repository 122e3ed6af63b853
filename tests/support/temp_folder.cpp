/*
 * Enter makes a unique folder and steps into it; Leave steps out before deleting, and the cleared
 * dir_ turns a second Leave into a no-op.
 */
#include "tests/support/temp_folder.h"

#include <stdlib.h>

#include <string>

namespace fs = std::filesystem;

bool TempWorkingFolder::Enter(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return false;
    dir_ = pattern;
    oldCwd_ = fs::current_path();
    fs::current_path(dir_);
    return true;
}

void TempWorkingFolder::Leave() {
    if (dir_.empty()) return;
    fs::current_path(oldCwd_);
    fs::remove_all(dir_);
    dir_.clear();
}

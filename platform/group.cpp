// Placeholder: link stubs until host group access is written.
#include "platform/group.h"
bool group_episode_present(const char*, int) { return false; }
std::size_t group_read(const char*, int, const char*, void*, std::size_t) { return 0; }

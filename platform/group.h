// Host-side access to an episode's group files (STN, then VOL).
#pragma once

#include <cstddef>

bool group_episode_present(const char* folder, int episode);
// Reads one named entry into buffer; the number of bytes read, 0 when absent.
std::size_t group_read(const char* folder, int episode, const char* name, void* buffer,
                       std::size_t buffer_size);

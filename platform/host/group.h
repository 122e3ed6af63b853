// Host-side access to an episode's group files: "%s/VELTO%d.%s" with the
// extensions STN and VOL, each starting with a 960-byte directory of 48
// slots (12-byte name, u32 offset, u32 length, little-endian).
#pragma once

#include <cstddef>

// The presence test of a pair of group files: true when both named files
// (bare names, STN first) open for reading in folder. An empty name, or a
// path that would not fit 1024 characters, counts as absent. Keeps no state.
bool group_pair_present(const char* folder, const char* stn_name, const char* vol_name);

// group_pair_present for episode n's pair, "VELTO<n>.STN" and "VELTO<n>.VOL".
bool group_episode_present(const char* folder, int episode);

// Reads the named entry into buffer: min(buffer_size, entry length) bytes;
// returns the number read, 0 when the entry is in neither file. The name is
// compared unchanged on its first 11 characters (the directory holds upper
// case) and the first matching slot is taken; a file that is missing, shorter
// than its directory, or whose slot points outside the file is passed over for
// the next one. Keeps no state; any thread.
std::size_t group_read(const char* folder, int episode, const char* name, void* buffer,
                       std::size_t buffer_size);

// The same reader over one group file held in memory (file_size bytes):
// sets *found when the entry is there and returns the bytes copied.
std::size_t group_read_memory(const void* file, std::size_t file_size, const char* name, void* buffer,
                              std::size_t buffer_size, bool* found);

// Host-side reader of an episode's group files (STN, then VOL): the presence
// test for an episode and a reader of one named entry. Unlike the game's own
// lookup it takes the first matching slot and compares the name unchanged
// (callers pass the upper-case name the directory holds).
//
// Departure from the naive reader: a slot whose data would lie outside its
// file is treated like a missing entry, so a damaged directory can never make
// a read start or end past the file.

#include "platform/host/group.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform/files/read_file.h"
#include "platform/pc/types.h"

namespace {

constexpr int kPathSize = 1024;
constexpr int kDirSlots = 48;
constexpr int kDirEntrySize = 20;  // name[12], u32 offset, u32 length
constexpr int kDirSize = kDirSlots * kDirEntrySize;  // 960
constexpr int kNameCompare = 11;
constexpr const char* kExtensions[2] = {"STN", "VOL"};

// "%s/VELTO%d.%s" in path; false when it would not fit.
bool group_path(char (&path)[kPathSize], const char* folder, int episode, const char* extension) {
    const int n = std::snprintf(path, sizeof path, "%s/VELTO%d.%s", folder, episode, extension);
    return n > 0 && n < kPathSize;
}

u32 read_u32_le(const u8* bytes) {
    return static_cast<u32>(bytes[0]) | static_cast<u32>(bytes[1]) << 8 |
           static_cast<u32>(bytes[2]) << 16 | static_cast<u32>(bytes[3]) << 24;
}

// The first slot of the directory (the first kDirSize bytes of a group file
// of `size` bytes) that names `name`; false when there is none, or when that
// slot's data would lie outside the file.
bool find_slot(const u8* directory, u64 size, const char* name, u32* offset, u32* length) {
    for (int slot = 0; slot < kDirSlots; ++slot) {
        const u8* record = directory + slot * kDirEntrySize;
        if (record[0] == '\0') break;
        if (std::strncmp(reinterpret_cast<const char*>(record), name, kNameCompare) != 0) continue;

        // The first match is taken; a later slot of the same name is never seen.
        *offset = read_u32_le(record + 12);
        *length = read_u32_le(record + 16);
        return static_cast<i32>(*offset) >= 0 && static_cast<u64>(*offset) + *length <= size;
    }
    return false;
}

// Reads the named entry from one group file; 0 when it is not there.
std::size_t read_from(const char* path, const char* name, void* buffer, std::size_t buffer_size,
                      bool* found) {
    *found = false;
    std::FILE* fp = OpenRegularFile(path);
    if (fp == nullptr) return 0;

    u8 directory[kDirSize];
    if (std::fread(directory, 1, sizeof directory, fp) != sizeof directory ||
        std::fseek(fp, 0, SEEK_END) != 0) {
        std::fclose(fp);
        return 0;
    }
    const long size = std::ftell(fp);
    u32 offset = 0;
    u32 length = 0;
    if (size < 0 || !find_slot(directory, static_cast<u64>(size), name, &offset, &length) ||
        std::fseek(fp, static_cast<long>(offset), SEEK_SET) != 0) {
        std::fclose(fp);
        return 0;
    }
    const std::size_t want = length < buffer_size ? length : buffer_size;
    const std::size_t got = std::fread(buffer, 1, want, fp);
    std::fclose(fp);
    *found = true;
    return got;
}

}  // namespace

bool group_pair_present(const char* folder, const char* stn_name, const char* vol_name) {
    for (const char* name : {stn_name, vol_name}) {
        char path[kPathSize];
        if (name == nullptr || name[0] == '\0') return false;
        const int n = std::snprintf(path, sizeof path, "%s/%s", folder, name);
        if (n <= 0 || n >= kPathSize) return false;
        // Something that is there but no regular file (a folder, a named
        // pipe) counts as present: the folder is the pair's, and the game's
        // episode check then refuses the file by name. It is never read here.
        std::FILE* fp = OpenRegularFile(path);
        if (fp == nullptr && errno != FILE_NOT_REGULAR) return false;
        if (fp != nullptr) std::fclose(fp);
    }
    return true;
}

bool group_episode_present(const char* folder, int episode) {
    char stn[16];
    char vol[16];
    std::snprintf(stn, sizeof stn, "VELTO%d.%s", episode, kExtensions[0]);
    std::snprintf(vol, sizeof vol, "VELTO%d.%s", episode, kExtensions[1]);
    return group_pair_present(folder, stn, vol);
}

std::size_t group_read(const char* folder, int episode, const char* name, void* buffer,
                       std::size_t buffer_size) {
    for (const char* extension : kExtensions) {
        char path[kPathSize];
        if (!group_path(path, folder, episode, extension)) continue;
        bool found = false;
        const std::size_t got = read_from(path, name, buffer, buffer_size, &found);
        if (found) return got;
    }
    return 0;
}

std::size_t group_read_memory(const void* file, std::size_t file_size, const char* name, void* buffer,
                              std::size_t buffer_size, bool* found) {
    *found = false;
    if (file == nullptr || file_size < static_cast<std::size_t>(kDirSize)) return 0;
    const u8* bytes = static_cast<const u8*>(file);
    u32 offset = 0;
    u32 length = 0;
    if (!find_slot(bytes, file_size, name, &offset, &length)) return 0;
    const std::size_t want = length < buffer_size ? length : buffer_size;
    if (want != 0) std::memcpy(buffer, bytes + offset, want);
    *found = true;
    return want;
}

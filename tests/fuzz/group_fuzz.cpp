// Fuzz target: malformed group files through both directory readers, the
// game's GroupEntryFp with its bounded readers (over group files held in
// memory) and the host's group reader (group_read_memory), no files written.
//
// Input: two bytes giving the STN file's length (little-endian), then the STN
// file, then the VOL file. Lookup names are taken from the first directory
// slots of both files (so matches are common) plus a few fixed ones.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/engine/group_files.h"
#include "platform/host/group.h"

namespace {

const std::uint8_t* files[2];
std::size_t sizes[2];

void CheckGameLookup(const char* name) {
    FILE* fp = GroupEntryFp(name);
    if (fp == nullptr) std::abort();  // never null
    const u32 length = lastGroupEntryLength;
    if (length > sizes[0] && length > sizes[1]) std::abort();  // an entry lies inside its file

    static u8 buffer[1500];
    static const u8 zeros[sizeof buffer] = {};
    std::size_t total = 0;
    for (int round = 0; round < 4; ++round) {
        std::memset(buffer, 0xAA, sizeof buffer);
        const std::size_t got = ReadGroupEntry(fp, buffer, sizeof buffer);
        if (got > sizeof buffer) std::abort();
        // The rest is zero-filled.
        if (std::memcmp(buffer + got, zeros, sizeof buffer - got) != 0) std::abort();
        total += got;
    }
    if (total > length) std::abort();  // never past the entry's end
    ReadGroupEntryWord(fp);
    std::fclose(fp);
}

void CheckHostRead(const char* name) {
    static u8 buffer[700];
    for (int f = 0; f < 2; ++f) {
        bool found = false;
        const std::size_t got = group_read_memory(files[f], sizes[f], name, buffer, sizeof buffer, &found);
        if (got > sizeof buffer || got > sizes[f] || (!found && got != 0)) std::abort();
        if (found) return;  // STN first, as group_read takes it
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::size_t split = static_cast<std::size_t>(data[0] | data[1] << 8);
    data += 2;
    size -= 2;
    if (split > size) split = size;
    files[0] = data;
    sizes[0] = split;
    files[1] = data + split;
    sizes[1] = size - split;
    ResetGroupFilesGlobals();
    SetGroupFilesInMemory(files[0], sizes[0], files[1], sizes[1]);

    char names[8][GROUP_NAME_SIZE + 8] = {"TILES.MNI", "A", "ACTRINFO.MNI", "tiles.mni"};
    int count = 4;
    for (int f = 0; f < 2; ++f) {
        for (std::size_t slot = 0; slot < 2 && (slot + 1) * GROUP_DIR_ENTRY_SIZE <= sizes[f]; ++slot) {
            std::memcpy(names[count], files[f] + slot * GROUP_DIR_ENTRY_SIZE, GROUP_NAME_SIZE);
            names[count][GROUP_NAME_SIZE] = '\0';
            ++count;
        }
    }
    for (int i = 0; i < count; ++i) {
        CheckGameLookup(names[i]);
        CheckHostRead(names[i]);
    }
    ClearGroupFilesInMemory();
    return 0;
}

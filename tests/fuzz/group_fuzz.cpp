// Fuzz target: malformed group files through both directory readers, the
// host's group_read and the game's GroupEntryFp with its bounded readers.
//
// Input: two bytes giving the STN file's length (little-endian), then the STN
// file, then the VOL file. Lookup names are taken from the first directory
// slots of both files (so matches are common) plus a few fixed ones.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/engine/group_files.h"
#include "platform/host/group.h"

namespace {

char folder[64];

void WriteFile(const char* name, const std::uint8_t* data, std::size_t size) {
    FILE* fp = std::fopen(name, "wb");
    if (fp == nullptr) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, fp) != size) std::abort();
    std::fclose(fp);
}

long FileSize(const char* name) {
    FILE* fp = std::fopen(name, "rb");
    if (fp == nullptr) return 0;
    std::fseek(fp, 0, SEEK_END);
    const long size = std::ftell(fp);
    std::fclose(fp);
    return size;
}

void CheckGameLookup(const char* name, long largest_file) {
    // A name with a separator would let the loose-file fallback wander the
    // file system (devices, pipes); group names never hold one.
    if (std::strchr(name, '/') != nullptr || std::strchr(name, '\\') != nullptr) return;
    FILE* fp = GroupEntryFp(name);
    if (fp == nullptr) std::abort();  // never null
    const u32 length = lastGroupEntryLength;
    if (length > static_cast<u32>(largest_file)) std::abort();  // an entry lies inside its file

    static u8 buffer[1500];
    std::size_t total = 0;
    for (int round = 0; round < 4; ++round) {
        std::memset(buffer, 0xAA, sizeof buffer);
        const std::size_t got = ReadGroupEntry(fp, buffer, sizeof buffer);
        if (got > sizeof buffer) std::abort();
        for (std::size_t i = got; i < sizeof buffer; ++i) {
            if (buffer[i] != 0) std::abort();  // the rest is zero-filled
        }
        total += got;
    }
    if (total > length) std::abort();  // never past the entry's end
    ReadGroupEntryWord(fp);
    std::fclose(fp);
}

void CheckHostRead(const char* name) {
    static u8 buffer[700];
    if (group_read(folder, 3, name, buffer, sizeof buffer) > sizeof buffer) std::abort();
}

void RemoveFolder() {
    std::remove(stnGroupFilename);
    std::remove(volGroupFilename);
    if (chdir("/") == 0) rmdir(folder);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::strcpy(folder, "/tmp/velto-fuzz-XXXXXX");
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0) std::abort();
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::size_t split = static_cast<std::size_t>(data[0] | data[1] << 8);
    data += 2;
    size -= 2;
    if (split > size) split = size;
    WriteFile(stnGroupFilename, data, split);
    WriteFile(volGroupFilename, data + split, size - split);
    const long largest = FileSize(stnGroupFilename) > FileSize(volGroupFilename)
                             ? FileSize(stnGroupFilename) : FileSize(volGroupFilename);

    char names[8][GROUP_NAME_SIZE + 8] = {"TILES.MNI", "A", "ACTRINFO.MNI", "tiles.mni"};
    int count = 4;
    const std::uint8_t* files[2] = {data, data + split};
    const std::size_t sizes[2] = {split, size - split};
    for (int f = 0; f < 2; ++f) {
        for (std::size_t slot = 0; slot < 2 && (slot + 1) * GROUP_DIR_ENTRY_SIZE <= sizes[f]; ++slot) {
            std::memcpy(names[count], files[f] + slot * GROUP_DIR_ENTRY_SIZE, GROUP_NAME_SIZE);
            names[count][GROUP_NAME_SIZE] = '\0';
            ++count;
        }
    }
    for (int i = 0; i < count; ++i) {
        CheckGameLookup(names[i], largest);
        CheckHostRead(names[i]);
    }
    return 0;
}

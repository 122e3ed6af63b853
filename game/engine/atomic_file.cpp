// Write to a temporary file, sync, rename over the old file.
#include "game/engine/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

static constexpr int TEMPORARY_PATH_SIZE = 1024;

// Syncs the folder holding `path`, so the rename itself survives a power
// loss. Best effort: a folder that cannot be opened for reading (or a file
// system without folder sync) still has the new file in place.
static void SyncFolderOf(const char* path) {
    char folder[TEMPORARY_PATH_SIZE];
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        std::strcpy(folder, ".");
    } else {
        const std::size_t length = slash == path ? 1 : static_cast<std::size_t>(slash - path);
        std::memcpy(folder, path, length);
        folder[length] = '\0';
    }
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

bool WriteFileReplacing(const char* path, bool (*writeContents)(std::FILE* fp)) {
    char temporary[TEMPORARY_PATH_SIZE];
    const int length = std::snprintf(temporary, sizeof temporary, "%s.tmp", path);
    if (path[0] == '\0' || length < 0 || length >= static_cast<int>(sizeof temporary)) {
        std::fprintf(stderr, "velto: cannot write '%s': no usable file name\n", path);
        return false;
    }

    std::FILE* fp = std::fopen(temporary, "wb");
    if (fp == nullptr) {
        std::fprintf(stderr, "velto: cannot create %s (%s)\n", temporary, std::strerror(errno));
        return false;
    }
    // The first call that fails gives the reason (errno right after it).
    errno = 0;
    int error = 0;
    bool ok = writeContents(fp);
    if (!ok) error = errno;
    if (ok && std::fflush(fp) != 0) ok = false, error = errno;
    if (ok && fsync(fileno(fp)) != 0) ok = false, error = errno;
    if (std::fclose(fp) != 0 && ok) ok = false, error = errno;
    if (!ok) {
        // Only the incomplete new file goes; the old one is never touched.
        std::fprintf(stderr, "velto: cannot write %s (%s)\n", temporary,
                     error != 0 ? std::strerror(error) : "the write was cut short");
        std::remove(temporary);
        return false;
    }

    // rename replaces the old file in one step. A naive fallback would remove
    // the old file and retry, losing both when the retry fails too: here the
    // old file stays and the new contents wait in the temporary file.
    if (std::rename(temporary, path) != 0) {
        std::fprintf(stderr, "velto: cannot replace %s (%s); the new contents are in %s\n", path,
                     std::strerror(errno), temporary);
        return false;
    }
    SyncFolderOf(path);
    return true;
}

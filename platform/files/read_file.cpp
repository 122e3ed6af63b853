// A non-blocking open, a look at what was opened, then an ordinary stream.
#include "platform/files/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

const char* FileErrorText(int error) {
    return error == FILE_NOT_REGULAR ? "not a regular file" : std::strerror(error);
}

std::FILE* OpenRegularFile(const char* path) {
    // O_NONBLOCK makes the open of a pipe without a writer return at once;
    // O_NOCTTY keeps a terminal from becoming the process's own.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    int failed = 0;
    if (fstat(fd, &st) != 0) {
        failed = errno;
    } else if (!S_ISREG(st.st_mode)) {
        failed = FILE_NOT_REGULAR;
    } else {
        // A regular file's reads never wait; the flag goes so the stream
        // behaves as any other.
        const int flags = fcntl(fd, F_GETFL);
        if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) failed = errno;
    }
    std::FILE* fp = failed == 0 ? fdopen(fd, "rb") : nullptr;
    if (fp == nullptr) {
        if (failed == 0) failed = errno;
        close(fd);
        errno = failed;
    }
    return fp;
}

// A non-blocking open, a look at what was opened, then an ordinary descriptor or stream.
#include "platform/files/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

const char* FileErrorText(int error) {
    if (error == FILE_NOT_REGULAR) return "not a regular file";
    if (error == FILE_LOCKED) return "another program holds a lock on it";
    return std::strerror(error);
}

int OpenWithoutWaiting(const char* path, int flags, mode_t mode) {
    // O_NONBLOCK makes the open of a pipe without the other end return at
    // once; O_NOCTTY keeps a terminal from becoming the process's own.
    const int fd = open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) return -1;
    // The flag goes again, so that reads and writes behave as any other's.
    const int now = fcntl(fd, F_GETFL);
    if (now < 0 || fcntl(fd, F_SETFL, now & ~O_NONBLOCK) != 0) {
        const int failed = errno;
        close(fd);
        errno = failed;
        return -1;
    }
    return fd;
}

std::FILE* OpenRegularFile(const char* path) {
    const int fd = OpenWithoutWaiting(path, O_RDONLY);
    if (fd < 0) {
        // A socket cannot be opened at all, nor a device without its driver:
        // the name is looked at, so that they read as what is no regular
        // file does.
        const int failed = errno;
        struct stat st;
        const bool noFile = (failed == ENXIO || failed == ENODEV || failed == EOPNOTSUPP) && stat(path, &st) == 0 &&
                            !S_ISREG(st.st_mode);
        errno = noFile ? FILE_NOT_REGULAR : failed;
        return nullptr;
    }
    struct stat st;
    int failed = 0;
    if (fstat(fd, &st) != 0) {
        failed = errno;
    } else if (!S_ISREG(st.st_mode)) {
        failed = FILE_NOT_REGULAR;
    }
    std::FILE* fp = failed == 0 ? fdopen(fd, "rb") : nullptr;
    if (fp == nullptr) {
        if (failed == 0) failed = errno;
        close(fd);
        errno = failed;
    }
    return fp;
}

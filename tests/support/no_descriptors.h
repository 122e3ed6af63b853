// Runs out of file descriptors on purpose: while a NoDescriptorsLeft lives,
// every open fails as on a host whose process has none left (EMFILE). The
// soft limit is lowered first so that filling it takes few descriptors; the
// destructor closes them and puts the limit back. Start capturing standard
// error before making one (the capture opens a file).
#pragma once

#include <sys/resource.h>
#include <fcntl.h>
#include <unistd.h>

#include <vector>

class NoDescriptorsLeft {
public:
    NoDescriptorsLeft() {
        limited_ = getrlimit(RLIMIT_NOFILE, &saved_) == 0;
        if (limited_) {
            rlimit low = saved_;
            if (low.rlim_cur > kLowLimit) low.rlim_cur = kLowLimit;
            limited_ = setrlimit(RLIMIT_NOFILE, &low) == 0;
        }
        for (;;) {
            const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0) break;
            fds_.push_back(fd);
        }
    }
    ~NoDescriptorsLeft() {
        for (int fd : fds_) close(fd);
        if (limited_) setrlimit(RLIMIT_NOFILE, &saved_);
    }
    NoDescriptorsLeft(const NoDescriptorsLeft&) = delete;
    NoDescriptorsLeft& operator=(const NoDescriptorsLeft&) = delete;

    // True when an open now fails for want of a descriptor.
    static bool Exhausted() {
        const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) return true;
        close(fd);
        return false;
    }

private:
    static constexpr rlim_t kLowLimit = 256;
    rlimit saved_{};
    bool limited_ = false;
    std::vector<int> fds_;
};

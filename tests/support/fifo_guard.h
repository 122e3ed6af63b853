// Tests of readers that meet something else than a file at a file's name:
// the things to put there, and a guard so that a reader that waits on a
// named pipe makes its test fail within seconds instead of hanging it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace velto_test {

// What a test puts at a file's name in place of the file; none needs root.
enum class NotAFile { FOLDER, FIFO, LINK_TO_FIFO, LINK_LOOP };

// Makes `kind` at `path`: an empty folder, a named pipe, a relative link to
// the named pipe `pipe` (made here, in the same folder), or a link to its
// own name. False when a call failed.
inline bool MakeNotAFile(const std::filesystem::path& path, NotAFile kind, const std::filesystem::path& pipe) {
    std::error_code failed;
    switch (kind) {
    case NotAFile::FOLDER:
        return std::filesystem::create_directory(path, failed);
    case NotAFile::FIFO:
        return mkfifo(path.c_str(), 0600) == 0;
    case NotAFile::LINK_TO_FIFO:
        if (mkfifo(pipe.c_str(), 0600) != 0) return false;
        std::filesystem::create_symlink(pipe.filename(), path, failed);
        return !failed;
    case NotAFile::LINK_LOOP:
        std::filesystem::create_symlink(path.filename(), path, failed);
        return !failed;
    }
    return false;
}

// Runs `body` on a thread of its own. When it has not returned within
// `limit`, it is taken to wait on the pipe `fifo`: the pipe then gets a
// reader, held until the body returns, which ends an open of it for writing
// (what the body writes then fits in the pipe), and a writer, opened and
// closed again until the body returns, which ends any open or read of it
// (with no bytes). True when the body returned in time.
inline bool ReturnsWithoutWaitingOn(const std::string& fifo, const std::function<void()>& body,
                                    std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread runner([&] {
        body();
        done.set_value();
    });
    const bool inTime = finished.wait_for(limit) == std::future_status::ready;
    int reader = -1;
    while (finished.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        if (reader < 0) reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) close(fd);
    }
    runner.join();
    if (reader >= 0) close(reader);
    return inTime;
}

}  // namespace velto_test

// Tests of readers that meet a named pipe: a reader that waits on the pipe
// makes its test fail within seconds instead of hanging it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace velto_test {

// Runs `body` on a thread of its own. When it has not returned within
// `limit`, it is taken to wait on the pipe `fifo`: the pipe then gets a
// writer, opened and closed again until the body returns, which ends any
// open or read of it (with no bytes). True when the body returned in time.
inline bool ReturnsWithoutWaitingOn(const std::string& fifo, const std::function<void()>& body,
                                    std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread runner([&] {
        body();
        done.set_value();
    });
    const bool inTime = finished.wait_for(limit) == std::future_status::ready;
    while (finished.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) close(fd);
    }
    runner.join();
    return inTime;
}

}  // namespace velto_test

// Opening a file from outside: a regular file reads as itself, through links
// too, from a stream that waits as any other; nothing there and something
// else than a file (a socket too) give their reasons, and the open returns
// at once on a named pipe nobody writes.
#include "platform/files/read_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/fifo_guard.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class ReadFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.Enter("velto-read-")); }
    TempWorkingFolder folder_;
};

// The open itself does not wait; the stream it hands out does, as a plain
// open's (a reader of a slow file system gets whole reads).
TEST_F(ReadFileTest, ARegularFileReadsThroughALinkInBlockingMode) {
    velto_test::WriteFile("file", "abc");
    fs::create_symlink("file", "link");
    std::FILE* fp = OpenRegularFile("link");
    ASSERT_NE(fp, nullptr);
    const int flags = fcntl(fileno(fp), F_GETFL);
    ASSERT_GE(flags, 0);
    EXPECT_EQ(flags & O_NONBLOCK, 0);
    char bytes[8] = {};
    EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, fp), 3u);
    EXPECT_STREQ(bytes, "abc");
    std::fclose(fp);
}

// A socket at `path`, bound and closed (its node stays); false when none could be made.
bool MakeSocket(const char* path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::strlen(path) >= sizeof address.sun_path) return false;
    std::strcpy(address.sun_path, path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return bound;
}

// Every case runs under the pipe guard: an open that waits on the pipe fails
// the test within seconds instead of hanging it.
TEST_F(ReadFileTest, WhatIsNoRegularFileGivesItsReasonAtOnce) {
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    fs::create_directory("folder");
    fs::create_symlink("/dev/null", "device");
    fs::create_symlink("pipe", "link-to-pipe");
    ASSERT_TRUE(MakeSocket("socket"));
    fs::create_symlink("socket", "link-to-socket");

    const struct {
        const char* name;
        int reason;
    } cases[] = {
        {"pipe", FILE_NOT_REGULAR},   {"link-to-pipe", FILE_NOT_REGULAR}, {"folder", FILE_NOT_REGULAR},
        {"device", FILE_NOT_REGULAR}, {"socket", FILE_NOT_REGULAR},       {"link-to-socket", FILE_NOT_REGULAR},
        {"missing", ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::FILE* fp = nullptr;
        int reason = 0;
        EXPECT_TRUE(velto_test::ReturnsWithoutWaitingOn("pipe", [&] {
            errno = 0;
            fp = OpenRegularFile(c.name);
            reason = errno;
        }));
        EXPECT_EQ(fp, nullptr);
        if (fp != nullptr) std::fclose(fp);
        EXPECT_EQ(reason, c.reason);
    }
    EXPECT_TRUE(fs::is_socket("socket"));
    EXPECT_STREQ(FileErrorText(FILE_NOT_REGULAR), "not a regular file");
    EXPECT_STREQ(FileErrorText(ENOENT), std::strerror(ENOENT));
}

}  // namespace

// Opening a file from outside: a regular file reads as itself, through links
// too; nothing there and something else than a file give their reasons, and
// the open returns at once on a named pipe nobody writes.
#include "platform/files/read_file.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class ReadFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.Enter("velto-read-")); }
    TempWorkingFolder folder_;
};

TEST_F(ReadFileTest, ARegularFileReadsThroughALinkInBlockingMode) {
    velto_test::WriteFile("file", "abc");
    fs::create_symlink("file", "link");
    std::FILE* fp = OpenRegularFile("link");
    ASSERT_NE(fp, nullptr);
    char bytes[8] = {};
    EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, fp), 3u);
    EXPECT_STREQ(bytes, "abc");
    std::fclose(fp);
}

TEST_F(ReadFileTest, WhatIsNoRegularFileGivesItsReasonAtOnce) {
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    fs::create_directory("folder");
    fs::create_symlink("/dev/null", "device");
    fs::create_symlink("pipe", "link-to-pipe");
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "socket");
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const struct {
        const char* name;
        int reason;
    } cases[] = {
        {"pipe", FILE_NOT_REGULAR},   {"link-to-pipe", FILE_NOT_REGULAR}, {"folder", FILE_NOT_REGULAR},
        {"device", FILE_NOT_REGULAR}, {"missing", ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        errno = 0;
        EXPECT_EQ(OpenRegularFile(c.name), nullptr);
        EXPECT_EQ(errno, c.reason);
    }
    // A socket cannot be opened at all; it is refused with the system's reason.
    errno = 0;
    EXPECT_EQ(OpenRegularFile("socket"), nullptr);
    EXPECT_NE(errno, 0);
    close(listener);
    EXPECT_STREQ(FileErrorText(FILE_NOT_REGULAR), "not a regular file");
    EXPECT_STREQ(FileErrorText(ENOENT), std::strerror(ENOENT));
}

}  // namespace

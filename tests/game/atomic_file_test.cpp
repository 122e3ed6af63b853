// Replacing a file through a temporary one: a normal write replaces the
// contents; a failed write or rename never touches what stands at the path.
#include "game/engine/atomic_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using velto_test::ReadFile;
using velto_test::WriteFile;

// The text is 13 bytes and goes through stdio's buffer, so a true result means only that fputs
// accepted it. A device error can still surface later, when the buffer is flushed.
bool WriteNew(std::FILE* fp) { return std::fputs("new contents\n", fp) >= 0; }
// Puts partial data in the stream before reporting failure, so there is an incomplete temporary
// file to discard.
bool WriteThenFail(std::FILE* fp) {
    std::fputs("half", fp);
    return false;
}

// Counts newline characters, so a message without its final newline counts as 0. Expecting 1
// therefore also requires the line to be terminated.
int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

class AtomicFileTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs, so Leave
    // is called even after Enter has failed.
    void SetUp() override { ASSERT_TRUE(folder_.Enter("velto-atomic-")); }
    void TearDown() override { folder_.Leave(); }

    // Runs WriteFileReplacing on `name` in the folder, capturing standard error.
    bool Write(const char* name, bool (*contents)(std::FILE*)) {
        // GoogleTest allows one stderr capture at a time. Each start must be paired with
        // GetCapturedStderr, which ends it, before the next begins.
        testing::internal::CaptureStderr();
        const bool ok = WriteFileReplacing((folder_.path() / name).c_str(), contents);
        err_ = testing::internal::GetCapturedStderr();
        return ok;
    }

    TempWorkingFolder folder_;
    // Holds the output of the latest Write only; each call replaces it.
    std::string err_;
};

TEST_F(AtomicFileTest, WriteCreatesOrReplacesAndLeavesNoTemporaryFile) {
    EXPECT_TRUE(Write("NEW.DAT", WriteNew));
    EXPECT_EQ(ReadFile(folder_.path() / "NEW.DAT"), "new contents\n");

    // The old text is longer than the new, so overwriting in place without truncating would leave
    // a visible tail.
    WriteFile(folder_.path() / "OLD.DAT", "old contents, longer than the new ones\n");
    EXPECT_TRUE(Write("OLD.DAT", WriteNew));
    EXPECT_EQ(ReadFile(folder_.path() / "OLD.DAT"), "new contents\n");

    EXPECT_EQ(err_, "");
    EXPECT_FALSE(fs::exists(folder_.path() / "NEW.DAT.tmp"));
    EXPECT_FALSE(fs::exists(folder_.path() / "OLD.DAT.tmp"));
}

TEST_F(AtomicFileTest, BareNameWritesInTheWorkingFolder) {
    testing::internal::CaptureStderr();
    // Called directly because Write would put the folder in front of the name.
    EXPECT_TRUE(WriteFileReplacing("BARE.DAT", WriteNew));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ReadFile(folder_.path() / "BARE.DAT"), "new contents\n");
}

// A folder standing at the path makes the rename fail. Removing what stands
// there and renaming again would succeed for the empty folder and lose it.
TEST_F(AtomicFileTest, FailedRenameKeepsWhatStandsThereAndTheTemporaryFile) {
    struct Case {
        const char* label;
        bool withFile;
    };
    for (const Case& c : {Case{"non-empty folder", true}, Case{"empty folder", false}}) {
        SCOPED_TRACE(c.label);
        const fs::path target = folder_.path() / "TARGET.DAT";
        // Both cases share one folder: the first leaves a non-empty target and a temporary file,
        // which would spoil the second.
        fs::remove_all(target);
        fs::remove_all(folder_.path() / "TARGET.DAT.tmp");
        fs::create_directory(target);
        if (c.withFile) WriteFile(target / "old", "old bytes");

        EXPECT_FALSE(Write("TARGET.DAT", WriteNew));
        ASSERT_TRUE(fs::is_directory(target));
        if (c.withFile) {
            EXPECT_EQ(ReadFile(target / "old"), "old bytes");
        }
        EXPECT_EQ(ReadFile(folder_.path() / "TARGET.DAT.tmp"), "new contents\n");
        EXPECT_EQ(Lines(err_), 1) << err_;
        // With position 0, rfind can match only at the start, making this a prefix test.
        EXPECT_EQ(err_.rfind("velto: cannot replace ", 0), 0u) << err_;
    }
}

TEST_F(AtomicFileTest, FailedWriteKeepsTheOldFileAndRemovesOnlyTheTemporaryFile) {
    WriteFile(folder_.path() / "OLD.DAT", "old bytes");
    EXPECT_FALSE(Write("OLD.DAT", WriteThenFail));
    EXPECT_EQ(ReadFile(folder_.path() / "OLD.DAT"), "old bytes");
    EXPECT_FALSE(fs::exists(folder_.path() / "OLD.DAT.tmp"));
    EXPECT_EQ(Lines(err_), 1) << err_;
}

// A full disk: the temporary file is a link to /dev/full, so the write
// fails when the data is flushed. The line gives the system's reason.
TEST_F(AtomicFileTest, FailedWriteNamesTheSystemsReason) {
    ASSERT_TRUE(fs::exists("/dev/full")) << "this host has no /dev/full";
    WriteFile(folder_.path() / "FULL.DAT", "old bytes");
    // Opening the temporary name follows the link, so the bytes go to the device instead of a
    // regular file.
    fs::create_symlink("/dev/full", folder_.path() / "FULL.DAT.tmp");
    EXPECT_FALSE(Write("FULL.DAT", WriteNew));
    EXPECT_EQ(ReadFile(folder_.path() / "FULL.DAT"), "old bytes");
    EXPECT_EQ(Lines(err_), 1) << err_;
    EXPECT_EQ(err_.rfind("velto: cannot write ", 0), 0u) << err_;
    // The expected reason comes from strerror, so the test does not depend on the platform's
    // wording.
    EXPECT_NE(err_.find("FULL.DAT.tmp (" + std::string(std::strerror(ENOSPC)) + ")"), std::string::npos) << err_;
    EXPECT_TRUE(fs::exists("/dev/full")) << "only the link is removed";
}

TEST_F(AtomicFileTest, UnusableNamesFailWithOneLine) {
    struct Case {
        const char* label;
        std::string path;
    };
    // The long name has 1020 characters; ".tmp" brings it to 1024, or 1025 bytes with the
    // terminating null.
    const Case cases[] = {
        {"empty", ""},
        {"too long with .tmp", std::string(1020, 'A')},
        {"folder that does not exist", "no-such-folder/FILE.DAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(WriteFileReplacing(c.path.c_str(), WriteNew));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Lines(err), 1) << err;
        EXPECT_EQ(err.rfind("velto: ", 0), 0u) << err;
    }
    // Relative names resolve in this folder, so a stray temporary file would show up here.
    EXPECT_TRUE(fs::is_empty(folder_.path()));
}

}  // namespace

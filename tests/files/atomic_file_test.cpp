// Replacing a file through a temporary one of the writer's own: a normal
// write replaces the contents; a failed write or rename never touches what
// stands at the path; links and permission bits stay the player's; writers
// of one file at once never take each other's temporary file, and the
// leftovers of dead writers go.
#include "platform/files/atomic_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using velto_test::ReadFile;
using velto_test::WriteFile;

bool WriteNew(std::FILE* fp) { return std::fputs("new contents\n", fp) >= 0; }
bool WriteThenFail(std::FILE* fp) {
    std::fputs("half", fp);
    return false;
}

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// The names in `folder` that are temporary files of the writer.
std::vector<std::string> Temporaries(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp-") != std::string::npos) found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
}

mode_t Mode(const fs::path& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.Enter("velto-atomic-")); }
    void TearDown() override { folder_.Leave(); }

    // Runs WriteFileReplacing on `name` in the folder, capturing standard error.
    bool Write(const std::string& name, const FileContentsWriter& contents) {
        testing::internal::CaptureStderr();
        const bool ok = WriteFileReplacing((folder_.path() / name).c_str(), contents);
        err_ = testing::internal::GetCapturedStderr();
        return ok;
    }

    TempWorkingFolder folder_;
    std::string err_;
};

TEST_F(AtomicFileTest, WriteCreatesOrReplacesAndLeavesNoTemporaryFile) {
    EXPECT_TRUE(Write("NEW.DAT", WriteNew));
    EXPECT_EQ(ReadFile(folder_.path() / "NEW.DAT"), "new contents\n");

    WriteFile(folder_.path() / "OLD.DAT", "old contents, longer than the new ones\n");
    EXPECT_TRUE(Write("OLD.DAT", WriteNew));
    EXPECT_EQ(ReadFile(folder_.path() / "OLD.DAT"), "new contents\n");

    // A callback with state of its own (the copy passes its bytes so).
    const std::string bytes(100000, 'x');
    EXPECT_TRUE(Write("BIG.DAT", [&bytes](std::FILE* fp) {
        return std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    }));
    EXPECT_EQ(ReadFile(folder_.path() / "BIG.DAT"), bytes);

    EXPECT_EQ(err_, "");
    EXPECT_EQ(Temporaries(folder_.path()), std::vector<std::string>{});
}

TEST_F(AtomicFileTest, BareNameWritesInTheWorkingFolder) {
    testing::internal::CaptureStderr();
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
        fs::remove_all(target);
        for (const std::string& name : Temporaries(folder_.path())) fs::remove(folder_.path() / name);
        fs::create_directory(target);
        if (c.withFile) WriteFile(target / "old", "old bytes");

        EXPECT_FALSE(Write("TARGET.DAT", WriteNew));
        ASSERT_TRUE(fs::is_directory(target));
        if (c.withFile) {
            EXPECT_EQ(ReadFile(target / "old"), "old bytes");
        }
        const std::vector<std::string> kept = Temporaries(folder_.path());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(ReadFile(folder_.path() / kept[0]), "new contents\n");
        EXPECT_EQ(Lines(err_), 1) << err_;
        EXPECT_EQ(err_.rfind("velto: cannot replace ", 0), 0u) << err_;
        EXPECT_NE(err_.find("the new contents are in " + (folder_.path() / kept[0]).string()), std::string::npos)
            << err_;
    }
}

TEST_F(AtomicFileTest, FailedWriteKeepsTheOldFileAndRemovesOnlyTheTemporaryFile) {
    WriteFile(folder_.path() / "OLD.DAT", "old bytes");
    EXPECT_FALSE(Write("OLD.DAT", WriteThenFail));
    EXPECT_EQ(ReadFile(folder_.path() / "OLD.DAT"), "old bytes");
    EXPECT_EQ(Temporaries(folder_.path()), std::vector<std::string>{});
    EXPECT_EQ(Lines(err_), 1) << err_;
}

// Writes past a file-size limit fail as on a full disk: the line gives the
// system's reason, and the quiet form gives it to the caller instead.
TEST_F(AtomicFileTest, FailedWriteNamesTheSystemsReason) {
    WriteFile(folder_.path() / "FULL.DAT", "old bytes");
    const std::string bytes(64 * 1024, 'n');
    const auto writeMany = [&bytes](std::FILE* fp) {
        return std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    };
    bool loud = true, quiet = true;
    int error = 0;
    std::string quietErr;
    {
        FileSizeLimit limit(4096);
        loud = Write("FULL.DAT", writeMany);
        testing::internal::CaptureStderr();
        quiet = WriteFileReplacing((folder_.path() / "FULL.DAT").c_str(), writeMany, &error);
        quietErr = testing::internal::GetCapturedStderr();
    }
    EXPECT_FALSE(loud);
    EXPECT_EQ(Lines(err_), 1) << err_;
    EXPECT_EQ(err_.rfind("velto: cannot write " + (folder_.path() / "FULL.DAT.tmp-").string(), 0), 0u) << err_;
    EXPECT_NE(err_.find(" (" + std::string(std::strerror(EFBIG)) + ")"), std::string::npos) << err_;
    EXPECT_FALSE(quiet);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(quietErr, "");
    EXPECT_EQ(ReadFile(folder_.path() / "FULL.DAT"), "old bytes");
    EXPECT_EQ(Temporaries(folder_.path()), std::vector<std::string>{});
}

TEST_F(AtomicFileTest, UnusableNamesFailWithOneLine) {
    struct Case {
        const char* label;
        std::string path;
        int error;
    };
    const Case cases[] = {
        {"empty", "", ENOENT},
        {"too long with the temporary ending", std::string(1013, 'A'), ENAMETOOLONG},
        {"folder that does not exist", "no-such-folder/FILE.DAT", ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(WriteFileReplacing(c.path.c_str(), WriteNew));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Lines(err), 1) << err;
        EXPECT_EQ(err.rfind("velto: ", 0), 0u) << err;

        int error = 0;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(WriteFileReplacing(c.path.c_str(), WriteNew, &error));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(error, c.error);
    }
    EXPECT_TRUE(fs::is_empty(folder_.path()));
}

// The file behind the player's link is the one replaced, and the link stays;
// an existing file keeps its permission bits, a new one gets a plain
// create's.
TEST_F(AtomicFileTest, LinksStayLinksAndModesStay) {
    const mode_t oldMask = umask(027);
    fs::create_directory(folder_.path() / "real");
    WriteFile(folder_.path() / "real" / "KEPT.DAT", "old");
    chmod((folder_.path() / "real" / "KEPT.DAT").c_str(), 0600);
    WriteFile(folder_.path() / "PLAIN.DAT", "old");
    chmod((folder_.path() / "PLAIN.DAT").c_str(), 0604);
    fs::create_symlink("real/KEPT.DAT", folder_.path() / "LINK.DAT");      // relative
    fs::create_symlink("LINK.DAT", folder_.path() / "CHAIN.DAT");          // a link to a link
    fs::create_symlink(folder_.path() / "real" / "NEW.DAT", folder_.path() / "DANGLING.DAT");
    fs::create_symlink("LOOP.DAT", folder_.path() / "LOOP.DAT");
    struct Case {
        const char* written;
        const char* file;  // what holds the new contents afterwards
        mode_t mode;
    };
    const Case cases[] = {
        {"PLAIN.DAT", "PLAIN.DAT", 0604},
        {"FRESH.DAT", "FRESH.DAT", 0640},
        {"LINK.DAT", "real/KEPT.DAT", 0600},
        {"CHAIN.DAT", "real/KEPT.DAT", 0600},
        {"DANGLING.DAT", "real/NEW.DAT", 0640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_TRUE(Write(c.written, WriteNew)) << err_;
        EXPECT_EQ(ReadFile(folder_.path() / c.file), "new contents\n");
        EXPECT_EQ(Mode(folder_.path() / c.file), c.mode);
    }
    umask(oldMask);
    for (const char* link : {"LINK.DAT", "CHAIN.DAT", "DANGLING.DAT"}) {
        EXPECT_TRUE(fs::is_symlink(folder_.path() / link)) << link;
    }
    EXPECT_FALSE(Write("LOOP.DAT", WriteNew));
    EXPECT_EQ(err_, "velto: cannot write " + (folder_.path() / "LOOP.DAT").string() + " (" + std::strerror(ELOOP) +
                        ")\n");
    EXPECT_TRUE(fs::is_symlink(folder_.path() / "LOOP.DAT"));
    EXPECT_EQ(Temporaries(folder_.path()), std::vector<std::string>{});
    EXPECT_EQ(Temporaries(folder_.path() / "real"), std::vector<std::string>{});
}

// A temporary file of the same target that nobody holds is a dead writer's
// and goes; one that a writer holds (locked), another file's and names not
// of the writer's form stay.
TEST_F(AtomicFileTest, DeadWritersLeftoversGoAndLiveOnesStay) {
    const fs::path dir = folder_.path();
    for (const char* name : {"SAVE.DAT.tmp-dead01", "SAVE.DAT.tmp-dead02", "SAVE.DAT.tmp-live01",
                             "OTHER.DAT.tmp-dead01", "SAVE.DAT.tmp-short", "SAVE.DAT.tmp"}) {
        WriteFile(dir / name, "left over");
    }
    const int held = open((dir / "SAVE.DAT.tmp-live01").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    EXPECT_TRUE(Write("SAVE.DAT", WriteNew)) << err_;
    close(held);
    EXPECT_EQ(Temporaries(dir), (std::vector<std::string>{"OTHER.DAT.tmp-dead01", "SAVE.DAT.tmp-live01",
                                                           "SAVE.DAT.tmp-short"}));
    EXPECT_TRUE(fs::exists(dir / "SAVE.DAT.tmp"));
    // Its writer gone, the next write takes it away.
    EXPECT_TRUE(Write("SAVE.DAT", WriteNew)) << err_;
    EXPECT_EQ(Temporaries(dir), (std::vector<std::string>{"OTHER.DAT.tmp-dead01", "SAVE.DAT.tmp-short"}));
}

// Writers of one file at once: none fails (a shared temporary name made one
// rename another's file away), and the file is always one writer's whole.
TEST_F(AtomicFileTest, WritersOfOneFileAtOnceNeverTakeEachOthersFile) {
    constexpr int WRITERS = 3, ROUNDS = 150;
    const std::string path = (folder_.path() / "SHARED.DAT").string();
    std::vector<int> failures(WRITERS, 0);
    std::vector<std::thread> threads;
    for (int w = 0; w < WRITERS; w++) {
        threads.emplace_back([w, &path, &failures] {
            const std::string bytes(3000 + 1000 * w, static_cast<char>('a' + w));
            for (int round = 0; round < ROUNDS; round++) {
                int error = 0;
                if (!WriteFileReplacing(path.c_str(),
                                        [&bytes](std::FILE* fp) {
                                            return std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
                                        },
                                        &error)) {
                    failures[w]++;
                }
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures, std::vector<int>(WRITERS, 0));
    const std::string data = ReadFile(path);
    ASSERT_FALSE(data.empty());
    const int w = data[0] - 'a';
    ASSERT_GE(w, 0);
    ASSERT_LT(w, WRITERS);
    EXPECT_EQ(data, std::string(3000 + 1000 * w, static_cast<char>('a' + w)));
    EXPECT_EQ(Temporaries(folder_.path()), std::vector<std::string>{});
}

}  // namespace

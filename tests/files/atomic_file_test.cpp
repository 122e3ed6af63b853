// Replacing a file through a temporary one of the writer's own: a normal
// write replaces the contents; a failed write or rename never touches what
// stands at the path, and its line names the player's file; links,
// permission bits, owner and group (set-id bits too), extended attributes,
// the ACL and hard links stay the player's, another owner's file the player
// may write and a file of several names are written in place, whole or not
// at all on a full disk, another program's lock on them fails the write
// within about a second, and a copy in place that fails keeps the new
// contents beside it under a name no sweep takes;
// what a plain open for writing would refuse (with the effective ids)
// and what is no regular file stay as they are; writers of one file at once
// never take each other's temporary file, the leftovers of dead writers of
// exactly that file go, also those this process may only read, and the
// player's own files of similar names stay; without locks the writer still
// writes. Run as root, the cases of a player run in a child of uid and gid
// 65534; run as another user, as that user.
#include "platform/files/atomic_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/read_file.h"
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
        if (name.find(".velto-tmp~") != std::string::npos) found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
}

mode_t Mode(const fs::path& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// The bytes of a file whatever its mode (a mode of 000 reads for no one but
// root): it is made readable to its owner for the read, then set back.
std::string BytesOf(const fs::path& path) {
    const mode_t mode = Mode(path);
    chmod(path.c_str(), mode | 0400);
    const std::string bytes = ReadFile(path);
    chmod(path.c_str(), mode);
    return bytes;
}

// The line a failed write gives for the file at `path`.
std::string NotSaved(const fs::path& path, const std::string& reason, const std::string& kept) {
    return "velto: " + path.filename().string() + " was not saved (" + reason + "); " + kept + ": " +
           path.string() + "\n";
}

constexpr uid_t NOBODY = 65534;  // the player a test run as root plays as
constexpr uid_t OTHER = 65533;   // another owner, neither root nor the player
constexpr gid_t SHARED = 4242;   // the group a shared install is setgid to

bool IsRoot() { return geteuid() == 0; }

struct stat StatusOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

// Makes `path` the player's: uid and gid 65534 when the tests run as root
// (the player's child then may write it), else it is the user's already.
void GiveToPlayer(const fs::path& path) {
    if (IsRoot()) {
        ASSERT_EQ(lchown(path.c_str(), NOBODY, NOBODY), 0) << path;
    }
}

// A file with `bytes`, owner, group and mode.
void MakeFile(const fs::path& path, const std::string& bytes, uid_t owner, gid_t group, mode_t mode) {
    WriteFile(path, bytes);
    ASSERT_EQ(lchown(path.c_str(), owner, group), 0) << path;
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

// What a write gave in the process that made it.
struct Outcome {
    bool ok = false;
    int error = 0;     // a quiet write's reason
    std::string line;  // what it printed
};

// A loud write of `path` (its line captured), or a quiet one (its reason kept).
Outcome Writes(const fs::path& path, bool quiet, const FileContentsWriter& contents = WriteNew) {
    Outcome outcome;
    testing::internal::CaptureStderr();
    outcome.ok = WriteFileReplacing(path.c_str(), contents, quiet ? &outcome.error : nullptr);
    outcome.line = testing::internal::GetCapturedStderr();
    return outcome;
}

// The ids a player's child runs with: its user (real and effective), its
// real group and its effective group.
struct Ids {
    uid_t uid;
    gid_t realGid;
    gid_t gid;
};
constexpr Ids PLAYER{NOBODY, NOBODY, NOBODY};

// Runs `body` in a forked child, with `ids` and no supplementary groups
// when they are given, whose outcome comes back through a pipe: a child
// that cannot take the ids, or that has not ended within 20 s (a write
// that waits), fails the test. What the body changes in its process (a
// seam, a limit) goes with the child.
Outcome InChild(const std::function<Outcome()>& body, const Ids* ids) {
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe: " << std::strerror(errno);
        return {};
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        alarm(20);
        if (ids != nullptr && (setgroups(0, nullptr) != 0 || setresgid(ids->realGid, ids->gid, ids->gid) != 0 ||
                               setresuid(ids->uid, ids->uid, ids->uid) != 0)) {
            _exit(2);
        }
        const Outcome outcome = body();
        const int head[3] = {outcome.ok ? 1 : 0, outcome.error, static_cast<int>(outcome.line.size())};
        const bool sent = write(channel[1], head, sizeof head) == static_cast<ssize_t>(sizeof head) &&
                          write(channel[1], outcome.line.data(), outcome.line.size()) ==
                              static_cast<ssize_t>(outcome.line.size());
        _exit(sent ? 0 : 3);
    }
    close(channel[1]);
    std::string got;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(channel[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    close(channel[0]);
    int status = 0;
    while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    Outcome outcome;
    int head[3] = {};
    if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || got.size() < sizeof head) {
        ADD_FAILURE() << "the player's child failed (status " << status << ")";
        outcome.error = -1;
        return outcome;
    }
    std::memcpy(head, got.data(), sizeof head);
    outcome.ok = head[0] != 0;
    outcome.error = head[1];
    outcome.line = got.substr(sizeof head);
    EXPECT_EQ(outcome.line.size(), static_cast<std::size_t>(head[2]));
    return outcome;
}

// Runs `body` as a player who is not root: when the tests run as root, in a
// child with `ids`; otherwise right here, as the user running the tests,
// whose ids these are.
Outcome AsPlayer(const std::function<Outcome()>& body, const Ids& ids = PLAYER) {
    return IsRoot() ? InChild(body, &ids) : body();
}

// Runs `body` in a child as the player: as root with the player's ids, as
// another user with the user's own.
Outcome InPlayersChild(const std::function<Outcome()>& body) { return InChild(body, IsRoot() ? &PLAYER : nullptr); }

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

    // A new folder `name` in the test's folder that the player may write.
    fs::path PlayersFolder(const char* name) {
        const fs::path dir = folder_.path() / name;
        fs::create_directory(dir);
        GiveToPlayer(dir);
        return dir;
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

// A folder put at the path while the new contents are written makes the
// rename fail. Removing what stands there and renaming again would succeed
// for the empty folder and lose it.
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

        EXPECT_FALSE(Write("TARGET.DAT", [&](std::FILE* fp) {
            fs::create_directory(target);
            if (c.withFile) WriteFile(target / "old", "old bytes");
            return WriteNew(fp);
        }));
        ASSERT_TRUE(fs::is_directory(target));
        if (c.withFile) {
            EXPECT_EQ(ReadFile(target / "old"), "old bytes");
        }
        const std::vector<std::string> kept = Temporaries(folder_.path());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(ReadFile(folder_.path() / kept[0]), "new contents\n");
        // Only here does the line name the temporary file: it holds the new contents.
        EXPECT_EQ(err_, "velto: TARGET.DAT was not saved (" + std::string(std::strerror(EISDIR)) +
                            "); it is left as it was: " + target.string() + "; the new contents are in " +
                            (folder_.path() / kept[0]).string() + "\n");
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
    EXPECT_EQ(err_, NotSaved(folder_.path() / "FULL.DAT", std::strerror(EFBIG), "the old file is kept"));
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
        {"too long with the temporary ending", std::string(1024 - ATOMIC_FILE_TEMPORARY_EXTRA, 'A'), ENAMETOOLONG},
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
    EXPECT_EQ(err_, NotSaved(folder_.path() / "LOOP.DAT", std::strerror(ELOOP), "it is left as it was"));
    EXPECT_TRUE(fs::is_symlink(folder_.path() / "LOOP.DAT"));
    EXPECT_EQ(Temporaries(folder_.path()), std::vector<std::string>{});
    EXPECT_EQ(Temporaries(folder_.path() / "real"), std::vector<std::string>{});
}

// A temporary file of the same target that nobody holds is a dead writer's
// and goes; one that a writer holds (locked), another file's, and the
// player's own files of names near the writer's form stay, whatever the
// number of writes.
TEST_F(AtomicFileTest, DeadWritersLeftoversGoAndLiveOnesAndThePlayersStay) {
    const fs::path dir = folder_.path();
    const std::vector<std::string> players = {
        "SAVE.DAT.tmp-backup",          // the old mark, six letters
        "SAVE.DAT.velto-tmp~short",     // five after the mark
        "SAVE.DAT.velto-tmp~longer1",   // seven
        "SAVE.DAT.velto-tmp~my-old",    // a character the writer never uses
        "SAVE.DAT.velto-tmp-backup",    // not the mark's tilde
        "SAVE.DAT.velto-tmp~",          // the mark alone
        "SAVE.DAT~velto-tmp~backup",    // not after the name's own dot
        "XSAVE.DAT.velto-tmp~backup",   // another name that ends in this one
    };
    for (const std::string& name : players) WriteFile(dir / name, "the player's");
    for (const char* name : {"SAVE.DAT.velto-tmp~dead01", "SAVE.DAT.velto-tmp~DEAD02", "SAVE.DAT.velto-tmp~live01",
                             "OTHER.DAT.velto-tmp~dead01"}) {
        WriteFile(dir / name, "left over");
    }
    // A pipe of a leftover's name is never opened (an open for writing would
    // wait for a reader) nor removed.
    ASSERT_EQ(mkfifo((dir / "SAVE.DAT.velto-tmp~pipe01").c_str(), 0600), 0);
    const int held = open((dir / "SAVE.DAT.velto-tmp~live01").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    EXPECT_TRUE(Write("SAVE.DAT", WriteNew)) << err_;
    close(held);
    EXPECT_EQ(Temporaries(dir), (std::vector<std::string>{"OTHER.DAT.velto-tmp~dead01", "SAVE.DAT.velto-tmp~",
                                                           "SAVE.DAT.velto-tmp~live01", "SAVE.DAT.velto-tmp~longer1",
                                                           "SAVE.DAT.velto-tmp~my-old", "SAVE.DAT.velto-tmp~pipe01",
                                                           "SAVE.DAT.velto-tmp~short",
                                                           "XSAVE.DAT.velto-tmp~backup"}));
    // Its writer gone, the next write takes it away; the player's stay.
    for (int write = 0; write < 3; write++) EXPECT_TRUE(Write("SAVE.DAT", WriteNew)) << err_;
    EXPECT_FALSE(fs::exists(dir / "SAVE.DAT.velto-tmp~live01"));
    EXPECT_TRUE(fs::is_fifo(dir / "SAVE.DAT.velto-tmp~pipe01"));
    for (const std::string& name : players) EXPECT_EQ(ReadFile(dir / name), "the player's") << name;
}

// The sweep before a write, and RemoveDeadTemporaries, take the dead
// leftovers of exactly the file at the path (beside the file its link leads
// to): never a sibling slot's, nor those of a name one character shorter or
// longer, nor one a living writer holds.
TEST_F(AtomicFileTest, SweepTakesTheDeadLeftoversOfTheOneFileOnly) {
    const struct {
        const char* label;
        void (*sweep)(const char* path);
    } sweeps[] = {
        {"a write", [](const char* path) { EXPECT_TRUE(WriteFileReplacing(path, WriteNew)); }},
        {"RemoveDeadTemporaries", [](const char* path) { RemoveDeadTemporaries(path); }},
    };
    const std::vector<std::string> kept = {
        "VELTO3.SV.velto-tmp~Abc123",   "VELTO3.SV4.velto-tmp~Abc123", "VELTO3.SV5.velto-tmp~Live01",
        "VELTO3.SV55.velto-tmp~Abc123", "VELTO3.SVT.velto-tmp~Abc123",
    };
    for (const auto& s : sweeps) {
        SCOPED_TRACE(s.label);
        const fs::path dir = folder_.path() / s.label;
        fs::create_directories(dir / "real");
        fs::create_symlink("real/VELTO3.SV5", dir / "VELTO3.SV5");
        WriteFile(dir / "real" / "VELTO3.SV5", "old");
        for (const std::string& name : kept) WriteFile(dir / "real" / name, "kept");
        WriteFile(dir / "real" / "VELTO3.SV5.velto-tmp~Dead01", "left over");
        const int held = open((dir / "real" / "VELTO3.SV5.velto-tmp~Live01").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(flock(held, LOCK_EX), 0);
        s.sweep((dir / "VELTO3.SV5").c_str());
        close(held);
        EXPECT_EQ(Temporaries(dir / "real"), kept);
        EXPECT_TRUE(fs::is_symlink(dir / "VELTO3.SV5"));
    }
}

// A dead leftover this process may only read, as a run as root leaves in
// the player's folder (root's, mode 0644), still goes: the sweep locks it
// through a descriptor open for reading. One a living writer holds stays.
// Run as root, the player is uid 65534 and the leftovers are root's;
// otherwise they are the user's own, of mode 0444.
TEST_F(AtomicFileTest, SweepRemovesADeadLeftoverItMayOnlyRead) {
    GiveToPlayer(folder_.path());
    const mode_t mode = IsRoot() ? 0644 : 0444;
    for (const char* name : {"SAVE.DAT.velto-tmp~Dead01", "SAVE.DAT.velto-tmp~Live01"}) {
        MakeFile(folder_.path() / name, "left over", geteuid(), getegid(), mode);
    }
    const int held = open((folder_.path() / "SAVE.DAT.velto-tmp~Live01").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const Outcome outcome = AsPlayer([&] { return Writes(folder_.path() / "SAVE.DAT", true); });
    close(held);
    EXPECT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(ReadFile(folder_.path() / "SAVE.DAT"), "new contents\n");
    EXPECT_EQ(Temporaries(folder_.path()), std::vector<std::string>{"SAVE.DAT.velto-tmp~Live01"});
}

// Where a plain open for writing fails for a player (a file its owner
// protected), the writer fails too, with the same reason and a line naming
// it, and the file keeps its bytes and mode. A player is never root.
TEST_F(AtomicFileTest, ProtectedFileIsRefusedForItsOwner) {
    GiveToPlayer(folder_.path());
    const fs::path file = folder_.path() / "KEPT.DAT";
    for (const mode_t mode : {mode_t{0444}, mode_t{0000}}) {
        SCOPED_TRACE(mode);
        fs::remove(file);
        WriteFile(file, "the player's bytes");
        GiveToPlayer(file);
        ASSERT_EQ(chmod(file.c_str(), mode), 0);

        const Outcome quiet = AsPlayer([&] { return Writes(file, true); });
        EXPECT_FALSE(quiet.ok);
        EXPECT_EQ(quiet.error, EACCES);
        EXPECT_EQ(quiet.line, "");
        const Outcome loud = AsPlayer([&] { return Writes(file, false); });
        EXPECT_FALSE(loud.ok);
        EXPECT_EQ(loud.line, NotSaved(file, std::strerror(EACCES), "the old file is kept"));
        EXPECT_EQ(Mode(file), mode);
        EXPECT_EQ(BytesOf(file), "the player's bytes");
        EXPECT_EQ(Temporaries(folder_.path()), std::vector<std::string>{});
    }
}

// Root may write any file, as a plain open by root may: a protected file is
// replaced and keeps its mode.
TEST_F(AtomicFileTest, RootReplacesAProtectedFileAsAPlainOpenDoes) {
    if (!IsRoot()) GTEST_SKIP() << "only a process run as root may write a file its owner protected";
    const fs::path file = folder_.path() / "KEPT.DAT";
    for (const mode_t mode : {mode_t{0444}, mode_t{0000}}) {
        SCOPED_TRACE(mode);
        fs::remove(file);
        MakeFile(file, "the player's bytes", NOBODY, NOBODY, mode);
        EXPECT_TRUE(Write("KEPT.DAT", WriteNew)) << err_;
        EXPECT_EQ(err_, "");
        EXPECT_EQ(Mode(file), mode);
        EXPECT_EQ(BytesOf(file), "new contents\n");
        EXPECT_EQ(Temporaries(folder_.path()), std::vector<std::string>{});
    }
}

std::vector<std::pair<uid_t, gid_t>> chowns;
int CountedChown(int fd, uid_t owner, gid_t group) {
    chowns.emplace_back(owner, group);
    return fchown(fd, owner, group);
}

// A replaced file keeps its owner and group, and is replaced whole (a new
// inode). Only root gives a file away: as root, a player's file (uid and gid
// 65534) and a file whose group alone is the player's stay so after root
// writes them, each with the one change of owner it needs, and keep their
// set-id bits, which that change clears (so it comes before the mode); for
// any user, a file of the user's own keeps them with no change of owner
// asked for.
TEST_F(AtomicFileTest, ReplacedFileKeepsItsOwnerAndGroup) {
    constexpr uid_t SAME_OWNER = static_cast<uid_t>(-1);
    struct Case {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
        std::vector<std::pair<uid_t, gid_t>> chowns;
    };
    std::vector<Case> cases = {{"MINE.DAT", geteuid(), getegid(), 0640, {}}};
    if (IsRoot()) {
        cases.push_back({"PLAYERS.DAT", NOBODY, NOBODY, 0640, {{NOBODY, NOBODY}}});
        cases.push_back({"GROUPS.DAT", 0, NOBODY, 0640, {{SAME_OWNER, NOBODY}}});
        cases.push_back({"SET-IDS.DAT", NOBODY, NOBODY, 06755, {{NOBODY, NOBODY}}});
        cases.push_back({"SET-GROUP.DAT", 0, NOBODY, 02775, {{SAME_OWNER, NOBODY}}});
    }
    int (*const realChown)(int, uid_t, gid_t) = atomicFileChown;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder_.path() / c.name;
        MakeFile(file, "old contents", c.owner, c.group, c.mode);
        const ino_t before = StatusOf(file).st_ino;
        chowns.clear();
        atomicFileChown = CountedChown;
        const bool ok = Write(c.name, WriteNew);
        atomicFileChown = realChown;
        EXPECT_TRUE(ok) << err_;
        EXPECT_EQ(ReadFile(file), "new contents\n");
        const struct stat after = StatusOf(file);
        EXPECT_EQ(after.st_uid, c.owner);
        EXPECT_EQ(after.st_gid, c.group);
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        EXPECT_NE(after.st_ino, before);
        EXPECT_EQ(chowns, c.chowns);
    }
    EXPECT_EQ(Temporaries(folder_.path()), std::vector<std::string>{});
}

// A player's write of another owner's file that the player may write: the
// file is written in place, keeping its owner, group, mode and inode, and no
// temporary file stays; so in a sticky shared folder (1777), which refuses
// to rename over another's file, and in a plain folder of the player's.
TEST_F(AtomicFileTest, PlayersWriteOfAnotherOwnersFileIsMadeInPlace) {
    if (!IsRoot()) GTEST_SKIP() << "a process that is not root can make no file of another owner";
    GiveToPlayer(folder_.path());
    struct Case {
        const char* folder;
        uid_t folderOwner;
        mode_t folderMode;
    };
    for (const Case& c : {Case{"sticky", 0, 01777}, Case{"plain", NOBODY, 0755}}) {
        SCOPED_TRACE(c.folder);
        const fs::path dir = folder_.path() / c.folder;
        fs::create_directory(dir);
        ASSERT_EQ(lchown(dir.c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(chmod(dir.c_str(), c.folderMode), 0);
        const fs::path file = dir / "VELTO3.CFG";
        MakeFile(file, "old contents, longer than the new ones\n", OTHER, OTHER, 0666);
        const ino_t before = StatusOf(file).st_ino;

        const Outcome outcome = AsPlayer([&] { return Writes(file, false); });
        EXPECT_TRUE(outcome.ok);
        EXPECT_EQ(outcome.line, "");
        EXPECT_EQ(ReadFile(file), "new contents\n");
        const struct stat after = StatusOf(file);
        EXPECT_EQ(after.st_uid, OTHER);
        EXPECT_EQ(after.st_gid, OTHER);
        EXPECT_EQ(after.st_mode & 07777, 0666u);
        EXPECT_EQ(after.st_ino, before);
        EXPECT_EQ(Temporaries(dir), std::vector<std::string>{});
    }
}

// On the in-place road a full disk shows while the temporary file is
// written, before the old file is touched: it stays whole, its owner kept,
// and nothing stays beside it.
TEST_F(AtomicFileTest, InPlaceWriteOnAFullDiskKeepsTheOldFileWhole) {
    if (!IsRoot()) GTEST_SKIP() << "a process that is not root can make no file of another owner";
    GiveToPlayer(folder_.path());
    const fs::path file = folder_.path() / "VELTO3.SV5";
    const std::string old(6000, 'o');
    MakeFile(file, old, OTHER, OTHER, 0666);
    const std::string bytes(64 * 1024, 'n');
    const Outcome outcome = AsPlayer([&] {
        FileSizeLimit limit(4096);
        return Writes(file, true, [&bytes](std::FILE* fp) {
            return std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
        });
    });
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, EFBIG);
    EXPECT_EQ(ReadFile(file), old);
    EXPECT_EQ(StatusOf(file).st_uid, OTHER);
    EXPECT_EQ(Temporaries(folder_.path()), std::vector<std::string>{});
}

// A lock that, asked for a descriptor open for writing only (the old file,
// just before the copy in place), first lowers the file-size limit to 512
// bytes (room for the line of the failure), so that a longer copy fails
// after its first bytes.
int LockThenLimit(int fd, int operation) {
    if ((fcntl(fd, F_GETFL) & O_ACCMODE) == O_WRONLY) {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 512;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    return flock(fd, operation);
}

// The files the writer copies into in place for a player: one of two names
// (the second in the folder "other-names" beside it), which any user can
// make, and another owner's file of mode 0666, which only root can make.
enum class InPlaceKind { TWO_NAMES, ANOTHER_OWNERS };

std::vector<InPlaceKind> InPlaceKinds() {
    if (IsRoot()) return {InPlaceKind::TWO_NAMES, InPlaceKind::ANOTHER_OWNERS};
    return {InPlaceKind::TWO_NAMES};
}

const char* Label(InPlaceKind kind) { return kind == InPlaceKind::TWO_NAMES ? "two names" : "another owner's"; }

fs::path SecondName(const fs::path& file) { return file.parent_path() / "other-names" / file.filename(); }

void MakeInPlaceFile(const fs::path& file, const std::string& bytes, InPlaceKind kind) {
    if (kind == InPlaceKind::ANOTHER_OWNERS) {
        MakeFile(file, bytes, OTHER, OTHER, 0666);
        return;
    }
    MakeFile(file, bytes, IsRoot() ? NOBODY : geteuid(), IsRoot() ? NOBODY : getegid(), 0644);
    fs::create_directory(file.parent_path() / "other-names");
    fs::create_hard_link(file, SecondName(file));
}

// The names in `folder` under which a copy in place keeps new contents.
std::vector<std::string> KeptContents(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".velto-new~") != std::string::npos) found.push_back(name);
    }
    return found;
}

const std::string HELD = "another program holds a lock on it";

// Another program's lock on a file written in place (a script's flock, a
// backup tool's) is asked for again for about a second, never longer: the
// write then fails with a line saying so, the old file whole and nothing
// left beside it. The child that writes holds that lock itself through an
// open file of its own, so a write that waited for it would wait for ever
// (and fail the test at the child's alarm).
TEST_F(AtomicFileTest, AnotherProgramsLockFailsACopyInPlaceWithinASecond) {
    GiveToPlayer(folder_.path());
    for (const InPlaceKind kind : InPlaceKinds()) {
        SCOPED_TRACE(Label(kind));
        const fs::path dir = PlayersFolder(Label(kind));
        const fs::path file = dir / "VELTO3.SV5";
        MakeInPlaceFile(file, "the old record", kind);
        const auto began = std::chrono::steady_clock::now();
        const Outcome outcome = InPlayersChild([&] {
            const int held = open(file.c_str(), O_RDONLY | O_CLOEXEC);
            if (held < 0 || flock(held, LOCK_EX) != 0) return Outcome{true, errno, "no lock to hold"};
            const Outcome quiet = Writes(file, true);
            const Outcome loud = Writes(file, false);
            close(held);
            return Outcome{quiet.ok || loud.ok, quiet.error, quiet.line + loud.line};
        });
        const auto took = std::chrono::steady_clock::now() - began;
        EXPECT_LT(took, std::chrono::seconds(6));
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.error, FILE_LOCKED);
        EXPECT_EQ(outcome.line, NotSaved(file, HELD, "the old file is kept"));
        EXPECT_EQ(ReadFile(file), "the old record");
        EXPECT_EQ(Temporaries(dir), std::vector<std::string>{});
        EXPECT_EQ(KeptContents(dir), std::vector<std::string>{});
    }
}

// A lock of the writer's that never waits: it counts the calls that would
// have, and the refusals, and lets go of the lock `lockHolder` holds at the
// first refusal.
int lockHolder = -1;
int blockingLocks = 0;
int refusedLocks = 0;
int LetGoAtTheFirstRefusal(int fd, int operation) {
    if ((operation & LOCK_NB) == 0) blockingLocks++;
    const int got = flock(fd, operation | LOCK_NB);
    if (got != 0 && errno == EWOULDBLOCK) {
        refusedLocks++;
        if (lockHolder >= 0) close(lockHolder);
        lockHolder = -1;
        errno = EWOULDBLOCK;
    }
    return got;
}

// A lock let go within that second is the writer's, and the copy goes on;
// no lock the writer or its sweep asks for ever waits, on either road.
TEST_F(AtomicFileTest, ALockLetGoWithinTheSecondIsTakenAndNoLockWaits) {
    const fs::path file = folder_.path() / "VELTO3.CFG";
    MakeInPlaceFile(file, "old contents, longer than the new ones\n", InPlaceKind::TWO_NAMES);
    WriteFile(folder_.path() / "VELTO3.CFG.velto-tmp~Dead01", "left over");
    lockHolder = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lockHolder, 0);
    ASSERT_EQ(flock(lockHolder, LOCK_EX), 0);
    blockingLocks = refusedLocks = 0;
    int (*const realLock)(int, int) = atomicFileLock;
    atomicFileLock = LetGoAtTheFirstRefusal;
    const bool copied = Write("VELTO3.CFG", WriteNew);
    const bool renamed = Write("VELTO3.NEW", WriteNew) && Write("VELTO3.NEW", WriteNew);
    atomicFileLock = realLock;
    if (lockHolder >= 0) close(lockHolder);
    EXPECT_TRUE(copied);
    EXPECT_TRUE(renamed);
    EXPECT_EQ(err_, "");
    EXPECT_EQ(refusedLocks, 1);
    EXPECT_EQ(blockingLocks, 0);
    EXPECT_EQ(ReadFile(SecondName(file)), "new contents\n");
    EXPECT_EQ(Temporaries(folder_.path()), std::vector<std::string>{});
}

// A copy in place that fails midway may have cut the old file: its line
// says so and names where the complete new contents are, a name no sweep
// takes (neither RemoveDeadTemporaries nor the next write's), so that they
// stay for the player to copy over the file.
TEST_F(AtomicFileTest, FailedCopyInPlaceKeepsTheNewContentsUnderANameNoSweepTakes) {
    GiveToPlayer(folder_.path());
    const std::string bytes(4096, 'n');
    for (const InPlaceKind kind : InPlaceKinds()) {
        SCOPED_TRACE(Label(kind));
        const fs::path dir = PlayersFolder(Label(kind));
        const fs::path file = dir / "VELTO3.CFG";
        MakeInPlaceFile(file, std::string(6000, 'o'), kind);
        const Outcome outcome = InPlayersChild([&] {
            signal(SIGXFSZ, SIG_IGN);
            rlimit unlimited{};
            getrlimit(RLIMIT_FSIZE, &unlimited);
            atomicFileLock = LockThenLimit;
            Outcome cut = Writes(file, false, [&bytes](std::FILE* fp) {
                return std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
            });
            setrlimit(RLIMIT_FSIZE, &unlimited);
            atomicFileLock = flock;
            RemoveDeadTemporaries(file.c_str());
            const Outcome next = Writes(file, false);
            return Outcome{cut.ok || !next.ok, 0, cut.line + next.line};
        });
        EXPECT_FALSE(outcome.ok);
        const std::vector<std::string> kept = KeptContents(dir);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].substr(0, kept[0].size() - 6), "VELTO3.CFG.velto-new~");
        EXPECT_EQ(ReadFile(dir / kept[0]), bytes);
        EXPECT_EQ(outcome.line, "velto: VELTO3.CFG was not saved (" + std::string(std::strerror(EFBIG)) +
                                    "); the old file may be damaged: " + file.string() + "; the new contents are in " +
                                    (dir / kept[0]).string() + "\n");
        EXPECT_EQ(ReadFile(file), "new contents\n");
        EXPECT_EQ(Temporaries(dir), std::vector<std::string>{});
    }
}

// A file of several names is written in place, so every name still names
// it and holds the new contents, cut to their size; nothing stays beside
// either name.
TEST_F(AtomicFileTest, AFileOfSeveralNamesIsWrittenInPlace) {
    const fs::path file = folder_.path() / "VELTO3.CFG";
    MakeInPlaceFile(file, "old contents, longer than the new ones\n", InPlaceKind::TWO_NAMES);
    const ino_t before = StatusOf(file).st_ino;
    EXPECT_TRUE(Write("VELTO3.CFG", WriteNew)) << err_;
    EXPECT_EQ(err_, "");
    for (const fs::path& name : {file, SecondName(file)}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadFile(name), "new contents\n");
        EXPECT_EQ(StatusOf(name).st_ino, before);
        EXPECT_EQ(StatusOf(name).st_nlink, 2u);
        EXPECT_EQ(Temporaries(name.parent_path()), std::vector<std::string>{});
        EXPECT_EQ(KeptContents(name.parent_path()), std::vector<std::string>{});
    }
}

// The system's ACL attribute (system.posix_acl_access), built byte for
// byte: version 2, then tag, permissions and id of every entry. This one
// lets uid 65533 read and write, with a mask of read and write.
std::string AclLettingOtherWrite() {
    constexpr std::uint32_t NO_ID = 0xFFFFFFFF;
    const struct {
        std::uint16_t tag, permissions;
        std::uint32_t id;
    } entries[] = {{0x01, 6, NO_ID}, {0x02, 6, OTHER}, {0x04, 4, NO_ID}, {0x10, 6, NO_ID}, {0x20, 4, NO_ID}};
    std::string bytes;
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; i++) bytes.push_back(static_cast<char>(value >> (8 * i)));
    };
    put(2, 4);
    for (const auto& entry : entries) {
        put(entry.tag, 2);
        put(entry.permissions, 2);
        put(entry.id, 4);
    }
    return bytes;
}

constexpr const char* ACL = "system.posix_acl_access";
constexpr const char* NOTE = "user.note";
constexpr const char* CAPABILITY = "security.capability";

// The value of the attribute `name` of `path` ("(none)" when it has none),
// read whatever the file's mode, as BytesOf reads its bytes.
std::string AttributeOf(const fs::path& path, const char* name) {
    const mode_t mode = Mode(path);
    chmod(path.c_str(), mode | 0400);
    std::string value(70000, '\0');
    const ssize_t got = getxattr(path.c_str(), name, value.data(), value.size());
    chmod(path.c_str(), mode);
    return got < 0 ? "(none)" : value.substr(0, static_cast<std::size_t>(got));
}

// Why the file system of `folder` cannot hold the attributes of the test,
// or "" when it can.
std::string NoAttributesIn(const fs::path& folder) {
    const fs::path probe = folder / "probe";
    WriteFile(probe, "");
    const std::string acl = AclLettingOtherWrite();
    std::string why;
    if (setxattr(probe.c_str(), NOTE, "x", 1, 0) != 0) {
        why = "the test folder's file system keeps no user attributes (" + std::string(std::strerror(errno)) + ")";
    } else if (setxattr(probe.c_str(), ACL, acl.data(), acl.size(), 0) != 0) {
        why = "the test folder's file system keeps no ACLs (" + std::string(std::strerror(errno)) + ")";
    }
    fs::remove(probe);
    return why;
}

// A replaced file keeps its extended attributes and its ACL, as a write in
// place keeps them, on both roads: renamed over (the player's own file; as
// root, a player's file that root writes and gives back, whose file
// capability a change of owner would clear, so the attributes come after
// it), or written in place (a file of two names; one whose attribute the
// player may not read, mode 0200, so that it cannot be copied; as root,
// another owner's file). The ACL lets uid 65533 write; without it, that
// user could not.
TEST_F(AtomicFileTest, ReplacedFileKeepsItsAttributesAndItsAcl) {
    if (const std::string why = NoAttributesIn(folder_.path()); !why.empty()) GTEST_SKIP() << why;
    GiveToPlayer(folder_.path());
    const uid_t player = IsRoot() ? NOBODY : geteuid();
    const gid_t group = IsRoot() ? NOBODY : getegid();
    struct Case {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool secondName;
        bool byRoot;  // else by the player, and without a file capability
        bool inPlace;
    };
    std::vector<Case> cases = {
        {"MINE.DAT", player, group, 0664, false, false, false},
        {"TWO-NAMES.DAT", player, group, 0664, true, false, true},
        {"UNREADABLE.DAT", player, group, 0200, false, false, true},
    };
    if (IsRoot()) {
        cases.push_back({"GIVEN.DAT", NOBODY, NOBODY, 02775, false, true, false});
        cases.push_back({"OTHERS.DAT", OTHER, OTHER, 0666, false, false, true});
    }
    const std::string acl = AclLettingOtherWrite();
    // A file capability (revision 2: one permitted capability, none inheritable).
    const std::string capability = std::string("\x00\x00\x00\x02\x00\x04\x00\x00", 8) + std::string(12, '\0');
    PlayersFolder("other-names");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder_.path() / c.name;
        MakeFile(file, "old contents", c.owner, c.group, 0600);
        ASSERT_EQ(setxattr(file.c_str(), NOTE, "kept", 4, 0), 0);
        ASSERT_EQ(setxattr(file.c_str(), ACL, acl.data(), acl.size(), 0), 0);
        ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        if (c.byRoot) {
            ASSERT_EQ(setxattr(file.c_str(), CAPABILITY, capability.data(), capability.size(), 0), 0);
        }
        if (c.secondName) fs::create_hard_link(file, SecondName(file));
        const std::string note = AttributeOf(file, NOTE), access = AttributeOf(file, ACL);
        ASSERT_EQ(note, "kept");
        ASSERT_NE(access, "(none)");
        const ino_t before = StatusOf(file).st_ino;

        const Outcome outcome = c.byRoot ? Writes(file, false) : AsPlayer([&] { return Writes(file, false); });
        EXPECT_TRUE(outcome.ok);
        EXPECT_EQ(outcome.line, "");
        EXPECT_EQ(BytesOf(file), "new contents\n");
        EXPECT_EQ(AttributeOf(file, NOTE), note);
        EXPECT_EQ(AttributeOf(file, ACL), access);
        EXPECT_EQ(AttributeOf(file, CAPABILITY), c.byRoot ? capability : "(none)");
        const struct stat after = StatusOf(file);
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        EXPECT_EQ(after.st_uid, c.owner);
        EXPECT_EQ(after.st_gid, c.group);
        EXPECT_EQ(after.st_ino == before, c.inPlace);
        if (c.secondName) {
            EXPECT_EQ(ReadFile(SecondName(file)), "new contents\n");
        }
        EXPECT_EQ(Temporaries(folder_.path()), std::vector<std::string>{});
        EXPECT_EQ(KeptContents(folder_.path()), std::vector<std::string>{});
    }
}

// A folder's default ACL gives every new file an ACL, so also the temporary
// file: a file that had none has none after it is replaced, and no more
// users may write it than before.
TEST_F(AtomicFileTest, ReplacedFileTakesNoAclFromItsFolder) {
    if (const std::string why = NoAttributesIn(folder_.path()); !why.empty()) GTEST_SKIP() << why;
    const fs::path dir = folder_.path() / "inheriting";
    fs::create_directory(dir);
    const fs::path file = dir / "VELTO3.CFG";
    MakeFile(file, "old contents", geteuid(), getegid(), 0600);
    const std::string acl = AclLettingOtherWrite();
    ASSERT_EQ(setxattr(dir.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0), 0);
    EXPECT_TRUE(Write("inheriting/VELTO3.CFG", WriteNew)) << err_;
    EXPECT_EQ(ReadFile(file), "new contents\n");
    EXPECT_EQ(AttributeOf(file, ACL), "(none)");
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_EQ(Temporaries(dir), std::vector<std::string>{});
}

// A setgid install: the player's real group is its own, its effective group
// the shared one, as a program installed setgid to that group runs. A
// group-writable file of that group in the group's shared folder (2775)
// saves, as a plain open with the effective ids allows, whoever made it:
// the player (renamed over) or another player (written in place); owner,
// group and mode stay.
TEST_F(AtomicFileTest, EffectiveGroupMayWriteASharedGroupsFile) {
    if (!IsRoot()) GTEST_SKIP() << "only a setgid program gives a process that is not root an effective group "
                                   "other than its real one";
    GiveToPlayer(folder_.path());
    const fs::path dir = folder_.path() / "shared";
    fs::create_directory(dir);
    ASSERT_EQ(lchown(dir.c_str(), 0, SHARED), 0);
    ASSERT_EQ(chmod(dir.c_str(), 02775), 0);
    for (const uid_t owner : {NOBODY, OTHER}) {
        SCOPED_TRACE(owner);
        const fs::path file = dir / "VELTO3.CFG";
        fs::remove(file);
        MakeFile(file, "the shared bytes", owner, SHARED, 0664);
        const Outcome outcome = AsPlayer([&] { return Writes(file, true); }, Ids{NOBODY, NOBODY, SHARED});
        EXPECT_TRUE(outcome.ok);
        EXPECT_EQ(outcome.error, 0);
        EXPECT_EQ(ReadFile(file), "new contents\n");
        const struct stat after = StatusOf(file);
        EXPECT_EQ(after.st_uid, owner);
        EXPECT_EQ(after.st_gid, SHARED);
        EXPECT_EQ(after.st_mode & 07777, 0664u);
        EXPECT_EQ(Temporaries(dir), std::vector<std::string>{});
    }
}

// A socket at `path`, bound and closed (its node stays); false when none could be made.
bool MakeSocket(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.string().size() >= sizeof address.sun_path) return false;
    std::strcpy(address.sun_path, path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return bound;
}

// What is no regular file, reached directly or through a link, stays what it
// was: the write fails with FILE_NOT_REGULAR and a line naming it, without
// ever opening it (an open of the pipe would wait) or leaving a file beside.
TEST_F(AtomicFileTest, WhatIsNoRegularFileStaysAsItIs) {
    const fs::path dir = folder_.path();
    ASSERT_EQ(mkfifo((dir / "PIPE.DAT").c_str(), 0644), 0);
    fs::create_directory(dir / "FOLDER.DAT");
    WriteFile(dir / "FOLDER.DAT" / "inside", "kept");
    ASSERT_TRUE(MakeSocket(dir / "SOCKET.DAT"));
    fs::create_symlink("PIPE.DAT", dir / "TO-PIPE.DAT");
    // The device the link leads to: one made here where this process may
    // (root, which could replace the system's /dev/null were the writer
    // wrong), else /dev/null, which it then may not replace.
    const bool madeDevice = mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    const fs::path device = madeDevice ? dir / "null" : fs::path("/dev/null");
    ASSERT_TRUE(madeDevice || access("/dev", W_OK) != 0);
    fs::create_symlink(device, dir / "NULL.DAT");
    struct Case {
        const char* name;
        bool (*still)(const fs::path&);
        std::string target;  // where the link leads, or empty
    };
    const Case cases[] = {
        {"PIPE.DAT", [](const fs::path& p) { return fs::is_fifo(p); }, ""},
        {"FOLDER.DAT", [](const fs::path& p) { return ReadFile(p / "inside") == "kept"; }, ""},
        {"SOCKET.DAT", [](const fs::path& p) { return fs::is_socket(p); }, ""},
        {"TO-PIPE.DAT", [](const fs::path& p) { return fs::is_symlink(p) && fs::is_fifo(p); }, "PIPE.DAT"},
        {"NULL.DAT", [](const fs::path& p) { return fs::is_symlink(p) && fs::is_character_file(p); },
         device.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir / c.name;
        EXPECT_FALSE(Write(c.name, WriteNew));
        std::string expected = NotSaved(path, "not a regular file", "it is left as it was");
        if (!c.target.empty()) {
            const fs::path target = c.target[0] == '/' ? fs::path(c.target) : dir / c.target;
            expected.insert(expected.size() - 1, " (a link to " + target.string() + ")");
        }
        EXPECT_EQ(err_, expected);
        int error = 0;
        EXPECT_FALSE(WriteFileReplacing(path.c_str(), WriteNew, &error));
        EXPECT_EQ(error, FILE_NOT_REGULAR);
        EXPECT_TRUE(c.still(path));
    }
    EXPECT_TRUE(fs::is_character_file(device));
    EXPECT_EQ(Temporaries(dir), std::vector<std::string>{});
}

// Every failed write's line names the file by its bare name and its path as
// given, says why and what became of the old file; a link adds where it
// leads and a failed create the folder it failed in.
TEST_F(AtomicFileTest, FailureLinesNameThePlayersFile) {
    const fs::path dir = folder_.path();
    WriteFile(dir / "OLD.DAT", "old bytes");
    fs::create_symlink("missing/GONE.DAT", dir / "LINKED.DAT");
    const std::string tooLarge = std::strerror(EFBIG);
    const std::string bytes(8192, 'n');
    const FileContentsWriter writeMany = [&bytes](std::FILE* fp) {
        return std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    };
    struct Case {
        const char* label;
        std::string path;
        FileContentsWriter contents;
        std::string line;
    };
    const Case cases[] = {
        {"an old file, a full disk", (dir / "OLD.DAT").string(), writeMany,
         NotSaved(dir / "OLD.DAT", tooLarge, "the old file is kept")},
        {"no old file, a full disk", (dir / "NEW.DAT").string(), writeMany,
         NotSaved(dir / "NEW.DAT", tooLarge, "there is no old file")},
        {"a bare name", "OLD.DAT", writeMany,
         "velto: OLD.DAT was not saved (" + tooLarge + "); the old file is kept: OLD.DAT\n"},
        {"a write cut short", (dir / "OLD.DAT").string(), WriteThenFail,
         NotSaved(dir / "OLD.DAT", "the write was cut short", "the old file is kept")},
        {"a link into a missing folder", (dir / "LINKED.DAT").string(), WriteNew,
         "velto: LINKED.DAT was not saved (" + std::string(std::strerror(ENOENT)) + " in the folder " +
             (dir / "missing").string() + "); there is no old file: " + (dir / "LINKED.DAT").string() +
             " (a link to " + (dir / "missing" / "GONE.DAT").string() + ")\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testing::internal::CaptureStderr();
        bool ok = true;
        {
            FileSizeLimit limit(4096);
            ok = WriteFileReplacing(c.path.c_str(), c.contents);
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
        EXPECT_EQ(ReadFile(dir / "OLD.DAT"), "old bytes");
        EXPECT_FALSE(fs::exists(dir / "NEW.DAT"));
        EXPECT_EQ(Temporaries(dir), std::vector<std::string>{});
    }
}

int failedLocks = 0;
int FailingLock(int, int) {
    failedLocks++;
    errno = ENOLCK;
    return -1;
}

// A file system without locks: the write still succeeds, after one lock
// asked for its temporary file, and leaves nothing beside; the sweep, which
// cannot tell a dead writer's file from a living one's there, keeps it.
TEST_F(AtomicFileTest, WithoutLocksAWriteSucceedsAndLeavesNoTemporaryFile) {
    WriteFile(folder_.path() / "OLD.DAT", "old bytes");
    WriteFile(folder_.path() / "OLD.DAT.velto-tmp~other1", "another writer's, perhaps living");
    failedLocks = 0;
    int (*const realLock)(int, int) = atomicFileLock;
    atomicFileLock = FailingLock;
    const bool ok = Write("OLD.DAT", WriteNew);
    atomicFileLock = realLock;
    EXPECT_TRUE(ok) << err_;
    EXPECT_EQ(err_, "");
    EXPECT_EQ(ReadFile(folder_.path() / "OLD.DAT"), "new contents\n");
    EXPECT_EQ(failedLocks, 2);  // the sweep's and the temporary file's
    EXPECT_EQ(Temporaries(folder_.path()), std::vector<std::string>{"OLD.DAT.velto-tmp~other1"});
}

// A lock as NFS gives it: an exclusive one only on a descriptor open for
// writing. It also counts the descriptors of anything but a regular file
// that reach it.
int notRegularLocked = 0;
int NetworkLock(int fd, int operation) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) notRegularLocked++;
    if ((operation & LOCK_EX) != 0 && (fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return -1;
    }
    return flock(fd, operation);
}

// There the sweep still removes a dead writer's file, and never opens a
// pipe or a device that has a leftover's name.
TEST_F(AtomicFileTest, SweepLocksAsANetworkFileSystemAllows) {
    const fs::path dir = folder_.path();
    WriteFile(dir / "OLD.DAT.velto-tmp~dead01", "left over");
    ASSERT_EQ(mkfifo((dir / "OLD.DAT.velto-tmp~pipe01").c_str(), 0600), 0);
    notRegularLocked = 0;
    int (*const realLock)(int, int) = atomicFileLock;
    atomicFileLock = NetworkLock;
    const bool ok = Write("OLD.DAT", WriteNew);
    atomicFileLock = realLock;
    EXPECT_TRUE(ok) << err_;
    EXPECT_EQ(Temporaries(dir), std::vector<std::string>{"OLD.DAT.velto-tmp~pipe01"});
    EXPECT_EQ(notRegularLocked, 0);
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

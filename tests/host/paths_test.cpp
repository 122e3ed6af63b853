// Choosing the data folder: in place, copied into the per-user folder, or
// none, with the per-user folder under a temporary XDG_DATA_HOME; resolving
// the paths the player gives against the start folder; preparing a save
// folder.
#include "platform/host/paths.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pc/game_entry.h"
#include "tests/support/file_size_limit.h"
#include "tools/mkepisode/group_writer.h"

namespace {

namespace fs = std::filesystem;

// The names in folder, sorted; none when it is not a folder.
std::vector<std::string> Entries(const std::string& folder);

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes episode n's pair into folder; each file's only entry names its origin.
void WriteEpisode(const fs::path& folder, int n, const std::string& origin, bool with_vol = true) {
    fs::create_directories(folder);
    const std::string stem = "VELTO" + std::to_string(n);
    const std::string tag = origin;
    ASSERT_TRUE(mkepisode::WriteGroupFile((folder / (stem + ".STN")).string(),
                                          {{"ORIGIN.MNI", std::vector<u8>(tag.begin(), tag.end())}}));
    if (with_vol) {
        ASSERT_TRUE(mkepisode::WriteGroupFile((folder / (stem + ".VOL")).string(),
                                              {{"VOL.MNI", std::vector<u8>(tag.begin(), tag.end())}}));
    }
}

constexpr uid_t kNobody = 65534;

// Runs body as the unprivileged user 65534 when the test runs as root (whom
// file modes do not stop): in a forked child, after the tree below `tree`
// was handed to that user. Directly otherwise. What body returns comes back;
// a child that gives no answer within 20 seconds is killed and gives
// "no answer", so a regression fails instead of hanging.
std::string AsUnprivileged(const fs::path& tree, const std::function<std::string()>& body) {
    if (geteuid() != 0) return body();
    int answer[2];
    if (pipe(answer) != 0) return "no pipe";
    const pid_t child = fork();
    if (child < 0) return "no child";
    if (child == 0) {
        close(answer[0]);
        std::error_code ec;
        lchown(tree.c_str(), kNobody, kNobody);
        for (const auto& entry : fs::recursive_directory_iterator(tree, ec)) {
            lchown(entry.path().c_str(), kNobody, kNobody);
        }
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
        const std::string text = body();
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = write(answer[1], text.data() + done, text.size() - done);
            if (n <= 0) _exit(3);
            done += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(answer[1]);
    std::string text;
    bool answered = false;
    for (;;) {
        pollfd p{answer[0], POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0) break;
        char buffer[4096];
        const ssize_t n = read(answer[0], buffer, sizeof buffer);
        if (n <= 0) {
            answered = n == 0;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(answer[0]);
    if (!answered) kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (!answered) return "no answer";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "the child failed";
}

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/velto-paths-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        old_cwd_ = fs::current_path();
        start_ = root_ / "start";
        fs::create_directories(start_);
        fs::current_path(start_);
        // SDL keeps its own copy of the environment; the per-user folder follows it.
        const std::string data_home = (root_ / "share").string();
        SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "XDG_DATA_HOME", data_home.c_str(), true);
        pref_ = root_ / "share" / "plovix" / "Velto";
        unsetenv("VELTO_DATA_DIR");
    }
    void TearDown() override {
        fs::current_path(old_cwd_);
        unsetenv("VELTO_DATA_DIR");
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root_);
    }
    // Runs paths_init for the program of episode own, capturing standard error.
    bool Init(int own = 3) {
        const std::string stn = "VELTO" + std::to_string(own) + ".STN";
        const std::string vol = "VELTO" + std::to_string(own) + ".VOL";
        ::testing::internal::CaptureStderr();
        const bool ok = paths_init(stn.c_str(), vol.c_str(), &problem_);
        err_ = ::testing::internal::GetCapturedStderr();
        return ok;
    }
    fs::path Cwd() const { return fs::canonical(fs::current_path()); }
    // Init as the unprivileged user where the test runs as root (the
    // outcome, standard error and the problem come back from the child),
    // directly otherwise. Its result; err_ and problem_ are set.
    bool InitUnprivileged(int own = 3) {
        const std::string answer = AsUnprivileged(root_, [this, own] {
            const bool ok = Init(own);
            return std::string(ok ? "1" : "0") + Cwd().string() + '\0' + err_ + '\0' + problem_;
        });
        const std::size_t first = answer.find('\0');
        const std::size_t second = first == std::string::npos ? first : answer.find('\0', first + 1);
        if (second == std::string::npos) {
            ADD_FAILURE() << "the unprivileged run: " << answer;
            return false;
        }
        cwd_seen_ = answer.substr(1, first - 1);
        err_ = answer.substr(first + 1, second - first - 1);
        problem_ = answer.substr(second + 1);
        return answer[0] == '1';
    }

    fs::path root_, old_cwd_, start_, pref_;
    std::string err_, problem_;
    fs::path cwd_seen_;  // the working folder after InitUnprivileged
};

enum class Place { start, env, pref, none };

struct ChoiceCase {
    const char* label;
    int own;                      // the program's own episode
    const char* env_dir;          // relative to root; null = VELTO_DATA_DIR unset
    std::vector<int> in_start;    // episodes in the start folder
    std::vector<int> in_env;      // episodes in the VELTO_DATA_DIR folder
    std::vector<int> in_pref;     // episodes already in the per-user folder
    bool ok;
    Place working_dir;
    std::vector<int> copied;      // episodes whose files in the per-user folder came from a candidate
};

const ChoiceCase kChoices[] = {
    {"episode in the start folder is used in place", 3, nullptr, {3}, {}, {}, true, Place::start, {}},
    {"VELTO_DATA_DIR wins over the start folder", 1, "data", {1, 3}, {1}, {}, true, Place::env, {}},
    {"VELTO_DATA_DIR with trailing separators", 3, "data///", {}, {3}, {}, true, Place::env, {}},
    {"VELTO_DATA_DIR without episodes is passed over", 3, "data", {3}, {}, {}, true, Place::start, {}},
    {"VELTO_DATA_DIR with another episode only is passed over", 3, "data", {3}, {1}, {}, true, Place::start, {}},
    {"bundle is never used in place: every episode is copied", 3, "Game.app/Contents/Resources/",
     {}, {1, 3}, {}, true, Place::pref, {1, 3}},
    {"an episode already in the per-user folder is not copied again", 3, "Game.app/Contents/Resources",
     {}, {1, 3}, {3}, true, Place::pref, {1}},
    {"the own pair already in the per-user folder, another episode copied", 3, "Game.app/Contents/Resources",
     {}, {1}, {3}, true, Place::pref, {1}},
    {"episode one's program with episode one copied", 1, "Game.app/Contents/Resources",
     {}, {1}, {}, true, Place::pref, {1}},
    {"another episode is copied though the own pair is nowhere", 3, "Game.app/Contents/Resources",
     {}, {1}, {}, false, Place::none, {1}},
    {"no episode anywhere", 3, nullptr, {}, {}, {}, false, Place::none, {}},
    {"episode 5 does not count", 3, nullptr, {5}, {}, {}, false, Place::none, {}},
};

TEST_F(PathsTest, ChoosesTheFolderAndCopiesWhatIsNeeded) {
    for (const ChoiceCase& c : kChoices) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        const fs::path env = c.env_dir ? root_ / c.env_dir : fs::path();
        for (int n : c.in_start) WriteEpisode(start_, n, "start");
        for (int n : c.in_env) WriteEpisode(env, n, "env");
        for (int n : c.in_pref) WriteEpisode(pref_, n, "pref");
        if (c.env_dir) {
            fs::create_directories(env);
            setenv("VELTO_DATA_DIR", env.c_str(), 1);
        }

        EXPECT_EQ(Init(c.own), c.ok);
        EXPECT_STREQ(paths_write_dir(), paths_data_dir());
        switch (c.working_dir) {
            case Place::start:
                EXPECT_EQ(Cwd(), fs::canonical(start_));
                EXPECT_STREQ(paths_data_dir(), ".");
                break;
            case Place::env:
                EXPECT_EQ(Cwd(), fs::canonical(env));
                EXPECT_EQ(fs::path(paths_data_dir()), root_ / "data");  // separators removed
                break;
            case Place::pref:
                EXPECT_EQ(Cwd(), fs::canonical(pref_));
                EXPECT_EQ(fs::path(paths_data_dir()), pref_);
                break;
            case Place::none:
                EXPECT_EQ(Cwd(), fs::canonical(start_));
                break;
        }
        EXPECT_FALSE(fs::exists(Cwd() / ".velto-write-probe"));
        for (int n = 1; n <= 4; ++n) {
            const fs::path stn = pref_ / ("VELTO" + std::to_string(n) + ".STN");
            const bool copied = std::find(c.copied.begin(), c.copied.end(), n) != c.copied.end();
            const bool was_there = std::find(c.in_pref.begin(), c.in_pref.end(), n) != c.in_pref.end();
            SCOPED_TRACE(n);
            if (copied) {
                EXPECT_EQ(ReadAll(stn), ReadAll(env / stn.filename()));
                EXPECT_TRUE(fs::exists(pref_ / stn.filename().replace_extension(".VOL")));
            } else if (was_there) {
                EXPECT_NE(ReadAll(stn).find("pref"), std::string::npos);
            } else {
                EXPECT_FALSE(fs::exists(stn));
            }
        }
        EXPECT_EQ(err_, "");
        EXPECT_EQ(problem_, "") << "found nowhere: the caller's no-episode message";
    }
}

// Only a folder holding the program's own pair counts; a relative
// VELTO_DATA_DIR means the folder it names from the start folder.
TEST_F(PathsTest, OwnPairDecidesTheFolder) {
    struct OwnCase {
        const char* label;
        const char* env_dir;        // relative to the start folder; null = VELTO_DATA_DIR unset
        std::vector<int> in_start;  // complete pairs in the start folder
        std::vector<int> in_env;    // complete pairs in the VELTO_DATA_DIR folder
        bool stn_only_3_in_start;   // a VELTO3.STN without its VOL in the start folder
        int own;
        bool ok;
        Place working_dir;
    };
    const OwnCase cases[] = {
        {"episode one in place for its program", nullptr, {1}, {}, false, 1, true, Place::start},
        {"episode one in place is not episode three's", nullptr, {1}, {}, false, 3, false, Place::none},
        {"both in place", nullptr, {1, 3}, {}, false, 3, true, Place::start},
        {"episode three's STN without its VOL", nullptr, {1}, {}, true, 3, false, Place::none},
        {"a relative VELTO_DATA_DIR", "data", {}, {3}, false, 3, true, Place::env},
        {"episode three past a folder of episode one", "data", {3}, {1}, false, 3, true, Place::start},
        {"episode one past a folder of episode three", "data", {1}, {3}, false, 1, true, Place::start},
    };
    for (const OwnCase& c : cases) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        for (int n : c.in_start) WriteEpisode(start_, n, "start");
        if (c.stn_only_3_in_start) WriteEpisode(start_, 3, "start", /*with_vol=*/false);
        if (c.env_dir) {
            for (int n : c.in_env) WriteEpisode(start_ / c.env_dir, n, "env");
            setenv("VELTO_DATA_DIR", c.env_dir, 1);  // relative to the start folder
        }
        EXPECT_EQ(Init(c.own), c.ok) << err_;
        switch (c.working_dir) {
            case Place::start:
                EXPECT_EQ(Cwd(), fs::canonical(start_));
                break;
            case Place::env:
                EXPECT_EQ(Cwd(), fs::canonical(start_ / c.env_dir));
                // Resolved: the folder stays right whatever the working folder.
                EXPECT_EQ(fs::canonical(paths_data_dir()), fs::canonical(start_ / c.env_dir));
                EXPECT_EQ(paths_data_dir()[0], '/');
                break;
            case Place::pref:
            case Place::none:
                EXPECT_EQ(Cwd(), fs::canonical(start_));
                break;
        }
    }
}

TEST_F(PathsTest, StnWithoutVolIsNoEpisode) {
    WriteEpisode(start_, 3, "start", /*with_vol=*/false);
    EXPECT_FALSE(Init());
    EXPECT_FALSE(fs::exists(pref_ / "VELTO3.STN"));
}

TEST_F(PathsTest, FailedVolCopyLeavesTheStnAndNoEpisode) {
    const fs::path bundle = root_ / "Game.app" / "Contents" / "Resources";
    WriteEpisode(bundle, 3, "env");
    setenv("VELTO_DATA_DIR", bundle.c_str(), 1);
    // The per-user VOL path leads nowhere, so its save fails.
    fs::create_directories(pref_);
    fs::create_symlink(root_ / "missing" / "VELTO3.VOL", pref_ / "VELTO3.VOL");

    EXPECT_FALSE(Init());
    // The target failed, not the source: the writer's line names it.
    EXPECT_EQ(err_.rfind(std::string("velto: VELTO3.VOL was not saved (") + std::strerror(ENOENT), 0), 0u) << err_;
    EXPECT_NE(err_.find((pref_ / "VELTO3.VOL").string()), std::string::npos) << err_;
    EXPECT_EQ(err_.find("could not copy"), std::string::npos) << err_;
    EXPECT_EQ(ReadAll(pref_ / "VELTO3.STN"), ReadAll(bundle / "VELTO3.STN"));
}

// A source that reads shorter than the size it reports (a kernel attribute
// file says 4096 bytes and gives a few) is a failed copy: no per-user file
// stands under its name, and once the source is whole a start copies it.
TEST_F(PathsTest, ACopyShorterThanItsSourceNeverStandsAndHeals) {
    const fs::path short_source = "/sys/devices/system/cpu/online";
    ASSERT_EQ(fs::file_size(short_source), 4096u);
    ASSERT_LT(ReadAll(short_source).size(), 4096u);
    const fs::path bundle = root_ / "Game.app" / "Contents" / "Resources";
    WriteEpisode(bundle, 3, "env");
    fs::remove(bundle / "VELTO3.VOL");
    fs::create_symlink(short_source, bundle / "VELTO3.VOL");
    setenv("VELTO_DATA_DIR", bundle.c_str(), 1);

    EXPECT_FALSE(Init());
    EXPECT_EQ(err_, "velto: could not copy " + (bundle / "VELTO3.VOL").string() + " (" + std::strerror(EIO) + ")\n");
    EXPECT_EQ(Entries(pref_.string()), std::vector<std::string>{"VELTO3.STN"}) << "no cut VOL, no temporary file";
    EXPECT_NE(problem_.find(std::string("A file to copy into the per-user folder cannot be read (") +
                            std::strerror(EIO) + "): " + (bundle / "VELTO3.VOL").string()),
              std::string::npos)
        << problem_;

    fs::remove(bundle / "VELTO3.VOL");
    WriteEpisode(bundle, 3, "env");
    EXPECT_TRUE(Init()) << err_;
    EXPECT_EQ(err_, "");
    EXPECT_EQ(ReadAll(pref_ / "VELTO3.VOL"), ReadAll(bundle / "VELTO3.VOL"));
}

// What is not a regular file at a source's name (a named pipe without a
// writer, a folder) is never read: the copy fails at once with that reason.
TEST_F(PathsTest, ASourceThatIsNoRegularFileIsNotCopied) {
    WriteEpisode(start_, 3, "start");
    ASSERT_TRUE(Init());
    const fs::path elsewhere = root_ / "download";
    WriteEpisode(elsewhere, 1, "import");
    fs::remove(elsewhere / "VELTO1.STN");
    ASSERT_EQ(mkfifo((elsewhere / "VELTO1.STN").c_str(), 0600), 0);
    fs::create_directories(root_ / "folder" / "VELTO1.STN");
    for (const fs::path& source : {elsewhere, root_ / "folder"}) {
        SCOPED_TRACE(source);
        const std::string stn = (source / "VELTO1.STN").string();
        ::testing::internal::CaptureStderr();
        std::future<bool> imported = std::async(std::launch::async, [&stn] {
            return paths_import_episode(stn.c_str(), 1);
        });
        // A reader stuck in the open of the pipe is let go by a writer that
        // comes and goes, so that the test fails instead of hanging.
        const bool returned = imported.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!returned) close(open(stn.c_str(), O_WRONLY | O_NONBLOCK));
        EXPECT_FALSE(imported.get());
        EXPECT_TRUE(returned) << "the copy waited on the pipe";
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "velto: could not copy " + (source / "VELTO1.STN").string() + " (not a regular file)\n");
        EXPECT_FALSE(fs::exists(start_ / "VELTO1.STN"));
        EXPECT_FALSE(fs::exists(start_ / "VELTO1.VOL"));
    }
}

// What stands at a name of the pair decides whether the search takes the
// folder: a name that cannot be opened (a link loop, a file this user may
// not read) is no pair, and the search goes on to the next folder; a name
// that is there but no regular file (a named pipe) is the pair's, so the
// search stops there and the game's own check names the file.
TEST_F(PathsTest, TheSearchPassesOverAPairItCannotOpen) {
    struct SearchCase {
        const char* label;
        const char* name;  // the file of the pair in VELTO_DATA_DIR that is put wrong
        std::function<void(const fs::path&)> put;
        bool unprivileged;  // as a user whom the file's mode stops
        Place working_dir;
    };
    const auto loop = [](const fs::path& at) {
        fs::remove(at);
        fs::create_symlink(at.filename(), at);
    };
    const auto unreadable = [](const fs::path& at) { fs::permissions(at, fs::perms::none); };
    const auto pipe_at = [](const fs::path& at) {
        fs::remove(at);
        ASSERT_EQ(mkfifo(at.c_str(), 0600), 0);
    };
    const SearchCase cases[] = {
        {"a link loop at the STN", "VELTO3.STN", loop, false, Place::start},
        {"a link loop at the VOL", "VELTO3.VOL", loop, false, Place::start},
        {"an STN this user may not read", "VELTO3.STN", unreadable, true, Place::start},
        {"a VOL this user may not read", "VELTO3.VOL", unreadable, true, Place::start},
        {"a named pipe at the STN is the pair's", "VELTO3.STN", pipe_at, false, Place::env},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        WriteEpisode(start_, 3, "start");
        const fs::path env = root_ / "data";
        WriteEpisode(env, 3, "env");
        c.put(env / c.name);
        setenv("VELTO_DATA_DIR", env.c_str(), 1);

        EXPECT_TRUE(c.unprivileged ? InitUnprivileged() : Init()) << err_ << problem_;
        const fs::path cwd = c.unprivileged ? cwd_seen_ : Cwd();
        EXPECT_EQ(cwd, fs::canonical(c.working_dir == Place::env ? env : start_));
        EXPECT_EQ(err_, "");
        EXPECT_FALSE(fs::exists(pref_ / "VELTO3.STN")) << "nothing is copied";
    }
}

// With the own pair found nowhere, the first file of it that stood in a
// folder beside the other name but could not be opened is told, by its full
// path and with its reason; a pair only half there, or a name that leads
// nowhere, is none.
TEST_F(PathsTest, AnUnreadablePairFoundNowhereElseIsNamed) {
    using Put = std::function<void(const fs::path& env, const fs::path& start)>;
    struct UnreadableCase {
        const char* label;
        Put put;            // makes the folders' pairs wrong
        const char* named;  // the file told, "env/..." or "start/..."; null: none
        int error;
    };
    const auto unreadable = [](const fs::path& at) { fs::permissions(at, fs::perms::none); };
    const auto link_to = [](const fs::path& at, const fs::path& target) {
        fs::remove(at);
        fs::create_symlink(target, at);
    };
    const UnreadableCase cases[] = {
        {"the STN in VELTO_DATA_DIR", [&](const fs::path& env, const fs::path&) { unreadable(env / "VELTO3.STN"); },
         "env/VELTO3.STN", EACCES},
        {"the VOL in VELTO_DATA_DIR", [&](const fs::path& env, const fs::path&) { unreadable(env / "VELTO3.VOL"); },
         "env/VELTO3.VOL", EACCES},
        {"the STN in the start folder, by the folder's name",
         [&](const fs::path& env, const fs::path& start) {
             fs::remove_all(env);
             WriteEpisode(start, 3, "start");
             unreadable(start / "VELTO3.STN");
         },
         "start/VELTO3.STN", EACCES},
        {"the first folder's of two",
         [&](const fs::path& env, const fs::path& start) {
             WriteEpisode(start, 3, "start");
             unreadable(start / "VELTO3.STN");
             unreadable(env / "VELTO3.VOL");
         },
         "env/VELTO3.VOL", EACCES},
        {"a link loop at the STN",
         [&](const fs::path& env, const fs::path&) { link_to(env / "VELTO3.STN", "VELTO3.STN"); },
         "env/VELTO3.STN", ELOOP},
        {"an unreadable STN without its VOL",
         [&](const fs::path& env, const fs::path&) {
             fs::remove(env / "VELTO3.VOL");
             unreadable(env / "VELTO3.STN");
         },
         nullptr, 0},
        {"a dangling link at the STN",
         [&](const fs::path& env, const fs::path&) { link_to(env / "VELTO3.STN", env / "nowhere"); }, nullptr, 0},
        {"no pair at all", [](const fs::path& env, const fs::path&) { fs::remove_all(env); }, nullptr, 0},
    };
    for (const UnreadableCase& c : cases) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        const fs::path env = root_ / "data";
        WriteEpisode(env, 3, "env");
        setenv("VELTO_DATA_DIR", env.c_str(), 1);
        c.put(env, start_);

        // The search and what it tells, as a user whom the modes stop.
        const std::string answer = AsUnprivileged(root_, [this] {
            const bool ok = Init();
            int error = 0;
            const char* named = paths_unreadable_pair_file(&error);
            return std::string(ok ? "1" : "0") + problem_ + '\0' + (named ? named : "-") + '\0' +
                   std::to_string(error);
        });
        const std::size_t first = answer.find('\0');
        const std::size_t second = first == std::string::npos ? first : answer.find('\0', first + 1);
        ASSERT_NE(second, std::string::npos) << answer;
        EXPECT_EQ(answer.substr(0, first), "0") << "no folder takes the pair, and the problem is left empty";
        const std::string named = answer.substr(first + 1, second - first - 1);
        if (c.named == nullptr) {
            EXPECT_EQ(named, "-");
            continue;
        }
        // The start folder, searched as ".", by the name getcwd gives it.
        const fs::path folder = std::string(c.named).rfind("env/", 0) == 0 ? env : fs::canonical(start_);
        EXPECT_EQ(named, (folder / fs::path(c.named).filename()).string());
        EXPECT_EQ(answer.substr(second + 1), std::to_string(c.error));
    }
}

// A copy into the per-user folder that fails names the file that failed:
// at the target (something the writer may not replace stands there) the
// writer's line for the target, and the message names the target; at the
// source the copy's line for the source, and the message names it; only
// when the folder itself takes no new file (here: no room) is the per-user
// folder blamed. What stood at the target is left as it was.
TEST_F(PathsTest, AFailedCopyNamesTheFileThatFailed) {
    enum class Failed { target, source, folder };
    struct CopyCase {
        const char* label;
        std::function<void(const fs::path& target, const fs::path& source)> put;
        bool unprivileged;
        bool size_limit;  // the process may write no file as long as the STN
        Failed failed;
        std::string reason;
    };
    const std::string not_regular = "not a regular file";
    const CopyCase cases[] = {
        {"a named pipe at the target",
         [](const fs::path& target, const fs::path&) { ASSERT_EQ(mkfifo(target.c_str(), 0600), 0); }, false, false,
         Failed::target, not_regular},
        {"a folder at the target", [](const fs::path& target, const fs::path&) { fs::create_directory(target); },
         false, false, Failed::target, not_regular},
        {"a file at the target this user may not write",
         [](const fs::path& target, const fs::path&) {
             std::ofstream(target) << "the player's";
             fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         true, false, Failed::target, std::strerror(EACCES)},
        {"a link loop at the target",
         [](const fs::path& target, const fs::path&) { fs::create_symlink(target.filename(), target); }, false,
         false, Failed::target, std::strerror(ELOOP)},
        {"no room for the copy", [](const fs::path&, const fs::path&) {}, false, true, Failed::folder,
         std::strerror(EFBIG)},
        {"a named pipe at the source",
         [](const fs::path&, const fs::path& source) {
             fs::remove(source);
             ASSERT_EQ(mkfifo(source.c_str(), 0600), 0);
         },
         false, false, Failed::source, not_regular},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        const fs::path bundle = root_ / "Game.app" / "Contents" / "Resources";
        WriteEpisode(bundle, 3, "env");
        setenv("VELTO_DATA_DIR", bundle.c_str(), 1);
        fs::create_directories(pref_);
        const fs::path target = pref_ / "VELTO3.STN";
        const fs::path source = bundle / "VELTO3.STN";
        c.put(target, source);
        const fs::file_status before = fs::symlink_status(target);
        // Only a regular file is read (the open of a pipe would wait).
        auto bytes_at = [&target] { return fs::is_regular_file(fs::symlink_status(target)) ? ReadAll(target) : ""; };
        const std::string bytes_before = bytes_at();

        bool ok = false;
        if (c.size_limit) {
            FileSizeLimit limit(fs::file_size(source) / 2);
            ok = Init();
        } else {
            ok = c.unprivileged ? InitUnprivileged() : Init();
        }
        EXPECT_FALSE(ok);

        std::string expected_problem_end;
        if (c.failed == Failed::source) {
            EXPECT_EQ(err_, "velto: could not copy " + source.string() + " (" + c.reason + ")\n");
            expected_problem_end = "\n\nA file to copy into the per-user folder cannot be read (" + c.reason +
                                   "): " + source.string();
        } else {
            // The writer's one line, which names the target.
            EXPECT_EQ(err_.rfind("velto: VELTO3.STN was not saved (" + c.reason, 0), 0u) << err_;
            EXPECT_NE(err_.find(": " + target.string()), std::string::npos) << err_;
            EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << err_;
            expected_problem_end = c.failed == Failed::target
                                       ? "\n\nThe per-user copy cannot replace what stands at its name (" +
                                             c.reason + "): " + target.string()
                                       : "\n\nThe per-user folder cannot take a copy (" + c.reason + "): " +
                                             pref_.string();
        }
        ASSERT_GE(problem_.size(), expected_problem_end.size()) << problem_;
        EXPECT_EQ(problem_.substr(problem_.size() - expected_problem_end.size()), expected_problem_end) << problem_;
        EXPECT_EQ(fs::symlink_status(target).type(), before.type()) << "what stood at the target stays";
        EXPECT_EQ(fs::symlink_status(target).permissions(), before.permissions());
        EXPECT_EQ(bytes_at(), bytes_before);
        EXPECT_EQ(Entries(pref_.string()), before.type() == fs::file_type::not_found
                                               ? std::vector<std::string>{}
                                               : std::vector<std::string>{"VELTO3.STN"})
            << "no temporary file stays";
    }
}

// Refuses with its reason every folder given to it.
int refused_errno = 0;
bool RefuseWithErrno(const char*) {
    errno = refused_errno;
    return false;
}

// The folders a writability check refuses (root writes into read-only
// folders, so the permissions alone cannot refuse it).
std::vector<std::string> checked_folders;
bool NothingUnderReadonlyIsWritable(const char* folder) {
    checked_folders.push_back(folder);
    return std::string(folder).find("/readonly") == std::string::npos;
}

TEST_F(PathsTest, ReadOnlyFolderWithEpisodesIsCopied) {
    const fs::path data = root_ / "readonly";
    WriteEpisode(data, 3, "env");
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
    setenv("VELTO_DATA_DIR", data.c_str(), 1);
    checked_folders.clear();
    paths_set_writable_check(NothingUnderReadonlyIsWritable);
    const bool ok = Init();
    paths_set_writable_check(nullptr);
    fs::permissions(data, fs::perms::owner_all);
    EXPECT_TRUE(ok);
    ASSERT_FALSE(checked_folders.empty());
    EXPECT_EQ(fs::path(checked_folders.front()), data) << "the candidate holding the episode is the one tested";
    EXPECT_EQ(Cwd(), fs::canonical(pref_));
    EXPECT_EQ(fs::path(paths_data_dir()), pref_);
    EXPECT_EQ(ReadAll(pref_ / "VELTO3.STN"), ReadAll(data / "VELTO3.STN"));
    EXPECT_EQ(ReadAll(pref_ / "VELTO3.VOL"), ReadAll(data / "VELTO3.VOL"));
    EXPECT_EQ(err_, "");

    // The real check, given back, uses the same folder in place once it is writable.
    fs::remove_all(pref_);
    EXPECT_TRUE(Init());
    EXPECT_EQ(Cwd(), fs::canonical(data));
    EXPECT_FALSE(fs::exists(pref_ / "VELTO3.STN"));
}

// A name like the probe's already in the folder (a folder, a link, the
// player's file) neither makes the folder unwritable nor is touched.
TEST_F(PathsTest, AProbeNameTakenInTheFolderIsLeftAlone) {
    WriteEpisode(start_, 3, "start");
    fs::create_directory(start_ / ".velto-write-probe");
    EXPECT_TRUE(Init());
    EXPECT_EQ(Cwd(), fs::canonical(start_)) << "used in place, not copied";
    EXPECT_TRUE(fs::is_directory(start_ / ".velto-write-probe"));
    EXPECT_FALSE(fs::exists(pref_ / "VELTO3.STN"));
}

// The program's own pair found, but neither its folder nor the per-user
// folder can take the game's files: the message names both, each with its
// reason, instead of saying no episode was found.
TEST_F(PathsTest, NoFolderForTheFoundPairSaysWhy) {
    struct NowhereCase {
        const char* label;
        bool in_bundle;     // else in the start folder, refused by the check
        bool pref_makeable; // else below a plain file; when makeable, refused by the check
        int refused;        // the check's reason for every folder it is asked about
    };
    const NowhereCase cases[] = {
        {"in a bundle, no per-user folder", true, false, EROFS},
        {"in a bundle, a per-user folder that takes no file", true, true, EDQUOT},
        {"a read-only start folder, no per-user folder", false, false, EROFS},
    };
    for (const NowhereCase& c : cases) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        const fs::path bundle = root_ / "Game.app" / "Contents" / "Resources";
        std::string expected_start = "The game's files cannot be written anywhere.\n\nThe folder of VELTO3.STN and "
                                     "VELTO3.VOL cannot be written (";
        expected_start += c.in_bundle ? "it is inside an application bundle): " + bundle.string()
                                      : std::string(std::strerror(c.refused)) + "): " + start_.string();
        expected_start += "\n\nThe per-user folder cannot ";
        std::string expected_end;
        if (c.in_bundle) {
            WriteEpisode(bundle, 3, "env");
            setenv("VELTO_DATA_DIR", bundle.c_str(), 1);
        } else {
            WriteEpisode(start_, 3, "start");
        }
        if (c.pref_makeable) {
            expected_start += std::string("take a copy (") + std::strerror(c.refused) + "): ";
            expected_end = pref_.string();
        } else {
            std::ofstream(root_ / "plain").put('x');
            SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "XDG_DATA_HOME", (root_ / "plain" / "share").c_str(),
                                       true);
            expected_start += "be made (";
            expected_end = ").";
        }
        refused_errno = c.refused;
        paths_set_writable_check(RefuseWithErrno);
        const bool ok = Init();
        paths_set_writable_check(nullptr);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(fs::exists(pref_ / "VELTO3.STN")) << "nothing is copied into a folder that takes no file";
        EXPECT_EQ(problem_.substr(0, expected_start.size()), expected_start) << problem_;
        ASSERT_GE(problem_.size(), expected_end.size());
        EXPECT_EQ(problem_.substr(problem_.size() - expected_end.size()), expected_end) << problem_;
        EXPECT_EQ(Cwd(), fs::canonical(start_));
    }
}

// The XDG convention ignores a relative (or empty) XDG_DATA_HOME: the
// per-user folder is the default one below the home folder, never one below
// the start folder.
TEST_F(PathsTest, ARelativeDataHomeIsIgnored) {
    const char* home_before = SDL_getenv("HOME");
    const std::string saved_home = home_before ? home_before : "";
    for (const char* data_home : {"share", "./share", ""}) {
        SCOPED_TRACE(data_home);
        TearDown();
        SetUp();
        // Below this case's own folder, which its TearDown removes.
        const fs::path home = root_ / "home";
        const fs::path default_pref = home / ".local" / "share" / "plovix" / "Velto";
        const fs::path bundle = root_ / "Game.app" / "Contents" / "Resources";
        WriteEpisode(bundle, 3, "env");
        setenv("VELTO_DATA_DIR", bundle.c_str(), 1);
        fs::create_directories(home);
        SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "HOME", home.c_str(), true);
        SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "XDG_DATA_HOME", data_home, true);
        EXPECT_TRUE(Init()) << err_ << problem_;
        EXPECT_EQ(fs::path(paths_data_dir()), default_pref);
        EXPECT_EQ(Cwd(), fs::canonical(default_pref));
        EXPECT_TRUE(fs::exists(default_pref / "VELTO3.VOL"));
        EXPECT_FALSE(fs::exists(start_ / "share"));
    }
    if (home_before) {
        SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "HOME", saved_home.c_str(), true);
    } else {
        SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), "HOME");
    }
}

TEST_F(PathsTest, ProgramDirIsTheBaseFolderWithoutItsSeparator) {
    Init();
    const char* base = SDL_GetBasePath();
    ASSERT_NE(base, nullptr);
    std::string expected = base;
    while (expected.size() > 1 && expected.back() == '/') expected.pop_back();
    EXPECT_EQ(std::string(paths_program_dir()), expected);
}

TEST_F(PathsTest, ImportCopiesAnEpisodeFromTheFilesFolder) {
    WriteEpisode(start_, 3, "start");
    ASSERT_TRUE(Init());
    const fs::path elsewhere = root_ / "download";
    WriteEpisode(elsewhere, 1, "import");

    EXPECT_FALSE(paths_import_episode("VELTO1.STN", 1));  // no folder part
    EXPECT_FALSE(paths_import_episode((elsewhere / "VELTO1.STN").c_str(), 0));
    EXPECT_FALSE(paths_import_episode((elsewhere / "VELTO1.STN").c_str(), 10));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(paths_import_episode((elsewhere / "VELTO2.STN").c_str(), 2));  // nothing to copy
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("could not copy"), std::string::npos);
    EXPECT_TRUE(paths_import_episode((elsewhere / "whatever.txt").c_str(), 1));
    EXPECT_EQ(ReadAll(start_ / "VELTO1.VOL"), ReadAll(elsewhere / "VELTO1.VOL"));
    // A '\\' after the last '/' ends the folder part too.
    fs::remove(start_ / "VELTO1.STN");
    EXPECT_TRUE(paths_import_episode((elsewhere.string() + "\\VELTO1.STN").c_str(), 1));
    EXPECT_EQ(ReadAll(start_ / "VELTO1.STN"), ReadAll(elsewhere / "VELTO1.STN"));
}

// A path the player gives means the same from the folder it was typed in,
// whatever the working folder becomes.
TEST_F(PathsTest, ResolvesAgainstTheStartFolder) {
    const std::string start = fs::current_path().string();  // as getcwd gives it
    struct ResolveCase {
        std::string value;
        int error;
        std::string expected;
    };
    // The longest result that fits: 1023 characters.
    const std::string fits = std::string(1023 - start.size() - 1, 'f');
    const ResolveCase cases[] = {
        {"saves", 0, start + "/saves"},
        {"saves/not/there/yet", 0, start + "/saves/not/there/yet"},
        {"../up", 0, start + "/../up"},
        {".", 0, start + "/."},
        {"/abs/olute", 0, "/abs/olute"},
        {"", 0, ""},
        {fits, 0, start + "/" + fits},
        {fits + "x", ENAMETOOLONG, ""},
        {"/" + std::string(1022, 'a'), 0, "/" + std::string(1022, 'a')},
        {"/" + std::string(1023, 'a'), ENAMETOOLONG, ""},
    };
    for (const ResolveCase& c : cases) {
        SCOPED_TRACE(c.value.substr(0, 40));
        char out[PATHS_BUFFER_SIZE];
        EXPECT_EQ(paths_resolve(c.value.c_str(), out), c.error);
        if (c.error == 0) {
            EXPECT_EQ(std::string(out), c.expected);
        }
    }
}

TEST_F(PathsTest, ResolvedVariablesAndTheirRefusal) {
    char out[PATHS_BUFFER_SIZE];
    unsetenv("VELTO_TEST_PATH");
    EXPECT_EQ(paths_resolve_env("VELTO_TEST_PATH", out), nullptr);

    setenv("VELTO_TEST_PATH", "run.log", 1);
    ASSERT_EQ(paths_resolve_env("VELTO_TEST_PATH", out), out);
    EXPECT_EQ(fs::path(out), fs::current_path() / "run.log");

    setenv("VELTO_TEST_PATH", std::string(1100, 'l').c_str(), 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(paths_resolve_env("VELTO_TEST_PATH", out), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              std::string("velto: the path in VELTO_TEST_PATH is not used (") + std::strerror(ENAMETOOLONG) + ")\n");

    // The names built from a path must fit as well: `room` characters more.
    const std::string refused = std::string("velto: the path in VELTO_TEST_PATH is not used (") +
                                std::strerror(ENAMETOOLONG) + ")\n";
    struct RoomCase {
        std::size_t length;
        int room;
        bool used;
    };
    const RoomCase rooms[] = {{1023, 0, true}, {1006, 17, true}, {1007, 17, false}, {1019, 4, true}, {1020, 4, false}};
    for (const RoomCase& c : rooms) {
        SCOPED_TRACE(std::to_string(c.length) + " + " + std::to_string(c.room));
        setenv("VELTO_TEST_PATH", ("/" + std::string(c.length - 1, 'r')).c_str(), 1);
        ::testing::internal::CaptureStderr();
        const char* got = paths_resolve_env("VELTO_TEST_PATH", out, c.room);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.used ? "" : refused);
        EXPECT_EQ(got, c.used ? out : nullptr);
    }
    unsetenv("VELTO_TEST_PATH");

    // VELTO_DATA_DIR is resolved the same way: a refused one is no candidate.
    WriteEpisode(start_, 3, "start");
    setenv("VELTO_DATA_DIR", std::string(1100, 'd').c_str(), 1);
    EXPECT_TRUE(Init());
    EXPECT_EQ(err_, std::string("velto: the path in VELTO_DATA_DIR is not used (") + std::strerror(ENAMETOOLONG) +
                        ")\n");
    EXPECT_STREQ(paths_data_dir(), ".");

    // Nor one too long for the names the search builds in it (the write
    // probe, "/.velto-write-probe", is the longest), which would be passed
    // over without a word.
    for (const std::size_t length : {1004, 1005}) {
        SCOPED_TRACE(length);
        setenv("VELTO_DATA_DIR", ("/" + std::string(length - 1, 'd')).c_str(), 1);
        EXPECT_TRUE(Init());
        EXPECT_EQ(err_, length == 1004 ? std::string() :
                  std::string("velto: the path in VELTO_DATA_DIR is not used (") + std::strerror(ENAMETOOLONG) + ")\n");
    }
}

// The names in folder, sorted; none when it is not a folder.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A folder below root of exactly length characters, in components of at
// most 200.
std::string LongFolder(const fs::path& root, int length) {
    std::string path = root.string();
    while (static_cast<int>(path.size()) < length) {
        const int piece = std::max(1, std::min(200, length - static_cast<int>(path.size()) - 1));
        path += "/" + std::string(static_cast<std::size_t>(piece), 'p');
    }
    return path;
}

TEST_F(PathsTest, PreparesASaveFolder) {
    std::ofstream(root_ / "plain").put('x');
    fs::create_symlink(root_ / "nowhere", root_ / "dangling");
    fs::create_symlink(root_ / "loop", root_ / "loop");
    // A folder and a file of the probe's name, in folders that are fine.
    fs::create_directories(root_ / "taken" / ".velto-save-probe.velto-tmp");
    fs::create_directories(root_ / "mine");
    std::ofstream(root_ / "mine" / ".velto-save-probe.velto-tmp") << "the player's";
    struct PrepareCase {
        const char* label;
        std::string folder;
        int error;
    };
    const PrepareCase cases[] = {
        {"missing, with its parents", (root_ / "a" / "b" / "c").string(), 0},
        {"there already, trailing separator", (root_ / "a" / "b").string() + "/", 0},
        {"the start folder", start_.string(), 0},
        {"a plain file", (root_ / "plain").string(), ENOTDIR},
        {"below a plain file", (root_ / "plain" / "saves").string(), ENOTDIR},
        {"the longest folder the game can use", LongFolder(root_, SAVE_FOLDER_MAX_LENGTH), 0},
        {"too long for a path", "/" + std::string(1100, 'x'), ENAMETOOLONG},
        {"no name", "", ENOENT},
        {"a dangling link", (root_ / "dangling").string(), ENOENT},
        {"below a dangling link", (root_ / "dangling" / "saves").string(), ENOENT},
        {"a link loop", (root_ / "loop").string(), ELOOP},
        {"below a link loop", (root_ / "loop" / "saves").string(), ELOOP},
        {"a folder of the probe's name inside", (root_ / "taken").string(), 0},
        {"a file of the probe's name inside", (root_ / "mine").string(), 0},
    };
    for (const PrepareCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<std::string> before = Entries(c.folder);
        EXPECT_EQ(paths_prepare_folder(c.folder.c_str()), c.error);
        if (c.error == 0) {
            EXPECT_TRUE(fs::is_directory(c.folder));
            EXPECT_EQ(Entries(c.folder), before) << "the probe is removed";
        }
    }
    EXPECT_TRUE(fs::is_regular_file(root_ / "plain"));
    EXPECT_FALSE(fs::exists(root_ / "nowhere"));
    EXPECT_TRUE(fs::is_directory(root_ / "taken" / ".velto-save-probe.velto-tmp"));
    EXPECT_EQ(ReadAll(root_ / "mine" / ".velto-save-probe.velto-tmp"), "the player's");

    // A folder the probe cannot write: the check's reason, else EACCES.
    paths_set_writable_check(RefuseWithErrno);
    refused_errno = EROFS;
    const int read_only = paths_prepare_folder((root_ / "ro" / "saves").c_str());
    refused_errno = 0;
    const int no_reason = paths_prepare_folder((root_ / "ro" / "saves").c_str());
    paths_set_writable_check(nullptr);
    EXPECT_EQ(read_only, EROFS);
    EXPECT_EQ(no_reason, EACCES);
    EXPECT_TRUE(fs::is_directory(root_ / "ro" / "saves")) << "created before the probe";
}

// Both probes make their file without a name where the file system has
// unnamed files, so that a start killed midway can leave nothing behind: no
// name is ever created in the folders they test (watched here), while the
// save folder and the data folder are still found writable.
TEST_F(PathsTest, TheProbesNeverNameAFile) {
    const int unnamed = open(root_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (unnamed < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
        GTEST_SKIP() << "the file system of " << root_ << " has no unnamed files; the probes name theirs there";
    }
    ASSERT_GE(unnamed, 0) << std::strerror(errno);
    close(unnamed);
    const fs::path saves = root_ / "saves";
    fs::create_directories(saves);
    WriteEpisode(start_, 3, "start");
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0) << std::strerror(errno);
    for (const fs::path& folder : {saves, start_}) {
        ASSERT_GE(inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO), 0) << std::strerror(errno);
    }

    EXPECT_EQ(paths_prepare_folder(saves.c_str()), 0);
    EXPECT_TRUE(Init());
    EXPECT_EQ(Cwd(), fs::canonical(start_)) << "the data folder is used in place";

    // The events are queued by the calls themselves: all are there now.
    std::vector<std::string> created;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            created.push_back(event->len > 0 ? event->name : "?");
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
    EXPECT_EQ(created, std::vector<std::string>{});
}

}  // namespace

// Choosing the data folder: in place, copied into the per-user folder, or
// none, with the per-user folder under a temporary XDG_DATA_HOME.
#include "platform/host/paths.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/mkepisode/group_writer.h"

namespace {

namespace fs = std::filesystem;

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
    // Runs paths_init, capturing standard error.
    bool Init() {
        ::testing::internal::CaptureStderr();
        const bool ok = paths_init();
        err_ = ::testing::internal::GetCapturedStderr();
        return ok;
    }
    fs::path Cwd() const { return fs::canonical(fs::current_path()); }

    fs::path root_, old_cwd_, start_, pref_;
    std::string err_;
};

enum class Place { start, env, pref, none };

struct ChoiceCase {
    const char* label;
    const char* env_dir;          // relative to root; null = VELTO_DATA_DIR unset
    std::vector<int> in_start;    // episodes in the start folder
    std::vector<int> in_env;      // episodes in the VELTO_DATA_DIR folder
    std::vector<int> in_pref;     // episodes already in the per-user folder
    bool ok;
    Place working_dir;
    std::vector<int> copied;      // episodes whose files in the per-user folder came from a candidate
};

const ChoiceCase kChoices[] = {
    {"episode in the start folder is used in place", nullptr, {3}, {}, {}, true, Place::start, {}},
    {"VELTO_DATA_DIR wins over the start folder", "data", {3}, {1}, {}, true, Place::env, {}},
    {"VELTO_DATA_DIR with trailing separators", "data///", {}, {3}, {}, true, Place::env, {}},
    {"VELTO_DATA_DIR without episodes is passed over", "data", {3}, {}, {}, true, Place::start, {}},
    {"bundle is never used in place: every episode is copied", "Game.app/Contents/Resources/",
     {}, {1, 3}, {}, true, Place::pref, {1, 3}},
    {"an episode already in the per-user folder is not copied again", "Game.app/Contents/Resources",
     {}, {1, 3}, {3}, true, Place::pref, {1}},
    {"episodes of several candidates are gathered", "Game.app/Contents/Resources",
     {}, {1}, {}, true, Place::pref, {1}},
    {"no episode anywhere", nullptr, {}, {}, {}, false, Place::none, {}},
    {"episode 5 does not count", nullptr, {5}, {}, {}, false, Place::none, {}},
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

        EXPECT_EQ(Init(), c.ok);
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
    }
}

// The search takes any episode; the program then asks for its own pair in
// the folder it chose.
TEST_F(PathsTest, OwnEpisodeCheckLooksInTheChosenFolder) {
    struct OwnCase {
        const char* label;
        const char* env_dir;        // relative to the start folder; null = VELTO_DATA_DIR unset
        std::vector<int> in_start;  // complete pairs in the start folder
        std::vector<int> in_env;    // complete pairs in the VELTO_DATA_DIR folder
        bool stn_only_3_in_start;   // a VELTO3.STN without its VOL in the start folder
        bool holds1, holds3;
    };
    const OwnCase cases[] = {
        {"only episode one in place", nullptr, {1}, {}, false, true, false},
        {"only episode three in place", nullptr, {3}, {}, false, false, true},
        {"both in place", nullptr, {1, 3}, {}, false, true, true},
        {"episode three's STN without its VOL", nullptr, {1}, {}, true, true, false},
        {"a relative VELTO_DATA_DIR, now the working folder", "data", {}, {3}, false, false, true},
        {"copied into the per-user folder", "Game.app/Contents/Resources", {}, {1}, false, true, false},
        {"the other episode elsewhere is not the chosen folder's", "data", {3}, {1}, false, true, false},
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
        ASSERT_TRUE(Init()) << err_;
        EXPECT_EQ(paths_data_dir_holds("VELTO1.STN", "VELTO1.VOL"), c.holds1);
        EXPECT_EQ(paths_data_dir_holds("VELTO3.STN", "VELTO3.VOL"), c.holds3);
    }
    EXPECT_FALSE(paths_data_dir_holds("", "VELTO1.VOL"));
    EXPECT_FALSE(paths_data_dir_holds(nullptr, nullptr));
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
    EXPECT_EQ(err_, "velto: could not copy " + (bundle / "VELTO3.VOL").string() + "\n");
    EXPECT_EQ(ReadAll(pref_ / "VELTO3.STN"), ReadAll(bundle / "VELTO3.STN"));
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

}  // namespace

// Saved games: the record byte for byte, round trips, damaged and short
// files (the error box and the orderly exit in a child process), failed
// writes that keep the old file, the level-start record kept in memory, the
// restore prompt and the help menu's save dialog, read back from the screen.
#include "game/session/saves.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/engine/group_files.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/music.h"
#include "game/engine/scancodes.h"
#include "game/engine/status_bar.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"
#include "game/frontend/config.h"
#include "game/gameplay/player.h"
#include "game/session/session.h"
#include "game/session/startup.h"
#include "tests/game/font_screen_fixture.h"
#include "tests/game/key_typer.h"
#include "tests/game/ui_screen.h"
#include "tests/support/ega_decode.h"
#include "tests/support/fake_host.h"
#include "tests/support/fifo_guard.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/interrupt_pump.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using velto_test::ReadFile;
using velto_test::WriteFile;

// ---- The live values a record carries ------------------------------------------

struct Live {
    u16 health;
    u32 score, stars;
    u16 level, bombs, cells, cheat, bombHint, pounceHint, healthHint;
    bool operator==(const Live&) const = default;
};

void PrintTo(const Live& v, std::ostream* os) {
    *os << "{health " << v.health << ", score " << v.score << ", stars " << v.stars << ", level " << v.level
        << ", bombs " << v.bombs << ", cells " << v.cells << ", cheat " << v.cheat << ", hints " << v.bombHint << "/"
        << v.pounceHint << "/" << v.healthHint << "}";
}

Live GetLive() {
    return {playerHealth,      gameScore,     gameStars,   levelNum,        playerBombs,
            playerHealthCells, usedCheatCode, sawBombHint, pounceHintState, sawHealthHint};
}

void SetLive(const Live& v) {
    playerHealth = v.health;
    gameScore = v.score;
    gameStars = v.stars;
    levelNum = v.level;
    playerBombs = v.bombs;
    playerHealthCells = v.cells;
    usedCheatCode = v.cheat;
    sawBombHint = v.bombHint;
    pounceHintState = v.pounceHint;
    sawHealthHint = v.healthHint;
}

// Values no record in these tests holds.
const Live POISON = {77, 0xDEADBEEF, 0xCAFEF00D, 7, 66, 55, 44, 33, 22, 11};

// A record as the game writes it: twelve little-endian words.
std::string Record(u16 health, u32 score, u16 stars, u16 level, u16 bombs, u16 cells, u16 cheat, u16 hint1,
                   u16 hint2, u16 hint3, u16 checksum) {
    std::string bytes;
    for (u16 w : {health, static_cast<u16>(score), static_cast<u16>(score >> 16), stars, level, bombs, cells, cheat,
                  hint1, hint2, hint3, checksum}) {
        bytes += static_cast<char>(w & 0xFF);
        bytes += static_cast<char>(w >> 8);
    }
    return bytes;
}

std::string SaveName(char slot) {
    std::string name = SAVE_NAME_TEMPLATE;
    name[SAVE_NAME_SLOT_INDEX] = slot;
    return name;
}

// ---- The screen -----------------------------------------------------------------

std::string TextAt(const std::vector<std::string>& screen, int col, int row, int n) {
    return screen[row].substr(col, n);
}
bool IsSpinner(char label) { return label >= 1 && label <= 4; }
bool SpinnerAt(int col, int row) { return IsSpinner(Screen()[row][col]); }

template <typename F>
bool Eventually(F done, std::chrono::milliseconds limit = WAIT_LIMIT) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Types each key once the game stands in WaitSpinner with the spinner at the
// key's cell (the handshake of tests/support/wait_watch.h), first noting the
// screen as that wait shows it. A spinner that is not where expected is noted
// as missed, and the key is pressed anyway so that the game goes on.
class SpinnerTyper {
public:
    struct Step {
        int col, row;
        u8 key;
    };
    struct Shot {
        bool spinnerSeen;
        std::vector<std::string> screen;
    };

    explicit SpinnerTyper(std::vector<Step> steps)
        : thread_([this, steps] {
              for (const Step& s : steps) {
                  if (!AwaitGameIn("WaitSpinner", running_)) return;
                  Shot shot;
                  // The wait turns its spinner before each halt.
                  shot.spinnerSeen = Eventually([&] { return SpinnerAt(s.col, s.row); }, std::chrono::milliseconds(500));
                  shot.screen = Screen();
                  shots_.push_back(shot);
                  // A wait that has not yet seen the previous key's release
                  // takes this press for that key still held: such a press
                  // is released and made again until the wait takes it.
                  bool taken = false;
                  while (!taken && running_.load()) {
                      isKeyDown[s.key].store(1);
                      lastScancode.store(s.key);
                      // Taken: the entry cleared, or the wait over (its cell blanked).
                      auto took = [&] { return isKeyDown[s.key].load() == 0 || !SpinnerAt(s.col, s.row); };
                      taken = Eventually(took, std::chrono::milliseconds(300));
                      if (taken) lastScancode.store(static_cast<u8>(s.key | 0x80));
                      else taken = LetGoUnlessTaken(s.key, &running_) || !SpinnerAt(s.col, s.row);
                      if (!taken && !AwaitGameIn("WaitSpinner", running_)) return;
                  }
                  Eventually([&] { return !running_.load() || !SpinnerAt(s.col, s.row); });  // the wait blanked its cell
              }
          }) {}
    ~SpinnerTyper() { Finish(); }
    SpinnerTyper(const SpinnerTyper&) = delete;
    SpinnerTyper& operator=(const SpinnerTyper&) = delete;

    // The screens of the waits the game reached; called once the game has
    // returned, so a step it never waited for is left out.
    const std::vector<Shot>& Finish() {
        running_.store(false);
        if (thread_.joinable()) thread_.join();
        return shots_;
    }

private:
    std::vector<Shot> shots_;
    std::atomic<bool> running_{true};
    std::thread thread_;
};

// ---- Failures made real for a process run as root --------------------------------

// Standard error into a pipe while it lives: unlike a capture file, a pipe
// is not held to a FileSizeLimit.
class StderrToPipe {
public:
    StderrToPipe() {
        std::fflush(stderr);
        if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
        saved_ = dup(2);
        dup2(fds_[1], 2);
        close(fds_[1]);
    }
    ~StderrToPipe() { Finish(); }
    StderrToPipe(const StderrToPipe&) = delete;
    StderrToPipe& operator=(const StderrToPipe&) = delete;

    // What was written, once; standard error is back where it was.
    std::string Finish() {
        if (saved_ < 0) return text_;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
        char buffer[512];
        ssize_t n;
        while ((n = read(fds_[0], buffer, sizeof buffer)) > 0) text_.append(buffer, static_cast<std::size_t>(n));
        close(fds_[0]);
        return text_;
    }

private:
    int fds_[2] = {-1, -1};
    int saved_ = -1;
    std::string text_;
};

int VeltoLines(const std::string& errors) {
    int n = 0;
    for (std::size_t at = 0; (at = errors.find("velto: ", at)) != std::string::npos; ++at) ++n;
    return n;
}

// ---- Fixture --------------------------------------------------------------------

class SavesTest : public FontScreenTest {
protected:
    void SetUp() override {
        FontScreenTest::SetUp();
        ResetTimerGlobals();
        ResetMusicGlobals();
        ResetInputGlobals();
        ResetStatusBarGlobals();
        ResetLevelGlobals();
        ResetPlayerGlobals();
        ResetSessionGlobals();
        ResetConfigGlobals();
        ResetGroupFilesGlobals();
        ResetSavesGlobals();
        PrepareScreen();
        disable();
        setvect(9, KeyboardInterruptService);
        enable();
        lastScancode = 0x80;  // no key held: the first wait wants a press
        StartAdLib();
        ASSERT_TRUE(folder_.Enter("velto-saves-"));
        saveFolder_ = (folder_.path() / "save").string();
        fs::create_directories(saveFolder_);
        writePath = saveFolder_.c_str();
    }
    void TearDown() override {
        StopAdLib();
        ResetSavesGlobals();
        ResetGroupFilesGlobals();
        ResetStatusBarGlobals();
        ResetLevelGlobals();
        ResetPlayerGlobals();
        ResetInputGlobals();
        ResetTimerGlobals();
        folder_.Leave();
        FontScreenTest::TearDown();
    }

    fs::path SavePath(char slot) const { return fs::path(saveFolder_) / SaveName(slot); }
    // Every file the save folder holds, by name.
    std::vector<std::string> SaveFolderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(saveFolder_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempWorkingFolder folder_;
    std::string saveFolder_;
};

// ---- The record -------------------------------------------------------------------

TEST_F(SavesTest, NewGameRecordIsExactWithChecksumSeven) {
    SetLive({4, 0, 0, 0, 0, 3, 0, 0, 0, 0});
    ASSERT_TRUE(SaveGameState('1'));
    EXPECT_EQ(ReadFile(SavePath('1')), Record(4, 0, 0, 0, 0, 3, 0, 1, 2, 1, 7));
    EXPECT_EQ(ReadFile(SavePath('1')),
              std::string("\x04\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x01\x00\x02\x00\x01\x00\x07\x00", 24));
}

TEST_F(SavesTest, RecordsRoundTripAndChecksumsWrap) {
    struct Case {
        const char* name;
        Live live;
        u16 checksum;
    };
    const Case cases[] = {
        {"a score with a high word", {3, 0x0012D687, 12, 4, 2, 3, 0, 0, 0, 0}, 24},
        {"stars past 16 bits keep their low 16", {2, 500, 0x1FFFE, 9, 1, 4, 1, 1, 2, 1}, static_cast<u16>(0xFFFE + 9 + 2 + 1 + 4)},
        {"a sum past 65535 wraps", {0xFFFF, 0, 0xFFFF, 29, 9, 5, 0, 0, 0, 0}, static_cast<u16>(0xFFFF + 0xFFFF + 29 + 9 + 5)},
        {"every field at its limit",
         {0xFFFF, 0xFFFFFFFF, 0xFFFF, 29, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
         static_cast<u16>(4 * 0xFFFF + 29)},
        {"everything zero", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLive(c.live);
        ASSERT_TRUE(SaveGameState('2'));
        const Live& v = c.live;
        EXPECT_EQ(ReadFile(SavePath('2')), Record(v.health, v.score, static_cast<u16>(v.stars), v.level, v.bombs,
                                                  v.cells, v.cheat, 1, 2, 1, c.checksum));
        SetLive(POISON);
        ASSERT_EQ(LoadGameState('2'), 1);
        Live expected = v;
        expected.stars = static_cast<u16>(v.stars);
        expected.bombHint = expected.healthHint = 1;  // a loaded game has seen the one-time hints
        expected.pounceHint = 2;
        EXPECT_EQ(GetLive(), expected);
    }
}

TEST_F(SavesTest, LoadTakesEveryFieldOfTheRecord) {
    WriteFile(SavePath('4'), Record(5, 0x00010002, 8, 12, 3, 4, 9, 0, 1, 0, 5 + 8 + 12 + 3 + 4));
    SetLive(POISON);
    ASSERT_EQ(LoadGameState('4'), 1);
    EXPECT_EQ(GetLive(), (Live{5, 0x00010002, 8, 12, 3, 4, 9, 0, 1, 0}));
}

TEST_F(SavesTest, MissingSlotAnswersZeroAndChangesNothing) {
    SetLive(POISON);
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadGameState('6'), 0);
    EXPECT_EQ(LoadGameState(LEVEL_START_SLOT), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(GetLive(), POISON);
}

// A slot whose file is there but cannot be read, or is no regular file (a
// folder, a named pipe, a link to one, a link loop; none needs root),
// answers like a missing one without waiting on a pipe, with one line naming
// the file and the reason; so does the level-start record's file.
TEST_F(SavesTest, UnreadableSlotAnswersZeroAndSaysWhy) {
    using enum velto_test::NotAFile;
    struct Case {
        char slot;
        velto_test::NotAFile kind;
        std::string reason;
    };
    const Case cases[] = {
        {'2', FOLDER, "not a regular file"},
        {'3', LINK_LOOP, std::strerror(ELOOP)},
        {'4', FIFO, "not a regular file"},
        {'5', LINK_TO_FIFO, "not a regular file"},
        {LEVEL_START_SLOT, FIFO, "not a regular file"},
    };
    const std::string pipe = (fs::path(saveFolder_) / "pipe").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        const std::string path = SavePath(c.slot);
        fs::remove_all(pipe);
        ASSERT_TRUE(velto_test::MakeNotAFile(path, c.kind, pipe));
        if (c.kind == FOLDER) fs::create_directory(fs::path(path) / "inside");
        SetLive(POISON);
        u8 answer = 0xFF;
        std::string log;
        EXPECT_TRUE(velto_test::ReturnsWithoutWaitingOn(c.kind == FIFO ? path : pipe, [&] {
            testing::internal::CaptureStderr();
            answer = LoadGameState(c.slot);
            log = testing::internal::GetCapturedStderr();
        })) << "the load waited on the pipe";
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(log, "velto: cannot read " + path + " (" + c.reason + ")\n");
        EXPECT_EQ(GetLive(), POISON);
    }
}

// Kept: missing words read as 0xFFFF and the checksum judges the record.
TEST_F(SavesTest, ShortFileThatPassesItsChecksumLoads) {
    // Health, score, stars, level, bombs, cells: the checksum word reads
    // 0xFFFF, which is exactly 4 + 65528 + 0 + 0 + 3.
    WriteFile(SavePath('7'), Record(4, 100, 65528, 0, 0, 3, 0, 0, 0, 0, 0).substr(0, 14));
    SetLive(POISON);
    ASSERT_EQ(LoadGameState('7'), 1);
    EXPECT_EQ(GetLive(), (Live{4, 100, 65528, 0, 0, 3, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}));
}

TEST_F(SavesTest, TenFilesLiveInTheSaveFolderOrTheWorkingFolder) {
    const std::string slots = "123456789T";
    SetLive({4, 0, 0, 2, 0, 3, 0, 0, 0, 0});
    for (char slot : slots) ASSERT_TRUE(SaveGameState(slot)) << slot;
    std::vector<std::string> expected;
    for (char slot : slots) expected.push_back(SaveName(slot));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SaveFolderNames(), expected);

    writePath = "";
    SetLive({4, 0, 0, 3, 0, 3, 0, 0, 0, 0});
    for (char slot : slots) ASSERT_TRUE(SaveGameState(slot)) << slot;
    for (char slot : slots) {
        EXPECT_EQ(ReadFile(folder_.path() / SaveName(slot)), Record(4, 0, 0, 3, 0, 3, 0, 1, 2, 1, 10)) << slot;
        EXPECT_EQ(ReadFile(SavePath(slot)), Record(4, 0, 0, 2, 0, 3, 0, 1, 2, 1, 9)) << slot;
    }
    SetLive(POISON);
    ASSERT_EQ(LoadGameState('5'), 1);
    EXPECT_EQ(levelNum, 3) << "without a save folder the working folder's file is read";
}

// ---- Damaged records end the game --------------------------------------------------

// In the child: the text of the box the exit found on the screen, the live
// values and whether the spinner turned at the box's key cell.
std::atomic<bool> altered_box_spinner{false};
void ReportAtExit(int status) {
    const std::vector<std::string> screen = Screen();
    std::fprintf(stderr, "exit %d box [%s] [%s] spinner %d health %u level %u score %u\n", status,
                 TextAt(screen, 10, 3, 20).c_str(), TextAt(screen, 12, 4, 17).c_str(),
                 altered_box_spinner.load() ? 1 : 0, playerHealth, levelNum, gameScore);
}

TEST_F(SavesTest, DamagedRecordShowsTheBoxAndEndsTheGameUnchanged) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::string good = Record(4, 900, 10, 5, 2, 3, 0, 1, 2, 1, 24);
    const Case cases[] = {
        {"checksum one too high", Record(4, 900, 10, 5, 2, 3, 0, 1, 2, 1, 25)},
        {"checksum far off", Record(4, 900, 10, 5, 2, 3, 0, 1, 2, 1, 24 + 0x8000)},
        {"a field changed", Record(4, 900, 11, 5, 2, 3, 0, 1, 2, 1, 24)},
        {"level 30 with a matching checksum", Record(4, 900, 10, 30, 2, 3, 0, 1, 2, 1, 49)},
        {"level 65535 with a matching checksum", Record(4, 900, 10, 0xFFFF, 2, 3, 0, 1, 2, 1, 18)},
        {"cut after ten bytes", good.substr(0, 10)},
        {"cut inside the checksum", good.substr(0, 23)},
    };
    ASSERT_EQ(good.size(), 24u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(SavePath(LEVEL_START_SLOT), good);
        WriteFile(SavePath('8'), c.bytes);
        SetLive(POISON);
        EXPECT_EXIT(
            {
                fake_host_on_exit(ReportAtExit);
                InterruptPump pump(8, 0);
                std::thread key([] {
                    altered_box_spinner = Eventually([] { return SpinnerAt(32, 4); });
                    for (;;) {  // until the exit ends the process
                        isKeyDown[SCANCODE_SPACE].store(1);
                        lastScancode.store(SCANCODE_SPACE);
                        std::this_thread::sleep_for(std::chrono::milliseconds(200));
                        lastScancode.store(SCANCODE_SPACE | 0x80);
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    }
                });
                key.detach();
                LoadGameState('8');
                std::fprintf(stderr, "LoadGameState returned\n");
            },
            ::testing::ExitedWithCode(0),
            "exit 0 box \\[Altered file error!!\\] \\[Now exiting game!\\] spinner 1 health 77 level 7 score 3735928559\n");
        EXPECT_FALSE(fs::exists(SavePath(LEVEL_START_SLOT))) << "the exit removes the level-start save";
        EXPECT_TRUE(fs::exists(fs::path(saveFolder_) / CONFIG_FILE_NAME)) << "and keeps the configuration";
        EXPECT_EQ(ReadFile(SavePath('8')), c.bytes);
    }
    // The good record itself loads.
    WriteFile(SavePath('8'), good);
    ASSERT_EQ(LoadGameState('8'), 1);
    EXPECT_EQ(GetLive(), (Live{4, 900, 10, 5, 2, 3, 0, 1, 2, 1}));
}

// ---- Failed saves ------------------------------------------------------------------

TEST_F(SavesTest, FailedSaveKeepsTheOldFileAndSaysSo) {
    struct Case {
        const char* name;
        bool hasOldFile;
    };
    const std::string old = Record(1, 2, 3, 4, 5, 6, 0, 1, 2, 1, 19);
    const std::string plainFile = (folder_.path() / "plain").string();
    WriteFile(plainFile, "a file, not a folder");
    // A folder longer than any join (in parts a folder name can have).
    fs::path longPath = folder_.path();
    while (longPath.string().size() < JOIN_PATH_SIZE) longPath /= std::string(200, 'f');
    const std::string longFolder = longPath.string();
    fs::create_directories(longFolder);
    JoinPath(longFolder.c_str(), CONFIG_FILE_NAME);  // start-up's configuration load reports the folder once

    enum Failure { THROUGH_A_FILE, LONG_FOLDER, HALF_WRITTEN };
    for (Failure failure : {THROUGH_A_FILE, LONG_FOLDER, HALF_WRITTEN}) {
        SCOPED_TRACE(failure == THROUGH_A_FILE ? "a folder path through a regular file"
                     : failure == LONG_FOLDER  ? "a save folder too long to join"
                                               : "the disk refuses the write half way");
        writePath = saveFolder_.c_str();
        WriteFile(SavePath('1'), old);
        if (failure == THROUGH_A_FILE) writePath = plainFile.c_str();
        if (failure == LONG_FOLDER) writePath = longFolder.c_str();
        SetLive({4, 100, 0, 2, 0, 3, 0, 0, 0, 0});

        StderrToPipe capture;
        bool saved;
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (failure == HALF_WRITTEN) limit = std::make_unique<FileSizeLimit>(10);
            saved = SaveGameState('1');
        }
        const std::string errors = capture.Finish();
        EXPECT_FALSE(saved);
        EXPECT_EQ(VeltoLines(errors), 1) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_NE(errors.find(SaveName('1')), std::string::npos) << "the line names the file: " << errors;
        if (failure == LONG_FOLDER) {
            EXPECT_EQ(errors, "velto: cannot write " + SaveName('1') + " in " + longFolder +
                                  ": the folder's path is too long\n");
        }
        EXPECT_EQ(ReadFile(SavePath('1')), old) << "the old file is untouched";
        EXPECT_EQ(SaveFolderNames(), std::vector<std::string>{SaveName('1')}) << "no temporary file stays";
        EXPECT_TRUE(fs::is_empty(longFolder));
        EXPECT_EQ(ReadFile(plainFile), "a file, not a folder");
        EXPECT_FALSE(fs::exists(folder_.path() / SaveName('1'))) << "nothing falls back to the working folder";
    }
}

// A level start whose write fails goes on; its restart must not load the
// previous level's file.
TEST_F(SavesTest, FailedLevelStartWriteIsKeptInMemory) {
    const Live levelThree = {3, 1000, 4, 3, 1, 3, 0, 1, 2, 1};
    const Live levelFour = {5, 2500, 9, 4, 2, 4, 1, 1, 2, 1};
    SetLive(levelThree);
    ASSERT_TRUE(SaveGameState(LEVEL_START_SLOT));
    const std::string levelThreeFile = ReadFile(SavePath(LEVEL_START_SLOT));

    SetLive(levelFour);
    StderrToPipe capture;
    bool saved;
    {
        FileSizeLimit limit(10);
        saved = SaveGameState(LEVEL_START_SLOT);
    }
    EXPECT_EQ(VeltoLines(capture.Finish()), 1);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(SavePath(LEVEL_START_SLOT)), levelThreeFile);

    // A death restarts from level four's start, however often.
    for (int restart = 0; restart < 2; ++restart) {
        SetLive(POISON);
        ASSERT_EQ(LoadGameState(LEVEL_START_SLOT), 1);
        EXPECT_EQ(GetLive(), levelFour);
    }
    // A slot saved meanwhile takes level four's start too.
    SetLive(POISON);
    {
        InterruptPump pump(8, 0);
        SpinnerTyper typer({{31, 11, SCANCODE_1 + 1}, {28, 9, SCANCODE_SPACE}});
        ShowSaveGameDialog();
    }
    SetLive(levelFour);
    ASSERT_TRUE(SaveGameState('9'));
    EXPECT_EQ(ReadFile(SavePath('2')), ReadFile(SavePath('9')));

    // The next level start writes again; its record is the one loaded.
    SetLive(levelThree);
    ASSERT_TRUE(SaveGameState(LEVEL_START_SLOT));
    EXPECT_EQ(ReadFile(SavePath(LEVEL_START_SLOT)), levelThreeFile);
    SetLive(POISON);
    ASSERT_EQ(LoadGameState(LEVEL_START_SLOT), 1);
    EXPECT_EQ(GetLive(), levelThree);
}

// Runs `body` as a user who is not root, for what root alone may do (write
// a file whose mode forbids it): when the test runs as root, in a forked
// child that gives `folder` with everything in it to uid and gid 65534 and
// drops to them; else directly. What the body found comes back as text.
std::string AsUserNotRoot(const fs::path& folder, const std::function<std::string()>& body) {
    constexpr uid_t NOBODY = 65534;
    if (geteuid() != 0) return body();
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::string found;
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(folder, ignored))
            if (lchown(entry.path().c_str(), NOBODY, NOBODY) != 0) found = "cannot give " + entry.path().string();
        if (lchown(folder.c_str(), NOBODY, NOBODY) != 0) found = "cannot give the folder";
        if (found.empty() && (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0))
            found = "cannot become uid 65534";
        if (found.empty()) found = body();
        for (std::size_t at = 0; at < found.size();) {
            const ssize_t n = write(fds[1], found.data() + at, found.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    std::string found;
    char buffer[512];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) found.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        found += " [the child did not end normally]";
    return found;
}

// A level start whose write fails says in its own line that the level's
// start is kept in memory, never that an old file is kept (the orderly exit
// removes a regular file there): for a folder or a named pipe at the name,
// and for a file of mode 0444 (which root could write). The exit then
// removes that file, as the folder allows it, and the record still loads.
TEST_F(SavesTest, FailedLevelStartWriteSaysTheStartIsKeptInMemory) {
    const Live live = {4, 300, 2, 5, 1, 3, 0, 1, 2, 1};
    const std::string old = Record(1, 2, 3, 4, 5, 6, 0, 1, 2, 1, 19);
    const std::string path = SavePath(LEVEL_START_SLOT).string();
    const auto line = [&](const std::string& reason) {
        return "velto: the level's start was not written to " + path + " (" + reason +
               "); the game keeps it in memory for this run\n";
    };
    // What the level start and the exit did, as text.
    const auto startAndExit = [&] {
        SetLive(live);
        StderrToPipe capture;
        const bool saved = SaveGameState(LEVEL_START_SLOT);
        const std::string errors = capture.Finish();
        SetLive(POISON);
        const bool loaded = LoadGameState(LEVEL_START_SLOT) == 1 && GetLive() == live;
        std::error_code failed;
        const auto before = fs::symlink_status(path, failed).type();
        RemoveLevelStartFile();
        const auto after = fs::symlink_status(path, failed).type();
        return std::string(saved ? "saved" : "not saved") + (loaded ? ", loaded" : ", not loaded") +
               (after == before ? ", stays" : after == fs::file_type::not_found ? ", removed" : ", changed") +
               "; " + errors;
    };
    enum Kind { FOLDER, FIFO, READ_ONLY_FILE };
    struct Case {
        const char* name;
        Kind kind;
        std::string expected;
    };
    const Case cases[] = {
        {"a folder", FOLDER, "not saved, loaded, stays; " + line("not a regular file")},
        {"a named pipe", FIFO, "not saved, loaded, stays; " + line("not a regular file")},
        {"a file of mode 0444", READ_ONLY_FILE, "not saved, loaded, removed; " + line(std::strerror(EACCES))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(path);
        ResetSavesGlobals();
        std::string found;
        if (c.kind == READ_ONLY_FILE) {
            WriteFile(path, old);
            fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            found = AsUserNotRoot(folder_.path(), startAndExit);
        } else {
            ASSERT_TRUE(velto_test::MakeNotAFile(path, c.kind == FIFO ? velto_test::NotAFile::FIFO
                                                                      : velto_test::NotAFile::FOLDER,
                                                 fs::path(saveFolder_) / "pipe"));
            found = startAndExit();
        }
        EXPECT_EQ(found, c.expected);
        EXPECT_EQ(found.find("kept:"), std::string::npos) << "no line says an old file is kept";
    }
}

// The orderly exit removes the level-start record's file only when a
// regular file stands at its name; whatever else is there stays, the very
// same node (a link is not followed: neither it nor what it leads to goes).
TEST_F(SavesTest, ExitRemovesTheLevelStartFileOnlyWhenItIsARegularFile) {
    const fs::path path = SavePath(LEVEL_START_SLOT);
    const fs::path file = fs::path(saveFolder_) / "record";
    const fs::path pipe = fs::path(saveFolder_) / "pipe";
    enum Kind { REGULAR, READ_ONLY, FIFO, FOLDER, SOCKET, LINK_TO_FILE, LINK_TO_FIFO };
    struct Case {
        const char* name;
        Kind kind;
        bool removed;
    };
    const Case cases[] = {
        {"a regular file", REGULAR, true},
        {"a regular file of mode 0444", READ_ONLY, true},
        {"a named pipe", FIFO, false},
        {"a folder", FOLDER, false},
        {"a socket", SOCKET, false},
        {"a link to a regular file", LINK_TO_FILE, false},
        {"a link to a named pipe", LINK_TO_FIFO, false},
    };
    const std::string record = Record(1, 2, 3, 4, 5, 6, 0, 1, 2, 1, 19);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const fs::path& p : {path, file, pipe}) fs::remove_all(p);
        int listener = -1;
        switch (c.kind) {
        case REGULAR:
        case READ_ONLY:
            WriteFile(path, record);
            if (c.kind == READ_ONLY) {
                fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            }
            break;
        case FIFO: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
        case FOLDER: ASSERT_TRUE(fs::create_directory(path)); break;
        case SOCKET: {
            listener = socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_GE(listener, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            ASSERT_LT(path.string().size(), sizeof address.sun_path);
            std::strcpy(address.sun_path, path.c_str());
            ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
            break;
        }
        case LINK_TO_FILE:
            WriteFile(file, record);
            fs::create_symlink(file.filename(), path);
            break;
        case LINK_TO_FIFO:
            ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
            fs::create_symlink(pipe.filename(), path);
            break;
        }
        struct stat before{};
        ASSERT_EQ(lstat(path.c_str(), &before), 0);
        std::string left;
        EXPECT_TRUE(velto_test::ReturnsWithoutWaitingOn(c.kind == FIFO ? path.string() : pipe.string(),
                                                        [] { RemoveLevelStartFile(); }))
            << "the removal waited on the pipe";
        if (listener >= 0) close(listener);
        struct stat after{};
        const bool stays = lstat(path.c_str(), &after) == 0;
        EXPECT_EQ(stays, !c.removed);
        if (stays) {
            EXPECT_EQ(after.st_ino, before.st_ino) << "the same node";
            EXPECT_EQ(after.st_mode, before.st_mode);
        }
        if (c.kind == LINK_TO_FILE) {
            EXPECT_EQ(ReadFile(file), record) << "what the link leads to stays";
        } else if (c.kind == LINK_TO_FIFO) {
            EXPECT_TRUE(fs::is_fifo(pipe));
        }
    }
    fs::remove_all(path);
    RemoveLevelStartFile();  // nothing there: nothing happens
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
}

// A second copy of the game on the same save folder rewrites the level-start
// file at its own level starts. This copy's restart (and warp) and its help
// menu save take the record this copy wrote, never the other's; the file
// itself is still written at each level start and left alone by the loads.
TEST_F(SavesTest, AnotherCopysLevelStartFileNeverBecomesThisCopysGame) {
    // Before this copy has written a level start, the file is what there is.
    const std::string theirs = Record(6, 7, 0, 8, 0, 1, 0, 0, 0, 0, 15);
    const Live theirsLive = {6, 7, 0, 8, 0, 1, 0, 0, 0, 0};
    WriteFile(SavePath(LEVEL_START_SLOT), theirs);
    SetLive(POISON);
    ASSERT_EQ(LoadGameState(LEVEL_START_SLOT), 1);
    EXPECT_EQ(GetLive(), theirsLive);

    const Live mine = {3, 1000, 2, 0, 1, 3, 0, 1, 2, 1};
    const std::string mineRecord = Record(3, 1000, 2, 0, 1, 3, 0, 1, 2, 1, 9);
    SetLive(mine);
    ASSERT_TRUE(SaveGameState(LEVEL_START_SLOT));
    EXPECT_EQ(ReadFile(SavePath(LEVEL_START_SLOT)), mineRecord) << "the level start is still written";
    WriteFile(SavePath(LEVEL_START_SLOT), theirs);  // the other copy starts its level

    // The restart after a death.
    SetLive(POISON);
    ASSERT_EQ(LoadGameState(LEVEL_START_SLOT), 1);
    EXPECT_EQ(GetLive(), mine);

    // The help menu's save into slot 5, halfway through the level.
    const Live live = {2, 5000, 9, 0, 4, 3, 0, 1, 2, 1};
    SetLive(live);
    {
        InterruptPump pump(8, 0);
        SpinnerTyper typer({{31, 11, static_cast<u8>(SCANCODE_1 + 4)}, {28, 9, SCANCODE_SPACE}});
        ShowSaveGameDialog();
        typer.Finish();
    }
    EXPECT_EQ(ReadFile(SavePath('5')), mineRecord);
    EXPECT_EQ(GetLive(), live);
    EXPECT_EQ(ReadFile(SavePath(LEVEL_START_SLOT)), theirs) << "loads never write the file";
}

// ---- The restore prompt -------------------------------------------------------------

TEST_F(SavesTest, RestorePromptKeys) {
    using Step = SpinnerTyper::Step;
    constexpr int KEY_COL = 31, KEY_ROW = 14;  // the box's left column 7, + 24
    struct Case {
        const char* name;
        u8 key;
        u8 result;
        bool loads;
        char echo;  // the character left at the key cell
    };
    const Case cases[] = {
        {"Esc", SCANCODE_ESC, 2, false, ' '},
        {"Enter", SCANCODE_ENTER, 2, false, ' '},
        {"Space", SCANCODE_SPACE, 2, false, ' '},
        {"1, a saved game", SCANCODE_1, 1, true, '1'},
        {"3, a saved game", static_cast<u8>(SCANCODE_1 + 2), 1, true, '3'},
        {"9, a saved game", static_cast<u8>(SCANCODE_1 + 8), 1, true, '9'},
        {"4, no such game", static_cast<u8>(SCANCODE_1 + 3), 0, false, '4'},
        {"0", SCANCODE_0, 2, false, 0},
        {"A", SCANCODE_A, 2, false, 0},
    };
    for (char slot : {'1', '3', '9'}) {
        WriteFile(SavePath(slot), Record(slot - '0', 1234, 5, 12, 2, 3, 1, 1, 2, 1, static_cast<u16>(slot - '0' + 22)));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearScreen();
        SetLive(POISON);
        const bool invalid = c.echo == 0;
        std::vector<Step> steps = {{KEY_COL, KEY_ROW, c.key}};
        if (invalid) steps.push_back({32, 13, SCANCODE_SPACE});  // the invalid box's left column 7, + 25
        u8 result;
        std::vector<SpinnerTyper::Shot> shots;
        {
            InterruptPump pump(8, 0);
            SpinnerTyper typer(steps);
            result = PromptRestoreGame();
            shots = typer.Finish();
        }
        EXPECT_EQ(result, c.result);
        if (c.loads) {
            const u16 n = static_cast<u16>(c.echo - '0');
            EXPECT_EQ(GetLive(), (Live{n, 1234, 5, 12, 2, 3, 1, 1, 2, 1}));
        } else {
            EXPECT_EQ(GetLive(), POISON);
        }
        ASSERT_EQ(shots.size(), steps.size());
        const auto& prompt = shots[0].screen;
        EXPECT_TRUE(shots[0].spinnerSeen) << "the key is awaited at (31, 14)";
        EXPECT_EQ(TextAt(prompt, 13, 12, 15), "Restore a game.");
        EXPECT_EQ(TextAt(prompt, 7, 14, 24), " What game number (1-9)?");
        EXPECT_EQ(TextAt(prompt, 11, 16, 18), "Press ESC to quit.");
        EXPECT_EQ(TextAt(prompt, 6, 11, 28), std::string(28, '#'));
        const std::vector<std::string> end = Screen();
        if (invalid) {
            EXPECT_TRUE(shots[1].spinnerSeen) << "the invalid box waits at (32, 13)";
            EXPECT_EQ(TextAt(shots[1].screen, 10, 12, 20), "Invalid game number!");
            EXPECT_EQ(TextAt(shots[1].screen, 13, 13, 14), "Press ANY key.");
            EXPECT_EQ(TextAt(end, 6, 17, 28), std::string(28, '#')) << "the prompt's bottom edge stays";
        } else {
            EXPECT_EQ(end[KEY_ROW][KEY_COL], c.echo);
            EXPECT_EQ(TextAt(end, 13, 12, 15), "Restore a game.") << "no further box";
        }
    }
}

// ---- The help menu's save dialog -----------------------------------------------------

TEST_F(SavesTest, SaveDialogWritesTheLevelStartAndKeepsTheLiveGame) {
    // The level began with these values; the cheat was used since.
    const Live start = {3, 1000, 2, 13, 1, 3, 0, 1, 2, 1};
    SetLive(start);
    ASSERT_TRUE(SaveGameState(LEVEL_START_SLOT));
    const Live live = {5, 0x00023456, 70000, 13, 9, 5, 1, 0, 1, 0};
    SetLive(live);

    std::vector<SpinnerTyper::Shot> shots;
    {
        InterruptPump pump(8, 0);
        SpinnerTyper typer({{31, 11, static_cast<u8>(SCANCODE_1 + 2)}, {28, 9, SCANCODE_SPACE}});
        ShowSaveGameDialog();
        shots = typer.Finish();
    }
    EXPECT_EQ(ReadFile(SavePath('3')), ReadFile(SavePath(LEVEL_START_SLOT)));
    EXPECT_EQ(ReadFile(SavePath('3')), Record(3, 1000, 2, 13, 1, 3, 0, 1, 2, 1, 22));
    Live expected = live;  // the hint words are the level start's
    expected.bombHint = 1;
    expected.pounceHint = 2;
    expected.healthHint = 1;
    EXPECT_EQ(GetLive(), expected);

    ASSERT_EQ(shots.size(), 2u);
    EXPECT_TRUE(shots[0].spinnerSeen);
    EXPECT_EQ(TextAt(shots[0].screen, 14, 9, 12), "Save a game.");
    EXPECT_EQ(TextAt(shots[0].screen, 7, 11, 24), " What game number (1-9)?");
    EXPECT_EQ(TextAt(shots[0].screen, 7, 13, 23), " NOTE: Game is saved at");
    EXPECT_EQ(TextAt(shots[0].screen, 7, 14, 20), " BEGINNING of level.");
    EXPECT_EQ(TextAt(shots[0].screen, 11, 16, 18), "Press ESC to quit.");
    EXPECT_TRUE(shots[1].spinnerSeen);
    EXPECT_EQ(TextAt(shots[1].screen, 15, 8, 11), "Game Saved.");
    EXPECT_EQ(TextAt(shots[1].screen, 13, 9, 14), "Press ANY key.");
    EXPECT_EQ(shots[1].screen[11][31], '3') << "the digit echoed";

    // Restoring it begins the level afresh.
    SetLive(POISON);
    {
        InterruptPump pump(8, 0);
        SpinnerTyper typer({{31, 14, static_cast<u8>(SCANCODE_1 + 2)}});
        ASSERT_EQ(PromptRestoreGame(), 1);
    }
    EXPECT_EQ(GetLive(), start);
}

TEST_F(SavesTest, SaveDialogOtherKeys) {
    using Step = SpinnerTyper::Step;
    SetLive({4, 0, 0, 0, 0, 3, 0, 0, 0, 0});
    ASSERT_TRUE(SaveGameState(LEVEL_START_SLOT));
    struct Case {
        const char* name;
        u8 key;
        bool invalid;
    };
    const Case cases[] = {
        {"Esc", SCANCODE_ESC, false}, {"Enter", SCANCODE_ENTER, false}, {"Space", SCANCODE_SPACE, false},
        {"0", SCANCODE_0, true},      {"A", SCANCODE_A, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearScreen();
        std::vector<Step> steps = {{31, 11, c.key}};
        if (c.invalid) steps.push_back({32, 13, SCANCODE_SPACE});
        std::vector<SpinnerTyper::Shot> shots;
        {
            InterruptPump pump(8, 0);
            SpinnerTyper typer(steps);
            ShowSaveGameDialog();
            shots = typer.Finish();
        }
        ASSERT_EQ(shots.size(), steps.size());
        for (const auto& shot : shots) EXPECT_TRUE(shot.spinnerSeen);
        EXPECT_EQ(SaveFolderNames(), std::vector<std::string>{SaveName(LEVEL_START_SLOT)}) << "nothing saved";
        const std::vector<std::string> end = Screen();
        if (c.invalid) {
            EXPECT_EQ(TextAt(shots[1].screen, 10, 12, 20), "Invalid game number!");
            EXPECT_EQ(TextAt(shots[1].screen, 13, 13, 14), "Press ANY key.");
        } else {
            EXPECT_EQ(TextAt(end, 14, 9, 12), "Save a game.") << "closed without another box";
        }
    }
}

TEST_F(SavesTest, SaveDialogSaysWhenTheGameWasNotSaved) {
    SetLive({4, 0, 0, 0, 0, 3, 0, 0, 0, 0});
    ASSERT_TRUE(SaveGameState(LEVEL_START_SLOT));
    const std::string old = Record(1, 2, 3, 4, 5, 6, 0, 1, 2, 1, 19);
    WriteFile(SavePath('5'), old);
    std::vector<SpinnerTyper::Shot> shots;
    StderrToPipe capture;
    {
        InterruptPump pump(8, 0);
        SpinnerTyper typer({{31, 11, static_cast<u8>(SCANCODE_1 + 4)}, {28, 9, SCANCODE_SPACE}});
        FileSizeLimit limit(10);  // the slot's write is the dialog's only write
        ShowSaveGameDialog();
        shots = typer.Finish();
    }
    EXPECT_EQ(VeltoLines(capture.Finish()), 1);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_TRUE(shots[1].spinnerSeen);
    EXPECT_EQ(TextAt(shots[1].screen, 13, 8, 15), "Game NOT saved!");
    EXPECT_EQ(TextAt(shots[1].screen, 13, 9, 14), "Press ANY key.");
    EXPECT_EQ(Screen()[8].find("Game Saved."), std::string::npos);
    EXPECT_EQ(ReadFile(SavePath('5')), old);
    EXPECT_EQ(SaveFolderNames(), (std::vector<std::string>{SaveName('5'), SaveName(LEVEL_START_SLOT)}));
}

}  // namespace

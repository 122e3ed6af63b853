// The session driver: the level order as a table, the screens between
// levels as a call trace, the title's idle cycle and the main menu's keys
// driven on the game thread by a typing thread, the main menu and the quit
// question read back from the screen, and the recording's file.
#include "game/session/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/engine/buffers.h"
#include "game/engine/group_files.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/music.h"
#include "game/engine/scancodes.h"
#include "game/engine/status_bar.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"
#include "game/episode/episode.h"
#include "game/frontend/config.h"
#include "game/frontend/hints.h"
#include "game/frontend/menus.h"
#include "game/frontend/screens.h"
#include "game/gameplay/player.h"
#include "game/session/ingame_keys.h"
#include "game/session/level_load.h"
#include "game/session/saves.h"
#include "tests/game/font_screen_fixture.h"
#include "tests/game/key_typer.h"
#include "tests/game/ui_screen.h"
#include "tests/support/ega_decode.h"
#include "tests/support/interrupt_pump.h"
#include "tests/support/wait_watch.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// ---- The command line ------------------------------------------------------------

// One argument is the save folder; none is the working folder; more are all
// ignored with one line (an unquoted folder with a space is two arguments).
TEST(SaveFolderArguments, OneArgumentIsTheFolderMoreAreIgnoredWithOneLine) {
    struct Case {
        std::vector<const char*> args;
        const char* folder;
        int lines;
    };
    const Case cases[] = {
        {{"velto3"}, "", 0},
        {{"velto3", "saves"}, "saves", 0},
        {{"velto3", "my", "saves"}, "", 1},
        {{"velto3", "a", "b", "c"}, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size());
        std::vector<char*> argv;
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        argv.push_back(nullptr);
        ::testing::internal::CaptureStderr();
        const std::string folder = SaveFolderOfArguments(static_cast<int>(c.args.size()), argv.data());
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), c.lines) << log;
        if (c.lines != 0) {
            EXPECT_EQ(log.rfind("velto: ", 0), 0u) << log;
            EXPECT_NE(log.find("ignored"), std::string::npos) << log;
        }
    }
}

// ---- The level order ---------------------------------------------------------------

TEST(LevelOrder, FollowsPairsBonusMapsAndTheDemoRoute) {
    struct Case {
        u16 level, stars;
        u8 demo;
        u16 next;
    };
    const Case cases[] = {
        {0, 0, 0, 1},    {1, 24, 0, 4},     {1, 25, 0, 2},    {1, 49, 0, 2},   {1, 50, 0, 3},  {1, 0xFFFF, 0, 3},
        {2, 0, 0, 4},    {3, 0, 0, 4},      {2, 60, 0, 4},    {4, 30, 0, 5},   {5, 10, 0, 8},  {25, 25, 0, 26},
        {26, 0, 0, 28},  {27, 0, 0, 28},    {28, 0, 0, 28},   {29, 99, 0, 29}, {0, 0, 2, 13},  {13, 0, 2, 5},
        {5, 0, 2, 9},    {9, 0, 2, 16},     {16, 0, 2, 16},   {1, 50, 2, 1},   {0, 0, 1, 13},  {1, 30, 1, 1},
        // Every place in a later group, the star limits there and at the last group.
        {8, 30, 0, 9},   {9, 24, 0, 12},    {9, 25, 0, 10},   {9, 50, 0, 11},  {10, 0, 0, 12}, {11, 60, 0, 12},
        {24, 0, 0, 25},  {25, 24, 0, 28},   {25, 49, 0, 26},  {25, 50, 0, 27}, {28, 50, 0, 28}, {29, 0, 0, 29},
        // The demo's route while recording too, and maps off the route replay.
        {13, 0, 1, 5},   {5, 0, 1, 9},      {9, 50, 1, 16},   {16, 0, 1, 16},  {2, 0, 2, 2},   {28, 0, 2, 28},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextLevelNumber(c.level, c.stars, c.demo), c.next)
            << "level " << c.level << " stars " << c.stars << " demo " << int(c.demo);
}

// ---- Driving the game thread ------------------------------------------------------

// What the driver opened, in order, each with the number of title polls
// (WaitHard(3) calls) made before it.
struct TraceLog {
    std::mutex mutex;
    std::vector<std::string> calls;
    std::atomic<int> polls{0};
    std::vector<std::string> sounds;  // StartSound numbers and WaitHard other than 3
};
TraceLog* traceLog = nullptr;

// One key of a session: on the title (held on the keyboard port until the
// driver waits for its release) or in a spinner wait (pressed again until the
// wait takes it), each once `after` has been traced `nth` times.
struct Step {
    const char* after;
    int nth;
    u8 key;
    bool title;
};

// The steps of the running typer and the one it waits to type (none while
// it is busy with a pressed key). From the moment that step's call is traced
// until its key is pressed, typerHolds is 1 and the tests' interrupt pumps
// deliver no tick: however late the typing thread runs, the title's idle
// cycle cannot move on under a key that is on its way. (A step after "" waits
// for no call and holds nothing.)
constexpr std::size_t TYPER_BUSY = static_cast<std::size_t>(-1);
const std::vector<Step>* typerSteps = nullptr;
std::size_t typerNext = TYPER_BUSY;
std::atomic<int> typerHolds{0};

int CountLocked(const char* call) {
    int n = 0;
    for (const std::string& c : traceLog->calls) n += c == call;
    return n;
}

void RecordCall(const char* call) {
    std::lock_guard<std::mutex> lock(traceLog->mutex);
    traceLog->calls.push_back(call);
    if (!typerSteps || typerNext == TYPER_BUSY || typerNext >= typerSteps->size()) return;
    const Step& s = (*typerSteps)[typerNext];
    if (*s.after && std::string(s.after) == call && CountLocked(call) == s.nth) typerHolds = 1;
}

void RecordWait(u16 ticks) {
    if (ticks == 3) traceLog->polls++;
    if (ticks < 90) return;  // polls, fades and unfolding boxes
    std::lock_guard<std::mutex> lock(traceLog->mutex);
    traceLog->sounds.push_back("wait " + std::to_string(ticks));
}
void RecordSound(u16 n) {
    std::lock_guard<std::mutex> lock(traceLog->mutex);
    traceLog->sounds.push_back("sound " + std::to_string(n));
}

int CountCalls(const char* call) {
    std::lock_guard<std::mutex> lock(traceLog->mutex);
    return CountLocked(call);
}

bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = WAIT_LIMIT) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// A press as the keyboard service leaves it. `onPort`: the make code stays on
// the keyboard port until the release; otherwise the port shows a release at
// once, so that the title poll after a menu key never sees it held (in the
// game the title picture's fade-in outlasts a key press).
void Press(u8 key, bool onPort = true) {
    isKeyDown[key].store(1);
    keyboard_push_scancode(onPort ? key : static_cast<u8>(key | 0x80));
    lastScancode.store(key);
}
void Release(u8 key) {
    isKeyDown[key].store(0);
    keyboard_push_scancode(static_cast<u8>(key | 0x80));
    lastScancode.store(static_cast<u8>(key | 0x80));
}

// The typer's press of the step it waited for, and the end of that step
// (the key taken or released): then it waits for the next one, held at once
// when that one's call has been traced already. Under the trace lock, so no
// call is traced in between.
void PressStep(const Step& step, bool onPort) {
    std::lock_guard<std::mutex> lock(traceLog->mutex);
    Press(step.key, onPort);
    typerNext = TYPER_BUSY;
    typerHolds = 0;
}
void FinishStep(std::size_t index) {
    std::lock_guard<std::mutex> lock(traceLog->mutex);
    typerNext = index + 1;
    if (typerSteps && typerNext < typerSteps->size()) {
        const Step& next = (*typerSteps)[typerNext];
        if (*next.after && CountLocked(next.after) >= next.nth) typerHolds = 1;
    }
}

class SessionTyper {
public:
    explicit SessionTyper(std::vector<Step> steps) : steps_(Register(std::move(steps))) {
        thread_ = std::thread([this] {
              for (std::size_t i = 0; i < steps_.size(); ++i) {
                  const Step& s = steps_[i];
                  if (!Eventually([&] { return !running_ || CountCalls(s.after) >= s.nth; })) missed_++;
                  if (!running_) return;
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
                  if (s.title) {
                      PressStep(s, true);
                      // The menu entry clears lastScancode before it waits for the release.
                      if (!Eventually([] { return lastScancode.load() == 0; })) missed_++;
                      Release(s.key);
                      FinishStep(i);
                      continue;
                  }
                  bool taken = false;
                  for (int tries = 0; !taken && tries < 40 && running_; ++tries) {
                      if (tries == 0) PressStep(s, false);
                      else Press(s.key, false);
                      taken = Eventually([&] { return isKeyDown[s.key].load() == 0; }, std::chrono::milliseconds(300));
                      if (!taken) taken = LetGoUnlessTaken(s.key, &running_);
                      Release(s.key);
                      std::this_thread::sleep_for(std::chrono::milliseconds(2));
                  }
                  if (!taken) missed_++;
                  FinishStep(i);
              }
        });
    }
    ~SessionTyper() {
        running_ = false;
        thread_.join();
        std::lock_guard<std::mutex> lock(traceLog->mutex);
        typerSteps = nullptr;
        typerHolds = 0;
    }
    SessionTyper(const SessionTyper&) = delete;
    SessionTyper& operator=(const SessionTyper&) = delete;

    int missed() const { return missed_; }

private:
    // Publishes the steps for RecordCall; those already due count at once.
    std::vector<Step> Register(std::vector<Step> steps) {
        std::lock_guard<std::mutex> lock(traceLog->mutex);
        held_ = std::move(steps);
        typerNext = 0;
        typerHolds = !held_.empty() && *held_[0].after && CountLocked(held_[0].after) >= held_[0].nth ? 1 : 0;
        typerSteps = &held_;
        return held_;
    }

    std::vector<Step> held_;
    const std::vector<Step> steps_;
    std::atomic<bool> running_{true};
    std::atomic<int> missed_{0};
    std::thread thread_;
};

class SessionTest : public FontScreenTest {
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
        ResetSavesGlobals();
        PrepareScreen();
        lastScancode = 0x80;
        keyboard_push_scancode(0x80);  // no key held
        StartAdLib();
        isAdLibPresentPrivate = 0;  // no menu music to load
        ASSERT_TRUE(folder_.Enter("velto-session-"));
        writePath = "";
        traceLog = &log_;
        sessionTrace = RecordCall;
        waitHardTrace = RecordWait;
        startSoundTrace = RecordSound;
    }
    void TearDown() override {
        StopAdLib();
        sessionTrace = nullptr;
        waitHardTrace = nullptr;
        startSoundTrace = nullptr;
        traceLog = nullptr;
        miscData = nullptr;
        ResetSavesGlobals();
        ResetSessionGlobals();
        ResetStatusBarGlobals();
        ResetLevelGlobals();
        ResetPlayerGlobals();
        ResetInputGlobals();
        ResetTimerGlobals();
        folder_.Leave();
        FontScreenTest::TearDown();
    }

    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> lock(log_.mutex);
        return log_.calls;
    }

    TraceLog log_;
    TempWorkingFolder folder_;
};

const char* Name(GameKind kind) {
    switch (kind) {
        case GameKind::Quit: return "Quit";
        case GameKind::NewGame: return "NewGame";
        case GameKind::Restored: return "Restored";
        case GameKind::Playback: return "Playback";
        case GameKind::Recording: return "Recording";
    }
    return "?";
}

TEST_F(SessionTest, IdleTitleShowsTheCreditsAfter600PollsAndPlaysTheDemoAfter1200) {
    std::vector<int> pollsAt;
    static std::vector<int>* pollsSeen;
    pollsSeen = &pollsAt;
    sessionTrace = [](const char* call) {
        RecordCall(call);
        pollsSeen->push_back(traceLog->polls.load());
    };
    InterruptPump pump(8, 0, &typerHolds);
    const GameKind kind = RunTitleAndMenu();
    EXPECT_STREQ(Name(kind), "Playback");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"title picture", "credits picture"}));
    EXPECT_EQ(pollsAt, (std::vector<int>{0, 600}));
    EXPECT_EQ(log_.polls.load(), 1200);
    EXPECT_EQ(isNewGame, 0);
}

TEST_F(SessionTest, AKeyHeldFromBeforeGoesToTheMenuAtOnceAndWaitsForItsRelease) {
    Press(SCANCODE_RIGHT);
    std::thread game([] {
        InterruptPump pump(8, 0, &typerHolds);
        CatchWaitTimeout([] { EXPECT_STREQ(Name(RunTitleAndMenu()), "NewGame"); });
    });
    ASSERT_TRUE(Eventually([] { return lastScancode.load() == 0; })) << "the menu entry waits for the release";
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(log_.polls.load(), 0) << "no idle cycle while a make code is on the port";
    EXPECT_EQ(CountCalls("DrawMainMenu"), 0);
    {
        Release(SCANCODE_RIGHT);
        SessionTyper typer({{"DrawMainMenu", 1, SCANCODE_B, false}});
        game.join();
        EXPECT_EQ(typer.missed(), 0);
    }
    EXPECT_EQ(Calls(), (std::vector<std::string>{"title picture", "DrawMainMenu"}));
}

TEST_F(SessionTest, MenuKeysOpenTheirScreensAndStartTheirGames) {
    const char* T = "title picture";
    const char* M = "DrawMainMenu";
    // The ordering information has a page or more by episode; key F acts
    // only in an episode whose menu has the foreign orders.
    auto keyPerPage = [&](u8 key, const char* screen, size_t pages) {
        std::vector<Step> steps{{M, 1, key, false}};
        for (size_t i = 0; i < pages; ++i) steps.push_back({screen, 1, SCANCODE_SPACE, false});
        steps.push_back({M, 2, SCANCODE_B, false});
        return steps;
    };
    const std::vector<Step> orderingSteps = keyPerPage(SCANCODE_O, "ShowOrderingInformation", orderingPages.size());
    const bool foreignOrders = episode::settings.mainMenu.foreignOrdersKey;
    const std::vector<Step> foreignSteps = keyPerPage(SCANCODE_F, "ShowForeignOrders", foreignOrderPages.size());
    struct Case {
        const char* name;
        std::vector<Step> steps;  // after the first title key
        bool debug;
        const char* kind;
        std::vector<std::string> calls;  // after "title picture", "DrawMainMenu"
    };
    const Case cases[] = {
        {"B", {{M, 1, SCANCODE_B, false}}, false, "NewGame", {}},
        {"Enter", {{M, 1, SCANCODE_ENTER, false}}, false, "NewGame", {}},
        {"Space", {{M, 1, SCANCODE_SPACE, false}}, false, "NewGame", {}},
        {"D", {{M, 1, SCANCODE_D, false}}, false, "Playback", {}},
        {"I, Esc out of the instructions, then B",
         {{M, 1, SCANCODE_I, false}, {"ShowInstructions", 1, SCANCODE_ESC, false}, {M, 2, SCANCODE_B, false}},
         false, "NewGame",
         {"ShowInstructions", T, M}},
        {"O, a key for each of the episode's ordering pages, then B", orderingSteps, false, "NewGame",
         {"ShowOrderingInformation", T, M}},
        {"A, a key for each of the two pages, then B",
         {{M, 1, SCANCODE_A, false},
          {"ShowPublisherBBS", 1, SCANCODE_SPACE, false},
          {"ShowPublisherBBS", 1, SCANCODE_SPACE, false},
          {M, 2, SCANCODE_B, false}},
         false, "NewGame",
         {"ShowPublisherBBS", T, M}},
        {"S, a key for each of the six pages, then D",
         {{M, 1, SCANCODE_S, false},
          {"ShowStory", 1, SCANCODE_SPACE, false},
          {"ShowStory", 1, SCANCODE_SPACE, false},
          {"ShowStory", 1, SCANCODE_SPACE, false},
          {"ShowStory", 1, SCANCODE_SPACE, false},
          {"ShowStory", 1, SCANCODE_SPACE, false},
          {"ShowStory", 1, SCANCODE_SPACE, false},
          {M, 2, SCANCODE_D, false}},
         false, "Playback", {"ShowStory", T, M}},
        {"G, Esc for the redefine menu, then B",
         {{M, 1, SCANCODE_G, false}, {"ShowGameRedefineMenu", 1, SCANCODE_ESC, false}, {M, 2, SCANCODE_B, false}},
         false, "NewGame",
         {"ShowGameRedefineMenu", T, M}},
        {"H, a key for the table, then B",
         {{M, 1, SCANCODE_H, false}, {"ShowHighScoreTable", 1, SCANCODE_SPACE, false}, {M, 2, SCANCODE_B, false}},
         false, "NewGame", {"ShowHighScoreTable", T, M}},
        {"C, whose picture waits for a release, then B",
         {{M, 1, SCANCODE_C, false}, {"credits picture", 1, SCANCODE_B, false}}, false, "NewGame",
         {"credits picture", T, M}},
        {"R then Esc", {{M, 1, SCANCODE_R, false}, {"PromptRestoreGame", 1, SCANCODE_ESC, false}, {M, 2, SCANCODE_B, false}},
         false, "NewGame", {"PromptRestoreGame", T, M}},
        {"R with an empty slot",
         {{M, 1, SCANCODE_R, false},
          {"PromptRestoreGame", 1, 0x06, false},
          {"ShowRestoreGameError", 1, SCANCODE_SPACE, false},
          {M, 2, SCANCODE_B, false}},
         false, "NewGame", {"PromptRestoreGame", "ShowRestoreGameError", T, M}},
        {"Q declined, then B", {{M, 1, SCANCODE_Q, false}, {"PromptQuitConfirm", 1, SCANCODE_N, false}, {M, 2, SCANCODE_B, false}},
         false, "NewGame", {"PromptQuitConfirm", T, M}},
        {"Esc confirmed", {{M, 1, SCANCODE_ESC, false}, {"PromptQuitConfirm", 1, SCANCODE_Y, false}}, false, "Quit",
         {"PromptQuitConfirm"}},
        {"T restarts the title", {{M, 1, SCANCODE_T, false}, {T, 2, SCANCODE_SPACE, true}, {M, 2, SCANCODE_D, false}},
         false, "Playback", {T, M}},
        {"keys above 0x57 and keys without an action: no redraw",
         {{M, 1, 0x58, false}, {M, 1, SCANCODE_X, false}, {M, 1, SCANCODE_F10, false}, {M, 1, SCANCODE_B, false}},
         false, "NewGame", {}},
        foreignOrders ? Case{"F: a key for each foreign-order page, then B", foreignSteps, false, "NewGame",
                             {"ShowForeignOrders", T, M}}
                      : Case{"F without foreign orders: no action, no redraw",
                             {{M, 1, SCANCODE_F, false}, {M, 1, SCANCODE_B, false}}, false, "NewGame", {}},
        {"F9 without developer mode: back to the menu",
         {{M, 1, SCANCODE_F9, false}, {M, 2, SCANCODE_B, false}}, false, "NewGame", {T, M}},
        {"F9 in developer mode", {{M, 1, SCANCODE_F9, false}}, true, "Recording", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard<std::mutex> lock(log_.mutex);
            log_.calls.clear();
        }
        isDebugMode = c.debug ? 1 : 0;
        std::vector<Step> steps{{T, 1, SCANCODE_SPACE, true}};
        steps.insert(steps.end(), c.steps.begin(), c.steps.end());
        GameKind kind;
        {
            InterruptPump pump(8, 0, &typerHolds);
            SessionTyper typer(steps);
            kind = RunTitleAndMenu();
        }
        EXPECT_STREQ(Name(kind), c.kind);
        std::vector<std::string> expected{T, M};
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(Calls(), expected);
        for (auto& key : isKeyDown) key.store(0);
    }
}

TEST_F(SessionTest, RestoreLoadsTheSlotForTheGame) {
    levelNum = 9;
    playerHealth = 4;
    playerHealthCells = 3;
    ASSERT_TRUE(SaveGameState('4'));
    levelNum = 0;
    GameKind kind;
    {
        InterruptPump pump(8, 0, &typerHolds);
        SessionTyper typer({{"title picture", 1, SCANCODE_ENTER, true},
                            {"DrawMainMenu", 1, SCANCODE_R, false},
                            {"PromptRestoreGame", 1, 0x05, false}});
        kind = RunTitleAndMenu();
    }
    EXPECT_STREQ(Name(kind), "Restored");
    EXPECT_EQ(levelNum, 9);
}

TEST_F(SessionTest, TitleQuitQuestionDeclinedRestartsTheTitleConfirmedQuits) {
    GameKind kind;
    {
        InterruptPump pump(8, 0, &typerHolds);
        SessionTyper typer({{"title picture", 1, SCANCODE_Q, true},
                            {"PromptQuitConfirm", 1, SCANCODE_N, false},
                            {"title picture", 2, SCANCODE_ESC, true},
                            {"PromptQuitConfirm", 2, SCANCODE_Y, false}});
        kind = RunTitleAndMenu();
    }
    // The answer and the trace tell whether every key was taken; the typer's
    // own count can run short on a loaded machine after the game has returned.
    EXPECT_STREQ(Name(kind), "Quit");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"title picture", "PromptQuitConfirm", "title picture",
                                                 "PromptQuitConfirm"}));
}

// The main menu's own grid is each episode's (tests/game1, tests/game3).
TEST_F(SessionTest, QuitQuestionOnTheScreen) {
    InterruptPump pump(8, 0, &typerHolds);
    struct Case {
        u8 key;
        u8 answer;
    };
    for (const Case& c : {Case{SCANCODE_Y, 1}, Case{SCANCODE_N, 0}, Case{SCANCODE_ESC, 0}, Case{SCANCODE_ENTER, 0}}) {
        SessionTyper typer({{"", 0, c.key, false}});
        EXPECT_EQ(PromptQuitConfirm(), c.answer) << int(c.key);
        const std::vector<std::string> box = Screen();
        EXPECT_EQ(box[12].substr(12, 16), "Are you sure you");
        EXPECT_EQ(box[13].substr(13, 13), "want to quit?");
    }
}

TEST_F(SessionTest, InGameKeysFlipDeveloperModeAndOpenTheHelpMenuSave) {
    InterruptPump pump(8, 0, &typerHolds);
    for (u8 key : DEV_MODE_KEYS) isKeyDown[key] = 1;
    EXPECT_EQ(ProcessInGameKeys(), 0);
    EXPECT_EQ(isDebugMode.load(), 1);
    EXPECT_EQ(ProcessInGameKeys(), 0);
    EXPECT_EQ(isDebugMode.load(), 0) << "held on, it flips every frame";
    {
        std::lock_guard<std::mutex> lock(log_.mutex);
        EXPECT_EQ(log_.sounds, (std::vector<std::string>{"sound 41", "wait 90", "sound 41", "wait 90"}));
    }
    for (u8 key : DEV_MODE_KEYS) isKeyDown[key] = 0;
    isKeyDown[SCANCODE_D] = 1;  // one key of the three alone does nothing
    EXPECT_EQ(ProcessInGameKeys(), 0);
    EXPECT_EQ(isDebugMode.load(), 0);
    isKeyDown[SCANCODE_D] = 0;

    // F1, S, Esc: the help menu opens the save dialog, which Esc closes.
    isKeyDown[SCANCODE_F1] = 1;
    lastScancode = SCANCODE_F1;
    {
        SessionTyper typer({{"", 0, SCANCODE_X, false}, {"", 0, SCANCODE_S, false}, {"", 0, SCANCODE_ESC, false}});
        TestThread release([](const std::atomic<bool>&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            isKeyDown[SCANCODE_F1] = 0;
        });
        EXPECT_EQ(ProcessInGameKeys(), 0);
        release.Stop();
        EXPECT_EQ(typer.missed(), 0);
    }
    const std::vector<std::string> screen = Screen();
    EXPECT_EQ(screen[3].substr(16, 9), "HELP MENU");
    EXPECT_EQ(screen[9].substr(14, 12), "Save a game.") << "the save dialog over the help menu";
}

// ---- Between levels -----------------------------------------------------------------

TEST_F(SessionTest, ScreensBetweenLevels) {
    struct Case {
        u16 level, stars;
        u8 demo;
        std::vector<std::string> calls, sounds;
    };
    const std::vector<std::string> section = {"Section Completed!", "ShowStarBonus"};
    const std::vector<std::string> bonus = {"Bonus Level Completed!!", "ShowStarBonus"};
    const Case cases[] = {
        {0, 5, 0, {}, {}},
        {1, 0, 0, section, {}},
        {1, 24, 0, section, {}},
        {1, 25, 0, {"Section Completed!", "ShowStarBonus", "bonus picture"}, {"sound 45", "wait 150"}},
        {1, 50, 0, {"Section Completed!", "ShowStarBonus", "bonus picture"}, {"sound 45", "wait 150"}},
        {2, 0, 0, bonus, {}},
        {3, 0, 0, bonus, {}},
        {28, 40, 0, {}, {}},
        {1, 30, 2, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " stars " << c.stars << " demo " << int(c.demo));
        {
            std::lock_guard<std::mutex> lock(log_.mutex);
            log_.calls.clear();
            log_.sounds.clear();
        }
        gameStars = 0;  // the tally itself is the status bar's
        // Space for each box this case shows, and only for those: a step
        // waiting for a box that never comes would hold the next box's key.
        std::vector<Step> steps;
        for (const std::string& call : c.calls) {
            if (call == section[0]) steps.push_back({"Section Completed!", 1, SCANCODE_SPACE, false});
            if (call == bonus[0]) steps.push_back({"Bonus Level Completed!!", 1, SCANCODE_SPACE, false});
        }
        InterruptPump pump(8, 0, &typerHolds);
        SessionTyper typer(std::move(steps));
        ShowLevelEndScreens(c.level, c.stars, c.demo);
        EXPECT_EQ(typer.missed(), 0);
        EXPECT_EQ(Calls(), c.calls);
        std::lock_guard<std::mutex> lock(log_.mutex);
        EXPECT_EQ(log_.sounds, c.sounds);
    }
}

// ---- Starting a game ---------------------------------------------------------------

void SkipIntro(u16) {}

// StartGame on empty generated maps (no map files: each level is an empty
// 64-wide one), with the buffers the level start fills.
class StartGameTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ResetLevelLoadGlobals();
        map_.assign(MAP_CELL_COUNT, 0);
        misc_.assign(MISC_DATA_SIZE, 0);
        masked_.assign(MASKED_TILE_DATA_SIZE, 0);
        mapData = map_.data();
        miscData = misc_.data();
        maskedTileData = masked_.data();
        showLevelIntroTrace = SkipIntro;
    }
    void TearDown() override {
        showLevelIntroTrace = nullptr;
        mapData = nullptr;
        maskedTileData = nullptr;
        tileAttributeData = nullptr;
        demoState = DEMO_STATE_NONE;
        isNewGame = 0;
        ResetLevelLoadGlobals();
        SessionTest::TearDown();
    }
    std::vector<u16> map_;
    std::vector<u8> misc_, masked_;
};

// A new game, a playback and a recording start map 0 with the episode's
// start values (a new game also with sound 48 and the pounce hint to come);
// a restored game keeps what was loaded and starts its own map; a playback
// reads the recorded commands; quit starts nothing and leaves all as it was.
TEST_F(StartGameTest, EachKindOfGameStartsItsLevel) {
    {
        FILE* fp = std::fopen(DEMO_FILE_NAME, "wb");
        ASSERT_NE(fp, nullptr);
        std::fwrite("\x03\x00\x02\x12\x40", 1, 5, fp);
        std::fclose(fp);
    }
    struct Case {
        const char* name;
        GameKind kind;
        u8 demo;
        u16 level, health, pounceHint, demoLength;
        u32 score;
        bool newGameSound;
        u16 inGame = 1;
    };
    const Case cases[] = {
        {"new game", GameKind::NewGame, DEMO_STATE_NONE, 0, 4, 0, 0, 0, true},
        {"playback", GameKind::Playback, DEMO_STATE_PLAY, 0, 4, 2, 3, 0, false},
        {"recording", GameKind::Recording, DEMO_STATE_RECORD, 0, 4, 2, 0, 0, false},
        {"restored", GameKind::Restored, DEMO_STATE_NONE, 9, 2, 2, 40, 500, false},
        {"quit", GameKind::Quit, 7, 9, 2, 2, 40, 500, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard<std::mutex> lock(log_.mutex);
            log_.sounds.clear();
        }
        levelNum = 9;  // as a restore leaves them
        playerHealth = 2;
        gameScore = 500;
        pounceHintState = 2;
        demoDataLength = 40;
        demoState = 7;  // no state of its own: each kind sets its own
        isInGame = 0;
        {
            InterruptPump pump(8, 0);
            StartGame(c.kind);
        }
        EXPECT_EQ(demoState, c.demo);
        EXPECT_EQ(levelNum, c.level);
        EXPECT_EQ(playerHealth, c.health);
        EXPECT_EQ(gameScore, c.score);
        EXPECT_EQ(pounceHintState, c.pounceHint);
        EXPECT_EQ(demoDataLength, c.demoLength);
        EXPECT_EQ(isInGame, c.inGame);
        EXPECT_EQ(isNewGame, 0) << "the first level's start ends it";
        if (c.kind == GameKind::Playback) {
            EXPECT_EQ(miscData[0], 0x02);
            EXPECT_EQ(miscData[2], 0x40);
        }
        std::lock_guard<std::mutex> lock(log_.mutex);
        const int newGameSounds = static_cast<int>(std::count(log_.sounds.begin(), log_.sounds.end(), "sound 48"));
        EXPECT_EQ(newGameSounds, c.newGameSound ? 1 : 0);
    }
}

// ---- The end of a game -------------------------------------------------------------

TEST_F(SessionTest, RecordingWritesItsFileAndSkipsTheHighScores) {
    static u8 misc[6000];
    miscData = misc;
    misc[0] = DEMO_BIT_EAST;
    misc[1] = DEMO_BIT_EAST | DEMO_BIT_JUMP;
    misc[2] = DEMO_BIT_LEVEL_END;
    demoDataLength = 3;
    demoState = DEMO_STATE_RECORD;
    isInGame = 1;
    EndGame();
    EXPECT_EQ(isInGame, 0);
    EXPECT_TRUE(Calls() == std::vector<std::string>{"SaveDemoData"});
    std::string bytes;
    {
        FILE* fp = std::fopen(DEMO_FILE_NAME, "rb");
        ASSERT_NE(fp, nullptr);
        int ch;
        while ((ch = std::fgetc(fp)) != EOF) bytes += static_cast<char>(ch);
        std::fclose(fp);
    }
    EXPECT_EQ(bytes, std::string("\x03\x00\x02\x12\x40", 5));
    for (const auto& entry : fs::directory_iterator(".")) {
        EXPECT_EQ(entry.path().filename().string().find(".velto-tmp~"), std::string::npos) << entry.path();
    }

    std::lock_guard<std::mutex> lock(log_.mutex);
    log_.calls.clear();
    demoState = DEMO_STATE_PLAY;
    isInGame = 1;
    fs::remove(DEMO_FILE_NAME);
    EndGame();
    EXPECT_TRUE(log_.calls.empty());
    EXPECT_FALSE(fs::exists(DEMO_FILE_NAME)) << "a playback writes nothing";
}

TEST_F(SessionTest, EpisodeStartValues) {
    playerHealth = 1;
    playerHealthCells = 5;
    playerBombs = 7;
    gameScore = 100;
    gameStars = 9;
    levelNum = 12;
    demoDataPos = 4;
    demoDataLength = 40;
    usedCheatCode = 1;
    sawBombHint = 1;
    sawHealthHint = 1;
    pounceHintState = 2;
    InitializeEpisode();
    EXPECT_EQ((std::vector<u32>{playerHealth, playerHealthCells, playerBombs, gameScore, gameStars, levelNum,
                                demoDataPos, demoDataLength, usedCheatCode, sawBombHint, sawHealthHint}),
              (std::vector<u32>{4, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(pounceHintState, 2) << "only a new game from the menu clears the pounce hint";
}

}  // namespace

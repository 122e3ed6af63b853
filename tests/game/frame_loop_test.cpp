// The frame loop on small kit maps: the order of a frame's steps, the actor
// pass, the gravity of weighted actors, the dizziness, the two death
// sequences with their level restarts, and the player's drawing after a hit.
#include "game/session/frame_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/group_files.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/scancodes.h"
#include "game/engine/status_bar.h"
#include "game/engine/timer.h"
#include "game/episode/episode.h"
#include "game/frontend/hints.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "game/gameplay/world_objects.h"
#include "game/session/level_load.h"
#include "game/session/saves.h"
#include "game/session/session.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"
#include "tests/game/key_typer.h"
#include "tests/support/ega_decode.h"
#include "tests/support/gameplay/gameplay_kit.h"
#include "tests/support/interrupt_pump.h"
#include "tests/support/wait_watch.h"
#include "tests/support/temp_folder.h"
#include "tools/mkepisode/formats.h"
#include "tools/mkepisode/group_writer.h"

namespace {

constexpr u16 MAP_WIDTH = 64;
constexpr u16 FLOOR_ROW = 20;
// A cell value is the tile number times 8, so 80 is tile 10; the platform cells further down are
// numbered the same way.
constexpr u16 FLOOR_CELL = 80;  // solid tile 10
// Row 19 is the one directly above the floor, so a placed player stands at once and no fall
// disturbs the rows the tests expect.
constexpr u16 START_X = 10, START_Y = 19;
constexpr u16 SPRITE_PLAIN = 30;  // an actor sprite outside the explodable set
constexpr u16 SPRITE_EXPLOSION = 26;

// One log of the frame's steps and of what they draw, sound and wait.
std::vector<std::string>* frameLog = nullptr;
// The draw and sound hooks found in place when SetUp runs. LogSprite and LogSound pass each call
// on to them, so kit.DrawsOf and kit.sounds keep working beside the frame log.
void (*kitDrawTrace)(u16, u16, u16, u16, u16) = nullptr;
void (*kitSoundTrace)(u16) = nullptr;

// Does nothing while frameLog is null, so a hook that is still installed after TearDown writes
// nowhere.
void Log(const std::string& line) {
    if (frameLog != nullptr) frameLog->push_back(line);
}
void LogStep(u16 step) { Log("step " + std::to_string(step)); }
void LogPlayer(u16 frame, u16 x, u16 y, u16 mode) {
    Log("player " + std::to_string(frame) + " " + std::to_string(x) + "," + std::to_string(y) + " mode " +
        std::to_string(mode));
}
void LogSprite(u16 sprite, u16 frame, u16 x, u16 y, u16 mode) {
    kitDrawTrace(sprite, frame, x, y, mode);
    Log("sprite " + std::to_string(sprite) + " " + std::to_string(frame) + " " + std::to_string(x) + "," +
        std::to_string(y) + " mode " + std::to_string(mode));
}
void LogSound(u16 n) {
    kitSoundTrace(n);
    Log("sound " + std::to_string(n));
}
void LogWait(u16 ticks) { Log("wait " + std::to_string(ticks)); }
void LogSave(char slot) { Log(std::string("save ") + slot); }

u8 inputAnswer = 0;
// Stands in for the input step through frameInputSeam and ignores its argument. Answer 0 lets the
// frame run whole, 1 ends the game, and 2 says a level was started and drops the rest of the
// frame.
u8 AnswerInput(u8) { return inputAnswer; }

// The handler for interrupt 8. The count is raised atomically because ticks can be delivered from
// another thread.
void CountTick() { gameTickCount.fetch_add(1); }

// Actor ticks of the tests.
std::vector<u16>* ticked = nullptr;
// Has no null check, unlike Log, so actors carrying this tick may run only between SetUp and
// TearDown.
void LogTick(u16 index) { ticked->push_back(index); }
// The mode is set from inside the tick, and the actor pass must use it for this actor's own draw.
void WhiteTick(u16 index) {
    LogTick(index);
    nextDrawMode = DRAW_MODE_WHITE;
}
// Copies the running actor into the first free slot. The copy gets LogTick in place of this
// function; otherwise each copy would append another in the same pass until the actor table was
// full.
void AppendingTick(u16 index) {
    LogTick(index);
    if (numActors < MAX_ACTORS) {
        Actor& b = actors[numActors];
        b = actors[index];
        b.tick = LogTick;
        b.x = static_cast<u16>(b.x + 4);
        ++numActors;
    }
}

// Searching backwards from position 0 can match only at the start of the line, so this keeps the
// lines that begin with the prefix, in their order. A short prefix such as "sound" takes in every
// sound number.
std::vector<std::string> Filter(const std::vector<std::string>& log, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& line : log)
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

// Each test gets a 64-wide map with one floor row, a standing player, and hooks that write steps,
// draws, sounds, waits and saves into one log, so their order relative to each other can be
// checked.
class FrameLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::string> rows(FLOOR_ROW + 1, "");
        rows[FLOOR_ROW] = std::string(MAP_WIDTH, '#');
        kit.Map(rows, {{'#', FLOOR_CELL, TILE_BLOCK_SOUTH}}, MAP_WIDTH);
        // The 48 frames run from 0 to 47; the death sequence draws the last two, 46 and 47.
        for (u16 f = 0; f < 48; ++f) kit.PlayerFrame(f, 5, 3);
        kit.ActorSprite(SPRITE_PLAIN, 1, 1, 3);
        kit.ActorSprite(SPRITE_EXPLOSION, 2, 2, 8);
        for (u16 s : {18, 23, 57, 95, 125, 184, 222, 246, 266}) kit.ActorSprite(s, 1, 1, 8);
        kit.InstallSprites();
        kit.PlacePlayer(START_X, START_Y);
        // These must be read before the hooks are replaced below. Read afterwards, kitDrawTrace
        // would be LogSprite itself and its first call would never return.
        kitDrawTrace = drawSpriteTrace;
        kitSoundTrace = startSoundTrace;
        frameLog = &log_;
        ticked = &ticked_;
        frameStepTrace = LogStep;
        drawPlayerTrace = LogPlayer;
        drawSpriteTrace = LogSprite;
        startSoundTrace = LogSound;
        waitHardTrace = LogWait;
        saveGameStateTrace = LogSave;
        inputAnswer = 0;
        setvect(8, CountTick);
    }
    void TearDown() override {
        // The handler goes first, then the pointers to log_ and ticked_, which are members and die
        // with the fixture while the hooks and globals outlive it.
        setvect(8, nullptr);
        frameLog = nullptr;
        ticked = nullptr;
        if (entered_) folder_.Leave();
        ResetLevelLoadGlobals();
        ResetSavesGlobals();
        ResetSessionGlobals();
        ResetGroupFilesGlobals();
        // The kit resets the frame loop, the traces and the gameplay modules.
    }

    // A level 0 file like the kit map (the player starts on the floor), so
    // a restart has something to load.
    void WriteLevelZero() {
        // A failed ASSERT here returns from this helper only, and the test goes on. entered_ is
        // set directly after the folder is entered, so TearDown leaves it even when a later step
        // fails.
        ASSERT_TRUE(folder_.Enter("velto-frame-"));
        entered_ = true;
        mkepisode::LevelMap map;
        map.width = MAP_WIDTH;
        map.objects = {{OBJECT_PLAYER_START, START_X, START_Y}};
        // The same floor as the kit map, so the player stands at the start place after a restart
        // just as before it.
        for (int x = 0; x < MAP_WIDTH; ++x) map.Cell(x, FLOOR_ROW) = FLOOR_CELL;
        ASSERT_TRUE(mkepisode::WriteFile(episode::settings.mapNames[0], mkepisode::EncodeMap(map)));
        levelNum = 0;
    }

    // A fresh actor in the next slot, ticked by LogTick.
    Actor& Add(u16 sprite, u16 x, u16 y, u16 frame = 0) {
        // There is no check against MAX_ACTORS, so callers must leave a free slot.
        Actor& a = actors[numActors++];
        // Tests empty the table by setting numActors to 0, which leaves old data in the slots; the
        // slot is cleared here so nothing carries over from an earlier case.
        a = Actor{};
        a.sprite = sprite;
        a.frame = frame;
        a.x = x;
        a.y = y;
        a.tick = LogTick;
        return a;
    }

    // Empties the kit's traces along with the fixture's logs, so that counts from either cover
    // only what runs after this call.
    void ClearLogs() {
        log_.clear();
        ticked_.clear();
        kit.ClearTraces();
    }

    GameplayKit kit;
    std::vector<std::string> log_;
    std::vector<u16> ticked_;
    TempWorkingFolder folder_;
    bool entered_ = false;
};

// ---- The order of a frame ---------------------------------------------------------

TEST_F(FrameLoopTest, StepsRunInOrderAndTheInputCanEndOrSkipTheFrame) {
    struct Case {
        u8 input;
        FrameEnd end;
        u16 lastStep;
        bool flips;
    };
    const Case cases[] = {
        {0, FrameEnd::Next, 24, true},
        {1, FrameEnd::Quit, 4, false},  // the game ends now
        {2, FrameEnd::Next, 4, false},  // a level was (re)started: nothing else of the frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // The first case plays a whole frame, so the player is placed anew and no case starts from
        // what the one before it left.
        kit.PlacePlayer(START_X, START_Y);
        ClearLogs();
        frameInputSeam = AnswerInput;
        inputAnswer = c.input;
        const u16 page = activePage;
        EXPECT_EQ(StepFrame(), c.end);
        std::vector<std::string> steps;
        // The trace numbers the steps from 2. A whole frame therefore logs 23 lines, 2 to 24, and
        // a frame ended by its input logs three: 2, 3 and 4.
        for (u16 s = 2; s <= c.lastStep; ++s) steps.push_back("step " + std::to_string(s));
        EXPECT_EQ(Filter(log_, "step"), steps);
        EXPECT_EQ(activePage != page, c.flips);
        EXPECT_EQ(movecount, c.input == 0 ? 1 : 0) << "the player moves only in a whole frame";
    }
}

TEST_F(FrameLoopTest, EachStepDrawsInItsPlace) {
    Add(SPRITE_PLAIN, 20, 15);
    // The demo state is what brings sprite 266 into the expected log, between steps 21 and 22.
    demoState = DEMO_STATE_PLAY;
    frameInputSeam = AnswerInput;
    ClearLogs();
    StepFrame();
    const std::vector<std::string> expected = {
        "step 2", "step 3", "step 4", "step 5", "step 6", "step 7", "step 8", "step 9", "step 10",
        "player " + std::to_string(PLAYER_BASE_EAST + PLAYER_FRAME_STAND) + " 10,19 mode 0", "step 11",
        "step 12", "sprite 30 0 20,15 mode 0", "step 13", "step 14", "step 15", "step 16", "step 17",
        "step 18", "step 19", "step 20", "step 21", "sprite 266 0 18,4 mode 6", "step 22", "step 23",
        "step 24"};
    // The whole log is compared, not a filtered part, so a stray sound, wait or extra draw fails
    // as well as a wrong order.
    EXPECT_EQ(log_, expected);
}

// The platforms move before the map is drawn: the page a frame draws and
// shows has the platform's cells where it moved in that frame.
TEST_F(FrameLoopTest, APlatformShowsWhereItMovedOnThePageOfTheSameFrame) {
    // The five tiles lie 8 apart in cell values: 1978 * 8 = 15824 for the first and 15856 for the
    // last.
    constexpr u16 PLATFORM_FIRST_CELL = 15824;  // tiles 1978-1982, west to east
    // Paints each platform tile in one flat colour, 9 to 13 from west to east, so that a swapped
    // or shifted tile shows. Colour 9 is binary 1001, so the first tile gets 0xFF in planes 0 and
    // 3 and 0x00 in planes 1 and 2.
    for (u16 p = 0; p < 4; ++p) {
        // Selects the single plane the writes below go to: the low byte is the sequencer's map
        // mask index, 2, and the high byte is the mask. Plane 2 gives 0x0402.
        outport(0x3C4, static_cast<u16>(((1u << p) << 8) | 0x02));
        for (u16 k = 0; k < 5; ++k)
            for (u16 row = 0; row < 8; ++row)
                dos_vram_write(static_cast<u16>(VRAM_SOLID_TILES + PLATFORM_FIRST_CELL + 8 * k + row),
                               ((9 + k) >> p) & 1 ? 0xFF : 0x00);
    }
    SetMapTile(24, 20, 10);  // an east marker under the centre
    ASSERT_TRUE(AddPlatform(20, 10));
    SavePlatformCells();
    frameInputSeam = AnswerInput;
    ClearLogs();
    ASSERT_EQ(StepFrame(), FrameEnd::Next);
    // x is the platform's centre column, so its five cells now cover columns 19 to 23 where they
    // covered 18 to 22 before.
    ASSERT_EQ(platforms[0].x, 21);
    const int page = activePage;  // the page this frame drew, now shown
    // Turns a map cell into a page cell. The 1 is added because the play window begins one cell in
    // from the page's left and top edges.
    auto cellAt = [&](u16 x, u16 y) {
        return ega_page_cell(page, x - scrollX + 1, y - scrollY + 1);
    };
    for (u16 k = 0; k < 5; ++k)
        EXPECT_EQ(cellAt(static_cast<u16>(19 + k), 10), ega_store_cell(VRAM_SOLID_TILES + PLATFORM_FIRST_CELL + 8 * k))
            << "column " << 19 + k;
    // Column 30 of the same row was never under the platform, so it serves as the sample of the
    // backdrop. The check after it rules out that both cells merely hold the platform's first
    // tile.
    EXPECT_EQ(cellAt(18, 10), cellAt(30, 10)) << "the column it left shows the backdrop";
    EXPECT_NE(cellAt(18, 10), ega_store_cell(VRAM_SOLID_TILES + PLATFORM_FIRST_CELL));
}

// Each frame starts once 13 ticks have passed since the last one began.
TEST_F(FrameLoopTest, FramesAreThirteenTicksApart) {
    // Both are static because the handler and the input seam are lambdas without captures and can
    // reach nothing local. The counter is atomic since the clock thread raises it while the loop's
    // thread reads it.
    static std::atomic<int> delivered{0};
    static std::vector<int>* frameStarts = nullptr;
    std::vector<int> starts;
    frameStarts = &starts;
    // A static keeps its value when the test is repeated in one process, so the count is put back
    // to 0.
    delivered = 0;
    // Replaces the fixture's handler for this test. It must still raise gameTickCount, or the loop
    // would wait for ticks that never count.
    setvect(8, [] {
        delivered.fetch_add(1);
        gameTickCount.fetch_add(1);
    });
    // Notes how many ticks had been delivered when a frame reached its input step.
    frameInputSeam = [](u8) -> u8 {
        frameStarts->push_back(delivered.load());
        return frameStarts->size() < 3 ? 0 : 1;  // the third frame ends the game
    };
    // Ticks come one at a time, each once the loop is waiting for it.
    TestThread clock([](const std::atomic<bool>& running) {
        while (running.load()) {
            // running is read again after the wait because Stop may have come meanwhile, and no
            // tick should follow it.
            if (interrupts_wait_for_halt(5) && running.load()) interrupt_deliver(8);
        }
    });
    RunFrameLoop();
    clock.Stop();
    frameStarts = nullptr;
    // The first frame waits its 13 ticks too, counted from 0, so the starts fall at 13, 26 and 39.
    EXPECT_EQ(starts, (std::vector<int>{13, 26, 39}));
}

TEST_F(FrameLoopTest, EscQuitsThroughTheInGameKeysWhenConfirmed) {
    // Keeps interrupt 8 coming while the prompt waits for its answer. frameInputSeam is not set in
    // this test, so the keys take the loop's own route.
    InterruptPump pump(8, 0);
    for (auto [key, answer, end] : {std::tuple{SCANCODE_ESC, SCANCODE_N, FrameEnd::Next},
                                    std::tuple{SCANCODE_Q, SCANCODE_Y, FrameEnd::Quit},
                                    std::tuple{SCANCODE_ESC, SCANCODE_Y, FrameEnd::Quit}}) {
        SCOPED_TRACE(testing::Message() << int(key) << " answered " << int(answer));
        isKeyDown[key] = 1;
        lastScancode = key;
        {
            // The typer lives only for this one frame, so its answer cannot reach the next case.
            KeyTyper typer({answer});
            EXPECT_EQ(StepFrame(), end);
        }
        // The key is let go by hand; still held, it would bring up the prompt again in the next
        // frame.
        isKeyDown[key] = 0;
    }
    // With no key held the frame runs through without a question.
    EXPECT_EQ(StepFrame(), FrameEnd::Next);
}

TEST_F(FrameLoopTest, PounceHintShowsOnceAfterTheFlipAndTheEndingEndsTheGame) {
    static int pounceHints;
    pounceHints = 0;
    showPounceHintTrace = [] { ++pounceHints; };
    // State 1 asks for the hint. Showing it moves the state to 2, so the second frame leaves the
    // count at 1.
    pounceHintState = 1;
    EXPECT_EQ(StepFrame(), FrameEnd::Next);
    EXPECT_EQ(pounceHintState, 2);
    EXPECT_EQ(StepFrame(), FrameEnd::Next);
    EXPECT_EQ(pounceHints, 1);
    winGame = 1;
    {
        // The ending's six pages, its two boxes, the congratulations and the
        // ordering information each wait for a key.
        InterruptPump pump(8, 0);
        // Ten key presses: 6 pages, 2 boxes, 1 for the congratulations and 1 for the ordering
        // information.
        KeyTyper typer(std::vector<u8>(10, SCANCODE_SPACE));
        EXPECT_EQ(StepFrame(), FrameEnd::Quit);
    }
}

TEST_F(FrameLoopTest, WonLevelStartsTheNextMapAndTheLastRepeats) {
    ASSERT_TRUE(folder_.Enter("velto-frame-"));
    entered_ = true;
    for (u16 level : {13, 16, 28, 29}) {
        mkepisode::LevelMap map;
        map.width = 32;
        // The start column is the level number itself, so playerX later tells which map was really
        // loaded, independently of levelNum.
        map.objects = {{OBJECT_PLAYER_START, static_cast<u16>(level), 5}};
        ASSERT_TRUE(mkepisode::WriteFile(episode::settings.mapNames[level], mkepisode::EncodeMap(map)));
    }
    demoState = DEMO_STATE_PLAY;  // no level intro, no screens between levels: the demo's route
    frameInputSeam = AnswerInput;
    InterruptPump pump(8, 0);
    // From level 0 the next map is 13, while 16, 28 and 29 lead back to themselves. Only these
    // four maps exist in the folder.
    for (auto [from, to] : {std::pair<u16, u16>{0, 13}, {16, 16}, {28, 28}, {29, 29}}) {
        SCOPED_TRACE(from);
        levelNum = from;
        winLevel = 1;
        // The frame has to clear this flag itself; left set, the next frame would win the level
        // again.
        ClearLogs();
        EXPECT_EQ(StepFrame(), FrameEnd::Next);
        EXPECT_EQ(winLevel, 0);
        EXPECT_EQ(levelNum, to);
        EXPECT_EQ(playerX, to) << "the player stands at the new map's start";
        EXPECT_EQ(Filter(log_, "sound 11").size(), 1u);
        EXPECT_EQ(Filter(log_, "save"), std::vector<std::string>{"save T"});
    }
}

// ---- The actor pass -----------------------------------------------------------------

TEST_F(FrameLoopTest, ActorPassTicksDrawsAndKillsByTheRules) {
    struct Case {
        const char* name;
        std::function<void(Actor&)> setup;
        bool ticks;
        int drawnMode;  // -1: not drawn
        bool dead;
    };
    // The first row that counts as below the map. At 64 wide the map has 512 rows and maxScrollY
    // is 512 - 19 = 493, so this is 515 and an actor on row 514 still lives.
    const u16 below = static_cast<u16>(maxScrollY + 22);
    // Each setup changes an actor standing in view at 5,15. In the gravity case it starts on row
    // 9, one above the window, and fallTime 1 drops it to row 10, so it is drawn only if gravity
    // comes before the visibility check.
    const Case cases[] = {
        {"dead", [](Actor& a) { a.dead = 1; }, false, -1, true},
        {"below the map, before its tick", [&](Actor& a) { a.y = below; a.forceActive = 1; }, false, -1, true},
        {"on the lowest row that lives",
         [&](Actor& a) { a.y = static_cast<u16>(below - 1); a.forceActive = 1; }, true, -1, false},
        {"off screen", [](Actor& a) { a.x = 50; }, false, -1, false},
        {"off screen, forced active", [](Actor& a) { a.x = 50; a.forceActive = 1; }, true, -1, false},
        {"seen with stayActive", [](Actor& a) { a.stayActive = 1; }, true, DRAW_MODE_NORMAL, false},
        {"unseen with stayActive", [](Actor& a) { a.x = 50; a.stayActive = 1; }, false, -1, false},
        {"gravity brings it into view",
         [](Actor& a) { a.y = 9; a.weighted = 1; a.forceActive = 1; a.fallTime = 1; }, true, DRAW_MODE_NORMAL,
         false},
        {"its tick chooses the mode", [](Actor& a) { a.tick = WhiteTick; }, true, DRAW_MODE_WHITE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        numActors = 0;
        scrollY = 10;  // the play window shows rows 10-27
        Actor& a = Add(SPRITE_PLAIN, 5, 15);
        a.hurtCooldown = 3;
        // Runs after the common values are set, so a case can override any of them, the tick
        // included.
        c.setup(a);
        ClearLogs();
        ProcessActors();
        EXPECT_EQ(ticked_.size(), c.ticks ? 1u : 0u);
        auto draws = kit.DrawsOf(SPRITE_PLAIN);
        if (c.drawnMode < 0) {
            EXPECT_TRUE(draws.empty());
        } else {
            ASSERT_EQ(draws.size(), 1u);
            EXPECT_EQ(draws[0].mode, c.drawnMode);
        }
        EXPECT_EQ(a.dead != 0, c.dead);
        // Being seen once turns stayActive into forceActive, which keeps the actor ticking after
        // it leaves the view; the unseen one below must not gain it.
        if (std::string(c.name) == "seen with stayActive") {
            EXPECT_EQ(a.forceActive, 1);
        }
        if (std::string(c.name) == "unseen with stayActive") {
            EXPECT_EQ(a.forceActive, 0);
        }
        if (c.ticks) {
            EXPECT_EQ(a.hurtCooldown, 2) << "counted down before the tick";
        }
    }
}

TEST_F(FrameLoopTest, ExplosionsDestroyExplodableActorsButSpareTheWithdrawnSpike) {
    struct Case {
        u16 sprite, frame;
        bool destroyed;
    };
    // Sprite 18 is destroyed in frames 0 and 1 and spared in frame 2. The plain sprite stands in
    // the same blast and survives because its kind is not explodable.
    const Case cases[] = {{18, 0, true}, {18, 1, true}, {18, 2, false}, {SPRITE_PLAIN, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sprite << "/" << c.frame);
        numActors = 0;
        // Shards from the case before would otherwise satisfy or spoil the check on shards[0].
        ClearEffectPools();
        gameScore = 0;
        Add(c.sprite, 5, 15, c.frame);
        // The blast is put on the actor's own cell, so only sprite and frame decide the outcome.
        explosions[0] = {1, 5, 15};
        ClearLogs();
        ProcessActors();
        EXPECT_EQ(actors[0].dead != 0, c.destroyed);
        // A destroyed actor is not drawn in that pass any more; a shard with the same sprite and
        // frame takes its place.
        EXPECT_EQ(kit.DrawsOf(c.sprite).size(), c.destroyed ? 0u : 1u);
        EXPECT_EQ(shards[0].age != 0, c.destroyed);
        if (c.destroyed) {
            EXPECT_EQ(shards[0].sprite, c.sprite);
            EXPECT_EQ(shards[0].frame, c.frame);
            EXPECT_EQ(gameScore, 250u);
        } else {
            EXPECT_EQ(gameScore, 0u);
        }
    }
    // Away from the blast the spike is left alone.
    numActors = 0;
    ClearEffectPools();
    Add(18, 30, 15);
    explosions[0] = {1, 5, 15};
    ProcessActors();
    EXPECT_EQ(actors[0].dead, 0);
}

TEST_F(FrameLoopTest, ExplodedHintGlobeAndEyePlantsLeaveTheirActors) {
    // The hint globe leaves its score at its place, ticked in the same pass.
    Add(125, 5, 15);
    explosions[0] = {1, 5, 15};
    ProcessActors();
    // Fatal on purpose, since the lines below read slot 1.
    ASSERT_EQ(numActors, 2);
    EXPECT_EQ(actors[1].sprite, 184);
    EXPECT_EQ(actors[1].x, 5);
    EXPECT_EQ(actors[1].y, 14);  // its own tick, in the same pass, lifted it a row

    // Eye plants: each one bursts and drops its spawner; the last one also
    // puts the bonus bubble above the player.
    for (u16 left : {2, 1}) {
        SCOPED_TRACE(left);
        numActors = 0;
        ClearEffectPools();
        // With 2 left the count drops to 1 and no bonus comes; with 1 left it reaches 0 and the
        // bubble is added to slot 1.
        numEyePlants = left;
        Add(95, 5, 15);
        explosions[0] = {1, 5, 15};
        ProcessActors();
        EXPECT_EQ(numEyePlants, left - 1);
        EXPECT_EQ(decorations[0].alive != 0, true);
        EXPECT_EQ(decorations[0].sprite, 23);
        EXPECT_EQ(decorations[0].numFrames, 8);
        EXPECT_EQ(decorations[0].numTimes, 1);
        EXPECT_EQ(spawners[0].actorType, 57);
        EXPECT_EQ(spawners[0].x, 5);
        if (left == 1) {
            ASSERT_EQ(numActors, 2);
            EXPECT_EQ(actors[1].sprite, 246);
            // With the player at 10,19 the bubble is at 9,14 when the pass ends.
            EXPECT_EQ(actors[1].x, START_X - 1);
            EXPECT_EQ(actors[1].y, START_Y - 5);
        } else {
            EXPECT_EQ(numActors, 1);
        }
    }
}

TEST_F(FrameLoopTest, ActorAppendedDuringThePassRunsInIt) {
    Actor& a = Add(SPRITE_PLAIN, 5, 15);
    a.tick = AppendingTick;
    ProcessActors();
    ASSERT_EQ(numActors, 2);
    // Slot 1 did not exist when the pass began, so the pass must read numActors anew as it goes
    // and not keep the count it started with.
    EXPECT_EQ(ticked_, (std::vector<u16>{0, 1}));
    EXPECT_EQ(kit.DrawsOf(SPRITE_PLAIN).size(), 2u);
}

// ---- Gravity --------------------------------------------------------------------------

TEST_F(FrameLoopTest, WeightedActorHangsThenFallsOneRowThenTwo) {
    Actor& a = Add(SPRITE_PLAIN, 5, 2);
    std::vector<int> rows;
    for (int frame = 0; frame < 6; ++frame) {
        const u16 before = a.y;
        ApplyActorGravity(a);
        rows.push_back(a.y - before);
    }
    // The first call only starts fallTime, the next three move one row each, and from the fifth on
    // it is two rows: from row 2 the actor passes 2, 3, 4, 5, 7 and 9.
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 1, 1, 2, 2}));
    // Two rows a frame, stopped after one when the row below is the floor.
    a.y = FLOOR_ROW - 2;
    // The actor is at full speed on row 18 with the floor at row 20. The first of its two rows
    // takes it to 19, where the floor stops it and fallTime goes back to 0.
    ApplyActorGravity(a);
    EXPECT_EQ(a.y, FLOOR_ROW - 1);
    EXPECT_EQ(a.fallTime, 0);
    ApplyActorGravity(a);
    EXPECT_EQ(a.y, FLOOR_ROW - 1) << "standing";
}

TEST_F(FrameLoopTest, WeightedActorInsideAFloorRisesOneRowAFrame) {
    kit.Map({"", "", "", "", "#####", "#####", "#####"}, {{'#', FLOOR_CELL, TILE_BLOCK_SOUTH}}, 32);
    Actor& a = Add(SPRITE_PLAIN, 1, 6);
    // Starts as if already falling, to show that being lifted out of the floor also ends the fall.
    a.fallTime = 3;
    std::vector<u16> ys;
    for (int frame = 0; frame < 5; ++frame) {
        ApplyActorGravity(a);
        ys.push_back(a.y);
    }
    // The floor fills rows 4 to 6, so three calls bring the actor from row 6 to row 3, where it
    // stands on top and stays.
    EXPECT_EQ(ys, (std::vector<u16>{5, 4, 3, 3, 3}));
    EXPECT_EQ(a.fallTime, 0);
}

TEST_F(FrameLoopTest, GravityMeasuresFrameZeroAndReadsOutsideCellsAsAir) {
    // Frame 0 is three wide, frame 1 one wide: the floor under the third
    // column holds it whatever it shows.
    kit.Map({"", "", "..#"}, {{'#', FLOOR_CELL, TILE_BLOCK_SOUTH}}, 32);
    // The size is given as height, then width. The actor below shows frame 1 but is measured as
    // columns 0 to 2, and column 2 is the one with floor under it.
    kit.ActorFrame(40, 0, 1, 3);
    kit.ActorFrame(40, 1, 1, 1);
    kit.InstallSprites();
    Actor& wide = Add(40, 0, 1, 1);
    ApplyActorGravity(wide);
    EXPECT_EQ(wide.y, 1);
    EXPECT_EQ(wide.fallTime, 0);

    // Past the east edge: column 32 of row 3 is not column 0 of row 4.
    kit.Map({"", "", "", "", "#"}, {{'#', FLOOR_CELL, TILE_BLOCK_SOUTH}}, 32);
    kit.ActorSprite(41, 1, 2);
    kit.InstallSprites();
    // Two cells wide at column 31, it reaches over to column 32. Under it that is index 3 * 32 +
    // 32 = 128, the very cell of column 0 in row 4, which is floor; read that way the actor would
    // stand.
    Actor& edge = Add(41, 31, 2);
    ApplyActorGravity(edge);
    EXPECT_EQ(edge.fallTime, 1);
    edge.fallTime = 2;
    ApplyActorGravity(edge);
    EXPECT_EQ(edge.y, 3) << "falls past the edge's open air";

    // Below the last row: row 0's floor does not hold it.
    kit.Map({"#"}, {{'#', FLOOR_CELL, TILE_BLOCK_SOUTH}}, 32);
    // The row under this one would begin at index MAP_CELL_COUNT. An index that wrapped round to 0
    // would find the floor cell of row 0 and hold the actor up.
    const u16 lastRow = static_cast<u16>(MAP_CELL_COUNT / 32 - 1);
    Actor& low = Add(SPRITE_PLAIN, 0, lastRow);
    // Already falling, with 2 and then 3 on the count, so each of the two calls moves it exactly
    // one row.
    low.fallTime = 2;
    ApplyActorGravity(low);
    EXPECT_EQ(low.y, lastRow + 1);
    ApplyActorGravity(low);
    EXPECT_EQ(low.y, lastRow + 2);
}

// ---- The player ---------------------------------------------------------------------

TEST_F(FrameLoopTest, LandingFromALongFallShakesThePlayer) {
    queuePlayerDizzy = 1;
    std::vector<u16> frames;
    for (int frame = 0; frame < 8; ++frame) {
        StepFrame();
        frames.push_back(playerFrame);
    }
    // Eight frames swing through 19, 20, 21, 20 twice, and the count has run out by the last of
    // them.
    EXPECT_EQ(frames, (std::vector<u16>{19, 20, 21, 20, 19, 20, 21, 20}));
    EXPECT_EQ(queuePlayerDizzy, 0);
    EXPECT_EQ(playerDizzyLeft, 0);
    EXPECT_EQ(kit.sounds(), std::vector<u16>{3});
    const auto drawn = Filter(log_, "player");
    ASSERT_GE(drawn.size(), 8u);
    EXPECT_EQ(drawn[0], "player " + std::to_string(PLAYER_BASE_EAST + 19) + " 10,19 mode 0");
    EXPECT_EQ(drawn[2], "player " + std::to_string(PLAYER_BASE_EAST + 21) + " 10,19 mode 0");
}

TEST_F(FrameLoopTest, DizzinessWaitsForTheGroundAndClingingEndsIt) {
    // In the air the queued dizziness waits.
    playerY = START_Y - 5;
    queuePlayerDizzy = 1;
    ProcessPlayerDizzy();
    EXPECT_EQ(queuePlayerDizzy, 1);
    EXPECT_EQ(playerDizzyLeft, 0);
    // Clinging drops it, queued or running.
    playerClingDir = DIR4_WEST;
    ProcessPlayerDizzy();
    EXPECT_EQ(queuePlayerDizzy, 0);
    queuePlayerDizzy = 0;
    // A count already running is dropped to 0 at once, not counted down.
    playerDizzyLeft = 5;
    ProcessPlayerDizzy();
    EXPECT_EQ(playerDizzyLeft, 0);
}

TEST_F(FrameLoopTest, FallOutOfTheMapPausesShowsTheBubbleAndRestarts) {
    WriteLevelZero();
    InterruptPump pump(8, 0);
    demoState = DEMO_STATE_PLAY;  // no level intro on the restart
    frameInputSeam = AnswerInput;   // nor a demo's end
    playerHealth = 4;
    // Saves health 4 as the level-start value. The 2 set afterwards must be gone once the restart
    // has loaded this slot.
    SaveGameState('T');
    playerHealth = 2;  // lost since the level started
    const u16 y = static_cast<u16>(maxScrollY + 22);
    playerY = y;
    // The bubble's picture moves on by one at each death and goes round through 0 to 4: after 4
    // comes 0.
    const u8 bubble = static_cast<u8>((speechframe + 1) % 5);

    // The first frame below the map (the player alone: a whole frame would
    // let MovePlayer carry it further down first).
    ClearLogs();
    EXPECT_TRUE(ProcessPlayer());
    EXPECT_EQ(playerDeadTime, 1);
    EXPECT_EQ(playerY, y + 1) << "one row lower on the first row below the map";
    EXPECT_EQ(speechframe, bubble);
    EXPECT_EQ(Filter(log_, "wait"), std::vector<std::string>(10, "wait 2"));
    EXPECT_TRUE(Filter(log_, "player").empty());
    EXPECT_EQ(Filter(log_, "sound"), std::vector<std::string>{"sound 14"});

    std::vector<std::string> bubbles;
    int frames = 0;
    // The limit of 40 frames only keeps a sequence that never ends from hanging the test.
    while (playerFallDeadTime != 0 && frames < 40) {
        ClearLogs();
        StepFrame();
        ++frames;
        // The first death call leaves the sequence at 12, so the first whole frame is 13, the
        // eighteenth is 30 and the nineteenth, 31, restarts the level.
        const int t = 12 + frames;
        if (t == 13) {
            EXPECT_EQ(Filter(log_, "sound"), std::vector<std::string>{"sound 7"});
        }
        for (const auto& line : Filter(log_, "sprite 222")) bubbles.push_back(line);
        if (t <= 30) {
            EXPECT_TRUE(Filter(log_, "save").empty()) << t;
        }
    }
    EXPECT_EQ(frames, 19) << "the restart comes on the step after 30";
    const std::string b = "sprite 222 " + std::to_string(bubble) + " 9,";
    ASSERT_EQ(bubbles.size(), 19u);
    // The bubble climbs a row a frame for six frames. With y at 515 that is rows 516 down to 511;
    // from the seventh frame on it stays at 510.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(bubbles[i], b + std::to_string(y + 1 - i) + " mode 5");
    for (int i = 6; i < 19; ++i) EXPECT_EQ(bubbles[i], b + std::to_string(y + 1 - 6) + " mode 5");
    // The log is emptied before each frame, so this holds the last frame alone: the save belongs
    // to the restart.
    EXPECT_EQ(Filter(log_, "save"), std::vector<std::string>{"save T"});
    EXPECT_EQ(playerX, START_X);
    EXPECT_EQ(playerY, START_Y);
    EXPECT_EQ(playerDeadTime, 0);
    EXPECT_EQ(playerHealth, 4) << "the level-start values are back";
}

TEST_F(FrameLoopTest, DeathBlinksThenFloatsUpAndRestarts) {
    WriteLevelZero();
    InterruptPump pump(8, 0);
    demoState = DEMO_STATE_PLAY;
    frameInputSeam = AnswerInput;
    // Scroll 5 has room for both upward steps; scroll 0 has none and must not wrap below zero.
    for (u16 startScroll : {5, 0}) {
        SCOPED_TRACE(startScroll);
        kit.PlacePlayer(START_X, START_Y);
        scrollY = startScroll;
        playerDeadTime = 1;
        std::vector<std::string> bodies;
        std::vector<u16> scrolls;
        int frames = 0;
        bool restarted = false;
        while (!restarted && frames < 50) {
            ClearLogs();
            StepFrame();
            ++frames;
            // A save is written only when the level starts again, so it marks the restart frame.
            restarted = !Filter(log_, "save").empty();
            // The restart frame's scroll belongs to the newly loaded level and is left out.
            if (!restarted) scrolls.push_back(scrollY);
            for (const auto& line : Filter(log_, "player")) bodies.push_back(line);
            if (frames == 1 || frames == 10) {
                ASSERT_FALSE(Filter(log_, "sound").empty());
                EXPECT_EQ(Filter(log_, "sound").front(), frames == 1 ? "sound 14" : "sound 7");
            }
        }
        EXPECT_EQ(frames, 36) << "restarted on the 36th frame";
        ASSERT_EQ(bodies.size(), 36u);
        for (int d = 1; d <= 36; ++d) {
            // The body alternates between two frames: 46 when d is odd, 47 when it is even.
            const int frame = 46 + ((d + 1) & 1);
            // 16-bit rows: the body floats on above row 0.
            const u16 y = static_cast<u16>(d < 10 ? START_Y : START_Y - (d - 9));
            EXPECT_EQ(bodies[d - 1], "player " + std::to_string(frame) + " 9," + std::to_string(y) + " mode 5") << d;
        }
        // Two rows less, stopped at 0: 5 becomes 3, and 0 stays 0.
        const u16 scrolled = startScroll > 2 ? startScroll - 2 : 0;
        // Index 8 is the scroll after the ninth frame, the last before the body starts to rise;
        // index 11 is after the twelfth, when both steps are done.
        EXPECT_EQ(scrolls[8], startScroll);
        EXPECT_EQ(scrolls[11], scrolled) << "two rows up, from d 10 and 11";
        EXPECT_EQ(scrolls.back(), scrolled);
        EXPECT_EQ(playerDeadTime, 0);
        EXPECT_EQ(playerY, START_Y);
    }
}

TEST_F(FrameLoopTest, AfterAHitTheHurtFrameShowsWhiteThenNormalAndBothAt41) {
    const u16 hurt = PLAYER_BASE_EAST + 15;
    const u16 stand = PLAYER_BASE_EAST + PLAYER_FRAME_STAND;
    auto draw = [](u16 frame, u16 mode) {
        return "player " + std::to_string(frame) + " 10,19 mode " + std::to_string(mode);
    };
    struct Case {
        u16 cooldown;
        std::vector<std::string> drawn;
    };
    const Case cases[] = {
        {44, {draw(hurt, DRAW_MODE_WHITE)}},
        {43, {draw(hurt, DRAW_MODE_NORMAL)}},
        {42, {draw(hurt, DRAW_MODE_NORMAL)}},
        {41, {draw(hurt, DRAW_MODE_NORMAL), draw(stand, DRAW_MODE_NORMAL)}},
        {40, {draw(stand, DRAW_MODE_NORMAL)}},
        {0, {draw(stand, DRAW_MODE_NORMAL)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cooldown);
        playerFrame = PLAYER_FRAME_STAND;
        playerHurtCooldown = c.cooldown;
        ClearLogs();
        EXPECT_TRUE(ProcessPlayer());
        // The complete log is compared, so at 41 the hurt frame has to come first and the regular
        // one over it.
        EXPECT_EQ(log_, c.drawn);
        EXPECT_EQ(playerHurtCooldown, c.cooldown > 0 ? c.cooldown - 1 : 0);
    }
    // Pushed: the push's frame. The regular frame is taken as a byte.
    isPlayerPushed = 1;
    // The push's frame is drawn exactly as given: 33, without PLAYER_BASE_EAST added.
    playerPushForceFrame = 33;
    ClearLogs();
    ProcessPlayer();
    EXPECT_EQ(log_, std::vector<std::string>{draw(33, DRAW_MODE_NORMAL)});
    isPlayerPushed = 0;
    playerFrame = 250;
    ClearLogs();
    ProcessPlayer();
    // The sum keeps its low 8 bits only, so it starts again from 0 once it passes 255.
    EXPECT_EQ(log_, std::vector<std::string>{draw((250 + PLAYER_BASE_EAST) & 0xFF, DRAW_MODE_NORMAL)});
}

}  // namespace

// The timer service: the clock at both rates, the old-handler chain, the
// speaker effects and their priorities, the sound banks and the waits.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "game/engine/group_files.h"
#include "game/engine/music.h"
#include "game/engine/scancodes.h"
#include "game/engine/timer.h"
#include "game/session/startup.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"
#include "tests/support/interrupt_pump.h"
#include "tests/support/temp_folder.h"
#include "tools/mkepisode/group_writer.h"

namespace {

// One sound bank image: the 16-byte header, 23 table entries, then the words.
struct BankSound {
    u8 priority;
    std::vector<u16> words;  // stored as given (include the 0xFFFF end yourself)
};

std::vector<u8> MakeBank(const std::vector<BankSound>& sounds) {
    std::vector<u8> bank(16 + 16 * 23, 0);
    for (size_t k = 0; k < sounds.size(); ++k) {
        u16 offset = u16(bank.size());
        bank[16 + 16 * k] = u8(offset);
        bank[17 + 16 * k] = u8(offset >> 8);
        bank[18 + 16 * k] = sounds[k].priority;
        for (u16 w : sounds[k].words) {
            bank.push_back(u8(w));
            bank.push_back(u8(w >> 8));
        }
    }
    return bank;
}

std::atomic<int> chainCalls{0};
void CountingOldHandler() { chainCalls.fetch_add(1); }

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        interrupts_init();
        hardware_init();
        ResetTimerGlobals();
        ResetMusicGlobals();
        ResetGroupFilesGlobals();
        chainCalls = 0;
        ASSERT_TRUE(folder_.Enter("velto-timer-"));  // loose entries stand in for the group files
        for (int i = 0; i < 3; ++i) {
            soundDataSize[i] = sizeof banks_[i];
        }
        soundData1 = banks_[0];
        soundData2 = banks_[1];
        soundData3 = banks_[2];
    }
    void TearDown() override {
        StopAdLib();
        folder_.Leave();
        // The banks (and the menu music) are this fixture's: nothing may point at them after it.
        soundData1 = soundData2 = soundData3 = nullptr;
        maskedTileData = nullptr;
        for (u32& size : soundDataSize) size = 0;
        ResetTimerGlobals();
        ResetMusicGlobals();
        ResetGroupFilesGlobals();
    }

    void WriteEntry(const char* name, const std::vector<u8>& bytes) {
        ASSERT_TRUE(mkepisode::WriteFile(name, bytes));
    }
    void LoadBank(const std::vector<BankSound>& sounds) {
        WriteEntry("SOUNDS.MNI", MakeBank(sounds));
        LoadSoundData("SOUNDS.MNI", soundData1, 0);
    }
    static void Ticks(int n) {
        for (int i = 0; i < n; ++i) TimerInterruptService();
    }
    static bool Sounding() { return speaker_state() & 0x10000; }
    static u16 Reload() { return u16(speaker_state() & 0xFFFF); }

    u8 banks_[3][2048] = {};
    TempWorkingFolder folder_;
};

// The rate is measured as the emulated PIT runs it: the interrupt rate of the
// divisor the service programmed, times the game-clock steps per interrupt.
double MeasuredGameClockHz(int interrupts) {
    gameTickCount = 0;
    for (int i = 0; i < interrupts; ++i) TimerInterruptService();
    return pit_frequency() * gameTickCount / interrupts;
}

TEST_F(TimerTest, GameClockRunsAbout140HzAtBothRates) {
    StartAdLib();
    EXPECT_NEAR(pit_frequency(), 140.14, 0.05) << "divisor " << pit_divisor();
    EXPECT_NEAR(MeasuredGameClockHz(400), 140.14, 0.05);

    // The first song switches the PIT to the fourfold music rate for good;
    // the game clock keeps its pace.
    std::vector<u8> music(MENU_MUSIC_ROOM);
    maskedTileData = music.data();
    WriteEntry(musicNames[MUSIC_MENU], {0xA0, 0x44, 0, 0});
    StartMenuMusic(MUSIC_MENU);
    EXPECT_NEAR(pit_frequency(), 560.7, 0.1) << "divisor " << pit_divisor();
    EXPECT_NEAR(MeasuredGameClockHz(400), 140.14, 0.05);
    StopMusic();
    EXPECT_NEAR(MeasuredGameClockHz(400), 140.14, 0.05) << "stopped music keeps the music rate";
}

// Delivered as the host does it: at the music rate only the deliveries that
// step the game clock end a halt; at the plain rate every one does.
TEST_F(TimerTest, HaltsEndOnlyForDeliveriesThatStepTheGameClock) {
    // A kept halt sleeps to its bound; a woken one does not sleep at all. The
    // bound is far above what a busy machine can hold this thread up.
    constexpr unsigned BOUND_MS = 300;
    cpu_halt_set_bound_ms(BOUND_MS);
    interrupt_deliver(8);  // the stub: catches this thread up with earlier deliveries
    cpu_halt();
    setvect(8, TimerInterruptService);
    for (u16 musicRate : {1, 0}) {
        isAdLibServiceRunning = musicRate;
        int woke = 0;
        for (int i = 0; i < 8; ++i) {
            u16 before = gameTickCount;
            std::thread host([] { interrupt_deliver(8); });
            host.join();
            auto start = std::chrono::steady_clock::now();
            cpu_halt();
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            bool stepped = gameTickCount != before;
            EXPECT_EQ(ms < BOUND_MS / 2, stepped) << "music rate " << musicRate << ", delivery " << i << ", " << ms << " ms";
            woke += stepped;
        }
        EXPECT_EQ(woke, musicRate ? 2 : 8);
    }
    isAdLibServiceRunning = 0;
}

TEST_F(TimerTest, OldHandlerIsChainedOncePer65536InputClocks) {
    struct Case {
        u16 divisor, musicRate;
        int firstChainAt, chainsIn1000;
    };
    for (Case c : {Case{8514, 0, 8, 1000 * 8514 / 65536}, Case{2128, 1, 31, 1000 * 2128 / 65536}}) {
        ResetTimerGlobals();
        chainCalls = 0;
        savedInt8 = CountingOldHandler;
        pit0Value = c.divisor;
        isAdLibServiceRunning = c.musicRate;
        int first = 0;
        for (int i = 1; i <= 1000; ++i) {
            TimerInterruptService();
            if (!first && chainCalls == 1) first = i;
        }
        EXPECT_EQ(first, c.firstChainAt) << c.divisor;
        EXPECT_EQ(chainCalls, c.chainsIn1000) << c.divisor;
    }
}

TEST_F(TimerTest, SoundPlaysOneWordPerStepThenReleasesItsPriority) {
    LoadBank({{7, {2712, 0, 1356, 0xFFFF}}});
    EXPECT_EQ(soundPriority[1], 7);
    StartSound(1);
    EXPECT_EQ(activeSoundPriority, 7);

    struct Step {
        bool sounding;
        u16 reload;
        u16 priority;
    };
    const Step steps[] = {{true, 2712, 7}, {false, 2712, 7}, {true, 1356, 7}, {false, 1356, 0}, {false, 1356, 0}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        PCSpeakerService();
        EXPECT_EQ(Sounding(), steps[i].sounding) << "step " << i;
        EXPECT_EQ(Reload(), steps[i].reload) << "step " << i;
        EXPECT_EQ(activeSoundPriority, steps[i].priority) << "step " << i;
    }
    EXPECT_EQ(inportb(0x61) & 2, 0) << "speaker data off at the end";
    EXPECT_EQ(enableSpeaker, 0);
    EXPECT_EQ(gameTickCount, 5);
}

TEST_F(TimerTest, StartSoundPriorityRule) {
    // Sound n has priority given; the first starts, one step runs, then the second is asked for.
    LoadBank({{5, {100, 100, 0xFFFF}}, {4, {200, 0xFFFF}}, {6, {300, 0xFFFF}}, {5, {400, 0xFFFF}}, {0, {500, 0xFFFF}}});
    struct Case {
        u16 playing, requested, stepsBetween;
        bool replaces;
    };
    const Case cases[] = {
        {1, 4, 1, true},   // equal priority replaces
        {1, 2, 1, false},  // lower is ignored
        {1, 3, 1, true},   // higher replaces
        {1, 5, 1, false},  // priority 0 against 5
        {1, 2, 3, true},   // after the end word anything starts
        {5, 5, 1, true},   // 0 against 0
    };
    for (const Case& c : cases) {
        activeSoundPriority = 0;
        StartSound(c.playing);
        for (int i = 0; i < c.stepsBetween; ++i) PCSpeakerService();
        StartSound(c.requested);
        EXPECT_EQ(activeSoundIndex, (c.replaces ? c.requested : c.playing) - 1)
            << c.playing << " then " << c.requested;
        EXPECT_EQ(isNewSound, c.replaces ? 1 : 0);
        PCSpeakerService();
        u16 expectReload = c.replaces ? u16(c.requested * 100) : 100;
        if (c.replaces) {
            EXPECT_EQ(Reload(), expectReload) << c.playing << " then " << c.requested;
        }
    }
}

TEST_F(TimerTest, SoundNumbersOutsideTheBanksAreIgnored) {
    LoadBank({{3, {100, 0xFFFF}}});
    for (u16 n : {u16(0), u16(70), u16(0xFFFF)}) {
        StartSound(n);
        EXPECT_EQ(isNewSound, 0) << n;
        EXPECT_EQ(activeSoundPriority, 0) << n;
    }
}

TEST_F(TimerTest, SoundSwitchedOffStillBlocksAndEndsSilently) {
    LoadBank({{5, {2712, 2712, 0xFFFF}}, {3, {100, 0xFFFF}}});
    isSoundEnabled = 0;
    StartSound(1);
    PCSpeakerService();
    EXPECT_FALSE(Sounding());
    EXPECT_EQ(Reload(), 0) << "channel 2 untouched";
    StartSound(2);
    EXPECT_EQ(activeSoundIndex, 0) << "a lower priority is still blocked";
    PCSpeakerService();
    PCSpeakerService();
    EXPECT_EQ(activeSoundPriority, 0) << "ended on time";
    StartSound(2);
    EXPECT_EQ(activeSoundIndex, 1);
}

TEST_F(TimerTest, MalformedBanksNeverRunTheCursorOutOfTheBank) {
    struct Case {
        const char* what;
        std::vector<u8> bank;
        u8 priority;
        int soundingSteps;  // steps that sound before the effect ends
    };
    std::vector<u8> noEnd = MakeBank({{4, {2712, 2712, 2712}}});  // no 0xFFFF: the bank's end ends it
    std::vector<u8> outside = MakeBank({{4, {2712, 0xFFFF}}});
    outside[16] = 0x00;
    outside[17] = 0x40;  // offset 0x4000, past the bank
    std::vector<u8> oddEnd = MakeBank({{4, {2712}}});
    oddEnd.push_back(0x12);  // a lone byte after the last word is no word
    std::vector<u8> shortTable = MakeBank({{4, {2712, 0xFFFF}}});
    shortTable.resize(20);  // entry 0's offset and priority, nothing more
    const Case cases[] = {
        {"no end marker", noEnd, 4, 3},
        {"offset outside the bank", outside, 4, 0},
        {"odd byte at the end", oddEnd, 4, 1},
        {"table cut short", shortTable, 4, 0},
    };
    for (const Case& c : cases) {
        ResetTimerGlobals();
        std::fill(std::begin(banks_[0]), std::end(banks_[0]), 0x55);  // stale bytes past the entry
        WriteEntry("SOUNDS.MNI", c.bank);
        LoadSoundData("SOUNDS.MNI", soundData1, 0);
        EXPECT_EQ(soundPriority[1], c.priority) << c.what;
        StartSound(1);
        int sounding = 0;
        for (int i = 0; i < 20; ++i) {
            PCSpeakerService();
            sounding += Sounding();
        }
        EXPECT_EQ(sounding, c.soundingSteps) << c.what;
        EXPECT_EQ(activeSoundPriority, 0) << c.what << ": the effect ended";
    }
    // A bank entry cut before its priority has priority 0, and sounds 2..23 are empty.
    EXPECT_EQ(soundPriority[2], 0);
    ASSERT_NE(soundDataPtr[22], nullptr);
}

TEST_F(TimerTest, BankEntryLargerThanItsBufferIsReadOnlyAsFarAsTheBuffer) {
    std::vector<u8> big = MakeBank({{1, {2712, 0xFFFF}}});
    big.resize(4000, 0x77);
    soundDataSize[1] = 1000;
    u8 guard = banks_[1][1000];
    WriteEntry("SOUNDS2.MNI", big);
    LoadSoundData("SOUNDS2.MNI", soundData2, 23);
    EXPECT_EQ(banks_[1][1000], guard);
    EXPECT_EQ(soundPriority[24], 1);
    EXPECT_EQ(soundDataPtr[0], nullptr) << "other banks untouched";
    EXPECT_EQ(soundDataPtr[23], soundData2 + 384);
}

TEST_F(TimerTest, NoBankLoadedMeansTheStepOnlyTicks) {
    StartSound(30);
    for (int i = 0; i < 5; ++i) PCSpeakerService();
    EXPECT_EQ(gameTickCount, 5);
    EXPECT_FALSE(Sounding());
}

TEST_F(TimerTest, StartAdLibInstallsTheServiceDetectsTheChipAndOnlyOnce) {
    interrupt_handler before = getvect(8);
    StartAdLib();
    EXPECT_EQ(getvect(8), TimerInterruptService);
    EXPECT_EQ(savedInt8.load(), before);
    EXPECT_EQ(pit_divisor(), 8514);
    EXPECT_EQ(pit0Value, 8514u);
    EXPECT_EQ(isAdLibPresent, 1);
    EXPECT_EQ(isAdLibPresentPrivate, 1);
    EXPECT_EQ(isAdLibServiceRunning, 0);

    // The first song switches to the music rate; a second StartAdLib changes nothing.
    static u8 music[40000];
    maskedTileData = music;
    std::vector<u8> song = {0xA0, 0x44, 0, 0};
    WriteEntry("mzztop.mni", song);
    StartMenuMusic(MUSIC_MENU);
    EXPECT_EQ(pit_divisor(), 2128);
    StartAdLib();
    EXPECT_EQ(pit_divisor(), 2128);
    EXPECT_EQ(isAdLibServiceRunning, 1);
    EXPECT_EQ(enableAdLib, 1);
    EXPECT_EQ(getvect(8), TimerInterruptService);

    StopAdLib();
    EXPECT_EQ(pit_divisor(), 0);
    EXPECT_EQ(getvect(8), before);
    EXPECT_EQ(enableAdLib, 0);
    EXPECT_EQ(isAdLibStarted, 0);
}

TEST_F(TimerTest, WaitsCountTicksAndWaitSoftEndsOnAMakeCode) {
    StartAdLib();
    InterruptPump pump(8, 0);

    WaitHard(0);
    WaitHard(40);
    EXPECT_GE(gameTickCount, 40);

    EXPECT_EQ(WaitSoft(0), 0) << "the loop never ran";
    keyboard_push_scancode(SCANCODE_A | 0x80);  // a break code does not end the wait
    EXPECT_EQ(WaitSoft(30), SCANCODE_A | 0x80);
    EXPECT_GE(gameTickCount, 30);
    keyboard_push_scancode(SCANCODE_A);  // a make code ends it at once
    EXPECT_EQ(WaitSoft(60000), SCANCODE_A);
    EXPECT_LT(gameTickCount, 60000);
    StopAdLib();
}

}  // namespace

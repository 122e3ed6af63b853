// AdLib music: loading into the two buffers, playback by the timer service
// (delays, chained records, looping) and stopping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/group_files.h"
#include "game/engine/music.h"
#include "game/engine/timer.h"
#include "game/session/startup.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"
#include "tests/support/interrupt_pump.h"
#include "tests/support/temp_folder.h"
#include "tools/mkepisode/group_writer.h"

namespace {

struct Event {
    u8 reg, value;
    u16 delay;
};

std::vector<u8> Song(const std::vector<Event>& events) {
    std::vector<u8> bytes;
    for (const Event& e : events) bytes.insert(bytes.end(), {e.reg, e.value, u8(e.delay), u8(e.delay >> 8)});
    return bytes;
}

using Writes = std::vector<std::pair<int, int>>;

// The OPL2 writes made while `run` runs, as the port module logs them.
template <typename F>
Writes OplWrites(F run) {
    // A caller whose interrupt thread is running sets the variable itself
    // beforehand: changing the environment while another thread reads it races.
    const bool alreadySet = std::getenv("VELTO_OPL_LOG") != nullptr;
    if (!alreadySet) setenv("VELTO_OPL_LOG", "1", 1);
    testing::internal::CaptureStderr();
    run();
    std::string log = testing::internal::GetCapturedStderr();
    if (!alreadySet) unsetenv("VELTO_OPL_LOG");
    Writes writes;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        unsigned reg, value;
        if (std::sscanf(line.c_str(), "opl %X=%X", &reg, &value) == 2) writes.push_back({int(reg), int(value)});
    }
    return writes;
}

class MusicTest : public ::testing::Test {
protected:
    static constexpr size_t kMiscSize = 35000 + 64;  // room past the end to catch an overrun
    static constexpr size_t kMaskedSize = 40000 + 64;

    void SetUp() override {
        interrupts_init();
        hardware_init();
        adlib_set_present(card_);
        ResetTimerGlobals();
        ResetMusicGlobals();
        ResetGroupFilesGlobals();
        misc_.assign(kMiscSize, 0xEE);
        masked_.assign(kMaskedSize, 0xEE);
        miscData = misc_.data();
        maskedTileData = masked_.data();
        ASSERT_TRUE(folder_.Enter("velto-music-"));
        StartAdLib();
    }
    void TearDown() override {
        StopAdLib();
        folder_.Leave();
        // The buffers are this fixture's: nothing may point at them after it.
        miscData = nullptr;
        maskedTileData = nullptr;
        soundData1 = nullptr;
        soundDataSize[0] = 0;
        ResetTimerGlobals();
        ResetMusicGlobals();
        ResetGroupFilesGlobals();
        adlib_set_present(true);
    }
    void WriteEntry(u16 music, const std::vector<u8>& bytes) {
        ASSERT_TRUE(mkepisode::WriteFile(musicNames[music], bytes));
    }
    // Timer ticks at the music rate; one vector of writes per tick.
    static std::vector<Writes> Ticks(int n) {
        std::vector<Writes> perTick;
        for (int i = 0; i < n; ++i) perTick.push_back(OplWrites([] { TimerInterruptService(); }));
        return perTick;
    }
    static u16 LengthWord(const u8* buffer) { return u16(buffer[0] | buffer[1] << 8); }

    bool card_ = true;  // an AdLib card in the machine
    std::vector<u8> misc_, masked_;
    TempWorkingFolder folder_;
};

const Writes kNotesOff = [] {
    Writes w = {{0xBD, 0}};
    for (int r = 0xB0; r <= 0xB8; ++r) w.push_back({r, 0});
    return w;
}();

TEST_F(MusicTest, DetectionFindsTheChipThroughTheTimerStatus) {
    EXPECT_EQ(isAdLibPresentPrivate, 1);
    EXPECT_EQ(isAdLibPresent, 1);
    Writes writes = OplWrites([] { EXPECT_EQ(DetectAdLib(), 1); });
    ASSERT_GE(writes.size(), 6u + 0xF5 + 2);
    Writes start(writes.begin(), writes.begin() + 6);
    EXPECT_EQ(start, (Writes{{4, 0x60}, {4, 0x80}, {2, 0xFF}, {4, 0x21}, {4, 0x60}, {4, 0x80}}));
    EXPECT_EQ(writes[6], (std::pair<int, int>{1, 0}));
    EXPECT_EQ(writes[writes.size() - 2], (std::pair<int, int>{1, 0x20}));
    EXPECT_EQ(writes.back(), (std::pair<int, int>{8, 0}));

    // Without the wait the timer has not expired: no chip.
    wallclock100us = 0;
    EXPECT_EQ(DetectAdLib(), 0);
}

TEST_F(MusicTest, SongPlaysItsDelaysAndLoopsWithoutAGap) {
    WriteEntry(3, Song({{0xA0, 1, 1}, {0xA1, 2, 2}, {0xA2, 3, 0}}));
    StartGameMusic(3);
    EXPECT_EQ(activeMusic, miscData + 5000);
    EXPECT_EQ(LengthWord(activeMusic), 12);
    std::vector<Writes> t = Ticks(9);
    // Tick 0: A; tick 1: B (due after 1); tick 3: C and, with delay 0, the
    // song restarts in the same tick; tick 4: A again.
    const std::vector<Writes> expected = {
        {{0xA0, 1}}, {{0xA1, 2}}, {}, {{0xA2, 3}}, {{0xA0, 1}}, {{0xA1, 2}}, {}, {{0xA2, 3}}, {{0xA0, 1}}};
    EXPECT_EQ(t, expected);
}

TEST_F(MusicTest, AllZeroDelaysWriteTheWholeSongInOneTickAndRestartAtTheNext) {
    WriteEntry(4, Song({{0xB0, 1, 0}, {0xB1, 2, 0}, {0xB2, 3, 0}}));
    StartGameMusic(4);
    std::vector<Writes> t = Ticks(3);
    Writes whole = {{0xB0, 1}, {0xB1, 2}, {0xB2, 3}};
    EXPECT_EQ(t[0], whole);
    EXPECT_EQ(t[1], whole) << "the restarting tick plays the first records at once";
    EXPECT_EQ(gameTickCount, 0) << "speaker service every fourth tick (count starts at 1)";
    Ticks(1);
    EXPECT_EQ(gameTickCount, 1);
}

TEST_F(MusicTest, MalformedEntriesAreCutToWholeRecordsWithinTheRoom) {
    struct Case {
        const char* what;
        bool menu;
        size_t entryBytes;
        u16 expectedLength;
    };
    const Case cases[] = {
        {"not a multiple of 4", false, 10, 8},
        {"empty", false, 0, 0},
        {"longer than the level buffer", false, 40000, 29996},
        {"longer than the menu buffer", true, 50000, 39996},
        {"longer than 65535", true, 70000, 39996},
    };
    for (const Case& c : cases) {
        misc_.assign(kMiscSize, 0xEE);
        masked_.assign(kMaskedSize, 0xEE);
        std::vector<u8> bytes(c.entryBytes);
        for (size_t i = 0; i < bytes.size(); i += 4) {
            bytes[i] = 0x40;
            if (i + 2 < bytes.size()) bytes[i + 2] = 0;  // delay 0: the whole song in one tick
        }
        WriteEntry(5, bytes);
        if (c.menu) StartMenuMusic(5);
        else StartGameMusic(5);
        u8* buffer = c.menu ? maskedTileData : miscData + 5000;
        EXPECT_EQ(LengthWord(buffer), c.expectedLength) << c.what;
        const std::vector<u8>& whole = c.menu ? masked_ : misc_;
        size_t end = c.menu ? 40000 : 35000;
        for (size_t i = end; i < whole.size(); ++i) ASSERT_EQ(whole[i], 0xEE) << c.what << " wrote past the buffer";
        // One tick plays every record once, never more, and the song restarts.
        std::vector<Writes> t = Ticks(2);
        EXPECT_EQ(t[0].size(), c.expectedLength / 4u) << c.what;
        EXPECT_EQ(t[1].size(), c.expectedLength / 4u) << c.what;
    }
}

TEST_F(MusicTest, LoadingStopsThePlayingSongFirst) {
    WriteEntry(6, Song({{0xA0, 1, 0}, {0xA1, 2, 5}}));
    StartGameMusic(6);
    Ticks(1);
    Writes writes = OplWrites([] { LoadMusicData(7, miscData + 5000); });
    EXPECT_EQ(enableAdLib, 0);
    Writes notesOff = {{0xBD, 0}};
    for (int r = 0xB0; r <= 0xB8; ++r) notesOff.push_back({r, 0});
    EXPECT_EQ(writes, notesOff);
    EXPECT_TRUE(Ticks(3) == std::vector<Writes>(3)) << "nothing steps after the load";
}

TEST_F(MusicTest, MusicSwitchedOffLoadsButDoesNotPlay) {
    isMusicEnabled = 0;
    miscDataContents = 3;  // a cached picture
    WriteEntry(MUSIC_MENU, Song({{0xA0, 1, 0}}));
    StartMenuMusic(MUSIC_MENU);
    EXPECT_EQ(miscDataContents, 0xFFFF) << "every load marks the picture cache stale";
    EXPECT_EQ(activeMusic, maskedTileData);
    EXPECT_EQ(pit_divisor(), 2128);
    EXPECT_EQ(enableAdLib, 0);
    EXPECT_TRUE(Ticks(4) == std::vector<Writes>(4));
    // The restart of the loaded song plays it from its first record.
    StartAdLibPlayback(activeMusic);
    EXPECT_EQ(Ticks(1)[0], (Writes{{0xA0, 1}}));
}

TEST_F(MusicTest, StopReleasesEveryChannelAndARestartBeginsAtTheFirstRecord) {
    WriteEntry(0, Song({{0xA0, 1, 1}, {0xA1, 2, 1}, {0xA2, 3, 1}}));
    StartGameMusic(0);
    Ticks(2);
    Writes writes = OplWrites([] { StopMusic(); });
    EXPECT_EQ(writes.size(), 10u);
    EXPECT_EQ(writes.front(), (std::pair<int, int>{0xBD, 0}));
    EXPECT_TRUE(Ticks(3) == std::vector<Writes>(3));
    StartAdLibPlayback(activeMusic);
    EXPECT_EQ(Ticks(1)[0], (Writes{{0xA0, 1}}));
}

TEST_F(MusicTest, NoTickKeysANoteOnAgainWhileTheStopReleasesThem) {
    // Every tick keys channel 0 on; the interrupt runs on another thread.
    WriteEntry(2, Song({{0xB0, 0x31, 0}}));
    StartGameMusic(2);
    Writes notesOff = {{0xBD, 0}};
    for (int r = 0xB0; r <= 0xB8; ++r) notesOff.push_back({r, 0});
    setenv("VELTO_OPL_LOG", "1", 1);  // before the interrupt thread starts reading it
    {
        InterruptPump pump(8, 0);
        for (int i = 0; i < 2000; ++i) {
            StartAdLibPlayback(activeMusic);
            Writes writes = OplWrites([] { StopAdLibPlayback(); });
            // Ticks before the stop may still play; from its first release on, only releases.
            auto first = std::find(writes.begin(), writes.end(), std::pair<int, int>{0xBD, 0});
            ASSERT_EQ(Writes(first, writes.end()), notesOff) << "cycle " << i;
        }
    }
    unsetenv("VELTO_OPL_LOG");
}

TEST_F(MusicTest, MusicNumberWithoutANameLoadsAnEmptySong) {
    StartGameMusic(25);
    EXPECT_EQ(LengthWord(miscData + 5000), 0);
    EXPECT_EQ(pit_divisor(), 2128);
    EXPECT_TRUE(Ticks(3) == std::vector<Writes>(3));
}

TEST_F(MusicTest, SongPlaysWhileTheGameThreadRestartsItAndStartsSounds) {
    // The interrupt runs on another thread (as the host's main thread does).
    const Writes song = {{0x20, 1}, {0x21, 2}, {0x22, 3}, {0x23, 4}};
    WriteEntry(1, Song({{0x20, 1, 0}, {0x21, 2, 1}, {0x22, 3, 0}, {0x23, 4, 2}}));
    StartGameMusic(1);
    u8 bank[400] = {};
    bank[16] = 384 & 0xFF;
    bank[17] = 384 >> 8;
    bank[18] = 1;
    bank[384] = 0xA8;
    bank[385] = 0x0A;
    bank[386] = 0xFF;
    bank[387] = 0xFF;
    ASSERT_TRUE(mkepisode::WriteFile("SOUNDS.MNI", std::vector<u8>(std::begin(bank), std::end(bank))));
    soundData1 = bank;
    soundDataSize[0] = sizeof bank;
    setenv("VELTO_OPL_LOG", "1", 1);  // before the interrupt thread starts reading it
    Writes writes = OplWrites([&] {
        InterruptPump pump(8, 0);
        LoadSoundData("SOUNDS.MNI", soundData1, 0);
        for (int i = 0; i < 20; ++i) {
            StartAdLibPlayback(activeMusic);
            StartSound(1);
            WaitHard(2);
        }
    });
    unsetenv("VELTO_OPL_LOG");

    // Each restart releases the notes, then the song plays from its first
    // record, in order and whole (two speaker steps are eight music ticks,
    // longer than one pass), and nothing but its records and the releases
    // reaches the chip.
    // The ticks before the first restart play the song started above.
    int restarts = 0;
    for (std::size_t at = 0; at < writes.size();) {
        const bool restarted = writes[at] == kNotesOff[0];
        if (restarted) {
            ASSERT_GE(writes.size() - at, kNotesOff.size()) << "write " << at;
            ASSERT_EQ(Writes(writes.begin() + static_cast<long>(at),
                             writes.begin() + static_cast<long>(at + kNotesOff.size())),
                      kNotesOff)
                << "write " << at;
            at += kNotesOff.size();
            ++restarts;
        }
        std::size_t played = 0;
        while (at < writes.size() && writes[at] != kNotesOff[0]) {
            ASSERT_EQ(writes[at], song[played % song.size()]) << "restart " << restarts << ", record " << played;
            ++played;
            ++at;
        }
        if (restarted) {
            EXPECT_GE(played, song.size()) << "restart " << restarts;
        }
    }
    EXPECT_EQ(restarts, 20);
    // What the chip holds at the end: the song's registers and the released notes.
    std::map<int, int> last;
    for (auto [reg, value] : writes) last[reg] = value;
    for (auto [reg, value] : song) EXPECT_EQ(last[reg], value) << "register " << reg;
    for (auto [reg, value] : kNotesOff) EXPECT_EQ(last[reg], value) << "register " << reg;
    EXPECT_EQ(last.size(), song.size() + kNotesOff.size());
}

// ---- No AdLib card ----------------------------------------------------------

class NoAdLibTest : public MusicTest {
protected:
    NoAdLibTest() { card_ = false; }
};

TEST_F(NoAdLibTest, EveryMusicRoutineIsSilentAndTheClockStaysAt140Hz) {
    EXPECT_EQ(isAdLibPresentPrivate, 0);
    EXPECT_EQ(isAdLibPresent, 0);
    EXPECT_EQ(isAdLibStarted, 1);
    EXPECT_EQ(getvect(8), TimerInterruptService);
    EXPECT_EQ(pit_divisor(), PIT_DIVISOR_GAME);

    // Detection writes the timer test only: without an answer the chip is not cleared.
    Writes detection = OplWrites([] { EXPECT_EQ(DetectAdLib(), 0); });
    EXPECT_EQ(detection, (Writes{{4, 0x60}, {4, 0x80}, {2, 0xFF}, {4, 0x21}, {4, 0x60}, {4, 0x80}}));

    WriteEntry(3, Song({{0xA0, 1, 0}}));
    WriteEntry(MUSIC_MENU, Song({{0xA1, 2, 0}}));
    miscDataContents = 3;  // a cached picture
    masked_[0] = 4;        // a song of one record left in the menu buffer
    masked_[1] = 0;
    const u32 before = adlib_write_count();
    gameTickCount = 0;
    Writes writes = OplWrites([] {
        StartGameMusic(3);
        StartMenuMusic(MUSIC_MENU);
        StartAdLibPlayback(maskedTileData);
        for (int i = 0; i < 200; ++i) TimerInterruptService();
        StopMusic();
        StopAdLibPlayback();
        FadeOutAdLibPlayback();
        for (int i = 0; i < 200; ++i) TimerInterruptService();
    });
    EXPECT_TRUE(writes.empty()) << writes.size() << " OPL2 writes";
    EXPECT_EQ(adlib_write_count(), before);
    EXPECT_EQ(activeMusic, nullptr);
    EXPECT_EQ(miscDataContents, 3) << "no song was loaded";
    EXPECT_TRUE(std::all_of(misc_.begin(), misc_.end(), [](u8 b) { return b == 0xEE; }));
    EXPECT_TRUE(std::all_of(masked_.begin() + 2, masked_.end(), [](u8 b) { return b == 0xEE; }));
    EXPECT_EQ(isAdLibServiceRunning, 0);
    EXPECT_EQ(enableAdLib, 0);
    EXPECT_EQ(pit_divisor(), PIT_DIVISOR_GAME);
    EXPECT_NEAR(pit_frequency() * gameTickCount / 400, 140.14, 0.05) << gameTickCount << " ticks";
}

}  // namespace

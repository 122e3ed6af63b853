// This episode's ending: its calls in order (music, pages, picture, sound, waits, the
// white fade, the boxes, the congratulations, the ordering information and
// the star bonus) with and without an AdLib, the pages and the final boxes
// read back at their key waits.
#include "game/frontend/ending.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "game/engine/buffers.h"
#include "game/engine/input.h"
#include "game/engine/music.h"
#include "game/engine/scancodes.h"
#include "game/engine/status_bar.h"
#include "game/engine/timer.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"
#include "tests/game/key_typer.h"
#include "tests/game/screen_waits.h"
#include "tests/support/interrupt_pump.h"
#include "tests/support/temp_folder.h"
#include "tools/mkepisode/group_writer.h"

namespace {

constexpr int ENDING_PAGE_COUNT = 6;  // the text pages of the story's end
// 6 + 2 + 1 + 1 = 10. It sets both how many Spaces the typer is given and how many snapshots a
// full run must leave.
constexpr int ENDING_KEY_WAITS = 10;  // six pages, two boxes, congratulations, ordering

// The trace hooks are lambdas without captures, so they reach the running test through static
// pointers: SetUp aims log_ and musicAtWaits_ at this object's vectors, and TearDown clears them
// before those vectors die.
class EndingTest : public ScreenWaitsTest {
protected:
    void SetUp() override {
        ScreenWaitsTest::SetUp();
        ResetMusicGlobals();
        ResetStatusBarGlobals();
        // Entered before the songs are written, so that the files named by musicNames land in the
        // temporary folder.
        ASSERT_TRUE(folder_.Enter("velto-ending-"));
        for (u16 music : {MUSIC_ENDING, MUSIC_MENU})
            ASSERT_TRUE(mkepisode::WriteFile(musicNames[music], mkepisode::MakeSong(music)));
        // The game's buffer pointers are aimed at memory the fixture owns. masked_ also receives
        // the menu song, which LoadedSong reads back from offset 2.
        misc_.assign(35000, 0);
        masked_.assign(40000, 0);
        miscData = misc_.data();
        maskedTileData = masked_.data();
        log_ = &events_;
        waitHardTrace = [](u16 ticks) {
            current_->waits_++;
            Wait(ticks);
        };
        screenWaitTrace = [](u16 x, u16 y) {
            current_->Snap(x, y);
            Event("key " + std::to_string(x) + "," + std::to_string(y));
            // Records the song in the buffer at the moment of the wait, so music_ gets one entry
            // for each key wait, in step with the snapshots.
            musicAtWaits_->push_back(activeMusic == nullptr ? "none" : LoadedSong());
        };
        musicAtWaits_ = &music_;
        startSoundTrace = [](u16 n) { Event("sound " + std::to_string(n)); };
        startMenuMusicTrace = [](u16 n) { Event("music " + std::to_string(n)); };
        stopMusicTrace = [] { Event("stop music"); };
    }
    void TearDown() override {
        startSoundTrace = nullptr;
        startMenuMusicTrace = nullptr;
        stopMusicTrace = nullptr;
        log_ = nullptr;
        musicAtWaits_ = nullptr;
        miscData = nullptr;
        maskedTileData = nullptr;
        folder_.Leave();
        ResetMusicGlobals();
        ResetStatusBarGlobals();
        ScreenWaitsTest::TearDown();
    }

    // Runs of 3- and 4-tick waits are counted; a run of 1-tick waits (a frame
    // unfolding) is noted with what the palette shows then; long waits are
    // listed.
    static void Wait(u16 ticks) {
        std::vector<std::string>& log = *log_;
        if (ticks == 3 || ticks == 4) {
            // The count is kept in the text of the last entry: a 3-tick wait after "3s x15"
            // matches the prefix "3s x", reads 15 and rewrites the entry as "3s x16". Any other
            // entry in between starts a new run.
            const std::string run = std::to_string(ticks) + "s x";
            if (!log.empty() && log.back().rfind(run, 0) == 0) {
                log.back() = run + std::to_string(std::stoi(log.back().substr(run.size())) + 1);
            } else {
                log.push_back(run + "1");
            }
        } else if (ticks == 1) {
            // Just the first 1-tick wait of a run is noted, with the palette of that moment. A
            // fade-in of 1-tick waits straight after a frame therefore disappears into the same
            // "unfold" entry.
            if (!log.empty() && log.back().rfind("unfold", 0) == 0) return;
            bool black = true, white = true, shown = true;
            for (int i = 0; i < 16; ++i) {
                const u8 p = ega_get_palette_register(static_cast<u8>(i));
                black = black && p == 0;
                white = white && p == 23;
                // The standard colours are registers 0 to 7 holding their own number and 8 to 15
                // holding it plus 8, so register 8 holds 16 and register 15 holds 23.
                shown = shown && p == (i < 8 ? i : i + 8);
            }
            log.push_back(black ? "unfold on black" : white ? "unfold on white" : shown ? "unfold shown" : "unfold");
        } else {
            log.push_back("wait " + std::to_string(ticks));
        }
    }
    static void Event(const std::string& e) { log_->push_back(e); }
    // Which of the two songs the menu buffer holds.
    static std::string LoadedSong() {
        for (u16 music : {MUSIC_ENDING, MUSIC_MENU}) {
            const std::vector<u8> song = mkepisode::MakeSong(music);
            // The cap keeps the comparison inside the buffer: 2 + 39996 = 39998 of the 40000 bytes
            // in masked_.
            const size_t n = std::min<size_t>(song.size(), 39996);
            if (activeMusic == maskedTileData && std::memcmp(maskedTileData + 2, song.data(), n) == 0)
                return "song " + std::to_string(music);
        }
        return "other";
    }

    void RunEnding(bool card) {
        // Stopped and started again around the change, so that the driver's own idea of the card
        // is renewed; the assertion below checks that it took. If it fails, this helper returns
        // before the ending is shown, and the caller carries on with an empty log.
        StopAdLib();
        adlib_set_present(card);
        StartAdLib();
        ASSERT_EQ(isAdLibPresentPrivate, card ? 1 : 0);
        InterruptPump pump(8, 0);
        KeyTyper typer(std::vector<u8>(ENDING_KEY_WAITS, SCANCODE_SPACE));
        ShowEnding();
    }

    TempWorkingFolder folder_;
    std::vector<u8> misc_, masked_;
    std::vector<std::string> events_, music_;
    static inline std::vector<std::string>* log_ = nullptr;
    static inline std::vector<std::string>* musicAtWaits_ = nullptr;
};

// One list serves the runs with and without a card, because the hooks log the calls for music even
// when nothing can play. It holds for zero stars.
std::vector<std::string> ExpectedEvents() {
    std::vector<std::string> e = {"music 8"};
    for (int page = 0; page < ENDING_PAGE_COUNT; ++page) {
        // The fade-out of one page and the fade-in of the page before stay separate runs of 16
        // because the key entry lies between them.
        e.insert(e.end(), {"3s x16", "unfold on black", "3s x16", "key 37,21"});
    }
    // "3s x32" is two fades of 16 waits with nothing logged between them. The boxes' key cells are
    // their last inner ones: a box 24 wide from column 8 ends at column 31, which gives column 30,
    // in row 1 of three rows and row 3 of five.
    e.insert(e.end(), {// the end picture between its own fades, no fade-out before it
                       "stop music", "3s x32", "unfold shown", "sound 42", "wait 200", "music 18", "key 30,1",
                       // to white, the last box, fade-in 3
                       "4s x16", "unfold on white", "3s x16", "wait 100", "key 30,3",
                       // congratulations, ordering, the star bonus (no stars: its fade-out)
                       "3s x16", "unfold on black", "key 37,21", "3s x16", "unfold on black", "key 37,22",
                       "stop music", "3s x16"});
    return e;
}

TEST_F(EndingTest, CallsInOrderWithAnAdLib) {
    RunEnding(true);
    EXPECT_EQ(events_, ExpectedEvents());
    std::vector<std::string> music(ENDING_PAGE_COUNT, "song 8");
    // Six pages and four later waits make the ten. Song 18 is still loaded at the ordering page,
    // since the last "stop music" comes after that page's key.
    music.insert(music.end(), 4, "song 18");
    EXPECT_EQ(music_, music) << "the menu buffer's song at each key wait";
}

TEST_F(EndingTest, WithoutAnAdLibNoMusicAndTheSamePages) {
    RunEnding(false);
    EXPECT_EQ(events_, ExpectedEvents());
    EXPECT_EQ(music_, std::vector<std::string>(ENDING_KEY_WAITS, "none"));
    EXPECT_EQ(activeMusic, nullptr);
    ASSERT_EQ(snaps_.size(), static_cast<size_t>(ENDING_KEY_WAITS));
}

TEST_F(EndingTest, PagesAndFinalBoxes) {
    // Set after SetUp has reset the status bar globals. With stars to count, the closing events
    // may differ from ExpectedEvents, so this test leaves the log alone.
    gameStars = 2;
    gameScore = 100;
    RunEnding(false);
    ASSERT_EQ(snaps_.size(), static_cast<size_t>(ENDING_KEY_WAITS));
    for (int p = 0; p < ENDING_PAGE_COUNT; ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const WaitSnapshot& s = snaps_[p];
        EXPECT_EQ(s.markerKept, p > 0) << "only the first page starts on a clear screen";
        EXPECT_TRUE(PaletteShown(s));
        EXPECT_EQ(At(s, 1, 1, 38), std::string(38, '#'));
        EXPECT_EQ(At(s, 1, 22, 38), std::string(38, '#'));
        EXPECT_EQ(At(s, 2, 2, 36), std::string(36, ' ')) << "no title";
        EXPECT_EQ(At(s, 13, 21, 14), "Press ANY key.");
        for (const ScreenLine& line : endingPages[p].lines)
            EXPECT_EQ(At(s, line.x, line.y, std::strlen(line.text)), line.text);
        for (const ScreenCartoon& c : endingPages[p].cartoons) ExpectCartoon(s, c.number, c.x, c.y);
    }
    // The loop above takes its expectations from the table itself and would pass if a cartoon were
    // dropped from it; these three are pinned by number and place.
    ExpectCartoon(snaps_[0], 18, 3, 17);
    ExpectCartoon(snaps_[3], 11, 3, 10);
    ExpectCartoon(snaps_[5], 13, 14, 12);

    const WaitSnapshot& whee = snaps_[6];
    const std::vector<std::string> wheeBox = {
        "########################",
        "#      WEEEEEEEE!      #",
        "########################",
    };
    for (int r = 0; r < 3; ++r) EXPECT_EQ(At(whee, 8, r, 24), wheeBox[r]) << "row " << r;
    // Read after the whole ending has returned, so it also shows that no later screen left other
    // contents in the buffer.
    EXPECT_EQ(miscDataContents, 4) << "the end picture";

    const WaitSnapshot& end = snaps_[7];
    const std::vector<std::string> endBox = {
        "########################",
        "#  Velto has the best  #",
        "# birthday of his life.#",
        "#       The End!       #",
        "########################",
    };
    for (int r = 0; r < 5; ++r) EXPECT_EQ(At(end, 8, r, 24), endBox[r]) << "row " << r;
    EXPECT_TRUE(PaletteShown(end));
    // Row 5 is the first row below the taller box, which covers rows 0 to 4, so the picture there
    // must be the same at both waits.
    EXPECT_EQ(At(end, 8, 5, 24), At(whee, 8, 5, 24)) << "drawn over the picture, no clear";

    const WaitSnapshot& congratulations = snaps_[8];
    EXPECT_FALSE(congratulations.markerKept);
    EXPECT_EQ(At(congratulations, 12, 1, 16), "CONGRATULATIONS!");
    EXPECT_EQ(At(congratulations, 1, 22, 38), std::string(38, '#'));
    EXPECT_EQ(At(congratulations, 13, 21, 14), "Press ANY key.");
    EXPECT_TRUE(PaletteShown(congratulations));
    const WaitSnapshot& ordering = snaps_[9];
    EXPECT_EQ(At(ordering, 10, 1, 20), "Ordering Information");
    EXPECT_EQ(At(ordering, 2, 4, 30), "      VELTO'S STARWARD JOURNEY");

    // Then the star bonus: every star counted into the score.
    EXPECT_EQ(gameStars, 0u);
    EXPECT_EQ(gameScore, 100u + 2 * 1000);
}

TEST_F(EndingTest, AKeyHeldFromPlayDoesNotSkipTheFirstPage) {
    // Static so that the captureless hook can use it, and set back to zero because it outlives a
    // single run of the test.
    static std::atomic<int> waitsSeen{0};
    waitsSeen = 0;
    // Replaces the fixture's hook: this test needs the snapshots and a count of waits begun, not
    // the event or music logs.
    screenWaitTrace = [](u16 x, u16 y) {
        current_->Snap(x, y);
        waitsSeen++;
    };
    // The typer is handed over as a function that makes it, so its Spaces start when the helper
    // calls for them and not before. A result of 1 means the first wait had begun, and no second
    // one, when the held key was let go.
    const int waitsAtRelease = ShowWithKeyHeldFromPlay(SCANCODE_RIGHT, waitsSeen, ShowEnding, [] {
        return KeyTyper(std::vector<u8>(ENDING_KEY_WAITS, SCANCODE_SPACE));
    });
    EXPECT_EQ(waitsAtRelease, 1) << "page 1 waits for the held key's release";
    EXPECT_EQ(snaps_.size(), static_cast<size_t>(ENDING_KEY_WAITS));
}

// The line counts the pages are laid out for: the six story pages, the two
// boxes over the end picture and the congratulations.
TEST(EndingPagesTest, TablesHaveTheirLineCounts) {
    // Nine tables: 0 to 5 are the story, 6 and 7 the boxes, 8 the congratulations. Asserted first
    // because the lines below index up to 8.
    ASSERT_EQ(endingPages.size(), static_cast<size_t>(ENDING_PAGE_COUNT + 3));
    size_t story = 0;
    for (int p = 0; p < ENDING_PAGE_COUNT; ++p) story += endingPages[p].lines.size();
    EXPECT_EQ(story, 46u);
    EXPECT_STREQ(endingPages[ENDING_PAGE_COUNT].title, "WEEEEEEEE!");
    EXPECT_EQ(endingPages[ENDING_PAGE_COUNT + 1].lines.size(), 3u);
    EXPECT_STREQ(endingPages[ENDING_PAGE_COUNT + 2].title, "CONGRATULATIONS!");
    EXPECT_EQ(endingPages[ENDING_PAGE_COUNT + 2].lines.size(), 14u);
}

}  // namespace

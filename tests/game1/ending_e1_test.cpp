// This episode's ending: its calls in order (no music, the end picture, the
// fade to white, the typed page of the episodes to come, the thank-you box,
// the five ordering pages, the star bonus), with and without an AdLib, and
// its pages read back at their key waits.
#include "game/frontend/ending.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "game/engine/buffers.h"
#include "game/engine/music.h"
#include "game/engine/scancodes.h"
#include "game/engine/status_bar.h"
#include "platform/pc/ports.h"
#include "tests/game1/screens_trace_e1.h"
#include "tests/support/interrupt_pump.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int ENDING_KEY_WAITS = 8;  // picture, teaser, thank you, five ordering pages

class EndingEpisodeOneTest : public ScreenTraceTest {
protected:
    void SetUp() override {
        // Before the traces are set: the reset clears the music's.
        ResetMusicGlobals();
        ResetStatusBarGlobals();
        ScreenTraceTest::SetUp();
        ASSERT_TRUE(folder_.Enter("velto-ending1-"));
        misc_.assign(35000, 0);
        masked_.assign(40000, 0);
        miscData = misc_.data();
        maskedTileData = masked_.data();
    }
    void TearDown() override {
        miscData = nullptr;
        maskedTileData = nullptr;
        folder_.Leave();
        ScreenTraceTest::TearDown();
        ResetMusicGlobals();
        ResetStatusBarGlobals();
    }

    void RunEnding(bool card) {
        StopAdLib();
        adlib_set_present(card);
        StartAdLib();
        ASSERT_EQ(isAdLibPresentPrivate, card ? 1 : 0);
        InterruptPump pump(8, 0);
        WaitTyper typer(ENDING_KEY_WAITS, SCANCODE_SPACE, begun_);
        ShowEnding();
    }

    TempWorkingFolder folder_;
    std::vector<u8> misc_, masked_;
};

std::vector<std::string> ExpectedTrace() {
    return {"wait 5", "fade-out 3",
            // the end picture between its own fades (the first finds the screen black)
            "stop music", "3s x16", "fade-in 3", "key 39,24",
            // to white, the teaser's frame on the white screen, fade-in 3, the typed lines
            "fade-white 4", "unfold on white", "fade-in 3", "typing", "key 37,23",
            // the thank-you box
            "fade-out 3", "unfold on black", "fade-in 3", "wait 100", "key 30,8",
            // the ordering pages
            "fade-out 3", "unfold on black", "fade-in 1", "key 37,22", "fade-out 1", "unfold on black", "fade-in 1",
            "key 37,21", "fade-out 1", "unfold on black", "fade-in 1", "key 37,21", "fade-out 1", "unfold on black",
            "fade-in 1", "key 37,17", "fade-out 1", "unfold on black", "fade-in 1", "key 37,19",
            // the star bonus without stars: its fade-out
            "stop music", "fade-out 3"};
}

TEST_F(EndingEpisodeOneTest, CallsInOrderWithoutMusicWithAnAdLib) {
    RunEnding(true);
    EXPECT_EQ(Trace(), ExpectedTrace());
    EXPECT_EQ(activeMusic, nullptr) << "no music loaded";
}

TEST_F(EndingEpisodeOneTest, CallsInOrderWithoutAnAdLib) {
    RunEnding(false);
    EXPECT_EQ(Trace(), ExpectedTrace());
    EXPECT_EQ(snaps_.size(), static_cast<size_t>(ENDING_KEY_WAITS));
}

TEST_F(EndingEpisodeOneTest, PagesAndBoxes) {
    gameStars = 3;
    gameScore = 500;
    RunEnding(false);
    ASSERT_EQ(snaps_.size(), static_cast<size_t>(ENDING_KEY_WAITS));

    const WaitSnapshot& picture = snaps_[0];
    EXPECT_EQ(miscDataContents, 4) << "the end picture";
    EXPECT_FALSE(picture.markerKept) << "the picture covers the page";
    EXPECT_TRUE(PaletteShown(picture));

    const WaitSnapshot& teaser = snaps_[1];
    EXPECT_FALSE(teaser.markerKept) << "cleared after the white fade";
    EXPECT_TRUE(PaletteShown(teaser));
    EXPECT_EQ(At(teaser, 1, 1, 38), std::string(38, '#'));
    EXPECT_EQ(At(teaser, 1, 24, 38), std::string(38, '#'));
    EXPECT_EQ(At(teaser, 2, 2, 36), std::string(36, ' ')) << "no title";
    EXPECT_EQ(At(teaser, 13, 23, 14), "Press ANY key.");
    ExpectCartoon(teaser, 16, 6, 13);
    ExpectCartoon(teaser, 17, 30, 22);
    // Thirteen typed lines: column 16 of rows 4-6 and 8-11, column 3 of rows
    // 15-19 and 21, the last the game's title.
    ASSERT_EQ(endingPages.size(), 2u);
    const ScreenPage& page = endingPages[0];
    ASSERT_EQ(page.lines.size(), 13u);
    const std::vector<std::pair<int, int>> cells = {{16, 4},  {16, 5},  {16, 6},  {16, 8}, {16, 9},
                                                    {16, 10}, {16, 11}, {3, 15},  {3, 16}, {3, 17},
                                                    {3, 18},  {3, 19},  {3, 21}};
    for (size_t i = 0; i < cells.size(); ++i) {
        const ScreenLine& line = page.lines[i];
        SCOPED_TRACE(line.y);
        EXPECT_EQ((std::pair<int, int>(line.x, line.y)), cells[i]);
        ASSERT_EQ(std::string(line.text, 4), "\xFC" "003") << "typed";
        const std::string text = line.text + 4;
        EXPECT_EQ(At(teaser, line.x, line.y, text.size()), text);
    }
    EXPECT_EQ(std::string(page.lines[12].text + 4), "VELTO'S STARWARD JOURNEY!");

    const WaitSnapshot& thanks = snaps_[2];
    EXPECT_FALSE(thanks.markerKept);
    EXPECT_TRUE(PaletteShown(thanks));
    const std::vector<std::string> box = {
        "########################",
        "#       Thank you      #",
        "#      for playing!    #",
        "########################",
    };
    for (int r = 0; r < 4; ++r) EXPECT_EQ(At(thanks, 8, 6 + r, 24), box[r]) << "row " << 6 + r;
    EXPECT_EQ(thanks.text[5], std::string(40, thanks.text[5][0])) << "nothing above the box";

    EXPECT_EQ(At(snaps_[3], 10, 1, 20), "Ordering Information");
    EXPECT_EQ(At(snaps_[7], 9, 2, 23), "About Nebulark Software");

    // Then the star bonus: every star counted into the score.
    EXPECT_EQ(gameStars, 0u);
    EXPECT_EQ(gameScore, 500u + 3 * 1000);
}

TEST_F(EndingEpisodeOneTest, AKeyHeldFromPlayDoesNotSkipThePicture) {
    const int waitsAtRelease = ShowWithKeyHeldFromPlay(SCANCODE_RIGHT, begun_, ShowEnding, [this] {
        return WaitTyper(ENDING_KEY_WAITS, SCANCODE_SPACE, begun_);
    });
    EXPECT_EQ(waitsAtRelease, 1) << "the picture waits for the held key's release";
    EXPECT_EQ(snaps_.size(), static_cast<size_t>(ENDING_KEY_WAITS));
}

}  // namespace

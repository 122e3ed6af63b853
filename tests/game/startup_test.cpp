// Start-up on the generated episode (buffers, video memory, tables, the
// keyboard vector, the configuration defaults, the credits box) and the
// orderly exit in a child process.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "game/engine/draw.h"
#include "game/engine/group_files.h"
#include "game/engine/input.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/music.h"
#include "game/engine/status_bar.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"
#include "game/frontend/config.h"
#include "game/session/saves.h"
#include "game/session/session.h"
#include "game/session/startup.h"
#include "platform/pc/dos_compat.h"
#include "platform/pc/ega.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"
#include "tests/game/reset_game.h"
#include "tests/support/ega_decode.h"
#include "tests/support/fake_host.h"
#include "tests/support/interrupt_pump.h"
#include "tests/support/no_descriptors.h"

namespace fs = std::filesystem;

namespace {

// A temporary working folder holding a copy of the generated episode files.
class EpisodeFolder {
public:
    // The folder becomes the working directory of the whole process, so relative names used
    // afterwards resolve inside the copy. Without a source directory the constructor still
    // succeeds and leaves the folder empty, which is why callers ask HasEpisode() before relying
    // on it.
    explicit EpisodeFolder(const std::string& tag) {
        source_ = VELTO_TEST_EPISODE_DIR;
        dir_ = fs::temp_directory_path() / ("velto-" + tag + "-" + std::to_string(getpid()));
        // A folder left by an earlier process with the same id would otherwise survive, and
        // fs::copy with its default options reports an error when the target file already exists.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        if (!source_.empty() && fs::is_directory(source_)) {
            for (const auto& entry : fs::directory_iterator(source_)) fs::copy(entry.path(), dir_ / entry.path().filename());
        }
        // The old directory has to be read before the switch, since the destructor returns to it.
        old_ = fs::current_path();
        fs::current_path(dir_);
    }
    ~EpisodeFolder() {
        // The process leaves the folder before deleting it, so it never stands in a removed
        // working directory.
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    bool HasEpisode() const { return fs::exists(dir_ / stnGroupFilename) && fs::exists(dir_ / volGroupFilename); }
    const fs::path& dir() const { return dir_; }

private:
    fs::path source_, dir_, old_;
};

// Makes "save" inside the episode folder the game's save folder (writePath
// points into the returned string, which lives until the next call).
const std::string& UseSaveFolder(const EpisodeFolder& folder) {
    static std::string saveFolder;
    saveFolder = (folder.dir() / "save").string();
    // The folder must exist before a test puts files in it, because std::ofstream does not create
    // directories.
    fs::create_directories(saveFolder);
    writePath = saveFolder.c_str();
    return saveFolder;
}

// A whole entry as the group lookup serves it.
std::vector<u8> Entry(const char* name) {
    FILE* fp = GroupEntryFp(name);
    // The lookup reports the entry's length through a global, so the vector is sized straight
    // after it, before another lookup can change the value.
    std::vector<u8> bytes(lastGroupEntryLength);
    if (!bytes.empty()) ReadGroupEntry(fp, bytes.data(), bytes.size());
    std::fclose(fp);
    return bytes;
}

// Counts the open descriptors of this process through /proc. The iteration holds a descriptor of
// its own, which adds the same one to each result, so compare two counts with each other and do
// not read one as an absolute number.
int OpenDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& fd : fs::directory_iterator("/proc/self/fd")) count++;
    return count;
}

// Start-up runs once for the suite, and the tests then inspect what it left behind. A test that
// changes this shared state would influence the ones after it.
class StartupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new EpisodeFolder("startup");
        // Returning early leaves started_ false, which makes SetUp() fail each test with a message
        // instead of letting it read state that was never set up.
        if (!folder_->HasEpisode()) return;
        ResetGame();
        // This value and the next are the opposite of what StateAfterStartup expects (0 and 1), so
        // that test passes only if something during start-up really wrote them. They come after
        // ResetGame() so that the reset cannot replace them.
        isJoystickReady = 1;
        isSoundEnabled = 0;
        descriptorsBefore_ = OpenDescriptors();
        {
            // The pump exists only for the call. Both descriptor counts are taken outside its
            // scope, so anything it holds open while running is not mistaken for a stream that
            // start-up left open.
            InterruptPump pump(8, 0);
            Startup();
        }
        descriptorsAfter_ = OpenDescriptors();
        started_ = true;
    }
    static void TearDownTestSuite() {
        // GoogleTest also calls this when the suite set-up returned early, so the AdLib service is
        // stopped only if start-up ran. The folder goes last, because deleting it also changes the
        // working directory back.
        if (started_) StopAdLib();
        ResetStartupGlobals();
        delete folder_;
        folder_ = nullptr;
        started_ = false;
    }
    void SetUp() override {
        // A fatal failure in SetUp() makes GoogleTest skip the test body.
        if (!started_) GTEST_FAIL() << "no generated episode in " VELTO_TEST_EPISODE_DIR;
    }

    // These are static because the suite set-up is static and each test gets a new fixture object.
    // They carry the result of the one start-up from test to test.
    static inline EpisodeFolder* folder_ = nullptr;
    static inline bool started_ = false;
    static inline int descriptorsBefore_ = 0, descriptorsAfter_ = 0;
};

TEST_F(StartupTest, BuffersAreSizedFromTheirEntries) {
    struct Case {
        const char* entry;
        u32 size;
        u32 expected;
    };
    const u32 actors = static_cast<u32>(Entry("ACTORS.MNI").size());
    // Apart from the actor blocks, an expected size is the low 16 bits of the entry's length: an
    // entry of 70000 bytes would give 70000 - 65536 = 4464. The actor data is split instead into
    // two blocks of 65535 bytes and a rest, so an ACTORS.MNI of 150000 bytes would leave 150000 -
    // 131070 = 18930 for block 2.
    const Case cases[] = {
        {"SOUNDS.MNI", soundDataSize[0], static_cast<u16>(Entry("SOUNDS.MNI").size())},
        {"SOUNDS2.MNI", soundDataSize[1], static_cast<u16>(Entry("SOUNDS2.MNI").size())},
        {"SOUNDS3.MNI", soundDataSize[2], static_cast<u16>(Entry("SOUNDS3.MNI").size())},
        {"PLAYERS.MNI", playerTileDataSize, static_cast<u16>(Entry("PLAYERS.MNI").size())},
        {"ACTRINFO.MNI", actorInfoDataSize, static_cast<u16>(Entry("ACTRINFO.MNI").size())},
        {"PLYRINFO.MNI", playerInfoDataSize, static_cast<u16>(Entry("PLYRINFO.MNI").size())},
        {"CARTINFO.MNI", cartoonInfoDataSize, static_cast<u16>(Entry("CARTINFO.MNI").size())},
        {"ACTORS.MNI block 0", actorTileDataSize[0], 65535},
        {"ACTORS.MNI block 1", actorTileDataSize[1], 65535},
        {"ACTORS.MNI block 2", actorTileDataSize[2], actors > 131070 ? actors - 131070 : 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.size, c.expected) << c.entry;
    for (u8* buffer : {miscData, maskedTileData, soundData1, soundData2, soundData3, playerTileData,
                       actorTileData[0], actorTileData[1], actorTileData[2], actorInfoData, playerInfoData,
                       cartoonInfoData, fontTileData, tileAttributeData})
        EXPECT_NE(buffer, nullptr);
    EXPECT_NE(mapData, nullptr);
}

TEST_F(StartupTest, LoadedDataEqualsTheEntries) {
    const std::vector<u8> actors = Entry("ACTORS.MNI");
    for (int block = 0; block < 3; block++) {
        // Blocks start 65535 bytes apart, not 65536, so the three begin at 0, 65535 and 131070.
        size_t from = static_cast<size_t>(block) * 65535;
        // The count is the smaller of the recorded block size and what the entry still holds from
        // that offset. With an entry of 150000 bytes, block 2 compares at most 18930 bytes, even
        // if its recorded size were larger.
        size_t count = std::min<size_t>(actorTileDataSize[block], actors.size() > from ? actors.size() - from : 0);
        EXPECT_TRUE(std::equal(actors.begin() + static_cast<long>(from), actors.begin() + static_cast<long>(from + count),
                               actorTileData[block]))
            << "actor block " << block;
    }
    const std::vector<u8> players = Entry("PLAYERS.MNI");
    EXPECT_TRUE(std::equal(players.begin(), players.begin() + playerTileDataSize, playerTileData));
    const std::vector<u8> info = Entry("ACTRINFO.MNI");
    EXPECT_TRUE(std::equal(info.begin(), info.begin() + actorInfoDataSize, actorInfoData));

    // This is an assertion, so the attribute comparison below is reached only when the AdLib was
    // detected.
    ASSERT_EQ(isAdLibPresent.load(), 1) << "the emulated OPL2 is always found";
    const std::vector<u8> attributes = Entry("TILEATTR.MNI");
    // The comparison reads TILE_ATTRIBUTE_DATA_SIZE bytes from the vector, so a shorter entry has
    // to stop the test here.
    ASSERT_GE(attributes.size(), TILE_ATTRIBUTE_DATA_SIZE);
    EXPECT_TRUE(std::equal(attributes.begin(), attributes.begin() + TILE_ATTRIBUTE_DATA_SIZE, tileAttributeData));
}

// Font data comes in groups of five bytes whose first byte is the mask, so the bytes at 0, 5, 10
// and so on must be the complement of the entry and the others unchanged. Inverting a second time
// would bring back the original byte and fail, just as leaving it alone would.
TEST_F(StartupTest, FontMasksAreInvertedExactlyOnce) {
    const std::vector<u8> font = Entry("FONTS.MNI");
    ASSERT_GE(font.size(), FONT_TILE_DATA_SIZE);
    int inverted = 0;
    for (u32 i = 0; i < FONT_TILE_DATA_SIZE; i++) {
        u8 expected = i % 5 == 0 ? static_cast<u8>(~font[i]) : font[i];
        EXPECT_EQ(fontTileData[i], expected) << "byte " << i;
        if (i % 5 == 0) inverted++;
    }
    // Guards the loop itself: 4000 bytes in groups of five hold 800 masks, so a changed table size
    // shows up here.
    EXPECT_EQ(inverted, 800);
}

// The entries store four consecutive bytes for each video offset, one for each plane. Byte i * 4 +
// p must therefore be in plane p at vram + i: for TILES.MNI, byte 14 (i = 3, p = 2) belongs in
// plane 2 at 0x4003. The solid tiles end at 0x4000 + 16000 = 0x7E80, below the status tiles at
// 0x8000.
TEST_F(StartupTest, SolidAndStatusTilesAreDeinterleavedIntoVideoMemory) {
    struct Case {
        const char* entry;
        u16 vram;
        u32 offsets;
    };
    for (const Case& c : {Case{"TILES.MNI", 0x4000, 16000}, Case{"STATUS.MNI", 0x8000, 1824}}) {
        const std::vector<u8> tiles = Entry(c.entry);
        // Four bytes are read for each offset, so TILES.MNI needs at least 64000 bytes and
        // STATUS.MNI 7296.
        ASSERT_GE(tiles.size(), c.offsets * 4) << c.entry;
        // Mismatches are counted and checked once, so a wrong layout gives one failure for the
        // entry and not thousands.
        int wrong = 0;
        for (u32 i = 0; i < c.offsets; i++)
            for (int p = 0; p < 4; p++)
                if (ega_peek_plane(p, static_cast<u16>(c.vram + i)) != tiles[i * 4 + p]) wrong++;
        EXPECT_EQ(wrong, 0) << c.entry;
    }
}

// The table repeats every 18 rows and every 40 columns, with 320 added for a row and 8 for a
// column, so an index past the edge wraps to the start of the backdrop.
TEST_F(StartupTest, BackdropTableFormula) {
    for (int r = 0; r < BACKDROP_TABLE_ROWS; r++)
        for (int c = 0; c < BACKDROP_TABLE_COLUMNS; c++)
            ASSERT_EQ(backdropTable[r][c], (r % 18) * 320 + (c % 40) * 8) << "[" << r << "][" << c << "]";
    // A worked corner, independent of the loop bounds: row 35 wraps to 17 and column 79 to 39,
    // which gives 5440 + 312 = 5752.
    EXPECT_EQ(backdropTable[35][79], 17 * 320 + 39 * 8);
}

TEST_F(StartupTest, StateAfterStartup) {
    // The new keyboard handler must be installed and the one found before it kept in savedInt9.
    // Losing the old one would leave nothing to put back at exit.
    EXPECT_EQ(getvect(9), &KeyboardInterruptService);
    EXPECT_EQ(savedInt9.load(), &bios_stub_handler);
    EXPECT_EQ(getvect(8), &TimerInterruptService);
    EXPECT_EQ(isJoystickReady, 0);
    EXPECT_EQ(totalMemFreeBefore, 655360u);
    EXPECT_EQ(totalMemFreeAfter, 655360u);
    EXPECT_EQ(descriptorsAfter_, descriptorsBefore_) << "every stream start-up opened is closed";
    // No configuration file: the defaults, which also switch the sound on again.
    EXPECT_EQ(scancodeNorth, 0x48);
    EXPECT_EQ(scancodeSouth, 0x50);
    EXPECT_EQ(scancodeWest, 0x4B);
    EXPECT_EQ(scancodeEast, 0x4D);
    EXPECT_EQ(scancodeJump, 0x39);
    EXPECT_EQ(scancodeBomb, 0x38);
    EXPECT_EQ(isMusicEnabled, 1);
    EXPECT_EQ(isSoundEnabled.load(), 1);
    EXPECT_EQ(highScoreValues[0], 1000000u);
    EXPECT_EQ(highScoreValues[9], 0u);
}

TEST_F(StartupTest, CreditsBoxIsLeftOnPageZero) {
    EgaCellDictionary dict;
    // The solid tiles take 8 offsets each, so the 16000 offsets from 0x4000 hold 2000 tiles and
    // 1999 is the last. It serves as the background behind the box's letters.
    const EgaCell interior = ega_store_cell(static_cast<u16>(0x4000 + 1999 * 8));
    for (int c = 32; c <= 126; c++) {
        // Each glyph is combined with the interior tile before it enters the dictionary, because a
        // screen cell shows both together and the bare glyph would not match it. Characters
        // without a glyph are left out.
        const u8* glyph = FontGlyph(static_cast<u8>(c));
        if (glyph) dict.add(ega_cell_from_masked_tile(glyph, interior), static_cast<char>(c));
    }
    // Each string is one screen row and each character one cell, so the indices below are rows and
    // the substr() offsets are columns.
    auto lines = ega_screen_text(ega_decode_screen(0), dict);
    EXPECT_EQ(lines[5].substr(16, 9), "A game by");
    EXPECT_EQ(lines[7].substr(13, 15), "Wendel K Marrow");
    EXPECT_EQ(lines[9].substr(19, 3), "and");
    // The player-frame escapes take no column: the name follows the three blanks.
    EXPECT_EQ(lines[11].substr(11, 18), "Anselm T Brookvale");
    EXPECT_EQ(lines[13].substr(14, 12), "Version 1.20");
    // The letters are still found in page 0 although all sixteen palette registers are 0, so the
    // box was faded out and not erased.
    for (int i = 0; i < 16; i++) EXPECT_EQ(ega_get_palette_register(i), 0) << "faded out at the end";
}

// A configuration file in the save folder is read after the pre-title
// picture and overrides the sound switch that the keyboard hook set.
TEST(StartupConfigurationTest, TheSaveFolderFileOverridesTheDefaults) {
    EpisodeFolder folder("startup-config");
    if (!folder.HasEpisode()) GTEST_FAIL() << "no generated episode in " VELTO_TEST_EPISODE_DIR;
    ResetGame();
    const std::string& saveFolder = UseSaveFolder(folder);
    // The file starts with eight bytes: the scancodes for north, south, west, east, jump and bomb,
    // then the music and sound switches. Score lines follow as text. The length 8 is given
    // explicitly because the last two bytes are zero, and a plain C string would end before them.
    std::ofstream(fs::path(saveFolder) / CONFIG_FILE_NAME, std::ios::binary)
        << std::string("\x11\x1F\x1E\x20\x1D\x2A\x00\x00", 8) << "1234 SAVED\n";
    // The same file by its plain name in the working folder must not be the one read.
    std::ofstream(folder.dir() / CONFIG_FILE_NAME, std::ios::binary)
        << std::string("\x48\x50\x4B\x4D\x39\x38\x01\x01", 8) << "99 WRONG\n";
    {
        InterruptPump pump(8, 0);
        Startup();
    }
    StopAdLib();
    EXPECT_EQ(scancodeNorth, 0x11);
    EXPECT_EQ(scancodeSouth, 0x1F);
    EXPECT_EQ(scancodeWest, 0x1E);
    EXPECT_EQ(scancodeEast, 0x20);
    EXPECT_EQ(scancodeJump, 0x1D);
    EXPECT_EQ(scancodeBomb, 0x2A);
    EXPECT_EQ(isMusicEnabled, 0);
    // Both switches are 0 here while the defaults are 1, so the file's values must have been
    // applied after the defaults.
    EXPECT_EQ(isSoundEnabled.load(), 0);
    EXPECT_EQ(highScoreValues[0], 1234u);
    EXPECT_STREQ(highScoreNames[0], "SAVED");
    EXPECT_EQ(highScoreValues[1], 0u) << "the entries the file does not hold are 0 and empty";
    EXPECT_STREQ(highScoreNames[1], "");
    ResetStartupGlobals();
}

// Start-up removes the dead temporary files that killed writers left beside
// every file the game keeps in the save folder (the configuration, the nine
// slots, the level-start record), whether or not this run writes them; a
// writer's file still locked (another copy writing now) and a player's file
// that only looks like one stay.
TEST(StartupSweepTest, DeadTemporaryFilesOfEverySaveFolderFileAreRemoved) {
    EpisodeFolder folder("startup-sweep");
    if (!folder.HasEpisode()) GTEST_FAIL() << "no generated episode in " VELTO_TEST_EPISODE_DIR;
    ResetGame();
    const fs::path save = UseSaveFolder(folder);
    // The names come from the game's own SaveFileName(), so the test follows any change in how
    // slots are named.
    auto slotName = [](char slot) {
        char name[SAVE_FILE_NAME_SIZE];
        SaveFileName(slot, name);
        return std::string(name);
    };
    // A temporary file's name is the full name of the real file, the marker ".velto-tmp~" and six
    // characters.
    std::vector<std::string> dead = {std::string(CONFIG_FILE_NAME) + ".velto-tmp~Qwe456",
                                     slotName(LEVEL_START_SLOT) + ".velto-tmp~Xyz789"};
    // The loop has no other end than LEVEL_START_SLOT, so SAVE_SLOTS must contain it after the
    // ordinary slots. The slot character completes the six-character suffix: slot '1' gives
    // "Abc121".
    for (const char* slot = SAVE_SLOTS; *slot != LEVEL_START_SLOT; slot++)
        dead.push_back(slotName(*slot) + ".velto-tmp~Abc12" + *slot);
    // Each name stays for a different reason: the first lacks the marker, the second is locked
    // below, and the third has the marker but belongs to no file the game keeps.
    const std::vector<std::string> stay = {slotName('1') + ".tmp-backup", slotName('5') + ".velto-tmp~Liv001",
                                           "OTHER.DAT.velto-tmp~Abc123"};
    for (const std::string& name : dead) std::ofstream(save / name) << "half a record";
    for (const std::string& name : stay) std::ofstream(save / name) << "kept";
    // A living writer holds its temporary file locked.
    const int held = open((save / stay[1]).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // An flock() lock belongs to the open file description, so start-up, opening the file anew in
    // this same process, meets the lock just as it would from another process.
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    {
        InterruptPump pump(8, 0);
        Startup();
    }
    StopAdLib();
    // Closing the descriptor releases the lock, so it must stay open until start-up has finished
    // its sweep.
    close(held);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(save)) left.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so both lists are sorted. Comparing the whole
    // listing also proves that start-up left no file of its own in the save folder.
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = stay;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    ResetStartupGlobals();
}

// With no descriptor left every entry lookup gives a null stream: start-up
// and the full-screen text read zeros and close only the streams that opened.
TEST(StartupWithoutDescriptorsTest, NullStreamsAreReadAsEmptyAndNotClosed) {
    // HasEpisode() is not asked here: no entry can be opened during the run, so it makes no
    // difference whether the files are there.
    EpisodeFolder folder("startup-nofd");
    ResetGame();
    u8* text = dos_map_segment(0xB800, 0);
    ASSERT_NE(text, nullptr);
    // The fill differs from the expected zeros, so the final comparison passes only if the text
    // screen was really written. 4000 bytes are 80 x 25 cells of two bytes.
    std::memset(text, 0x55, 4000);
    std::string errors;
    {
        InterruptPump pump(8, 0);
        // The capture starts before the descriptors run out and is read after the inner scope has
        // given them back, because GoogleTest captures through a temporary file and needs
        // descriptors for both steps.
        testing::internal::CaptureStderr();
        {
            NoDescriptorsLeft noDescriptors;
            EXPECT_TRUE(NoDescriptorsLeft::Exhausted());
            Startup();
            DrawFullscreenText("NOMEMORY.mni");
        }
        errors = testing::internal::GetCapturedStderr();
    }
    StopAdLib();
    for (const char* name : {"SOUNDS.MNI", "PLAYERS.MNI", "ACTORS.MNI", "FONTS.MNI", "NOMEMORY.mni"}) {
        EXPECT_NE(errors.find(std::string("velto: no stream left for group entry ") + name), std::string::npos)
            << name << "\n" << errors;
    }
    EXPECT_EQ(soundDataSize[0], 0u);
    EXPECT_EQ(playerTileDataSize, 0u);
    EXPECT_EQ(actorTileDataSize[2], 0u);
    // If the buffer is null the expression gives 0, which fails the comparison without reading
    // through the pointer.
    EXPECT_EQ(fontTileData != nullptr ? fontTileData[0] : 0, 0xFF);  // an empty font's mask byte, inverted once
    EXPECT_EQ(std::vector<u8>(text, text + 4000), std::vector<u8>(4000, 0));  // the empty screen was shown
    ResetStartupGlobals();
}

// ---- The orderly exit -----------------------------------------------------------

TEST(ExitCleanTest, SavesTheConfigurationRemovesTheLevelStartSaveAndExitsWithZero) {
    EpisodeFolder folder("exit");
    if (!folder.HasEpisode()) GTEST_FAIL() << "no generated episode in " VELTO_TEST_EPISODE_DIR;
    ResetGame();
    const std::string& saveFolder = UseSaveFolder(folder);
    std::ofstream(fs::path(saveFolder) / LEVEL_START_SAVE_NAME) << "level start";
    // No such file exists in the folder, so the defaults are loaded. They are the eight bytes
    // expected at the start of the saved file below.
    LoadConfigurationData("absent.cfg");
    highScoreValues[0] = 4242;
    std::snprintf(highScoreNames[0], HIGH_SCORE_NAME_SIZE, "EXIT");

    // The statement runs in a child process. It inherits the globals set above, but its own
    // changes to memory are lost to the parent, so the checks afterwards look only at files. The
    // AdLib service and the pump are started inside it because threads of the parent do not
    // survive a fork.
    EXPECT_EXIT(
        {
            StartAdLib();
            InterruptPump pump(8, 0);
            ExitClean();
        },
        ::testing::ExitedWithCode(0), "");

    const fs::path config = fs::path(saveFolder) / CONFIG_FILE_NAME;
    ASSERT_TRUE(fs::exists(config));
    std::ifstream in(config, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x48\x50\x4B\x4D\x39\x38\x01\x01", 8));
    // The score line follows the eight bytes directly: "4242", a blank, "EXIT" and a newline make
    // ten characters.
    EXPECT_EQ(bytes.substr(8, 10), "4242 EXIT\n");
    EXPECT_FALSE(fs::exists(fs::path(saveFolder) / LEVEL_START_SAVE_NAME));
    // The saved configuration must not leave a temporary file beside it.
    for (const auto& entry : fs::directory_iterator(saveFolder)) {
        EXPECT_EQ(entry.path().filename().string().find(".velto-tmp~"), std::string::npos) << entry.path();
    }
}

// A save folder too long to join: the exit's line names the file it meant.
TEST(ExitCleanTest, ConfigurationThatCannotBeNamedIsSaidByItsName) {
    EpisodeFolder folder("exit-long");
    if (!folder.HasEpisode()) GTEST_FAIL() << "no generated episode in " VELTO_TEST_EPISODE_DIR;
    ResetGame();
    // The run of x alone is already JOIN_PATH_SIZE long, so the path is too long before the file
    // name is added. The string is a local of the test because writePath points into it for the
    // whole run.
    const std::string longFolder = "saves/" + std::string(JOIN_PATH_SIZE, 'x');
    writePath = longFolder.c_str();
    LoadConfigurationData("absent.cfg");
    // The expected message is a regular expression, which is why x+ can stand for the long run of
    // x. The exit status is still 0: failing to save the configuration does not turn the exit into
    // an error.
    EXPECT_EXIT(
        {
            StartAdLib();
            InterruptPump pump(8, 0);
            ExitClean();
        },
        ::testing::ExitedWithCode(0),
        std::string("velto: cannot write ") + CONFIG_FILE_NAME + " in saves/x+: the folder's path is too long\n");
    EXPECT_FALSE(fs::exists(folder.dir() / "saves"));
}

// ExitClean's order, seen from the timer and from the exit itself. The fade
// runs on the game's timer service, wrapped so that every tick notes what is
// restored by then; the exit notes the rest.
namespace exit_order {

// The state at one moment of the exit. Take() fills it by position, so the order of the fields is
// also the order in which the values are read, and the palette count has to stay last.
struct Snapshot {
    bool keyboardBack, configSaved, speakerOn, levelSave;
    u16 pit;
    int blackRegisters;  // 1 to 15 while the fade runs
};

// Guards fadeTicks, which the timer handler extends and the exit report reads. Take() does not
// lock it, so Report() can call Take() while holding it.
std::mutex lock;
std::vector<Snapshot> fadeTicks;
std::string levelSavePath, configPath;
std::vector<u8> exitScreen;

// Does nothing when called. Only its address matters, as the mark that vector 9 was put back.
void OriginalKeyboard() {}

// The palette is read last (a braced list runs left to right): a snapshot
// that finds the fade unfinished took everything else before it finished.
Snapshot Take() {
    auto black = [] {
        int n = 0;
        for (int i = 0; i < 16; i++) n += ega_get_palette_register(i) == 0;
        return n;
    };
    return {getvect(9) == &OriginalKeyboard, fs::exists(configPath), (inportb(0x61) & 2) != 0,
            fs::exists(levelSavePath), pit_divisor(), black()};
}

// The snapshot comes before the tick: until the tick, a fade step's wait holds
// the game thread still.
void GameTick() {
    Snapshot now = Take();
    // With 0 black registers the fade has not begun and with 16 it is over, so ticks outside the
    // fade are not recorded.
    if (now.blackRegisters != 0 && now.blackRegisters != 16) {  // the fade is running
        std::lock_guard<std::mutex> guard(lock);
        fadeTicks.resize(fadeTicks.size() + 1);
        fadeTicks.back() = now;
    }
    // The real service still has to run on each tick, since the fade's waits depend on it.
    TimerInterruptService();
}

// Writing 0x20 to port 0x20 is the end-of-interrupt command to the PC's interrupt controller,
// which a timer handler that does not chain to another has to send.
void OldTimer() { outportb(0x20, 0x20); }

// One line on standard error, which the parent matches.
void Report(int status) {
    std::lock_guard<std::mutex> guard(lock);
    // std::all_of is true for an empty list, so these flags prove nothing by themselves. The "fade
    // ticks" flag printed before them shows that enough snapshots were taken.
    auto all = [](auto field) {
        return std::all_of(fadeTicks.begin(), fadeTicks.end(), field) ? 1 : 0;
    };
    const Snapshot end = Take();
    const bool black = end.blackRegisters == 16;
    const u8* text = dos_map_segment(0xB800, 0);
    // The size is checked first because 4000 bytes of the entry are compared with text memory.
    const bool shown = text && exitScreen.size() >= 4000 && std::equal(exitScreen.begin(), exitScreen.begin() + 4000, text);
    std::fprintf(stderr,
                 "fade ticks %d, keyboard back %d, config saved %d, speaker on %d, game rate %d, level save %d\n"
                 "exit %d, timer back %d, keyboard back %d, speaker on %d, pit %u, level save %d, black %d, exit screen %d\n",
                 fadeTicks.size() >= 40 ? 1 : 0,  // 15 steps of 3 ticks, a boundary tick aside
                 all([](const Snapshot& s) { return s.keyboardBack; }),
                 all([](const Snapshot& s) { return s.configSaved; }), all([](const Snapshot& s) { return s.speakerOn; }),
                 all([](const Snapshot& s) { return s.pit == PIT_DIVISOR_GAME; }),
                 all([](const Snapshot& s) { return s.levelSave; }), status, getvect(8) == &OldTimer ? 1 : 0, end.keyboardBack ? 1 : 0,
                 end.speakerOn ? 1 : 0, end.pit, end.levelSave ? 1 : 0, black ? 1 : 0, shown ? 1 : 0);
}

}  // namespace exit_order

TEST(ExitCleanTest, SavesFirstThenPutsBackKeyboardFadesSilencesStopsTheTimerAndRemovesTheSave) {
    EpisodeFolder folder("exit-order");
    if (!folder.HasEpisode()) GTEST_FAIL() << "no generated episode in " VELTO_TEST_EPISODE_DIR;
    ResetGame();
    const std::string& saveFolder = UseSaveFolder(folder);
    // Both paths are set before the child starts, because Take() reads them on each timer tick.
    exit_order::levelSavePath = (fs::path(saveFolder) / LEVEL_START_SAVE_NAME).string();
    exit_order::configPath = (fs::path(saveFolder) / CONFIG_FILE_NAME).string();
    std::ofstream(exit_order::levelSavePath) << "level start";
    exit_order::exitScreen = Entry(EXIT_TEXT_SCREEN_NAME);
    ASSERT_GE(exit_order::exitScreen.size(), 4000u);
    LoadConfigurationData("absent.cfg");

    // Vector 8 is set twice on purpose: OldTimer has to be there when StartAdLib() saves the
    // current handler, and GameTick must come after that call to replace the one it installs. The
    // two expected lines show the order by what changes between them: speaker, timer rate and
    // level save are untouched during the fade and gone at the exit.
    EXPECT_EXIT(
        {
            setvect(8, exit_order::OldTimer);  // the handler StartAdLib finds and StopAdLib puts back
            StartAdLib();
            setvect(8, exit_order::GameTick);
            savedInt9 = exit_order::OriginalKeyboard;  // as Startup found it
            setvect(9, KeyboardInterruptService);
            outportb(0x61, inportb(0x61) | 3);         // the speaker sounding
            for (int i = 0; i < 16; i++) SetPaletteRegister(static_cast<u8>(i), 0x3F);  // no register black yet
            fake_host_on_exit(exit_order::Report);
            InterruptPump pump(8, 0);
            ExitClean();
        },
        ::testing::ExitedWithCode(0),
        "fade ticks 1, keyboard back 1, config saved 1, speaker on 1, game rate 1, level save 1\n"
        "exit 0, timer back 1, keyboard back 1, speaker on 0, pit 0, level save 0, black 1, exit screen 1\n");
}

}  // namespace

// The game's group lookup on small group files written into a temporary
// working folder, and JoinPath.
#include "game/engine/group_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tools/mkepisode/group_writer.h"

namespace {

namespace fs = std::filesystem;
using mkepisode::GroupEntrySource;

std::vector<u8> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

void PutU32(std::vector<u8>& file, std::size_t at, u32 value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<u8>(value >> (8 * i));
}

std::size_t SlotAt(int slot) { return static_cast<std::size_t>(slot) * GROUP_DIR_ENTRY_SIZE; }

// A temporary working folder holding VELTO3.STN, VELTO3.VOL and a loose file.
class GroupFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGroupFilesGlobals();
        ASSERT_TRUE(folder_.Enter("velto-group-"));

        std::vector<u8> stn = mkepisode::EncodeGroupFile({
            {"TILES.MNI", Bytes("stn-tiles")},     // slot 0
            {"DUP.MNI", Bytes("first")},           // slot 1
            {"DUP.MNI", Bytes("second")},          // slot 2: the later slot wins
            {"ACTRINFO.MNI", Bytes("actrinfo")},   // slot 3: 12 characters fill the name
            {"BOTH.MNI", Bytes("from-stn")},       // slot 4
            {"OUTSIDE.MNI", Bytes("broken")},      // slot 5: offset moved past the end
            {"GOODDUP.MNI", Bytes("good")},        // slot 6
            {"GOODDUP.MNI", Bytes("broken")},      // slot 7: length moved past the end
            {"ENDMARK.MNI", Bytes("x")},           // slot 8: name cleared, ends the directory
            {"AFTER.MNI", Bytes("hidden")},        // slot 9: never seen
        });
        PutU32(stn, SlotAt(5) + 12, static_cast<u32>(stn.size()) + 1);
        PutU32(stn, SlotAt(7) + 16, 0xFFFFFFF0u);
        stn[SlotAt(8)] = 0;
        ASSERT_TRUE(mkepisode::WriteFile(stnGroupFilename, stn));

        ASSERT_TRUE(mkepisode::WriteGroupFile(volGroupFilename, {
            {"BOTH.MNI", Bytes("from-vol")},
            {"VOLONLY.MNI", Bytes("vol-only")},
            {"OUTSIDE.MNI", Bytes("vol-outside")},
        }));
        ASSERT_TRUE(mkepisode::WriteFile("loose.dat", Bytes("loose-bytes")));
        fs::create_directory("folder.mni");
    }
    void TearDown() override {
        folder_.Leave();
        ResetGroupFilesGlobals();
    }
    TempWorkingFolder folder_;
};

struct LookupCase {
    const char* name;
    const char* expected;  // the entry's bytes; "" for a name found nowhere
};

const LookupCase kLookups[] = {
    {"TILES.MNI", "stn-tiles"},
    {"tiles.mni", "stn-tiles"},              // lower-case request
    {"DUP.MNI", "second"},                   // last match of a directory
    {"ACTRINFO.MNI", "actrinfo"},
    {"ACTRINFO.MNX", "actrinfo"},            // same first 11 characters
    {"actrinfo.mn", "actrinfo"},             // 11 characters, lower case
    {"BOTH.MNI", "from-stn"},                // STN before VOL
    {"VOLONLY.MNI", "vol-only"},
    {"OUTSIDE.MNI", "vol-outside"},          // slot outside the STN file is absent
    {"GOODDUP.MNI", "good"},                 // a damaged later slot does not win
    {"AFTER.MNI", ""},                       // behind the NUL slot
    {"DUP.MN", ""},                          // shorter name: a NUL ends the compare
    {"loose.dat", "loose-bytes"},            // loose file, name as given
    {"NOPE.MNI", ""},                        // found nowhere
    {"folder.mni", ""},                      // a folder is no loose file
};

TEST_F(GroupFilesTest, LookupServesEachNameFromTheRightPlaceBoundedByItsEntry) {
    for (const LookupCase& c : kLookups) {
        SCOPED_TRACE(c.name);
        const std::size_t length = std::strlen(c.expected);
        lastGroupEntryLength = 12345;
        FILE* fp = GroupEntryFp(c.name);
        ASSERT_NE(fp, nullptr);
        EXPECT_EQ(lastGroupEntryLength, length);

        // Ask for more than the entry: the next entry's data follows it in
        // the file, yet none of it may appear.
        std::vector<u8> buffer(length + 8, 0xAA);
        EXPECT_EQ(ReadGroupEntry(fp, buffer.data(), buffer.size()), length);
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + length), c.expected);
        EXPECT_EQ(std::vector<u8>(buffer.begin() + length, buffer.end()), std::vector<u8>(8, 0));
        EXPECT_EQ(ReadGroupEntryWord(fp), -1);
        std::fclose(fp);
    }
}

TEST_F(GroupFilesTest, MissingEntryReadsAsEmptyAndIsLoggedOncePerName) {
    ::testing::internal::CaptureStderr();
    for (const char* name : {"NOPE.MNI", "NOPE.MNI", "OTHER.MNI"}) {
        FILE* fp = GroupEntryFp(name);
        ASSERT_NE(fp, nullptr);
        EXPECT_EQ(std::fgetc(fp), EOF);
        std::fclose(fp);
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "velto: group entry NOPE.MNI not found\nvelto: group entry OTHER.MNI not found\n");
}

TEST_F(GroupFilesTest, LoadGroupEntryDataZeroFillsPastTheEntry) {
    u8 buffer[16];
    std::memset(buffer, 0xAA, sizeof buffer);
    LoadGroupEntryData("BOTH.MNI", buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, buffer + 8), "from-stn");
    for (int i = 8; i < 16; ++i) EXPECT_EQ(buffer[i], 0) << i;

    std::memset(buffer, 0xAA, sizeof buffer);
    ::testing::internal::CaptureStderr();
    LoadGroupEntryData("NOPE.MNI", buffer, sizeof buffer);
    ::testing::internal::GetCapturedStderr();
    for (u8 b : buffer) EXPECT_EQ(b, 0);
}

TEST_F(GroupFilesTest, WordsAndPartialReadsStopAtTheEntrysEnd) {
    FILE* fp = GroupEntryFp("TILES.MNI");  // "stn-tiles", 9 bytes
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(ReadGroupEntryWord(fp), 's' | 't' << 8);
    u8 buffer[6];
    EXPECT_EQ(ReadGroupEntry(fp, buffer, sizeof buffer), 6u);
    EXPECT_EQ(std::string(buffer, buffer + 6), "n-tile");
    EXPECT_EQ(ReadGroupEntryWord(fp), -1);  // one byte left
    std::fclose(fp);
}

struct JoinCase {
    std::string folder;
    const char* file;
    std::string expected;
};

TEST(JoinPathTest, JoinsWithTheHostSeparatorOrRefusesWhatDoesNotFit) {
    ResetGroupFilesGlobals();
    const char* file = "VELTO3.CFG";
    EXPECT_EQ(JoinPath("", file), file);  // the argument itself, no copy

    const std::string fits(79 - 11, 'a');  // 68 + '/' + 10 = 79 characters
    const JoinCase cases[] = {
        {"saves", "VELTO3.CFG", "saves/VELTO3.CFG"},
        {"saves/", "VELTO3.SV1", "saves//VELTO3.SV1"},
        {"saves\\", "VELTO3.SV1", "saves\\/VELTO3.SV1"},
        {fits, "VELTO3.CFG", fits + "/VELTO3.CFG"},
        {fits + "a", "VELTO3.CFG", ""},
        {std::string(200, 'b'), "VELTO3.SVT", ""},
    };
    ::testing::internal::CaptureStderr();
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.folder);
        const char* joined = JoinPath(c.folder.c_str(), c.file);
        EXPECT_EQ(joined, joinPathBuffer);
        EXPECT_EQ(std::string(joined), c.expected);
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.rfind("velto: save folder ", 0), 0u) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

}  // namespace

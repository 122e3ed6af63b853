// The host's group reader and episode presence test on small group files
// written into a temporary folder.
#include "platform/host/group.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/pc/types.h"
#include "tests/support/fifo_guard.h"
#include "tools/mkepisode/group_writer.h"

namespace {

namespace fs = std::filesystem;

std::vector<u8> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

void PutU32(std::vector<u8>& file, std::size_t at, u32 value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<u8>(value >> (8 * i));
}

constexpr std::size_t kSlotSize = 20;

class HostGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/velto-hostgroup-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;

        // Episode 3: a full pair.
        std::vector<u8> stn = mkepisode::EncodeGroupFile({
            {"TILES.MNI", std::vector<u8>(300, 7)},  // slot 0
            {"DUP.MNI", Bytes("first")},             // slot 1: the first match is taken
            {"DUP.MNI", Bytes("second")},            // slot 2
            {"ACTRINFO.MNI", Bytes("actrinfo")},     // slot 3
            {"BOTH.MNI", Bytes("from-stn")},         // slot 4
            {"OUTSIDE.MNI", Bytes("broken")},        // slot 5: offset past the end
            {"NEGATIVE.MNI", Bytes("broken")},       // slot 6: offset negative as i32
            {"LONG.MNI", Bytes("broken")},           // slot 7: length past the end
            {"ENDMARK.MNI", Bytes("x")},             // slot 8: cleared, ends the directory
            {"AFTER.MNI", Bytes("hidden")},          // slot 9
        });
        PutU32(stn, 5 * kSlotSize + 12, static_cast<u32>(stn.size()) + 1);
        PutU32(stn, 6 * kSlotSize + 12, 0x80000000u);
        PutU32(stn, 7 * kSlotSize + 16, 0xFFFFFFFFu);
        stn[8 * kSlotSize] = 0;
        Write("VELTO3.STN", stn);
        WriteGroup("VELTO3.VOL", {{"BOTH.MNI", Bytes("from-vol")},
                                  {"VOLONLY.MNI", Bytes("vol-only")},
                                  {"OUTSIDE.MNI", Bytes("vol-outside")},
                                  {"NEGATIVE.MNI", Bytes("vol-negative")}});
        // Episode 2: only the STN file. Episode 4: an STN file shorter than its directory.
        WriteGroup("VELTO2.STN", {{"TILES.MNI", Bytes("two")}});
        Write("VELTO4.STN", std::vector<u8>(100, 'A'));
        WriteGroup("VELTO4.VOL", {{"TILES.MNI", Bytes("four")}});
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Write(const std::string& name, const std::vector<u8>& bytes) {
        ASSERT_TRUE(mkepisode::WriteFile(dir_ + "/" + name, bytes));
    }
    void WriteGroup(const std::string& name, const std::vector<mkepisode::GroupEntrySource>& entries) {
        Write(name, mkepisode::EncodeGroupFile(entries));
    }
    std::string dir_;
};

struct ReadCase {
    int episode;
    const char* name;
    std::size_t buffer_size;
    std::string expected;  // "" when nothing is read
};

TEST_F(HostGroupTest, ReadsTheFirstMatchOfTheUnchangedNameWithinItsFile) {
    const ReadCase cases[] = {
        {3, "TILES.MNI", 100, std::string(100, '\7')},   // buffer smaller than the entry
        {3, "tiles.mni", 100, ""},                        // no change of case
        {3, "DUP.MNI", 100, "first"},
        {3, "ACTRINFO.MNX", 100, "actrinfo"},             // 11 characters compared
        {3, "BOTH.MNI", 100, "from-stn"},
        {3, "VOLONLY.MNI", 100, "vol-only"},
        {3, "OUTSIDE.MNI", 100, "vol-outside"},           // damaged slot: next file
        {3, "NEGATIVE.MNI", 100, "vol-negative"},
        {3, "LONG.MNI", 100, ""},
        {3, "AFTER.MNI", 100, ""},                        // behind the NUL slot
        {3, "NOPE.MNI", 100, ""},
        {2, "TILES.MNI", 100, "two"},                     // reads the STN file alone
        {4, "TILES.MNI", 100, "four"},                    // short STN: next file
        {5, "TILES.MNI", 100, ""},                        // no files at all
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.episode) + " " + c.name);
        std::vector<u8> buffer(c.buffer_size, 0xEE);
        const std::size_t got = group_read(dir_.c_str(), c.episode, c.name, buffer.data(), buffer.size());
        ASSERT_EQ(got, c.expected.size());
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(got)), c.expected);
    }
}

// The memory reader over each file alone gives what group_read takes from it.
TEST_F(HostGroupTest, TheMemoryReaderAnswersAsTheFileReader) {
    struct Case {
        const char* file;
        const char* name;
        std::string expected;
        bool found;
    };
    const Case cases[] = {
        {"VELTO3.STN", "TILES.MNI", std::string(100, '\7'), true},  // cut to the buffer
        {"VELTO3.STN", "DUP.MNI", "first", true},
        {"VELTO3.STN", "tiles.mni", "", false},
        {"VELTO3.STN", "OUTSIDE.MNI", "", false},   // damaged slot: not there
        {"VELTO3.STN", "NEGATIVE.MNI", "", false},
        {"VELTO3.STN", "LONG.MNI", "", false},
        {"VELTO3.STN", "AFTER.MNI", "", false},
        {"VELTO3.VOL", "OUTSIDE.MNI", "vol-outside", true},
        {"VELTO4.STN", "TILES.MNI", "", false},     // shorter than its directory
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.name);
        std::ifstream in(dir_ + "/" + c.file, std::ios::binary);
        const std::vector<u8> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<u8> buffer(100, 0xEE);
        bool found = !c.found;
        const std::size_t got = group_read_memory(file.data(), file.size(), c.name, buffer.data(), buffer.size(), &found);
        EXPECT_EQ(found, c.found);
        ASSERT_EQ(got, c.expected.size());
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(got)), c.expected);
    }
}

TEST_F(HostGroupTest, AnEpisodeIsPresentOnlyWithBothFiles) {
    EXPECT_TRUE(group_episode_present(dir_.c_str(), 3));
    EXPECT_FALSE(group_episode_present(dir_.c_str(), 2));  // VELTO2.VOL missing
    EXPECT_TRUE(group_episode_present(dir_.c_str(), 4));   // presence does not judge content
    EXPECT_FALSE(group_episode_present(dir_.c_str(), 1));
    const std::string too_long = dir_ + "/" + std::string(1100, 'x');
    EXPECT_FALSE(group_episode_present(too_long.c_str(), 3));
}

// The one presence test, by the names of the pair, as the folder search uses it.
TEST_F(HostGroupTest, APairIsPresentOnlyWithBothNamedFiles) {
    struct PairCase {
        const char* stn;
        const char* vol;
        bool present;
    };
    const PairCase cases[] = {
        {"VELTO3.STN", "VELTO3.VOL", true},
        {"VELTO2.STN", "VELTO2.VOL", false},  // VELTO2.VOL missing
        {"VELTO3.STN", "VELTO2.VOL", false},
        {"VELTO3.STN", "", false},
        {nullptr, "VELTO3.VOL", false},
        {"VELTO3.STN", "VELTO4.STN", true},   // any two files
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(std::string(c.stn ? c.stn : "(null)") + " " + c.vol);
        EXPECT_EQ(group_pair_present(dir_.c_str(), c.stn, c.vol), c.present);
    }
    const std::string long_folder = dir_ + "/" + std::string(1024 - dir_.size() - 1 - 10, 'x');
    EXPECT_FALSE(group_pair_present(long_folder.c_str(), "VELTO3.STN", "VELTO3.VOL"));
}

// Something at a name of the pair that is no regular file (a named pipe, a
// folder) is never read nor waited on: the pair counts as present, so the
// folder search keeps the folder and the game's check names the file; the
// reader finds nothing in it and still reads the other file.
TEST_F(HostGroupTest, WhatIsNoRegularFileIsPresentButNeverRead) {
    struct Case {
        const char* label;
        bool is_fifo;  // else a folder
        bool in_stn;   // else the VOL file is the odd one
        std::string tiles, vol_only;
    };
    const Case cases[] = {
        {"a named pipe as the STN file", true, true, "", "vol-only"},
        {"a folder as the STN file", false, true, "", "vol-only"},
        {"a named pipe as the VOL file", true, false, "five", ""},
        {"a folder as the VOL file", false, false, "five", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string stn = dir_ + "/VELTO5.STN", vol = dir_ + "/VELTO5.VOL";
        fs::remove_all(stn);
        fs::remove_all(vol);
        // The regular file of the pair: the VOL file holds VOLONLY.MNI, the STN file TILES.MNI.
        if (c.in_stn) {
            WriteGroup("VELTO5.VOL", {{"VOLONLY.MNI", Bytes("vol-only")}});
        } else {
            WriteGroup("VELTO5.STN", {{"TILES.MNI", Bytes("five")}});
        }
        const std::string odd = c.in_stn ? stn : vol;
        if (c.is_fifo) {
            ASSERT_EQ(mkfifo(odd.c_str(), 0600), 0);
        } else {
            fs::create_directory(odd);
        }
        bool present = false, pair = false;
        std::string got[2];
        EXPECT_TRUE(velto_test::ReturnsWithoutWaitingOn(odd, [&] {
            present = group_episode_present(dir_.c_str(), 5);
            pair = group_pair_present(dir_.c_str(), "VELTO5.STN", "VELTO5.VOL");
            const char* names[2] = {"TILES.MNI", "VOLONLY.MNI"};
            for (int i = 0; i < 2; ++i) {
                std::vector<u8> buffer(32, 0);
                const std::size_t n = group_read(dir_.c_str(), 5, names[i], buffer.data(), buffer.size());
                got[i] = std::string(buffer.begin(), buffer.begin() + static_cast<long>(n));
            }
        })) << "a read waited on the pipe";
        EXPECT_TRUE(present);
        EXPECT_TRUE(pair);
        EXPECT_EQ(got[0], c.tiles);
        EXPECT_EQ(got[1], c.vol_only);
    }
}

}  // namespace

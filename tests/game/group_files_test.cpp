// The game's group lookup on small group files written into a temporary
// working folder, and JoinPath.
#include "game/engine/group_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/read_file.h"
#include "tests/support/fifo_guard.h"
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

// The same group files held in memory: the same answers, but no loose files
// (the working folder is not looked at), and each stream ends with its entry
// also for a seek past it.
TEST_F(GroupFilesTest, GroupFilesInMemoryAnswerAsOnDiskWithoutLooseFiles) {
    const std::string stn = velto_test::ReadFile(stnGroupFilename);
    const std::string vol = velto_test::ReadFile(volGroupFilename);
    fs::remove(stnGroupFilename);
    fs::remove(volGroupFilename);
    SetGroupFilesInMemory(reinterpret_cast<const u8*>(stn.data()), stn.size(),
                          reinterpret_cast<const u8*>(vol.data()), vol.size());
    for (const LookupCase& c : kLookups) {
        SCOPED_TRACE(c.name);
        const bool loose = std::strcmp(c.name, "loose.dat") == 0;
        const std::string expected = loose ? "" : c.expected;
        FILE* fp = GroupEntryFp(c.name);
        ASSERT_NE(fp, nullptr);
        EXPECT_EQ(lastGroupEntryLength, expected.size());
        std::vector<u8> buffer(expected.size() + 8, 0xAA);
        EXPECT_EQ(ReadGroupEntry(fp, buffer.data(), buffer.size()), expected.size());
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(expected.size())), expected);
        EXPECT_EQ(std::vector<u8>(buffer.begin() + static_cast<long>(expected.size()), buffer.end()),
                  std::vector<u8>(8, 0));
        std::fclose(fp);
    }

    FILE* fp = GroupEntryFp("TILES.MNI");  // "stn-tiles"
    ASSERT_EQ(std::fseek(fp, 4, SEEK_SET), 0);
    EXPECT_EQ(ReadGroupEntryWord(fp), 't' | 'i' << 8);
    ASSERT_EQ(std::fseek(fp, 100, SEEK_CUR), 0);  // past the end, as a file allows
    u8 byte = 0xAA;
    EXPECT_EQ(ReadGroupEntry(fp, &byte, 1), 0u);
    EXPECT_EQ(byte, 0);
    std::fclose(fp);

    ClearGroupFilesInMemory();
    ASSERT_TRUE(mkepisode::WriteFile(stnGroupFilename, std::vector<u8>(stn.begin(), stn.end())));
    FILE* disk = GroupEntryFp("loose.dat");  // back to the working folder
    EXPECT_EQ(lastGroupEntryLength, 11u);
    std::fclose(disk);
}

TEST_F(GroupFilesTest, MissingEntryReadsAsEmptyAndIsLoggedOncePerName) {
    // More names than a level's worth: each one is logged, and only once.
    std::vector<std::string> names = {"NOPE.MNI", "NOPE.MNI", "OTHER.MNI"};
    std::string expected =
        "velto: group entry NOPE.MNI not found\nvelto: group entry OTHER.MNI not found\n";
    for (int i = 0; i < 60; ++i) {
        const std::string name = "MISS" + std::to_string(i) + ".MNI";
        names.push_back(name);
        names.push_back(name);
        expected += "velto: group entry " + name + " not found\n";
    }
    ::testing::internal::CaptureStderr();
    for (const std::string& name : names) {
        FILE* fp = GroupEntryFp(name.c_str());
        ASSERT_NE(fp, nullptr);
        EXPECT_EQ(std::fgetc(fp), EOF);
        std::fclose(fp);
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, expected);
}

// A name in neither group file whose loose file is missing is "not found";
// one whose loose file is there but no regular file (a named pipe, a folder,
// a device, a link to one of them, a link loop) is named by its full path
// with the reason, so that the player does not look for a file that is
// there. Each name once; the stream reads as empty and nothing waits.
TEST_F(GroupFilesTest, LooseFileThatIsThereButNoFileIsNamedWithItsReason) {
    using enum velto_test::NotAFile;
    enum Kind { NOTHING, DEVICE, OTHER };
    struct Case {
        const char* name;
        Kind kind;
        velto_test::NotAFile other;
        std::string reason;  // "" for "not found"
    };
    const Case cases[] = {
        {"NOTHING.MNI", NOTHING, FOLDER, ""},
        {"PIPE.MNI", OTHER, FIFO, "not a regular file"},
        {"FOLDER.MNI", OTHER, FOLDER, "not a regular file"},
        {"DEVICE.MNI", DEVICE, FOLDER, "not a regular file"},
        {"TOPIPE.MNI", OTHER, LINK_TO_FIFO, "not a regular file"},
        {"LOOP.MNI", OTHER, LINK_LOOP, std::strerror(ELOOP)},
    };
    const std::string folder = fs::current_path().string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pipe = std::string(c.name) + ".pipe";
        if (c.kind == DEVICE) {
            // The null device's numbers, in this folder. Only root may make
            // a device node; for another user the system refuses it.
            const int made = mknod(c.name, S_IFCHR | 0600, makedev(1, 3));
            if (geteuid() == 0) {
                ASSERT_EQ(made, 0) << std::strerror(errno);
            }
            if (made != 0) continue;
        } else if (c.kind == OTHER) {
            ASSERT_TRUE(velto_test::MakeNotAFile(c.name, c.other, pipe));
        }
        std::string log;
        int first = 0;
        EXPECT_TRUE(velto_test::ReturnsWithoutWaitingOn(c.other == FIFO ? c.name : pipe, [&] {
            ::testing::internal::CaptureStderr();
            for (int ask = 0; ask < 2; ++ask) {
                FILE* fp = GroupEntryFp(c.name);
                ASSERT_NE(fp, nullptr);
                if (ask == 0) first = std::fgetc(fp);
                std::fclose(fp);
            }
            log = ::testing::internal::GetCapturedStderr();
        })) << "the lookup waited on the pipe";
        EXPECT_EQ(first, EOF);
        EXPECT_EQ(lastGroupEntryLength, 0u);
        EXPECT_EQ(log, c.reason.empty() ? "velto: group entry " + std::string(c.name) + " not found\n"
                                        : "velto: cannot read " + folder + "/" + c.name + " (" + c.reason + ")\n");
    }
}

// A group file that ends inside its directory: only the slots wholly inside
// the file are slots; the cut one has no numbers and is absent.
TEST_F(GroupFilesTest, DirectoryCutShortByTheFileEndsBeforeTheCutSlot) {
    std::vector<u8> stn(50, 0);
    std::memcpy(&stn[0], "WHOLE.MNI", 9);   // slot 0: bytes 20-24 (slot 1's name)
    PutU32(stn, 12, 20);
    PutU32(stn, 16, 5);
    std::memcpy(&stn[20], "BOTH.MNI", 8);   // slot 1: offset 40, length 10, whole
    PutU32(stn, 32, 40);
    PutU32(stn, 36, 10);
    std::memcpy(&stn[40], "CUT.MNI", 7);    // slot 2: the file ends in its name
    ASSERT_TRUE(mkepisode::WriteFile(stnGroupFilename, stn));
    ASSERT_TRUE(mkepisode::WriteGroupFile(volGroupFilename, {{"CUT.MNI", Bytes("from-vol")}}));

    const struct {
        const char* name;
        std::string expected;
    } cases[] = {
        {"WHOLE.MNI", "BOTH."},
        {"BOTH.MNI", std::string("CUT.MNI\0\0\0", 10)},
        {"CUT.MNI", "from-vol"},  // not an empty entry of the STN file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t length = c.expected.size();
        FILE* fp = GroupEntryFp(c.name);
        ASSERT_NE(fp, nullptr);
        EXPECT_EQ(lastGroupEntryLength, length);
        std::vector<u8> buffer(length + 4, 0xAA);
        EXPECT_EQ(ReadGroupEntry(fp, buffer.data(), buffer.size()), length);
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + length), c.expected);
        std::fclose(fp);
    }
}

// A stream opened elsewhere may get the FILE* (and descriptor) of a closed
// entry stream; it is bounded by its own file, not by that entry.
TEST_F(GroupFilesTest, StreamReusingAClosedEntrysFileIsNotCutByIt) {
    std::vector<u8> save(2000);  // longer than every entry's end offset
    for (std::size_t i = 0; i < save.size(); ++i) save[i] = static_cast<u8>(i + 1);
    ASSERT_TRUE(mkepisode::WriteFile("save.dat", save));
    ::testing::internal::CaptureStderr();
    int reused = 0;
    // Entry streams ending at 969 (group entry), 11 (loose file), 0 (missing).
    for (const char* name : {"TILES.MNI", "loose.dat", "NOPE.MNI"}) {
        SCOPED_TRACE(name);
        FILE* entry = GroupEntryFp(name);
        ASSERT_NE(entry, nullptr);
        std::fclose(entry);
        FILE* other = std::fopen("save.dat", "rb");  // usually the same FILE* again
        ASSERT_NE(other, nullptr);
        reused += entry == other;
        std::vector<u8> buffer(save.size());
        EXPECT_EQ(ReadGroupEntry(other, buffer.data(), buffer.size()), save.size());
        EXPECT_EQ(buffer, save);
        std::fclose(other);
    }
    ::testing::internal::GetCapturedStderr();
    if (reused == 0) GTEST_LOG_(INFO) << "no FILE* was reused on this host; the case proved nothing";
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
    EXPECT_EQ(ReadGroupEntry(fp, nullptr, 0), 0u);  // an empty request needs no buffer
    std::fclose(fp);
    EXPECT_EQ(ReadGroupEntry(nullptr, buffer, sizeof buffer), 0u);  // a null stream reads as zeros
    EXPECT_EQ(std::string(buffer, buffer + 6), std::string(6, '\0'));
}

// The entry's bytes as the lookup serves them; "" for a name found nowhere.
std::string Served(const char* name) {
    FILE* fp = GroupEntryFp(name);
    if (fp == nullptr) return "<null>";
    std::vector<u8> buffer(64, 0);
    const std::size_t got = ReadGroupEntry(fp, buffer.data(), buffer.size());
    std::fclose(fp);
    return std::string(buffer.begin(), buffer.begin() + static_cast<long>(got));
}

// A named pipe or a folder standing at a group file's or a loose file's name
// is never read nor waited on: that file is absent to the lookup and to the
// check's view (which says why), the other file still serves its entries.
TEST_F(GroupFilesTest, WhatIsNoRegularFileIsAbsentAndNeverWaitedOn) {
    struct Case {
        const char* label;
        const char* file;  // what is replaced
        bool isFifo;       // else a folder
        int which;         // the group file's view that says so; -1: a loose file
        const char* stnName, *stnServed, *volName, *volServed;
    };
    const Case cases[] = {
        {"STN a named pipe", stnGroupFilename, true, 0, "TILES.MNI", "", "VOLONLY.MNI", "vol-only"},
        {"STN a folder", stnGroupFilename, false, 0, "TILES.MNI", "", "VOLONLY.MNI", "vol-only"},
        {"VOL a named pipe", volGroupFilename, true, 1, "TILES.MNI", "stn-tiles", "VOLONLY.MNI", ""},
        {"VOL a folder", volGroupFilename, false, 1, "TILES.MNI", "stn-tiles", "VOLONLY.MNI", ""},
        {"a loose named pipe", "loose.dat", true, -1, "TILES.MNI", "stn-tiles", "loose.dat", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string kept = velto_test::ReadFile(c.file);
        ASSERT_FALSE(kept.empty());
        fs::remove(c.file);
        if (c.isFifo) {
            ASSERT_EQ(mkfifo(c.file, 0600), 0);
        } else {
            fs::create_directory(c.file);
        }
        GroupFileView view{};
        bool found[2] = {true, true};
        std::string served[2];
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(velto_test::ReturnsWithoutWaitingOn(c.file, [&] {
            if (c.which >= 0) ViewGroupFile(c.which, view);
            GroupEntryPlace place;
            found[0] = FindGroupEntryPlace(c.stnName, place);
            found[1] = FindGroupEntryPlace(c.volName, place);
            served[0] = Served(c.stnName);
            served[1] = Served(c.volName);
        })) << "a lookup waited on the pipe";
        ::testing::internal::GetCapturedStderr();
        if (c.which >= 0) {
            EXPECT_FALSE(view.isOpen);
            EXPECT_EQ(view.error, FILE_NOT_REGULAR);
            EXPECT_STREQ(view.file, c.file);
        }
        EXPECT_EQ(found[0], c.stnServed[0] != '\0');
        EXPECT_EQ(found[1], c.volServed[0] != '\0');
        EXPECT_EQ(served[0], c.stnServed);
        EXPECT_EQ(served[1], c.volServed);

        fs::remove(c.file);
        velto_test::WriteFile(c.file, kept);
        ResetGroupFilesGlobals();
    }
    GroupFileView view{};
    ViewGroupFile(0, view);
    EXPECT_TRUE(view.isOpen);
    EXPECT_EQ(view.error, 0);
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

    // A folder as long as the host's paths joins: 1012 + '/' + 10 = 1023 characters.
    const std::string fits(JOIN_PATH_SIZE - 1 - 11, 'a');
    const JoinCase cases[] = {
        {"saves", "VELTO3.CFG", "saves/VELTO3.CFG"},
        {"saves/", "VELTO3.SV1", "saves//VELTO3.SV1"},
        {"saves\\", "VELTO3.SV1", "saves\\/VELTO3.SV1"},
        {fits, "VELTO3.CFG", fits + "/VELTO3.CFG"},
        {fits + "a", "VELTO3.CFG", ""},
        {std::string(200, 'b'), "VELTO3.SVT", std::string(200, 'b') + "/VELTO3.SVT"},
        {std::string(2000, 'c'), "VELTO3.SVT", ""},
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

// The episode check before the title, over group files held in memory: every
// entry the start-up loads is there and holds what its reader needs, and
// neither group file is cut short; the message names the file and the entry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/group_files.h"
#include "platform/pc/game_entry.h"
#include "tests/support/temp_folder.h"
#include "tools/mkepisode/group_writer.h"

namespace {

using mkepisode::GroupEntrySource;

constexpr const char* HEADING = "The episode data is damaged.\n\n";

// An entry the start-up loads and the least its reader takes.
struct Needed {
    std::string name;
    std::vector<u8> bytes;
};

// An information table whose first word announces `words` list words.
std::vector<u8> InfoTable(u16 words, std::size_t size) {
    std::vector<u8> table(size, 0);
    if (size > 0) table[0] = static_cast<u8>(words);
    if (size > 1) table[1] = static_cast<u8>(words >> 8);
    return table;
}

// Every entry at exactly the size its reader needs, in start-up's order.
std::vector<Needed> SmallestEpisode() {
    return {
        {fullscreenImageNames[0], std::vector<u8>(32000, 1)},
        {"SOUNDS.MNI", std::vector<u8>(372, 2)},
        {"SOUNDS2.MNI", std::vector<u8>(372, 2)},
        {"SOUNDS3.MNI", std::vector<u8>(372, 2)},
        {"PLAYERS.MNI", {}},
        {"ACTORS.MNI", std::vector<u8>(131070, 3)},
        {"STATUS.MNI", std::vector<u8>(7296, 4)},
        {"TILES.MNI", std::vector<u8>(64000, 5)},
        {"ACTRINFO.MNI", InfoTable(1, 2)},
        {"PLYRINFO.MNI", InfoTable(3, 6)},
        {"CARTINFO.MNI", InfoTable(0, 2)},
        {"FONTS.MNI", std::vector<u8>(4000, 6)},
        {"TILEATTR.MNI", std::vector<u8>(7000, 7)},
    };
}

std::vector<GroupEntrySource> Sources(const std::vector<Needed>& entries) {
    std::vector<GroupEntrySource> sources;
    for (const Needed& e : entries) sources.push_back({e.name, e.bytes});
    return sources;
}

void PutU32(std::vector<u8>& file, std::size_t at, u32 value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<u8>(value >> (8 * i));
}

class EpisodeCheckTest : public ::testing::Test {
protected:
    void SetUp() override { ResetGroupFilesGlobals(); }
    void TearDown() override { ResetGroupFilesGlobals(); }

    // Runs the check on the two files; the message, "" when it passed.
    std::string Check(const std::vector<u8>& stn, const std::vector<u8>& vol) {
        stn_ = stn;
        vol_ = vol;
        // An empty file is present, only holds nothing (a null pointer would be no file).
        static const u8 nothing = 0;
        SetGroupFilesInMemory(stn_.empty() ? &nothing : stn_.data(), stn_.size(),
                              vol_.empty() ? &nothing : vol_.data(), vol_.size());
        char message[512];
        std::memset(message, 'x', sizeof message);
        ::testing::internal::CaptureStderr();
        const bool ok = game_check_episode(message, sizeof message);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the check logs nothing itself";
        if (ok) return "";
        EXPECT_NE(std::memchr(message, '\0', sizeof message), nullptr);
        return message;
    }

    std::vector<u8> Vol() { return mkepisode::EncodeGroupFile({{"C1.MNI", std::vector<u8>(100, 9)}}); }

    std::vector<u8> stn_, vol_;
};

TEST_F(EpisodeCheckTest, EntriesOfExactlyTheNeededSizePassFromEitherFile) {
    EXPECT_EQ(Check(mkepisode::EncodeGroupFile(Sources(SmallestEpisode())), Vol()), "");

    // Half the entries in the VOL file: the lookup finds them there.
    std::vector<Needed> all = SmallestEpisode();
    std::vector<Needed> first(all.begin(), all.begin() + 6), rest(all.begin() + 6, all.end());
    rest.push_back({"C1.MNI", std::vector<u8>(100, 9)});
    EXPECT_EQ(Check(mkepisode::EncodeGroupFile(Sources(first)), mkepisode::EncodeGroupFile(Sources(rest))), "");
}

TEST_F(EpisodeCheckTest, AMissingEntryNamesItAndBothFiles) {
    const std::vector<Needed> all = SmallestEpisode();
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].name);
        std::vector<Needed> without = all;
        without.erase(without.begin() + static_cast<long>(i));
        EXPECT_EQ(Check(mkepisode::EncodeGroupFile(Sources(without)), Vol()),
                  HEADING + ("The entry " + all[i].name + " is in neither " + stnGroupFilename + " nor " +
                             volGroupFilename + "."));
    }
}

// One byte less than the reader takes; for the information tables, less
// than the list words their first word announces.
TEST_F(EpisodeCheckTest, AShortEntryNamesItsFileTheEntryAndTheSizes) {
    struct Case {
        std::string name;
        std::vector<u8> bytes;
        unsigned holds, needed;  // as the message says them
        bool inVol;
    };
    const Case cases[] = {
        {fullscreenImageNames[0], std::vector<u8>(31999), 31999, 32000, false},
        {"SOUNDS.MNI", std::vector<u8>(371), 371, 372, false},
        {"SOUNDS3.MNI", std::vector<u8>(371), 371, 372, true},
        // The bank is taken by the low 16 bits of its length: 65536 + 100 is 100.
        {"SOUNDS2.MNI", std::vector<u8>(65536 + 100), 100, 372, false},
        {"ACTORS.MNI", std::vector<u8>(131069), 131069, 131070, false},
        {"STATUS.MNI", std::vector<u8>(7295), 7295, 7296, true},
        {"TILES.MNI", std::vector<u8>(63999), 63999, 64000, false},
        {"FONTS.MNI", std::vector<u8>(3999), 3999, 4000, false},
        {"TILEATTR.MNI", std::vector<u8>(6999), 6999, 7000, false},
        {"ACTRINFO.MNI", {}, 0, 2, false},
        {"PLYRINFO.MNI", {0x01}, 1, 2, false},
        {"CARTINFO.MNI", InfoTable(40, 79), 79, 80, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Needed> stn, vol = {{"C1.MNI", std::vector<u8>(100, 9)}};
        for (const Needed& e : SmallestEpisode()) {
            if (e.name != c.name) stn.push_back(e);
        }
        (c.inVol ? vol : stn).push_back({c.name, c.bytes});
        EXPECT_EQ(Check(mkepisode::EncodeGroupFile(Sources(stn)), mkepisode::EncodeGroupFile(Sources(vol))),
                  HEADING + ("In " + std::string(c.inVol ? volGroupFilename : stnGroupFilename) + " the entry " +
                             c.name + " holds " + std::to_string(c.holds) + " bytes; the game needs " +
                             std::to_string(c.needed) + "."));
    }
}

TEST_F(EpisodeCheckTest, AFileCutShortIsNamed) {
    const std::vector<u8> stn = mkepisode::EncodeGroupFile(Sources(SmallestEpisode()));
    const std::vector<u8> vol = Vol();
    struct Case {
        const char* label;
        std::vector<u8> stn, vol;
        std::string detail;
    };
    std::vector<u8> slotPastEnd = vol;
    PutU32(slotPastEnd, 12, static_cast<u32>(vol.size()) - 99);  // C1.MNI's 100 bytes from one byte later
    const std::vector<Case> cases = {
        {"an empty STN file", {}, vol, std::string(stnGroupFilename) + " holds 0 bytes, less than its 960-byte directory."},
        {"an STN file cut inside its directory", std::vector<u8>(stn.begin(), stn.begin() + 959), vol,
         std::string(stnGroupFilename) + " holds 959 bytes, less than its 960-byte directory."},
        {"a VOL file cut inside its directory", stn, std::vector<u8>(vol.begin(), vol.begin() + 500),
         std::string(volGroupFilename) + " holds 500 bytes, less than its 960-byte directory."},
        {"an STN file cut inside an entry", std::vector<u8>(stn.begin(), stn.end() - 1), vol,
         std::string("In ") + stnGroupFilename + " the data of the entry TILEATTR.MNI lies past the end of the file."},
        {"a VOL file cut inside a map entry no start-up load reads", stn, std::vector<u8>(vol.begin(), vol.end() - 1),
         std::string("In ") + volGroupFilename + " the data of the entry C1.MNI lies past the end of the file."},
        {"a VOL slot that points past the end", stn, slotPastEnd,
         std::string("In ") + volGroupFilename + " the data of the entry C1.MNI lies past the end of the file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Check(c.stn, c.vol), HEADING + c.detail);
    }
}

// The check runs before the game: the lookup afterwards behaves as if it had
// never run (the missing name is still logged at its first real lookup, the
// last entry length is untouched).
TEST_F(EpisodeCheckTest, LeavesNoStateBehind) {
    std::vector<Needed> without = SmallestEpisode();
    without.pop_back();  // no TILEATTR.MNI
    lastGroupEntryLength = 12345;
    EXPECT_NE(Check(mkepisode::EncodeGroupFile(Sources(without)), Vol()), "");
    EXPECT_EQ(lastGroupEntryLength, 12345u);
    ::testing::internal::CaptureStderr();
    FILE* fp = GroupEntryFp("TILEATTR.MNI");
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(fp, nullptr);
    std::fclose(fp);
    EXPECT_EQ(log, "velto: group entry TILEATTR.MNI not found\n");
}

// On disk the lookup falls back to a loose file of the entry's name in the
// working folder; the check takes it like the lookup does.
TEST_F(EpisodeCheckTest, ALooseFileStandsInForAnEntryOnDisk) {
    TempWorkingFolder folder;
    ASSERT_TRUE(folder.Enter("velto-episode-check-"));
    std::vector<Needed> without = SmallestEpisode();
    without.erase(without.begin() + 11);  // no FONTS.MNI in the group files
    ASSERT_TRUE(mkepisode::WriteFile(stnGroupFilename, mkepisode::EncodeGroupFile(Sources(without))));
    ASSERT_TRUE(mkepisode::WriteFile(volGroupFilename, Vol()));
    char message[512] = {};
    EXPECT_FALSE(game_check_episode(message, sizeof message));
    EXPECT_EQ(std::string(message), HEADING + ("The entry FONTS.MNI is in neither " + std::string(stnGroupFilename) +
                                               " nor " + volGroupFilename + "."));

    ASSERT_TRUE(mkepisode::WriteFile("FONTS.MNI", std::vector<u8>(3999, 1)));
    EXPECT_FALSE(game_check_episode(message, sizeof message));
    EXPECT_EQ(std::string(message), std::string(HEADING) + "The file FONTS.MNI holds 3999 bytes; the game needs 4000.");

    ASSERT_TRUE(mkepisode::WriteFile("FONTS.MNI", std::vector<u8>(4000, 1)));
    EXPECT_TRUE(game_check_episode(message, sizeof message)) << message;
    folder.Leave();
}

}  // namespace

// The episode check before the title, over group files held in memory: it
// refuses what the game would read wrong (an entry the start-up loads or a
// map of the level list that is missing, lies past the end of its file or is
// too short for its reader, a file cut inside its directory) and nothing
// else; other slots past the end pass, and the game's start-up logs them.
// The message says what is wrong, then names the damaged file by its full
// path.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/group_files.h"
#include "game/engine/input.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/music.h"
#include "game/engine/status_bar.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"
#include "game/episode/episode.h"
#include "game/frontend/config.h"
#include "game/session/session.h"
#include "game/session/startup.h"
#include "platform/pc/ega.h"
#include "platform/pc/game_entry.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"
#include "tests/game/reset_game.h"
#include "tests/support/fifo_guard.h"
#include "tests/support/interrupt_pump.h"
#include "tests/support/temp_folder.h"
#include "tools/mkepisode/group_writer.h"

namespace {

using mkepisode::GroupEntrySource;

constexpr const char* HEADING = "The episode data is damaged.\n\n";

// An entry and its bytes.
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

// Every entry the start-up loads at exactly the size its reader needs, in start-up's order.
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

// Each map name of the level list once (the bonus names recur), in list order.
std::vector<std::string> MapNames() {
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const char* name : episode::settings.mapNames) {
        if (seen.insert(name).second) names.push_back(name);
    }
    return names;
}

// A backdrop and every map of the level list; the check does not judge a
// map's contents, so a few bytes stand in for each.
std::vector<Needed> VolEntries() {
    std::vector<Needed> entries = {{"BDSTAR.MNI", std::vector<u8>(50, 8)}};
    for (const std::string& name : MapNames()) entries.push_back({name, std::vector<u8>(100, 9)});
    return entries;
}

std::vector<u8> Encode(const std::vector<Needed>& entries) {
    std::vector<GroupEntrySource> sources;
    for (const Needed& e : entries) sources.push_back({e.name, e.bytes});
    return mkepisode::EncodeGroupFile(sources);
}

std::vector<Needed> Without(std::vector<Needed> entries, const std::string& name) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->name == name) {
            entries.erase(it);
            break;
        }
    }
    return entries;
}

void PutU32(std::vector<u8>& file, std::size_t at, u32 value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<u8>(value >> (8 * i));
}

// The directory slot of a name (compared upper-cased, as stored).
std::size_t SlotOf(const std::vector<u8>& file, std::string name) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::vector<mkepisode::GroupDirEntry> dir = mkepisode::DecodeGroupDirectory(file);
    for (std::size_t i = 0; i < dir.size(); ++i) {
        if (dir[i].name == name) return i;
    }
    ADD_FAILURE() << name << " is not in the directory";
    return 0;
}

// The named slot's data moved one byte past the end of the file.
std::vector<u8> PastEnd(std::vector<u8> file, const std::string& name) {
    const std::size_t slot = SlotOf(file, name);
    const u32 length = mkepisode::DecodeGroupDirectory(file)[slot].length;
    PutU32(file, slot * 20 + 12, static_cast<u32>(file.size()) - length + 1);
    return file;
}

// A slot added after the last one, its data past the end, as a tool that
// appends a file to the directory and is cut off before the data would leave.
std::vector<u8> AddedSlotPastEnd(std::vector<u8> file, const char* name) {
    const std::size_t slot = mkepisode::DecodeGroupDirectory(file).size();
    std::memcpy(&file[slot * 20], name, std::strlen(name));
    PutU32(file, slot * 20 + 12, static_cast<u32>(file.size()));
    PutU32(file, slot * 20 + 16, 1200);
    return file;
}

// A file of the test's working folder by its full path, as the check names it.
std::string InFolder(const std::string& name) {
    char folder[4096];
    EXPECT_NE(getcwd(folder, sizeof folder), nullptr);
    return std::string(folder) + (std::string(folder) == "/" ? "" : "/") + name;
}

// The refusal's text: the reason, then the damaged file(s) by full path.
std::string Refusal(const std::string& detail, const std::string& file, const std::string& other = "") {
    return HEADING + detail + "\n\n" + InFolder(file) + (other.empty() ? "" : "\n" + InFolder(other));
}

std::string LoggedPastEnd(const std::string& file, const std::string& entry) {
    return "velto: in " + InFolder(file) + " the data of the entry " + entry +
           " lies past the end of the file; the game goes on without it\n";
}

// Start-up's lines about slots past the end, of a run over the two files.
std::string PastEndLines(const std::string& log) {
    std::string lines;
    std::size_t at = 0;
    while (at < log.size()) {
        std::size_t end = log.find('\n', at);
        end = end == std::string::npos ? log.size() : end + 1;
        const std::string line = log.substr(at, end - at);
        if (line.find(" lies past the end of the file") != std::string::npos) lines += line;
        at = end;
    }
    return lines;
}

class EpisodeCheckTest : public ::testing::Test {
protected:
    // In a folder of its own: no configuration file for start-up to read, and
    // the full paths the check names are in it.
    void SetUp() override {
        ResetGroupFilesGlobals();
        ASSERT_TRUE(folder_.Enter("velto-episode-check-"));
    }
    void TearDown() override {
        folder_.Leave();
        ResetGroupFilesGlobals();
    }

    void UseFiles(const std::vector<u8>& stn, const std::vector<u8>& vol) {
        stn_ = stn;
        vol_ = vol;
        // An empty file is present, only holds nothing (a null pointer would be no file).
        static const u8 nothing = 0;
        SetGroupFilesInMemory(stn_.empty() ? &nothing : stn_.data(), stn_.size(),
                              vol_.empty() ? &nothing : vol_.data(), vol_.size());
    }

    // Runs the check on the two files; the message, "" when it passed.
    std::string Check(const std::vector<u8>& stn, const std::vector<u8>& vol) {
        UseFiles(stn, vol);
        char message[EPISODE_CHECK_MESSAGE_SIZE];
        std::memset(message, 'x', sizeof message);
        ::testing::internal::CaptureStderr();
        const bool ok = game_check_episode(message, sizeof message);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the check logs nothing itself";
        if (ok) return "";
        EXPECT_NE(std::memchr(message, '\0', sizeof message), nullptr);
        return message;
    }

    // Runs the game's start-up on the two files; what it logged.
    std::string RunStartup(const std::vector<u8>& stn, const std::vector<u8>& vol) {
        ResetGame();
        UseFiles(stn, vol);
        std::string log;
        {
            InterruptPump pump(8, 0);
            ::testing::internal::CaptureStderr();
            Startup();
            log = ::testing::internal::GetCapturedStderr();
        }
        StopAdLib();
        EXPECT_EQ(isAdLibPresent.load(), 1) << "with an AdLib Startup also loads the tile attributes";
        ResetStartupGlobals();
        ResetGroupFilesGlobals();
        return log;
    }

    std::vector<u8> Stn() { return Encode(SmallestEpisode()); }
    std::vector<u8> Vol() { return Encode(VolEntries()); }

    TempWorkingFolder folder_;
    std::vector<u8> stn_, vol_;
};

TEST_F(EpisodeCheckTest, EntriesOfExactlyTheNeededSizePassFromEitherFile) {
    EXPECT_EQ(Check(Stn(), Vol()), "");

    // Half the start-up entries in the VOL file, and a map in the STN file:
    // the lookup finds them there.
    std::vector<Needed> all = SmallestEpisode();
    std::vector<Needed> first(all.begin(), all.begin() + 6), rest(all.begin() + 6, all.end());
    std::vector<Needed> maps = VolEntries();
    first.push_back(maps.back());
    maps.pop_back();
    rest.insert(rest.end(), maps.begin(), maps.end());
    EXPECT_EQ(Check(Encode(first), Encode(rest)), "");
}

// What the game would read wrong ends the program; what it does not read,
// or reads through its own fallback, does not.
TEST_F(EpisodeCheckTest, RefusesWhatTheGameWouldReadWrongAndNothingElse) {
    const std::vector<u8> stn = Stn(), vol = Vol();
    const std::string firstMap = episode::settings.mapNames[0];
    const std::string lastMap = MapNames().back();
    const std::string stnName = stnGroupFilename, volName = volGroupFilename;
    const std::string neither = " is in neither " + stnName + " nor " + volName + ".";

    std::vector<Needed> malformed = VolEntries();
    for (Needed& e : malformed) {
        if (e.name == firstMap) e.bytes = {0x07, 0x00, 0x07};  // width 7, cut inside its header
        if (e.name == lastMap) e.bytes.clear();                // nothing at all
    }
    // A slot of a map that its later namesake replaces: the game reads the later one.
    std::vector<Needed> shadowed = VolEntries();
    shadowed.insert(shadowed.begin(), {firstMap, std::vector<u8>(100, 1)});
    std::vector<u8> shadowedPastEnd = Encode(shadowed);
    PutU32(shadowedPastEnd, 12, static_cast<u32>(shadowedPastEnd.size()));

    struct Case {
        const char* label;
        std::vector<u8> stn, vol;
        std::string message;  // "" when the check passes
        std::string log;
    };
    const std::vector<Case> cases = {
        {"a VOL of zeros of the right size", stn, std::vector<u8>(vol.size(), 0),
         Refusal("The entry " + firstMap + neither + " " + volName +
                     " holds no entry: its directory is empty, as in a file of zeros.",
                 volName),
         ""},
        {"an STN of zeros of the right size", std::vector<u8>(stn.size(), 0), vol,
         Refusal(std::string("The entry ") + fullscreenImageNames[0] + neither + " " + stnName +
                     " holds no entry: its directory is empty, as in a file of zeros.",
                 stnName),
         ""},
        {"both of zeros", std::vector<u8>(stn.size(), 0), std::vector<u8>(vol.size(), 0),
         Refusal(std::string("The entry ") + fullscreenImageNames[0] + neither +
                     " Neither file holds any entry: their directories are empty, as in files of zeros.",
                 stnName, volName),
         ""},
        {"the first map missing", stn, Encode(Without(VolEntries(), firstMap)),
         Refusal("The entry " + firstMap + neither, stnName, volName), ""},
        {"the last map missing", stn, Encode(Without(VolEntries(), lastMap)),
         Refusal("The entry " + lastMap + neither, stnName, volName), ""},
        {"a map past the end", stn, PastEnd(vol, lastMap),
         Refusal("In " + volName + " the data of the entry " + lastMap + " lies past the end of the file.", volName),
         ""},
        {"a VOL cut inside its last map", stn, std::vector<u8>(vol.begin(), vol.end() - 1),
         Refusal("In " + volName + " the data of the entry " + lastMap + " lies past the end of the file.", volName),
         ""},
        {"a start-up entry past the end", PastEnd(stn, "FONTS.MNI"), vol,
         Refusal("In " + stnName + " the data of the entry FONTS.MNI lies past the end of the file.", stnName), ""},
        {"an unused backdrop past the end", stn, PastEnd(vol, "BDSTAR.MNI"), "",
         LoggedPastEnd(volName, "BDSTAR.MNI")},
        {"an added slot past the end in each file", AddedSlotPastEnd(stn, "README.TXT"),
         AddedSlotPastEnd(vol, "NOTES.TXT"), "",
         LoggedPastEnd(stnName, "README.TXT") + LoggedPastEnd(volName, "NOTES.TXT")},
        {"a map's shadowed slot past the end", stn, shadowedPastEnd, "", LoggedPastEnd(volName, firstMap)},
        {"malformed maps, kept for their empty-level fallback", stn, Encode(malformed), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Check(c.stn, c.vol), c.message);
        if (c.message.empty()) {
            EXPECT_EQ(PastEndLines(RunStartup(c.stn, c.vol)), c.log);
        }
    }
}

TEST_F(EpisodeCheckTest, AMissingStartupEntryNamesItAndBothFiles) {
    const std::vector<Needed> all = SmallestEpisode();
    for (const Needed& entry : all) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(Check(Encode(Without(all, entry.name)), Vol()),
                  Refusal("The entry " + entry.name + " is in neither " + stnGroupFilename + " nor " +
                              volGroupFilename + ".",
                          stnGroupFilename, volGroupFilename));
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
        std::vector<Needed> stn = Without(SmallestEpisode(), c.name), vol = VolEntries();
        (c.inVol ? vol : stn).push_back({c.name, c.bytes});
        const std::string file = c.inVol ? volGroupFilename : stnGroupFilename;
        EXPECT_EQ(Check(Encode(stn), Encode(vol)),
                  Refusal("In " + file + " the entry " + c.name + " holds " + std::to_string(c.holds) +
                              " bytes; the game needs " + std::to_string(c.needed) + ".",
                          file));
    }
}

TEST_F(EpisodeCheckTest, AFileCutInsideItsDirectoryIsNamed) {
    const std::vector<u8> stn = Stn(), vol = Vol();
    const std::string stnName = stnGroupFilename, volName = volGroupFilename;
    struct Case {
        const char* label;
        std::vector<u8> stn, vol;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"an empty STN file", {}, vol,
         Refusal(stnName + " holds 0 bytes, less than its 960-byte directory.", stnName)},
        {"an STN file cut inside its directory", std::vector<u8>(stn.begin(), stn.begin() + 959), vol,
         Refusal(stnName + " holds 959 bytes, less than its 960-byte directory.", stnName)},
        {"a VOL file cut inside its directory", stn, std::vector<u8>(vol.begin(), vol.begin() + 500),
         Refusal(volName + " holds 500 bytes, less than its 960-byte directory.", volName)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Check(c.stn, c.vol), c.message);
    }
}

// The check runs before the game: the lookup afterwards behaves as if it had
// never run (the missing name is still logged at its first real lookup, the
// last entry length is untouched).
TEST_F(EpisodeCheckTest, LeavesNoStateBehind) {
    lastGroupEntryLength = 12345;
    EXPECT_NE(Check(Encode(Without(SmallestEpisode(), "TILEATTR.MNI")), Vol()), "");
    EXPECT_EQ(lastGroupEntryLength, 12345u);
    ::testing::internal::CaptureStderr();
    FILE* fp = GroupEntryFp("TILEATTR.MNI");
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(fp, nullptr);
    std::fclose(fp);
    EXPECT_EQ(log, "velto: group entry TILEATTR.MNI not found\n");
}

// On disk a group file that is no regular file (a named pipe, a folder) is
// never waited on: the check refuses the episode naming that file and why.
TEST_F(EpisodeCheckTest, AGroupFileThatIsNoRegularFileIsNamed) {
    namespace fs = std::filesystem;
    struct Case {
        const char* label;
        bool isStn;
        bool isFifo;  // else a folder
    };
    const Case cases[] = {
        {"a named pipe as the STN file", true, true},
        {"a folder as the STN file", true, false},
        {"a named pipe as the VOL file", false, true},
        {"a folder as the VOL file", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const char* odd = c.isStn ? stnGroupFilename : volGroupFilename;
        fs::remove_all(stnGroupFilename);
        fs::remove_all(volGroupFilename);
        ASSERT_TRUE(mkepisode::WriteFile(c.isStn ? volGroupFilename : stnGroupFilename, c.isStn ? Vol() : Stn()));
        if (c.isFifo) {
            ASSERT_EQ(mkfifo(odd, 0600), 0);
        } else {
            fs::create_directory(odd);
        }
        char message[EPISODE_CHECK_MESSAGE_SIZE] = {};
        bool ok = true;
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(velto_test::ReturnsWithoutWaitingOn(odd, [&] { ok = game_check_episode(message, sizeof message); }))
            << "the check waited on the pipe";
        ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ok);
        EXPECT_EQ(std::string(message), Refusal(std::string(odd) + " is not a regular file.", odd));
    }
    fs::remove_all(stnGroupFilename);
    fs::remove_all(volGroupFilename);
}

// On disk the lookup falls back to a loose file of the entry's name in the
// working folder; the check takes it like the lookup does, and names the
// folder it is in.
TEST_F(EpisodeCheckTest, ALooseFileStandsInForAnEntryOnDisk) {
    TempWorkingFolder folder;
    ASSERT_TRUE(folder.Enter("velto-episode-check-"));
    ASSERT_TRUE(mkepisode::WriteFile(stnGroupFilename, Encode(Without(SmallestEpisode(), "FONTS.MNI"))));
    ASSERT_TRUE(mkepisode::WriteFile(volGroupFilename, Encode(Without(VolEntries(), MapNames().back()))));
    char message[EPISODE_CHECK_MESSAGE_SIZE] = {};
    EXPECT_FALSE(game_check_episode(message, sizeof message));
    EXPECT_EQ(std::string(message), Refusal("The entry FONTS.MNI is in neither " + std::string(stnGroupFilename) +
                                                " nor " + volGroupFilename + ".",
                                            stnGroupFilename, volGroupFilename));
    EXPECT_EQ(InFolder(stnGroupFilename), (folder.path() / stnGroupFilename).string());

    ASSERT_TRUE(mkepisode::WriteFile("FONTS.MNI", std::vector<u8>(3999, 1)));
    EXPECT_FALSE(game_check_episode(message, sizeof message));
    EXPECT_EQ(std::string(message), Refusal("The file FONTS.MNI holds 3999 bytes; the game needs 4000.", "FONTS.MNI"));

    ASSERT_TRUE(mkepisode::WriteFile("FONTS.MNI", std::vector<u8>(4000, 1)));
    EXPECT_FALSE(game_check_episode(message, sizeof message));  // the last map is still missing
    ASSERT_TRUE(mkepisode::WriteFile(MapNames().back(), std::vector<u8>(10, 1)));
    EXPECT_TRUE(game_check_episode(message, sizeof message)) << message;
    folder.Leave();
}

// The names Startup looks up are the ones the check demands: with none of
// them there, each lookup logs its missing name, and these are exactly the
// entries of the smallest episode, each of which the check refuses to be
// without (above). A load added to Startup outside the check's table fails here.
TEST_F(EpisodeCheckTest, EveryEntryStartupLooksUpIsOneTheCheckDemands) {
    const std::string log = RunStartup(Encode({}), Vol());
    std::set<std::string> looked, demanded;
    const std::regex missing("velto: group entry (\\S+) not found");
    for (std::sregex_iterator it(log.begin(), log.end(), missing), end; it != end; ++it) looked.insert((*it)[1]);
    for (const Needed& e : SmallestEpisode()) demanded.insert(e.name);
    EXPECT_EQ(looked, demanded) << log;
}

}  // namespace

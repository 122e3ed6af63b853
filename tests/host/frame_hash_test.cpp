// Page-flip hashes: FNV-1a itself, what of the adapter a hash covers (the
// displayed page's four planes and the palette, nothing else), and the file
// of one line per flip.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/host/frame_hash.h"
#include "platform/pc/ega.h"
#include "platform/pc/ports.h"

namespace {

namespace fs = std::filesystem;

// Draws into the emulated adapter and writes to emulated ports, then checks the hash of the shown
// page and the lines logged for flips and presents. The log tests open path_, set a clock where
// the line carries a time, cause flips or presents, and read the file back while it is still open.
// Adapter, log and write counters are shared state behind free functions, so the fixture
// initialises the adapter around each test and closes the log afterwards.
class FrameHashTest : public ::testing::Test {
protected:
    void SetUp() override { ega_init(); }
    void TearDown() override {
        // Two tests begin by checking that nothing happens with the log off, so no test may leave
        // it open for the next.
        frame_hash_close();
        ega_init();
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    // The process id keeps test processes running at the same time off each other's file.
    const fs::path path_ = fs::temp_directory_path() / ("velto-frame-hash-" + std::to_string(::getpid()) + ".txt");
};

u64 HashOf(const std::string& text) {
    return frame_hash_bytes(FRAME_HASH_BASIS, reinterpret_cast<const u8*>(text.data()), text.size());
}

TEST_F(FrameHashTest, IsSixtyFourBitFnv1a) {
    // With no bytes to mix in, the starting value comes back unchanged: the 64-bit FNV offset
    // basis.
    EXPECT_EQ(HashOf(""), 0xCBF29CE484222325ULL);
    EXPECT_EQ(HashOf("a"), 0xAF63DC4C8601EC8CULL);
    EXPECT_EQ(HashOf("foobar"), 0x85944171F73967E8ULL);
}

TEST_F(FrameHashTest, CoversTheDisplayedPageAndThePaletteOnly) {
    // Page 1 is shown because its start is not zero: a hash that ignored the display start would
    // read offset 0 and fail the cases below.
    ega_select_active_page(1);  // display start 0x2000
    const u64 clean = frame_hash_displayed_page();
    struct Case {
        const char* what;
        int plane;
        u16 offset;
        bool counts;
    };
    // A page is 8000 bytes per plane, so page 1 runs from 0x2000 to 0x3F3F, and 0x3F40 is the
    // first offset outside it.
    const Case cases[] = {
        {"first byte of the page, plane 0", 0, 0x2000, true},
        {"last byte of the page, plane 3", 3, 0x2000 + 7999, true},
        {"the hidden page", 1, 0x0000, false},
        {"just past the page", 2, 0x2000 + 8000, false},
    };
    for (const Case& c : cases) {
        ega_poke_plane(c.plane, c.offset, 0x5A);
        EXPECT_EQ(frame_hash_displayed_page() != clean, c.counts) << c.what;
        // Zero is what the byte held before, so the hash must return to clean and the next case
        // starts from the same picture.
        ega_poke_plane(c.plane, c.offset, 0);
        EXPECT_EQ(frame_hash_displayed_page(), clean) << c.what;
    }
    // The planes are back to zero and no pixel uses colour 15, so the palette register itself must
    // be part of the hash.
    ega_set_palette_register(15, 0x01);
    EXPECT_NE(frame_hash_displayed_page(), clean);
}

TEST_F(FrameHashTest, AppendsOneLinePerFlip) {
    frame_hash_page_flipped();  // off: nothing happens
    frame_hash_open(path_.c_str());
    frame_hash_page_flipped();
    const u64 first = frame_hash_displayed_page();
    ega_poke_plane(0, 0, 0xFF);
    frame_hash_page_flipped();
    const u64 second = frame_hash_displayed_page();
    // Read back while the file is still open: each line is flushed.
    std::ifstream in(path_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Sixteen hex digits, leading zeros kept, and the terminating NUL.
    char expected[2][17];
    std::snprintf(expected[0], sizeof expected[0], "%016llx", static_cast<unsigned long long>(first));
    std::snprintf(expected[1], sizeof expected[1], "%016llx", static_cast<unsigned long long>(second));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], expected[0]);
    EXPECT_EQ(lines[1], expected[1]);
    EXPECT_NE(lines[0], lines[1]);
}

TEST_F(FrameHashTest, WithTheClockALineCarriesTheTimeAndTheOplAndSpeakerWritesSoFar) {
    frame_hash_open(path_.c_str(), true);
    frame_hash_set_clock(1234);
    // The counters are running totals, so the test takes baselines and checks differences.
    const u32 before = adlib_write_count();
    const u32 speaker_before = speaker_write_count();
    frame_hash_page_flipped();
    // Only the two writes to data port 0x389 count for the OPL, since 0x388 just selects a
    // register: before + 2.
    outportb(0x388, 0x20);
    outportb(0x389, 0x01);
    outportb(0x389, 0x02);
    // The top two bits of a 0x43 write pick the timer channel: 0xB6 gives 2, 0x36 gives 0. With
    // the writes to 0x42 and 0x61 the speaker total rises by 3.
    outportb(0x43, 0xB6);  // channel 2: counts
    outportb(0x43, 0x36);  // channel 0: does not
    outportb(0x42, 0x34);
    outportb(0x40, 0x12);  // channel 0's data: does not
    outportb(0x61, 0x03);
    // The largest u32 shows that the time is printed unsigned; as a signed number it would read
    // -1.
    frame_hash_set_clock(4294967295u);
    frame_hash_page_flipped();
    // Nothing was drawn between the flips, so one hash serves both lines.
    const u64 hash = frame_hash_displayed_page();
    std::ifstream in(path_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    char expected[2][64];
    std::snprintf(expected[0], sizeof expected[0], "%016llx 1234 %u %u", static_cast<unsigned long long>(hash),
                  static_cast<unsigned>(before), static_cast<unsigned>(speaker_before));
    std::snprintf(expected[1], sizeof expected[1], "%016llx 4294967295 %u %u",
                  static_cast<unsigned long long>(hash), static_cast<unsigned>(before + 2),
                  static_cast<unsigned>(speaker_before + 3));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], expected[0]);
    EXPECT_EQ(lines[1], expected[1]);
    // Opened again without it: the bare hash.
    frame_hash_open(path_.c_str());
    frame_hash_page_flipped();
    std::ifstream again(path_);
    std::string line;
    ASSERT_TRUE(std::getline(again, line));
    // This is the first line of the file, so reopening has replaced the longer lines written
    // before.
    EXPECT_EQ(line.size(), 16u);
}

TEST_F(FrameHashTest, APresentWritesALineOnlyWhenTheShownPageChanged) {
    frame_hash_presented();  // off: nothing happens
    frame_hash_open(path_.c_str(), true);
    frame_hash_set_clock(10);
    frame_hash_presented();  // the first line of the file
    frame_hash_set_clock(20);
    // A flip writes its line even though the page still hashes as it did at time 10.
    frame_hash_page_flipped();
    frame_hash_set_clock(30);
    frame_hash_presented();  // as the flip showed it: no line
    ega_poke_plane(2, 0, 0x81);
    frame_hash_set_clock(40);
    frame_hash_presented();
    // The line just written makes this page the last one logged, so a second present adds nothing.
    frame_hash_presented();
    const u64 changed = frame_hash_displayed_page();
    std::ifstream in(path_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find(" 10 "), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].substr(lines[0].size() - 6), " shown");
    EXPECT_NE(lines[1].find(" 20 "), std::string::npos) << lines[1];
    EXPECT_EQ(lines[1].find("shown"), std::string::npos) << lines[1];
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(changed));
    // 16 hash digits and the four characters of " 40 " make the 20 compared here.
    EXPECT_EQ(lines[2].substr(0, 20), std::string(hash) + " 40 ");
    EXPECT_EQ(lines[2].substr(lines[2].size() - 6), " shown");
}

TEST_F(FrameHashTest, AFileThatCannotBeCreatedLeavesTheHashesOff) {
    // The parent folders do not exist, and opening the log must not create them.
    const fs::path missing = path_ / "no-such-folder" / "hashes.txt";
    frame_hash_open(missing.c_str());
    frame_hash_page_flipped();
    EXPECT_FALSE(fs::exists(missing));
}

}  // namespace

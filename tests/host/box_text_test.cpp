// Message-box text: wrapped at spaces, a word longer than a line shortened in
// the middle, lines counted in characters (UTF-8), text that fits unchanged.
#include "platform/host/box_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int Characters(const std::string& text) {
    int n = 0;
    for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

TEST(BoxTextTest, WrapsAtSpacesAndShortensLongWordsInTheMiddle) {
    struct Case {
        const char* label;
        const char* text;
        int width;
        const char* expected;
    };
    const Case cases[] = {
        {"fits", "No episode data found.", 30, "No episode data found."},
        {"line ends stay", "One.\n\nTwo three.", 30, "One.\n\nTwo three."},
        {"wrapped at the last space that fits", "aaa bbb ccc ddd", 7, "aaa bbb\nccc ddd"},
        {"the spaces at a wrap are dropped", "aaa   bbb", 5, "aaa\nbbb"},
        {"a word of exactly a line", "abcdefgh ij", 8, "abcdefgh\nij"},
        {"a long word alone", "abcdefghijklmnop", 9, "abc...nop"},
        {"the tail keeps the odd character", "abcdefghijklmnop", 10, "abc...mnop"},
        {"a long path after the reason", "Denied: /a/very/long/folder/name/VELTO3.CFG", 20,
         "Denied:\n/a/very/...ELTO3.CFG"},
        {"UTF-8 counts as characters", "\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9\xc3\xa9", 6,
         "\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9\xc3\xa9"},
        {"a long UTF-8 word is cut between characters", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9x", 6,
         "\xc3\xa9...\xc3\xa9x"},
        {"empty", "", 10, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(box_text_layout(c.text, c.width), c.expected);
    }
}

// A save folder of 1,008 characters made one line of thousands of pixels:
// laid out, every line fits, the reason is on the first line and the
// folder's two ends are kept.
TEST(BoxTextTest, ALongFolderMessageFitsWithTheReasonFirst) {
    std::string folder = "/tmp/start";
    while (folder.size() < 1008) folder += "/" + std::string(200, 'p');
    folder.resize(1000);
    folder += "/saves";
    const std::string text = "The save folder cannot be used (Permission denied): " + folder;
    const std::vector<std::string> lines = Lines(box_text_layout(text.c_str()));
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) EXPECT_LE(Characters(line), BOX_LINE_CHARS) << line;
    EXPECT_NE(lines[0].find("Permission denied"), std::string::npos) << lines[0];
    EXPECT_EQ(lines.back().substr(0, 10), "/tmp/start");
    EXPECT_EQ(lines.back().substr(lines.back().size() - 6), "/saves");
    EXPECT_NE(lines.back().find("..."), std::string::npos);
}

}  // namespace

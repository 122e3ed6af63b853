// Message-box text layout: wrapping at spaces, long words shortened in the
// middle, counted in characters so that a UTF-8 path is never cut inside a
// character.
#include "platform/host/box_text.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view kEllipsis = "...";

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Characters of a UTF-8 text (bytes that start a character).
int characters(std::string_view text) {
    int n = 0;
    for (char c : text) n += continuation_byte(c) ? 0 : 1;
    return n;
}

// The byte offset at which character `count` of text starts (text.size()
// when it has no more).
std::size_t offset_of(std::string_view text, int count) {
    std::size_t at = 0;
    for (int seen = 0; at < text.size(); ++at) {
        if (continuation_byte(text[at])) continue;
        if (seen++ == count) return at;
    }
    return text.size();
}

// A word of more than width characters as its head, "..." and its tail,
// width characters in all; the tail gets the odd one (a file name sits at
// the end of a path).
std::string shortened(std::string_view word, int width) {
    const int keep = width - static_cast<int>(kEllipsis.size());
    const int head = keep / 2;
    const int tail = keep - head;
    std::string out(word.substr(0, offset_of(word, head)));
    out += kEllipsis;
    out += word.substr(offset_of(word, characters(word) - tail));
    return out;
}

// One line of the text (no '\n') wrapped into out: a word goes on the
// current line with the spaces before it when both fit, else it starts the
// next line and those spaces are dropped.
void wrap_line(std::string_view line, int width, std::string& out) {
    int used = 0;  // characters on the current output line
    bool first = true;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t word_start = std::min(line.find_first_not_of(' ', at), line.size());
        const int spaces = static_cast<int>(word_start - at);
        const std::size_t word_end = std::min(line.find(' ', word_start), line.size());
        const std::string_view word = line.substr(word_start, word_end - word_start);
        if (word.empty()) {  // spaces ending the line: kept where they fit
            if (used + spaces <= width) out.append(static_cast<std::size_t>(spaces), ' ');
            break;
        }
        const std::string piece = characters(word) > width ? shortened(word, width) : std::string(word);
        const int length = characters(piece);
        if (used + spaces + length <= width) {
            out.append(static_cast<std::size_t>(spaces), ' ');
            used += spaces;
        } else if (!first) {
            out += '\n';
            used = 0;
        }
        out += piece;
        used += length;
        first = false;
        at = word_end;
    }
}

}  // namespace

std::string box_text_layout(const char* text, int width) {
    if (width < static_cast<int>(kEllipsis.size()) + 2) width = static_cast<int>(kEllipsis.size()) + 2;
    std::string out;
    std::string_view rest(text);
    for (;;) {
        const std::size_t end = rest.find('\n');
        wrap_line(rest.substr(0, end), width, out);
        if (end == std::string_view::npos) break;
        out += '\n';
        rest.remove_prefix(end + 1);
    }
    return out;
}

// A lint for the text the game draws in its boxes: every line must lie
// inside its box's interior (the frame's edges and the screen stay clear),
// and hold only printable bytes (32-126) and whole escapes of DrawTextLine.
// Escapes take no column: the cartoon (0xFB), typewriter (0xFC) and
// player-frame (0xFD) escapes carry three digits, the sprite escape (0xFE)
// six; a picture escape must land on a column of the interior.
//
// Use:  EXPECT_TRUE(text_lint::PageFits(storyPages[0]));
//       EXPECT_TRUE(text_lint::Fits(text_lint::CentredBox(2, 8, 28), lines));
// Each returns an AssertionResult that names every fault it found.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/lowlevel_ega.h"
#include "game/frontend/screens.h"

namespace text_lint {

// A box: top row, rows, columns and left column on the 40 x 25 screen.
struct Box {
    int top, rows, cols, left;
};

// The box UnfoldTextFrame draws (left column 20 - cols / 2).
inline Box CentredBox(int top, int rows, int cols) { return {top, rows, cols, 20 - cols / 2}; }

// A line drawn in the box: its first column, its row and its bytes.
struct Line {
    int col, row;
    const char* text;
};

// What a line takes: its width in columns, the columns (counted from the
// line's start) where its picture escapes draw, and the first bad byte's
// description (empty when there is none).
struct Measure {
    int width = 0;
    std::vector<int> pictures;
    std::string fault;
};

// The text with its bytes outside 32-126 written as \xNN, for messages.
inline std::string Shown(const char* text) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        if (*p >= 32 && *p <= 126) {
            out += static_cast<char>(*p);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", *p);
            out += hex;
        }
    }
    return out;
}

// The digits each escape byte carries; 0 for a byte that is no escape.
inline int EscapeDigits(unsigned char c) {
    switch (c) {
    case TEXT_ESC_CARTOON:
    case TEXT_ESC_TYPEWRITER:
    case TEXT_ESC_PLAYER: return 3;
    case TEXT_ESC_SPRITE: return 6;
    default: return 0;
    }
}

inline Measure MeasureLine(const char* text) {
    Measure m;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0;) {
        const unsigned char c = *p++;
        const int digits = EscapeDigits(c);
        if (digits == 0) {
            if (c < 32 || c > 126) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                m.fault = std::string("byte ") + hex + " at column " + std::to_string(m.width) +
                          " is neither printable nor an escape";
                return m;
            }
            ++m.width;
            continue;
        }
        for (int d = 0; d < digits; ++d, ++p) {
            if (*p < '0' || *p > '9') {
                m.fault = "escape at column " + std::to_string(m.width) + " lacks its " + std::to_string(digits) +
                          " digits";
                return m;
            }
        }
        if (c != TEXT_ESC_TYPEWRITER) m.pictures.push_back(m.width);
    }
    return m;
}

// Every fault of the box and its lines; `title` and `bottom` (null: none)
// are the frame's centred texts.
inline std::vector<std::string> Faults(const Box& box, std::span<const Line> lines, const char* title = nullptr,
                                       const char* bottom = nullptr) {
    std::vector<std::string> faults;
    const int right = box.left + box.cols - 1, bottom_row = box.top + box.rows - 1;
    if (box.left < 0 || right >= SCREEN_TILE_COLUMNS || box.top < 0 || bottom_row >= SCREEN_TILE_ROWS ||
        box.rows < 3 || box.cols < 3)
        faults.push_back("the box (top " + std::to_string(box.top) + ", " + std::to_string(box.rows) + " rows, " +
                         std::to_string(box.cols) + " columns, left " + std::to_string(box.left) +
                         ") does not fit on the screen");
    for (const char* centred : {title, bottom}) {
        if (centred == nullptr) continue;
        const Measure m = MeasureLine(centred);
        if (!m.fault.empty()) faults.push_back("\"" + Shown(centred) + "\": " + m.fault);
        if (m.width > box.cols - 2)
            faults.push_back("\"" + Shown(centred) + "\" is " + std::to_string(m.width) + " columns, wider than the " +
                             std::to_string(box.cols - 2) + " inside the frame");
    }
    for (const Line& line : lines) {
        const std::string at = "\"" + Shown(line.text) + "\" at (" + std::to_string(line.col) + ", " +
                               std::to_string(line.row) + ")";
        const Measure m = MeasureLine(line.text);
        if (!m.fault.empty()) faults.push_back(at + ": " + m.fault);
        if (line.row <= box.top || line.row >= bottom_row) faults.push_back(at + " is outside the box's rows");
        if (line.col <= box.left) faults.push_back(at + " starts left of the box's inside");
        if (line.col + m.width - 1 >= right)
            faults.push_back(at + " ends in column " + std::to_string(line.col + m.width - 1) +
                             ", past the box's inside (last column " + std::to_string(right - 1) + ")");
        for (int picture : m.pictures) {
            const int col = line.col + picture;
            if (col <= box.left || col >= right)
                faults.push_back(at + " draws a picture in column " + std::to_string(col) + ", outside the box");
        }
    }
    return faults;
}

inline ::testing::AssertionResult Fits(const Box& box, std::span<const Line> lines, const char* title = nullptr,
                                       const char* bottom = nullptr) {
    const std::vector<std::string> faults = Faults(box, lines, title, bottom);
    if (faults.empty()) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    for (const std::string& fault : faults) failure << fault << "\n";
    return failure;
}

// A page of the information screens or a box of the hints, drawn `shift`
// rows lower (the hints-and-keys boxes are given their top row by the caller).
inline ::testing::AssertionResult PageFits(const ScreenPage& page, u16 shift = 0) {
    std::vector<Line> lines;
    for (const ScreenLine& line : page.lines) lines.push_back({line.x, line.y + shift, line.text});
    return Fits(CentredBox(page.top + shift, page.rows, page.cols), lines, page.title, page.bottom);
}

}  // namespace text_lint

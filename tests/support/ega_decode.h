// Test decoders for the emulated EGA memory: pixels and 8 x 8 screen cells.
//
// Pixels: a pixel's colour index (0-15) is plane-0 bit + 2 * plane-1 bit +
// 4 * plane-2 bit + 8 * plane-3 bit of its byte, bit 7 being the leftmost
// pixel. Indexes are palette registers, not RGB: tests stay independent of
// palette changes.
//
// Cells: the screen is 40 x 25 cells of 8 x 8 pixels; cell (col, row) of
// page p starts at offset p * 0x2000 + 320 * row + col, rows 40 bytes apart.
// An EgaCell is the cell's 64 colour indexes; its code (ega_cell_code) is a
// 64-bit hash of them, equal for equal patterns. To assert what a screen
// shows, build the expected cells from the tiles that should be there and
// compare codes, or name them in an EgaCellDictionary and read the screen
// as text, e.g. for a text box:
//
//   EgaCellDictionary dict;
//   const EgaCell paper = ega_uniform_cell(7);
//   dict.add(ega_cell_from_masked_tile(glyph_for('A'), paper), 'A');
//   dict.add(paper, ' ');
//   dict.add(ega_cell_from_solid_tile(frame_corner_tile), '+');
//   auto lines = ega_screen_text(ega_decode_screen(1), dict);   // 25 lines of 40
//   EXPECT_EQ(lines[5].substr(10, 7), "+ A   +");
//
// Every reader here goes around the latches (ega_peek_plane), so decoding
// never changes the adapter state the game relies on.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/pc/types.h"

// Colour index of pixel x (0 = leftmost, 7 = rightmost) of four plane bytes.
int ega_decode_pixel(const u8 planes[4], int x);
// Colour index of pixel x (0-7) of the byte at a video offset.
int ega_pixel_at(u16 offset, int x);
// Colour index of screen pixel (x 0-319, y 0-199) of display page 0 or 1.
int ega_page_pixel(int page, int x, int y);

struct EgaCell {
    u8 pixel[8][8]{};  // [row][column] colour indexes, row 0 at the top
    bool operator==(const EgaCell&) const = default;
};

// The cell whose top row is at `offset`, rows 40 bytes apart (screen layout).
EgaCell ega_cell_at(u16 offset);
// Cell (col 0-39, row 0-24) of display page 0 or 1.
EgaCell ega_page_cell(int page, int col, int row);
// A solid tile of the video-memory stores: 8 consecutive offsets.
EgaCell ega_store_cell(u16 offset);
// A solid tile in its 32-byte file form (per row planes 0, 1, 2, 3).
EgaCell ega_cell_from_solid_tile(const u8 tile[32]);
// A 40-byte masked tile (per row mask byte, 1 = transparent, then planes
// 0-3) composited over `under` as the drawing routines do it.
EgaCell ega_cell_from_masked_tile(const u8 tile[40], const EgaCell& under);
// Every pixel one colour.
EgaCell ega_uniform_cell(int color);

u64 ega_cell_code(const EgaCell& cell);

// Cell codes of a whole display page, [row][col].
struct EgaScreen {
    u64 code[25][40]{};
};
EgaScreen ega_decode_screen(int page);

// Known cells by label.
class EgaCellDictionary {
public:
    void add(const EgaCell& cell, char label) { labels_[ega_cell_code(cell)] = label; }
    void add_code(u64 code, char label) { labels_[code] = label; }
    // The label of a code, or `unknown`.
    char label(u64 code, char unknown = '?') const;

private:
    std::unordered_map<u64, char> labels_;
};

// The screen as 25 strings of 40 labels (unknown cells as `unknown`).
std::vector<std::string> ega_screen_text(const EgaScreen& screen, const EgaCellDictionary& dict,
                                         char unknown = '?');
// Readable dump of one cell (8 lines of hex digits), for failure messages.
std::string ega_cell_dump(const EgaCell& cell);

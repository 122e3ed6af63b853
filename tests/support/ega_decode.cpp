// Pixel and cell decoders over the adapter's planes (read without latches).
#include "tests/support/ega_decode.h"

#include "platform/pc/ega.h"

int ega_decode_pixel(const u8 planes[4], int x) {
    // The & 7 keeps the shift within 0 to 7 for larger x too: x = 0 gives bit 7, x = 10 gives bit
    // 5.
    const int bit = 7 - (x & 7);
    int color = 0;
    // Plane p supplies bit p of the colour: a pixel set in planes 0 and 2 only becomes 1 + 4 = 5.
    for (int p = 0; p < 4; ++p) color |= ((planes[p] >> bit) & 1) << p;
    return color;
}

int ega_pixel_at(u16 offset, int x) {
    const u8 planes[4] = {ega_peek_plane(0, offset), ega_peek_plane(1, offset),
                          ega_peek_plane(2, offset), ega_peek_plane(3, offset)};
    return ega_decode_pixel(planes, x);
}

int ega_page_pixel(int page, int x, int y) {
    // For page 1, x = 13, y = 2 this reads offset 8192 + 80 + 1 = 8273, pixel 5 of that byte.
    return ega_pixel_at(static_cast<u16>(page * 0x2000 + y * 40 + x / 8), x % 8);
}

static EgaCell cell_with_stride(u16 offset, int stride) {
    EgaCell cell;
    for (int r = 0; r < 8; ++r)
        for (int x = 0; x < 8; ++x)
            cell.pixel[r][x] = static_cast<u8>(ega_pixel_at(static_cast<u16>(offset + r * stride), x));
    return cell;
}

EgaCell ega_cell_at(u16 offset) { return cell_with_stride(offset, 40); }

EgaCell ega_page_cell(int page, int col, int row) {
    // 320 is one cell row: 8 pixel rows of 40 bytes. Page 1, col 3, row 2 starts at 8192 + 640 + 3
    // = 8835.
    return ega_cell_at(static_cast<u16>(page * 0x2000 + row * 320 + col));
}

EgaCell ega_store_cell(u16 offset) { return cell_with_stride(offset, 1); }

EgaCell ega_cell_from_solid_tile(const u8 tile[32]) {
    EgaCell cell;
    for (int r = 0; r < 8; ++r)
        for (int x = 0; x < 8; ++x) cell.pixel[r][x] = static_cast<u8>(ega_decode_pixel(tile + 4 * r, x));
    return cell;
}

EgaCell ega_cell_from_masked_tile(const u8 tile[40], const EgaCell& under) {
    EgaCell cell;
    for (int r = 0; r < 8; ++r) {
        const u8* row = tile + 5 * r;
        for (int x = 0; x < 8; ++x) {
            const int bit = 7 - x;
            // Transparent pixels keep the colour beneath but still OR in the
            // plane bits, as the drawing routines do.
            const int mask = (row[0] >> bit) & 1;
            // An opaque pixel starts from 0 and takes the tile's colour alone. A transparent one
            // over colour 5 with tile bits 2 becomes 5 | 2 = 7.
            const int keep = mask ? under.pixel[r][x] : 0;
            cell.pixel[r][x] = static_cast<u8>(keep | ega_decode_pixel(row + 1, x));
        }
    }
    return cell;
}

EgaCell ega_uniform_cell(int color) {
    EgaCell cell;
    // Only the low four bits count, so 16 gives the same cell as 0.
    for (auto& row : cell.pixel)
        for (u8& p : row) p = static_cast<u8>(color & 15);
    return cell;
}

u64 ega_cell_code(const EgaCell& cell) {
    // Pixels are hashed row by row, so their position counts as well as their colour. The unsigned
    // product wraps modulo 2^64, which the hash relies on.
    u64 hash = 0xCBF29CE484222325ull;  // FNV-1a
    for (const auto& row : cell.pixel)
        for (u8 p : row) hash = (hash ^ p) * 0x100000001B3ull;
    return hash;
}

EgaScreen ega_decode_screen(int page) {
    EgaScreen screen;
    // The 1000 cells cover 8000 of the page's 8192 bytes; the last 192 are not decoded.
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 40; ++col) screen.code[row][col] = ega_cell_code(ega_page_cell(page, col, row));
    return screen;
}

char EgaCellDictionary::label(u64 code, char unknown) const {
    // find leaves the map as it is, whereas operator[] would add an entry for each unknown code
    // and could not be used in a const method.
    const auto it = labels_.find(code);
    return it == labels_.end() ? unknown : it->second;
}

std::vector<std::string> ega_screen_text(const EgaScreen& screen, const EgaCellDictionary& dict,
                                         char unknown) {
    std::vector<std::string> lines(25, std::string(40, unknown));
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 40; ++col) lines[row][col] = dict.label(screen.code[row][col], unknown);
    return lines;
}

std::string ega_cell_dump(const EgaCell& cell) {
    std::string out;
    for (const auto& row : cell.pixel) {
        // The mask keeps the index inside the 16 digits even if a test stored a larger value in
        // the cell.
        for (u8 p : row) out += "0123456789ABCDEF"[p & 15];
        out += '\n';
    }
    return out;
}

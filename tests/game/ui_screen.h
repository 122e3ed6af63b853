// Reads the text UI back from page 0: the UI tiles are filled with solid
// colours (the spinner's four frames read as \x01-\x04, frame edges as '#',
// the interior as ' ') and the font's glyphs read as their characters.
#pragma once

#include <string>
#include <vector>

#include "game/engine/draw.h"
#include "game/engine/text_ui.h"
#include "platform/pc/ega.h"
#include "platform/pc/types.h"
#include "tests/support/ega_decode.h"

inline EgaCellDictionary& Dictionary() {
    static EgaCellDictionary dict;
    return dict;
}

inline void PokeUniformStoreTile(u16 tile, int colour) {
    for (int r = 0; r < 8; ++r)
        for (int p = 0; p < 4; ++p)
            ega_poke_plane(p, static_cast<u16>(0x4000 + tile * 8 + r), (colour >> p) & 1 ? 0xFF : 0x00);
}

// Fills the UI tiles and labels them and the current font's glyphs.
inline void PrepareScreen() {
    EgaCellDictionary& dict = Dictionary();
    for (int i = 0; i < 4; ++i) {
        PokeUniformStoreTile(static_cast<u16>(UI_TILE_SPINNER + i), 1 + i);
        dict.add(ega_uniform_cell(1 + i), static_cast<char>(1 + i));
    }
    for (u16 tile = UI_TILE_CORNER_TL; tile <= UI_TILE_EDGE_RIGHT; ++tile) PokeUniformStoreTile(tile, 6);
    dict.add(ega_uniform_cell(6), '#');
    PokeUniformStoreTile(UI_TILE_INTERIOR, 7);
    dict.add(ega_uniform_cell(7), ' ');
    for (int c = 32; c <= 126; c++) {
        if (const u8* glyph = FontGlyph(static_cast<u8>(c)))
            dict.add(ega_cell_from_masked_tile(glyph, ega_uniform_cell(0)), static_cast<char>(c));
    }
}

inline std::vector<std::string> Screen() { return ega_screen_text(ega_decode_screen(0), Dictionary()); }

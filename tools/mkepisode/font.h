// The episode's lettering: one 8 x 8 bitmap per font glyph, used for the font
// entry itself and for the words drawn into tiles and pictures.
//
// Glyph numbers follow the game's character mapping: character c is glyph
// c - 22 for c <= 96 and c - 28 for c >= 97 (so lower-case letters are glyphs
// 69-94). Glyphs 0-9 hold the arrows (characters 24, 25, 27, 28) and the empty
// health cell (9 over 8); 95 over 96 is the full health cell; 97 is an opaque
// black blank that covers old digits; the digits (glyphs 26-35) are opaque,
// white on black, so a readout drawn over an older one hides it; space
// (glyph 10) is fully transparent.
#pragma once

#include <string>
#include <vector>

#include "platform/pc/types.h"
#include "tools/mkepisode/formats.h"

namespace mkepisode {

inline constexpr int kFontGlyphs = 100;
inline constexpr int kFontSize = kFontGlyphs * kMaskedTileSize;  // 4000

// The glyph the game draws for character c.
int GlyphForCharacter(u8 c);

// Glyph g as an 8 x 8 image (kTransparent around the lettering).
Image GlyphImage(int glyph);

// The font entry: 100 masked glyphs with their mask bytes stored inverted.
std::vector<u8> EncodeFont();

// Draws text onto an image with the font's lettering in the given colour,
// each glyph scaled by scale, from (x, y) rightwards. Only the lettering is
// drawn: the glyphs' transparent pixels and the digits' background leave the
// image alone.
void DrawText(Image& image, int x, int y, const std::string& text, u8 colour, int scale = 1);

}  // namespace mkepisode

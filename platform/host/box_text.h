// The text of a message box laid out to fit the screen: a long save folder
// or data path would otherwise make one line thousands of pixels wide, with
// the reason and the OK button off screen.
#pragma once

#include <string>

// The widest line, in characters, of a message box: at the box font's
// usual 7 to 9 pixels a character it fits a 640-pixel screen.
inline constexpr int BOX_LINE_CHARS = 60;

// Each line of text (lines end at '\n', which stay) wrapped at spaces into
// lines of at most `width` characters (UTF-8 sequences count as one; width
// at least 5); a word longer than a line, such as a long path, is shortened
// in the middle to its first and last characters around "...", `width`
// characters in all. Runs of spaces at a wrap are dropped; text that fits
// comes back unchanged.
std::string box_text_layout(const char* text, int width = BOX_LINE_CHARS);

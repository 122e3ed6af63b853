// Text UI primitives: framed boxes and their unfolding, the key wait with its
// spinner, screen clearing, one-line text input, numbers and key names. The
// palette fades they are used with are the drawing layer's (draw.h).
//
// Game thread only. Positions are tile cells of the 40 x 25 screen, drawn on
// the page chosen with SelectDrawPage. Waits are busy loops on gameTickCount.
// The graphics controller is left as each routine last used it: write mode 1
// with all planes after WaitSpinner and ClearScreen, write mode 0 after the
// frames, ReadAndEchoText and the number and character drawers; the fades
// do not touch it.
#pragma once

#include "game/engine/draw.h"
#include "platform/pc/types.h"

// Solid UI tiles of the tile store (tile n at store offset 8 n).
inline constexpr u16 UI_TILE_SPINNER = 1987;  // four frames, 1987-1990
inline constexpr u16 UI_TILE_CORNER_TL = 1991;
inline constexpr u16 UI_TILE_CORNER_TR = 1992;
inline constexpr u16 UI_TILE_CORNER_BL = 1993;
inline constexpr u16 UI_TILE_CORNER_BR = 1994;
inline constexpr u16 UI_TILE_EDGE_TOP = 1995;
inline constexpr u16 UI_TILE_EDGE_BOTTOM = 1996;
inline constexpr u16 UI_TILE_EDGE_LEFT = 1997;
inline constexpr u16 UI_TILE_EDGE_RIGHT = 1998;
inline constexpr u16 UI_TILE_INTERIOR = 1999;  // also the blank the spinner leaves

inline constexpr int KEY_NAME_COUNT = 90;
inline constexpr int KEY_NAME_SIZE = 6;
// NUL-terminated name of each XT make code 0-89 ("ESC", "A", "F1", ...).
extern const char keyNames[KEY_NAME_COUNT][KEY_NAME_SIZE];

// Byte offset (0, 8, 16, 24) of the spinner frame now shown; carries over
// from one wait to the next.
extern u16 frameoff;

// A box of rows x cols tiles, top-left tile at (x, y); topText on row y + 1,
// bottomText on row y + rows - 2, centred on the screen (column 20 - n / 2)
// or from column x + 1; a centred text longer than the box's inside (cols - 2,
// at most 40) is cut to it. A null text is an empty one. Returns x + 1, the column
// where the caller's lines start.
u16 DrawTextFrame(u16 x, u16 y, u16 rows, u16 cols, const char* topText,
                  const char* bottomText, bool centred);
// The same box centred (left = 20 - cols / 2) with centred texts, opened from
// the screen's centre one tick per step. Returns left + 1.
u16 UnfoldTextFrame(u16 top, u16 rows, u16 cols, const char* topText, const char* bottomText);

// Solid UI tile `tile` (an entry above, or 0) at screen cell (x, y), latched
// from the tile store: the adapter must be in write mode 1 with all planes
// (as WaitSpinner, SpinnerStep and ClearScreen leave it).
void DrawUiTile(u16 tile, u16 x, u16 y);
// One step of the spinner at (x, y), as WaitSpinner animates it: selects
// write mode 1 with all planes, moves on to the next frame (gameTickCount
// reset) once gameTickCount has passed 5, and draws the frame now shown.
void SpinnerStep(u16 x, u16 y);

// Waits until the key held before (if any) is released and a new one is
// pressed, animating the spinner at (x, y); blanks the cell, clears the
// key's isKeyDown entry and returns its make code.
u8 WaitSpinner(u16 x, u16 y);
// Every cell of the draw page becomes solid tile 0.
void ClearScreen();
// Reads at most maxLength characters (buffer holds maxLength + 1) echoed from
// (x + 1, y): Enter ends, Esc gives "", Backspace steps back; letters come
// out in upper case.
void ReadAndEchoText(u16 x, u16 y, char* buffer, u16 maxLength);
// value in decimal with its last digit at column x of row y.
void DrawNumberFlushRight(u16 x, u16 y, u32 value);
// The first character of keyNames[scancode] at (x, y); codes without a name
// (90 and above) draw nothing.
void DrawScancodeCharacter(u16 x, u16 y, u8 scancode);

// Program-start values of this module's globals (tests).
void ResetTextUiGlobals();

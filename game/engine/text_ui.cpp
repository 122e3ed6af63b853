// Text UI primitives: frames, the spinner wait, line input, numbers.
#include "game/engine/text_ui.h"

#include <cstring>

#include "game/engine/draw.h"
#include "game/engine/input.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/scancodes.h"
#include "game/engine/timer.h"
#include "platform/pc/dos_compat.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"

// clang-format off
const char keyNames[KEY_NAME_COUNT][KEY_NAME_SIZE] = {
    "NULL", "ESC", "1", "2", "3", "4", "5", "6", "7", "8",
    "9", "0", "-", "=", "BKSP", "TAB", "Q", "W", "E", "R",
    "T", "Y", "U", "I", "O", "P", " ", " ", "ENTR", "CTRL",
    "A", "S", "D", "F", "G", "H", "J", "K", "L", ";",
    "\"", " ", "LSHFT", " ", "Z", "X", "C", "V", "B", "N",
    "M", ",", ".", "?", "RSHFT", "PRTSC", "ALT", "SPACE", "CAPLK", "F1",
    "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "NUMLK",
    "SCRLK", "HOME", "\x18", "PGUP", "-", "\x1B", "5", "\x1C", "+", "END",
    "\x19", "PGDN", "INS", "DEL", "SYSRQ", "", "", "F11", "F12", "",
};
// clang-format on

u16 frameoff = 0;

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

// Map mask all planes and write mode 1: latched copies of solid tiles.
void SolidTileMode() {
    outport(0x3C4, 0x0F02);
    outport(0x3CE, 0x0105);
}

u16 CentredColumn(const char* text) {
    return static_cast<u16>(20 - static_cast<u16>(std::strlen(text)) / 2);
}

// A centred text wider than the box's inside (or the screen) would start left
// of column 0, and its 16-bit offset would wrap into other video memory: it
// is cut to the inside of the box instead.
const char* CutToBox(const char* text, u16 cols, char (&cut)[SCREEN_TILE_COLUMNS + 1]) {
    std::size_t inside = cols > 2 ? cols - 2u : 0u;
    if (inside > SCREEN_TILE_COLUMNS) inside = SCREEN_TILE_COLUMNS;
    if (std::strlen(text) <= inside) return text;
    std::memcpy(cut, text, inside);
    cut[inside] = '\0';
    return cut;
}

}  // namespace

void DrawUiTile(u16 tile, u16 x, u16 y) {
    DrawSolidTile(static_cast<u16>(tile * 8), static_cast<u16>(x + y * 320));
}

void SpinnerStep(u16 x, u16 y) {
    SolidTileMode();
    if (gameTickCount.load() > 5) {
        frameoff = static_cast<u16>(frameoff + 8);
        gameTickCount.store(0);
    }
    if (frameoff >= 32) frameoff = 0;
    DrawUiTile(static_cast<u16>(UI_TILE_SPINNER + frameoff / 8), x, y);
}

u16 DrawTextFrame(u16 x, u16 y, u16 rows, u16 cols, const char* topText,
                  const char* bottomText, bool centred) {
    SolidTileMode();
    if (rows >= 3 && cols > 2) {
        for (u16 r = 1; r + 1 < rows; ++r)
            for (u16 c = 1; c + 1 < cols; ++c)
                DrawUiTile(UI_TILE_INTERIOR, static_cast<u16>(x + c), static_cast<u16>(y + r));
    }
    for (u16 r = 0; r < rows; ++r) {
        DrawUiTile(UI_TILE_EDGE_LEFT, x, static_cast<u16>(y + r));
        DrawUiTile(UI_TILE_EDGE_RIGHT, static_cast<u16>(x + cols - 1), static_cast<u16>(y + r));
    }
    u16 bottom = static_cast<u16>(y + rows - 1);
    for (u16 c = 0; c < cols; ++c) {
        DrawUiTile(UI_TILE_EDGE_TOP, static_cast<u16>(x + c), y);
        DrawUiTile(UI_TILE_EDGE_BOTTOM, static_cast<u16>(x + c), bottom);
    }
    u16 right = static_cast<u16>(x + cols - 1);
    DrawUiTile(UI_TILE_CORNER_TL, x, y);
    DrawUiTile(UI_TILE_CORNER_TR, right, y);
    DrawUiTile(UI_TILE_CORNER_BL, x, bottom);
    DrawUiTile(UI_TILE_CORNER_BR, right, bottom);

    // A missing text is drawn as an empty one: DrawTextLine still switches to
    // write mode 0, so every frame leaves the adapter ready for text.
    if (topText == nullptr) topText = "";
    if (bottomText == nullptr) bottomText = "";
    char topCut[SCREEN_TILE_COLUMNS + 1], bottomCut[SCREEN_TILE_COLUMNS + 1];
    if (centred) {
        topText = CutToBox(topText, cols, topCut);
        bottomText = CutToBox(bottomText, cols, bottomCut);
    }
    DrawTextLine(centred ? CentredColumn(topText) : static_cast<u16>(x + 1),
                 static_cast<u16>(y + 1), topText);
    DrawTextLine(centred ? CentredColumn(bottomText) : static_cast<u16>(x + 1),
                 static_cast<u16>(y + rows - 2), bottomText);
    return static_cast<u16>(x + 1);
}

u16 UnfoldTextFrame(u16 top, u16 rows, u16 cols, const char* topText, const char* bottomText) {
    u16 left = static_cast<u16>(20 - cols / 2);
    u16 mid = static_cast<u16>(top + rows / 2);
    if (cols / 2 > 1) {
        u16 width = 3;
        for (u16 c = 19; c > left; --c, width = static_cast<u16>(width + 2)) {
            DrawTextFrame(c, mid, 2, width, nullptr, nullptr, false);
            WaitHard(1);
        }
    }
    u16 stop = static_cast<u16>(top + ((rows & 1) == 0 ? 1 : 0));
    u16 height = 2;
    for (u16 r = mid; r > stop; --r, height = static_cast<u16>(height + 2)) {
        DrawTextFrame(left, r, height, cols, nullptr, nullptr, false);
        WaitHard(1);
    }
    return DrawTextFrame(left, top, rows, cols, topText, bottomText, true);
}

u8 WaitSpinner(u16 x, u16 y) {
    cpu_wait_begin("WaitSpinner");
    u8 code;
    // First the release of a key still held from before, then a new press.
    while (((code = lastScancode.load(relaxed)) & 0x80) == 0) {
        SpinnerStep(x, y);
        cpu_halt("WaitSpinner");
    }
    while (((code = lastScancode.load(relaxed)) & 0x80) != 0) {
        SpinnerStep(x, y);
        cpu_halt("WaitSpinner");
    }
    // The keyboard service may still be running on the host thread (it sets
    // the key's entry after lastScancode): clearing with delivery masked
    // waits for it, so the returned key never stays marked as held.
    int flag = SaveInterruptFlag();
    disable();
    isKeyDown[code].store(0, relaxed);
    RestoreInterruptFlag(flag);
    SolidTileMode();
    DrawUiTile(UI_TILE_INTERIOR, x, y);
    return static_cast<u8>(code & 0x7F);
}

void ClearScreen() {
    SolidTileMode();
    for (u16 y = 0; y < SCREEN_TILE_ROWS; ++y)
        for (u16 x = 0; x < SCREEN_TILE_COLUMNS; ++x) DrawUiTile(0, x, y);
}

void ReadAndEchoText(u16 x, u16 y, char* buffer, u16 maxLength) {
    u16 n = 0;
    for (;;) {
        u16 cell = static_cast<u16>(x + n + 1);
        u8 code = WaitSpinner(cell, y);
        if (code == SCANCODE_ENTER || code == SCANCODE_ESC) {
            // Esc gives an empty line whatever was typed.
            buffer[code == SCANCODE_ENTER ? n : 0] = '\0';
            // The spinner left write mode 1; the line ends in the text mode.
            outport(0x3CE, 0x0005);
            return;
        }
        if (code == SCANCODE_BACKSPACE) {
            if (n > 0) n = static_cast<u16>(n - 1);
            continue;
        }
        if (n >= maxLength || code > SCANCODE_SPACE) continue;
        bool printable = (code >= 2 && code <= 13) || (code >= 16 && code <= 25) ||
                         (code >= 30 && code <= 40) || (code >= 44 && code <= 53);
        if (printable) {
            char echo[2] = {keyNames[code][0], '\0'};
            buffer[n] = echo[0];
            DrawTextLine(cell, y, echo);
            n = static_cast<u16>(n + 1);
        } else if (code == SCANCODE_SPACE) {
            buffer[n] = ' ';
            n = static_cast<u16>(n + 1);
        }
    }
}

void DrawNumberFlushRight(u16 x, u16 y, u32 value) {
    char digits[12];
    ultoa(value, digits, 10);
    u16 length = static_cast<u16>(std::strlen(digits));
    outport(0x3CE, 0x0005);
    for (u16 i = 0; i < length; ++i) {
        u16 col = static_cast<u16>(x - length + 1 + i);
        const u8* glyph = FontGlyph(static_cast<u8>(digits[i]));
        if (glyph != nullptr && col < SCREEN_TILE_COLUMNS && y < SCREEN_TILE_ROWS)
            DrawSpriteTile(glyph, col, y);
    }
}

void DrawScancodeCharacter(u16 x, u16 y, u8 scancode) {
    // The table names make codes 0-89 only; other codes have no name to show.
    if (scancode >= KEY_NAME_COUNT) return;
    char text[2] = {keyNames[scancode][0], '\0'};
    DrawTextLine(x, y, text);
}

void ResetTextUiGlobals() { frameoff = 0; }

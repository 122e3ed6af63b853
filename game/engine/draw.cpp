// Sprite, player, cartoon, text-line and full-screen picture drawing; the fades.
#include "game/engine/draw.h"

#include <cstdio>

#include "game/engine/buffers.h"
#include "game/engine/group_files.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/music.h"
#include "game/engine/scancodes.h"
#include "game/engine/timer.h"
#include "game/episode/episode.h"
#include "platform/pc/ports.h"

u16 miscDataContents = 0xFFFF;
u16 nextDrawMode = DRAW_MODE_NORMAL;
u16 isCartoonDataLoaded = 0;
// The title and ending pictures are the episode's own.
const char* const fullscreenImageNames[FULLSCREEN_IMAGE_COUNT] = {
    "PRETITLE.MNI", episode::settings.titleImageName, "CREDIT.MNI",
    "BONUS.MNI",    episode::settings.endImageName,   "ONEMOMNT.MNI"};

void (*drawSpriteTrace)(u16 sprite, u16 frame, u16 x, u16 y, u16 mode) = nullptr;
void (*drawPlayerTrace)(u16 frame, u16 x, u16 y, u16 mode) = nullptr;

namespace {

constexpr u16 PLAY_WINDOW_COLUMNS = 38;
constexpr u16 PLAY_WINDOW_ROWS = 18;
constexpr const char* CARTOON_ENTRY = "CARTOON.MNI";

// Graphics controller words (index in the low byte) for port 0x3CE.
constexpr int GC_WRITE_MODE_0 = 0x0005;
constexpr int GC_BIT_MASK_ALL = 0xFF08;

// One sprite table with the tile data its frames point into.
struct SpriteSource {
    const u8* info;
    u32 infoSize;
    const u8* tiles;   // null: the frame's tileChunk picks a block of actorTileData
    u32 tilesSize;
};

// A word of an information table; false when it lies past the loaded bytes.
bool InfoWord(const u8* info, u32 infoSize, u32 wordIndex, u16& out) {
    u32 byte = wordIndex * 2;
    if (info == nullptr || byte + 1 >= infoSize) return false;
    out = static_cast<u16>(info[byte] | (info[byte + 1] << 8));
    return true;
}

// The frame record of (type, frame) and its tile block. A record outside the
// table, or a tile chunk that does not exist, gives no frame.
bool LookUpFrame(const SpriteSource& src, u16 type, u16 frame, SpriteFrameInfo& info,
                 const u8*& tiles, u32& tilesSize) {
    if (!LookUpSpriteFrame(src.info, src.infoSize, type, frame, info)) return false;
    if (src.tiles != nullptr) {
        tiles = src.tiles;
        tilesSize = src.tilesSize;
    } else {
        if (info.tileChunk > 2) return false;
        tiles = actorTileData[info.tileChunk];
        tilesSize = actorTileDataSize[info.tileChunk];
    }
    return tiles != nullptr;
}

// Pointer to tile k of a frame, or null when its 40 bytes are not all loaded.
const u8* FrameTile(const u8* tiles, u32 tilesSize, const SpriteFrameInfo& info, u32 k) {
    u32 offset = info.tileOffset + k * MASKED_TILE_BYTES;
    if (offset + MASKED_TILE_BYTES > tilesSize) return nullptr;
    return tiles + offset;
}

bool InPlayWindow(u16 col, u16 row) {
    return col >= scrollX && col <= scrollX + PLAY_WINDOW_COLUMNS - 1 && row >= scrollY &&
           row <= scrollY + PLAY_WINDOW_ROWS - 1;
}

// The map cell at (col, row) has TILE_IN_FRONT (cells outside the map and
// attribute entries past the table count as plain cells).
bool IsInFrontCell(u16 col, u16 row) { return (CellAttribute(col, row) & TILE_IN_FRONT) != 0; }

bool OnScreen(u16 col, u16 row) { return col < SCREEN_TILE_COLUMNS && row < SCREEN_TILE_ROWS; }

// Draws a frame in any mode but hidden. The tile routine is chosen by mode;
// the window, the in-front test and the flip as the draw modes say.
void DrawFrame(const SpriteSource& src, u16 type, u16 frame, u16 x, u16 y, u16 mode) {
    SpriteFrameInfo info;
    const u8* tiles;
    u32 tilesSize;
    if (!LookUpFrame(src, type, frame, info, tiles, tilesSize)) return;

    bool absolute = mode == DRAW_MODE_ABSOLUTE;
    bool flipped = mode == DRAW_MODE_FLIPPED;
    bool testInFront = mode == DRAW_MODE_NORMAL || mode == DRAW_MODE_WHITE ||
                       mode == DRAW_MODE_TRANSLUCENT || flipped;
    u16 top = static_cast<u16>(y - info.height + 1);
    u32 k = 0;
    for (u16 r = 0; r < info.height; ++r) {
        // Flipped: the first stored row goes to the bottom row y, upwards from there.
        u16 row = flipped ? static_cast<u16>(y - r) : static_cast<u16>(top + r);
        for (u16 c = 0; c < info.width; ++c, ++k) {
            u16 col = static_cast<u16>(x + c);
            const u8* tile = FrameTile(tiles, tilesSize, info, k);
            if (tile == nullptr) return;  // the rest of the frame is past the data too
            u16 sx, sy;
            if (absolute) {
                sx = col;
                sy = row;
            } else {
                if (!InPlayWindow(col, row)) continue;
                if (testInFront && IsInFrontCell(col, row)) continue;
                sx = static_cast<u16>(col - scrollX + 1);
                sy = static_cast<u16>(row - scrollY + 1);
            }
            if (!OnScreen(sx, sy)) continue;
            switch (mode) {
            case DRAW_MODE_WHITE: DrawSpriteTileWhite(tile, sx, sy); break;
            case DRAW_MODE_TRANSLUCENT: DrawSpriteTileTranslucent(tile, sx, sy); break;
            case DRAW_MODE_FLIPPED: DrawSpriteTileFlipped(tile, sx, sy); break;
            default: DrawSpriteTile(tile, sx, sy); break;
            }
        }
    }
}

SpriteSource ActorSource() { return {actorInfoData, actorInfoDataSize, nullptr, 0}; }
SpriteSource PlayerSource() { return {playerInfoData, playerInfoDataSize, playerTileData, playerTileDataSize}; }
SpriteSource CartoonSource() {
    return {cartoonInfoData, cartoonInfoDataSize, reinterpret_cast<const u8*>(mapData),
            mapData != nullptr ? MAP_DATA_SIZE : 0};
}

// Three decimal digits of an escape; false when the text ends among them.
// The digits are not checked (a stray character gives its odd value).
bool ReadEscapeNumber(const u8*& p, u16& value) {
    value = 0;
    for (int i = 0; i < 3; ++i) {
        if (*p == 0) return false;
        value = static_cast<u16>(value * 10 + (*p - '0'));
        ++p;
    }
    return true;
}

void DrawCharacter(u8 c, u16 x, u16 y) {
    const u8* glyph = FontGlyph(c);
    if (glyph != nullptr && OnScreen(x, y)) DrawSpriteTile(glyph, x, y);
}

constexpr u8 WHITE_COLOUR = 23;

// The standard 16-colour set: registers 0-7 hold 0-7, registers 8-15 hold 16-23.
u8 StandardColour(u8 i) { return i < 8 ? i : static_cast<u8>(i + 8); }

}  // namespace

bool LookUpSpriteFrame(const u8* info, u32 infoSize, u16 type, u16 frame, SpriteFrameInfo& out) {
    // The table words come from the file unchecked: every one is bounded here.
    u16 list;
    SpriteFrameInfo record{};
    bool found = InfoWord(info, infoSize, type, list);
    if (found) {
        u16 at = static_cast<u16>(list + 4 * frame);  // 16-bit, as the table format says
        found = InfoWord(info, infoSize, at, record.height) &&
                InfoWord(info, infoSize, static_cast<u16>(at + 1), record.width) &&
                InfoWord(info, infoSize, static_cast<u16>(at + 2), record.tileOffset) &&
                InfoWord(info, infoSize, static_cast<u16>(at + 3), record.tileChunk);
    }
    out = found ? record : SpriteFrameInfo{};
    return found;
}

const u8* FontGlyph(u8 c) {
    int glyph = c <= 96 ? c - 22 : c - 28;
    // Codes below 22 and above 127 have no glyph in the font.
    if (fontTileData == nullptr || glyph < 0 || glyph >= FONT_GLYPH_COUNT) return nullptr;
    return fontTileData + glyph * MASKED_TILE_BYTES;
}

FrameSize ActorFrameSize(u16 sprite, u16 frame) {
    SpriteFrameInfo info;
    LookUpSpriteFrame(actorInfoData, actorInfoDataSize, sprite, frame, info);  // 0 x 0 when outside
    return {info.height, info.width};
}

void DrawSprite(u16 sprite, u16 frame, u16 x, u16 y, u16 mode) {
    if (drawSpriteTrace != nullptr) drawSpriteTrace(sprite, frame, x, y, mode);
    if (mode == DRAW_MODE_HIDDEN || mode > DRAW_MODE_ABSOLUTE) return;
    outport(0x3CE, GC_WRITE_MODE_0);
    DrawFrame(ActorSource(), sprite, frame, x, y, mode);
    if (mode == DRAW_MODE_NORMAL || mode == DRAW_MODE_WHITE || mode == DRAW_MODE_TRANSLUCENT)
        outport(0x3CE, GC_BIT_MASK_ALL);
}

void DrawPlayerFrame(u16 frame, u16 x, u16 y, u16 mode, bool shown) {
    if (drawPlayerTrace != nullptr) drawPlayerTrace(frame, x, y, mode);
    if (!shown || mode == DRAW_MODE_HIDDEN || mode == DRAW_MODE_FLIPPED || mode > DRAW_MODE_ABSOLUTE) return;
    outport(0x3CE, GC_WRITE_MODE_0);
    DrawFrame(PlayerSource(), 0, static_cast<u16>(frame & 0xFF), x, y, mode);
}

void DrawCartoon(u16 frame, u16 x, u16 y) {
    outport(0x3CE, GC_BIT_MASK_ALL);
    outport(0x3CE, GC_WRITE_MODE_0);
    if (isCartoonDataLoaded != 1 && mapData != nullptr) {
        isCartoonDataLoaded = 1;
        FILE* fp = GroupEntryFp(CARTOON_ENTRY);
        u32 length = static_cast<u16>(lastGroupEntryLength);  // its low 16 bits, as stored
        if (length > MAP_DATA_SIZE) length = MAP_DATA_SIZE;
        ReadGroupEntry(fp, mapData, length);
        if (fp != nullptr) std::fclose(fp);
    }
    DrawFrame(CartoonSource(), 0, static_cast<u16>(frame & 0xFF), x, y, DRAW_MODE_ABSOLUTE);
}

void DrawTextLine(u16 x, u16 y, const char* text) {
    if (text == nullptr) return;
    outport(0x3CE, GC_WRITE_MODE_0);
    const u8* p = reinterpret_cast<const u8*>(text);
    u16 i = 0;
    u16 typewriterDelay = 0;
    while (*p != 0) {
        u8 c = *p++;
        u16 a, b;
        u16 col = static_cast<u16>(x + i);
        // The row ends at the screen's last column: the rest of the line (its
        // characters, escapes and typing pauses) is dropped, so nothing wraps
        // round the 16-bit column into the row's start or other video memory.
        if (col >= SCREEN_TILE_COLUMNS) return;
        switch (c) {
        case TEXT_ESC_CARTOON:
            if (!ReadEscapeNumber(p, a)) return;
            DrawCartoon(static_cast<u16>(a & 0xFF), col, y);
            continue;
        case TEXT_ESC_TYPEWRITER:
            if (!ReadEscapeNumber(p, a)) return;
            typewriterDelay = a;
            continue;
        case TEXT_ESC_PLAYER:
            if (!ReadEscapeNumber(p, a)) return;
            DrawPlayerFrame(static_cast<u16>(a & 0xFF), col, y, DRAW_MODE_ABSOLUTE, true);
            continue;
        case TEXT_ESC_SPRITE:
            if (!ReadEscapeNumber(p, a) || !ReadEscapeNumber(p, b)) return;
            DrawSprite(a, b, col, y, DRAW_MODE_ABSOLUTE);
            continue;
        default: break;
        }
        if (typewriterDelay > 0) {
            if (lastScancode.load(std::memory_order_relaxed) == SCANCODE_SPACE) {
                WaitHard(1);  // Space held: hurry, silently
            } else {
                for (u16 n = 0; n < typewriterDelay; ++n) WaitHard(3);
                if (c != ' ') StartSound(SOUND_TYPEWRITER);
            }
        }
        DrawCharacter(c, col, y);
        i = static_cast<u16>(i + 1);
    }
}

void DrawFullscreenImage(u16 index) {
    if (index >= FULLSCREEN_IMAGE_COUNT || miscData == nullptr) return;
    if (index != 1 && index != 2) StopMusic();  // the title and credits keep the menu music
    if (miscDataContents != index) {
        miscDataContents = index;
        LoadGroupEntryData(fullscreenImageNames[index], miscData, FULLSCREEN_IMAGE_SIZE);
    }
    outport(0x3CE, GC_WRITE_MODE_0);
    outport(0x3CE, GC_BIT_MASK_ALL);
    FadeOut();
    SelectDrawPage(0);
    for (u16 plane = 0; plane < 4; ++plane) {
        outport(0x3C4, ((1 << plane) << 8) | 2);
        const u8* src = miscData + plane * VRAM_PAGE_BYTES;
        for (u16 i = 0; i < VRAM_PAGE_BYTES; ++i) dos_vram_write(i, src[i]);
    }
    SelectActivePage(0);
    FadeIn();
}

void FadeOutCustom(u16 ticks) {
    for (u8 i = 0; i < 16; ++i) {
        WaitHard(ticks);
        SetPaletteRegister(i, 0);
    }
}

void FadeInCustom(u16 ticks) {
    for (u8 i = 0; i < 16; ++i) {
        SetPaletteRegister(i, StandardColour(i));
        WaitHard(ticks);
    }
}

void FadeWhiteCustom(u16 ticks) {
    for (u8 i = 0; i < 16; ++i) {
        SetPaletteRegister(i, WHITE_COLOUR);
        WaitHard(ticks);
    }
}

void FadeOut() { FadeOutCustom(3); }
void FadeIn() { FadeInCustom(3); }

void ResetDrawGlobals() {
    miscDataContents = 0xFFFF;
    nextDrawMode = DRAW_MODE_NORMAL;
    isCartoonDataLoaded = 0;
    drawSpriteTrace = nullptr;
    drawPlayerTrace = nullptr;
}

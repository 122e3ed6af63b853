// Sprite, player, cartoon, text-line and full-screen picture drawing (all
// that is made of masked tiles but is not a map cell), and the palette fades
// that the pictures and every box come and go with.
//
// Game thread only. Everything draws into the page chosen with
// SelectDrawPage; positions are 8 x 8 tile cells.
//
// Sprite information tables ("ACTRINFO.MNI", "PLYRINFO.MNI", "CARTINFO.MNI",
// u16 words, little-endian): word t is the word index of sprite type t's
// frame list; frame f of type t is the SpriteFrameInfo at word (word t + 4 f),
// computed in 16 bits. The player and cartoon tables use type 0 only, with
// the frame taken modulo 256. A frame is height x width masked tiles of 40
// bytes, row by row from the top-left one. Table words, frame records and
// tiles that lie outside the loaded data are not used: such a frame (or the
// tiles of it past the data's end) is not drawn.
#pragma once

#include "platform/pc/types.h"

struct SpriteFrameInfo {
    u16 height;      // rows of tiles
    u16 width;       // columns of tiles
    u16 tileOffset;  // byte offset of the first tile in its tile data
    u16 tileChunk;   // actor sprites: block 0, 1 or 2 of actorTileData
};

// Draw modes (DrawSprite's mode; actors set theirs in nextDrawMode).
inline constexpr u16 DRAW_MODE_NORMAL = 0;       // clipped to the play window, behind in-front cells
inline constexpr u16 DRAW_MODE_HIDDEN = 1;       // not drawn
inline constexpr u16 DRAW_MODE_WHITE = 2;        // white silhouette
inline constexpr u16 DRAW_MODE_TRANSLUCENT = 3;  // brightens what is under it
inline constexpr u16 DRAW_MODE_FLIPPED = 4;      // upside down within its box
inline constexpr u16 DRAW_MODE_IN_FRONT = 5;     // over every cell
inline constexpr u16 DRAW_MODE_ABSOLUTE = 6;     // screen tile position, no window, no in-front test

inline constexpr u16 FONT_GLYPH_COUNT = 100;
inline constexpr u16 FULLSCREEN_IMAGE_COUNT = 6;
inline constexpr u16 FULLSCREEN_IMAGE_SIZE = 32000;  // four planes of 8000 bytes
inline constexpr u16 SOUND_TYPEWRITER = 44;

// Text escapes of DrawTextLine (each takes no column).
inline constexpr u8 TEXT_ESC_CARTOON = 0xFB;     // ddd: cartoon frame, bottom row = the line
inline constexpr u8 TEXT_ESC_TYPEWRITER = 0xFC;  // ddd: each later character waits ddd x 3 ticks
inline constexpr u8 TEXT_ESC_PLAYER = 0xFD;      // ddd: player frame, absolute mode
inline constexpr u8 TEXT_ESC_SPRITE = 0xFE;      // ttt fff: actor sprite, absolute mode

// What miscData holds: 0-5 that full-screen picture, 0xFFF1 demo data,
// 0x1111 tile attributes at offset 5000, 0xFFFF anything else.
extern u16 miscDataContents;
// The draw mode of the actor being processed (the frame loop resets it to 0).
extern u16 nextDrawMode;
// 1 while mapData holds "CARTOON.MNI" (the level loader clears it).
extern u16 isCartoonDataLoaded;
// Group entries of the full-screen pictures by index.
extern const char* const fullscreenImageNames[FULLSCREEN_IMAGE_COUNT];

// Tests only: when set, DrawSprite reports every call here first (null in
// the game).
extern void (*drawSpriteTrace)(u16 sprite, u16 frame, u16 x, u16 y, u16 mode);
// Tests only: the same for every DrawPlayerFrame call, shown or not.
extern void (*drawPlayerTrace)(u16 frame, u16 x, u16 y, u16 mode);

// The frame record of (type, frame) in the information table `info` of
// `infoSize` loaded bytes, taken from the table alone: the tile data is not
// looked at, so a frame has its size whether or not its tiles are loaded
// (drawing checks the tiles itself). False, with a zeroed record (0 x 0),
// only when the type's list word or a word of the record lies outside the
// table (a null table has none). Actor sprites: LookUpSpriteFrame(
// actorInfoData, actorInfoDataSize, sprite, frame, info).
bool LookUpSpriteFrame(const u8* info, u32 infoSize, u16 type, u16 frame, SpriteFrameInfo& out);

// Frame `frame` of actor sprite type `sprite` with its left column x and
// bottom row y (map cells; screen tiles in DRAW_MODE_ABSOLUTE, clipped to the
// screen). Modes 1 and above 6 draw nothing.
void DrawSprite(u16 sprite, u16 frame, u16 x, u16 y, u16 mode);
// Height and width in tiles of frame `frame` of actor sprite type `sprite`
// (LookUpSpriteFrame over the actor table): the box of every move,
// visibility and explosion test. A frame whose list word or record lies
// outside the loaded table is 0 x 0.
struct FrameSize {
    u16 height;
    u16 width;
};
FrameSize ActorFrameSize(u16 sprite, u16 frame);
// A player frame (modulo 256) in modes 0, 2, 3, 5 or 6 when `shown`; other
// modes draw nothing. The player's own visibility rule is the caller's
// (DrawPlayer, game/gameplay/player.h); the text escape draws in mode 6
// with shown set.
void DrawPlayerFrame(u16 frame, u16 x, u16 y, u16 mode, bool shown);
// A cartoon frame (modulo 256) at screen column x with its bottom row at
// screen row y; loads "CARTOON.MNI" into mapData on first use. Tiles off the
// 40 x 25 screen are not drawn.
void DrawCartoon(u16 frame, u16 x, u16 y);
// The NUL-terminated text from screen tile (x, y) rightwards, with the
// escapes above; bytes without a glyph are not drawn (they keep their
// column), nor characters on a row off the screen. The line stops at the
// screen's last column: what follows (characters, escapes, typing pauses) is
// dropped. In typewriter mode it waits on the tick
// counter (holding Space hurries it) and plays the typewriter sound.
void DrawTextLine(u16 x, u16 y, const char* text);
// Shows picture `index` (0-5) on page 0 between a fade-out and a fade-in;
// the picture stays cached in miscData. Pictures other than 1 and 2 stop
// the music. Other indexes do nothing.
void DrawFullscreenImage(u16 index);

// Palette fades over registers 0-15 in turn. Each waits on gameTickCount
// (set to 0 before every step) and leaves the graphics controller alone.
void FadeOut();                      // to black, 3 ticks before each write
void FadeIn();                       // to the standard set, 3 ticks after each write
void FadeOutCustom(u16 ticks);       // to black, `ticks` before each write
void FadeInCustom(u16 ticks);        // to the standard set, `ticks` after each write
void FadeWhiteCustom(u16 ticks);     // to colour 23, `ticks` after each write

// The font glyph (40 bytes in fontTileData) of character code c, or null
// when the code has none: codes up to 96 use glyph c - 22, codes from 97
// glyph c - 28.
const u8* FontGlyph(u8 c);

// Program-start values of this module's globals (tests).
void ResetDrawGlobals();

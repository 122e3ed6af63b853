// EGA adapter of the emulated PC in mode 0x0D (320 x 200, 16 colours): four
// 64 KB planes, the latches, the sequencer and graphics-controller registers
// the game uses, the 16 palette registers and the display start.
//
// Threads: the game thread does every register write, CPU read and CPU write
// and changes the palette and display start. The main thread only renders
// (video_render_rgb) without a lock; video memory, palette and display start
// are relaxed atomic bytes and words, so a render may show a torn frame but
// never races. Registers and latches belong to the game thread alone.
//
// Offsets are 16-bit: every address is taken modulo 65536.
#pragma once

#include "platform/pc/types.h"

inline constexpr int EGA_WIDTH = 320;
inline constexpr int EGA_HEIGHT = 200;
inline constexpr int EGA_PLANE_SIZE = 65536;
inline constexpr int EGA_BYTES_PER_ROW = 40;
inline constexpr int EGA_RGB_SIZE = EGA_WIDTH * EGA_HEIGHT * 3;  // 192000

// Register ports (index, then data).
inline constexpr u16 EGA_PORT_SEQ_INDEX = 0x3C4;
inline constexpr u16 EGA_PORT_SEQ_DATA = 0x3C5;
inline constexpr u16 EGA_PORT_GC_INDEX = 0x3CE;
inline constexpr u16 EGA_PORT_GC_DATA = 0x3CF;

// Sequencer index of the map mask; graphics-controller indexes.
inline constexpr u8 EGA_SEQ_MAP_MASK = 2;
inline constexpr u8 EGA_GC_SET_RESET = 0;
inline constexpr u8 EGA_GC_ENABLE_SET_RESET = 1;
inline constexpr u8 EGA_GC_COLOR_COMPARE = 2;
inline constexpr u8 EGA_GC_DATA_ROTATE = 3;   // bits 0-2 rotate, 3-4 function
inline constexpr u8 EGA_GC_READ_MAP = 4;
inline constexpr u8 EGA_GC_MODE = 5;          // bits 0-1 write mode, bit 3 read mode
inline constexpr u8 EGA_GC_COLOR_DONT_CARE = 7;
inline constexpr u8 EGA_GC_BIT_MASK = 8;

// Game thread, at the moments named. ega_init: host start-up (clears all
// state, then map mask 0x0F, bit mask 0xFF, default palette).
void ega_init();
// Only the low byte counts. Resets the registers, display start 0, default
// palette; mode 0x0D also clears all four planes. The border stays.
void ega_set_video_mode(int mode);
// Sequencer, graphics registers and latches to reset values; palette,
// display start, border and memory stay.
void ega_reset_registers();

// Register ports 0x3C4/0x3C5/0x3CE/0x3CF; other ports and unmodelled
// indexes are ignored. ega_out_word: low byte to port, high byte to port + 1.
void ega_out_byte(u16 port, u8 value);
void ega_out_word(u16 port, u16 word);
// 0x3C4: sequencer index; 0x3CE: graphics index; any other port: -1.
int ega_in_byte(u16 port);

// CPU access to video memory through the latches (read modes 0 and 1,
// write modes 0 to 3). Game thread; no locks, no allocation.
u8 ega_read(u16 offset);
void ega_write(u16 offset, u8 value);

// Index 0-15: palette register = value & 0x3F; a larger index is ignored.
void ega_set_palette_register(u8 index, u8 value);
void ega_set_border_color(u8 value);
// display_start = page << 13 (as a u16).
void ega_select_active_page(int page);

// 8-bit red, green, blue of a 6-bit colour value (bit 0 blue, 1 green,
// 2 red, 4 intensity; bits 3 and 5 ignored; red and green without blue or
// intensity give brown AA 55 00). Returns the blue byte. Any thread.
u8 ega_palette_rgb(u8 color, u8 rgb[3]);

// True when video memory, the palette or the display start may have changed
// since the previous call (the first call after start-up is true); clears
// the mark. A CPU write or palette write that leaves every byte as it was
// sets no mark. Main thread (the present).
bool ega_take_changed();

// Change marks by block: video memory is split into EGA_BLOCK_BYTES-byte
// blocks (by offset), and every plane store that changes a byte at an offset
// marks that offset's block. ega_take_changed_blocks copies the marks into
// `blocks` (bit b of word w: block w * 64 + b) and clears them; a block
// marked after the copy stays marked for the next call. Palette and display
// start carry no block marks (the reader compares those itself). Main thread
// (the present), before it reads the bytes.
inline constexpr int EGA_BLOCK_BYTES = 32;
inline constexpr int EGA_BLOCK_WORDS = EGA_PLANE_SIZE / EGA_BLOCK_BYTES / 64;  // 32
void ega_take_changed_blocks(u64 blocks[EGA_BLOCK_WORDS]);
// The display start alone (ega_get_registers reads the game thread's
// registers too). Any thread.
u16 ega_get_display_start();

// The displayed page as 320 x 200 RGB, 960 bytes per row, top row first
// (EGA_RGB_SIZE bytes). Main thread (present, screenshots); safe while the
// game thread draws.
void video_render_rgb(u8* out);

// Inspection for tests and tools. None of these touch the latches.
struct ega_registers {
    u8 seq_index, map_mask;
    u8 gc_index, set_reset, enable_set_reset, color_compare, data_rotate;
    u8 read_map, gc_mode, color_dont_care, bit_mask;
    u8 latch[4];
    u16 display_start;
    u8 border;
};
ega_registers ega_get_registers();
u8 ega_get_palette_register(int index);
// Plane p's byte at an offset, read without the latches. Any thread.
u8 ega_peek_plane(int plane, u16 offset);
// Stores a plane byte directly, bypassing registers and latches (fixtures).
void ega_poke_plane(int plane, u16 offset, u8 value);
// Any display start, not only page starts (fixtures).
void ega_set_display_start(u16 offset);

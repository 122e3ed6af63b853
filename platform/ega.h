// EGA adapter of the emulated PC in mode 0x0D: four 64 KB planes, latches,
// sequencer and graphics-controller registers, palette, display start.
//
// Video memory, palette and display start are read by the present on the
// main thread while the game thread writes them: those accesses are relaxed
// atomics, so a frame may tear but never races.
#pragma once

#include "platform/types.h"

void ega_init();
void ega_set_video_mode(int mode);
void ega_reset_registers();
void ega_out_byte(u16 port, u8 value);
void ega_out_word(u16 port, u16 word);
int ega_in_byte(u16 port);
u8 ega_read(u16 offset);
void ega_write(u16 offset, u8 value);
void ega_set_palette_register(u8 index, u8 value);
void ega_set_border_color(u8 value);
void ega_select_active_page(int page);
u8 ega_palette_rgb(u8 color, u8 rgb[3]);
// The displayed page as 320 x 200 RGB (192000 bytes). Main thread.
void video_render_rgb(u8* out);

inline constexpr int EGA_WIDTH = 320;
inline constexpr int EGA_HEIGHT = 200;

// Placeholder: link stubs until the adapter is written.
#include "platform/ega.h"
#include <cstring>
// Accepts the adapter calls without keeping any state, so the picture is black whatever was
// written before.
void ega_init() {}
void ega_set_video_mode(int) {}
void ega_reset_registers() {}
void ega_out_byte(u16, u8) {}
void ega_out_word(u16, u16) {}
int ega_in_byte(u16) { return -1; }
u8 ega_read(u16) { return 0; }
void ega_write(u16, u8) {}
void ega_set_palette_register(u8, u8) {}
void ega_set_border_color(u8) {}
void ega_select_active_page(int) {}
u8 ega_palette_rgb(u8, u8 rgb[3]) { rgb[0] = rgb[1] = rgb[2] = 0; return 0; }
// Clears 320 * 200 * 3 = 192000 bytes; out must hold them all.
void video_render_rgb(u8* out) { std::memset(out, 0, 320 * 200 * 3); }

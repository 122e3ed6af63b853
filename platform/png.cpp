// Placeholder: link stubs until the PNG writer is written.
#include "platform/png.h"
bool png_write_rgb(const char*, const u8*, int, int) { return false; }

// Placeholder: link stubs until the ymfm wrapper is written.
#include "platform/opl.h"
void opl_init() {}
void opl_reset() {}
void opl_write(u8, u8) {}
void opl_generate(i16* out, int n) { for (int i = 0; i < n; ++i) out[i] = 0; }

// Placeholder: link stubs until the DOS routines are written.
#include "platform/dos_compat.h"
#include <unistd.h>
// Answers the DOS calls with constants or the caller's own pointer; only _chdir reaches the
// system.
u32 _AX, _BX, _CX, _DX;
u8 _AH, _AL, _BH, _BL, _CH, _CL, _DH, _DL;
int int86(int, dos_regs*, dos_regs*) { return 0; }
void geninterrupt(int) {}
void textmode(int) {}
int getch() { return 0; }
int velto_getw(FILE*) { return -1; }
int velto_putw(int, FILE*) { return -1; }
void* movmem(const void*, void* d, unsigned) { return d; }
// 640 * 1024 bytes, more than the 390791 Startup demands with an AdLib.
u32 coreleft() { return 655360; }
int filelength(int) { return -1; }
char* strupr(char* t) { return t; }
char* ultoa(u32, char* b, int) { b[0] = 0; return b; }
// On null, DrawFullscreenText skips its copy.
u8* dos_map_segment(int, unsigned) { return nullptr; }
int _chdir(const char* path) { return chdir(path); }

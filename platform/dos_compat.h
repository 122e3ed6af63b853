// The DOS run-time library routines the game calls, and the BIOS video
// service (interrupt 0x10) subset it needs.
#pragma once

#include <cstdio>

#include "platform/types.h"

union dos_regs {
    struct { u8 al, ah, bl, bh, cl, ch, dl, dh; } h;
    struct { u32 ax, bx, cx, dx, si, di, cflag, flags; } x;
};

// Pseudo-registers of the DOS run-time interface (separate globals).
extern u32 _AX, _BX, _CX, _DX;
extern u8 _AH, _AL, _BH, _BL, _CH, _CL, _DH, _DL;

int int86(int intno, dos_regs* in, dos_regs* out);
void geninterrupt(int intno);
void textmode(int mode);
int getch();

// 16-bit little-endian words on streams; -1 at end of file or on failure.
int velto_getw(FILE* stream);
int velto_putw(int word, FILE* stream);

void* movmem(const void* source, void* destination, unsigned count);
u32 coreleft();
int filelength(int fd);
char* strupr(char* text);
char* ultoa(u32 value, char* buffer, int radix);
u8* dos_map_segment(int segment, unsigned offset);

// The runtime's change of working directory (chdir on this platform).
int _chdir(const char* path);

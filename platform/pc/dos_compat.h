// The DOS run-time library routines the game calls, and the BIOS video
// service (interrupt 0x10) subset it needs.
#pragma once

#include <cstdio>

#include "platform/pc/types.h"

// Register record of int86: a byte view and a 32-bit word view of one store.
union dos_regs {
    struct { u8 al, ah, bl, bh, cl, ch, dl, dh; } h;
    struct { u32 ax, bx, cx, dx, si, di, cflag, flags; } x;
};

// Pseudo-registers of the DOS run-time interface (separate globals, 0 until
// written). Game thread; only geninterrupt reads and writes them.
extern u32 _AX, _BX, _CX, _DX;
extern u8 _AH, _AL, _BH, _BL, _CH, _CL, _DH, _DL;

// All routines below: game thread. None of them fails except as noted.

// Interrupt 0x10 by in->h.ah (set mode, select page, get mode = 0x0D,
// palette and border); any other number does only the copy: `out` (may be
// null or `in`) gets the input record with al = the result and carry 0.
// Returns the result al.
int int86(int intno, dos_regs* in, dos_regs* out);
// 0x10: the same service on the pseudo-registers (ah from _AH, else _AX's
// high byte; al from _AL, else _AX's low byte; result in _AL). Any other
// number: that vector's delivery as by interrupt_deliver.
void geninterrupt(int intno);
void textmode(int mode);  // does nothing
int getch();              // next character of standard input; 0 at its end

// 16-bit little-endian words on streams, low byte first: velto_getw gives
// 0..65535, or -1 when either byte met the end of the file or a read failed
// (both bytes are always read); velto_putw gives the word it was passed, or
// -1 when a write failed (the high byte only follows a written low byte).
int velto_getw(FILE* stream);
int velto_putw(int word, FILE* stream);

// Copies count bytes (overlap allowed) when both pointers are non-null;
// returns destination.
void* movmem(const void* source, void* destination, unsigned count);
u32 coreleft();  // always 655360
// Size in bytes of the open file; -1 when it cannot be found out.
int filelength(int fd);
// Upper-cases in place with the platform's mapping; returns text.
char* strupr(char* text);
// value in radix 2..36, lower-case digits, NUL-terminated (up to 33 bytes);
// any other radix gives an empty string. Returns buffer.
char* ultoa(u32 value, char* buffer, int radix);
// Segment 0xB800, offsets 0..3999: that byte of the (never shown) text
// screen; anything else: null.
u8* dos_map_segment(int segment, unsigned offset);

// The runtime's change of working directory (chdir on this platform); 0 on
// success, -1 on failure. Main thread, at start-up.
int _chdir(const char* path);

// The BIOS video service and the DOS run-time routines the game calls.
#include "platform/pc/dos_compat.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstring>

#include "platform/pc/ega.h"
#include "platform/pc/host_services.h"
#include "platform/pc/interrupts.h"

u32 _AX, _BX, _CX, _DX;
u8 _AH, _AL, _BH, _BL, _CH, _CL, _DH, _DL;

namespace {

constexpr int TEXT_SEGMENT = 0xB800;
constexpr unsigned TEXT_BYTES = 4000;  // 80 x 25 cells, character and attribute

u8 text_mode_memory[TEXT_BYTES];

// Interrupt 0x10 by ah; returns the result al.
u8 video_service(u8 ah, u8 al, u8 bl, u8 bh) {
    // The returned al is the al passed in, except for 0x0F, which reports mode 0x0D whatever mode
    // was set last. An ah not listed changes nothing.
    switch (ah) {
    case 0x00: ega_set_video_mode(al); return al;
    case 0x05:
        ega_select_active_page(al);
        platform_page_flipped();
        return al;
    case 0x0F: return 0x0D;
    case 0x10:
        // Here bl is the palette register and bh its new value; the border colour also comes in
        // bh.
        if (al == 0) ega_set_palette_register(bl, bh);
        else if (al == 1) ega_set_border_color(bh);
        return al;
    default: return al;
    }
}

}  // namespace

int int86(int intno, dos_regs* in, dos_regs* out) {
    u8 result = in ? in->h.al : 0;
    if (intno == 0x10 && in) result = video_service(in->h.ah, in->h.al, in->h.bl, in->h.bh);
    if (out) {
        // The copy comes before al and cflag are set, since it would overwrite them. With a null
        // `in`, the other fields of `out` keep what they held.
        if (in && out != in) *out = *in;
        out->h.al = result;
        out->x.cflag = 0;
    }
    return result;
}

void geninterrupt(int intno) {
    if (intno != 0x10) {
        if (intno >= 0) interrupt_deliver(static_cast<unsigned>(intno));
        return;
    }
    // A zero half counts as not set and is taken from _AX: _AX = 0x1001 with _AH and _AL zero
    // gives ah 0x10, al 0x01. A nonzero _AH or _AL wins over _AX.
    u8 ah = _AH ? _AH : static_cast<u8>(_AX >> 8);
    u8 al = _AL ? _AL : static_cast<u8>(_AX);
    _AL = video_service(ah, al, _BL, _BH);
}

void textmode(int) {}

int getch() {
    int c = std::getchar();
    return c == EOF ? 0 : c;
}

int velto_getw(FILE* stream) {
    int lo = std::fgetc(stream);
    int hi = std::fgetc(stream);  // read even when the first met the end
    if (lo == EOF || hi == EOF) return -1;
    return lo | (hi << 8);
}

int velto_putw(int word, FILE* stream) {
    if (std::fputc(word & 0xFF, stream) == EOF) return -1;
    if (std::fputc((word >> 8) & 0xFF, stream) == EOF) return -1;
    return word;
}

void* movmem(const void* source, void* destination, unsigned count) {
    // The source comes first here, the reverse of memmove's order.
    if (source && destination) std::memmove(destination, source, count);
    return destination;
}

u32 coreleft() { return 655360; }

int filelength(int fd) {
    struct stat st;
    // A size above INT_MAX gives -1 instead of a truncated number.
    if (fstat(fd, &st) != 0 || st.st_size < 0 || st.st_size > INT_MAX) return -1;
    return static_cast<int>(st.st_size);
}

char* strupr(char* text) {
    if (!text) return text;
    // The cast keeps bytes above 127 from reaching toupper as negative values, which is undefined.
    for (char* p = text; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return text;
}

char* ultoa(u32 value, char* buffer, int radix) {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    if (radix < 2 || radix > 36) {
        buffer[0] = '\0';
        return buffer;
    }
    char reversed[33];
    int n = 0;
    // Digits come out lowest first: 26 in radix 16 stores 'a', then '1', and the loop below turns
    // them into "1a". Testing at the end makes 0 yield "0"; radix 2 needs at most 32 digits.
    do {
        reversed[n++] = digits[value % static_cast<u32>(radix)];
        value /= static_cast<u32>(radix);
    } while (value);
    for (int i = 0; i < n; ++i) buffer[i] = reversed[n - 1 - i];
    buffer[n] = '\0';
    return buffer;
}

u8* dos_map_segment(int segment, unsigned offset) {
    if (segment != TEXT_SEGMENT || offset >= TEXT_BYTES) return nullptr;
    return text_mode_memory + offset;
}

int _chdir(const char* path) { return chdir(path); }

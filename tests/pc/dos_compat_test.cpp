// BIOS video service and DOS routines: the edge cases as tables.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/pc/dos_compat.h"
#include "platform/pc/ega.h"
#include "platform/pc/interrupts.h"
#include "tests/support/fake_host.h"

namespace {

TEST(DosCompat, VideoServiceTable) {
    // al is both the input byte and, for unhandled calls, the expected result: 0x07 goes in and
    // 0x07 comes back. Only the get-mode row differs, with 0x33 in and 0x0D out.
    struct Row {
        const char* what;
        int intno;
        u8 ah, al, bl, bh;
        u8 result;
    };
    const Row rows[] = {
        {"get video mode", 0x10, 0x0F, 0x33, 1, 2, 0x0D},
        {"set video mode", 0x10, 0x00, 0x0D, 0, 0, 0x0D},
        {"palette register", 0x10, 0x10, 0x00, 5, 0x3C, 0x00},
        {"border colour", 0x10, 0x10, 0x01, 0, 0x41, 0x01},
        {"other palette call", 0x10, 0x10, 0x02, 0, 0, 0x02},
        {"select page", 0x10, 0x05, 0x01, 0, 0, 0x01},
        {"unknown service", 0x10, 0x42, 0x07, 0, 0, 0x07},
        {"other interrupt", 0x21, 0x0F, 0x07, 0, 0, 0x07},
    };
    // The adapter is set up once, not per row, because the checks after the loop read what the
    // rows left behind. The mode-set row has to stay ahead of the palette row, since setting a
    // mode reloads the palette.
    ega_init();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The counter is read as a baseline, so only flips made by this row count.
        int flips = fake_host_page_flips();
        dos_regs in{}, out{};
        in.h.ah = r.ah, in.h.al = r.al, in.h.bl = r.bl, in.h.bh = r.bh;
        // Carry starts at 1 so that its clearing shows, and cx carries a marker that must arrive
        // in the output unchanged.
        in.x.cx = 0x1234, in.x.cflag = 1;
        dos_regs same = in;
        EXPECT_EQ(int86(r.intno, &in, &out), r.result);
        EXPECT_EQ(out.h.al, r.result);
        EXPECT_EQ(out.x.cflag, 0u);
        EXPECT_EQ(out.x.cx, 0x1234u);
        EXPECT_EQ(out.h.ah, r.ah);
        EXPECT_EQ(in.x.cflag, 1u);  // the input record is not touched
        // the same record as input and output: al and carry change, the rest stays
        EXPECT_EQ(int86(r.intno, &same, &same), r.result);
        EXPECT_EQ(same.h.al, r.result);
        EXPECT_EQ(same.x.cflag, 0u);
        EXPECT_EQ(same.h.ah, r.ah);
        EXPECT_EQ(same.h.bh, r.bh);
        // A null output record is accepted, and the result still comes back as the return value.
        EXPECT_EQ(int86(r.intno, &in, nullptr), r.result);
        // int86 runs three times per row, so the select-page row flips three times. The row for
        // interrupt 0x21 and the other services must not flip.
        EXPECT_EQ(fake_host_page_flips() - flips, r.intno == 0x10 && r.ah == 0x05 ? 3 : 0);
    }
    EXPECT_EQ(ega_get_palette_register(5), 0x3C);
    // The row passed 0x41 in bh; the stored border keeps 0x01.
    EXPECT_EQ(ega_get_registers().border, 0x01);
    // Page 1 starts at 0x2000 in each plane.
    EXPECT_EQ(ega_get_registers().display_start, 0x2000);
}

// The handler lambda captures nothing, so its count lives at namespace scope.
std::atomic<int> vector_calls{0};

TEST(DosCompat, Geninterrupt) {
    // _AH is 0 while _AX holds 0x0F00; the mode number 0x0D comes back only if the service is
    // taken from _AX.
    _AH = 0, _AL = 0, _AX = 0x0F00;
    geninterrupt(0x10);
    EXPECT_EQ(_AL, 0x0D);
    _AH = 0x10, _AL = 0, _AX = 0xFFFF, _BL = 3, _BH = 0x15;
    geninterrupt(0x10);
    EXPECT_EQ(_AL, 0xFF);  // al from _AX's low byte: not a palette call
    // _BL and _BH still hold 3 and 0x15 from above, so this call writes 0x15 to palette register
    // 3.
    _AL = 0x00, _AX = 0x1000;
    geninterrupt(0x10);
    EXPECT_EQ(ega_get_palette_register(3), 0x15);
    _AH = _AL = _BL = _BH = 0, _AX = 0;
    interrupts_init();
    setvect(0x60, [] { vector_calls.fetch_add(1); });
    geninterrupt(0x60);
    EXPECT_EQ(vector_calls.load(), 1);
    interrupts_init();
    EXPECT_EQ(_CX, 0u);
}

// A radix outside 2 to 36 gives an empty string, as the rows for 1 and 37 show. The longest result
// is 32 binary digits plus the terminator, which fits in the 40 bytes.
TEST(DosCompat, UltoaTable) {
    struct Row {
        u32 value;
        int radix;
        const char* text;
    };
    const Row rows[] = {
        {0, 10, "0"}, {255, 16, "ff"}, {UINT32_MAX, 2, "11111111111111111111111111111111"},
        {123, 1, ""}, {123, 37, ""}, {35, 36, "z"}, {UINT32_MAX, 10, "4294967295"}, {8, 8, "10"},
    };
    for (const Row& r : rows) {
        char buf[40];
        // The filler makes a missing terminator visible, also for the empty results.
        std::memset(buf, 'x', sizeof buf);
        EXPECT_EQ(ultoa(r.value, buf, r.radix), buf);
        EXPECT_STREQ(buf, r.text) << r.value << " radix " << r.radix;
    }
}

// Words are stored low byte first, so 34 12 reads as 0x1234. A stored 0xFFFF comes back as 65535
// and stays distinct from the -1 for end of file.
TEST(DosCompat, WordsOnStreams) {
    struct Row {
        std::string bytes;
        int first, second;  // two velto_getw results
        long left;          // position afterwards
    };
    const Row rows[] = {
        {std::string("\x34\x12\xFF\xFF", 4), 0x1234, 0xFFFF, 4},
        {std::string("\x01\x02\x03", 3), 0x0201, -1, 3},  // one byte left: -1, and it is consumed
        {"", -1, -1, 0},
    };
    for (const Row& r : rows) {
        FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        std::fwrite(r.bytes.data(), 1, r.bytes.size(), f);
        std::rewind(f);
        EXPECT_EQ(velto_getw(f), r.first);
        EXPECT_EQ(velto_getw(f), r.second);
        EXPECT_EQ(std::ftell(f), r.left);
        std::fclose(f);
    }
    FILE* f = std::tmpfile();
    EXPECT_EQ(velto_putw(0x1BEEF, f), 0x1BEEF);  // low two bytes written, the word returned
    // Rewinding also flushes the buffered word, which filelength needs because it looks at the
    // descriptor and not at the stream.
    std::rewind(f);
    EXPECT_EQ(velto_getw(f), 0xBEEF);
    EXPECT_EQ(filelength(fileno(f)), 2);
    std::fclose(f);
    // The stream is open for reading only, so the write fails and gives -1.
    FILE* ro = std::fopen("/dev/null", "r");
    EXPECT_EQ(velto_putw(7, ro), -1);
    std::fclose(ro);
    EXPECT_EQ(filelength(-1), -1);
}

TEST(DosCompat, SmallRoutines) {
    // dos_map_segment: the 4000-byte text buffer at 0xB800.
    const struct { int seg; unsigned off; bool mapped; } maps[] = {
        {0xB800, 0, true}, {0xB800, 3999, true}, {0xB800, 4000, false}, {0xB000, 0, false}, {0xA000, 10, false}};
    for (const auto& m : maps) EXPECT_EQ(dos_map_segment(m.seg, m.off) != nullptr, m.mapped) << m.seg << ":" << m.off;
    // Both calls point into one contiguous buffer, so offsets can be subtracted.
    EXPECT_EQ(dos_map_segment(0xB800, 3999) - dos_map_segment(0xB800, 0), 3999);

    EXPECT_EQ(coreleft(), 655360u);

    char overlap[] = "abcdef";
    // The source comes first, unlike in memmove. The ranges overlap: a plain forward byte copy
    // would give "ababab".
    EXPECT_EQ(movmem(overlap, overlap + 2, 4), overlap + 2);
    EXPECT_STREQ(overlap, "ababcd");
    // A null source copies nothing and still returns the destination.
    EXPECT_EQ(movmem(nullptr, overlap, 3), overlap);
    EXPECT_STREQ(overlap, "ababcd");

    // The escape ends at r, which is not a hex digit, so it stays a single byte 0xE9.
    char text[] = "Hello, w\xE9rld 9!";  // a byte above 127 is passed through, not UB
    EXPECT_EQ(strupr(text), text);
    EXPECT_STREQ(text, "HELLO, W\xE9RLD 9!");

    textmode(3);
    EXPECT_EQ(_chdir("/nonexistent-velto-dir"), -1);
}

TEST(DosCompat, GetchEndOfInputIsZero) {
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    int saved = dup(0);
    ASSERT_EQ(write(pipefd[1], "k", 1), 1);
    // With the write end closed, the second getch meets end of input; left open, it would block.
    close(pipefd[1]);
    dup2(pipefd[0], 0);
    close(pipefd[0]);
    // End of file is sticky on a stdio stream, so it is cleared before the pipe is read and again
    // after descriptor 0 is restored, for the tests that follow.
    std::clearerr(stdin);
    EXPECT_EQ(getch(), 'k');
    EXPECT_EQ(getch(), 0);
    dup2(saved, 0);
    close(saved);
    std::clearerr(stdin);
}

}  // namespace

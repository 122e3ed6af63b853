// EGA adapter: register ports, CPU read and write paths, palette, render.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/pc/ega.h"
#include "tests/support/ega_decode.h"

namespace {

using Planes = std::array<u8, 4>;

// Sets one byte in each plane directly, where ega_write would go through map mask, mode and
// latches.
void poke(u16 offset, Planes planes) {
    for (int p = 0; p < 4; ++p) ega_poke_plane(p, offset, planes[p]);
}
// Reads the planes without loading the latches; the reference test relies on that when it checks
// the latches after a peek.
Planes peek(u16 offset) {
    return {ega_peek_plane(0, offset), ega_peek_plane(1, offset), ega_peek_plane(2, offset),
            ega_peek_plane(3, offset)};
}

struct RegisterWord {
    u16 port;
    // For example 0x1003 sent to the graphics controller selects register 3 and stores 0x10 in it.
    u16 word;  // index in the low byte, data in the high byte
};

constexpr u16 SEQ = EGA_PORT_SEQ_INDEX, GC = EGA_PORT_GC_INDEX;

// One CPU write: registers set, the latches loaded by a read of `read_at`
// (holding `latched`), `value` written to `write_at`.
struct WriteCase {
    const char* name;
    std::vector<RegisterWord> setup;
    // One byte per plane, plane 0 first; `expect` uses the same order.
    Planes latched;
    u8 value;
    Planes expect;
    // By default the write lands on the byte the latches came from. The mode 1 cases use 0x300,
    // which holds 0 after ega_init, so a plane left out by the map mask reads 0 there.
    u16 write_at = 0x100;
};

class EgaWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(EgaWrite, StoresExpectedPlanes) {
    const WriteCase& c = GetParam();
    ega_init();
    constexpr u16 read_at = 0x100;
    poke(read_at, c.latched);
    for (const RegisterWord& r : c.setup) ega_out_word(r.port, r.word);
    // Read only for its side effect: it loads the four latches that the write below combines with
    // the data.
    ega_read(read_at);
    ega_write(c.write_at, c.value);
    EXPECT_EQ(peek(c.write_at), c.expect);
}

// In Mode0SetResetUnderBitMask, colour 5 with all planes enabled gives FF, 00, FF, 00. Bit mask F0
// takes the high nibble from that and the low nibble from the latches (0F), so the planes become
// FF, 0F, FF, 0F. In Mode2ColourUnderBitMask, colour 0x0C sets planes 2 and 3, but only in bit 7,
// so latches FF and 55 become 7F and D5.
const WriteCase WRITE_CASES[] = {
    {"Mode0Replace", {}, {0x12, 0x34, 0x56, 0x78}, 0xA5, {0xA5, 0xA5, 0xA5, 0xA5}},
    {"Mode0OrSetsOuterPixels", {{GC, 0x1003}}, {0, 0, 0, 0}, 0x81, {0x81, 0x81, 0x81, 0x81}},
    {"Mode0OrKeepsLatch", {{GC, 0x1003}}, {0x10, 0, 0, 0x02}, 0x81, {0x91, 0x81, 0x81, 0x83}},
    {"Mode0And", {{GC, 0x0803}}, {0xFF, 0x0F, 0xF0, 0x00}, 0x3C, {0x3C, 0x0C, 0x30, 0x00}},
    {"Mode0Xor", {{GC, 0x1803}}, {0xFF, 0x00, 0xAA, 0x0F}, 0x0F, {0xF0, 0x0F, 0xA5, 0x00}},
    {"Mode0RotateOne", {{GC, 0x0103}}, {0, 0, 0, 0}, 0x01, {0x80, 0x80, 0x80, 0x80}},
    {"Mode0RotateThree", {{GC, 0x0303}}, {0, 0, 0, 0}, 0x0E, {0xC1, 0xC1, 0xC1, 0xC1}},
    {"Mode0SetResetUnderBitMask",
     {{GC, 0x0F01}, {GC, 0x0500}, {GC, 0xF008}}, {0x0F, 0x0F, 0x0F, 0x0F}, 0x00,
     {0xFF, 0x0F, 0xFF, 0x0F}},
    {"Mode0SetResetOnePlane", {{GC, 0x0101}, {GC, 0x0000}}, {0, 0, 0, 0}, 0xFF,
     {0x00, 0xFF, 0xFF, 0xFF}},
    {"Mode3IgnoresSetReset", {{GC, 0x0F01}, {GC, 0x0500}, {GC, 0x0305}}, {0, 0, 0, 0}, 0x33,
     {0x33, 0x33, 0x33, 0x33}},
    {"Mode2ColourUnderBitMask", {{GC, 0x0205}, {GC, 0x8008}}, {0xFF, 0x00, 0x55, 0x80}, 0x0C,
     {0x7F, 0x00, 0xD5, 0x80}},
    {"Mode2WithOr", {{GC, 0x0205}, {GC, 0x1003}}, {0x0F, 0x00, 0x00, 0x00}, 0x02,
     {0x0F, 0xFF, 0x00, 0x00}},
    {"MapMaskSkipsPlanes", {{SEQ, 0x0502}}, {0x11, 0x22, 0x33, 0x44}, 0xFF,
     {0xFF, 0x22, 0xFF, 0x44}},
    {"BitMaskKeepsLatchedPixels", {{GC, 0x0F08}}, {0xF0, 0xAA, 0x00, 0xFF}, 0x00,
     {0xF0, 0xA0, 0x00, 0xF0}},
    {"Mode1CopiesLatchesElsewhere", {{GC, 0x0105}}, {0x01, 0x02, 0x03, 0x04}, 0xEE,
     {0x01, 0x02, 0x03, 0x04}, 0x300},
    {"Mode1HonoursMapMask", {{GC, 0x0105}, {SEQ, 0x0902}}, {0x01, 0x02, 0x03, 0x04}, 0xEE,
     {0x01, 0x00, 0x00, 0x04}, 0x300},
    {"IgnoredRegistersChangeNothing", {{GC, 0xFF06}, {SEQ, 0x0001}, {SEQ, 0x0003}}, {0, 0, 0, 0},
     0x5A, {0x5A, 0x5A, 0x5A, 0x5A}},
};
// The row name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, EgaWrite, testing::ValuesIn(WRITE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The adapter's CPU write and read spelt out plane by plane, bit by bit, as
// the card's data path is drawn: the reference the word-wide paths must
// match for every register value.
struct ReferenceCard {
    // The tests fill these fields by position, so changing the order silently changes which
    // register gets which value. read_map indexes the planes directly and has to stay within 0 to
    // 3.
    u8 map_mask, set_reset, enable_set_reset, color_compare, data_rotate, gc_mode, color_dont_care, bit_mask,
        read_map;

    // Turns plane p's bit of a four-bit colour into a whole byte: colour 5 gives 0xFF for planes 0
    // and 2 and 0x00 for 1 and 3.
    static u8 Spread(u8 bits, int p) { return (bits >> p) & 1 ? 0xFF : 0x00; }

    // The planes after writing `value` over `old` with latches `latch`.
    Planes Write(Planes old, Planes latch, u8 value) const {
        // data_rotate packs two settings: 0x1B means rotate by 3 and function 3, exclusive or.
        const int mode = gc_mode & 3, rotate = data_rotate & 7, function = (data_rotate >> 3) & 3;
        u8 rotated = value;
        // Rotates right by one, with bit 0 coming back in at bit 7: 0x0E rotated three times is
        // 0xC1.
        for (int i = 0; i < rotate; ++i) rotated = static_cast<u8>(rotated >> 1 | (rotated & 1) << 7);
        Planes out = old;
        for (int p = 0; p < 4; ++p) {
            // A masked-out plane keeps what memory held, not what the latch holds.
            if (!((map_mask >> p) & 1)) continue;
            // Mode 1 ignores the data, rotation, function and bit mask. The map mask still applies
            // because it is tested first.
            if (mode == 1) {
                out[p] = latch[p];
                continue;
            }
            u8 source = mode == 2 ? Spread(value, p) : rotated;
            // Set/reset replaces the data only in mode 0, and only for enabled planes. Mode 3
            // keeps the rotated byte here.
            if (mode == 0 && ((enable_set_reset >> p) & 1)) source = Spread(set_reset, p);
            u8 result = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const bool s = (source >> bit) & 1, l = (latch[p] >> bit) & 1;
                bool b = function == 1 ? (s && l) : function == 2 ? (s || l) : function == 3 ? (s != l) : s;
                // The bit mask comes after the function: a masked-out pixel takes the latch bit
                // itself, not the combined one. With source and latch both 1 under exclusive or,
                // it stays 1 instead of turning 0.
                if (!((bit_mask >> bit) & 1)) b = l;
                result = static_cast<u8>(result | b << bit);
            }
            out[p] = result;
        }
        return out;
    }

    u8 Read(Planes planes) const {
        // Bit 3 of the mode register picks the read mode; the write mode sits apart in bits 0 and
        // 1.
        if (!(gc_mode & 0x08)) return planes[read_map];
        u8 result = 0;
        for (int bit = 0; bit < 8; ++bit) {
            // A pixel matches until a participating plane disagrees, so with no plane taking part
            // the result is 0xFF.
            bool match = true;
            for (int p = 0; p < 4; ++p)
                if ((color_dont_care >> p) & 1 && ((planes[p] >> bit) & 1) != ((color_compare >> p) & 1)) match = false;
            result = static_cast<u8>(result | match << bit);
        }
        return result;
    }

    // Sends each field through the ports as index and data, so the adapter and this struct
    // describe the same state before a comparison.
    void Load() const {
        ega_out_word(SEQ, static_cast<u16>(map_mask << 8 | EGA_SEQ_MAP_MASK));
        ega_out_word(GC, static_cast<u16>(set_reset << 8 | EGA_GC_SET_RESET));
        ega_out_word(GC, static_cast<u16>(enable_set_reset << 8 | EGA_GC_ENABLE_SET_RESET));
        ega_out_word(GC, static_cast<u16>(color_compare << 8 | EGA_GC_COLOR_COMPARE));
        ega_out_word(GC, static_cast<u16>(data_rotate << 8 | EGA_GC_DATA_ROTATE));
        ega_out_word(GC, static_cast<u16>(read_map << 8 | EGA_GC_READ_MAP));
        ega_out_word(GC, static_cast<u16>(gc_mode << 8 | EGA_GC_MODE));
        ega_out_word(GC, static_cast<u16>(color_dont_care << 8 | EGA_GC_COLOR_DONT_CARE));
        ega_out_word(GC, static_cast<u16>(bit_mask << 8 | EGA_GC_BIT_MASK));
    }
};

bool BlockMarked(const u64 blocks[EGA_BLOCK_WORDS], u16 offset) {
    // There is one bit per block, 64 blocks to a word: block 70 is bit 6 of word 1.
    const unsigned block = offset / EGA_BLOCK_BYTES;
    return (blocks[block / 64] >> (block % 64)) & 1;
}

// Every write mode, function, rotation, map mask and set/reset enable, with
// bit masks, set/reset colours and data from a fixed generator: the stored
// planes, the latches and the block marks (a block only where a byte
// changed) against the reference.
TEST(EgaReference, WritesMatchThePlaneByPlanePathInEveryMode) {
    ega_init();
    u32 seed = 12345;
    // A linear congruential generator whose arithmetic wraps at 32 bits. The fixed seed gives the
    // same sequence on every run, so a failing case can be repeated. It returns bits 16 to 23, as
    // the low bits of such a generator have short periods.
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<u8>(seed >> 16);
    };
    const u8 bitMasks[] = {0xFF, 0x00, 0x81, 0x5A};
    int cases = 0;
    // The set/reset enable steps through 0, 5, 10 and 15 only, while the mode, rotation and map
    // mask loops cover their full range.
    for (u8 mode = 0; mode < 4; ++mode)
        for (u8 rotation = 0; rotation < 32; ++rotation)  // function and rotate
            for (u8 mapMask = 0; mapMask < 16; ++mapMask)
                for (u8 enable = 0; enable < 16; enable = static_cast<u8>(enable + 5))
                    for (u8 bitMask : bitMasks) {
                        // The source stays within 0x100 to 0x1FF and the target within 0x8000 to
                        // 0xDFFD, so they never overlap and the u16 does not wrap.
                        const u16 from = static_cast<u16>(0x100 + (cases & 0xFF)),
                                  to = static_cast<u16>(0x8000 + (cases & 0x1FFF) * 3);
                        // Braced initialisers are evaluated left to right, which keeps the
                        // generator's sequence fixed.
                        const Planes latched = {next(), next(), next(), next()};
                        // Now and then the target holds the latched bytes, so
                        // some writes change nothing.
                        const Planes old = cases % 5 == 0 ? latched : Planes{next(), next(), next(), next()};
                        const u8 value = next();
                        // Drops the registers left by the previous case.
                        ega_reset_registers();
                        poke(from, latched);
                        poke(to, old);
                        u64 blocks[EGA_BLOCK_WORDS];
                        // Taking the marks also clears them. This call throws away those made by
                        // the pokes, so the later one shows only what ega_write marked.
                        ega_take_changed_blocks(blocks);
                        // Colour compare, don't care and read map are 0 because they affect only
                        // the byte a read returns, which this test ignores.
                        ReferenceCard card{mapMask, static_cast<u8>(next() & 0x0F), enable, 0, rotation,
                                           mode, 0, bitMask, 0};
                        card.Load();
                        ega_read(from);
                        ega_write(to, value);
                        const Planes want = card.Write(old, latched, value);
                        ASSERT_EQ(peek(to), want) << "mode " << int(mode) << " rotation " << int(rotation)
                                                  << " map mask " << int(mapMask) << " set/reset enable "
                                                  << int(enable) << " bit mask " << int(bitMask);
                        const ega_registers regs = ega_get_registers();
                        // The latches still hold the source bytes: neither the write nor the peek
                        // reloads them.
                        ASSERT_EQ((Planes{regs.latch[0], regs.latch[1], regs.latch[2], regs.latch[3]}), latched);
                        ega_take_changed_blocks(blocks);
                        // Writing the bytes that are already there must leave the block unmarked.
                        // This checks the target's block only.
                        ASSERT_EQ(BlockMarked(blocks, to), want != old) << cases;
                        ++cases;
                    }
    // The product is 32768; it fails if a loop bound changes and cases drop out.
    EXPECT_EQ(cases, 4 * 32 * 16 * 4 * 4);
}

// Both read modes over every read map, compare colour and don't care.
TEST(EgaReference, ReadsMatchThePlaneByPlanePathInEveryMode) {
    ega_init();
    const Planes samples[] = {{0x0F, 0x33, 0x55, 0x00}, {0xFF, 0x00, 0xA5, 0x3C}, {0x12, 0x34, 0x56, 0x78}};
    for (const Planes& planes : samples) {
        poke(0x40, planes);
        // 0x00 selects read mode 0 and 0x08 read mode 1. The other loops run in both, so the
        // compare registers must have no effect in mode 0, nor the read map in mode 1.
        for (u8 mode : {u8{0x00}, u8{0x08}})
            for (u8 map = 0; map < 4; ++map)
                for (u8 compare = 0; compare < 16; ++compare)
                    for (u8 dontCare = 0; dontCare < 16; ++dontCare) {
                        ega_reset_registers();
                        // All planes and all bits are enabled for writing, which has no bearing on
                        // a read.
                        const ReferenceCard card{0x0F, 0, 0, compare, 0, mode, dontCare, 0xFF, map};
                        card.Load();
                        ASSERT_EQ(ega_read(0x40), card.Read(planes))
                            << "mode " << int(mode) << " map " << int(map) << " compare " << int(compare)
                            << " don't care " << int(dontCare);
                    }
    }
}

// One CPU read of planes {0x0F, 0x33, 0x55, 0x00} after the given registers.
struct ReadCase {
    const char* name;
    std::vector<RegisterWord> setup;
    u8 expect;
};

class EgaRead : public testing::TestWithParam<ReadCase> {};

TEST_P(EgaRead, ReturnsExpectedByteAndLatches) {
    const ReadCase& c = GetParam();
    ega_init();
    const Planes planes = {0x0F, 0x33, 0x55, 0x00};
    poke(0x40, planes);
    for (const RegisterWord& r : c.setup) ega_out_word(r.port, r.word);
    // Bit 7 is the leftmost pixel. In Mode1Colour6 the only pixel of colour 6 is the fourth from
    // the left, which is bit 4, so the read gives 0x10.
    EXPECT_EQ(ega_read(0x40), c.expect);
    const ega_registers regs = ega_get_registers();
    // Each read loads all four latches, whichever plane or comparison produced the returned byte.
    EXPECT_EQ((Planes{regs.latch[0], regs.latch[1], regs.latch[2], regs.latch[3]}), planes);
}

// Pixel colours of {0x0F, 0x33, 0x55, 0x00}, left to right: 0 4 2 6 1 5 3 7.
const ReadCase READ_CASES[] = {
    {"Mode0Plane0", {}, 0x0F},
    {"Mode0Plane2", {{GC, 0x0204}}, 0x55},
    {"Mode0Plane3", {{GC, 0x0304}}, 0x00},
    {"Mode1NoPlaneTakesPart", {{GC, 0x0805}, {GC, 0x0402}}, 0xFF},
    {"Mode1BlackPixels", {{GC, 0x0805}, {GC, 0x0F07}, {GC, 0x0002}}, 0x80},
    {"Mode1Colour6", {{GC, 0x0805}, {GC, 0x0F07}, {GC, 0x0602}}, 0x10},
    {"Mode1Colour7", {{GC, 0x0805}, {GC, 0x0F07}, {GC, 0x0702}}, 0x01},
    {"Mode1Plane0OnlyMatchesOddColours", {{GC, 0x0805}, {GC, 0x0107}, {GC, 0x0102}}, 0x0F},
    {"Mode1IgnoresDontCarePlanes", {{GC, 0x0805}, {GC, 0x0807}, {GC, 0x0702}}, 0xFF},
};
INSTANTIATE_TEST_SUITE_P(Cases, EgaRead, testing::ValuesIn(READ_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// An index port returns the last index written. The data ports and unknown ports give -1, which no
// register byte can equal.
TEST(EgaPorts, IndexesReadBackOthersReadMinusOne) {
    ega_init();
    ega_out_byte(EGA_PORT_SEQ_INDEX, 2);
    ega_out_byte(EGA_PORT_GC_INDEX, 8);
    EXPECT_EQ(ega_in_byte(EGA_PORT_SEQ_INDEX), 2);
    EXPECT_EQ(ega_in_byte(EGA_PORT_GC_INDEX), 8);
    EXPECT_EQ(ega_in_byte(EGA_PORT_SEQ_DATA), -1);
    EXPECT_EQ(ega_in_byte(EGA_PORT_GC_DATA), -1);
    EXPECT_EQ(ega_in_byte(0x3D4), -1);
    ega_out_byte(0x3D5, 0x12);  // CRT controller: ignored
    // The sequencer index still points at the map mask, so a write wrongly taken as sequencer data
    // would have changed this value.
    EXPECT_EQ(ega_get_registers().map_mask, 0x0F);
}

// Each word carries more data bits than its register holds: 0xF302 sends 0xF3 to the four-bit map
// mask, which keeps 0x03. The data rotate register keeps five bits, three for the count and two
// for the function.
TEST(EgaPorts, DataValuesAreMaskedToRegisterWidth) {
    ega_init();
    ega_out_word(SEQ, 0xF302);
    ega_out_word(GC, 0xFF00);
    ega_out_word(GC, 0xFF03);
    ega_out_word(GC, 0xFF04);
    ega_out_word(GC, 0xFF07);
    ega_out_word(GC, 0xF101);
    ega_out_word(GC, 0xE202);
    ega_out_word(GC, 0xFB05);
    const ega_registers r = ega_get_registers();
    EXPECT_EQ(r.map_mask, 0x03);
    EXPECT_EQ(r.set_reset, 0x0F);
    EXPECT_EQ(r.enable_set_reset, 0x01);
    EXPECT_EQ(r.color_compare, 0x02);
    EXPECT_EQ(r.gc_mode, 0xFB);  // the whole byte is kept
    EXPECT_EQ(r.data_rotate, 0x1F);
    EXPECT_EQ(r.read_map, 0x03);
    EXPECT_EQ(r.color_dont_care, 0x0F);
}

struct PaletteCase {
    u8 value;
    u8 r, g, b;
};
class EgaPalette : public testing::TestWithParam<PaletteCase> {};

TEST_P(EgaPalette, DecodesColourValue) {
    const PaletteCase& c = GetParam();
    u8 rgb[3];
    // The return value repeats the blue component.
    EXPECT_EQ(ega_palette_rgb(c.value, rgb), c.b);
    EXPECT_EQ(rgb[0], c.r);
    EXPECT_EQ(rgb[1], c.g);
    EXPECT_EQ(rgb[2], c.b);
}

// Bits 0, 1 and 2 switch blue, green and red to 0xAA, and bit 4 adds 0x55 to each: 0x14 gives FF,
// 55, 55. Value 6 without bit 4 is the exception, brown with green at 0x55. Bits 3 and 5 have no
// effect, so 0x2E decodes like 0x06 and 0x38 like 0x10.
const PaletteCase PALETTE_CASES[] = {
    {0x00, 0x00, 0x00, 0x00}, {0x01, 0x00, 0x00, 0xAA}, {0x02, 0x00, 0xAA, 0x00},
    {0x03, 0x00, 0xAA, 0xAA}, {0x04, 0xAA, 0x00, 0x00}, {0x05, 0xAA, 0x00, 0xAA},
    {0x06, 0xAA, 0x55, 0x00}, {0x07, 0xAA, 0xAA, 0xAA}, {0x10, 0x55, 0x55, 0x55},
    {0x11, 0x55, 0x55, 0xFF}, {0x12, 0x55, 0xFF, 0x55}, {0x13, 0x55, 0xFF, 0xFF},
    {0x14, 0xFF, 0x55, 0x55}, {0x15, 0xFF, 0x55, 0xFF}, {0x16, 0xFF, 0xFF, 0x55},
    {0x17, 0xFF, 0xFF, 0xFF}, {0x3F, 0xFF, 0xFF, 0xFF}, {0x08, 0x00, 0x00, 0x00},
    {0x2E, 0xAA, 0x55, 0x00}, {0x38, 0x55, 0x55, 0x55},
};
INSTANTIATE_TEST_SUITE_P(Values, EgaPalette, testing::ValuesIn(PALETTE_CASES));

TEST(EgaState, InitGivesResetRegistersAndBlackPicture) {
    ega_init();
    poke(0x10, {1, 2, 3, 4});
    // The second call is the one under test: it has to clear the bytes poked just before.
    ega_init();
    const ega_registers r = ega_get_registers();
    EXPECT_EQ(r.map_mask, 0x0F);
    EXPECT_EQ(r.bit_mask, 0xFF);
    EXPECT_EQ(r.gc_mode, 0);
    EXPECT_EQ(r.display_start, 0);
    EXPECT_EQ(peek(0x10), (Planes{0, 0, 0, 0}));
    // These are palette values, not pixel colours: entry 6 holds 0x14, and entries 8 to 15 run
    // from 0x38 to 0x3F.
    const u8 expected_palette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                     0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ega_get_palette_register(i), expected_palette[i]) << i;
    // The filler is not black, so a byte the renderer fails to write would show.
    std::vector<u8> rgb(EGA_RGB_SIZE, 0x77);
    video_render_rgb(rgb.data());
    EXPECT_EQ(rgb, std::vector<u8>(EGA_RGB_SIZE, 0));
}

TEST(EgaState, ModeSetClearsMemoryOnlyForMode0D) {
    ega_init();
    // Set once, outside the loop: the border has to survive both mode sets, stored as 0x01.
    ega_set_border_color(0x41);
    for (int mode : {0x03, 0x10D}) {  // 0x10D: only the low byte counts
        // Memory, mode register, palette and page are disturbed again on each pass, so every mode
        // set has something to restore.
        poke(0x1234, {9, 8, 7, 6});
        ega_out_word(GC, 0x0205);
        ega_set_palette_register(3, 0x3F);
        ega_select_active_page(1);
        ega_set_video_mode(mode);
        EXPECT_EQ(ega_get_registers().gc_mode, 0);
        EXPECT_EQ(ega_get_registers().display_start, 0);
        EXPECT_EQ(ega_get_palette_register(3), 0x03);
        EXPECT_EQ(ega_get_registers().border, 0x01);
        EXPECT_EQ(peek(0x1234), (mode == 0x03 ? Planes{9, 8, 7, 6} : Planes{0, 0, 0, 0})) << mode;
    }
}

// Registers and latches go back to their reset values; what is shown
// (memory, palette, display start, border) stays.
TEST(EgaState, ResetRegistersKeepsPictureState) {
    ega_init();
    poke(0x2345, {1, 2, 3, 4});
    // The values differ from the reset state, and the last word to each port leaves a nonzero
    // index, 4 and 8, so the indexes are tested too.
    for (u16 word : {0x0A02, 0x0304}) ega_out_word(SEQ, word);
    for (u16 word : {0x0500, 0x0F01, 0x0702, 0x1303, 0x0204, 0x0A05, 0x0907, 0x3C08})
        ega_out_word(GC, word);
    // Fills the latches with 1, 2, 3, 4; otherwise their reset to 0 would prove nothing.
    ega_read(0x2345);
    ega_set_palette_register(2, 0x3A);
    ega_set_border_color(0x05);
    ega_select_active_page(1);

    ega_reset_registers();
    const ega_registers r = ega_get_registers();
    EXPECT_EQ((std::array<u8, 11>{r.seq_index, r.map_mask, r.gc_index, r.set_reset,
                                  r.enable_set_reset, r.color_compare, r.data_rotate, r.read_map,
                                  r.gc_mode, r.color_dont_care, r.bit_mask}),
              (std::array<u8, 11>{0, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF}));
    EXPECT_EQ((Planes{r.latch[0], r.latch[1], r.latch[2], r.latch[3]}), (Planes{0, 0, 0, 0}));
    // Page 1 is still shown.
    EXPECT_EQ(r.display_start, 0x2000);
    EXPECT_EQ(r.border, 0x05);
    EXPECT_EQ(ega_get_palette_register(2), 0x3A);
    EXPECT_EQ(peek(0x2345), (Planes{1, 2, 3, 4}));
}

TEST(EgaState, PaletteIndexAboveFifteenIgnored) {
    ega_init();
    // If index 16 wrapped round to 0, register 0 would change; the last check rules that out.
    ega_set_palette_register(16, 0x3F);
    // Palette values keep six bits, so 0xFF is stored as 0x3F.
    ega_set_palette_register(15, 0xFF);
    EXPECT_EQ(ega_get_palette_register(15), 0x3F);
    EXPECT_EQ(ega_get_palette_register(0), 0x00);
}

TEST(EgaState, OnlyAWriteThatChangesSomethingMarksThePictureChanged) {
    ega_init();
    // ega_take_changed clears the flag as it returns it, so this drops anything ega_init left set.
    ega_take_changed();
    ega_write(0x40, 0x00);  // memory holds 0 already
    // Writing a register's own value back counts as no change.
    ega_set_palette_register(3, ega_get_palette_register(3));
    EXPECT_FALSE(ega_take_changed());
    ega_write(0x40, 0x81);
    EXPECT_TRUE(ega_take_changed());
    ega_write(0x40, 0x81);  // the same again
    EXPECT_FALSE(ega_take_changed());
    ega_set_palette_register(3, 0x15);
    EXPECT_TRUE(ega_take_changed());
}

TEST(EgaRender, DecodesPlanesThroughPaletteFromDisplayStart) {
    ega_init();
    // Page 1, first byte: pixels 0 4 2 6 1 5 3 7 (see the read table).
    poke(0x2000, {0x0F, 0x33, 0x55, 0x00});
    // A row is 40 bytes, 320 pixels of one bit per plane.
    poke(0x2000 + 40, {0xFF, 0xFF, 0xFF, 0xFF});  // second row: colour 15
    // Palette value 6 is brown, so pixel 1 below comes out right only if rendering goes through
    // the palette register.
    ega_set_palette_register(4, 0x06);
    ega_select_active_page(1);
    std::vector<u8> rgb(EGA_RGB_SIZE);
    video_render_rgb(rgb.data());
    // Each colour takes one bit from every plane, plane 0 lowest. Pixel 1 is bit 6, set only in
    // 0x55 of plane 2, which makes colour 4.
    const int colours[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int x = 0; x < 8; ++x) {
        u8 want[3];
        ega_palette_rgb(ega_get_palette_register(colours[x]), want);
        EXPECT_EQ(rgb[x * 3 + 0], want[0]) << x;
        EXPECT_EQ(rgb[x * 3 + 1], want[1]) << x;
        EXPECT_EQ(rgb[x * 3 + 2], want[2]) << x;
    }
    EXPECT_EQ(rgb[1 * 3 + 1], 0x55);        // pixel 1, colour 4: now brown
    // 320 pixels at three bytes each put row 1 at offset 960.
    EXPECT_EQ(rgb[960], 0xFF);              // row 1, pixel 0: white
    EXPECT_EQ(rgb[960 + 8 * 3], 0x00);      // row 1, pixel 8: black
}

TEST(EgaRender, DisplayStartWrapsAtPlaneEnd) {
    ega_init();
    ega_select_active_page(1);
    EXPECT_EQ(ega_get_registers().display_start, 0x2000);
    // From 0xFFF0, picture byte 15 is the last of the plane at 0xFFFF, and byte 16 continues at
    // 0x0000.
    ega_set_display_start(0xFFF0);
    poke(0xFFFF, {0xFF, 0, 0, 0});  // picture byte 15: pixels 120-127 blue
    poke(0x0000, {0, 0xFF, 0, 0});  // picture byte 16: pixels 128-135 green
    std::vector<u8> rgb(EGA_RGB_SIZE);
    video_render_rgb(rgb.data());
    // Pixel 127 is the last one before the wrap and 128 the first after it. Plane 0 alone gives
    // colour 1, blue, and plane 1 alone colour 2, green.
    EXPECT_EQ(rgb[127 * 3 + 2], 0xAA);
    EXPECT_EQ(rgb[127 * 3 + 1], 0x00);
    EXPECT_EQ(rgb[128 * 3 + 1], 0xAA);
    EXPECT_EQ(rgb[128 * 3 + 2], 0x00);
    // Pixel 119 belongs to picture byte 14, which was not poked, so it stays black.
    EXPECT_EQ(rgb[119 * 3 + 2], 0x00);
}

// The present renders while the game thread draws, flips and changes the
// palette; under ThreadSanitizer this must stay silent.
TEST(EgaRender, ConcurrentRenderIsWellDefined) {
    ega_init();
    std::atomic<bool> done{false};
    std::thread game([&] {
        for (int i = 0; i < 200000; ++i) {
            // The offset wraps at 16 bits. As 7 is odd, the stride reaches every offset of the
            // plane within 65536 steps.
            ega_write(static_cast<u16>(i * 7), static_cast<u8>(i));
            if (i % 1000 == 0) {
                ega_select_active_page((i / 1000) & 1);
                // i is a multiple of 1000 here, so i & 15 is 0 or 8: only those two registers
                // change, in step with the page.
                ega_set_palette_register(static_cast<u8>(i & 15), static_cast<u8>(i));
            }
        }
        done = true;
    });
    std::vector<u8> rgb(EGA_RGB_SIZE);
    int renders = 0;
    // At least three renders run even if the game thread finishes first.
    while (!done || renders < 3) {
        video_render_rgb(rgb.data());
        ++renders;
    }
    // The thread uses `done` by reference and must be joined before it leaves scope; destroying a
    // joinable std::thread ends the program.
    game.join();
    SUCCEED() << renders;
}

}  // namespace

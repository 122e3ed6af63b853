// EGA adapter, mode 0x0D. Departures from the card: only the sequencer map
// mask and the graphics registers 0-5, 7 and 8 are modelled (other indexes
// and the CRT controller are ignored); write mode 3 is mode 0 without
// set/reset; the border colour is stored but never drawn.
#include "platform/pc/ega.h"

#include <array>
#include <atomic>

namespace {

constexpr u8 DEFAULT_PALETTE[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                    0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

constexpr u8 GC_MODE_WRITE_MASK = 0x03;
constexpr u8 GC_MODE_READ_COMPARE = 0x08;

constexpr int EGA_BLOCKS = EGA_PLANE_SIZE / EGA_BLOCK_BYTES;

enum : u8 { FN_REPLACE = 0, FN_AND = 1, FN_OR = 2, FN_XOR = 3 };

constexpr auto relaxed = std::memory_order_relaxed;

// Memory, palette and display start are read by the main thread's render
// while the game thread writes them, hence atomics (plain moves on x86).
// Video memory is one word per offset, plane p in bits 8p to 8p + 7: a CPU
// read or write of all four planes is one load and at most one store, and
// the write works on the four planes at once.
struct ega_state {
    std::atomic<u32> memory[EGA_PLANE_SIZE];
    u32 latches;  // latch p in bits 8p to 8p + 7
    u8 seq_index;
    u8 map_mask;
    u8 gc_index;
    u8 set_reset;
    u8 enable_set_reset;
    u8 color_compare;
    u8 data_rotate;
    u8 read_map;
    u8 gc_mode;
    u8 color_dont_care;
    u8 bit_mask;
    // The write path as the registers above set it, derived when they are
    // written: the planes of the map mask, the bit mask in every
    // plane, and the source as (data AND source_keep) OR source_fixed
    // (set/reset's planes in write mode 0; write mode 2 builds its own).
    u32 write_planes;
    u32 write_bits;
    u32 source_keep;
    u32 source_fixed;
    std::atomic<u8> palette[16];
    std::atomic<u16> display_start;
    u8 border;
    // Set (release) after every change the render can see; the render's
    // exchange (acquire) then sees the change itself.
    std::atomic<bool> changed;
    // Per EGA_BLOCK_BYTES of offsets, a count the game thread (the only
    // writer) raises with a release store after each store that changes a
    // byte of the block, before `changed`. The present marks a block whose
    // count differs from the one it saw at its previous take: no
    // read-modify-write on the drawing path, and a store after the take
    // shows at the next one. (A block would only go unseen after exactly
    // 2^32 changing stores between two takes.)
    std::atomic<u32> block_stores[EGA_BLOCKS];
};

ega_state ega{};

// The block counts as the present last took them (main thread only).
u32 block_stores_taken[EGA_BLOCKS];

inline void mark_changed() { ega.changed.store(true, std::memory_order_release); }

inline void mark_block(u16 offset) {
    std::atomic<u32>& count = ega.block_stores[offset / EGA_BLOCK_BYTES];
    count.store(count.load(relaxed) + 1, std::memory_order_release);
    mark_changed();
}

void clear_planes() {
    for (auto& word : ega.memory) word.store(0, relaxed);
    for (auto& count : ega.block_stores) count.store(count.load(relaxed) + 1, std::memory_order_release);
    mark_changed();
}

void load_default_palette() {
    for (int i = 0; i < 16; ++i) ega.palette[i].store(DEFAULT_PALETTE[i], relaxed);
    mark_changed();
}

// Bits 8p to 8p + 7 all set where bit p of a 4-bit value is set: the
// per-plane form of the map mask, set/reset, colour compare, don't care and
// a write mode 2 colour.
constexpr u32 spread_planes(unsigned bits) {
    u32 word = 0;
    for (int p = 0; p < 4; ++p)
        if ((bits >> p) & 1) word |= u32{0xFF} << (8 * p);
    return word;
}
constexpr std::array<u32, 16> SPREAD = [] {
    std::array<u32, 16> table{};
    for (unsigned bits = 0; bits < table.size(); ++bits) table[bits] = spread_planes(bits);
    return table;
}();

constexpr u32 EVERY_PLANE = 0x01010101;  // times a byte: that byte in every plane

inline u8 plane_byte(u32 word, int plane) { return static_cast<u8>(word >> (8 * plane)); }

// The derived fields of derive_write_path, each from its own registers.
void derive_write_planes() { ega.write_planes = SPREAD[ega.map_mask & 0x0F]; }
void derive_write_bits() { ega.write_bits = ega.bit_mask * EVERY_PLANE; }
void derive_write_source() {
    const bool set_reset = (ega.gc_mode & GC_MODE_WRITE_MASK) == 0;
    const u32 fixed = set_reset ? SPREAD[ega.enable_set_reset & 0x0F] : 0;
    ega.source_keep = ~fixed;
    ega.source_fixed = SPREAD[ega.set_reset & 0x0F] & fixed;
}

void derive_write_path() {
    derive_write_planes();
    derive_write_bits();
    derive_write_source();
}

}  // namespace

// --- Register ports --------------------------------------------------------

void ega_out_byte(u16 port, u8 value) {
    switch (port) {
    case EGA_PORT_SEQ_INDEX:
        ega.seq_index = value;
        break;
    case EGA_PORT_SEQ_DATA:
        if (ega.seq_index == EGA_SEQ_MAP_MASK) {
            ega.map_mask = value & 0x0F;
            derive_write_planes();
        }
        break;  // other sequencer registers are not modelled
    case EGA_PORT_GC_INDEX:
        ega.gc_index = value;
        break;
    case EGA_PORT_GC_DATA:
        switch (ega.gc_index) {
        case EGA_GC_SET_RESET:
            ega.set_reset = value & 0x0F;
            derive_write_source();
            break;
        case EGA_GC_ENABLE_SET_RESET:
            ega.enable_set_reset = value & 0x0F;
            derive_write_source();
            break;
        case EGA_GC_COLOR_COMPARE: ega.color_compare = value & 0x0F; break;
        case EGA_GC_DATA_ROTATE: ega.data_rotate = value & 0x1F; break;
        case EGA_GC_READ_MAP: ega.read_map = value & 0x03; break;
        case EGA_GC_MODE:
            ega.gc_mode = value;
            derive_write_source();
            break;
        case EGA_GC_COLOR_DONT_CARE: ega.color_dont_care = value & 0x0F; break;
        case EGA_GC_BIT_MASK:
            ega.bit_mask = value;
            derive_write_bits();
            break;
        default: break;  // register 6 (miscellaneous) and the rest: ignored
        }
        break;
    default:
        break;  // not an adapter register port: ignored
    }
}

void ega_out_word(u16 port, u16 word) {
    ega_out_byte(port, static_cast<u8>(word & 0xFF));
    ega_out_byte(static_cast<u16>(port + 1), static_cast<u8>(word >> 8));
}

int ega_in_byte(u16 port) {
    if (port == EGA_PORT_SEQ_INDEX) return ega.seq_index;
    if (port == EGA_PORT_GC_INDEX) return ega.gc_index;
    return -1;
}

// --- CPU access to video memory ---------------------------------------------

u8 ega_read(u16 offset) {
    ega.latches = ega.memory[offset].load(relaxed);
    if (!(ega.gc_mode & GC_MODE_READ_COMPARE)) return plane_byte(ega.latches, ega.read_map);

    // Colour compare: a result bit is 1 where every plane that takes part
    // matches its bit of the compare colour.
    const u32 differs = (ega.latches ^ SPREAD[ega.color_compare]) & SPREAD[ega.color_dont_care];
    return static_cast<u8>(~(differs | differs >> 8 | differs >> 16 | differs >> 24));
}

void ega_write(u16 offset, u8 value) {
    const u8 write_mode = ega.gc_mode & GC_MODE_WRITE_MASK;
    const u32 latches = ega.latches;
    u32 out;
    if (write_mode == 1) {
        out = latches;
    } else {
        u32 source;
        if (write_mode == 2) {
            source = SPREAD[value & 0x0F];
        } else {
            const int rotate = ega.data_rotate & 7;
            const u8 rotated = static_cast<u8>((value >> rotate) | (value << ((8 - rotate) & 7)));
            source = (rotated * EVERY_PLANE & ega.source_keep) | ega.source_fixed;
        }
        u32 combined;
        switch ((ega.data_rotate >> 3) & 3) {
        case FN_AND: combined = source & latches; break;
        case FN_OR: combined = source | latches; break;
        case FN_XOR: combined = source ^ latches; break;
        default: combined = source; break;
        }
        out = (combined & ega.write_bits) | (latches & ~ega.write_bits);
    }

    // Only the planes of the map mask take the result. Only a write that
    // changes a byte stores and marks the picture changed: a wait that
    // redraws the same cell over and over costs the present nothing. The
    // game thread is the only writer, so the load and the store stand for
    // an exchange.
    const u32 old = ega.memory[offset].load(relaxed);
    const u32 next = (old & ~ega.write_planes) | (out & ega.write_planes);
    if (next == old) return;
    ega.memory[offset].store(next, relaxed);
    mark_block(offset);
}

// --- Palette, border, display start ------------------------------------------

void ega_set_palette_register(u8 index, u8 value) {
    if (index < 16 && ega.palette[index].exchange(value & 0x3F, relaxed) != (value & 0x3F)) mark_changed();
}

void ega_set_border_color(u8 value) { ega.border = value & 0x3F; }

void ega_select_active_page(int page) {
    ega.display_start.store(static_cast<u16>(page << 13), relaxed);
    mark_changed();
}

u8 ega_palette_rgb(u8 color, u8 rgb[3]) {
    const bool blue = color & 0x01, green = color & 0x02, red = color & 0x04;
    const u8 bright = (color & 0x10) ? 0x55 : 0x00;
    rgb[0] = static_cast<u8>((red ? 0xAA : 0) + bright);
    rgb[1] = static_cast<u8>((green ? 0xAA : 0) + bright);
    rgb[2] = static_cast<u8>((blue ? 0xAA : 0) + bright);
    // The card's one irregular colour: dark yellow shows as brown.
    if (red && green && !blue && !bright) rgb[1] = 0x55;
    return rgb[2];
}

bool ega_take_changed() { return ega.changed.exchange(false, std::memory_order_acquire); }

void ega_take_changed_blocks(u64 blocks[EGA_BLOCK_WORDS]) {
    for (int w = 0; w < EGA_BLOCK_WORDS; ++w) {
        u64 word = 0;
        for (int b = 0; b < 64; ++b) {
            const int block = w * 64 + b;
            const u32 count = ega.block_stores[block].load(std::memory_order_acquire);
            if (count == block_stores_taken[block]) continue;
            block_stores_taken[block] = count;
            word |= u64{1} << b;
        }
        blocks[w] = word;
    }
}

void video_render_rgb(u8* out) {
    u8 rgb[16][3];
    for (int i = 0; i < 16; ++i) ega_palette_rgb(ega.palette[i].load(relaxed), rgb[i]);

    const u16 start = ega.display_start.load(relaxed);
    for (int k = 0; k < EGA_WIDTH / 8 * EGA_HEIGHT; ++k) {
        const u16 address = static_cast<u16>(start + k);
        const u32 word = ega.memory[address].load(relaxed);
        const unsigned p0 = plane_byte(word, 0), p1 = plane_byte(word, 1);
        const unsigned p2 = plane_byte(word, 2), p3 = plane_byte(word, 3);
        for (int bit = 7; bit >= 0; --bit) {
            const unsigned index = ((p0 >> bit) & 1) | (((p1 >> bit) & 1) << 1) |
                                   (((p2 >> bit) & 1) << 2) | (((p3 >> bit) & 1) << 3);
            *out++ = rgb[index][0];
            *out++ = rgb[index][1];
            *out++ = rgb[index][2];
        }
    }
}

// --- Inspection ---------------------------------------------------------------

ega_registers ega_get_registers() {
    ega_registers r{};
    r.seq_index = ega.seq_index;
    r.map_mask = ega.map_mask;
    r.gc_index = ega.gc_index;
    r.set_reset = ega.set_reset;
    r.enable_set_reset = ega.enable_set_reset;
    r.color_compare = ega.color_compare;
    r.data_rotate = ega.data_rotate;
    r.read_map = ega.read_map;
    r.gc_mode = ega.gc_mode;
    r.color_dont_care = ega.color_dont_care;
    r.bit_mask = ega.bit_mask;
    for (int p = 0; p < 4; ++p) r.latch[p] = plane_byte(ega.latches, p);
    r.display_start = ega.display_start.load(relaxed);
    r.border = ega.border;
    return r;
}

u16 ega_get_display_start() { return ega.display_start.load(relaxed); }

u8 ega_get_palette_register(int index) {
    return (index >= 0 && index < 16) ? ega.palette[index].load(relaxed) : 0;
}

u8 ega_peek_plane(int plane, u16 offset) { return plane_byte(ega.memory[offset].load(relaxed), plane & 3); }

void ega_poke_plane(int plane, u16 offset, u8 value) {
    const int shift = 8 * (plane & 3);
    const u32 old = ega.memory[offset].load(relaxed);
    ega.memory[offset].store((old & ~(u32{0xFF} << shift)) | u32{value} << shift, relaxed);
    mark_block(offset);
}

void ega_set_display_start(u16 offset) {
    ega.display_start.store(offset, relaxed);
    mark_changed();
}

// --- Reset and mode set -----------------------------------------------------

void ega_reset_registers() {
    ega.seq_index = 0;
    ega.map_mask = 0x0F;
    ega.gc_index = 0;
    ega.set_reset = 0;
    ega.enable_set_reset = 0;
    ega.color_compare = 0;
    ega.data_rotate = 0;
    ega.read_map = 0;
    ega.gc_mode = 0;
    ega.color_dont_care = 0;
    ega.bit_mask = 0xFF;
    ega.latches = 0;
    derive_write_path();
}

void ega_set_video_mode(int mode) {
    ega_reset_registers();
    ega.display_start.store(0, relaxed);
    mark_changed();
    load_default_palette();
    if ((mode & 0xFF) == 0x0D) clear_planes();
}

void ega_init() {
    clear_planes();
    ega_reset_registers();
    ega.display_start.store(0, relaxed);
    ega.border = 0;
    load_default_palette();
}

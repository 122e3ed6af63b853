// Page-flip hashes: one line per flip, written on the game thread at the
// flip, so the line shows the page the flip made visible before anything
// is drawn over it.
#include "platform/host/frame_hash.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>

#include "platform/pc/ega.h"
#include "platform/pc/ports.h"

namespace {

constexpr u64 FNV_PRIME = 0x100000001B3ULL;
constexpr int PAGE_BYTES = EGA_BYTES_PER_ROW * EGA_HEIGHT;  // 8000 per plane
constexpr int PALETTE_REGISTERS = 16;

std::FILE* hash_file = nullptr;
bool clock_on = false;
std::atomic<u32> clock_ms{0};  // set by the host loop, read at the flip
std::atomic<u64> last_hash{0};  // the last line's, with the clock on
std::atomic<bool> any_line{false};

// Both kinds of clocked line end here, so a flip and a present each update the hash that the next
// present compares with.
void write_clocked(u64 hash, const char* tail) {
    std::fprintf(hash_file, "%016" PRIx64 " %" PRIu32 " %" PRIu32 " %" PRIu32 "%s\n", hash,
                 clock_ms.load(std::memory_order_relaxed), adlib_write_count(), speaker_write_count(), tail);
    std::fflush(hash_file);
    last_hash.store(hash, std::memory_order_relaxed);
    any_line.store(true, std::memory_order_relaxed);
}

}  // namespace

u64 frame_hash_bytes(u64 hash, const u8* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        // FNV-1a needs the XOR before the multiply; the product wraps modulo 2^64. With size 0 the
        // hash comes back unchanged.
        hash ^= data[i];
        hash *= FNV_PRIME;
    }
    return hash;
}

u64 frame_hash_displayed_page() {
    // Read once, so that all four planes are hashed from the same start.
    const u16 start = ega_get_registers().display_start;
    u64 hash = FRAME_HASH_BASIS;
    u8 row[EGA_BYTES_PER_ROW];
    for (int plane = 0; plane < 4; ++plane) {
        for (int at = 0; at < PAGE_BYTES; at += EGA_BYTES_PER_ROW) {
            // With start 0xFF00 and at + i = 0x100 the sum 0x10000 becomes offset 0.
            for (int i = 0; i < EGA_BYTES_PER_ROW; ++i)
                row[i] = ega_peek_plane(plane, static_cast<u16>(start + at + i));  // offsets wrap at 64 KB
            // Chaining row by row gives the same value as one pass over the plane's 8000 bytes.
            hash = frame_hash_bytes(hash, row, sizeof row);
        }
    }
    u8 palette[PALETTE_REGISTERS];
    for (int i = 0; i < PALETTE_REGISTERS; ++i) palette[i] = ega_get_palette_register(i);
    return frame_hash_bytes(hash, palette, sizeof palette);
}

void frame_hash_open(const char* path, bool with_clock) {
    // Closing first leaves hash_file null, so the early return below really turns the hashes off.
    frame_hash_close();
    clock_on = with_clock;
    // Makes the first present write its line even if its hash equals one left from an earlier
    // file.
    any_line.store(false, std::memory_order_relaxed);
    if (path == nullptr || *path == '\0') return;
    hash_file = std::fopen(path, "w");
    if (hash_file == nullptr) std::fprintf(stderr, "velto: cannot create the frame-hash file %s\n", path);
}

void frame_hash_close() {
    if (hash_file != nullptr) std::fclose(hash_file);
    hash_file = nullptr;
}

void frame_hash_presented() {
    if (hash_file == nullptr || !clock_on) return;
    const u64 hash = frame_hash_displayed_page();
    // A present right after a flip of an unchanged page adds nothing, because the flip stored the
    // same hash.
    if (any_line.load(std::memory_order_relaxed) && hash == last_hash.load(std::memory_order_relaxed)) return;
    write_clocked(hash, " shown");
}

void frame_hash_set_clock(u32 ms) { clock_ms.store(ms, std::memory_order_relaxed); }

void frame_hash_page_flipped() {
    if (hash_file == nullptr) return;
    // No comparison here: two flips showing identical pages give two lines.
    const u64 hash = frame_hash_displayed_page();
    if (clock_on) {
        write_clocked(hash, "");
        return;
    }
    std::fprintf(hash_file, "%016" PRIx64 "\n", hash);
    std::fflush(hash_file);
}

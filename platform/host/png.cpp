// PNG writer. The image data is stored, not compressed: screenshots are rare
// and a stored stream needs no compression library (about 3 bytes a pixel).
#include "platform/host/png.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr u8 SIGNATURE[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::size_t MAX_STORED_BLOCK = 65535;
constexpr u32 ADLER_MODULUS = 65521;
constexpr u8 ZLIB_CMF = 0x78;  // deflate, 32 KB window
constexpr u8 ZLIB_FLG = 0x01;  // fastest level, no dictionary; 0x7801 % 31 == 0

u32 table[256];
bool built = false;

void build_table() {
    for (u32 n = 0; n < 256; ++n) {
        u32 c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    built = true;
}

// Running CRC without the initial value and final complement applied.
u32 crc_update(u32 crc, const u8* data, std::size_t size) {
    if (!built) build_table();
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

void put_be32(u8* out, u32 v) {
    out[0] = static_cast<u8>(v >> 24);
    out[1] = static_cast<u8>(v >> 16);
    out[2] = static_cast<u8>(v >> 8);
    out[3] = static_cast<u8>(v);
}

// One chunk: length, type, data, CRC over type and data.
void write_chunk(std::FILE* file, const char type[4], const u8* data, u32 size) {
    u8 header[8];
    put_be32(header, size);
    std::memcpy(header + 4, type, 4);
    std::fwrite(header, 1, 8, file);
    if (size > 0) std::fwrite(data, 1, size, file);
    u32 crc = crc_update(0xFFFFFFFFu, header + 4, 4);
    crc = crc_update(crc, data, size) ^ 0xFFFFFFFFu;
    u8 trailer[4];
    put_be32(trailer, crc);
    std::fwrite(trailer, 1, 4, file);
}

// zlib stream of stored blocks into `out` (sized by the caller); returns its length.
std::size_t zlib_store(const u8* raw, std::size_t size, u8* out) {
    std::size_t n = 0;
    out[n++] = ZLIB_CMF;
    out[n++] = ZLIB_FLG;
    for (std::size_t done = 0; done < size;) {
        const std::size_t len = size - done < MAX_STORED_BLOCK ? size - done : MAX_STORED_BLOCK;
        const bool last = done + len == size;
        out[n++] = last ? 0x01 : 0x00;  // BFINAL, block type 00 (stored)
        out[n++] = static_cast<u8>(len);
        out[n++] = static_cast<u8>(len >> 8);
        out[n++] = static_cast<u8>(~len);
        out[n++] = static_cast<u8>(~len >> 8);
        std::memcpy(out + n, raw + done, len);
        n += len;
        done += len;
    }
    put_be32(out + n, png_adler32(raw, size));
    return n + 4;
}

}  // namespace

u32 png_crc32(const u8* data, std::size_t size) {
    return crc_update(0xFFFFFFFFu, data, size) ^ 0xFFFFFFFFu;
}

u32 png_adler32(const u8* data, std::size_t size) {
    u32 s1 = 1, s2 = 0;
    for (std::size_t i = 0; i < size; ++i) {
        s1 = (s1 + data[i]) % ADLER_MODULUS;
        s2 = (s2 + s1) % ADLER_MODULUS;
    }
    return (s2 << 16) | s1;
}

bool png_write_rgb(const char* path, const u8* rgb, int width, int height) {
    if (width < 0 || height < 0) return false;
    const std::size_t row = 3 * static_cast<std::size_t>(width) + 1;
    const std::size_t size = static_cast<std::size_t>(height) * row;
    const std::size_t blocks = (size + MAX_STORED_BLOCK - 1) / MAX_STORED_BLOCK;
    const std::size_t stream_size = size + blocks * 5 + 6;
    // The IDAT length is a 32-bit field.
    if (stream_size > 0x7FFFFFFFu) return false;

    u8* raw = static_cast<u8*>(std::malloc(size ? size : 1));
    if (!raw) return false;
    for (int y = 0; y < height; ++y) {
        u8* line = raw + static_cast<std::size_t>(y) * row;
        line[0] = 0;  // filter: none
        if (row > 1) std::memcpy(line + 1, rgb + static_cast<std::size_t>(y) * (row - 1), row - 1);
    }
    u8* stream = static_cast<u8*>(std::malloc(stream_size));
    if (!stream) {
        std::free(raw);
        return false;
    }
    const std::size_t stream_len = zlib_store(raw, size, stream);

    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        std::free(stream);
        std::free(raw);
        return false;
    }
    std::fwrite(SIGNATURE, 1, sizeof SIGNATURE, file);
    u8 ihdr[13];
    put_be32(ihdr, static_cast<u32>(width));
    put_be32(ihdr + 4, static_cast<u32>(height));
    ihdr[8] = 8;   // bit depth
    ihdr[9] = 2;   // colour type RGB
    ihdr[10] = 0;  // compression
    ihdr[11] = 0;  // filter method
    ihdr[12] = 0;  // no interlace
    write_chunk(file, "IHDR", ihdr, sizeof ihdr);
    write_chunk(file, "IDAT", stream, static_cast<u32>(stream_len));
    write_chunk(file, "IEND", nullptr, 0);

    const bool failed = std::ferror(file) != 0;
    const bool closed = std::fclose(file) == 0;
    std::free(stream);
    std::free(raw);
    return !failed && closed;
}

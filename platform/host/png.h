// Minimal PNG writer: 8-bit RGB, no filter, the image data in a zlib stream
// of stored (uncompressed) deflate blocks. No compression library is used.
#pragma once

#include <cstddef>

#include "platform/pc/types.h"

// Writes `rgb` (width x height pixels, 3 bytes each, rows top first, no
// padding) as a PNG file. False on a bad size, an allocation failure, a file
// that cannot be created or a write error (no message: the caller decides);
// a file that failed while being written may be left behind. Main thread
// (the CRC table is filled on first use without a lock).
bool png_write_rgb(const char* path, const u8* rgb, int width, int height);

// The checksums the file uses, for tests: CRC-32 (reflected 0xEDB88320)
// and Adler-32 over `size` bytes.
u32 png_crc32(const u8* data, std::size_t size);
u32 png_adler32(const u8* data, std::size_t size);

// Page-flip hashes for determinism checks: with a file named, every page
// flip appends one line, the 64-bit FNV-1a hash of the page just shown (the
// four planes of the displayed page, then the 16 palette registers) as 16
// lower-case hex digits.
#pragma once

#include <cstddef>

#include "platform/pc/types.h"

// Host start-up, before the game thread starts. nullptr or "" keeps the
// hashes off; a file that cannot be created is reported on standard error
// and the hashes stay off. The file is truncated.
void frame_hash_open(const char* path);

// Closes the file; the hashes are off again. Host end and tests.
void frame_hash_close();

// Game thread, from the page-flip notice: appends the displayed page's hash
// and flushes the line (the process ends through _exit). Does nothing while
// the hashes are off.
void frame_hash_page_flipped();

// 64-bit FNV-1a over size bytes, continuing from hash (start from
// FRAME_HASH_BASIS).
inline constexpr u64 FRAME_HASH_BASIS = 0xCBF29CE484222325ULL;
u64 frame_hash_bytes(u64 hash, const u8* data, std::size_t size);

// The hash of the displayed page and the palette as they are now. Game
// thread (it reads the display start and the planes the game draws).
u64 frame_hash_displayed_page();

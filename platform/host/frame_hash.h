// Page-flip hashes for determinism checks: with a file named, every page
// flip appends one line, the 64-bit FNV-1a hash of the page just shown (the
// four planes of the displayed page, then the 16 palette registers) as 16
// lower-case hex digits. With the clock on, each line goes on with the host
// loop's clock in ms (the time scripts and screenshots count in), the
// number of OPL register writes so far and that of the speaker's writes
// (speaker_write_count), separated by single spaces, so a difference can be
// placed in a script and the writes told apart by flip;
// and a present that finds the shown page changed since the last line (a
// screen drawn without a flip, a palette fade) writes such a line too, with
// " shown" at its end.
#pragma once

#include <cstddef>

#include "platform/pc/types.h"

// Host start-up, before the game thread starts. nullptr or "" keeps the
// hashes off; a file that cannot be created is reported on standard error
// and the hashes stay off. The file is truncated. with_clock adds the clock
// and the OPL and speaker write counts to every line.
void frame_hash_open(const char* path, bool with_clock = false);

// Host loop (main thread), at each present (in lockstep once the game has
// settled), and platform_exit once, on whichever thread ends the program:
// with the clock on, the "shown" line when the displayed page's hash
// differs from the last line's.
void frame_hash_presented();

// Host loop (main thread), each pass: the loop's clock in ms, for the lines
// written from here on.
void frame_hash_set_clock(u32 ms);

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

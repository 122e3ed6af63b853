// Replacing a file the game writes whole (the configuration file, the saved
// games) without ever losing the old one: the new contents go into
// "<path>.tmp" beside it, which is flushed, synced to disk and renamed over
// the old file; the folder is synced after the rename. Nothing here removes
// the old file, so a process that dies mid-write, a full disk or a rename
// that fails all leave it as it was. Game thread.
#pragma once

#include <cstdio>

// Calls writeContents on the temporary file (opened "wb"); it returns false
// when a write failed. True once the new file stands at `path`. Otherwise one
// "velto: " line on standard error, with the system's reason for the call
// that failed, and false, the old file untouched: a
// temporary file that could not be made or written completely is removed;
// when only the rename fails, the complete temporary file stays beside the
// old one. The path with ".tmp" must fit 1023 characters.
bool WriteFileReplacing(const char* path, bool (*writeContents)(std::FILE* fp));

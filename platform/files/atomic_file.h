// Replacing a file whole without ever losing the old one: the configuration,
// the saved games, the demo and the host's copies of the episode files. The
// new contents go into a temporary file of this writer's own beside the file
// ("<name>.tmp-" and six characters), which is written, flushed, synced to
// disk and closed, each step checked, and then renamed over the old file;
// the folder is synced after the rename. Nothing here removes the old file,
// so a process that dies mid-write, a full disk or a rename that fails all
// leave it as it was.
//
// The file replaced is the one a symbolic link at the path leads to (the
// link stays a link). An existing file keeps its permission bits; a new one
// gets those of a plain create (0666 less the umask).
//
// Several processes may write one file at once: each writes its own
// temporary file and holds a lock on it until its rename is done, so none
// renames or removes another's. A writer first removes the temporary files
// of its target whose lock is free (their writer died), so the leftovers of
// killed writers do not pile up. Any thread; the calls share no state but
// the name generator's counter.
#pragma once

#include <cstdio>
#include <functional>

// Paths the writer takes, the temporary name included, hold 1023 characters.
inline constexpr int ATOMIC_FILE_PATH_SIZE = 1024;
// What the temporary name adds to the file's: ".tmp-" and six characters.
inline constexpr int ATOMIC_FILE_TEMPORARY_EXTRA = 11;

// Writes the whole new contents into the open temporary file; false when a
// write failed (errno then tells why, when the call that failed set it).
using FileContentsWriter = std::function<bool(std::FILE* fp)>;

// Replaces the file at `path` with what writeContents writes. True once the
// new file stands there. Otherwise false, the old file untouched: a
// temporary file that could not be made or written completely is removed;
// when only the rename fails, the complete temporary file stays beside the
// old one (until the next write of that file) and the line names it.
// Without `error`, a failure is one "velto: " line on standard error with
// the system's reason for the call that failed; with it, nothing is printed
// and *error is that reason's errno (EIO when the call gave none), for a
// caller that reports the failure in its own words.
bool WriteFileReplacing(const char* path, const FileContentsWriter& writeContents, int* error = nullptr);

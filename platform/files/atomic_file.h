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
// killed writers do not pile up; only names of exactly the writer's form go,
// and the mark ".velto-tmp~" is nothing a player types, so a file the player
// named "VELTO3.CFG.tmp-backup" stays. Where the file system gives no locks
// (flock fails, as on some network file systems), the writer goes on
// without one: its exclusive create keeps writers apart, and the sweep,
// which cannot lock either, removes nothing there. Any thread; the calls
// share no state but the name generator's counter.
#pragma once

#include <cstdio>
#include <functional>

// Paths the writer takes, the temporary name included, hold 1023 characters.
inline constexpr int ATOMIC_FILE_PATH_SIZE = 1024;
// What the temporary name adds to the file's: ".velto-tmp~" and six characters.
inline constexpr int ATOMIC_FILE_TEMPORARY_EXTRA = 17;

// Writes the whole new contents into the open temporary file; false when a
// write failed (errno then tells why, when the call that failed set it).
using FileContentsWriter = std::function<bool(std::FILE* fp)>;

// Replaces the file at `path` with what writeContents writes. True once the
// new file stands there. Otherwise false, the old file untouched: a
// temporary file that could not be made or written completely is removed;
// when only the rename fails, the complete temporary file stays beside the
// old one (until the next write of that file) and the line names it.
// Without `error`, a failure is one line on standard error naming the file
// by its bare name, the reason, what became of the old one and `path`:
//   velto: VELTO3.CFG was not saved (No space left on device); the old file is kept: saves/VELTO3.CFG
// ("there is no old file" when nothing stood there, "it is left as it was"
// for what is no regular file; a link adds "(a link to TARGET)", a failed
// create the folder it failed in, a failed rename "; the new contents are in
// TEMPORARY"). With `error`, nothing is printed and *error is the reason
// (an errno, EIO when the call gave none, or FILE_NOT_REGULAR), for a caller
// that reports the failure in its own words.
bool WriteFileReplacing(const char* path, const FileContentsWriter& writeContents, int* error = nullptr);

// Removes the dead temporary files of the file at `path` (the one its links
// lead to), as a write of it does first. For the files a run may not write
// at all, so that the leftovers of killed writers do not stay.
void RemoveDeadTemporaries(const char* path);

// Test seam: the lock call of the writer and of its sweep (flock). A test
// may point it at a stand-in that fails, while no write runs, and puts it
// back afterwards.
extern int (*atomicFileLock)(int fd, int operation);

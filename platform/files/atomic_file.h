// Replacing a file whole, keeping what a plain open for writing keeps: the
// configuration, the saved games, the demo and the host's copies of the
// episode files. The new contents always go first into a temporary file of
// this writer's own beside the file ("<name>.velto-tmp~" and six
// characters), which is written, flushed and synced, each step checked;
// only a complete temporary file ever reaches the old file, so a process
// that dies while it is written, a full disk or a write that fails leave
// the old file as it was.
//
// The file replaced is the one a symbolic link at the path leads to (the
// link stays a link). An existing file keeps its permission bits, its owner
// and group, its extended attributes (its ACL among them) and its other
// names (hard links); a new one gets what a plain create gives (0666 less
// the umask or the folder's default ACL, this process's owner, the folder's
// group rules). Where a plain open for writing would refuse the file
// (decided by that open itself, with this process's effective ids: a file
// its owner protected), the writer refuses it too; what is no regular file
// is never opened for writing nor replaced.
//
// Two roads lead from the temporary file to the file:
// - the rename road, taken when the temporary file can be given all the old
//   file has: its owner and group first (they are this process's anyway,
//   or root gives them away; a change of them clears set-id bits), its
//   extended attributes next, its mode last. The temporary file is renamed
//   over the old one and the folder synced. Never a half file: a reader, a
//   crash or a power loss sees the old file or the new one.
// - the in-place road, taken for a file of more than one name (a rename
//   would part it from its other names), for one whose owner and group
//   cannot be given (a player writing another owner's file, the only file
//   a sticky folder would refuse to rename over; the player's own file of a
//   group not theirs) and for one with an attribute that cannot be copied.
//   The old file's lock is asked for without waiting, for about a second;
//   held by another program all that while, the write fails, the old file
//   untouched. Then the complete temporary file is renamed
//   "<name>.velto-new~" and six characters, a name no sweep takes, and its
//   contents are copied into the old file through a descriptor opened
//   without O_CREAT, which is cut to size and synced; only then does the
//   kept file go. Owner, attributes and names stay, and a full disk still
//   keeps the old file whole (it shows while the temporary file is
//   written), but a crash or a failed write during the copy can leave it
//   cut: the kept file then holds the whole new contents, until the player
//   copies it over the file or removes it, and a failed copy's line names
//   it.
//
// Several processes may write one file at once: each writes its own
// temporary file and holds a lock on it until it is renamed or removed, so
// none renames or removes another's; copies in place hold a lock on the old
// file, so each leaves one writer's whole contents. A writer first removes
// the temporary files of its target whose lock is free (their writer died),
// so the leftovers of killed writers do not pile up; only names of exactly
// the writer's form for exactly that file go, and the mark ".velto-tmp~" is
// nothing a player types, so a file the player named "VELTO3.CFG.tmp-backup"
// stays. No lock is ever waited for. Where the file system gives no locks
// (flock fails, as on some network file systems), the writer goes on
// without one: its exclusive create keeps writers apart, and the sweep,
// which cannot lock either, removes nothing there. Any thread; the calls
// share no state but the name generator's counter.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <functional>

// Paths the writer takes, the temporary name included, hold 1023 characters.
inline constexpr int ATOMIC_FILE_PATH_SIZE = 1024;
// What the temporary name adds to the file's: ".velto-tmp~" and six
// characters (as long as what the kept name of a copy in place adds,
// ".velto-new~" and six).
inline constexpr int ATOMIC_FILE_TEMPORARY_EXTRA = 17;

// Writes the whole new contents into the open temporary file; false when a
// write failed (errno then tells why, when the call that failed set it).
using FileContentsWriter = std::function<bool(std::FILE* fp)>;

// Replaces the file at `path` with what writeContents writes. True once the
// new contents stand there. Otherwise false, the old file untouched (but for
// a copy in place that failed midway): a temporary file that could not be
// made or written completely is removed, as is the complete one when
// another program keeps the old file locked; when only the rename fails,
// the complete temporary file stays beside the old one (until the next
// write of that file), and when the copy fails, the kept file does (until
// the player acts); the line names either.
// Without `error`, a failure is one line on standard error naming the file
// by its bare name, the reason, what became of the old one and `path`:
//   velto: VELTO3.CFG was not saved (No space left on device); the old file is kept: saves/VELTO3.CFG
//   velto: VELTO3.SV5 was not saved (another program holds a lock on it); the old file is kept: VELTO3.SV5
// ("there is no old file" when nothing stood there, "it is left as it was"
// for what is no regular file, "the old file may be damaged" after a failed
// copy; a link adds "(a link to TARGET)", a failed create the folder it
// failed in, a failed rename or copy "; the new contents are in FILE").
// With `error`, nothing is printed and *error is the reason (an errno, EIO
// when the call gave none, FILE_NOT_REGULAR or FILE_LOCKED), for a caller
// that reports the failure in its own words.
bool WriteFileReplacing(const char* path, const FileContentsWriter& writeContents, int* error = nullptr);

// Removes the dead temporary files of the file at `path` (the one its links
// lead to), as a write of it does first; the kept new contents of a copy
// in place stay. For the files a run may not write at all, so that the
// leftovers of killed writers do not stay.
void RemoveDeadTemporaries(const char* path);

// Test seams: the lock call of the writer and of its sweep (flock, always
// asked with LOCK_NB), and the call that gives the temporary file the old
// file's owner and group (fchown; an id that stays is passed as -1). A test may point them at
// stand-ins, while no write runs, and puts them back afterwards.
extern int (*atomicFileLock)(int fd, int operation);
extern int (*atomicFileChown)(int fd, uid_t owner, gid_t group);

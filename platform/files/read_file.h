// Opening a file from outside for reading: the configuration, the saved
// games, the demo, the episode files, the input script. What stands at the
// name may be anything the player or the system put there; the open never
// waits on it (a named pipe without a writer, a terminal, a device) and only
// a regular file is handed out, so a reader sees either a file's bytes or a
// reason why there are none.
#pragma once

#include <sys/types.h>

#include <cstdio>

// The reason, beside the errno values, for something at the name that is no
// regular file (after links): a folder, a named pipe, a device, a socket.
inline constexpr int FILE_NOT_REGULAR = 0x10000;
// The reason for a file that another program kept locked while the writer
// would have copied into it in place.
inline constexpr int FILE_LOCKED = 0x10001;

// The words for a reason of this folder's calls: "not a regular file" for
// FILE_NOT_REGULAR, "another program holds a lock on it" for FILE_LOCKED,
// the system's text for an errno.
const char* FileErrorText(int error);

// Opens the regular file that `path` names (links followed) for reading in
// binary mode. Null when there is none, with errno the reason (ENOENT for
// nothing there, FILE_NOT_REGULAR for something else than a file). Any thread.
std::FILE* OpenRegularFile(const char* path);

// Opens `path` with the open flags `flags` (and `mode` for a file created),
// O_NOCTTY and O_CLOEXEC added, without waiting on what stands there: a
// named pipe without its other end fails at once (ENXIO for a writer). The
// descriptor comes back blocking, so its reads and writes wait as a plain
// open's would. -1 with errno when the open failed. For what the caller
// looks at itself (the log, the audio capture); any thread.
int OpenWithoutWaiting(const char* path, int flags, mode_t mode = 0);

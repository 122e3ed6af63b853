// Write to a temporary file of this writer's own, sync, then rename it over
// the old file or copy it into the old file in place.
#include "platform/files/atomic_file.h"

#include "platform/files/read_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int PATH_SIZE = ATOMIC_FILE_PATH_SIZE;
// Nothing a player would name a file by hand: the program's name and a
// tilde, which the sweep requires along with the exact length and alphabet
// of the random part after it.
constexpr char TEMPORARY_MARK[] = ".velto-tmp~";
constexpr int TEMPORARY_MARK_LENGTH = sizeof TEMPORARY_MARK - 1;
constexpr int RANDOM_LENGTH = ATOMIC_FILE_TEMPORARY_EXTRA - TEMPORARY_MARK_LENGTH;
// The name the complete new contents take before a copy in place begins,
// which no sweep takes: a copy cut short leaves them to the player.
constexpr char KEPT_MARK[] = ".velto-new~";
static_assert(sizeof KEPT_MARK == sizeof TEMPORARY_MARK, "the kept name is as long as the temporary one");
// How long a copy in place asks for the old file's lock, and how often.
constexpr long LOCK_WAIT_NS = 1000000000L;
constexpr long LOCK_RETRY_NS = 10000000L;
constexpr int MAX_LINK_HOPS = 40;  // as the system's own limit on a chain of links
constexpr int MAX_NAME_TRIES = 100;
constexpr char NAME_CHARACTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::atomic<std::uint64_t> nameCounter{0};

// What stands at a name, for the line of a failed write.
enum class Standing { REGULAR, OTHER, NOTHING, UNKNOWN };

Standing StandingAt(const char* path) {
    struct stat st;
    if (stat(path, &st) == 0) return S_ISREG(st.st_mode) ? Standing::REGULAR : Standing::OTHER;
    return errno == ENOENT ? Standing::NOTHING : Standing::UNKNOWN;
}

// The one line of a failed write: the file by its bare name, the reason,
// what became of the old file (`kept`, or else what stands at the target
// tells), the path as the caller gave it, and, where they differ from it,
// the file its link leads to, the folder a create failed in and the
// temporary file that holds the new contents.
void ReportFailure(const char* path, const char* target, const char* reason, const char* folder,
                   const char* temporary, const char* kept = nullptr) {
    const char* slash = std::strrchr(path, '/');
    const char* name = slash != nullptr && slash[1] != '\0' ? slash + 1 : path;
    if (kept == nullptr) {
        kept = "it is left as it was";
        switch (StandingAt(target != nullptr ? target : path)) {
            case Standing::REGULAR: kept = "the old file is kept"; break;
            case Standing::NOTHING: kept = "there is no old file"; break;
            case Standing::OTHER:
            case Standing::UNKNOWN: break;
        }
    }
    const bool linked = target != nullptr && std::strcmp(target, path) != 0;
    std::fprintf(stderr, "velto: %s was not saved (%s%s%s); %s: %s%s%s%s%s%s\n", name, reason,
                 folder != nullptr ? " in the folder " : "", folder != nullptr ? folder : "", kept, path,
                 linked ? " (a link to " : "", linked ? target : "", linked ? ")" : "",
                 temporary != nullptr ? "; the new contents are in " : "", temporary != nullptr ? temporary : "");
}

bool CopyPath(char (&out)[PATH_SIZE], const char* text) {
    const std::size_t length = std::strlen(text);
    if (length >= sizeof out) return false;
    std::memcpy(out, text, length + 1);
    return true;
}

// The file a chain of symbolic links at `path` leads to (the path itself
// when it is no link, also when nothing is there yet). 0 or the errno.
int FollowLinks(const char* path, char (&target)[PATH_SIZE]) {
    if (!CopyPath(target, path)) return ENAMETOOLONG;
    for (int hop = 0; hop < MAX_LINK_HOPS; hop++) {
        struct stat st;
        if (lstat(target, &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
        char link[PATH_SIZE];
        const ssize_t n = readlink(target, link, sizeof link - 1);
        if (n < 0) return errno;
        if (n >= static_cast<ssize_t>(sizeof link) - 1) return ENAMETOOLONG;
        link[n] = '\0';
        // A relative link counts from the folder holding it.
        const char* slash = std::strrchr(target, '/');
        if (link[0] == '/' || slash == nullptr) {
            std::memcpy(target, link, static_cast<std::size_t>(n) + 1);
        } else {
            const std::size_t folder = static_cast<std::size_t>(slash - target) + 1;
            if (folder + static_cast<std::size_t>(n) >= sizeof target) return ENAMETOOLONG;
            std::memcpy(target + folder, link, static_cast<std::size_t>(n) + 1);
        }
    }
    return ELOOP;
}

// The folder part of `path` ("." for a bare name) and where its last
// component begins.
const char* SplitFolder(const char* path, char (&folder)[PATH_SIZE]) {
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        std::strcpy(folder, ".");
        return path;
    }
    const std::size_t length = slash == path ? 1 : static_cast<std::size_t>(slash - path);
    std::memcpy(folder, path, length);
    folder[length] = '\0';
    return slash + 1;
}

bool IsTemporaryOf(const char* entry, const char* name) {
    const std::size_t length = std::strlen(name);
    if (std::strncmp(entry, name, length) != 0) return false;
    if (std::strncmp(entry + length, TEMPORARY_MARK, TEMPORARY_MARK_LENGTH) != 0) return false;
    const char* random = entry + length + TEMPORARY_MARK_LENGTH;
    if (std::strlen(random) != RANDOM_LENGTH) return false;
    for (const char* c = random; *c != '\0'; c++) {
        if (std::strchr(NAME_CHARACTERS, *c) == nullptr) return false;
    }
    return true;
}

// Removes the temporary files of `name` in `folder` that no writer holds:
// a living writer keeps its file locked from before its first byte until
// its rename. The name must still be the file that was locked: a file that
// was renamed meanwhile is another writer's finished work.
void RemoveLeftovers(const char* folder, const char* name) {
    DIR* dir = opendir(folder);
    if (dir == nullptr) return;
    while (const dirent* entry = readdir(dir)) {
        if (!IsTemporaryOf(entry->d_name, name)) continue;
        char leftover[PATH_SIZE];
        const int n = std::snprintf(leftover, sizeof leftover, "%s/%s", folder, entry->d_name);
        if (n < 0 || n >= static_cast<int>(sizeof leftover)) continue;
        // Only a regular file is opened (never a device or a pipe of that
        // name), for reading and writing so that an exclusive lock is to be
        // had on NFS too, or for reading where this process may not write
        // it (a leftover of a run as root in the player's folder), which a
        // local lock allows; what cannot be opened or locked stays.
        struct stat named, held;
        if (lstat(leftover, &named) != 0 || !S_ISREG(named.st_mode)) continue;
        constexpr int FLAGS = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        int fd = open(leftover, O_RDWR | FLAGS);
        if (fd < 0 && (errno == EACCES || errno == EPERM)) fd = open(leftover, O_RDONLY | FLAGS);
        if (fd < 0) continue;
        if (atomicFileLock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            lstat(leftover, &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            unlink(leftover);
        }
        close(fd);
    }
    closedir(dir);
}

std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

void FillRandomName(char* out) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t bits = Mix(static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
                             (static_cast<std::uint64_t>(getpid()) << 40) ^ Mix(nameCounter.fetch_add(1)));
    constexpr std::uint64_t choices = sizeof NAME_CHARACTERS - 1;
    for (int i = 0; i < RANDOM_LENGTH; i++, bits /= choices) out[i] = NAME_CHARACTERS[bits % choices];
    out[RANDOM_LENGTH] = '\0';
}

// Makes and locks a new temporary file `temporary` beside `target`, with
// the permission bits of a plain create. The descriptor, or -1 with errno.
int CreateTemporary(const char* target, char (&temporary)[PATH_SIZE]) {
    const std::size_t length = std::strlen(target);
    std::memcpy(temporary, target, length);
    std::memcpy(temporary + length, TEMPORARY_MARK, TEMPORARY_MARK_LENGTH);
    char* random = temporary + length + TEMPORARY_MARK_LENGTH;
    bool locking = true;
    for (int attempt = 0; attempt < MAX_NAME_TRIES; attempt++) {
        FillRandomName(random);
        const int fd = open(temporary, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        if (!locking) return fd;
        if (atomicFileLock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) {
                // Held already, by another writer's sweep that is about to
                // remove it: another name is made.
                close(fd);
                continue;
            }
            // No lock to be had here (ENOLCK and the like): the file it was
            // asked for goes, and the next one is made without a lock. Its
            // exclusive create keeps writers apart, and a sweep on this file
            // system cannot lock it either, so it leaves it alone.
            unlink(temporary);
            close(fd);
            locking = false;
            continue;
        }
        // Another writer's clean-up may have taken the file between the
        // create and the lock: a file without a name is made again.
        struct stat st;
        if (fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        close(fd);
    }
    errno = EEXIST;
    return -1;
}

// Syncs the folder holding `path`, so the rename itself survives a power
// loss. Best effort: a folder that cannot be opened for reading (or a file
// system without folder sync) still has the new file in place.
void SyncFolderOf(const char* path) {
    char folder[PATH_SIZE];
    SplitFolder(path, folder);
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// What stands at `target`, looked at as a plain open for writing would: 0
// with *fd -1 for nothing there; 0 with *fd open for writing (without
// truncating it) and *st its status for a regular file this process may
// write, the open itself deciding with the effective ids; otherwise the
// reason that open would give, or FILE_NOT_REGULAR for anything else than a
// regular file, which stat only looks at (a named pipe or a device is never
// opened).
int OpenOldFile(const char* target, int* fd, struct stat* st) {
    *fd = -1;
    if (stat(target, st) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISREG(st->st_mode)) return FILE_NOT_REGULAR;
    const int opened = open(target, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0) return errno == ENOENT ? 0 : errno;
    // Whatever was put at the name since the look is looked at again.
    int failed = 0;
    if (fstat(opened, st) != 0) {
        failed = errno;
    } else if (!S_ISREG(st->st_mode)) {
        failed = FILE_NOT_REGULAR;
    }
    if (failed != 0) {
        close(opened);
        return failed;
    }
    *fd = opened;
    return 0;
}

// Copies the `size` bytes of the complete temporary file `from` over the old
// file `to` from its start, cuts it to that size and syncs it. 0 or the
// errno of the call that failed (EIO when it gave none).
int CopyOver(int from, int to, off_t size) {
    char buffer[16 * 1024];
    for (off_t at = 0; at < size;) {
        const std::size_t wanted = static_cast<std::size_t>(std::min<off_t>(size - at, sizeof buffer));
        const ssize_t got = pread(from, buffer, wanted, at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return got < 0 ? errno : EIO;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = pwrite(to, buffer + done, static_cast<std::size_t>(got - done), at + done);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return put < 0 ? errno : EIO;
            done += put;
        }
        at += got;
    }
    if (ftruncate(to, size) != 0 || fsync(to) != 0) return errno;
    return 0;
}

// Takes the old file's lock for a copy in place without ever waiting on its
// holder: a lock held is asked for again every 10 ms for about a second (a
// copy of this game holds it for a moment only). 0 when it is this
// writer's, also where the file system gives no locks (the copy then goes
// on without one, as the temporary files do); FILE_LOCKED while another
// program still holds it.
int LockOldFile(int fd) {
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        if (atomicFileLock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno != EWOULDBLOCK && errno != EINTR) return 0;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long waited = (now.tv_sec - start.tv_sec) * 1000000000LL + (now.tv_nsec - start.tv_nsec);
        if (waited >= LOCK_WAIT_NS) return FILE_LOCKED;
        const timespec pause{0, LOCK_RETRY_NS};
        nanosleep(&pause, nullptr);
    }
}

// Gives the complete temporary file `temporary` of `target` the name
// "<target>.velto-new~" and six characters, `kept`, before the copy in
// place begins: no sweep takes that name, so the new contents outlive a
// copy cut short by a failure or a kill. A link first (it never replaces
// what has the name), then the temporary name goes; where the file system
// gives no links, a rename to a name nothing has. 0 or the errno.
int KeepNewContents(const char* target, const char* temporary, char (&kept)[PATH_SIZE]) {
    const std::size_t length = std::strlen(target);
    std::memcpy(kept, target, length);
    std::memcpy(kept + length, KEPT_MARK, TEMPORARY_MARK_LENGTH);
    char* random = kept + length + TEMPORARY_MARK_LENGTH;
    for (int attempt = 0; attempt < MAX_NAME_TRIES; attempt++) {
        FillRandomName(random);
        if (link(temporary, kept) == 0) {
            unlink(temporary);
            return 0;
        }
        if (errno == EEXIST) continue;
        struct stat st;
        if (lstat(kept, &st) == 0) continue;
        if (errno != ENOENT) return errno;
        return std::rename(temporary, kept) == 0 ? 0 : errno;
    }
    return EEXIST;
}

// What `get` (flistxattr or fgetxattr, given a buffer and its size) gives,
// in `out`: asked for its size first, then for the bytes, and again should
// it have grown in between. False with errno when it failed.
template <typename Get>
bool ReadSized(const Get& get, std::vector<char>& out) {
    for (int attempt = 0; attempt < 3; attempt++) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0) return false;
        out.resize(static_cast<std::size_t>(size));
        const ssize_t got = size == 0 ? 0 : get(out.data(), out.size());
        if (got >= 0) {
            out.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;  // else it grew since: asked again
    }
    return false;
}

// The names of the extended attributes of `fd`, a NUL after each, in
// `out`; false when they cannot be listed. A file system without
// attributes lists none.
bool ListAttributes(int fd, std::vector<char>& out) {
    if (ReadSized([fd](char* list, std::size_t size) { return flistxattr(fd, list, size); }, out)) return true;
    out.clear();
    return errno == ENOTSUP;
}

// The value of the attribute `name` of `fd` in `out`; false when it has
// none or it cannot be read.
bool ReadAttribute(int fd, const char* name, std::vector<char>& out) {
    return ReadSized([fd, name](char* value, std::size_t size) { return fgetxattr(fd, name, value, size); }, out);
}

bool Lists(const std::vector<char>& names, const char* name) {
    for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        if (std::strcmp(names.data() + at, name) == 0) return true;
    }
    return false;
}

// Gives the temporary file `to` exactly the extended attributes of the old
// file `from`, in every namespace this process may list: its ACL
// (system.posix_acl_access), the player's own (user.*), a security label.
// What the temporary file has already with the same value stays (a label
// every new file of the folder gets); what the old file lacks goes (an ACL
// the folder's default gave it). False when one cannot be read, set or
// removed, for which the old file is written in place.
bool CopyAttributes(int from, int to) {
    std::vector<char> names, had, value, current;
    if (!ListAttributes(from, names) || !ListAttributes(to, had)) return false;
    for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        const char* name = names.data() + at;
        if (!ReadAttribute(from, name, value)) return false;
        if (ReadAttribute(to, name, current) && current == value) continue;
        if (fsetxattr(to, name, value.data(), value.size(), 0) != 0) return false;
    }
    for (std::size_t at = 0; at < had.size(); at += std::strlen(had.data() + at) + 1) {
        const char* name = had.data() + at;
        if (!Lists(names, name) && fremovexattr(to, name) != 0 && errno != ENODATA) return false;
    }
    return true;
}

// Gives the temporary file `fd` (of `made`) the owner and group of the old
// file `old`; false when they cannot be given (only root gives a file away,
// and a group only to one of the process's own).
bool GiveOwnerAndGroup(int fd, const struct stat& old, const struct stat& made) {
    const uid_t owner = old.st_uid != made.st_uid ? old.st_uid : static_cast<uid_t>(-1);
    const gid_t group = old.st_gid != made.st_gid ? old.st_gid : static_cast<gid_t>(-1);
    if (owner == static_cast<uid_t>(-1) && group == static_cast<gid_t>(-1)) return true;
    return atomicFileChown(fd, owner, group) == 0;
}

}  // namespace

int (*atomicFileLock)(int fd, int operation) = flock;
int (*atomicFileChown)(int fd, uid_t owner, gid_t group) = fchown;

void RemoveDeadTemporaries(const char* path) {
    char target[PATH_SIZE];
    if (path[0] == '\0' || FollowLinks(path, target) != 0) return;
    char folder[PATH_SIZE];
    const char* name = SplitFolder(target, folder);
    RemoveLeftovers(folder, name);
}

bool WriteFileReplacing(const char* path, const FileContentsWriter& writeContents, int* error) {
    const bool quiet = error != nullptr;
    int ignored = 0;
    if (error == nullptr) error = &ignored;

    char target[PATH_SIZE];
    if (path[0] == '\0') {
        if (!quiet) std::fprintf(stderr, "velto: a file without a name was not saved\n");
        *error = ENOENT;
        return false;
    }
    if (std::strlen(path) + ATOMIC_FILE_TEMPORARY_EXTRA >= PATH_SIZE) {
        *error = ENAMETOOLONG;
        if (!quiet) ReportFailure(path, nullptr, FileErrorText(*error), nullptr, nullptr);
        return false;
    }
    if (const int failed = FollowLinks(path, target); failed != 0 ||
        std::strlen(target) + ATOMIC_FILE_TEMPORARY_EXTRA >= PATH_SIZE) {
        *error = failed != 0 ? failed : ENAMETOOLONG;
        if (!quiet) ReportFailure(path, failed != 0 ? nullptr : target, FileErrorText(*error), nullptr, nullptr);
        return false;
    }
    // What a plain open for writing would refuse stays as it is. The old
    // file stays open for writing until the end, for the in-place road.
    struct stat old;
    int oldFd = -1;
    if (const int refused = OpenOldFile(target, &oldFd, &old); refused != 0) {
        *error = refused;
        if (!quiet) ReportFailure(path, target, FileErrorText(refused), nullptr, nullptr);
        return false;
    }

    char folder[PATH_SIZE];
    const char* name = SplitFolder(target, folder);
    RemoveLeftovers(folder, name);

    char temporary[PATH_SIZE];
    const int lockFd = CreateTemporary(target, temporary);
    if (lockFd < 0) {
        *error = errno;
        if (oldFd >= 0) close(oldFd);
        if (!quiet) ReportFailure(path, target, FileErrorText(*error), folder, nullptr);
        return false;
    }
    // The stream writes through a descriptor of its own, so that closing it
    // keeps the lock until the temporary file is renamed or removed.
    const int streamFd = dup(lockFd);
    std::FILE* fp = streamFd < 0 ? nullptr : fdopen(streamFd, "wb");
    if (fp == nullptr) {
        *error = errno;
        if (streamFd >= 0) close(streamFd);
    }
    // The first call that fails gives the reason (errno right after it).
    bool ok = fp != nullptr;
    bool inPlace = false;
    struct stat made {};
    if (ok) {
        errno = 0;
        ok = writeContents(fp);
        if (!ok) *error = errno;
        if (ok && std::fflush(fp) != 0) ok = false, *error = errno;
        if (ok && fstat(fileno(fp), &made) != 0) ok = false, *error = errno;
        if (ok && oldFd >= 0) {
            // The temporary file takes what the old one has, or else the old
            // file is written in place, which keeps it all: a file of more
            // than one name (a rename would part it from the others), one
            // whose owner and group cannot be given, one with an attribute
            // that cannot be copied. Owner and group first (a change of them
            // clears the set-id bits, and a security capability), the
            // attributes next, the mode last (an ACL set rewrites the group
            // bits; the mode set then gives the ACL's mask the old file's).
            inPlace = old.st_nlink > 1 || !GiveOwnerAndGroup(fileno(fp), old, made) ||
                      !CopyAttributes(oldFd, fileno(fp));
            if (!inPlace && fchmod(fileno(fp), old.st_mode & 07777) != 0) ok = false, *error = errno;
        }
        if (ok && fsync(fileno(fp)) != 0) ok = false, *error = errno;
        if (std::fclose(fp) != 0 && ok) ok = false, *error = errno;
    }
    if (!ok) {
        // Only the incomplete new file goes; the old one is never touched.
        unlink(temporary);
        close(lockFd);
        if (oldFd >= 0) close(oldFd);
        const bool cutShort = *error == 0;
        if (cutShort) *error = EIO;
        if (!quiet) {
            ReportFailure(path, target, cutShort ? "the write was cut short" : FileErrorText(*error), nullptr,
                          nullptr);
        }
        return false;
    }

    if (inPlace) {
        // One copy at a time into the file: writers of different lengths
        // would otherwise leave one's bytes after the other's end. A lock
        // another program keeps, or new contents that cannot be given their
        // kept name, fail the write before the old file is touched.
        char kept[PATH_SIZE];
        int failed = LockOldFile(oldFd);
        if (failed == 0) failed = KeepNewContents(target, temporary, kept);
        if (failed != 0) {
            *error = failed;
            unlink(temporary);
            close(lockFd);
            close(oldFd);
            if (!quiet) ReportFailure(path, target, FileErrorText(failed), nullptr, nullptr);
            return false;
        }
        failed = CopyOver(lockFd, oldFd, made.st_size);
        close(oldFd);
        close(lockFd);
        if (failed != 0) {
            *error = failed;
            if (!quiet) ReportFailure(path, target, FileErrorText(failed), nullptr, kept, "the old file may be damaged");
            return false;
        }
        unlink(kept);
        *error = 0;
        return true;
    }

    // rename replaces the old file in one step. A naive fallback would remove
    // the old file and retry, losing both when the retry fails too: here the
    // old file stays and the new contents wait in the temporary file.
    if (oldFd >= 0) close(oldFd);
    if (std::rename(temporary, target) != 0) {
        *error = errno;
        close(lockFd);
        if (!quiet) ReportFailure(path, target, FileErrorText(*error), nullptr, temporary);
        return false;
    }
    close(lockFd);
    SyncFolderOf(target);
    *error = 0;
    return true;
}

// Data and write folders: finds a folder holding the program's own group files
// in which the program may also write, or prepares the per-user preference
// folder by copying every episode found into it, and makes the result the
// working folder. Also resolves the paths the player gives against the start
// folder and prepares a save folder. Paths live in 1024-character buffers; a
// path that would not fit is skipped or refused, never cut short.

#include "platform/host/paths.h"

#include <SDL3/SDL.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <algorithm>
#include <string>

#include "platform/host/group.h"
#include "platform/files/atomic_file.h"
#include "platform/files/read_file.h"
#include "platform/pc/dos_compat.h"

namespace {

constexpr int kPathSize = PATHS_BUFFER_SIZE;
constexpr int kMaxCandidates = 5;
constexpr int kFirstEpisode = 1;
constexpr int kLastEpisode = 4;
constexpr const char* kResources = "/Contents/Resources";  // 19 characters
constexpr const char* kMacOS = "/Contents/MacOS";
constexpr const char* kGroupExtensions[2] = {"STN", "VOL"};
constexpr const char* kPrefOrganisation = "plovix";
constexpr const char* kPrefApplication = "Velto";
constexpr const char* kWriteProbe = ".velto-write-probe";
// The save folder's probe: as long as the longest name the game makes there,
// a 10-character file name with the writer's temporary ending (27
// characters), so that every folder the game can use can be probed and one
// whose paths or names cannot hold that name is refused.
constexpr const char* kSaveProbe = ".velto-save-probe.velto-tmp";
static_assert(std::char_traits<char>::length(kSaveProbe) == 10 + ATOMIC_FILE_TEMPORARY_EXTRA);

char data_dir[kPathSize] = ".";
char write_dir[kPathSize] = ".";
char program_dir[kPathSize] = ".";
// The first file of the own pair the last search found but could not open
// (empty when none) and the reason.
std::string unreadable_path;
int unreadable_error = 0;

// snprintf into a path buffer; false (and the buffer unusable) when it would not fit.
template <typename... Args>
bool format_path(char (&out)[kPathSize], const char* format, Args... args) {
    const int n = std::snprintf(out, kPathSize, format, args...);
    return n >= 0 && n < kPathSize;
}

// Removes trailing '/' and '\\'; the first character always stays.
void strip_trailing_separators(char* path) {
    std::size_t n = std::strlen(path);
    while (n > 1 && (path[n - 1] == '/' || path[n - 1] == '\\')) path[--n] = '\0';
}

// How many names a probe tries before it gives up on a folder full of them.
constexpr int kProbeAttempts = 100;
// The last characters of a probe's name that are varied when the name is
// taken, so that every try has the name's length.
constexpr std::size_t kProbeVaried = 4;

// True when a new file can be created in folder (and is removed again), so
// that nothing of the probe stays should the process die midway: where the
// file system has unnamed files, the probe is one (no name is ever made), and
// the folder's longest name must take probe_name's length; elsewhere the
// probe is created exclusively under probe_name or, when something of that
// name is there already (the player's file, folder or link, another copy's
// probe), under the same name with its last characters varied: nothing that
// was there is opened, cut or removed. When it cannot, errno holds the
// system's reason.
bool probe_writable(const char* folder, const char* probe_name) {
    char probe[kPathSize];
    if (!format_path(probe, "%s/%s", folder, probe_name)) {
        errno = ENAMETOOLONG;
        return false;
    }
#ifdef O_TMPFILE
    const int unnamed = open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        close(unnamed);
        // -1: no limit, or none that can be told.
        const long longest = pathconf(folder, _PC_NAME_MAX);
        if (longest >= 0 && static_cast<std::size_t>(longest) < std::strlen(probe_name)) {
            errno = ENAMETOOLONG;
            return false;
        }
        return true;
    }
    // Only a file system (or a kernel) without unnamed files is probed by name.
    if (errno != EOPNOTSUPP && errno != EISDIR) return false;
#endif
    const std::size_t end = std::strlen(probe);
    const std::size_t varied = std::min(std::strlen(probe_name), kProbeVaried);
    for (int attempt = 0; attempt < kProbeAttempts; ++attempt) {
        // Attempt k > 0 writes k in base 36 over the name's last characters.
        for (std::size_t i = 0, k = static_cast<std::size_t>(attempt); attempt > 0 && i < varied; ++i, k /= 36) {
            probe[end - 1 - i] = "0123456789abcdefghijklmnopqrstuvwxyz"[k % 36];
        }
        const int fd = open(probe, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            unlink(probe);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// The tests' replacement of both probes; null: the real ones.
bool (*writable_check)(const char* folder) = nullptr;

// 0 when a new file can be created in folder (by the tests' check when one
// is set, else by a probe under probe_name), otherwise the reason: the
// check's errno, EACCES when it left none.
int folder_refusal(const char* folder, const char* probe_name) {
    errno = 0;
    if (writable_check != nullptr ? writable_check(folder) : probe_writable(folder, probe_name)) return 0;
    return errno != 0 ? errno : EACCES;
}

// Where a copy failed, for the message should no folder take the pair: at
// the file read, at what stands at the target's name, or at the folder
// taking the new file (a full disk, a folder that takes no file).
enum class CopySide { source, target, folder };

struct CopyResult {
    bool failed = false;
    int error = 0;  // the reason, 0 when none is known
    CopySide side = CopySide::folder;
    std::string path;  // the file or folder to name
};

// Why what stands at a copy's target keeps the writer from replacing it:
// something that is no regular file, a file this process may not write, a
// link that leads nowhere or loops. 0 when nothing there is in the way.
int target_refusal(const char* target) {
    struct stat st;
    if (stat(target, &st) != 0) {
        const int error = errno;
        // Nothing at all at the name: the file is new.
        if (error == ENOENT && lstat(target, &st) != 0) return 0;
        return error;
    }
    if (!S_ISREG(st.st_mode)) return FILE_NOT_REGULAR;
    return access(target, W_OK) == 0 ? 0 : errno;
}

// Reads the regular file at source whole into bytes, its size checked
// against what it says (a source that reads shorter, as a kernel attribute
// file does, is no whole copy). Only a regular file is read: a pipe or a
// device at the name would stall the start or never end. 0 or the reason.
int load_source(const char* source, std::string& bytes) {
    std::FILE* in = OpenRegularFile(source);
    if (in == nullptr) return errno;
    int error = 0;
    struct stat st;
    if (fstat(fileno(in), &st) != 0) {
        error = errno;
    } else {
        char buffer[1 << 16];
        std::size_t n;
        errno = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, n);
        if (std::ferror(in)) {
            error = errno != 0 ? errno : EIO;
        } else if (bytes.size() != static_cast<std::size_t>(st.st_size)) {
            error = EIO;  // cut short without a reason from the system
        }
    }
    std::fclose(in);
    return error;
}

// Copies one group file by bare name from one folder to another: the
// source is read whole first, then written through the atomic writer, so a
// copy cut short never stands under the file's name (its episode is not
// present there and a later start copies it again). A source that fails is
// the line "velto: could not copy SOURCE (reason)"; a failure at the target
// is the writer's own line, which names the target. A path that does not
// fit fails without a line.
CopyResult copy_file(const char* from_folder, const char* to_folder, const char* file_name) {
    char source[kPathSize];
    char target[kPathSize];
    if (!format_path(source, "%s/%s", from_folder, file_name) ||
        !format_path(target, "%s/%s", to_folder, file_name)) {
        return {true, ENAMETOOLONG, CopySide::folder, to_folder};
    }
    std::string bytes;
    if (const int error = load_source(source, bytes); error != 0) {
        std::fprintf(stderr, "velto: could not copy %s (%s)\n", source, FileErrorText(error));
        return {true, error, CopySide::source, source};
    }
    int write_error = 0;
    const bool written = WriteFileReplacing(target, [&bytes, &write_error](std::FILE* out) {
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fflush(out) != 0) {
            write_error = errno;
            return false;
        }
        return true;
    });
    if (written) return {};
    if (const int refusal = target_refusal(target); refusal != 0) {
        return {true, refusal, CopySide::target, target};
    }
    return {true, write_error, CopySide::folder, to_folder};
}

// Copies the STN file and then the VOL file of an episode; stops at the first
// failure (a file already copied stays) and gives it.
CopyResult copy_episode(const char* from_folder, const char* to_folder, int episode) {
    for (const char* extension : kGroupExtensions) {
        char file_name[16];
        std::snprintf(file_name, sizeof file_name, "VELTO%d.%s", episode, extension);
        if (CopyResult result = copy_file(from_folder, to_folder, file_name); result.failed) return result;
    }
    return {};
}

void set_program_dir(const char* base) {
    if (base == nullptr || !format_path(program_dir, "%s", base)) {
        std::strcpy(program_dir, ".");
        return;
    }
    strip_trailing_separators(program_dir);
    // In an application bundle the program sits in Contents/MacOS, beside the
    // Contents/Resources folder the platform reports as the base.
    const std::size_t n = std::strlen(program_dir);
    const std::size_t tail = std::strlen(kResources);
    if (n >= tail + 1 && strcasecmp(program_dir + n - tail, kResources) == 0) {
        std::strcpy(program_dir + n - tail, kMacOS);
    }
}

// mkdir -p: every missing folder along the path, then the path itself must
// be a folder. 0 or the errno of the step that failed.
int make_folders(const char* folder) {
    char path[kPathSize];
    if (folder[0] == '\0') return ENOENT;
    if (!format_path(path, "%s", folder)) return ENAMETOOLONG;
    strip_trailing_separators(path);
    struct stat st;
    for (char* p = path + 1;; ++p) {
        if (*p != '/' && *p != '\0') continue;
        const char end = *p;
        *p = '\0';
        // An existing folder may answer EEXIST or, on a read-only file
        // system, another error: what is there counts, not the answer.
        // A name that is there but leads nowhere (a dangling link, a link
        // loop) has stat's reason, not mkdir's "File exists".
        if (mkdir(path, 0777) != 0) {
            const int error = errno;
            if (stat(path, &st) != 0) return error == EEXIST ? errno : error;
        }
        *p = end;
        if (end == '\0') break;
    }
    if (stat(path, &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// folder as the player knows it: "." by the start folder's name.
std::string shown_folder(const char* folder) {
    char start[kPathSize];
    if (std::strcmp(folder, ".") == 0 && getcwd(start, sizeof start) != nullptr) return start;
    return folder;
}

// Notes the first file of the pair in folder that stands there but cannot be
// opened for reading (a mode that stops this user, a link loop), when both
// names are there and nothing was noted before. A name that is not there, or
// that leads nowhere, is no such file: the pair is simply missing.
void note_unreadable_pair(const char* folder, const char* stn_name, const char* vol_name) {
    if (!unreadable_path.empty()) return;
    char paths[2][kPathSize];
    struct stat st;
    for (int i = 0; i < 2; ++i) {
        if (!format_path(paths[i], "%s/%s", folder, i == 0 ? stn_name : vol_name) || lstat(paths[i], &st) != 0) {
            return;
        }
    }
    for (int i = 0; i < 2; ++i) {
        std::FILE* fp = OpenRegularFile(paths[i]);
        if (fp != nullptr) {
            std::fclose(fp);
            continue;
        }
        if (errno == ENOENT || errno == FILE_NOT_REGULAR) continue;
        unreadable_error = errno;
        unreadable_path = shown_folder(folder) + "/" + (i == 0 ? stn_name : vol_name);
        return;
    }
}

// Makes data_dir the working folder; when it cannot, the reason goes to
// explain.
template <typename Explain>
bool enter_data_dir(Explain& explain) {
    if (_chdir(data_dir) == 0) return true;
    explain(std::string("The data folder cannot be entered (") + std::strerror(errno) + "): " + data_dir);
    return false;
}

}  // namespace

int paths_resolve(const char* value, char (&out)[PATHS_BUFFER_SIZE]) {
    if (value[0] == '\0' || value[0] == '/') {
        return format_path(out, "%s", value) ? 0 : ENAMETOOLONG;
    }
    char start[kPathSize];
    if (getcwd(start, sizeof start) == nullptr) return errno;
    // The root folder ends with its separator already.
    const char* separator = std::strcmp(start, "/") == 0 ? "" : "/";
    return format_path(out, "%s%s%s", start, separator, value) ? 0 : ENAMETOOLONG;
}

const char* paths_resolve_env(const char* name, char (&out)[PATHS_BUFFER_SIZE], int room) {
    const char* value = std::getenv(name);
    if (value == nullptr) return nullptr;
    int error = paths_resolve(value, out);
    // The names built from it must fit a path buffer too.
    if (error == 0 && std::strlen(out) + static_cast<std::size_t>(room) > static_cast<std::size_t>(kPathSize - 1)) {
        error = ENAMETOOLONG;
    }
    if (error != 0) {
        std::fprintf(stderr, "velto: the path in %s is not used (%s)\n", name, std::strerror(error));
        return nullptr;
    }
    return out;
}

int paths_prepare_folder(const char* folder) {
    if (const int error = make_folders(folder); error != 0) return error;
    return folder_refusal(folder, kSaveProbe);
}

bool paths_init(const char* own_stn, const char* own_vol, std::string* problem) {
    if (problem != nullptr) problem->clear();
    unreadable_path.clear();
    unreadable_error = 0;
    auto explain = [problem](std::string text) {
        if (problem != nullptr) *problem = std::move(text);
    };
    char candidates[kMaxCandidates][kPathSize];
    int count = 0;
    auto add = [&](const char* format, const char* a, const char* b) {
        if (format_path(candidates[count], format, a, b)) {
            strip_trailing_separators(candidates[count]);
            ++count;
        }
    };

    // A folder of VELTO_DATA_DIR must hold the names the search builds in it.
    const std::size_t longest_name =
        std::max({std::strlen(kWriteProbe), std::strlen(own_stn), std::strlen(own_vol)});
    char env_dir[kPathSize];
    if (paths_resolve_env("VELTO_DATA_DIR", env_dir, static_cast<int>(1 + longest_name)) != nullptr &&
        env_dir[0] != '\0') {
        add("%s%s", env_dir, "");
    }
    const char* base = SDL_GetBasePath();  // ends with a separator
    if (base != nullptr) {
        add("%s/%s", base, "../Resources");
        add("%s/%s", base, "episodes");
        add("%s%s", base, "");
    }
    add("%s%s", ".", "");
    set_program_dir(base);

    // A folder holding the program's own pair is used in place when the
    // program may write there; never inside an application bundle. Only that
    // pair counts: a folder of another episode alone would be taken here and
    // then lack the files the game opens. The first such folder and why it
    // was passed over are kept for the message should no folder take the pair.
    const char* found_in = nullptr;
    std::string found_reason;
    for (int i = 0; i < count; ++i) {
        const char* candidate = candidates[i];
        if (!group_pair_present(candidate, own_stn, own_vol)) {
            note_unreadable_pair(candidate, own_stn, own_vol);
            continue;
        }
        std::string reason;
        if (std::strstr(candidate, ".app/Contents/") != nullptr) {
            reason = "it is inside an application bundle";
        } else {
            const int refusal = folder_refusal(candidate, kWriteProbe);
            if (refusal == 0) {
                std::strcpy(data_dir, candidate);
                std::strcpy(write_dir, candidate);
                return enter_data_dir(explain);
            }
            reason = std::strerror(refusal);
        }
        if (found_in == nullptr) {
            found_in = candidate;
            found_reason = reason;
        }
    }
    // The message when the pair is there but no folder takes it.
    auto nowhere = [&](const char* pref_clause, const std::string& pref_reason, const char* pref_path) {
        std::string text = "The game's files cannot be written anywhere.\n\nThe folder of ";
        text += std::string(own_stn) + " and " + own_vol + " cannot be written (" + found_reason +
                "): " + shown_folder(found_in);
        text += std::string("\n\n") + pref_clause + " (" + pref_reason + ")";
        text += pref_path != nullptr ? std::string(": ") + pref_path : std::string(".");
        explain(std::move(text));
    };

    // Otherwise the per-user folder, with every episode found copied into it.
    // The XDG convention ignores a relative XDG_DATA_HOME, which SDL would
    // take as it stands (from the working folder): dropped first, SDL then
    // uses the default below the home folder.
    const char* data_home = SDL_getenv("XDG_DATA_HOME");
    if (data_home != nullptr && data_home[0] != '/') {
        SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), "XDG_DATA_HOME");
    }
    char* pref = SDL_GetPrefPath(kPrefOrganisation, kPrefApplication);
    if (pref == nullptr) {
        std::fprintf(stderr, "velto: no writable directory available (%s)\n", SDL_GetError());
        if (found_in != nullptr) nowhere("The per-user folder cannot be made", SDL_GetError(), nullptr);
        return false;
    }
    const bool pref_fits = format_path(data_dir, "%s", pref);
    if (!pref_fits) {
        if (found_in != nullptr) {
            nowhere("The per-user folder cannot take a copy", std::strerror(ENAMETOOLONG), pref);
        }
        SDL_free(pref);
        std::strcpy(data_dir, ".");
        return false;
    }
    SDL_free(pref);
    strip_trailing_separators(data_dir);
    std::strcpy(write_dir, data_dir);

    // Unless the own pair is there already, the folder is probed first: one
    // that cannot take a new file gets nothing copied and is said with its
    // own reason. Otherwise the message names the first failed copy's file.
    const int refusal = group_pair_present(data_dir, own_stn, own_vol) ? 0 : folder_refusal(data_dir, kWriteProbe);
    CopyResult first_failure;
    if (refusal != 0) first_failure = {true, refusal, CopySide::folder, data_dir};
    for (int i = 0; i < count && refusal == 0; ++i) {
        for (int n = kFirstEpisode; n <= kLastEpisode; ++n) {
            if (group_episode_present(data_dir, n) || !group_episode_present(candidates[i], n)) continue;
            CopyResult result = copy_episode(candidates[i], data_dir, n);
            if (!first_failure.failed) first_failure = std::move(result);
        }
    }

    if (!group_pair_present(data_dir, own_stn, own_vol)) {
        if (found_in != nullptr) {
            const char* reason = first_failure.error != 0 ? FileErrorText(first_failure.error) : "the copy failed";
            // The per-user folder is blamed only when it refused the file
            // itself; else the file that failed is named.
            const char* clause = "The per-user folder cannot take a copy";
            const char* shown = data_dir;
            if (first_failure.side != CopySide::folder) {
                clause = first_failure.side == CopySide::source
                             ? "A file to copy into the per-user folder cannot be read"
                             : "The per-user copy cannot replace what stands at its name";
                shown = first_failure.path.c_str();
            }
            nowhere(clause, reason, shown);
        }
        return false;
    }
    return enter_data_dir(explain);
}

void paths_set_writable_check(bool (*check)(const char* folder)) {
    writable_check = check;
}

const char* paths_data_dir() { return data_dir; }
const char* paths_write_dir() { return write_dir; }
const char* paths_program_dir() { return program_dir; }

const char* paths_unreadable_pair_file(int* error) {
    if (unreadable_path.empty()) return nullptr;
    *error = unreadable_error;
    return unreadable_path.c_str();
}

bool paths_import_episode(const char* file_path, int episode) {
    if (file_path == nullptr || episode < 1 || episode > 9) return false;
    // The later of the last '/' and the last '\\' ends the folder part.
    const char* separator = nullptr;
    for (const char* p = file_path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') separator = p;
    }
    if (separator == nullptr) return false;

    char folder[kPathSize];
    const std::size_t n = static_cast<std::size_t>(separator - file_path);
    if (n >= sizeof folder) return false;
    std::memcpy(folder, file_path, n);
    folder[n] = '\0';

    return !copy_episode(folder, data_dir, episode).failed && group_episode_present(data_dir, episode);
}

// Data and write folders: finds a folder holding an episode's group files in
// which the program may also write, or prepares the per-user preference folder
// by copying every episode found into it, and makes the result the working
// folder. Paths live in 1024-character buffers; a path that would not fit is
// skipped, never cut short.

#include "platform/host/paths.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <strings.h>

#include "platform/host/group.h"
#include "platform/pc/dos_compat.h"

namespace {

constexpr int kPathSize = 1024;
constexpr int kMaxCandidates = 5;
constexpr int kFirstEpisode = 1;
constexpr int kLastEpisode = 4;
constexpr const char* kResources = "/Contents/Resources";  // 19 characters
constexpr const char* kMacOS = "/Contents/MacOS";
constexpr const char* kGroupExtensions[2] = {"STN", "VOL"};
constexpr const char* kPrefOrganisation = "plovix";
constexpr const char* kPrefApplication = "Velto";
constexpr const char* kWriteProbe = ".velto-write-probe";

char data_dir[kPathSize] = ".";
char write_dir[kPathSize] = ".";
char program_dir[kPathSize] = ".";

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

int first_episode_in(const char* folder) {
    for (int n = kFirstEpisode; n <= kLastEpisode; ++n) {
        if (group_episode_present(folder, n)) return n;
    }
    return 0;
}

// True when a file can be created in folder (binary, through SDL's file layer).
bool folder_writable(const char* folder) {
    char probe[kPathSize];
    if (!format_path(probe, "%s/%s", folder, kWriteProbe)) return false;
    SDL_IOStream* io = SDL_IOFromFile(probe, "wb");
    if (io == nullptr) return false;
    SDL_CloseIO(io);
    SDL_RemovePath(probe);
    return true;
}

bool (*writable_check)(const char* folder) = folder_writable;

// Copies one group file by bare name from one folder to another.
bool copy_file(const char* from_folder, const char* to_folder, const char* file_name,
               bool* path_fits) {
    char source[kPathSize];
    char target[kPathSize];
    *path_fits = format_path(source, "%s/%s", from_folder, file_name) &&
                 format_path(target, "%s/%s", to_folder, file_name);
    if (!*path_fits) return false;
    std::size_t size = 0;
    void* bytes = SDL_LoadFile(source, &size);
    const bool copied = bytes != nullptr && SDL_SaveFile(target, bytes, size);
    SDL_free(bytes);
    if (!copied) std::fprintf(stderr, "velto: could not copy %s\n", source);
    return copied;
}

// Copies the STN file and then the VOL file of an episode; stops at the first
// failure (a file already copied stays).
bool copy_episode(const char* from_folder, const char* to_folder, int episode) {
    for (const char* extension : kGroupExtensions) {
        char file_name[16];
        std::snprintf(file_name, sizeof file_name, "VELTO%d.%s", episode, extension);
        bool path_fits = true;
        if (!copy_file(from_folder, to_folder, file_name, &path_fits)) return false;
    }
    return true;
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

}  // namespace

bool paths_init() {
    char candidates[kMaxCandidates][kPathSize];
    int count = 0;
    auto add = [&](const char* format, const char* a, const char* b) {
        if (format_path(candidates[count], format, a, b)) {
            strip_trailing_separators(candidates[count]);
            ++count;
        }
    };

    const char* env_dir = std::getenv("VELTO_DATA_DIR");
    if (env_dir != nullptr && env_dir[0] != '\0') add("%s%s", env_dir, "");
    const char* base = SDL_GetBasePath();  // ends with a separator
    if (base != nullptr) {
        add("%s/%s", base, "../Resources");
        add("%s/%s", base, "episodes");
        add("%s%s", base, "");
    }
    add("%s%s", ".", "");
    set_program_dir(base);

    // A folder holding an episode is used in place when the program may write
    // there; never inside an application bundle.
    for (int i = 0; i < count; ++i) {
        const char* candidate = candidates[i];
        if (first_episode_in(candidate) == 0) continue;
        if (std::strstr(candidate, ".app/Contents/") != nullptr) continue;
        if (!writable_check(candidate)) continue;
        std::strcpy(data_dir, candidate);
        std::strcpy(write_dir, candidate);
        return _chdir(data_dir) == 0;
    }

    // Otherwise the per-user folder, with every episode found copied into it.
    char* pref = SDL_GetPrefPath(kPrefOrganisation, kPrefApplication);
    if (pref == nullptr) {
        std::fprintf(stderr, "velto: no writable directory available (%s)\n", SDL_GetError());
        return false;
    }
    const bool pref_fits = format_path(data_dir, "%s", pref);
    SDL_free(pref);
    if (!pref_fits) {
        std::strcpy(data_dir, ".");
        return false;
    }
    strip_trailing_separators(data_dir);
    std::strcpy(write_dir, data_dir);

    for (int i = 0; i < count; ++i) {
        for (int n = kFirstEpisode; n <= kLastEpisode; ++n) {
            if (group_episode_present(data_dir, n) || !group_episode_present(candidates[i], n)) continue;
            copy_episode(candidates[i], data_dir, n);
        }
    }

    if (first_episode_in(data_dir) == 0) return false;
    return _chdir(data_dir) == 0;
}

bool paths_data_dir_holds(const char* stn_name, const char* vol_name) {
    // By bare name: data_dir may be relative to the folder the program was
    // started from, and the working folder has moved there since.
    for (const char* name : {stn_name, vol_name}) {
        if (name == nullptr || name[0] == '\0') return false;
        std::FILE* fp = std::fopen(name, "rb");
        if (fp == nullptr) return false;
        std::fclose(fp);
    }
    return true;
}

void paths_set_writable_check(bool (*check)(const char* folder)) {
    writable_check = check != nullptr ? check : folder_writable;
}

const char* paths_data_dir() { return data_dir; }
const char* paths_write_dir() { return write_dir; }
const char* paths_program_dir() { return program_dir; }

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

    return copy_episode(folder, data_dir, episode) && group_episode_present(data_dir, episode);
}

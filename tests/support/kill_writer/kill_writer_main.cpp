// A writer run in a loop for the kill test (tests/e2e/test_kill_writers.py),
// which kills it with SIGKILL at random moments and checks what the file at
// PATH holds afterwards.
//
//   velto-kill-writer file PATH SIZE [COUNT ID]   replaces PATH through the
//       project's one file writer (WriteFileReplacing) with versions 1, 2,
//       3...: SIZE bytes, the version in the first four (little-endian),
//       then the byte (version * 131 + 7) & 0xFF throughout. After each
//       prints "wrote N". With COUNT and ID (0-255): versions ID * 2^24 + 1
//       to ID * 2^24 + COUNT, then ends with status 0 (several writers on one
//       file each write versions of their own).
//   velto-kill-writer cut PATH SIZE LIMIT   replaces PATH, a file the writer
//       copies into in place (one of two names, say), with version 1 of SIZE
//       bytes, once: as the copy begins, the file-size limit goes down to
//       LIMIT bytes, so that the copy's first write past them ends the
//       driver with SIGXFSZ, a writer killed during its copy.
//   velto-kill-writer wav PATH          captures 1, 2, 3... through the host's
//       WAV capture, each of a few hundred to a few thousand frames of a
//       speaker tone, ended by audio_shutdown ("velto: wrote N audio frames
//       to PATH").
// Runs until it is killed.
#include <SDL3/SDL.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/host/audio.h"
#include "platform/files/atomic_file.h"
#include "platform/pc/ports.h"

namespace {

std::vector<unsigned char> contents;

bool WriteContents(std::FILE* fp) { return std::fwrite(contents.data(), 1, contents.size(), fp) == contents.size(); }

int RunFile(const char* path, long size, unsigned count, unsigned id) {
    if (size < 4 || id > 255) return 2;
    contents.resize(static_cast<std::size_t>(size));
    for (unsigned version = (id << 24) + 1; count == 0 || version <= (id << 24) + count; ++version) {
        for (int i = 0; i < 4; ++i) contents[i] = static_cast<unsigned char>(version >> (8 * i));
        std::memset(contents.data() + 4, static_cast<int>((version * 131 + 7) & 0xFF), contents.size() - 4);
        if (!WriteFileReplacing(path, WriteContents)) return 1;
        std::printf("wrote %u\n", version);
        std::fflush(stdout);
    }
    return 0;
}

rlim_t cutAt = 0;

// The writer's lock: asked for the old file (the one descriptor open for
// writing only), it lowers the file-size limit first.
int LockThenCut(int fd, int operation) {
    if ((fcntl(fd, F_GETFL) & O_ACCMODE) == O_WRONLY) {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = cutAt;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    return flock(fd, operation);
}

int RunCut(const char* path, long size, long limit) {
    if (limit <= 0 || limit >= size) return 2;
    signal(SIGXFSZ, SIG_DFL);
    cutAt = static_cast<rlim_t>(limit);
    atomicFileLock = LockThenCut;
    return RunFile(path, size, 1, 0);
}

int RunWav(const char* path) {
    SDL_AudioSpec spec{SDL_AUDIO_S16LE, 1, AUDIO_RATE_HZ};
    SDL_AudioStream* stream = SDL_CreateAudioStream(&spec, &spec);
    if (stream == nullptr) return 1;
    hardware_init();
    const unsigned reload = 2712;  // about 440 Hz
    outportb(0x43, 0xB6);
    outportb(0x42, reload & 0xFF);
    outportb(0x42, reload >> 8);
    outportb(0x61, 3);
    std::vector<char> drain(1 << 16);
    for (unsigned capture = 1;; ++capture) {
        audio_record_to(path);
        if (!audio_test_open_capture()) return 1;
        const int chunks = 2 + static_cast<int>(capture * 7919 % 40);
        for (int i = 0; i < chunks; ++i) {
            audio_test_callback(stream, 256 + 2 * static_cast<int>((capture + i) % 100));
            SDL_GetAudioStreamData(stream, drain.data(), static_cast<int>(drain.size()));
        }
        audio_shutdown();
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    if (argc == 4 && std::strcmp(argv[1], "file") == 0) return RunFile(argv[2], std::atol(argv[3]), 0, 0);
    if (argc == 6 && std::strcmp(argv[1], "file") == 0) {
        return RunFile(argv[2], std::atol(argv[3]), static_cast<unsigned>(std::atol(argv[4])),
                       static_cast<unsigned>(std::atol(argv[5])));
    }
    if (argc == 5 && std::strcmp(argv[1], "cut") == 0) return RunCut(argv[2], std::atol(argv[3]), std::atol(argv[4]));
    if (argc == 3 && std::strcmp(argv[1], "wav") == 0) return RunWav(argv[2]);
    std::fprintf(stderr, "usage: velto-kill-writer file PATH SIZE [COUNT ID] | cut PATH SIZE LIMIT | wav PATH\n");
    return 2;
}

// Audio output: the OPL2 chip and the PC speaker mixed into one SDL stream,
// with an optional WAV capture of everything played.
//
// The capture streams into "<path>.tmp", whose header is made true after
// every chunk, and is renamed over the path when it ends (audio_shutdown,
// platform_exit, or a write that failed). A process killed while capturing
// therefore leaves the path as it was (an older capture or none) beside a
// readable temporary, never a capture cut off halfway. A path that is not a
// regular file (a device, a pipe) is written directly; where it cannot seek
// (a pipe) the samples stream behind a header whose sizes stay 0. A write
// that fails (a pipe whose reader has gone, a full disk) ends the capture
// with one line; the sound plays on.
//
// The stream is opened on the default playback device with a callback, so
// the audio library's thread pulls samples in chunks of at most 128 frames.
// The speaker is modelled as an ideal square wave from PIT channel 2's reload
// and the port-0x61 gate, sampled once per chunk.
#include "platform/host/audio.h"

#include <SDL3/SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/files/read_file.h"
#include "platform/pc/opl.h"
#include "platform/pc/ports.h"

namespace {

constexpr int CHUNK_FRAMES = 128;
constexpr int CHUNK_BYTES = CHUNK_FRAMES * 2;
constexpr int SPEAKER_AMPLITUDE = 6000;
constexpr u32 SPEAKER_SOUNDING = 0x10000;  // snapshot bit 16: gate and data on
constexpr int WAV_HEADER_BYTES = 44;
constexpr long WAV_RIFF_SIZE_AT = 4;
constexpr long WAV_DATA_SIZE_AT = 40;

// The stream and the lock that makes audio_stop safe from any thread.
SDL_AudioStream* stream = nullptr;
std::mutex stream_mutex;

// Audio-thread state (until audio_stop has returned).
// The capture path, copied so the caller's string need not outlive it, and
// the temporary written until the capture ends; a path too long for the
// buffers is refused rather than truncated.
char wav_path_buffer[1024];
char wav_temporary_buffer[1024 + 4];
const char* wav_path = nullptr;
const char* wav_writing = nullptr;  // the temporary, or the path itself when it is no regular file
FILE* wav_file = nullptr;
bool wav_seekable = false;  // the header's sizes can be rewritten
// Serialises the capture's ending: the main thread and the game thread may
// both reach it at the end of the process.
std::mutex wav_end_mutex;
u32 wav_frames = 0;
double phase = 0.0;

void put_u32(unsigned char* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void put_u16(unsigned char* p, u16 v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

// Closes the capture and puts it at its path. False when the close or the
// rename failed (the capture then stays in the temporary).
bool wav_close_and_place() {
    bool ok = std::fclose(wav_file) == 0;
    wav_file = nullptr;
    if (wav_writing != wav_path && std::rename(wav_writing, wav_path) != 0) {
        std::fprintf(stderr, "velto: cannot rename %s to %s (%s)\n", wav_writing, wav_path, std::strerror(errno));
        return false;
    }
    return ok;
}

// A capture that can no longer be written is ended with its header counting
// only the frames that reached the file, instead of claiming samples that
// are missing.
void wav_abandon() {
    std::fprintf(stderr, "velto: writing the audio capture %s failed; capture stopped\n", wav_path);
    wav_close_and_place();
}

bool wav_write_size_at(long offset, u32 value) {
    unsigned char bytes[4];
    put_u32(bytes, value);
    return std::fseek(wav_file, offset, SEEK_SET) == 0 && std::fwrite(bytes, 1, 4, wav_file) == 4;
}

// Rewrites the two sizes (unsigned 32-bit arithmetic) and returns to the end.
bool wav_update_sizes() {
    if (!wav_file || !wav_seekable) return true;
    long position = std::ftell(wav_file);
    bool ok = position >= 0 && wav_write_size_at(WAV_RIFF_SIZE_AT, 36u + 2u * wav_frames) &&
              wav_write_size_at(WAV_DATA_SIZE_AT, 2u * wav_frames) &&
              std::fseek(wav_file, position, SEEK_SET) == 0 && std::fflush(wav_file) == 0;
    return ok;
}

bool wav_open() {
    if (!wav_path) return false;
    struct stat st;
    const bool special = stat(wav_path, &st) == 0 && !S_ISREG(st.st_mode);
    wav_writing = special ? wav_path : wav_temporary_buffer;
    if (special) {
        // Opened without waiting: a named pipe that nothing reads is refused
        // at once (ENXIO) rather than holding the start up.
        const int fd = OpenWithoutWaiting(wav_writing, O_WRONLY);
        if (fd >= 0) wav_file = fdopen(fd, "wb");
        if (fd >= 0 && wav_file == nullptr) {
            const int failed = errno;
            close(fd);
            errno = failed;
        }
    } else {
        wav_file = std::fopen(wav_writing, "wb");
    }
    if (!wav_file) {
        std::fprintf(stderr, "velto: cannot open %s for audio capture (%s)\n", wav_writing, std::strerror(errno));
        return false;
    }
    // Unbuffered: every write reaches the file at once and reports exactly
    // what it wrote, so the header never counts samples still in a buffer.
    std::setvbuf(wav_file, nullptr, _IONBF, 0);
    wav_seekable = lseek(fileno(wav_file), 0, SEEK_CUR) >= 0;
    unsigned char h[WAV_HEADER_BYTES] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
                                         'f', 'm', 't', ' '};
    put_u32(h + 16, 16);                  // format block size
    put_u16(h + 20, 1);                   // PCM
    put_u16(h + 22, 1);                   // channels
    put_u32(h + 24, AUDIO_RATE_HZ);       // frames per second
    put_u32(h + 28, AUDIO_RATE_HZ * 2);   // bytes per second
    put_u16(h + 32, 2);                   // bytes per frame
    put_u16(h + 34, 16);                  // bits per sample
    h[36] = 'd'; h[37] = 'a'; h[38] = 't'; h[39] = 'a';
    wav_frames = 0;
    if (std::fwrite(h, 1, sizeof h, wav_file) != sizeof h || std::fflush(wav_file) != 0) {
        std::fprintf(stderr, "velto: writing the audio capture %s failed; capture stopped\n", wav_path);
        std::fclose(wav_file);
        wav_file = nullptr;
        if (wav_writing != wav_path) std::remove(wav_writing);
        return false;
    }
    return true;
}

// Appends one chunk to the capture and makes the file valid again.
void wav_append(const i16* samples, int frames) {
    if (!wav_file) return;
    unsigned char bytes[CHUNK_BYTES];
    for (int i = 0; i < frames; ++i) put_u16(bytes + 2 * i, static_cast<u16>(samples[i]));
    size_t written = std::fwrite(bytes, 1, static_cast<size_t>(frames) * 2, wav_file);
    // Count only whole frames that reached the file; after a failed write
    // the header is made to match them and the capture ends.
    wav_frames += static_cast<u32>(written / 2);
    bool ok = written == static_cast<size_t>(frames) * 2;
    if (!wav_update_sizes() || !ok) wav_abandon();
}

// The speaker's square wave for one chunk. The phase is carried across
// chunks and sounds, and kept in [0, 1) even when one step exceeds a period
// (a reload below 24); subtracting 1 once would let it run away there.
void speaker_fill(i16* out, int frames) {
    u32 snapshot = static_cast<u32>(speaker_state());
    u32 reload = snapshot & 0xFFFF;
    if (!(snapshot & SPEAKER_SOUNDING) || reload == 0) {
        for (int i = 0; i < frames; ++i) out[i] = 0;
        return;
    }
    double step = (PIT_INPUT_HZ / reload) / AUDIO_RATE_HZ;
    for (int i = 0; i < frames; ++i) {
        out[i] = static_cast<i16>(phase < 0.5 ? SPEAKER_AMPLITUDE : -SPEAKER_AMPLITUDE);
        phase += step;
        if (phase >= 1.0) phase -= std::floor(phase);
    }
}

void SDLCALL audio_callback(void*, SDL_AudioStream* out_stream, int wanted, int) {
    // First half: the chip's samples; second half: the speaker's.
    i16 buffer[2 * CHUNK_FRAMES];
    while (wanted > 1) {
        int frames = wanted <= CHUNK_BYTES + 1 ? wanted / 2 : CHUNK_FRAMES;
        opl_generate(buffer, frames);
        speaker_fill(buffer + CHUNK_FRAMES, frames);
        for (int i = 0; i < frames; ++i) {
            int mixed = buffer[i] + buffer[CHUNK_FRAMES + i];
            buffer[i] = static_cast<i16>(mixed > 32767 ? 32767 : mixed < -32768 ? -32768 : mixed);
        }
        SDL_PutAudioStreamData(out_stream, buffer, frames * 2);
        wav_append(buffer, frames);
        wanted -= frames * 2;
    }
}

}  // namespace

void audio_record_to(const char* path) {
    wav_path = nullptr;
    if (!path) return;
    const std::size_t n = std::strlen(path);
    if (n >= sizeof wav_path_buffer) {
        std::fprintf(stderr, "velto: audio capture path is too long; not recording\n");
        return;
    }
    std::memcpy(wav_path_buffer, path, n + 1);
    std::snprintf(wav_temporary_buffer, sizeof wav_temporary_buffer, "%s.tmp", path);
    wav_path = wav_path_buffer;
}

bool audio_init() {
    if (!SDL_InitSubSystem(SDL_INIT_AUDIO)) {
        std::fprintf(stderr, "velto: no audio (%s); running silently\n", SDL_GetError());
        return false;
    }
    // A 256-frame device buffer keeps a register write about 5 ms from the speaker.
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_SAMPLE_FRAMES, "256");
    wav_open();
    SDL_AudioSpec spec{SDL_AUDIO_S16LE, 1, AUDIO_RATE_HZ};
    SDL_AudioStream* opened = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec,
                                                        audio_callback, nullptr);
    if (!opened) {
        std::fprintf(stderr, "velto: no audio device (%s); running silently\n", SDL_GetError());
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(stream_mutex);
        stream = opened;
    }
    SDL_ResumeAudioStreamDevice(opened);
    return true;
}

void audio_stop() {
    // Held across the destroy: a second caller returns only once the
    // callback can no longer run.
    std::lock_guard<std::mutex> lock(stream_mutex);
    if (!stream) return;
    SDL_DestroyAudioStream(stream);  // also closes the device it opened
    stream = nullptr;
}

void audio_shutdown() {
    audio_stop();
    std::lock_guard<std::mutex> lock(wav_end_mutex);
    if (!wav_file) return;
    wav_update_sizes();
    if (!wav_close_and_place()) return;
    std::printf("velto: wrote %u audio frames to %s\n", static_cast<unsigned>(wav_frames), wav_path);
    std::fflush(stdout);
}

bool audio_test_open_capture() { return wav_open(); }
void audio_test_callback(SDL_AudioStream* out_stream, int bytes) { audio_callback(nullptr, out_stream, bytes, bytes); }
double audio_test_phase() { return phase; }
void audio_test_set_phase(double value) { phase = value; }
u32 audio_test_wav_frames() { return wav_file ? wav_frames : 0; }

// Audio output: the callback's chunking, the speaker's square wave mixed over
// the chip and the WAV capture, driven on a device-less SDL audio stream.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/host/audio.h"
#include "platform/pc/host_services.h"
#include "platform/pc/opl.h"
#include "platform/pc/ports.h"
#include "tests/support/fifo_guard.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/wait_watch.h"

namespace {

namespace fs = std::filesystem;

constexpr double kRate = 49716.0;

// What `call` writes to standard error, taken through a pipe: a file-size
// limit in force would cut a file that captured it.
template <typename Call>
std::string StderrThroughPipe(Call call) {
    std::fflush(stderr);
    int ends[2];
    if (pipe(ends) != 0) return "no pipe";
    const int saved = dup(STDERR_FILENO);
    dup2(ends[1], STDERR_FILENO);
    close(ends[1]);
    call();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = read(ends[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    close(ends[0]);
    return text;
}

// A fresh folder of the test's own under the temporary folder; empty when
// none can be made.
fs::path MakeTestFolder(const char* prefix) {
    std::string pattern = (fs::temp_directory_path() / prefix).string() + "XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::path();
}

void SetSpeaker(u16 reload, int port61) {
    outportb(0x43, 0xB6);
    outportb(0x42, reload & 0xFF);
    outportb(0x42, reload >> 8);
    outportb(0x61, port61);
}

struct WavHeader {
    std::string riff, wave, fmt, data;
    u32 riffSize, fmtSize, rate, byteRate, dataSize;
    u16 format, channels, blockAlign, bits;
    std::uintmax_t fileSize;
};

u32 U32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | u32(p[3]) << 24; }
u16 U16(const unsigned char* p) { return u16(p[0] | p[1] << 8); }

WavHeader ReadHeader(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[44] = {};
    in.read(reinterpret_cast<char*>(h), 44);
    auto text = [&](int at) { return std::string(reinterpret_cast<char*>(h + at), 4); };
    return {text(0), text(8), text(12), text(36), U32(h + 4), U32(h + 16), U32(h + 24), U32(h + 28),
            U32(h + 40), U16(h + 20), U16(h + 22), U16(h + 32), U16(h + 34), fs::file_size(path)};
}

// A valid header for `frames` frames of mono 16-bit PCM at 49716 Hz, with the
// file holding exactly those samples.
void ExpectValidWav(const fs::path& path, u32 frames) {
    WavHeader h = ReadHeader(path);
    EXPECT_EQ(h.riff, "RIFF");
    EXPECT_EQ(h.wave, "WAVE");
    EXPECT_EQ(h.fmt, "fmt ");
    EXPECT_EQ(h.data, "data");
    EXPECT_EQ(h.fmtSize, 16u);
    EXPECT_EQ(h.format, 1);
    EXPECT_EQ(h.channels, 1);
    EXPECT_EQ(h.rate, 49716u);
    EXPECT_EQ(h.byteRate, 99432u);
    EXPECT_EQ(h.blockAlign, 2);
    EXPECT_EQ(h.bits, 16);
    EXPECT_EQ(h.riffSize, 36 + 2 * frames);
    EXPECT_EQ(h.dataSize, 2 * frames);
    EXPECT_EQ(h.fileSize, 44 + 2 * frames);
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Headless: whatever opens SDL audio in this process takes the dummy driver.
        setenv("SDL_AUDIO_DRIVER", "dummy", 1);
        // Uses the fake host's clock here, which also makes the linker take
        // the fake host before the port module needs it.
        start_ns_ = host_ticks_ns();
        hardware_init();  // speaker off, chip reset (silent)
        audio_test_set_phase(0.0);
        SDL_AudioSpec spec{SDL_AUDIO_S16LE, 1, 49716};
        stream_ = SDL_CreateAudioStream(&spec, &spec);
        ASSERT_NE(stream_, nullptr) << SDL_GetError();
        dir_ = MakeTestFolder("velto-audio-");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        audio_shutdown();  // closes a capture the test opened
        audio_record_to(nullptr);
        capture_.clear();
        SDL_DestroyAudioStream(stream_);
        fs::remove_all(dir_);
    }

    // Runs one callback request and returns the samples it put in the stream.
    std::vector<i16> Pull(int bytes) {
        audio_test_callback(stream_, bytes);
        std::vector<i16> out(SDL_GetAudioStreamAvailable(stream_) / 2);
        if (!out.empty()) SDL_GetAudioStreamData(stream_, out.data(), int(out.size() * 2));
        return out;
    }

    SDL_AudioStream* stream_ = nullptr;
    fs::path dir_;
    u64 start_ns_ = 0;
    // Capture path: lives as long as the fixture, so TearDown's shutdown can print it.
    std::string capture_;
    const std::string& Capture(const char* name) {
        capture_ = (dir_ / name).string();
        audio_record_to(capture_.c_str());
        return capture_;
    }
};

TEST_F(AudioTest, RequestsAreServedInWholeFrames) {
    struct Case {
        int wanted, supplied;
    };
    const Case cases[] = {{1000, 1000}, {257, 256}, {256, 256}, {258, 258}, {3, 2}, {1, 0}, {0, 0}};
    for (const Case& c : cases) EXPECT_EQ(Pull(c.wanted).size() * 2, size_t(c.supplied)) << c.wanted;
}

// The capture streams into the temporary, valid after every chunk, and takes
// its path only when it ends: a killed process never leaves a cut-off file there.
TEST_F(AudioTest, WavHeaderIsValidAfterEveryChunk) {
    std::string path = Capture("capture.wav");
    std::string temporary = path + ".tmp";
    ASSERT_TRUE(audio_test_open_capture());
    EXPECT_FALSE(fs::exists(path)) << "the path waits for the finished capture";
    WavHeader created = ReadHeader(temporary);
    EXPECT_EQ(created.riffSize, 0u) << "both sizes are 0 when the file is created";
    EXPECT_EQ(created.dataSize, 0u);
    EXPECT_EQ(created.fileSize, 44u);
    SetSpeaker(2712, 3);
    u32 frames = 0;
    for (int wanted : {1000, 257, 2, 5, 512}) {
        frames += u32(Pull(wanted).size());
        ExpectValidWav(temporary, frames);
        ASSERT_EQ(audio_test_wav_frames(), frames);
    }
    EXPECT_FALSE(fs::exists(path));
    testing::internal::CaptureStdout();
    audio_shutdown();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(fs::exists(temporary));
    ExpectValidWav(path, frames);
    // The samples in the file are the samples played.
    std::ifstream in(path, std::ios::binary);
    in.seekg(44);
    std::vector<i16> stored(frames);
    in.read(reinterpret_cast<char*>(stored.data()), frames * 2);
    int loud = 0;
    for (i16 v : stored) loud += std::abs(v) == 6000;
    EXPECT_EQ(loud, int(frames));
}

TEST_F(AudioTest, OneSecondCaptureAndShutdownReport) {
    std::string path = Capture("second.wav");
    ASSERT_TRUE(audio_test_open_capture());
    Pull(99432);
    ExpectValidWav(path + ".tmp", 49716);
    testing::internal::CaptureStdout();
    audio_shutdown();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "velto: wrote 49716 audio frames to " + path + "\n");
    ExpectValidWav(path, 49716);

    // Without a capture nothing is reported.
    testing::internal::CaptureStdout();
    audio_shutdown();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(AudioTest, FailedCaptureWriteStopsWithHeaderMatchingTheFile) {
    std::string path = Capture("limited.wav");
    ASSERT_TRUE(audio_test_open_capture());
    // Let the file grow to 44 + 300 frames and a half, then refuse more.
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit limited = saved;
    limited.rlim_cur = 44 + 601;
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limited);
    testing::internal::CaptureStderr();
    Pull(1000);
    Pull(1000);
    std::string err = testing::internal::GetCapturedStderr();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(err, "velto: writing the audio capture " + path + " failed; capture stopped\n");
    WavHeader h = ReadHeader(path);
    EXPECT_EQ(h.dataSize, 600u) << "only the whole frames written are counted";
    EXPECT_EQ(h.riffSize, 636u);
    EXPECT_EQ(audio_test_wav_frames(), 0u) << "capture has stopped";
}

TEST_F(AudioTest, UnwritableCaptureIsRefusedAtOpen) {
    // A header that cannot be written (no room for even its 44 bytes) ends
    // the capture at once, and its temporary goes again.
    const std::string full = Capture("full.wav");
    bool opened = true;
    const std::string err = StderrThroughPipe([&opened] {
        FileSizeLimit limit(20);
        opened = audio_test_open_capture();
    });
    EXPECT_FALSE(opened);
    EXPECT_EQ(err, "velto: writing the audio capture " + full + " failed; capture stopped\n");
    EXPECT_FALSE(fs::exists(full + ".tmp"));
    EXPECT_FALSE(fs::exists(full));
    // A capture that cannot be created names the system's reason.
    const std::string missing = Capture("missing/x.wav");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(audio_test_open_capture());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "velto: cannot open " + missing + ".tmp for audio capture (" + std::strerror(ENOENT) + ")\n");
}

// A capture path that is no regular file (here a named pipe that a reader
// holds open) is written in place: no temporary beside it, nothing renamed
// over it. A pipe cannot seek, so the samples stream behind the header
// chunk after chunk; once the reader has gone, the next write fails and
// the capture stops with one line (SIGPIPE ignored, as the program does
// from the start of main).
TEST_F(AudioTest, ACaptureAtAPipeStreamsUntilItsReaderLeaves) {
    const std::string pipe_path = Capture("pipe.wav");
    ASSERT_EQ(mkfifo(pipe_path.c_str(), 0600), 0);
    const int reader = open(pipe_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(audio_test_open_capture());
    char header[44] = {};
    EXPECT_EQ(read(reader, header, sizeof header), 44);
    EXPECT_EQ(std::string(header, 4), "RIFF");
    EXPECT_FALSE(fs::exists(pipe_path + ".tmp"));

    testing::internal::CaptureStderr();
    Pull(1000);
    Pull(1000);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    char samples[2000];
    EXPECT_EQ(read(reader, samples, sizeof samples), 2000);
    EXPECT_EQ(audio_test_wav_frames(), 1000u);

    close(reader);
    auto oldHandler = signal(SIGPIPE, SIG_IGN);
    testing::internal::CaptureStderr();
    Pull(1000);
    Pull(1000);
    const std::string err = testing::internal::GetCapturedStderr();
    signal(SIGPIPE, oldHandler);
    EXPECT_EQ(err, "velto: writing the audio capture " + pipe_path + " failed; capture stopped\n");
    EXPECT_EQ(audio_test_wav_frames(), 0u) << "capture has stopped";
    EXPECT_EQ(fs::status(pipe_path).type(), fs::file_type::fifo);
    EXPECT_FALSE(fs::exists(pipe_path + ".tmp"));
}

// A named pipe that nothing reads is refused at once, with the system's
// reason, and left as it was: the capture never waits for a reader.
TEST_F(AudioTest, ACaptureAtAPipeThatNothingReadsIsRefusedWithoutWaiting) {
    const std::string pipe_path = Capture("unread.wav");
    ASSERT_EQ(mkfifo(pipe_path.c_str(), 0600), 0);
    bool opened = true;
    std::string err;
    EXPECT_TRUE(velto_test::ReturnsWithoutWaitingOn(pipe_path, [&] {
        err = StderrThroughPipe([&opened] { opened = audio_test_open_capture(); });
    }));
    EXPECT_FALSE(opened);
    EXPECT_EQ(err, "velto: cannot open " + pipe_path + " for audio capture (" + std::strerror(ENXIO) + ")\n");
    EXPECT_EQ(fs::status(pipe_path).type(), fs::file_type::fifo);
    EXPECT_FALSE(fs::exists(pipe_path + ".tmp"));
}

// The square wave a continuous speaker of this reload would give from phase 0.
std::vector<i16> ReferenceWave(u16 reload, size_t frames, double& phase) {
    double step = (1193181.8181818 / reload) / kRate;
    std::vector<i16> out;
    for (size_t i = 0; i < frames; ++i) {
        out.push_back(phase < 0.5 ? 6000 : -6000);
        phase += step;
        phase -= std::floor(phase);
    }
    return out;
}

TEST_F(AudioTest, SpeakerSquareWaveAt440HzKeepsItsPhaseAcrossChunksAndSounds) {
    SetSpeaker(2712, 3);
    std::vector<i16> played;
    for (int wanted : {1000, 257, 3, 600, 99432}) {
        std::vector<i16> s = Pull(wanted);
        played.insert(played.end(), s.begin(), s.end());
    }
    double phase = 0;
    std::vector<i16> expected = ReferenceWave(2712, played.size(), phase);
    ASSERT_EQ(played, expected);
    int rising = 0;
    for (size_t i = 1; i < played.size(); ++i) rising += played[i - 1] < 0 && played[i] > 0;
    EXPECT_NEAR(rising * kRate / played.size(), 440.0, 2.0);

    // The sound stops (silence, phase kept) and a new one continues from it.
    SetSpeaker(2712, 0);
    for (i16 v : Pull(512)) ASSERT_EQ(v, 0);
    EXPECT_DOUBLE_EQ(audio_test_phase(), phase);
    SetSpeaker(1356, 3);
    std::vector<i16> next = Pull(512);
    EXPECT_EQ(next, ReferenceWave(1356, next.size(), phase));
}

TEST_F(AudioTest, SpeakerSoundsOnlyWithGateDataAndReload) {
    struct Case {
        u16 reload;
        int port61;
        bool sounds;
    };
    const Case cases[] = {{2712, 3, true}, {2712, 2, false}, {2712, 1, false}, {0, 3, false}, {2712, 0x83, true}};
    for (const Case& c : cases) {
        SetSpeaker(c.reload, c.port61);
        std::vector<i16> s = Pull(256);
        int loud = 0;
        for (i16 v : s) loud += v != 0;
        EXPECT_EQ(loud, c.sounds ? 128 : 0) << c.reload << " " << c.port61;
    }
}

TEST_F(AudioTest, SpeakerStepAboveOnePeriodKeepsAlternating) {
    // Reload 10: each frame advances 2.4 periods; the phase must stay in [0, 1).
    SetSpeaker(10, 3);
    for (int round = 0; round < 50; ++round) {
        std::vector<i16> s = Pull(256);
        int high = 0;
        for (i16 v : s) high += v > 0;
        ASSERT_GT(high, 0);
        ASSERT_LT(high, 128);
        ASSERT_GE(audio_test_phase(), 0.0);
        ASSERT_LT(audio_test_phase(), 1.0);
    }
}

// Register writes of a sustained 440 Hz voice (block 4, F-number 0x244) on
// the given channels, every operator at full level and both sounding.
std::vector<std::pair<u8, u8>> Voices(int channels) {
    const u8 modulator[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
    std::vector<std::pair<u8, u8>> w = {{0x01, 0x20}};
    for (int ch = 0; ch < channels; ++ch) {
        for (u8 op : {modulator[ch], u8(modulator[ch] + 3)}) {
            for (auto [base, value] : {std::pair<u8, u8>{0x20, 0x21}, {0x40, 0x00}, {0x60, 0xF0}, {0x80, 0x0F}}) {
                w.push_back({u8(base + op), value});
            }
        }
        w.push_back({u8(0xC0 + ch), 0x01});
        w.push_back({u8(0xA0 + ch), 0x44});
        w.push_back({u8(0xB0 + ch), 0x32});
    }
    return w;
}

TEST_F(AudioTest, ChipAndSpeakerAreMixed) {
    // A sustained carrier tone on channel 0, then the speaker on top of it.
    const u8 tone[][2] = {{0x01, 0x20}, {0x20, 0x21}, {0x23, 0x21}, {0x40, 0x3F}, {0x43, 0x00},
                          {0x60, 0xF0}, {0x63, 0xF0}, {0x80, 0x0F}, {0x83, 0x0F}, {0xC0, 0x01},
                          {0xA0, 0x44}, {0xB0, 0x32}};
    for (auto& w : tone) opl_write(w[0], w[1]);
    std::vector<i16> chip = Pull(4000);
    double sum = 0;
    for (i16 v : chip) sum += double(v) * v;
    EXPECT_GT(std::sqrt(sum / chip.size()), 1000.0);

    // Same chip state replayed: the mix is the chip's output plus the
    // speaker's, clamped; a full nine-voice chord drives both rails.
    std::vector<std::pair<u8, u8>> single;
    for (auto& w : tone) single.push_back({w[0], w[1]});
    struct Case {
        const char* label;
        std::vector<std::pair<u8, u8>> writes;
        bool full_scale;
    };
    const Case cases[] = {{"one carrier", single, false}, {"nine voices at full level", Voices(9), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        opl_reset();
        for (auto [reg, value] : c.writes) opl_write(reg, value);
        std::vector<i16> alone(2000);
        opl_generate(alone.data(), 2000);
        opl_reset();
        for (auto [reg, value] : c.writes) opl_write(reg, value);
        SetSpeaker(2712, 3);
        audio_test_set_phase(0.0);
        std::vector<i16> mixed = Pull(4000);
        double phase = 0;
        std::vector<i16> wave = ReferenceWave(2712, 2000, phase);
        int rails = 0;
        for (size_t i = 0; i < 2000; ++i) {
            int sumv = alone[i] + wave[i];
            ASSERT_EQ(mixed[i], std::clamp(sumv, -32768, 32767)) << i;
            rails += mixed[i] == 32767 || mixed[i] == -32768;
            // A wrapped sum would leap across the whole range in one frame.
            if (i > 0) {
                ASSERT_LT(std::abs(mixed[i] - mixed[i - 1]), 40000) << i;
            }
        }
        EXPECT_EQ(rails > 0, c.full_scale);
    }
}

}  // namespace

namespace {

// The real device stream on the dummy driver: playback runs, and audio_stop
// from two threads at once ends the callback for good.
TEST(AudioDevice, StopEndsTheCallbackFromAnyThreadAndTwice) {
    // SDL reads its own copy of the environment, taken when a test first
    // asked for it: set the driver there as well.
    setenv("SDL_AUDIO_DRIVER", "dummy", 1);
    SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "SDL_AUDIO_DRIVER", "dummy", true);
    (void)host_ticks_ns();
    hardware_init();
    const fs::path dir = MakeTestFolder("velto-audio-device-");
    ASSERT_FALSE(dir.empty());
    fs::path path = dir / "device.wav";
    std::string text = path.string();
    audio_record_to(text.c_str());
    ASSERT_TRUE(audio_init());
    outportb(0x43, 0xB6);
    outportb(0x42, 2712 & 0xFF);
    outportb(0x42, 2712 >> 8);
    outportb(0x61, 3);
    // Wait (bounded by a named wait's limit, for an audio thread a busy
    // machine holds up) until the callback has delivered a few chunks.
    fs::path temporary = path.string() + ".tmp";
    const auto until = std::chrono::steady_clock::now() + WAIT_LIMIT;
    while (fs::file_size(temporary) < 44 + 4096 && std::chrono::steady_clock::now() < until) SDL_Delay(1);
    ASSERT_GE(fs::file_size(temporary), 44u + 4096);

    std::thread other([] { audio_stop(); });
    audio_stop();
    other.join();
    audio_stop();
    auto size = fs::file_size(temporary);
    SDL_Delay(30);
    EXPECT_EQ(fs::file_size(temporary), size) << "no callback after audio_stop";

    testing::internal::CaptureStdout();
    audio_shutdown();
    std::string out = testing::internal::GetCapturedStdout();
    u32 frames = u32((size - 44) / 2);
    EXPECT_EQ(out, "velto: wrote " + std::to_string(frames) + " audio frames to " + text + "\n");
    ExpectValidWav(path, frames);
    fs::remove_all(dir);
}

}  // namespace

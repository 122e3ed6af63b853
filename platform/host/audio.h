// Audio output: the OPL2 chip's samples mixed with the PC speaker's square
// wave, played through an SDL audio stream (signed 16-bit mono, 49716 Hz) and
// optionally captured to a WAV file: written as "<path>.tmp" with a header
// valid after every chunk, renamed to the path when the capture ends, so the
// path never holds a capture cut off by a killed process. A pipe or a
// device at the path is written directly (a pipe's header keeps sizes 0).
#pragma once

#include "platform/pc/types.h"

inline constexpr int AUDIO_RATE_HZ = 49716;

// Stores a copy of the capture path (null: no capture; a path of 1024
// characters or more is refused with one "velto: " line). Main thread, before
// audio_init; nothing is opened yet.
void audio_record_to(const char* path);
// Starts SDL audio, opens the capture file (when a path was given) and the
// default playback stream, and starts playback. Main thread, once, after the
// window is open. False: the game runs silent (one "velto: " line was
// written); a capture file already opened stays open with its header.
bool audio_init();
// audio_stop, then finishes the capture: rewrites the header sizes, closes
// the file, renames it to the path and writes "velto: wrote N audio frames
// to PATH" to standard output. At the end of the process, from any thread
// (platform_exit calls it too); a second call does nothing.
void audio_shutdown();
// Stops and destroys the stream; when it returns the callback no longer runs
// and will not run again. Safe to call more than once and from any thread
// (a second caller waits for the first to finish).
void audio_stop();

// Test access (host tests only). The callback driven on a stream of the
// test's own (for example a device-less SDL_CreateAudioStream), without
// audio_init. Not thread-safe against a running device stream.
struct SDL_AudioStream;
// Opens the capture file of audio_record_to exactly as audio_init does
// (the temporary "<path>.tmp"), writing the empty header. False when there is no path or the open failed.
bool audio_test_open_capture();
// Runs the audio callback for a request of `bytes` on `stream`.
void audio_test_callback(SDL_AudioStream* stream, int bytes);
// The speaker square wave's phase, in [0, 1); settable so tests start from 0.
double audio_test_phase();
void audio_test_set_phase(double phase);
// Frames counted in the capture so far (0 when not capturing).
u32 audio_test_wav_frames();

// Audio output: the OPL2 chip's samples mixed with the PC speaker's square
// wave, played through an SDL audio stream and optionally captured to WAV.
#pragma once

#include "platform/types.h"

// Stores the capture path (null: no capture). Main thread, before audio_init.
void audio_record_to(const char* path);
// Opens the capture file and the playback stream. False: the game runs silent
// (one "velto: " line was written).
bool audio_init();
// Stops the stream (its callback no longer runs), then finishes the capture.
void audio_shutdown();
// Stops the stream only; safe to call more than once and from any thread.
void audio_stop();

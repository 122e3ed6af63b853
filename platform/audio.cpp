// Placeholder: link stubs until audio output is written.
#include "platform/audio.h"
void audio_record_to(const char*) {}
bool audio_init() { return false; }
void audio_shutdown() {}
void audio_stop() {}

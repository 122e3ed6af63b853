// Placeholder: link stubs until video output is written.
#include "platform/video.h"
bool video_init(const char*, int) { return true; }
void video_present() {}
bool video_write_png(const char*, int) { return false; }
void video_shutdown() {}
SDL_Window* video_get_window() { return nullptr; }
void video_set_title(const char*) {}
void video_delay(unsigned) {}

// Video output: the displayed EGA page in a resizable, letterboxed 4:3 window,
// and PNG screenshots of it.
#pragma once

struct SDL_Window;

// Main thread. False: a "velto: " line was written.
bool video_init(const char* title, int default_scale);
void video_present();
bool video_write_png(const char* path, int scale);
void video_shutdown();
SDL_Window* video_get_window();
void video_set_title(const char* title);
void video_delay(unsigned milliseconds);

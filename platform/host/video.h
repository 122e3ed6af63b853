// Video output: the displayed EGA page in a resizable window whose size is a
// whole multiple of 320 x 240 (the 320 x 200 picture stretched to 4:3),
// presented letterboxed and unfiltered; and PNG screenshots of the page.
#pragma once

struct SDL_Window;

// Starts SDL's video part and opens the window (title, size from
// VELTO_SCALE or the automatic rule), the renderer and a 320 x 200 XRGB8888
// streaming texture. A default scale of 0 or less means 3. Main thread, once.
// False: video_failure says why; nothing is written (the caller reports it).
bool video_init(const char* title, int default_scale);

// Why the last video_init failed: "CALL: SDL's reason", naming the failing
// SDL call; empty after a start that worked.
const char* video_failure();

// Converts the displayed EGA page into the texture and presents it over the
// whole window (letterboxed). Main thread, 60 times a second. Only page
// rows whose memory changed are converted (every row after a palette or
// display-start change), only rows that differ from the texture are
// uploaded, and a picture that equals the one last presented, in a window of
// the same size, is not presented again. A texture that cannot be locked
// shows nothing new this time (its rows go with the next present).
void video_present();
// What the presents did, for tests and measurements: presents made, page
// rows converted, texture rows uploaded, picture rows drawn. Main thread.
struct video_counts {
    unsigned long presents, converted_rows, uploaded_rows, drawn_rows;
};
video_counts video_get_counts();
// Makes the next video_present draw even an unchanged picture (the window
// was exposed and its contents may be lost). Main thread.
void video_invalidate();

// Writes the displayed page as a PNG file, each pixel repeated `scale` times
// both ways when scale >= 2 (2 gives 640 x 400). False on an allocation
// failure, a file that cannot be created or a write error; no message.
// Main thread; needs no window.
bool video_write_png(const char* path, int scale);

// Destroys texture, renderer and window (those that exist), then SDL_Quit
// (audio included). Main thread.
void video_shutdown();

SDL_Window* video_get_window();           // null before video_init
void video_set_title(const char* title);  // when the window exists
void video_delay(unsigned milliseconds);

// The window scale s (window 320*s x 240*s), for tests. `scale_env` is the
// text of VELTO_SCALE or null; text starting with a digit and read as a
// decimal integer above 0 is taken as is, unless 320*s would not fit an int,
// which falls back to the automatic rule like 0, a negative value or text
// that does not start with a digit (" 2", "+2"). Automatic rule: without
// a known usable area (have_usable false) the default scale n; n == 1 gives
// 1; else the largest of n..2 with 320*s <= usable width and
// 240*s < usable height - 63, or 1 when none fits.
int video_choose_scale(const char* scale_env, int default_scale, bool have_usable,
                       int usable_width, int usable_height);

// Video output through SDL 3: window, renderer, one streaming texture, and
// the screenshot path (render, enlarge, hand to the PNG writer).
#include "platform/host/video.h"

#include <SDL3/SDL.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/png.h"
#include "platform/pc/ega.h"

namespace {

constexpr int WINDOW_UNIT_WIDTH = 320;   // one scale step of the 4:3 window
constexpr int WINDOW_UNIT_HEIGHT = 240;
constexpr int TASKBAR_ALLOWANCE = 63;    // the window must fit below the usable height minus this
constexpr int DEFAULT_SCALE = 3;
constexpr int RGB_PITCH = EGA_WIDTH * 3;  // 960

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;

// The picture last presented, and the window size it was presented at: an
// unchanged picture in an unchanged window is not drawn again.
u8 shown[EGA_RGB_SIZE];
bool shown_valid = false;
int shown_width = 0, shown_height = 0;

// VELTO_SCALE as a positive int whose window width fits an int; 0 otherwise.
// The text must start with a digit: leading blanks or a sign (which strtol
// would accept) mean the automatic rule, like 0 or a negative value.
int explicit_scale(const char* text) {
    if (!text || !std::isdigit(static_cast<unsigned char>(text[0]))) return 0;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || v <= 0) return 0;
    // A huge value would overflow 320 * v: fall back to the automatic rule
    // instead of asking for a window of wrapped size.
    if (v > INT_MAX / WINDOW_UNIT_WIDTH) return 0;
    return static_cast<int>(v);
}

}  // namespace

int video_choose_scale(const char* scale_env, int default_scale, bool have_usable,
                       int usable_width, int usable_height) {
    const int n = default_scale > 0 ? default_scale : DEFAULT_SCALE;
    if (const int v = explicit_scale(scale_env)) return v;
    if (!have_usable) return n;
    for (int s = n; s >= 2; --s) {
        if (WINDOW_UNIT_WIDTH * s <= usable_width &&
            WINDOW_UNIT_HEIGHT * s < usable_height - TASKBAR_ALLOWANCE)
            return s;
    }
    return 1;
}

bool video_init(const char* title, int default_scale) {
    if (!SDL_Init(SDL_INIT_VIDEO)) {
        std::fprintf(stderr, "velto: SDL_Init: %s\n", SDL_GetError());
        return false;
    }

    // The display is asked only when VELTO_SCALE does not settle the scale.
    const char* scale_env = SDL_getenv("VELTO_SCALE");
    SDL_Rect usable{};
    bool have_usable = false;
    if (!explicit_scale(scale_env)) {
        const SDL_DisplayID display = SDL_GetPrimaryDisplay();
        have_usable = display != 0 && SDL_GetDisplayUsableBounds(display, &usable);
    }
    const int scale = video_choose_scale(scale_env, default_scale, have_usable, usable.w, usable.h);
    const int width = WINDOW_UNIT_WIDTH * scale;
    const int height = WINDOW_UNIT_HEIGHT * scale;

    if (!SDL_CreateWindowAndRenderer(title, width, height, SDL_WINDOW_RESIZABLE, &window,
                                     &renderer)) {
        std::fprintf(stderr, "velto: SDL_CreateWindowAndRenderer: %s\n", SDL_GetError());
        return false;
    }
    // Logical size = the 4:3 window size: any window keeps the shape with bars.
    SDL_SetRenderLogicalPresentation(renderer, width, height, SDL_LOGICAL_PRESENTATION_LETTERBOX);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);

    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                EGA_WIDTH, EGA_HEIGHT);
    if (!texture) {
        std::fprintf(stderr, "velto: SDL_CreateTexture: %s\n", SDL_GetError());
        return false;
    }
    SDL_SetTextureScaleMode(texture, SDL_SCALEMODE_NEAREST);
    shown_valid = false;  // a new window shows nothing yet
    return true;
}

void video_present() {
    if (!texture) return;
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(window, &width, &height);
    const bool same_window = shown_valid && width == shown_width && height == shown_height;
    if (!ega_take_changed() && same_window) return;
    static u8 frame[EGA_RGB_SIZE];
    video_render_rgb(frame);
    if (same_window && std::memcmp(frame, shown, EGA_RGB_SIZE) == 0) return;

    void* pixels = nullptr;
    int pitch = 0;
    if (!SDL_LockTexture(texture, nullptr, &pixels, &pitch)) return;
    for (int y = 0; y < EGA_HEIGHT; ++y)
        std::memcpy(static_cast<u8*>(pixels) + static_cast<std::size_t>(y) * pitch, frame + y * RGB_PITCH,
                    RGB_PITCH);
    SDL_UnlockTexture(texture);
    std::memcpy(shown, frame, EGA_RGB_SIZE);
    shown_valid = true;
    shown_width = width;
    shown_height = height;

    SDL_RenderClear(renderer);
    SDL_RenderTexture(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

void video_invalidate() { shown_valid = false; }

bool video_write_png(const char* path, int scale) {
    u8* picture = static_cast<u8*>(std::malloc(EGA_RGB_SIZE));
    if (!picture) return false;
    video_render_rgb(picture);

    bool written;
    if (scale < 2) {
        written = png_write_rgb(path, picture, EGA_WIDTH, EGA_HEIGHT);
    } else {
        const std::size_t width = static_cast<std::size_t>(EGA_WIDTH) * scale;
        const std::size_t height = static_cast<std::size_t>(EGA_HEIGHT) * scale;
        if (width > INT_MAX || height > INT_MAX) {
            std::free(picture);
            return false;
        }
        u8* large = static_cast<u8*>(std::malloc(width * height * 3));
        if (!large) {
            std::free(picture);
            return false;
        }
        // Pixel repetition: output (x, y) is source (x / scale, y / scale).
        for (std::size_t y = 0; y < height; ++y) {
            const u8* source_row = picture + (y / scale) * RGB_PITCH;
            u8* out = large + y * width * 3;
            for (std::size_t x = 0; x < width; ++x) {
                const u8* source = source_row + (x / scale) * 3;
                *out++ = source[0];
                *out++ = source[1];
                *out++ = source[2];
            }
        }
        written = png_write_rgb(path, large, static_cast<int>(width), static_cast<int>(height));
        std::free(large);
    }
    std::free(picture);
    return written;
}

void video_shutdown() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    SDL_Quit();
}

SDL_Window* video_get_window() { return window; }

void video_set_title(const char* title) {
    if (window) SDL_SetWindowTitle(window, title);
}

void video_delay(unsigned milliseconds) { SDL_Delay(milliseconds); }

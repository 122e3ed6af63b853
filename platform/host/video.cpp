// Video output through SDL 3: window, renderer, one streaming texture, and
// the screenshot path (render, enlarge, hand to the PNG writer).
#include "platform/host/video.h"

#include <SDL3/SDL.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>

#include "platform/host/png.h"
#include "platform/pc/ega.h"

namespace {

constexpr int WINDOW_UNIT_WIDTH = 320;   // one scale step of the 4:3 window
constexpr int WINDOW_UNIT_HEIGHT = 240;
constexpr int TASKBAR_ALLOWANCE = 63;    // the window must fit below the usable height minus this
constexpr int DEFAULT_SCALE = 3;
constexpr int RGB_PITCH = EGA_WIDTH * 3;  // 960, the screenshot's rows

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
// The software renderer draws into the window's own surface, which keeps
// its pixels from one present to the next: there a change is drawn alone.
bool backbuffer_kept = false;

// The picture in the texture's pixel format (0x00RRGGBB), converted from the
// page with the palette and display start it was converted at; rows
// pending_first..pending_last are not in the texture yet.
u32 frame[EGA_WIDTH * EGA_HEIGHT];
bool frame_valid = false;
u8 frame_palette[16];
u16 frame_start = 0;
int pending_first = EGA_HEIGHT, pending_last = -1;

// The window shows the texture as a whole, at this window size; rows of the
// texture changed since are drawn alone when the renderer keeps its pixels.
bool shown_valid = false;
int shown_width = 0, shown_height = 0;

video_counts counts;

// Why the last video_init failed: the failing call and SDL's reason.
char failure[512];

bool fail(const char* call) {
    std::snprintf(failure, sizeof failure, "%s: %s", call, SDL_GetError());
    return false;
}

// Plane byte -> its 8 pixels' bits as nibbles, leftmost pixel (bit 7) in the
// lowest nibble: four lookups give the 8 colour indexes of a byte column.
constexpr std::array<u32, 256> build_spread() {
    std::array<u32, 256> t{};
    for (unsigned b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i)
            if ((b >> (7 - i)) & 1) t[b] |= 1u << (4 * i);
    return t;
}
constexpr auto spread_bits = build_spread();

// True when a byte of page row `address` .. address + 39 (offsets wrap) is
// in a block marked changed.
bool row_marked(const u64* blocks, u16 address) {
    const unsigned first = address / EGA_BLOCK_BYTES;
    const unsigned last = static_cast<u16>(address + EGA_BYTES_PER_ROW - 1) / EGA_BLOCK_BYTES;
    for (unsigned b = first;; b = (b + 1) % (EGA_PLANE_SIZE / EGA_BLOCK_BYTES)) {
        if ((blocks[b / 64] >> (b % 64)) & 1) return true;
        if (b == last) return false;
    }
}

// One page row (40 byte columns of four planes) as 320 pixels.
void convert_row(u16 address, const u32* colours, u32* out) {
    for (int column = 0; column < EGA_BYTES_PER_ROW; ++column) {
        const u16 at = static_cast<u16>(address + column);
        const u32 indexes = spread_bits[ega_peek_plane(0, at)] | spread_bits[ega_peek_plane(1, at)] << 1 |
                            spread_bits[ega_peek_plane(2, at)] << 2 | spread_bits[ega_peek_plane(3, at)] << 3;
        for (int i = 0; i < 8; ++i) *out++ = colours[(indexes >> (4 * i)) & 15];
    }
}

// Brings `frame` up to the page: the rows whose memory changed, or every
// row after a palette or display-start change. Rows that come out different
// join the pending span.
void update_frame() {
    u64 blocks[EGA_BLOCK_WORDS];
    ega_take_changed_blocks(blocks);  // before the bytes are read
    u8 palette[16];
    for (int i = 0; i < 16; ++i) palette[i] = ega_get_palette_register(i);
    const u16 start = ega_get_display_start();
    const bool every_row =
        !frame_valid || start != frame_start || std::memcmp(palette, frame_palette, sizeof palette) != 0;
    u32 colours[16];
    for (int i = 0; i < 16; ++i) {
        u8 rgb[3];
        ega_palette_rgb(palette[i], rgb);
        colours[i] = static_cast<u32>(rgb[0]) << 16 | static_cast<u32>(rgb[1]) << 8 | rgb[2];
    }
    u32 row[EGA_WIDTH];
    for (int y = 0; y < EGA_HEIGHT; ++y) {
        const u16 address = static_cast<u16>(start + y * EGA_BYTES_PER_ROW);
        if (!every_row && !row_marked(blocks, address)) continue;
        ++counts.converted_rows;
        convert_row(address, colours, row);
        u32* target = frame + y * EGA_WIDTH;
        if (frame_valid && std::memcmp(row, target, sizeof row) == 0) continue;
        std::memcpy(target, row, sizeof row);
        if (y < pending_first) pending_first = y;
        if (y > pending_last) pending_last = y;
    }
    frame_valid = true;
    frame_start = start;
    std::memcpy(frame_palette, palette, sizeof palette);
}

// Copies the pending rows into the texture. False: the texture could not be
// locked (the rows stay pending).
bool upload_pending() {
    if (pending_last < pending_first) return true;
    const SDL_Rect rect{0, pending_first, EGA_WIDTH, pending_last - pending_first + 1};
    void* pixels = nullptr;
    int pitch = 0;
    if (!SDL_LockTexture(texture, &rect, &pixels, &pitch)) return false;
    for (int y = 0; y < rect.h; ++y)
        std::memcpy(static_cast<u8*>(pixels) + static_cast<std::size_t>(y) * pitch,
                    frame + (rect.y + y) * EGA_WIDTH, EGA_WIDTH * sizeof(u32));
    SDL_UnlockTexture(texture);
    counts.uploaded_rows += static_cast<unsigned long>(rect.h);
    pending_first = EGA_HEIGHT;
    pending_last = -1;
    return true;
}

int gcd(int a, int b) {
    while (b) {
        const int r = a % b;
        a = b;
        b = r;
    }
    return a;
}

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
    failure[0] = '\0';
    if (!SDL_Init(SDL_INIT_VIDEO)) return fail("SDL_Init");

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
        return fail("SDL_CreateWindowAndRenderer");
    }
    // Logical size = the 4:3 window size: any window keeps the shape with bars.
    SDL_SetRenderLogicalPresentation(renderer, width, height, SDL_LOGICAL_PRESENTATION_LETTERBOX);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);

    // 0x00RRGGBB, the window surface's usual format: the software renderer
    // then stretches without converting.
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                EGA_WIDTH, EGA_HEIGHT);
    if (!texture) return fail("SDL_CreateTexture");
    SDL_SetTextureScaleMode(texture, SDL_SCALEMODE_NEAREST);
    const char* renderer_name = SDL_GetRendererName(renderer);
    backbuffer_kept = renderer_name && SDL_strcmp(renderer_name, SDL_SOFTWARE_RENDERER) == 0;
    shown_valid = false;  // a new window shows nothing yet, and a new texture holds nothing
    frame_valid = false;
    pending_first = EGA_HEIGHT;
    pending_last = -1;
    return true;
}

// Converts what changed, uploads the rows that differ and draws. With the
// window at its logical size and a renderer that keeps its pixels, only the
// changed rows are drawn, widened to whole groups of rows that map onto
// whole window rows, so the window ends up as a full draw would leave it;
// a window with bars, of another size, or just exposed is drawn whole.
void video_present() {
    if (!texture) return;
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(window, &width, &height);
    const bool same_window = shown_valid && width == shown_width && height == shown_height;
    if (!ega_take_changed() && same_window && pending_last < pending_first) return;
    update_frame();
    const int first = pending_first, last = pending_last;
    if (same_window && last < first) return;  // the page changed back: nothing new to show
    if (!upload_pending()) return;

    int logical_width = 0, logical_height = 0;
    SDL_GetRenderLogicalPresentation(renderer, &logical_width, &logical_height, nullptr);
    // Rows per group: the fewest page rows that cover a whole number of window rows.
    const int group = height > 0 ? EGA_HEIGHT / gcd(EGA_HEIGHT, height) : EGA_HEIGHT;
    const bool exact_size = width == logical_width && height == logical_height;
    if (same_window && backbuffer_kept && exact_size && group <= EGA_HEIGHT / 8) {
        const int y0 = first / group * group;
        const int y1 = std::min(EGA_HEIGHT, (last / group + 1) * group);
        const SDL_FRect source{0.0f, static_cast<float>(y0), static_cast<float>(EGA_WIDTH),
                               static_cast<float>(y1 - y0)};
        const SDL_FRect target{0.0f, static_cast<float>(y0 * height / EGA_HEIGHT), static_cast<float>(width),
                               static_cast<float>((y1 - y0) * height / EGA_HEIGHT)};
        SDL_RenderTexture(renderer, texture, &source, &target);
        counts.drawn_rows += static_cast<unsigned long>(y1 - y0);
    } else {
        // The software renderer's window pixels are all covered by the picture
        // unless there are bars; other renderers start each frame undefined.
        if (!backbuffer_kept || !exact_size) SDL_RenderClear(renderer);
        SDL_RenderTexture(renderer, texture, nullptr, nullptr);
        counts.drawn_rows += EGA_HEIGHT;
    }
    SDL_RenderPresent(renderer);
    ++counts.presents;
    shown_valid = true;
    shown_width = width;
    shown_height = height;
}

video_counts video_get_counts() { return counts; }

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

const char* video_failure() { return failure; }

SDL_Window* video_get_window() { return window; }

void video_set_title(const char* title) {
    if (window) SDL_SetWindowTitle(window, title);
}

void video_delay(unsigned milliseconds) { SDL_Delay(milliseconds); }

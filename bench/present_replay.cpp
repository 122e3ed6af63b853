// A fixed present workload for instruction counts (callgrind), which do not
// depend on the machine's load: the page and the present of the host, with
// no game and no clock, in two parts like the states the bench measures.
//
//   menu  a text page whose one spinner cell turns 230 times (10 s of the
//         main menu at 23 turns a second), a present after each turn and
//         two unchanged presents between turns (the 60 Hz host present);
//   play  300 frames drawn on the hidden page, a row pattern moved on by
//         one pixel column each frame, then a flip and a present.
//
// Built by bench/callgrind.sh against the adapter and video sources of a
// tree; it uses only calls both the old and the new present have.
#include <SDL3/SDL.h>

#include <cstdio>
#include <cstring>

#include "platform/host/video.h"
#include "platform/pc/ega.h"

namespace {

void fill_cell(u16 page, int col, int row, int colour, u8 pattern) {
    for (int y = 0; y < 8; ++y)
        for (int p = 0; p < 4; ++p)
            ega_poke_plane(p, static_cast<u16>(page + (row * 8 + y) * 40 + col),
                           (colour >> p) & 1 ? static_cast<u8>(pattern ^ (y * 0x11)) : 0x00);
}

void menu() {
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 40; ++col) fill_cell(0, col, row, 1 + (col + row) % 15, 0x3C);
    ega_select_active_page(0);
    video_present();
    for (int turn = 0; turn < 230; ++turn) {
        fill_cell(0, 12, 14, 15, static_cast<u8>(1u << (turn % 8)));
        for (int i = 0; i < 3; ++i) video_present();
    }
}

void play() {
    for (int frame = 0; frame < 300; ++frame) {
        const int page = 1 - (frame & 1);
        const u16 base = static_cast<u16>(page << 13);
        for (int row = 0; row < 25; ++row)
            for (int col = 0; col < 40; ++col)
                fill_cell(base, col, row, 1 + (col + row + frame / 8) % 15, static_cast<u8>(0x81 >> (frame % 8)));
        ega_select_active_page(page);
        video_present();
    }
}

}  // namespace

int main(int argc, char** argv) {
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const char* part = argc > 1 ? argv[1] : "menu";
    ega_init();
    ega_set_video_mode(0x0D);
    if (!video_init("velto present replay", 3)) {
        std::fprintf(stderr, "present replay: %s\n", video_failure());
        return 1;
    }
    if (std::strcmp(part, "play") == 0) play();
    else menu();
    video_shutdown();
    std::printf("%s done\n", part);
    return 0;
}

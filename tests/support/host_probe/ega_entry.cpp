// Game entry of the EGA probe: draws a known picture through the emulated
// adapter's ports and latches, shows it, then idles until the host ends it.
//
// The picture (page 1, shown): rows 0-99 hold 16 vertical bands of 20
// pixels, band b in colour b; rows 100-199 a checkerboard of 8 x 8 cells in
// colours 14 (even cells) and 1 (odd). Palette register 1 is set to 0x3F,
// so colour 1 shows white. Page 0 is filled with colour 4 as a decoy.
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/pc/ega.h"
#include "platform/pc/game_entry.h"
#include "platform/pc/host_services.h"
#include "platform/pc/ports.h"

namespace {

int PatternColor(int x, int y) {
    if (y < 100) return x / 20;
    return ((x / 8) + (y / 8)) % 2 ? 1 : 14;
}

// One pixel in write mode 2: the bit mask picks the pixel, the read loads
// the latches so the byte's other pixels stay.
void PutPixel(int page, int x, int y, int color) {
    const u16 offset = static_cast<u16>(page * 0x2000 + y * 40 + x / 8);
    outport(0x3CE, (0x80 >> (x % 8)) << 8 | 0x08);
    ega_read(offset);
    ega_write(offset, static_cast<u8>(color));
}

}  // namespace

int InnerMain(int, char*[]) {
    ega_set_video_mode(0x0D);
    outport(0x3C4, 0x0F02);  // all planes
    outport(0x3CE, 0x0205);  // write mode 2
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            PutPixel(0, x, y, 4);
            PutPixel(1, x, y, PatternColor(x, y));
        }
    outport(0x3CE, 0xFF08);
    outport(0x3CE, 0x0005);
    ega_set_palette_register(1, 0x3F);
    ega_select_active_page(1);
    platform_page_flipped();
    std::printf("probe: drawn\n");  // screenshots from here on show the picture
    std::fflush(stdout);

    // The test ends the process once it has its screenshot; give up on our
    // own after a while so a lost test never leaves the probe behind.
    for (int i = 0; i < 600; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    platform_exit(0);
}

// The probe stands in for episode one: the host looks for that pair.
episode_files game_episode_files() { return {"VELTO1.STN", "VELTO1.VOL"}; }
// Its placeholder files hold nothing to check: every episode passes.
bool game_check_episode(char*, std::size_t) { return true; }

game_status game_status_read() { return {}; }

// The present: a known page shown in an offscreen window through the
// software renderer, read back from the window (scale, letterbox bars,
// palette).
#include "platform/host/video.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/pc/ega.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// SDL's video start keeps a few allocations of the libraries it loads for
// the rest of the process; the leak check leaves out what it allocates.
using LeakCheckPause = __lsan::ScopedDisabler;
#else
struct LeakCheckPause {
    LeakCheckPause() {}
    ~LeakCheckPause() {}
};
#endif

namespace {

struct Rgb {
    u8 r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

// Cell (col, row) of page 0 in colour 1 + (col + 3 * row) % 15: never colour
// 0, so every picture pixel differs from the black bars.
int CellColour(int col, int row) { return 1 + (col + 3 * row) % 15; }

void PaintPage() {
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 40; ++col)
            for (int y = 0; y < 8; ++y)
                for (int p = 0; p < 4; ++p)
                    ega_poke_plane(p, static_cast<u16>((row * 8 + y) * 40 + col),
                                   (CellColour(col, row) >> p) & 1 ? 0xFF : 0x00);
}

class PresentTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        // No GL behind the window's surface either: Mesa's own worker threads
        // are not built for ThreadSanitizer and trip it on shutdown.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_SHUTDOWN_DBUS_ON_QUIT, "1");  // no session-bus state left at exit
        SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "VELTO_SCALE", "2", true);
        ega_init();
        ega_set_video_mode(0x0D);
        PaintPage();
        // A few palette registers with EGA colours whose RGB is known.
        ega_set_palette_register(1, 0x01);   // blue
        ega_set_palette_register(4, 0x04);   // red
        ega_set_palette_register(6, 0x06);   // brown: green halved
        ega_set_palette_register(15, 0x3F);  // white
        ega_set_palette_register(9, 0x3A);   // bright green
        bool started;
        {
            LeakCheckPause pause;
            started = video_init("velto present test", 3);
        }
        ASSERT_TRUE(started) << video_failure();
        window_ = video_get_window();
        ASSERT_NE(window_, nullptr);
        renderer_ = SDL_GetRenderer(window_);
        ASSERT_NE(renderer_, nullptr);
        picture_.resize(EGA_RGB_SIZE);
        video_render_rgb(picture_.data());
    }
    void TearDown() override {
        if (shown_) SDL_DestroySurface(shown_);
        LeakCheckPause pause;
        video_shutdown();
        SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), "VELTO_SCALE");
        SDL_ResetHint(SDL_HINT_VIDEO_DRIVER);
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
        SDL_ResetHint(SDL_HINT_SHUTDOWN_DBUS_ON_QUIT);
        ega_init();
    }

    // Resizes the window (when asked), presents and reads the window back.
    void PresentAt(int width, int height) {
        if (shown_) SDL_DestroySurface(shown_);
        shown_ = nullptr;
        if (width > 0) {
            LeakCheckPause pause;
            ASSERT_TRUE(SDL_SetWindowSize(window_, width, height)) << SDL_GetError();
            SDL_SyncWindow(window_);
            SDL_PumpEvents();
        }
        {
            // SDL's renderer keeps a little state from its first frame for the
            // process; the present's own work is plain malloc and free.
            LeakCheckPause pause;
            video_present();
        }
        // The read covers the logical area only: switch the logical
        // presentation off for it to read the whole window (the software
        // renderer keeps the presented pixels in the window surface).
        int logicalW = 0, logicalH = 0;
        SDL_RendererLogicalPresentation mode = SDL_LOGICAL_PRESENTATION_DISABLED;
        ASSERT_TRUE(SDL_GetRenderLogicalPresentation(renderer_, &logicalW, &logicalH, &mode));
        EXPECT_EQ(mode, SDL_LOGICAL_PRESENTATION_LETTERBOX);
        SDL_SetRenderLogicalPresentation(renderer_, 0, 0, SDL_LOGICAL_PRESENTATION_DISABLED);
        shown_ = SDL_RenderReadPixels(renderer_, nullptr);
        SDL_SetRenderLogicalPresentation(renderer_, logicalW, logicalH, mode);
        ASSERT_NE(shown_, nullptr) << SDL_GetError();
    }
    Rgb Shown(int x, int y) const {
        Rgb c{};
        u8 a = 0;
        EXPECT_TRUE(SDL_ReadSurfacePixel(shown_, x, y, &c.r, &c.g, &c.b, &a)) << x << ", " << y;
        return c;
    }
    Rgb Source(int x, int y) const {
        const u8* p = &picture_[(static_cast<std::size_t>(y) * EGA_WIDTH + x) * 3];
        return {p[0], p[1], p[2]};
    }
    static bool Black(const Rgb& c) { return c == Rgb{0, 0, 0}; }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* shown_ = nullptr;
    std::vector<u8> picture_;
};

TEST_F(PresentTest, PageFillsTheWindowStretchedTo4By3OrLetterboxed) {
    struct Case {
        const char* name;
        int width, height;            // 0: the window as opened (VELTO_SCALE 2)
        int left, top, shownW, shownH;  // where the picture lands
    };
    const Case cases[] = {
        {"the window as opened: 640 x 480, no bars", 0, 0, 0, 0, 640, 480},
        {"a wider window: bars left and right", 1000, 480, 180, 0, 640, 480},
        {"a taller window: bars above and below", 640, 800, 0, 160, 640, 480},
        {"a larger 4:3 window: the picture grows", 960, 720, 0, 0, 960, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PresentAt(c.width, c.height);
        const int width = c.width ? c.width : 640, height = c.height ? c.height : 480;
        ASSERT_EQ(shown_->w, width);
        ASSERT_EQ(shown_->h, height);

        // Every cell's centre shows that cell's colour where the scale puts it.
        int wrong = 0;
        for (int row = 0; row < 25; ++row) {
            for (int col = 0; col < 40; ++col) {
                const int sx = col * 8 + 4, sy = row * 8 + 4;
                const int x = c.left + (2 * sx + 1) * c.shownW / (2 * EGA_WIDTH);
                const int y = c.top + (2 * sy + 1) * c.shownH / (2 * EGA_HEIGHT);
                if (!(Shown(x, y) == Source(sx, sy))) {
                    if (++wrong <= 5) ADD_FAILURE() << "cell " << col << ", " << row << " at " << x << ", " << y
                                                    << ": " << Shown(x, y) << " for " << Source(sx, sy);
                }
            }
        }
        EXPECT_EQ(wrong, 0);

        // The picture's extent along a middle row and a middle column: black
        // bars outside, picture (never black) inside, to the pixel.
        const int midY = c.top + c.shownH / 2, midX = c.left + c.shownW / 2;
        int firstX = -1, lastX = -1, firstY = -1, lastY = -1;
        for (int x = 0; x < width; ++x)
            if (!Black(Shown(x, midY))) {
                if (firstX < 0) firstX = x;
                lastX = x;
            }
        for (int y = 0; y < height; ++y)
            if (!Black(Shown(midX, y))) {
                if (firstY < 0) firstY = y;
                lastY = y;
            }
        EXPECT_EQ(firstX, c.left);
        EXPECT_EQ(lastX, c.left + c.shownW - 1);
        EXPECT_EQ(firstY, c.top);
        EXPECT_EQ(lastY, c.top + c.shownH - 1);
        int barPixels = 0, blackBar = 0;
        for (int y = 0; y < height; y += 7)
            for (int x = 0; x < width; x += 7)
                if (x < c.left || x >= c.left + c.shownW || y < c.top || y >= c.top + c.shownH) {
                    ++barPixels;
                    blackBar += Black(Shown(x, y));
                }
        EXPECT_EQ(blackBar, barPixels) << "the bars are black";
    }
}

TEST_F(PresentTest, EveryPixelOfTheWindowIsItsSourcePixelUnfiltered) {
    // Scale 2 and 200 rows shown as 480: window pixel (x, y) shows source
    // pixel (x / 2, y * 200 / 480) wherever the row mapping is not on a
    // boundary; no pixel is a blend of two colours.
    PresentAt(0, 0);
    int wrong = 0, blends = 0;
    for (int y = 0; y < 480; ++y) {
        const double exact = (y + 0.5) * 200.0 / 480.0;
        const int sy = static_cast<int>(exact);
        const bool nearBoundary = exact - sy < 0.05 || exact - sy > 0.95;
        for (int x = 0; x < 640; ++x) {
            const Rgb shown = Shown(x, y);
            if (!nearBoundary && !(shown == Source(x / 2, sy))) ++wrong;
            if (!(shown == Source(x / 2, sy)) && !(shown == Source(x / 2, sy > 0 ? sy - 1 : 0)) &&
                !(shown == Source(x / 2, sy < 199 ? sy + 1 : 199)))
                ++blends;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(blends, 0);
}

TEST_F(PresentTest, ThePaletteRegistersGiveTheColoursShown) {
    struct Case {
        int colour;
        Rgb rgb;
    };
    const Case cases[] = {
        {1, {0x00, 0x00, 0xAA}}, {4, {0xAA, 0x00, 0x00}}, {6, {0xAA, 0x55, 0x00}},
        {15, {0xFF, 0xFF, 0xFF}}, {9, {0x55, 0xFF, 0x55}},
    };
    PresentAt(0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        // The first cell of that colour in row 0.
        int col = 0;
        while (CellColour(col, 0) != c.colour) ++col;
        EXPECT_EQ(Shown(col * 16 + 8, 10), c.rgb);
    }
    // A palette change shows at the next present.
    ega_set_palette_register(15, 0x04);
    video_render_rgb(picture_.data());
    PresentAt(0, 0);
    int col = 0;
    while (CellColour(col, 0) != 15) ++col;
    EXPECT_EQ(Shown(col * 16 + 8, 10), (Rgb{0xAA, 0x00, 0x00}));
}

}  // namespace

namespace {

TEST_F(PresentTest, AnUnchangedPageIsNotDrawnAgainUntilItChangesOrTheWindowIsExposed) {
    const Rgb green{0x00, 0xFF, 0x00};
    auto paint_window_green = [this, green] {
        SDL_SetRenderDrawColor(renderer_, green.r, green.g, green.b, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderPresent(renderer_);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    };
    PresentAt(0, 0);
    EXPECT_EQ(Shown(8, 10), Source(4, 4));

    paint_window_green();
    PresentAt(0, 0);
    EXPECT_EQ(Shown(8, 10), green) << "an unchanged page in an unchanged window is presented again";

    video_invalidate();  // the window was exposed
    PresentAt(0, 0);
    EXPECT_EQ(Shown(8, 10), Source(4, 4));

    paint_window_green();
    ega_poke_plane(0, 0, 0x00);  // the page changes: cell (0, 0) loses plane 0
    video_render_rgb(picture_.data());
    PresentAt(0, 0);
    EXPECT_EQ(Shown(8, 10), Source(4, 4));
    EXPECT_EQ(Shown(8, 0), Source(4, 0));
}

}  // namespace

namespace {

// Paints cell (col, row) of page 0 in colour `colour` through the planes.
void PaintCell(int col, int row, int colour) {
    for (int y = 0; y < 8; ++y)
        for (int p = 0; p < 4; ++p)
            ega_poke_plane(p, static_cast<u16>((row * 8 + y) * 40 + col), (colour >> p) & 1 ? 0xFF : 0x00);
}

video_counts Since(const video_counts& before) {
    const video_counts now = video_get_counts();
    return {now.presents - before.presents, now.converted_rows - before.converted_rows,
            now.uploaded_rows - before.uploaded_rows, now.drawn_rows - before.drawn_rows};
}

class PresentChangeTest : public PresentTest {
protected:
    // Opens the window again at scale s (window 320*s x 240*s).
    void ReopenAtScale(int s) {
        {
            LeakCheckPause pause;
            video_shutdown();
        }
        // SDL_Quit dropped the hints.
        SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_SHUTDOWN_DBUS_ON_QUIT, "1");
        SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "VELTO_SCALE", std::to_string(s).c_str(), true);
        bool started;
        {
            LeakCheckPause pause;
            started = video_init("velto present test", 3);
        }
        ASSERT_TRUE(started) << video_failure();
        window_ = video_get_window();
        renderer_ = SDL_GetRenderer(window_);
    }
    std::vector<Rgb> Window() const {
        std::vector<Rgb> all;
        for (int y = 0; y < shown_->h; ++y)
            for (int x = 0; x < shown_->w; ++x) all.push_back(Shown(x, y));
        return all;
    }
};

TEST_F(PresentChangeTest, AChangedCellIsConvertedAndDrawnAloneAndLeavesTheWindowAsAFullDrawWould) {
    struct Cell {
        int col, row;
    };
    // Corners, a middle cell, and rows that start and end row groups.
    const Cell cells[] = {{0, 0}, {39, 24}, {17, 12}, {5, 7}, {30, 18}};
    for (int scale : {2, 3}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        ReopenAtScale(scale);
        PresentAt(0, 0);
        for (const Cell& c : cells) {
            SCOPED_TRACE("cell " + std::to_string(c.col) + ", " + std::to_string(c.row));
            // A colour the cell has not shown before at either scale.
            PaintCell(c.col, c.row, 1 + (CellColour(c.col, c.row) + scale) % 15);
            const video_counts before = video_get_counts();
            PresentAt(0, 0);
            const video_counts made = Since(before);
            EXPECT_EQ(made.presents, 1u);
            EXPECT_EQ(made.converted_rows, 8u) << "only the cell's rows";
            EXPECT_EQ(made.uploaded_rows, 8u);
            EXPECT_LT(made.drawn_rows, 20u) << "the cell's rows, widened to whole row groups";
            const int x = (c.col * 8 + 4) * scale, y = (c.row * 8 + 4) * 240 * scale / 200;
            video_render_rgb(picture_.data());
            EXPECT_EQ(Shown(x, y), Source(c.col * 8 + 4, c.row * 8 + 4));
            const std::vector<Rgb> partial = Window();

            video_invalidate();
            PresentAt(0, 0);
            const std::vector<Rgb> full = Window();
            ASSERT_EQ(partial.size(), full.size());
            int differ = 0;
            for (std::size_t i = 0; i < full.size(); ++i) differ += !(partial[i] == full[i]);
            EXPECT_EQ(differ, 0) << "window pixels that differ from a full draw";
        }
    }
}

TEST_F(PresentChangeTest, NoChangeOrAChangeUndoneBeforeThePresentUploadsNothing) {
    PresentAt(0, 0);
    video_counts before = video_get_counts();
    video_present();
    EXPECT_EQ(Since(before).presents, 0u);
    EXPECT_EQ(Since(before).converted_rows, 0u);

    // The same bytes written again through the card: no mark at all.
    ega_set_palette_register(0, ega_get_palette_register(0));
    (void)ega_read(0);
    ega_out_word(EGA_PORT_GC_INDEX, static_cast<u16>(1 << 8 | EGA_GC_MODE));  // write mode 1: the latches
    ega_write(0, 0x00);
    ega_out_word(EGA_PORT_GC_INDEX, EGA_GC_MODE);
    ASSERT_EQ(ega_peek_plane(0, 0), 0xFF) << "cell (0, 0) is colour 1";
    before = video_get_counts();
    video_present();
    EXPECT_EQ(Since(before).converted_rows, 0u);
    EXPECT_EQ(Since(before).presents, 0u);

    // A cell drawn over and restored before the present: its rows are
    // looked at, nothing differs, nothing is uploaded or presented.
    PaintCell(3, 3, 2);
    PaintCell(3, 3, CellColour(3, 3));
    before = video_get_counts();
    video_present();
    EXPECT_EQ(Since(before).converted_rows, 8u);
    EXPECT_EQ(Since(before).uploaded_rows, 0u);
    EXPECT_EQ(Since(before).presents, 0u);
}

TEST_F(PresentChangeTest, APaletteOrDisplayStartChangeConvertsEveryRow) {
    PresentAt(0, 0);
    // Colour 15 appears in some cells of every fifth cell row only... count the rows that hold it.
    int rows_with_15 = 0;
    for (int row = 0; row < 25; ++row) {
        bool has = false;
        for (int col = 0; col < 40; ++col) has |= CellColour(col, row) == 15;
        rows_with_15 += has ? 8 : 0;
    }
    ega_set_palette_register(15, 0x04);
    video_counts before = video_get_counts();
    PresentAt(0, 0);
    EXPECT_EQ(Since(before).converted_rows, 200u);
    EXPECT_EQ(Since(before).uploaded_rows, static_cast<unsigned long>(rows_with_15));
    int col = 0;
    while (CellColour(col, 0) != 15) ++col;
    EXPECT_EQ(Shown(col * 16 + 8, 10), (Rgb{0xAA, 0x00, 0x00}));

    // Page 1 (offset 8192) is blank: every row is converted and uploaded.
    ega_select_active_page(1);
    before = video_get_counts();
    PresentAt(0, 0);
    EXPECT_EQ(Since(before).converted_rows, 200u);
    EXPECT_EQ(Since(before).uploaded_rows, 200u);
    EXPECT_TRUE(Black(Shown(8, 10)));
    // A change on the hidden page 0 shows once page 0 is displayed again.
    PaintCell(0, 0, 9);
    PresentAt(0, 0);
    EXPECT_TRUE(Black(Shown(8, 10)));
    ega_select_active_page(0);
    PresentAt(0, 0);
    EXPECT_EQ(Shown(8, 10), (Rgb{0x55, 0xFF, 0x55}));
}

// The game thread draws through the card's registers, flips pages and
// changes the palette while the main thread presents: the present reads only
// what the adapter shares (the ThreadSanitizer build checks), and once the
// drawing stops the window shows the final page exactly.
TEST_F(PresentChangeTest, PresentsWhileAnotherThreadDrawsEndOnTheFinalPicture) {
    PresentAt(0, 0);
    std::atomic<bool> done{false};
    std::thread game([&done] {
        for (int round = 0; round < 400; ++round) {
            ega_out_word(EGA_PORT_SEQ_INDEX, static_cast<u16>((round % 15 + 1) << 8 | EGA_SEQ_MAP_MASK));
            for (int i = 0; i < 200; ++i) {
                const u16 at = static_cast<u16>((round & 1) * 8192 + (round * 37 + i * 41) % 8000);
                (void)ega_read(at);
                ega_write(at, static_cast<u8>(round + i));
            }
            ega_set_palette_register(static_cast<u8>(round % 16), static_cast<u8>(round % 64));
            ega_select_active_page(round & 1);
        }
        ega_out_word(EGA_PORT_SEQ_INDEX, 0x0F << 8 | EGA_SEQ_MAP_MASK);
        done.store(true);
    });
    while (!done.load()) video_present();
    game.join();
    PresentAt(0, 0);
    const std::vector<Rgb> last = Window();
    video_render_rgb(picture_.data());
    int wrong = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const double exact = (y + 0.5) * 200.0 / 480.0;
            const int sy = static_cast<int>(exact);
            if (exact - sy < 0.05 || exact - sy > 0.95) continue;  // row boundaries, as above
            wrong += !(last[static_cast<std::size_t>(y) * 640 + x] == Source(x / 2, sy));
        }
    EXPECT_EQ(wrong, 0);
}

TEST(ChangeBlocksTest, AChangedByteMarksItsBlockOnceAndAnUnchangedOneNothing) {
    ega_init();
    ega_set_video_mode(0x0D);
    u64 blocks[EGA_BLOCK_WORDS];
    ega_take_changed_blocks(blocks);
    ega_take_changed_blocks(blocks);
    for (u64 word : blocks) EXPECT_EQ(word, 0u);

    const u16 offsets[] = {0, 31, 32, 8191, 65535};
    for (u16 offset : offsets) {
        SCOPED_TRACE(offset);
        (void)ega_read(offset);
        ega_write(offset, 0x00);  // the planes hold 0 already: no change
        ega_take_changed_blocks(blocks);
        for (u64 word : blocks) EXPECT_EQ(word, 0u);
        ega_write(offset, 0x5A);
        ega_take_changed_blocks(blocks);
        const unsigned block = offset / EGA_BLOCK_BYTES;
        for (int w = 0; w < EGA_BLOCK_WORDS; ++w)
            EXPECT_EQ(blocks[w], w == static_cast<int>(block / 64) ? u64{1} << (block % 64) : 0u) << "word " << w;
        ega_take_changed_blocks(blocks);
        for (u64 word : blocks) EXPECT_EQ(word, 0u) << "taken marks are cleared";
    }
    ega_init();
}

}  // namespace

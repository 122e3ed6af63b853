// PNG writer and screenshots: the file layout, the stored-block stream, the
// checksums, and the pixels of a screenshot of the displayed EGA page.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "platform/host/png.h"
#include "platform/host/video.h"
#include "platform/pc/ega.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<u8>;

u32 Be32(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3]; }

// Bitwise CRC-32, independent of the writer's table.
u32 SlowCrc(const u8* data, std::size_t n) {
    u32 c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

struct Png {
    u32 width = 0, height = 0;
    Bytes ihdr, idat;
    std::vector<std::string> chunk_types;
};

// Parses the file, checking the signature and every chunk CRC.
Png ReadPng(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const u8 signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Png png;
    EXPECT_GE(file.size(), 8u);
    EXPECT_TRUE(std::equal(signature, signature + 8, file.begin()));
    std::size_t pos = 8;
    while (pos + 12 <= file.size()) {
        const u32 len = Be32(&file[pos]);
        const std::string type(file.begin() + pos + 4, file.begin() + pos + 8);
        EXPECT_LE(pos + 12 + len, file.size());
        EXPECT_EQ(Be32(&file[pos + 8 + len]), SlowCrc(&file[pos + 4], len + 4)) << type;
        const Bytes data(file.begin() + pos + 8, file.begin() + pos + 8 + len);
        if (type == "IHDR") png.ihdr = data;
        if (type == "IDAT") png.idat = data;
        png.chunk_types.push_back(type);
        pos += 12 + len;
    }
    EXPECT_EQ(pos, file.size());
    if (png.ihdr.size() == 13) {
        png.width = Be32(&png.ihdr[0]);
        png.height = Be32(&png.ihdr[4]);
    }
    return png;
}

// Walks the stored blocks of a zlib stream; returns the inflated bytes.
Bytes InflateStored(const Bytes& z, int* blocks) {
    Bytes out;
    *blocks = 0;
    EXPECT_GE(z.size(), 6u);
    EXPECT_EQ(z[0], 0x78);
    EXPECT_EQ(z[1], 0x01);
    EXPECT_EQ((z[0] * 256 + z[1]) % 31, 0);
    std::size_t pos = 2;
    bool last = z.size() == 6;  // empty data: no block at all
    while (!last && pos + 5 <= z.size()) {
        EXPECT_EQ(z[pos] & 0xFE, 0) << "stored block header";
        last = z[pos] & 1;
        const unsigned len = z[pos + 1] | z[pos + 2] << 8;
        const unsigned nlen = z[pos + 3] | z[pos + 4] << 8;
        EXPECT_EQ(len ^ 0xFFFFu, nlen);
        if (!last) {
            EXPECT_EQ(len, 65535u);
        }
        out.insert(out.end(), z.begin() + pos + 5, z.begin() + pos + 5 + len);
        pos += 5 + len;
        ++*blocks;
    }
    EXPECT_EQ(pos + 4, z.size());
    EXPECT_EQ(Be32(&z[pos]), png_adler32(out.data(), out.size()));
    return out;
}

class PngTest : public testing::Test {
protected:
    void SetUp() override {
        // A folder of its own for each case (a parameterised case's name
        // holds a slash, which would leave a parent folder behind).
        std::string name = (fs::temp_directory_path() / "velto-png-XXXXXX").string();
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir_ = name;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

struct SizeCase {
    int width, height, blocks;
};
class PngSizes : public PngTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(PngSizes, StoredStreamInflatesToRawRows) {
    const SizeCase c = GetParam();
    Bytes rgb(static_cast<std::size_t>(c.width) * c.height * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<u8>(i * 7 + i / 991);
    const fs::path file = dir_ / "image.png";
    ASSERT_TRUE(png_write_rgb(file.c_str(), rgb.data(), c.width, c.height));

    const Png png = ReadPng(file);
    EXPECT_EQ(png.chunk_types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    ASSERT_EQ(png.ihdr.size(), 13u);
    EXPECT_EQ(png.width, u32(c.width));
    EXPECT_EQ(png.height, u32(c.height));
    EXPECT_EQ(Bytes(png.ihdr.begin() + 8, png.ihdr.end()), (Bytes{8, 2, 0, 0, 0}));

    int blocks = 0;
    const Bytes raw = InflateStored(png.idat, &blocks);
    EXPECT_EQ(blocks, c.blocks);
    const std::size_t row = 3 * static_cast<std::size_t>(c.width) + 1;
    EXPECT_EQ(png.idat.size(), 2 + raw.size() + 5 * std::size_t(blocks) + 4);
    ASSERT_EQ(raw.size(), row * c.height);
    for (int y = 0; y < c.height; ++y) {
        ASSERT_EQ(raw[y * row], 0) << "filter byte of row " << y;
        ASSERT_TRUE(std::equal(raw.begin() + y * row + 1, raw.begin() + (y + 1) * row,
                               rgb.begin() + y * (row - 1)))
            << "row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngSizes,
                         testing::Values(SizeCase{640, 400, 12},  // 11 full blocks and a short one
                                         SizeCase{320, 200, 3},
                                         SizeCase{28, 771, 1},    // exactly 65535 raw bytes
                                         SizeCase{1, 16384, 2},   // 65536: one byte spills
                                         SizeCase{1, 1, 1}));

TEST(PngChecksums, KnownValues) {
    const u8 text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(png_crc32(text, 9), 0xCBF43926u);
    EXPECT_EQ(png_adler32(text, 9), 0x091E01DEu);
    EXPECT_EQ(png_adler32(nullptr, 0), 1u);
    // Adler's modulus: a long run of 0xFF wraps s1 and s2.
    const Bytes ff(100000, 0xFF);
    u32 s1 = 1, s2 = 0;
    for (u8 b : ff) {
        s1 = (s1 + b) % 65521;
        s2 = (s2 + s1) % 65521;
    }
    EXPECT_EQ(png_adler32(ff.data(), ff.size()), s2 << 16 | s1);
}

TEST_F(PngTest, UnwritablePathFails) {
    const u8 rgb[3] = {1, 2, 3};
    EXPECT_FALSE(png_write_rgb((dir_ / "missing" / "x.png").c_str(), rgb, 1, 1));
    EXPECT_FALSE(video_write_png((dir_ / "missing" / "y.png").c_str(), 2));
}

// A screenshot is the displayed page through the palette, each pixel
// repeated `scale` times both ways (not stretched to 4:3).
TEST_F(PngTest, ScreenshotRepeatsDisplayedPixels) {
    ega_init();
    // Page 1 shown: pixel (8, 0) colour 9 (palette 0x39: 55 55 FF); (0, 199)
    // colour 6 remapped to brown. Page 0 holds a decoy.
    ega_poke_plane(0, 0x2001, 0x80);
    ega_poke_plane(3, 0x2001, 0x80);
    ega_poke_plane(1, 0x2000 + 199 * 40, 0x80);
    ega_poke_plane(2, 0x2000 + 199 * 40, 0x80);
    ega_poke_plane(0, 0x0000, 0xFF);
    ega_set_palette_register(6, 0x06);
    ega_select_active_page(1);

    for (int scale : {1, 2, 3}) {
        const fs::path file = dir_ / ("shot" + std::to_string(scale) + ".png");
        ASSERT_TRUE(video_write_png(file.c_str(), scale));
        const int s = scale < 2 ? 1 : scale;
        const Png png = ReadPng(file);
        ASSERT_EQ(png.width, u32(320 * s));
        ASSERT_EQ(png.height, u32(200 * s));
        int blocks = 0;
        const Bytes raw = InflateStored(png.idat, &blocks);
        const std::size_t row = 320u * s * 3 + 1;
        auto pixel = [&](int x, int y) {
            const u8* p = &raw[y * row + 1 + x * 3];
            return (u32(p[0]) << 16) | (u32(p[1]) << 8) | p[2];
        };
        for (int dy = 0; dy < s; ++dy)
            for (int dx = 0; dx < s; ++dx) {
                EXPECT_EQ(pixel(8 * s + dx, dy), 0x5555FFu) << scale;
                EXPECT_EQ(pixel(dx, 199 * s + dy), 0xAA5500u) << scale;
                EXPECT_EQ(pixel(dx, dy), 0u) << scale;
            }
        EXPECT_EQ(pixel(9 * s, 0), 0u);
    }
}

// The same files through Python's zlib, an independent inflater.
TEST_F(PngTest, StandardReaderAccepts) {
    if (std::system("python3 -c 'import zlib' >/dev/null 2>&1") != 0) GTEST_FAIL() << "python3 with zlib is needed to decode the PNG";
    const fs::path checker = fs::path(__FILE__).parent_path().parent_path() / "e2e" / "png_check.py";
    ASSERT_TRUE(fs::exists(checker));
    ega_init();
    ASSERT_TRUE(video_write_png((dir_ / "a.png").c_str(), 2));
    const std::string cmd = "python3 '" + checker.string() + "' '" + (dir_ / "a.png").string() +
                            "' 640 400 12";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

struct ScaleCase {
    const char* env;
    int usable_w, usable_h;
    bool have_usable;
    int expect;
};
// Readable, stable test names (the default dump would show the pointer and
// the struct's padding).
void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << (c.env ? "\"" + std::string(c.env) + "\"" : std::string("unset")) << " ";
    if (c.have_usable)
        *os << c.usable_w << "x" << c.usable_h;
    else
        *os << "no-usable-area";
}
class VideoScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(VideoScale, ChoosesWindowScale) {
    const ScaleCase& c = GetParam();
    EXPECT_EQ(video_choose_scale(c.env, 3, c.have_usable, c.usable_w, c.usable_h), c.expect);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, VideoScale,
    testing::Values(ScaleCase{"2", 640, 480, true, 2},      // taken whatever the screen
                    ScaleCase{"7", 0, 0, false, 7},
                    ScaleCase{"0", 1920, 1040, true, 3},    // 0: automatic
                    ScaleCase{"-4", 1920, 1040, true, 3},
                    ScaleCase{"x2", 1280, 720, true, 2},
                    ScaleCase{" 2", 1920, 1040, true, 3},   // must start with a digit
                    ScaleCase{"+2", 1920, 1040, true, 3},
                    ScaleCase{"", 1920, 1040, true, 3},
                    ScaleCase{"5x", 640, 480, true, 5},     // the digits are the value
                    ScaleCase{"99999999999999999999", 1920, 1040, true, 3},  // out of long range
                    ScaleCase{"8000000", 1920, 1040, true, 3},  // 320 * v overflows an int
                    ScaleCase{"6710886", 1920, 1040, true, 6710886},  // the largest that fits
                    ScaleCase{nullptr, 1920, 1040, true, 3},
                    ScaleCase{nullptr, 1280, 720, true, 2},
                    ScaleCase{nullptr, 800, 600, true, 2},
                    ScaleCase{nullptr, 640, 480, true, 1},
                    ScaleCase{nullptr, 0, 0, false, 3}));

TEST(VideoScaleDefault, NonPositiveDefaultMeansThreeAndOneStaysOne) {
    EXPECT_EQ(video_choose_scale(nullptr, 0, false, 0, 0), 3);
    EXPECT_EQ(video_choose_scale(nullptr, 1, true, 1920, 1040), 1);
    EXPECT_EQ(video_choose_scale(nullptr, 5, true, 1920, 1040), 4);  // 960 < 977
}

}  // namespace

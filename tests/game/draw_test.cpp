// Sprite, player, cartoon and full-screen picture drawing, read back from
// the emulated video memory as labelled screen cells.
#include "game/engine/draw.h"
#include "game/gameplay/player.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "game/engine/group_files.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/music.h"
#include "game/engine/timer.h"
#include "game/session/startup.h"
#include "platform/pc/ega.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"
#include "tests/support/ega_decode.h"
#include "tests/support/interrupt_pump.h"
#include "tests/support/no_descriptors.h"
#include "tests/support/temp_folder.h"
#include "tools/mkepisode/group_writer.h"

namespace {

constexpr int kFrameTiles = 6;  // the 2 x 3 test frame

// Masked tile k of the test frame: every pixel opaque, row r in colour
// (k + r) % 14 + 1, so tiles differ from each other and from their own flip.
std::vector<u8> FrameTileBytes(int k) {
    std::vector<u8> t(MASKED_TILE_BYTES, 0);
    for (int r = 0; r < 8; ++r) {
        int colour = (k + r) % 14 + 1;
        t[r * 5] = 0x00;
        for (int p = 0; p < 4; ++p) t[r * 5 + 1 + p] = (colour >> p) & 1 ? 0xFF : 0x00;
    }
    return t;
}

EgaCell Flip(EgaCell cell) {
    EgaCell out;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) out.pixel[r][c] = cell.pixel[7 - r][c];
    return out;
}

void PutWord(std::vector<u8>& table, int word, u16 value) {
    if (table.size() < static_cast<std::size_t>(word * 2 + 2)) table.resize(word * 2 + 2, 0);
    table[word * 2] = static_cast<u8>(value);
    table[word * 2 + 1] = static_cast<u8>(value >> 8);
}

void PutFrame(std::vector<u8>& table, int word, u16 h, u16 w, u16 offset, u16 chunk) {
    PutWord(table, word, h);
    PutWord(table, word + 1, w);
    PutWord(table, word + 2, offset);
    PutWord(table, word + 3, chunk);
}

// Sprite types of the test table:
//   0: frame 0, 2 rows x 3 columns, tiles 0-5 of chunk 0
//   1: its frame list lies past the table's end
//   2: a frame naming tile chunk 3, which does not exist
//   3: 2 x 2 starting at tile 4 of 6: only its top row is loaded data
std::vector<u8> ActorInfoTable() {
    std::vector<u8> t;
    PutWord(t, 0, 4);
    PutWord(t, 1, 0xFFF0);
    PutWord(t, 2, 8);
    PutWord(t, 3, 12);
    PutFrame(t, 4, 2, 3, 0, 0);
    PutFrame(t, 8, 1, 1, 0, 3);
    PutFrame(t, 12, 2, 2, 4 * MASKED_TILE_BYTES, 0);
    return t;
}

// The player table: type 0's list, frame 0 the 2 x 3 frame.
std::vector<u8> PlayerInfoTable() {
    std::vector<u8> t;
    PutWord(t, 0, 1);
    PutFrame(t, 1, 2, 3, 0, 0);
    return t;
}

class DrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        interrupts_init();
        hardware_init();
        ega_init();
        ResetDrawGlobals();
        ResetInputGlobals();
        ResetLowlevelEgaGlobals();
        SetVideoMode(0x0D);
        SelectDrawPage(0);

        for (int k = 0; k < kFrameTiles; ++k) {
            auto t = FrameTileBytes(k);
            tiles_.insert(tiles_.end(), t.begin(), t.end());
        }
        actorInfo_ = ActorInfoTable();
        playerInfo_ = PlayerInfoTable();
        map_.assign(MAP_DATA_SIZE / 2 + 1, 0);
        attributes_.assign(TILE_ATTRIBUTE_DATA_SIZE, 0);
        attributes_[100 / 8] = 0x20;  // cell value 100 stays in front of sprites

        actorInfoData = actorInfo_.data();
        actorInfoDataSize = static_cast<u32>(actorInfo_.size());
        for (int c = 0; c < 3; ++c) {
            actorTileData[c] = tiles_.data();
            actorTileDataSize[c] = static_cast<u32>(tiles_.size());
        }
        playerInfoData = playerInfo_.data();
        playerInfoDataSize = static_cast<u32>(playerInfo_.size());
        playerTileData = tiles_.data();
        playerTileDataSize = static_cast<u32>(tiles_.size());
        mapData = map_.data();
        tileAttributeData = attributes_.data();
        ResetLevelGlobals();
        mapWidth = 64;  // a 64-wide map
        mapYPower = 6;

        EgaCell black = ega_uniform_cell(0);
        dict_.add(black, '.');
        for (int k = 0; k < kFrameTiles; ++k) {
            auto t = FrameTileBytes(k);
            EgaCell cell = ega_cell_from_masked_tile(t.data(), black);
            dict_.add(cell, static_cast<char>('1' + k));
            dict_.add(Flip(cell), static_cast<char>('a' + k));
        }
        dict_.add(ega_uniform_cell(15), 'W');  // white silhouette of an opaque tile
        dict_.add(ega_uniform_cell(8), 'T');   // translucent over black
    }

    void TearDown() override {
        actorInfoData = nullptr;
        actorInfoDataSize = 0;
        for (int c = 0; c < 3; ++c) {
            actorTileData[c] = nullptr;
            actorTileDataSize[c] = 0;
        }
        playerInfoData = nullptr;
        playerInfoDataSize = 0;
        playerTileData = nullptr;
        playerTileDataSize = 0;
        mapData = nullptr;
        tileAttributeData = nullptr;
        cartoonInfoData = nullptr;
        cartoonInfoDataSize = 0;
        ResetDrawGlobals();
        ResetPlayerGlobals();
        ResetInputGlobals();
        ResetLevelGlobals();
    }

    void SetCell(u16 x, u16 y, u16 value) { map_[(static_cast<u32>(y) << mapYPower) + x] = value; }

public:
    // A cell of an expected screen: column, row, label.
    struct Cell {
        int col, row;
        char label;
    };

protected:
    std::vector<std::string> Screen(int page = 0) { return ega_screen_text(ega_decode_screen(page), dict_); }

    // A blank screen with the given cells.
    static std::vector<std::string> Expected(const std::vector<Cell>& cells) {
        std::vector<std::string> lines(25, std::string(40, '.'));
        for (const Cell& c : cells) lines[c.row][c.col] = c.label;
        return lines;
    }

    std::vector<u8> tiles_, actorInfo_, playerInfo_, attributes_;
    std::vector<u16> map_;
    EgaCellDictionary dict_;
};

struct SpriteCase {
    const char* name;
    u16 sprite, mode, scrollX, scrollY, x, y;
    bool inFrontCell;  // map cell (6, 5) has the in-front attribute
    std::vector<DrawTest::Cell> expected;
};

TEST_F(DrawTest, DrawSpriteModesAndClipping) {
    // The sprite at map (5, 6) covers columns 5-7 and rows 5-6; with the view
    // at (0, 0) that is screen columns 6-8, rows 6-7.
    const std::vector<SpriteCase> cases = {
        {"normal", 0, DRAW_MODE_NORMAL, 0, 0, 5, 6, false,
         {{6, 6, '1'}, {7, 6, '2'}, {8, 6, '3'}, {6, 7, '4'}, {7, 7, '5'}, {8, 7, '6'}}},
        {"normal behind an in-front cell", 0, DRAW_MODE_NORMAL, 0, 0, 5, 6, true,
         {{6, 6, '1'}, {8, 6, '3'}, {6, 7, '4'}, {7, 7, '5'}, {8, 7, '6'}}},
        {"in front over the in-front cell", 0, DRAW_MODE_IN_FRONT, 0, 0, 5, 6, true,
         {{6, 6, '1'}, {7, 6, '2'}, {8, 6, '3'}, {6, 7, '4'}, {7, 7, '5'}, {8, 7, '6'}}},
        {"white behind an in-front cell", 0, DRAW_MODE_WHITE, 0, 0, 5, 6, true,
         {{6, 6, 'W'}, {8, 6, 'W'}, {6, 7, 'W'}, {7, 7, 'W'}, {8, 7, 'W'}}},
        {"translucent behind an in-front cell", 0, DRAW_MODE_TRANSLUCENT, 0, 0, 5, 6, true,
         {{6, 6, 'T'}, {8, 6, 'T'}, {6, 7, 'T'}, {7, 7, 'T'}, {8, 7, 'T'}}},
        // Upside down within the box: the first stored row at the bottom row
        // y, every tile mirrored; tile 4 would land on the in-front cell.
        {"flipped", 0, DRAW_MODE_FLIPPED, 0, 0, 5, 6, true,
         {{6, 6, 'd'}, {8, 6, 'f'}, {6, 7, 'a'}, {7, 7, 'b'}, {8, 7, 'c'}}},
        {"absolute ignores the view and the in-front cell", 0, DRAW_MODE_ABSOLUTE, 3, 3, 5, 6, true,
         {{5, 5, '1'}, {6, 5, '2'}, {7, 5, '3'}, {5, 6, '4'}, {6, 6, '5'}, {7, 6, '6'}}},
        {"half outside the window's top left", 0, DRAW_MODE_NORMAL, 6, 6, 5, 6, false,
         {{1, 1, '5'}, {2, 1, '6'}}},
        {"half outside the window's bottom right", 0, DRAW_MODE_NORMAL, 0, 0, 36, 18, false,
         {{37, 18, '1'}, {38, 18, '2'}}},
        {"absolute past the screen's corner", 0, DRAW_MODE_ABSOLUTE, 0, 0, 38, 25, false,
         {{38, 24, '1'}, {39, 24, '2'}}},
        {"hidden", 0, DRAW_MODE_HIDDEN, 0, 0, 5, 6, false, {}},
        {"mode above absolute", 0, 7, 0, 0, 5, 6, false, {}},
        {"frame list past the table", 1, DRAW_MODE_NORMAL, 0, 0, 5, 6, false, {}},
        {"tile chunk that does not exist", 2, DRAW_MODE_NORMAL, 0, 0, 5, 6, false, {}},
        {"frame running past the tile data", 3, DRAW_MODE_ABSOLUTE, 0, 0, 5, 6, false,
         {{5, 5, '5'}, {6, 5, '6'}}},
    };
    for (const SpriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetVideoMode(0x0D);
        SetCell(6, 5, c.inFrontCell ? 100 : 0);
        scrollX = c.scrollX;
        scrollY = c.scrollY;
        DrawSprite(c.sprite, 0, c.x, c.y, c.mode);
        EXPECT_EQ(Screen(), Expected(c.expected));
        EXPECT_EQ(Screen(1), Expected({})) << "nothing reaches the other page";
    }
}

TEST_F(DrawTest, FrameRecordPastTheTableIsNotDrawn) {
    // Frame 2000 of type 0 lies at word 4 + 8000, far past the loaded table.
    DrawSprite(0, 2000, 5, 6, DRAW_MODE_ABSOLUTE);
    EXPECT_EQ(Screen(), Expected({}));
}

TEST_F(DrawTest, DrawPlayerBlinksAndHidesOutsideAbsoluteMode) {
    struct Case {
        const char* name;
        u16 mode, hurtCooldown, pushForceFrame, transporter, blockAction;
        bool drawn;
    };
    const Case cases[] = {
        {"plain", DRAW_MODE_NORMAL, 0, 0, 0, 0, true},
        {"even cooldown", DRAW_MODE_NORMAL, 2, 0, 0, 0, true},
        {"odd cooldown blinks", DRAW_MODE_NORMAL, 1, 0, 0, 0, false},
        {"odd cooldown, absolute", DRAW_MODE_ABSOLUTE, 1, 0, 0, 0, true},
        {"push frame 255", DRAW_MODE_IN_FRONT, 0, 255, 0, 0, false},
        {"in transport", DRAW_MODE_WHITE, 0, 0, 1, 0, false},
        {"actions blocked", DRAW_MODE_NORMAL, 0, 0, 0, 1, false},
        {"everything set, absolute", DRAW_MODE_ABSOLUTE, 3, 255, 2, 1, true},
        {"flipped is no player mode", DRAW_MODE_FLIPPED, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetVideoMode(0x0D);
        playerHurtCooldown = c.hurtCooldown;
        playerPushForceFrame = c.pushForceFrame;
        activeTransporter = c.transporter;
        blockActionCmds = c.blockAction;
        DrawPlayer(256, 5, 6, c.mode);  // frame 256 is frame 0
        bool white = c.mode == DRAW_MODE_WHITE;
        std::vector<Cell> cells;
        if (c.drawn) {
            if (c.mode == DRAW_MODE_ABSOLUTE)
                cells = {{5, 5, '1'}, {6, 5, '2'}, {7, 5, '3'}, {5, 6, '4'}, {6, 6, '5'}, {7, 6, '6'}};
            else
                cells = {{6, 6, white ? 'W' : '1'}, {7, 6, white ? 'W' : '2'}, {8, 6, white ? 'W' : '3'},
                         {6, 7, white ? 'W' : '4'}, {7, 7, white ? 'W' : '5'}, {8, 7, white ? 'W' : '6'}};
        }
        EXPECT_EQ(Screen(), Expected(cells));
    }
}

TEST_F(DrawTest, TextEscapesDrawAtTheCurrentColumnOnTheLinesRow) {
    // No font is loaded, so the characters draw nothing but take their columns.
    struct Case {
        const char* name;
        const char* text;
        int col;  // left column of the 2 x 3 frame, bottom row 10
    };
    const Case cases[] = {
        {"sprite after one character", "A\xFE" "000" "000" "B", 4},
        {"player after two characters, frame modulo 256", "AB\xFD" "256", 5},
        {"an escape after an escape stays in its column", "A\xFC" "000" "\xFE" "000000", 4},
        {"the player escape draws even while the player blinks", "\xFD" "000", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetVideoMode(0x0D);
        playerHurtCooldown = 1;
        playerPushForceFrame = 255;
        DrawTextLine(3, 10, c.text);
        EXPECT_EQ(Screen(), Expected({{c.col, 9, '1'}, {c.col + 1, 9, '2'}, {c.col + 2, 9, '3'},
                                      {c.col, 10, '4'}, {c.col + 1, 10, '5'}, {c.col + 2, 10, '6'}}));
    }
}

// Tests that read group entries run in a temporary working folder, where
// loose files stand in for the group files' entries.
class DrawFileTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        ResetGroupFilesGlobals();
        ASSERT_TRUE(folder_.Enter("velto-draw-"));
    }
    void TearDown() override {
        folder_.Leave();
        ResetGroupFilesGlobals();
        miscData = nullptr;
        DrawTest::TearDown();
    }
    static void WriteBytes(const char* name, const std::vector<u8>& bytes) {
        ASSERT_TRUE(mkepisode::WriteFile(name, bytes));
    }
    TempWorkingFolder folder_;
};

TEST_F(DrawFileTest, DrawCartoonLoadsOnceAndClipsToTheScreen) {
    std::vector<u8> cartoonInfo;
    PutWord(cartoonInfo, 0, 1);
    PutFrame(cartoonInfo, 1, 2, 3, 0, 0);
    cartoonInfoData = cartoonInfo.data();
    cartoonInfoDataSize = static_cast<u32>(cartoonInfo.size());
    WriteBytes("CARTOON.MNI", tiles_);

    DrawCartoon(256, 38, 24);  // frame 256 is frame 0; its right column is off the screen
    EXPECT_EQ(isCartoonDataLoaded, 1);
    EXPECT_EQ(Screen(), Expected({{38, 23, '1'}, {39, 23, '2'}, {38, 24, '4'}, {39, 24, '5'}}));

    // Loaded once: a changed file is not read again while the flag stays.
    WriteBytes("CARTOON.MNI", std::vector<u8>(tiles_.size(), 0));
    SetVideoMode(0x0D);
    DrawCartoon(0, 0, 1);
    EXPECT_EQ(Screen(), Expected({{0, 0, '1'}, {1, 0, '2'}, {2, 0, '3'}, {0, 1, '4'}, {1, 1, '5'}, {2, 1, '6'}}));

    // The cartoon escape of a text line: the current column, bottom row = the line's row.
    SetVideoMode(0x0D);
    DrawTextLine(3, 10, "AB\xFB" "256");
    EXPECT_EQ(Screen(), Expected({{5, 9, '1'}, {6, 9, '2'}, {7, 9, '3'}, {5, 10, '4'}, {6, 10, '5'}, {7, 10, '6'}}));
    cartoonInfoData = nullptr;
    cartoonInfoDataSize = 0;
}

// With no descriptor left the cartoon entry's stream is null: nothing is read
// into the map buffer and no stream is closed.
TEST_F(DrawFileTest, DrawCartoonWithoutDescriptorsReadsNothing) {
    std::vector<u8> cartoonInfo;
    PutWord(cartoonInfo, 0, 1);
    PutFrame(cartoonInfo, 1, 2, 3, 0, 0);
    cartoonInfoData = cartoonInfo.data();
    cartoonInfoDataSize = static_cast<u32>(cartoonInfo.size());
    WriteBytes("CARTOON.MNI", tiles_);
    std::string errors;
    testing::internal::CaptureStderr();
    {
        NoDescriptorsLeft noDescriptors;
        EXPECT_TRUE(NoDescriptorsLeft::Exhausted());
        DrawCartoon(0, 0, 1);
    }
    errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("velto: no stream left for group entry CARTOON.MNI"), std::string::npos) << errors;
    EXPECT_EQ(isCartoonDataLoaded, 1);
    EXPECT_EQ(map_, std::vector<u16>(map_.size(), 0));
    cartoonInfoData = nullptr;
    cartoonInfoDataSize = 0;
}

// A timer handler that ticks gameTickCount for the fades.
void CountTick() { gameTickCount.fetch_add(1); }

TEST_F(DrawFileTest, FullscreenImageShowsPlanesOnPageZeroAndIsCached) {
    std::vector<u8> misc(MISC_DATA_SIZE, 0);
    miscData = misc.data();
    // Plane 0 and plane 2 set: colour 5 everywhere.
    std::vector<u8> picture(FULLSCREEN_IMAGE_SIZE, 0);
    for (int i = 0; i < 8000; ++i) picture[i] = picture[16000 + i] = 0xFF;
    WriteBytes("PRETITLE.MNI", picture);

    setvect(8, CountTick);
    InterruptPump pump(8, 0);
    SelectDrawPage(1);
    SelectActivePage(1);
    DrawFullscreenImage(0);
    EXPECT_EQ(miscDataContents, 0);
    EXPECT_EQ(ega_page_pixel(0, 0, 0), 5);
    EXPECT_EQ(ega_page_pixel(0, 319, 199), 5);
    EXPECT_EQ(ega_page_pixel(1, 0, 0), 0) << "page 1 untouched";
    EXPECT_EQ(ega_get_registers().display_start, 0);
    EXPECT_EQ(ega_get_palette_register(7), 7) << "faded in to the standard set";
    EXPECT_EQ(ega_get_palette_register(15), 23);

    // Shown again: the cached copy is used, not the (now changed) entry.
    for (int i = 0; i < 8000; ++i) misc[8000 + i] = 0xFF;  // the cache gains plane 1
    WriteBytes("PRETITLE.MNI", std::vector<u8>(FULLSCREEN_IMAGE_SIZE, 0));
    DrawFullscreenImage(0);
    EXPECT_EQ(ega_page_pixel(0, 100, 100), 7);

    // Another user of miscData changes the contents: the entry is read again.
    miscDataContents = 0xFFFF;
    DrawFullscreenImage(0);
    EXPECT_EQ(ega_page_pixel(0, 100, 100), 0);
}

TEST_F(DrawFileTest, OnlyTheTitleAndCreditsKeepTheMusicPlaying) {
    std::vector<u8> misc(MISC_DATA_SIZE, 0);
    miscData = misc.data();
    for (u16 i = 0; i < FULLSCREEN_IMAGE_COUNT; ++i)
        WriteBytes(fullscreenImageNames[i], std::vector<u8>(FULLSCREEN_IMAGE_SIZE, 0));
    setvect(8, CountTick);
    InterruptPump pump(8, 0);
    isAdLibPresentPrivate = 1;  // a card, but no song service: StopMusic only clears enableAdLib
    for (u16 index = 0; index < FULLSCREEN_IMAGE_COUNT; ++index) {
        SCOPED_TRACE(index);
        enableAdLib = 1;
        DrawFullscreenImage(index);
        EXPECT_EQ(enableAdLib, (index == 1 || index == 2) ? 1 : 0);
        EXPECT_EQ(miscDataContents, index);
    }
    isAdLibPresentPrivate = 0;
    enableAdLib = 0;
}

// ---- The frame lookup -------------------------------------------------------

TEST(SpriteFrameLookupTest, SizesComeFromTheTableAloneAndOutsideIsZero) {
    const std::vector<u8> table = ActorInfoTable();  // 16 words
    struct Case {
        const char* name;
        u16 type, frame;
        bool found;
        SpriteFrameInfo expected;
    };
    const Case cases[] = {
        {"a record inside the table", 0, 0, true, {2, 3, 0, 0}},
        {"a tile chunk that does not exist", 2, 0, true, {1, 1, 0, 3}},
        {"tiles partly past the data", 3, 0, true, {2, 2, 4 * MASKED_TILE_BYTES, 0}},
        {"the frame index wraps in 16 bits", 0, 0x4000, true, {2, 3, 0, 0}},
        {"a frame list past the table", 1, 0, false, {0, 0, 0, 0}},
        {"a record running past the table", 3, 1, false, {0, 0, 0, 0}},
        {"a type word past the table", 16, 0, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteFrameInfo info{9, 9, 9, 9};
        EXPECT_EQ(LookUpSpriteFrame(table.data(), static_cast<u32>(table.size()), c.type, c.frame, info), c.found);
        EXPECT_EQ(info.height, c.expected.height);
        EXPECT_EQ(info.width, c.expected.width);
        EXPECT_EQ(info.tileOffset, c.expected.tileOffset);
        EXPECT_EQ(info.tileChunk, c.expected.tileChunk);
    }
    // The loaded byte count bounds the table, not the vector behind it.
    SpriteFrameInfo info{};
    EXPECT_FALSE(LookUpSpriteFrame(table.data(), 4 * 2 + 7, 0, 0, info));
    EXPECT_EQ(info.height, 0);
    EXPECT_FALSE(LookUpSpriteFrame(nullptr, 0, 0, 0, info));
}

TEST(SpriteFrameLookupTest, ActorSizesNeedNoTileData) {
    ASSERT_EQ(actorTileData[0], nullptr);
    std::vector<u8> table = ActorInfoTable();
    actorInfoData = table.data();
    actorInfoDataSize = static_cast<u32>(table.size());
    SpriteFrameInfo info{};
    EXPECT_TRUE(LookUpSpriteFrame(actorInfoData, actorInfoDataSize, 0, 0, info));
    EXPECT_EQ(info.height, 2);
    EXPECT_EQ(info.width, 3);
    actorInfoData = nullptr;
    actorInfoDataSize = 0;
}

}  // namespace

// The gameplay test kit.
#include "tests/support/gameplay/gameplay_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "game/engine/draw.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/music.h"
#include "game/engine/random.h"
#include "game/engine/buffers.h"
#include "game/engine/status_bar.h"
#include "game/engine/timer.h"
#include "game/frontend/hints.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "game/gameplay/player_contact.h"
#include "game/gameplay/robots.h"
#include "game/gameplay/vehicles.h"
#include "game/gameplay/world_objects.h"
#include "game/session/frame_loop.h"
#include "platform/pc/ega.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"

std::vector<std::array<u16, 4>> touchTests;
bool touchAnswer = false;
int hurts = 0;

bool AnswerTouch(u16 sprite, u16 frame, u16 x, u16 y) {
    touchTests.push_back({sprite, frame, x, y});
    return touchAnswer;
}
void CountHurt() { ++hurts; }
void ClearSeamRecorders() {
    touchTests.clear();
    touchAnswer = false;
    hurts = 0;
}

std::vector<std::string> OpenRows(int rows, int width) { return std::vector<std::string>(rows, std::string(width, '.')); }

std::vector<DecorationRecord> LiveDecorations() {
    std::vector<DecorationRecord> out;
    for (const Decoration& d : decorations)
        if (d.alive) out.push_back({d.sprite, d.numFrames, d.x, d.y, d.dir, d.numTimes});
    return out;
}
std::vector<ShardRecord> LiveShards() {
    std::vector<ShardRecord> out;
    // A nonzero age marks a shard in use; the explosion pool below is read by the same rule.
    for (const Shard& s : shards)
        if (s.age) out.push_back({s.sprite, s.frame, s.x, s.y});
    return out;
}
std::vector<ExplosionRecord> LiveExplosions() {
    std::vector<ExplosionRecord> out;
    for (const Explosion& e : explosions)
        if (e.age) out.push_back({e.age, e.x, e.y});
    return out;
}

u16 PlaceActor(u16 type, u16 x, u16 y, bool reuseDead) {
    // The expected slot is worked out before NewActor runs, because that call may raise numActors.
    u16 slot = numActors;
    if (reuseDead) {
        // Without a dead slot the search ends at the old numActors, so the check below passes only
        // if NewActor then appended a live actor there.
        slot = 0;
        while (slot < numActors && actors[slot].dead == 0) ++slot;
    }
    NewActor(type, x, y);
    // EXPECT does not stop the test, so the predicted slot is returned even when the actor did not
    // land in it.
    if (reuseDead) EXPECT_TRUE(slot < numActors && actors[slot].dead == 0) << "type " << type;
    else EXPECT_EQ(numActors, slot + 1) << "type " << type;
    return slot;
}

std::ostream& operator<<(std::ostream& os, const Pose& p) {
    return os << "{frame " << p.frame << ", x " << p.x << ", y " << p.y << "}";
}
Pose PoseOf(u16 slot) { return {actors[slot].frame, actors[slot].x, actors[slot].y}; }

std::vector<u16> randScript;
std::size_t randAt = 0;
namespace {
u16 randAfterScript = 0;
// The script {3, 5} with 9 afterwards yields 3, 5, 9, 9, and leaves randAt at 4.
u16 ScriptedRand() {
    u16 v = randAt < randScript.size() ? randScript[randAt] : randAfterScript;
    ++randAt;
    return v;
}
}  // namespace
void ScriptRand(std::vector<u16> values, u16 after) {
    randScript = std::move(values);
    randAt = 0;
    randAfterScript = after;
    rand15Script = ScriptedRand;
}

namespace {

// The game's trace hooks are plain functions without an object, so they reach the living kit's
// logs through these pointers. This is why only one kit may exist at a time.
GameplayKit* activeKit = nullptr;
std::vector<DrawCall>* drawLog = nullptr;
std::vector<u16>* soundLog = nullptr;
std::vector<int>* musicLog = nullptr;

void TraceDraw(u16 sprite, u16 frame, u16 x, u16 y, u16 mode) {
    // With no log attached the call is dropped, so a hook that runs after the kit's destructor
    // does not write into a freed vector.
    if (drawLog) drawLog->push_back({sprite, frame, x, y, mode});
}
void TraceSound(u16 n) {
    if (soundLog) soundLog->push_back(n);
}
void TraceStartGameMusic(u16 music) {
    // The log holds int, so a u16 music number can never equal KIT_STOP_MUSIC, which is -1.
    if (musicLog) musicLog->push_back(music);
}
void TraceStopMusic() {
    if (musicLog) musicLog->push_back(GameplayKit::KIT_STOP_MUSIC);
}

// Shared by the constructor and destructor. The constructor must call it before it attaches
// buffers and hooks, so that no reset can undo them.
void ResetGameplayModules() {
    ResetLevelGlobals();
    ResetActorGlobals();
    ResetEffectGlobals();
    ResetPlayerGlobals();
    ResetPlayerContactGlobals();
    ResetRandomGlobals();
    ResetDrawGlobals();
    ResetTimerGlobals();
    ResetInputGlobals();
    ResetLowlevelEgaGlobals();
    ResetStatusBarGlobals();
    ResetWorldObjectGlobals();
    ResetRobotGlobals();
    ResetHintGlobals();
    ResetFrameLoopGlobals();
    ResetMusicGlobals();
    ClearSeamRecorders();
    randScript.clear();
    randAt = 0;
    randAfterScript = 0;
}

void PutWord(std::vector<u8>& table, std::size_t word, u16 value) {
    // The table grows on demand, with zeros in any gap, so words may be written in any order. The
    // value is stored low byte first: 0x1234 at word 3 puts 0x34 in byte 6 and 0x12 in byte 7.
    if (table.size() < word * 2 + 2) table.resize(word * 2 + 2, 0);
    table[word * 2] = static_cast<u8>(value);
    table[word * 2 + 1] = static_cast<u8>(value >> 8);
}

// An opaque masked tile of one colour.
void AppendTile(std::vector<u8>& tiles, u8 colour) {
    for (int r = 0; r < 8; ++r) {
        tiles.push_back(0x00);  // mask: nothing transparent
        // Each plane byte is all ones or all zeros, as the whole row has one colour: 14 gives 00
        // FF FF FF for planes 0 to 3. With the mask that makes 5 bytes a row, 40 a tile.
        for (int p = 0; p < 4; ++p) tiles.push_back((colour >> p) & 1 ? 0xFF : 0x00);
    }
}

// An information table over `frames` (sprite, frame, h, w): per sprite a list
// of its frames 0 .. highest; sprites below the highest that have no frames
// get a list word past the table's end.
void BuildTable(const std::vector<std::pair<u16, u16>>& keys, const std::map<std::pair<u16, u16>, std::pair<u16, u16>>& sizes,
                std::vector<u8>& info, std::vector<u8>& tiles, bool player) {
    info.clear();
    tiles.clear();
    u16 types = 0;
    std::map<u16, u16> lastFrame;
    for (const auto& k : keys) {
        types = std::max<u16>(types, static_cast<u16>(k.first + 1));
        lastFrame[k.first] = std::max<u16>(lastFrame[k.first], k.second);
    }
    // Frame lists follow directly after the one-word-per-sprite index. With only sprite 2 given,
    // as one 2 x 2 frame, words 0 and 1 are 0xFFFF, word 2 is 3, and words 3 to 6 hold 2, 2, 0, 0.
    std::size_t word = types;
    std::vector<std::pair<std::size_t, std::pair<u16, u16>>> pending;
    for (u16 t = 0; t < types; ++t) {
        auto it = lastFrame.find(t);
        if (it == lastFrame.end()) {
            PutWord(info, t, 0xFFFF);
            continue;
        }
        PutWord(info, t, static_cast<u16>(word));
        for (u16 f = 0; f <= it->second; ++f) {
            // A frame number skipped by the test still gets its four words, sized 0 x 0, so that
            // frame f stays at list start + 4 * f.
            auto s = sizes.find({t, f});
            u16 h = s == sizes.end() ? 0 : s->second.first;
            u16 w = s == sizes.end() ? 0 : s->second.second;
            // The tile offset is stored in a single 16-bit word. A frame that would take the data
            // past 0xFFFF bytes fails the test and is entered as 0 x 0, which keeps later offsets
            // representable.
            if (tiles.size() + static_cast<std::size_t>(h) * w * MASKED_TILE_BYTES > 0xFFFF) {
                ADD_FAILURE() << "sprite tiles exceed 64 KB";
                h = w = 0;
            }
            PutWord(info, word, h);
            PutWord(info, word + 1, w);
            // Taken before the frame's tiles are appended, so it is the offset of its first tile.
            PutWord(info, word + 2, static_cast<u16>(tiles.size()));
            PutWord(info, word + 3, 0);
            // The actor colour runs from 1 to 15 and is never 0: sprite 32 gets 1 + 32 % 15 = 3,
            // and sprite 15 gets 1 again.
            for (int k = 0; k < h * w; ++k) AppendTile(tiles, player ? 14 : static_cast<u8>(1 + t % 15));
            word += 4;
        }
    }
    // With no frames at all, sprite 0 still gets a list word past the end, and the table's data
    // pointer is not null.
    if (info.empty()) PutWord(info, 0, 0xFFFF);
}

}  // namespace

GameplayKit::GameplayKit() {
    // The failure is only recorded; construction goes on and the new kit takes over the shared
    // pointers.
    if (activeKit != nullptr) ADD_FAILURE() << "two gameplay kits at once";
    activeKit = this;
    interrupts_init();
    hardware_init();
    ega_init();
    ResetGameplayModules();
    SetVideoMode(0x0D);
    SelectDrawPage(0);
    map_.assign(MAP_CELL_COUNT, 0);
    attributes_.assign(TILE_ATTRIBUTE_COUNT, 0);
    // The game keeps raw pointers into these vectors. Map therefore refills them in place;
    // resizing either one later would leave the game's pointer dangling.
    mapData = map_.data();
    tileAttributeData = attributes_.data();
    // Blank glyphs, for the status-bar readouts that gameplay redraws.
    font_.assign(FONT_GLYPH_COUNT * MASKED_TILE_BYTES, 0xFF);
    fontTileData = font_.data();
    drawLog = &draws_;
    soundLog = &sounds_;
    musicLog = &music_;
    drawSpriteTrace = TraceDraw;
    startSoundTrace = TraceSound;
    startGameMusicTrace = TraceStartGameMusic;
    stopMusicTrace = TraceStopMusic;
    // No sizes are given yet, so this installs the empty tables, giving the game valid pointers
    // before the test's own InstallSprites call.
    InstallSprites();
}

GameplayKit::~GameplayKit() {
    ResetGameplayModules();
    drawLog = nullptr;
    soundLog = nullptr;
    musicLog = nullptr;
    // The buffers are members and are freed once this body ends, so the game's pointers into them
    // must be dropped here.
    mapData = nullptr;
    tileAttributeData = nullptr;
    fontTileData = nullptr;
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
    activeKit = nullptr;
}

void GameplayKit::Map(const std::vector<std::string>& rows, const std::vector<MapLegendEntry>& legend, u16 width) {
    std::size_t longest = 0;
    for (const auto& r : rows) longest = std::max(longest, r.size());
    // The width doubles from 32 until the longest row fits: 10 cells give 32, 40 give 64. It stops
    // at 2048, and a longer row then fails the check below.
    if (width == 0) {
        width = 32;
        while (width < longest && width < 2048) width = static_cast<u16>(width * 2);
    }
    // Finds the shift that turns a row number into a cell index, e.g. 6 for width 64. A width of
    // 48 also stops at 6, but 1 << 6 is not 48, so the test fails.
    u16 power = 5;
    while ((1u << power) < width && power < 11) ++power;
    if ((1u << power) != width || longest > width) ADD_FAILURE() << "map width " << width << " for rows of " << longest;
    mapWidth = width;
    mapYPower = power;
    // As the loader sets it: the largest scrollY that keeps the view's rows
    // above the map's last row, 0 for a map with fewer rows than that.
    const u32 mapRows = MAP_CELL_COUNT / width;
    // The comparison keeps the unsigned subtraction from wrapping when a wide map has 19 rows or
    // fewer.
    maxScrollY = mapRows > 19 ? static_cast<u16>(mapRows - 19) : 0;

    // Clears what an earlier Map call left, so a test may lay out several maps with one kit.
    std::fill(map_.begin(), map_.end(), 0);
    std::fill(attributes_.begin(), attributes_.end(), 0);
    std::map<char, MapLegendEntry> byChar;
    std::map<u16, u8> byEntry;
    for (const auto& e : legend) {
        byChar[e.symbol] = e;
        // Eight neighbouring cell values share one attribute byte: 80 to 87 all use entry 10. Two
        // symbols in one such group must therefore agree on their attributes.
        u16 entry = static_cast<u16>(e.value / 8);
        auto [it, fresh] = byEntry.emplace(entry, e.attributes);
        if (!fresh && it->second != e.attributes)
            ADD_FAILURE() << "legend values " << e.value << " share attribute entry " << entry;
        if (entry < TILE_ATTRIBUTE_COUNT) attributes_[entry] = e.attributes;
    }
    // Rows below the map's last row are dropped without failing the test.
    for (std::size_t y = 0; y < rows.size() && y < (MAP_CELL_COUNT >> power); ++y) {
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            char c = rows[y][x];
            // The legend is searched first, so it can give '.' or a space a value of its own.
            // Another character without an entry fails the test and is stored as 0.
            auto it = byChar.find(c);
            u16 value = 0;
            if (it != byChar.end()) value = it->second.value;
            else if (c != '.' && c != ' ') ADD_FAILURE() << "no legend for '" << c << "'";
            map_[(y << power) + x] = value;
        }
    }
}

void GameplayKit::ActorFrame(u16 sprite, u16 frame, u16 height, u16 width) {
    // Only queues the size; the game's tables change at the next InstallSprites.
    actorFrames_.push_back({sprite, frame, height, width});
}

void GameplayKit::ActorSprite(u16 sprite, u16 height, u16 width, u16 frames) {
    for (u16 f = 0; f < frames; ++f) ActorFrame(sprite, f, height, width);
}

void GameplayKit::PlayerFrame(u16 frame, u16 height, u16 width) { playerFrames_.push_back({0, frame, height, width}); }

void GameplayKit::InstallSprites() {
    auto build = [](const std::vector<FrameEntry>& entries, std::vector<u8>& info, std::vector<u8>& tiles, bool player) {
        std::vector<std::pair<u16, u16>> keys;
        std::map<std::pair<u16, u16>, std::pair<u16, u16>> sizes;
        for (const auto& s : entries) {
            keys.push_back({s.sprite, s.frame});
            // A frame given twice keeps its last size. Entries stay queued, so each install
            // rebuilds from everything given since the kit was made.
            sizes[{s.sprite, s.frame}] = {s.height, s.width};
        }
        BuildTable(keys, sizes, info, tiles, player);
        // One spare tile keeps the data pointer non-null when no frame has any tiles.
        if (tiles.empty()) AppendTile(tiles, 0);
    };
    build(actorFrames_, actorInfo_, actorTiles_, false);
    build(playerFrames_, playerInfo_, playerTiles_, true);
    // Rebuilding may have moved the vectors' storage, so pointers and sizes are set again after
    // every build.
    actorInfoData = actorInfo_.data();
    actorInfoDataSize = static_cast<u32>(actorInfo_.size());
    // All three actor tile blocks point at the same buffer, so a tile offset finds the same data
    // through each of them.
    for (int c = 0; c < 3; ++c) {
        actorTileData[c] = actorTiles_.data();
        actorTileDataSize[c] = static_cast<u32>(actorTiles_.size());
    }
    playerInfoData = playerInfo_.data();
    playerInfoDataSize = static_cast<u32>(playerInfo_.size());
    playerTileData = playerTiles_.data();
    playerTileDataSize = static_cast<u32>(playerTiles_.size());
}

void GameplayKit::ActorPass() { ProcessActors(); }

void GameplayKit::Step(const FrameCommands& commands) {
    cmdWest = commands.west;
    cmdEast = commands.east;
    cmdNorth = commands.north;
    cmdSouth = commands.south;
    cmdJump = commands.jump;
    cmdBomb = commands.bomb;
    // Without PlacePlayer the commands are still set, but no player movement runs.
    if (playerPlaced_) {
        MovePlayer();
        // Tested after MovePlayer, so a change that call makes to scooterMounted already counts in
        // this frame.
        if (scooterMounted != 0) MovePlayerScooter();
    }
    ActorPass();
    // Cleared only after the actor pass, so actors ticked in this frame can still see a nonzero
    // value.
    if (mysteryWallTime != 0) mysteryWallTime = 0;
    MoveShards();
    MoveSpawners();
    DrawExplosions();
    MoveDecorations();
}

void GameplayKit::PlacePlayer(u16 x, u16 y) {
    // The reset comes first; run later, it could overwrite the place and state set below.
    ResetPlayerGlobals();
    playerX = x;
    playerY = y;
    playerFaceDir = DIR4_EAST;
    playerBaseFrame = PLAYER_BASE_EAST;
    playerFrame = 0;
    isPlayerFalling = 1;
    cmdJumpLatch = 1;
    playerJumpStep = 0;
    playerPlaced_ = true;
}

std::vector<DrawCall> GameplayKit::DrawsOf(u16 sprite) const {
    std::vector<DrawCall> out;
    for (const auto& d : draws_)
        if (d.sprite == sprite) out.push_back(d);
    return out;
}

// The touch and hurt recorders are separate and keep their contents; ClearSeamRecorders empties
// those.
void GameplayKit::ClearTraces() {
    draws_.clear();
    sounds_.clear();
    music_.clear();
}

bool ArrangeGameRand(const std::vector<std::function<bool(u16)>>& wants) {
    // Tries every table position for each scrollY in turn, so the smallest scrollY that works is
    // chosen. An empty list of wants fits at once and sets both values to 0.
    for (u16 sy = 0; sy < 1000; ++sy) {
        for (u16 start = 0; start < RAND_TABLE_SIZE; ++start) {
            bool fits = true;
            for (std::size_t i = 0; i < wants.size() && fits; ++i) {
                // The step advances before each draw, so the first one uses start + 1, and a start
                // at the table's last entry wraps to entry 0.
                u16 step = static_cast<u16>((start + 1 + i) % RAND_TABLE_SIZE);
                // Mirrors the sum GameRand is expected to make, cut to 16 bits. The result holds
                // only while scrollX, scrollY and the player's place stay as they are until the
                // draws are taken.
                u16 draw = static_cast<u16>(randtable[step] + step + scrollX + sy + playerX + playerY);
                fits = wants[i](draw);
            }
            if (fits) {
                // The game's globals are written only once all wants fit, so a failed search
                // leaves them untouched.
                scrollY = sy;
                randStepCount = start;
                return true;
            }
        }
    }
    return false;
}

// Level loading.
#include "game/session/level_load.h"

#include <algorithm>
#include <cstdio>

#include "game/engine/buffers.h"
#include "game/engine/draw.h"
#include "game/engine/group_files.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/map_draw.h"
#include "game/engine/music.h"
#include "game/engine/status_bar.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"
#include "game/episode/episode.h"
#include "game/frontend/hints.h"
#include "game/gameplay/actor_types.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "game/gameplay/world_objects.h"
#include "game/session/saves.h"
#include "game/session/session.h"

namespace {

// Stands for no backdrop in video memory, so the first comparison in LoadBackdrop differs and the
// picture is loaded.
constexpr u16 NOT_LOADED = 0xFFFF;
constexpr u16 PICTURE_ONE_MOMENT = 5;
constexpr u32 MISC_TILE_ATTRIBUTES = 5000;
constexpr u16 MISC_CONTENTS_TILE_ATTRIBUTES = 0x1111;
constexpr u16 MISC_CONTENTS_NONE = 0xFFFF;
constexpr u32 BACKDROP_SCRATCH_OFFSET = 2 * BACKDROP_SIZE;  // 46080, in mapData's bytes
constexpr u16 FALLBACK_WIDTH = 64;
constexpr u16 FALLBACK_Y_POWER = 6;
constexpr u16 VIEW_ROWS_PLUS_ONE = 19;
// 65535 / 2 gives 32767, one word less than the 32768 map cells. It limits how much of an object
// list ReadMap takes in.
constexpr u32 MAP_WORDS = MAP_DATA_SIZE / 2;  // whole words in mapData's 65535 bytes

// The backdrop in video memory: its number and masked scroll flags.
u16 lastnum = NOT_LOADED;
u16 lasth = NOT_LOADED;
u16 lastv = NOT_LOADED;

// Byte view of the map buffer, which also serves as work space for the backdrops before the map is
// read.
u8* MapBytes() { return reinterpret_cast<u8*>(mapData); }

// log2 of a valid width, else 0.
u16 YPowerOf(u16 width) {
    // Only exact powers of two from 32 to 2048 match: 64 gives 6, while 100 gives 0, which ReadMap
    // takes as the sign of an unusable width.
    for (u16 power = 5; power <= 11; ++power)
        if (width == (1u << power)) return power;
    return 0;
}

// Needs mapVariables of the new level and must run before LoadBackdrop, which reads the scroll
// flags set here.
void ResetLevelState() {
    winGame = 0;
    winLevel = 0;
    // The three flags keep their masked bit rather than 0 or 1, so test them against zero.
    hasRain = mapVariables & MAP_FLAG_RAIN;
    hasHScrollBackdrop = mapVariables & MAP_FLAG_H_SCROLL;
    hasVScrollBackdrop = mapVariables & MAP_FLAG_V_SCROLL;
    musicNum = static_cast<u16>(mapVariables >> MAP_FLAG_MUSIC_SHIFT);
    paletteAnimationNum = static_cast<u8>((mapVariables >> MAP_FLAG_PALETTE_SHIFT) & 7);
    // At 40 the player starts with a running hurt cooldown but without the hurt frame, which
    // DrawLivingPlayer shows only above 40.
    playerHurtCooldown = 40;
    transporterTimeLeft = 0;
    activeTransporter = 0;
    playerFaceDir = 3;
    playerFrame = 0;
    playerBaseFrame = 23;
    scooterMounted = 0;
    playerDeadTime = 0;
    playerFallDeadTime = 0;
    isPlayerNearTransporter = 0;
    isPlayerNearHintGlobe = 0;
    areForceFieldsActive = 1;
    arePlatformsActive = 1;
    queuePlayerDizzy = 0;
    playerDizzyLeft = 0;
    blockActionCmds = 0;
    blockMovementCmds = 0;
    playerClingDir = 0;
    isPlayerFalling = 1;
    cmdJumpLatch = 1;
    playerJumpStep = 0;
    isPlayerInPipe = 0;
    isPlayerInvincible = 0;
    isPlayerRecoiling = 0;
    playerRecoilLeft = 0;
    numBarrels = 0;
    numEyePlants = 0;
    pounceStreak = 0;
    randStepCount = 0;
    paletteStepCount = 0;
    // A restart after a death comes through here too, so these flags are cleared then as well.
    // sawBombHint is not among them and keeps its value.
    for (u16* flag : {&sawHurtBubble, &sawHamburgerBubble, &sawTulipLauncherBubble, &sawMysteryWallBubble,
                      &sawBearTrapBubble, &sawPusherRobotBubble, &sawBossBubble, &sawPipeBubble,
                      &sawTransporterBubble, &sawScooterBubble, &sawMonumentBubble, &sawJumpPadBubble,
                      &sawAutoHintGlobe})
        *flag = 0;
}

// Loads the level's backdrop and its shifted copies into video memory when
// the number or a scroll flag differs from the one there.
void LoadBackdrop() {
    const u16 number = mapVariables & MAP_FLAG_BACKDROP_MASK;
    // Restarting a level, or entering one with the same backdrop and flags, leaves video memory as
    // it is.
    if (number == lastnum && hasHScrollBackdrop == lasth && hasVScrollBackdrop == lastv) return;
    // Returns before the three remembered values change, so they go on describing the picture that
    // is really loaded.
    if (number >= BACKDROP_NAME_COUNT) {
        std::fprintf(stderr, "velto: level backdrop %u names no backdrop; the loaded one stays\n", number);
        return;
    }
    lastnum = number;
    lasth = hasHScrollBackdrop;
    lastv = hasVScrollBackdrop;
    if (mapData == nullptr || miscData == nullptr) return;

    // mapData holds the plain picture first, the horizontally shifted one at BACKDROP_SIZE and the
    // scratch area after both. This destroys the map cells, so it has to happen before ReadMap
    // fills them.
    u8* bytes = MapBytes();
    LoadGroupEntryData(backdropNames[number], bytes, static_cast<u16>(BACKDROP_SIZE));
    miscDataContents = MISC_CONTENTS_NONE;
    UploadBackdrop(bytes, VRAM_BACKDROP);
    if (hasHScrollBackdrop != 0) {
        WrapBackdropHorizontal(bytes, bytes + BACKDROP_SIZE);
        UploadBackdrop(bytes + BACKDROP_SIZE, VRAM_BACKDROP_SHIFT_X);
    }
    if (hasVScrollBackdrop != 0) {
        // The area at this offset is also where InitializeLevel keeps the tile attributes when
        // there is no AdLib; it loads them again after the backdrop. Both vertical copies are
        // built here in turn, so the first must be uploaded before the second is made.
        u8* shifted = miscData + MISC_TILE_ATTRIBUTES;
        u8* scratch = bytes + BACKDROP_SCRATCH_OFFSET;
        WrapBackdropVertical(bytes, shifted, scratch);
        UploadBackdrop(shifted, VRAM_BACKDROP_SHIFT_Y);
        WrapBackdropVertical(bytes + BACKDROP_SIZE, shifted, scratch);
        UploadBackdrop(shifted, VRAM_BACKDROP_SHIFT_XY);
    }
}

void PlacePlayer(u16 x, u16 y) {
    playerX = x;
    playerY = y;
    // Needs mapWidth and mapYPower set. On a 64-wide map x = 40 gives scrollX 25, and x from 50 on
    // pins the view to the right edge. Up to x = 14, or on a 32-wide map short of its right edge
    // zone, the view starts at column 0.
    if (mapWidth < PLAY_WINDOW_COLUMNS) scrollX = 0;  // a narrow map would wrap below column 0
    else if (x >= mapWidth - 14) scrollX = static_cast<u16>(mapWidth - PLAY_WINDOW_COLUMNS);
    else if (x > 14 && mapYPower > 5) scrollX = static_cast<u16>(x - 15);
    else scrollX = 0;
    scrollY = y >= 10 ? static_cast<u16>(y - 10) : 0;
}

// Places the objects of the list (n words read into mapData as scratch).
void PlaceObjects(const char* name, u32 words) {
    const u16* list = mapData;
    bool platformsFull = false, fountainsFull = false;
    // Each object is three words: code, x, y. An incomplete group at the end is ignored, so 8
    // words give two objects.
    for (u32 i = 0; i + 3 <= words; i += 3) {
        const u16 code = list[i], x = list[i + 1], y = list[i + 2];
        if (code == OBJECT_PLAYER_START) {
            PlacePlayer(x, y);
        } else if (code == OBJECT_PLATFORM) {
            if (!AddPlatform(x, y)) platformsFull = true;
        } else if (code >= OBJECT_FIRST_FOUNTAIN && code <= OBJECT_LAST_FOUNTAIN) {
            if (!AddFountain(code, x, y)) fountainsFull = true;
        } else if (code >= OBJECT_FIRST_LIGHT && code <= OBJECT_LAST_LIGHT) {
            AddLight(static_cast<u16>(code - OBJECT_FIRST_LIGHT), x, y);
        } else if (code >= OBJECT_FIRST_ACTOR) {
            // The slot is counted only when the actor was created; otherwise the next actor object
            // tries the same slot.
            if (NewActorAtIndex(numActors, static_cast<u16>(code - OBJECT_FIRST_ACTOR), x, y) != 0) ++numActors;
        }
        // A full actor table ends the whole walk, so later entries of every kind, platforms and
        // the player start included, are not placed.
        if (numActors > MAX_ACTORS - 1) break;
    }
    if (platformsFull)
        std::fprintf(stderr, "velto: map %s has more than %u platforms; the rest are left out\n", name,
                     MAX_PLATFORMS);
    if (fountainsFull)
        std::fprintf(stderr, "velto: map %s has more than %u fountains; the rest are left out\n", name,
                     MAX_FOUNTAINS);
}

// Reads the map's size, objects and cells (steps 5-9 of a level start).
void ReadMap(const char* name) {
    FILE* fp = GroupEntryFp(name);
    isCartoonDataLoaded = 0;
    // The entry is opened afresh, so this word must be consumed to reach the width. After it come
    // the list length, the object list and the cells.
    ReadGroupEntryWord(fp);  // the flags, read already
    const u16 width = static_cast<u16>(ReadGroupEntryWord(fp));
    const u16 power = YPowerOf(width);
    const u16 words = static_cast<u16>(ReadGroupEntryWord(fp));

    // Cleared before the width is checked, so the empty fallback level does not inherit the
    // previous level's objects.
    areLightsActive = 1;
    numActors = 0;
    numPlatforms = 0;
    numFountains = 0;
    numLights = 0;
    hasLightSwitch = 0;

    if (power == 0) {
        std::fprintf(stderr, "velto: map %s has width %u, not 32 to 2048; an empty level runs instead\n", name,
                     width);
        mapWidth = FALLBACK_WIDTH;
        mapYPower = FALLBACK_Y_POWER;
        if (mapData != nullptr) std::fill(mapData, mapData + MAP_CELL_COUNT, u16{0});
        if (fp != nullptr) std::fclose(fp);
        return;
    }
    mapWidth = width;
    mapYPower = power;
    if (mapData == nullptr) {
        if (fp != nullptr) std::fclose(fp);
        return;
    }

    // The list is read into mapData: what does not fit is skipped, so the
    // cells still start right after it. Only the words read are walked: a
    // list cut short by the entry's end must not place the previous level's
    // cells, still in mapData, as objects.
    const u32 kept = words < MAP_WORDS ? words : MAP_WORDS;
    // Counted in words actually read. With a list length of 40000, 32767 words are kept and the
    // seek below passes over the other 7233, or 14466 bytes.
    const u32 read = static_cast<u32>(ReadGroupEntry(fp, mapData, kept * 2) / 2);
    if (fp != nullptr && words > kept) std::fseek(fp, static_cast<long>(words - kept) * 2, SEEK_CUR);
    PlaceObjects(name, read);

    // Overwrites the object list, so PlaceObjects must be finished by now.
    ReadGroupEntry(fp, mapData, MAP_DATA_SIZE);
    mapData[MAP_CELL_COUNT - 1] &= 0x00FF;  // its high byte is not in the file
    if (fp != nullptr) std::fclose(fp);
    // Has to wait for the cells: when the platforms were added, mapData still held the object
    // list.
    SavePlatformCells();
}

// False, and logged, for an index past the level list.
bool IsListed(u16 level) {
    if (level < LEVEL_COUNT) return true;
    std::fprintf(stderr, "velto: level %u is not in the level list\n", level);
    return false;
}

bool ShowsIntro(u16 level) {
    if (demoState != DEMO_STATE_NONE) return false;
    if (level == 0) return true;
    // Bit n of the mask stands for level n; level 5 tests bit 5. Levels above 17 have no intro.
    return level <= 17 && ((LEVEL_INTRO_MASK >> level) & 1) != 0;
}

}  // namespace

// The flags are read first because the state reset and the backdrop depend on them, and the map
// comes last because the backdrop uses its buffer. An unlisted index changes nothing.
void LoadLevel(u16 level) {
    if (!IsListed(level)) return;
    const char* name = episode::settings.mapNames[level];
    FILE* fp = GroupEntryFp(name);
    mapVariables = static_cast<u16>(ReadGroupEntryWord(fp));
    if (fp != nullptr) std::fclose(fp);
    StopMusic();

    ResetLevelState();
    LoadBackdrop();
    ReadMap(name);

    levelNum = level;
    // A 64-wide map has 32768 >> 6 = 512 rows and a maxScrollY of 493; a 2048-wide one has 16 rows
    // and does not scroll vertically.
    const u16 rows = static_cast<u16>(MAP_CELL_COUNT >> mapYPower);
    maxScrollY = rows > VIEW_ROWS_PLUS_ONE ? static_cast<u16>(rows - VIEW_ROWS_PLUS_ONE) : 0;
}

// Used for new levels as well as for restarts, warps and restored games, whose callers load the
// saved state first.
void InitializeLevel(u16 level) {
    if (!IsListed(level)) return;

    if (level == 0 && isNewGame != 0) {
        DrawFullscreenImage(PICTURE_ONE_MOMENT);
        WaitSoft(300);
    } else {
        FadeOut();
    }

    LoadLevel(level);

    // isNewGame is cleared only here, since both tests need it. A later restart of level 0 then
    // takes the plain fade-out above.
    if (level == 0 && isNewGame != 0) {
        FadeOut();
        isNewGame = 0;
    }
    if (ShowsIntro(level)) {
        SelectDrawPage(0);
        SelectActivePage(0);
        ClearScreen();
        FadeIn();
        ShowLevelIntro(level);
        WaitSoft(150);
        FadeOut();
    }

    ClearEffectPools();
    ClearPlayerPush();  // the push, recoil and fall reset

    SelectDrawPage(0);
    DrawStaticGameScreen();
    SelectDrawPage(1);
    DrawStaticGameScreen();
    // Both pages now hold the static screen. The flip matches the one in StepFrame: drawing goes
    // to the page that was shown, and the other one is displayed.
    SelectDrawPage(activePage);
    activePage = static_cast<u16>(1 - activePage);
    SelectActivePage(static_cast<u8>(activePage));

    // RestartLevel loads this slot after a death, so it must be written before play begins.
    SaveGameState(LEVEL_START_SLOT);  // a failed write is logged; the record stays in memory
    StartGameMusic(musicNum);

    if (isAdLibPresent == 0 && miscData != nullptr) {
        tileAttributeData = miscData + MISC_TILE_ATTRIBUTES;
        miscDataContents = MISC_CONTENTS_TILE_ATTRIBUTES;
        LoadGroupEntryData("TILEATTR.MNI", tileAttributeData, static_cast<u16>(TILE_ATTRIBUTE_DATA_SIZE));
    }

    FadeIn();
    if (episode::settings.paletteSixClearsRegisterFive && paletteAnimationNum == 6) SetPaletteRegister(5, 0);
}

// Forgets which backdrop is loaded, so the next LoadBackdrop does not skip its work.
void ResetLevelLoadGlobals() {
    lastnum = NOT_LOADED;
    lasth = NOT_LOADED;
    lastv = NOT_LOADED;
}

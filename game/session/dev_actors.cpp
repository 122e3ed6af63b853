// The developer view of actors and effects.
#include "game/session/dev_actors.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/engine/draw.h"
#include "game/engine/group_files.h"
#include "game/engine/input.h"
#include "game/engine/level.h"
#include "game/engine/lowlevel_ega.h"
#include "game/session/startup.h"
#include "game/engine/status_bar.h"
#include "game/engine/timer.h"
#include "game/engine/text_ui.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/engine/map_draw.h"
#include "game/gameplay/player.h"
#include "game/gameplay/world_objects.h"
#include "game/session/level_load.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"

namespace {

// Runs two viewing loops that are switched on by environment variables. One builds a small level
// by hand and fills it with chosen actors and effects, the other loads a level by its index. Both
// draw on the hidden page, then show it, and go on until a key press calls ExitClean. Actors are
// drawn from their records but their tick functions are not called, so only the effects move, and
// in the level view also the platforms, fountains and palette.
constexpr u16 VIEW_MAP_WIDTH = 64;
constexpr u16 VIEW_MAP_Y_POWER = 6;
constexpr u16 CEILING_ROW = 3;
constexpr u16 CEILING_CELL = 80;  // solid tile 10: blocks every way
constexpr u16 FRAME_TICKS = 13;
constexpr u16 PLAY_COLUMNS = 38;
constexpr u16 PLAY_ROWS = 18;
constexpr u32 MISC_TILE_ATTRIBUTES = 5000;  // where the level loader keeps them without an AdLib
constexpr u16 MISC_CONTENTS_TILE_ATTRIBUTES = 0x1111;

// Types whose sprite or place differ from the type number, at their map positions.
struct Placed {
    u16 type, x, y;
};
constexpr Placed placed[] = {{213, 3, 8}, {6, 9, 8}, {145, 14, 2}, {4, 22, 8}, {104, 26, 6}};
constexpr u16 BARREL_TYPE = 31;  // holds type 32
constexpr u16 BARREL_X = 30, BARREL_Y = 14;

void BuildLevel() {
    mapWidth = VIEW_MAP_WIDTH;
    mapYPower = VIEW_MAP_Y_POWER;
    maxScrollY = static_cast<u16>(MAP_CELL_COUNT / VIEW_MAP_WIDTH - 19);
    scrollX = 0;
    scrollY = 0;
    for (u16 y = 0; y < MAP_CELL_COUNT / VIEW_MAP_WIDTH; ++y)
        for (u16 x = 0; x < VIEW_MAP_WIDTH; ++x) SetMapTile(y == CEILING_ROW ? CEILING_CELL : 0, x, y);
    // Used only when the attributes have no buffer yet: they are put inside miscData, and
    // miscDataContents records what that buffer now holds. With both pointers null nothing is
    // loaded.
    if (tileAttributeData == nullptr && miscData != nullptr) {
        tileAttributeData = miscData + MISC_TILE_ATTRIBUTES;
        miscDataContents = MISC_CONTENTS_TILE_ATTRIBUTES;
        LoadGroupEntryData("TILEATTR.MNI", tileAttributeData, TILE_ATTRIBUTE_COUNT);
    }
    // The counts and pools are emptied before the actors and effects below are created, so the
    // view starts with those alone.
    numActors = 0;
    randStepCount = 0;
    numBarrels = 0;
    ClearEffectPools();
    // The last barrel's bonus bubble appears above the player's place.
    playerX = 20;
    playerY = 16;

    for (const Placed& p : placed) NewActor(p.type, p.x, p.y);
    // The barrel's slot is the count before it is added; DestroyBarrel needs that index
    // afterwards.
    u16 barrel = numActors;
    NewActor(BARREL_TYPE, BARREL_X, BARREL_Y);
    DestroyBarrel(barrel);
    NewExplosion(8, 13);
    NewDecoration(21, 6, 34, 16, 0, 0);
}

void ClearPlayWindow() {
    // In write mode 1 a byte written copies the latches of all four planes, so a plane left masked
    // off would keep its old picture.
    outport(0x3C4, 0x0F02);  // all planes
    outport(0x3CE, 0x0105);  // write mode 1: latched copies
    // Rows and columns start at 1, which leaves the screen's border cells as they are.
    for (u16 r = 1; r <= PLAY_ROWS; ++r)
        for (u16 c = 1; c <= PLAY_COLUMNS; ++c) DrawSolidTile(0, static_cast<u16>(yOffsetTable[r] + c));
}

}  // namespace

// Only the variable's presence counts: even the value 0 turns the view on.
bool IsActorDeveloperViewWanted() { return std::getenv("VELTO_DEV_ACTORS") != nullptr; }

void RunActorDeveloperView() {
    BuildLevel();
    // The static screen goes on both pages because the loop repaints only the play window;
    // otherwise every second frame would lack the surroundings.
    SelectDrawPage(0);
    DrawStaticGameScreen();
    SelectDrawPage(1);
    DrawStaticGameScreen();
    activePage = 0;
    SelectActivePage(0);
    FadeIn();

    // Cleared so that a key pressed before the loop does not end the view at once.
    lastScancode = 0;
    for (;;) {
        while (gameTickCount < FRAME_TICKS) cpu_halt();
        // Set to 0 rather than reduced by 13, so time lost in a slow frame is not made up.
        gameTickCount = 0;
        u8 key = lastScancode;
        // PC keyboards set bit 7 of the scancode on release, so only a press leaves the view.
        if (key != 0 && (key & 0x80) == 0) ExitClean();

        SelectDrawPage(static_cast<u16>(1 - activePage));
        ClearPlayWindow();
        for (u16 i = 0; i < numActors; ++i) {
            const Actor& a = actors[i];
            if (a.dead == 0) DrawSprite(a.sprite, a.frame, a.x, a.y, DRAW_MODE_NORMAL);
        }
        MoveShards();
        MoveSpawners();
        DrawExplosions();
        MoveDecorations();
        // With page 0 showing, the frame was drawn on page 1; drawing now moves to page 0 and page
        // 1 is shown. The next pass works the other way round.
        SelectDrawPage(activePage);
        activePage = static_cast<u16>(1 - activePage);
        SelectActivePage(static_cast<u8>(activePage));
    }
}

bool LevelDeveloperViewWanted(u16& level) {
    const char* value = std::getenv("VELTO_LEVEL");
    if (value == nullptr) return false;
    char* end = nullptr;
    const long n = std::strtol(value, &end, 10);
    // The whole text must be a number: "3x" fails because strtol stops at the x, and an empty
    // value fails the first test. When false is returned, level is left unchanged.
    if (*value == '\0' || end == nullptr || *end != '\0' || n < 0 || n >= LEVEL_COUNT) {
        std::fprintf(stderr, "velto: VELTO_LEVEL=%s is not a map index 0-%u; ignored\n", value, LEVEL_COUNT - 1);
        return false;
    }
    level = static_cast<u16>(n);
    return true;
}

void RunLevelDeveloperView(u16 level) {
    demoState = DEMO_STATE_NONE;
    InitializeLevel(level);
    LoadGroupEntryData("MASKTILE.MNI", maskedTileData, static_cast<u16>(MASKED_TILE_DATA_SIZE));

    lastScancode = 0;
    for (;;) {
        WaitHard(FRAME_TICKS);
        u8 key = lastScancode;
        if (key != 0 && (key & 0x80) == 0) ExitClean();

        AnimatePalette();
        SelectDrawPage(static_cast<u16>(1 - activePage));
        // Platforms and fountains change map cells, so they move before the map is drawn. Water
        // and sprites follow, or the map would cover them, and the lights come last to brighten
        // what is already there.
        MovePlatforms();
        MoveFountains();
        DrawMapRegion();
        DrawFountains();
        for (u16 i = 0; i < numActors; ++i) {
            const Actor& a = actors[i];
            if (a.dead == 0) DrawSprite(a.sprite, a.frame, a.x, a.y, DRAW_MODE_NORMAL);
        }
        MoveShards();
        MoveSpawners();
        DrawIceSparkle();
        DrawRain();
        DrawExplosions();
        MoveDecorations();
        DrawLights();
        SelectDrawPage(activePage);
        activePage = static_cast<u16>(1 - activePage);
        SelectActivePage(static_cast<u8>(activePage));
    }
}

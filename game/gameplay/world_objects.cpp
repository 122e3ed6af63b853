// Platforms, fountains, light beams, sparkle, rain and palette animation.
#include "game/gameplay/world_objects.h"

#include <algorithm>

#include "game/engine/draw.h"
#include "game/engine/level.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/random.h"
#include "game/engine/timer.h"
#include "game/episode/episode.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/effects.h"
#include "game/gameplay/player.h"
#include "game/gameplay/player_contact.h"
#include "platform/pc/ports.h"

// Keeps the tables of platforms, fountains and lights, and moves or draws them once per frame. The
// Add functions append records, and SavePlatformCells must follow once the map is filled, because
// MovePlatforms begins by writing the saved cells back. Platforms and fountain tops are real map
// cells, so moving one means taking its cells out, carrying a player who stands on it, and putting
// them in at the new place. The fountains' water takes its animation from slowcount, while the
// palette effects keep their own position between calls.
Platform platforms[MAX_PLATFORMS];
u16 numPlatforms = 0;
Fountain fountains[MAX_FOUNTAINS];
u16 numFountains = 0;
Light lights[MAX_LIGHTS];
u16 numLights = 0;
u16 fastcount = 0;
u16 slowcount = 0;
u8 lightningState = 0;
u32 paletteStepCount = 0;

namespace {

constexpr u16 FOUNTAIN_REST = 10;
constexpr u16 VIEW_LAST_COLUMN = 37;
constexpr u16 VIEW_LAST_ROW = 17;

// Colour cycles of palette modes 2-5, each ending with 255.
constexpr u8 rywTable[] = {4, 4, 12, 12, 14, 14, 15, 15, 14, 14, 12, 12, 255};
constexpr u8 rgbTable[] = {0, 0, 4, 4, 12, 4, 4, 0, 0, 2, 2, 10, 2, 2, 0, 0, 1, 1, 9, 1, 1, 255};
constexpr u8 monoTable[] = {0, 0, 8, 7, 15, 7, 8, 255};
constexpr u8 wrmTable[] = {15, 15, 15, 15, 15, 15, 4, 13, 255};

// The player's row must be exactly one above the surface: for row 20, playerY is 19. A dead player
// or one on the scooter is not carried.
bool PlayerStandsOn(u16 row) {
    return playerDeadTime == 0 && playerY == static_cast<u16>(row - 1) && scooterMounted == 0;
}

// Both ends are included, which makes the view 38 columns by 18 rows.
bool InView(u16 x, u16 y) {
    return x >= scrollX && x <= scrollX + VIEW_LAST_COLUMN && y >= scrollY && y <= scrollY + VIEW_LAST_ROW;
}

// Shows the element after the current position; element 0 comes up only when the cycle restarts.
// The length test covers a position left by a longer table: 15 from the 22-element table gives 16,
// past the 8 of monoTable, and so restarts.
void CycleRegisterFive(const u8* table, u16 length) {
    u16 i = static_cast<u16>(paletteStepCount + 1);
    u8 v = i < length ? table[i] : 255;
    if (v == 255) {
        paletteStepCount = 0;
        v = table[0];
    } else {
        ++paletteStepCount;
    }
    // Colours 8 to 15 are moved to 16 to 23, so 12 becomes 20 (0x14), the same form as the
    // lightning's 0x10 and 0x17.
    SetPaletteRegister(5, static_cast<u8>(v > 7 ? v + 8 : v));
}

}  // namespace

bool AddPlatform(u16 x, u16 y) {
    if (numPlatforms >= MAX_PLATFORMS) return false;
    platforms[numPlatforms++] = Platform{x, y, {0, 0, 0, 0, 0}};
    return true;
}

bool AddFountain(u16 code, u16 x, u16 y) {
    if (numFountains >= MAX_FOUNTAINS) return false;
    // The object's cell becomes the top's left column and row by taking one from each. Code 2
    // gives a stepMax of 6, which moves the top five rows, since the sixth step only turns it.
    fountains[numFountains++] =
        Fountain{static_cast<u16>(x - 1), static_cast<u16>(y - 1), 0, 0, 0, static_cast<u16>(code * 3), 0};
    return true;
}

bool AddLight(u16 side, u16 x, u16 y) {
    // The limit is 199, so the last of the 200 records stays unused.
    if (numLights >= MAX_LIGHTS_USED) return false;
    lights[numLights++] = Light{side, x, y, 0};
    return true;
}

// Run after MovePlatforms, this would save the platforms' own cells as background, and each
// platform would leave a copy of itself behind.
void SavePlatformCells() {
    for (u16 i = 0; i < numPlatforms; ++i) {
        Platform& p = platforms[i];
        for (u16 c = 0; c < 5; ++c) p.saved[c] = GetMapTile(static_cast<u16>(p.x - 2 + c), p.y);
    }
}

void AnimatePalette() {
    switch (paletteAnimationNum) {
    case 1:
        // A flash spans three frames: 0x17 with the thunder, 0x07 in state 1, 0x10 in state 2.
        // Only then is a new number drawn, and values above 1499 set the register to 0.
        if (lightningState == 2) {
            SetPaletteRegister(5, 0x10);
            lightningState = 0;
        } else if (lightningState == 1) {
            SetPaletteRegister(5, 0x07);
            lightningState = 2;
        } else if (Rand15() <= 1499) {
            SetPaletteRegister(5, 0x17);
            StartSound(SOUND_THUNDER);
            lightningState = 1;
        } else {
            SetPaletteRegister(5, 0x00);
        }
        break;
    case 2: CycleRegisterFive(rywTable, sizeof rywTable); break;
    case 3: CycleRegisterFive(rgbTable, sizeof rgbTable); break;
    case 4: CycleRegisterFive(monoTable, sizeof monoTable); break;
    case 5: CycleRegisterFive(wrmTable, sizeof wrmTable); break;
    default: break;  // 0, 7 nothing; 6 the explosions' flash
    }
}

void MovePlatforms() {
    for (u16 i = 0; i < numPlatforms; ++i) {
        Platform& p = platforms[i];
        // The background goes back first, because the path marker under the centre is read next
        // and would otherwise be hidden by the platform's own cell.
        for (u16 c = 0; c < 5; ++c) SetMapTile(p.saved[c], static_cast<u16>(p.x - 2 + c), p.y);
        // The centre's cell / 8 is the direction; a cell whose index lies past
        // the direction table (a fountain top, a tile) stands still.
        const u16 index = static_cast<u16>(GetMapTile(p.x, p.y) / 8);
        const u16 d = index < DIR8_COUNT ? index : 0;
        if (arePlatformsActive != 0) {
            // The player is carried before p.y changes, as the standing test compares with the old
            // row.
            if (PlayerStandsOn(p.y)) MovePlayerPlatform(static_cast<u16>(p.x - 2), static_cast<u16>(p.x + 2), d, d);
            p.x = static_cast<u16>(p.x + dir8X[d]);
            p.y = static_cast<u16>(p.y + dir8Y[d]);
        }
        for (u16 c = 0; c < 5; ++c) {
            const u16 x = static_cast<u16>(p.x - 2 + c);
            // Each cell is saved before it is overwritten. This also runs while platforms are
            // inactive, since their cells were taken out above.
            p.saved[c] = GetMapTile(x, p.y);
            SetMapTile(static_cast<u16>(PLATFORM_FIRST_CELL + 8 * c), x, p.y);
        }
    }
}

void MoveFountains() {
    for (u16 i = 0; i < numFountains; ++i) {
        Fountain& f = fountains[i];
        if (f.delay > 0) {
            --f.delay;
            continue;
        }
        // With stepMax 6, steps 1 to 5 move the top and step 6 reverses it. Both directions
        // therefore cover the same rows, and height returns to 0 without going below it.
        if (++f.step == f.stepMax) {
            f.step = 0;
            f.dir = static_cast<u16>(1 - f.dir);
            f.delay = FOUNTAIN_REST;
            continue;
        }
        // Only the two outer columns hold top cells; the middle one is left to the water. They are
        // cleared to 0 rather than restored, so whatever the map held there is lost.
        SetMapTile(0, f.x, f.y);
        SetMapTile(0, static_cast<u16>(f.x + 2), f.y);
        if (PlayerStandsOn(f.y)) MovePlayerPlatform(f.x, static_cast<u16>(f.x + 2), 0, f.dir == 0 ? 1 : 5);
        if (f.dir == 0) {
            --f.y;
            ++f.height;
        } else {
            ++f.y;
            --f.height;
        }
        SetMapTile(FOUNTAIN_TOP_CELL, f.x, f.y);
        SetMapTile(FOUNTAIN_TOP_CELL, static_cast<u16>(f.x + 2), f.y);
    }
}

void StepFrameCounters() {
    ++fastcount;
    if ((fastcount & 1) != 0) ++slowcount;
}

void DrawFountains() {
    const FrameSize water = ActorFrameSize(SPRITE_FOUNTAIN, 2);
    for (u16 i = 0; i < numFountains; ++i) {
        const Fountain& f = fountains[i];
        DrawSprite(SPRITE_FOUNTAIN, slowcount & 1, f.x, static_cast<u16>(f.y + 1), DRAW_MODE_NORMAL);
        // One segment more than height is drawn, so water shows even at the lowest position. With
        // y 20 and height 2 the bottoms are rows 21, 22 and 23.
        for (u16 s = 0; s <= f.height; ++s) {
            const u16 left = static_cast<u16>(f.x + 1);
            const u16 bottom = static_cast<u16>(f.y + s + 1);
            DrawSprite(SPRITE_FOUNTAIN, static_cast<u16>(2 + (slowcount & 1)), left, bottom, DRAW_MODE_NORMAL);
            if (playerDeadTime != 0 || water.width == 0 || water.height == 0) continue;
            // Segment box: columns left .. left + width - 1, rows
            // bottom - height + 1 .. bottom; the player's 3 x 5 box.
            const i32 segLeft = left, segRight = left + water.width - 1;
            // The boxes use signed 32-bit values, so a player near the map's top gives a negative
            // row instead of wrapping. HurtPlayer may be called for several segments in one frame.
            const i32 segTop = bottom - water.height + 1, segBottom = bottom;
            const i32 pLeft = playerX, pRight = playerX + 2, pTop = playerY - 4, pBottom = playerY;
            if (segLeft <= pRight && pLeft <= segRight && segTop <= pBottom && pTop <= segBottom) HurtPlayer();
        }
    }
}

void DrawLights() {
    if (areLightsActive == 0) return;
    // The low byte selects the graphics controller's mode register, the high byte its value. In
    // write mode 1, used for latched tile copies, the bytes the processor writes would be ignored.
    outport(0x3CE, 0x0005);  // write mode 0
    const u16 reach = episode::settings.lightBeamRows;
    for (u16 i = 0; i < numLights; ++i) {
        const Light& l = lights[i];
        if (InView(l.x, l.y)) {
            const u16 sx = static_cast<u16>(l.x - scrollX + 1), sy = static_cast<u16>(l.y - scrollY + 1);
            if (l.side == 0) LightenScreenTileWest(sx, sy);
            else if (l.side == 1) LightenScreenTile(sx, sy);
            else LightenScreenTileEast(sx, sy);
        }
        // Counted in rows below the lamp, ending at the last row: a row past
        // 65535 would wrap to the map's top (and a row bound above it would
        // never be reached).
        const u32 rows = std::min<u32>(reach, 0xFFFFu - l.y);
        for (u32 k = 1; k <= rows; ++k) {
            const u16 r = static_cast<u16>(l.y + k);
            // Tested before the view check, so a floor above the view still ends the beam of a
            // lamp higher up.
            if ((CellAttribute(l.x, r) & TILE_BLOCK_SOUTH) != 0) break;
            if (InView(l.x, r)) LightenScreenTile(static_cast<u16>(l.x - scrollX + 1), static_cast<u16>(r - scrollY + 1));
        }
    }
}

u16 DrawIceSparkle() {
    const u16 sparkleX = static_cast<u16>(scrollX + Rand15() % (VIEW_LAST_COLUMN + 1));
    const u16 ry = static_cast<u16>(scrollY + Rand15() % (VIEW_LAST_ROW + 1));
    // Whether or not a sparkle starts, three numbers are drawn and the column is returned.
    if ((Rand15() & 1) != 0 && (CellAttribute(sparkleX, ry) & TILE_SLIPPERY) != 0)
        NewDecoration(SPRITE_ICE_SPARKLE, 5, sparkleX, ry, 0, 1);
    return sparkleX;
}

void DrawRain(u16 column) {
    if (hasRain == 0) return;
    const u16 row = static_cast<u16>(scrollY + 1);
    if (GetMapTile(column, row) == 0) NewDecoration(SPRITE_RAIN, 1, column, row, 6, 20);
}

// Clears the records and counters only; platform and fountain cells already in the map stay there.
void ResetWorldObjectGlobals() {
    for (Platform& p : platforms) p = Platform{};
    for (Fountain& f : fountains) f = Fountain{};
    for (Light& l : lights) l = Light{};
    numPlatforms = 0;
    numFountains = 0;
    numLights = 0;
    fastcount = 0;
    slowcount = 0;
    lightningState = 0;
    paletteStepCount = 0;
}

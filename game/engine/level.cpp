// Map cells, their attributes and the level-wide state.
#include "game/engine/level.h"

#include "game/engine/buffers.h"

// Must stay equal to 1 << mapYPower (32 = 1 << 5): CellIndex tests x against the width but finds
// the row by shifting.
u16 mapWidth = 32;
u16 mapYPower = 5;
u16 maxScrollY = 0;
u16 scrollX = 0;
u16 scrollY = 0;
u16 mapVariables = 0;
u16 hasRain = 0;
u16 hasHScrollBackdrop = 0;
u16 hasVScrollBackdrop = 0;
u16 musicNum = 0;
u8 paletteAnimationNum = 0;
u16 levelNum = 0;

const char* const backdropNames[BACKDROP_NAME_COUNT] = {
    "bdblank.mni",  "bdpipe.MNI",   "bdredsky.MNI", "bdrocktk.MNI", "bdjungle.MNI", "bdstar.MNI",   "bdwierd.mni",
    "bdcave.mni",   "bdice.mni",    "bdshrum.mni",  "bdtechms.mni", "bdnewsky.mni", "bdstar2.mni",  "bdstar3.mni",
    "bdforest.mni", "bdmountn.mni", "bdguts.mni",   "bdbrktec.mni", "bdclouds.mni", "bdfutcty.mni", "bdice2.mni",
    "bdcliff.mni",  "bdspooky.mni", "bdcrystl.mni", "bdcircut.mni", "bdcircpc.mni"};

u16 arePlatformsActive = 1;
u16 areLightsActive = 1;
u16 hasLightSwitch = 0;
u16 areForceFieldsActive = 1;
u16 mysteryWallTime = 0;
u16 numBarrels = 0;
u16 numEyePlants = 0;
u16 winLevel = 0;
u16 winGame = 0;

// Index of cell (x, y) in mapData, or MAP_CELL_COUNT when it lies outside
// the map. The row limit follows mapYPower and the index is checked on its
// own as well, so a width that disagrees with mapYPower stays inside.
static u32 CellIndex(u16 x, u16 y) {
    // The power is tested before any shift uses it; at 15 the map is a single row. A column of -1
    // arrives as 65535 and fails the width test.
    if (mapData == nullptr || mapYPower > 15 || x >= mapWidth) return MAP_CELL_COUNT;
    // With power 5 there are 32768 >> 5 = 1024 rows, so y = 1023 is the last accepted.
    if (y >= (MAP_CELL_COUNT >> mapYPower)) return MAP_CELL_COUNT;
    u32 index = (static_cast<u32>(y) << mapYPower) + x;
    return index < MAP_CELL_COUNT ? index : MAP_CELL_COUNT;
}

u16 GetMapTile(u16 x, u16 y) {
    u32 index = CellIndex(x, y);
    // MAP_CELL_COUNT is never a valid index, so this one comparison covers both missing map data
    // and an outside cell.
    return index < MAP_CELL_COUNT ? mapData[index] : 0;
}

void SetMapTile(u16 value, u16 x, u16 y) {
    u32 index = CellIndex(x, y);
    if (index < MAP_CELL_COUNT) mapData[index] = value;
}

u8 TileAttribute(u16 value) {
    // Eight consecutive values share an entry: 16000 to 16007 give 2000, and 55999 gives the last,
    // 6999.
    u16 entry = static_cast<u16>(value / 8);
    if (tileAttributeData == nullptr || entry >= TILE_ATTRIBUTE_COUNT) return 0;
    return tileAttributeData[entry];
}

// Repeats the initialisers above, so a changed start value must be changed in both places. The map
// and attribute buffers are left alone.
void ResetLevelGlobals() {
    winLevel = 0;
    winGame = 0;
    mapWidth = 32;
    mapYPower = 5;
    maxScrollY = 0;
    scrollX = 0;
    scrollY = 0;
    mapVariables = 0;
    hasRain = 0;
    hasHScrollBackdrop = 0;
    hasVScrollBackdrop = 0;
    musicNum = 0;
    paletteAnimationNum = 0;
    levelNum = 0;
    areForceFieldsActive = 1;
    arePlatformsActive = 1;
    areLightsActive = 1;
    hasLightSwitch = 0;
    mysteryWallTime = 0;
    numBarrels = 0;
    numEyePlants = 0;
}

bool HasFloorCell(u16 x, u16 y, u16 w) {
    // The column wraps at 16 bits, so x = 65535 with w = 3 tests an outside cell, then columns 0
    // and 1. A width of 0 finds no floor.
    for (u16 i = 0; i < w; ++i)
        if ((CellAttribute(static_cast<u16>(x + i), y) & (TILE_SLOPED | TILE_BLOCK_SOUTH)) != 0) return true;
    return false;
}

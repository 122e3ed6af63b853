// The map-driven world objects the frame loop runs itself: moving platforms
// on path markers, fountains, light beams, ice sparkle, rain and the
// animation of palette register 5. The level loader fills the records.
// Game thread only.
#pragma once

#include "platform/pc/types.h"

struct Platform {
    u16 x, y;      // centre cell of the five-cell row
    u16 saved[5];  // the map cells x - 2 .. x + 2 of row y under it
};

struct Fountain {
    u16 x;        // left column of the top (object column - 1)
    u16 y;        // row of the top surface
    u16 dir;      // 0 rising, 1 sinking
    u16 step;     // steps taken in the current direction
    u16 height;   // rows above the lowest position
    u16 stepMax;  // object code x 3
    u16 delay;    // frames to wait before moving again
};

struct Light {
    u16 side;  // 0 lamp with a west edge, 1 middle, 2 lamp with an east edge
    u16 x, y;
    u16 spare;
};

inline constexpr u16 MAX_PLATFORMS = 11;
inline constexpr u16 MAX_FOUNTAINS = 11;
inline constexpr u16 MAX_LIGHTS = 200;
inline constexpr u16 MAX_LIGHTS_USED = 199;

// The platform's own cells, west to east (solid tiles 1978-1982).
inline constexpr u16 PLATFORM_FIRST_CELL = 15824;
inline constexpr u16 FOUNTAIN_TOP_CELL = 72;
inline constexpr u16 SPRITE_FOUNTAIN = 79;
inline constexpr u16 SPRITE_ICE_SPARKLE = 99;
inline constexpr u16 SPRITE_RAIN = 27;
inline constexpr u16 SOUND_THUNDER = 60;

extern Platform platforms[MAX_PLATFORMS];
extern u16 numPlatforms;
extern Fountain fountains[MAX_FOUNTAINS];
extern u16 numFountains;
extern Light lights[MAX_LIGHTS];
extern u16 numLights;

// Frame counters kept across levels: fastcount every frame, slowcount on
// every frame that makes fastcount odd.
extern u16 fastcount;
extern u16 slowcount;
// Lightning (palette animation 1): 0 waiting, 1 and 2 the flash's later frames.
extern u8 lightningState;
// The colour cycles' position (the level loader resets it).
extern u32 paletteStepCount;

// Record makers for the level loader. Each returns false when the table is
// full (the object is dropped).
bool AddPlatform(u16 x, u16 y);
bool AddFountain(u16 code, u16 x, u16 y);
bool AddLight(u16 side, u16 x, u16 y);
// Remembers the five map cells under every platform (after the cells are read).
void SavePlatformCells();

// The per-frame steps, in the frame loop's order.
void AnimatePalette();
void MovePlatforms();
void MoveFountains();
// Steps fastcount and slowcount, which the fountains' water animates by.
void StepFrameCounters();
void DrawFountains();  // after the player: tops, water columns, their hurt
// A sparkle may start at a random view cell on ice; answers the random
// column it drew, where the rain may start this frame.
u16 DrawIceSparkle();
// With rain, a drop starts at `column` of the view's second row when the
// cell there is empty (value 0).
void DrawRain(u16 column);
void DrawLights();

// Program-start values of this module's globals (tests).
void ResetWorldObjectGlobals();

// The frame loop of a game: one frame reads the input, moves the player,
// runs the world objects, draws the map and the player, runs every live
// actor, advances the effect pools, flips the page and decides whether the
// level or the game is over. A frame takes 13 ticks of gameTickCount. Game
// thread only.
#pragma once

#include "game/gameplay/actors.h"
#include "platform/pc/types.h"

// The speech bubble of a fall out of the map: sprite 222, frame speechframe
// (0-4, one step per fall, never reset).
inline constexpr u16 SPRITE_FALL_BUBBLE = 222;
extern u8 speechframe;

// The player frames of the dizziness after a long fall, by playerDizzyLeft.
inline constexpr u16 SHAKE_FRAME_COUNT = 9;
extern const u16 shakeframes[SHAKE_FRAME_COUNT];

// What a frame leaves for the loop.
enum class FrameEnd {
    Next,  // go on with the next frame
    Quit,  // the game ends (the input step answered 1, or the ending ran)
};

// Runs frames until the game ends: before each frame it waits until more
// than 12 ticks have passed since the last one, then sets gameTickCount to 0.
// Starts after a level has been set up and isInGame set.
void RunFrameLoop();

// One frame without the wait. A frame cut short (the input step answered 2,
// or a death restarted the level) draws and flips nothing more.
FrameEnd StepFrame();

// The parts of a frame, for tests: the dizziness step, the player's drawing
// and death sequences (false when the level was restarted and the frame
// must end at once), the actor pass, and the gravity of a weighted actor.
void ProcessPlayerDizzy();
bool ProcessPlayer();
void ProcessActors();
void ApplyActorGravity(Actor& a);

// Tests only: when set, StepFrame reports each step of the frame here as
// it begins, numbered 2-24 (the wait before a frame is step 1); with
// frameInputSeam set it asks that instead of ProcessGameInput. Null in the
// game.
extern void (*frameStepTrace)(u16 step);
extern u8 (*frameInputSeam)(u8 mode);

// Program-start values of this module's globals (tests).
void ResetFrameLoopGlobals();

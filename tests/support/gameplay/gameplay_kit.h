// The gameplay test kit: small maps from ASCII rows, sprite tables from
// sizes, traces of what was drawn and sounded, and a one-frame stepper.
// Built once per game library (velto_gameplay_kit3, velto_gameplay_kit1).
//
// A GameplayKit object is the fixture's state: while it lives, mapData,
// tileAttributeData, the actor and player sprite tables and their tile data
// and a blank font (for the status-bar readouts) point into buffers it owns. Its constructor and destructor reset every
// module the gameplay code touches (level, actors, effects, player, random,
// drawing, timer, input) and the destructor detaches its buffers, so tests
// leave nothing behind for the next one in the same process. Do not call
// ResetStartupGlobals while a kit lives (it would free the kit's buffers).
//
//   GameplayKit kit;
//   kit.Map({"..........",
//            "##########"}, {{'#', 80, TILE_BLOCK_SOUTH}});
//   kit.ActorSprite(32, 2, 2);        // sprite 32: one 2 x 2 frame
//   kit.InstallSprites();
//   NewActor(32, 3, 0);
//   kit.Step();                       // one frame: actors, then the pools
//   EXPECT_EQ(kit.DrawsOf(32).size(), 1u);
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/pc/types.h"

// One legend entry: the character, the cell value it stands for and the
// attribute byte given to that value (entry value / 8 of the synthetic
// attribute table). '.' and ' ' are value 0 with no attributes unless the
// legend says otherwise.
struct MapLegendEntry {
    char symbol;
    u16 value;
    u8 attributes;
};

// The six movement commands of a frame.
struct FrameCommands {
    u8 west = 0, east = 0, north = 0, south = 0, jump = 0, bomb = 0;
};

struct DrawCall {
    u16 sprite, frame, x, y, mode;
    bool operator==(const DrawCall&) const = default;
};

// Arranges the game's own random steps: with the player's place as it stands,
// sets scrollY (0 .. 999) and randStepCount so that the next GameRand draws
// satisfy `wants` in order. Returns false (and changes nothing) when no such
// place exists. scrollY also moves the play window: a test that steps the
// frame loop afterwards sees the window there.
bool ArrangeGameRand(const std::vector<std::function<bool(u16)>>& wants);

// `rows` open map rows of `width` cells ('.'), to draw a level into.
std::vector<std::string> OpenRows(int rows, int width = 64);

// The live entries of the effect pools, in pool order, as plain records
// that compare and print.
using DecorationRecord = std::array<u16, 6>;  // sprite, numFrames, x, y, dir, numTimes
using ShardRecord = std::array<u16, 4>;       // sprite, frame, x, y
using ExplosionRecord = std::array<u16, 3>;   // age, x, y
std::vector<DecorationRecord> LiveDecorations();
std::vector<ShardRecord> LiveShards();
std::vector<ExplosionRecord> LiveExplosions();

// Recorders for the player seams: set isTouchingPlayerAnswer = AnswerTouch
// and hurtPlayerTrace = CountHurt. AnswerTouch logs each asked box in
// touchTests and answers touchAnswer; CountHurt counts in hurts. The kit's
// constructor and destructor clear all three (ClearSeamRecorders, which a
// test may also call between cases).
extern std::vector<std::array<u16, 4>> touchTests;  // sprite, frame, x, y
extern bool touchAnswer;
extern int hurts;
bool AnswerTouch(u16 sprite, u16 frame, u16 x, u16 y);
void CountHurt();
void ClearSeamRecorders();

// Adds actor `type` at (x, y) through NewActor and answers its slot. The
// actor must land in a new slot past the table's end (and be the only one
// added), or with `reuseDead` in the first dead slot (else a new one); the
// test fails otherwise.
u16 PlaceActor(u16 type, u16 x, u16 y, bool reuseDead = false);

// The runtime generator's script: ScriptRand points rand15Script at a
// generator that hands out `values` in turn, then `after` on every further
// draw; randAt counts the draws taken, past the script too. Tests may also
// set randScript and randAt directly. The kit's reset clears the script.
extern std::vector<u16> randScript;
extern std::size_t randAt;
void ScriptRand(std::vector<u16> values, u16 after = 0);

// An actor's frame and place, to compare tick by tick.
struct Pose {
    u16 frame, x, y;
    bool operator==(const Pose&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Pose& p);
Pose PoseOf(u16 slot);

class GameplayKit {
public:
    GameplayKit();
    ~GameplayKit();
    GameplayKit(const GameplayKit&) = delete;
    GameplayKit& operator=(const GameplayKit&) = delete;

    // The map: row 0 of `rows` is map row 0. The width is `width` when given
    // (a power of two 32..2048), else the smallest such power that holds the
    // longest row. Sets mapWidth, mapYPower and maxScrollY (as the loader
    // does: rows - 19, 0 for the 16 rows of a 2048-wide map); cells past the
    // rows are 0. Legend values must not share an attribute entry with
    // different attributes (the test fails then).
    void Map(const std::vector<std::string>& rows, const std::vector<MapLegendEntry>& legend, u16 width = 0);

    // Sprite sizes: frame `frame` of actor sprite `sprite` is height x width
    // tiles. ActorSprite sets frames 0 .. frames-1 alike. Sprites never
    // given have their list past the table's end (every frame 0 x 0).
    void ActorFrame(u16 sprite, u16 frame, u16 height, u16 width);
    void ActorSprite(u16 sprite, u16 height, u16 width, u16 frames = 1);
    void PlayerFrame(u16 frame, u16 height, u16 width);
    // Builds the actor and player tables and their tiles (every tile opaque
    // in colour 1 + sprite mod 15, the player's in colour 14) and points the
    // game's tables at them.
    void InstallSprites();

    // Puts the player's feet at (x, y) with the player state a level starts
    // with (the player module reset, then facing east, falling, the jump
    // latched) and lets Step move it.
    // Without it Step leaves the player alone (actor tests).
    void PlacePlayer(u16 x, u16 y);

    // One frame: sets the command bytes, then the frame loop's steps as far
    // as they exist: with a placed player MovePlayer (and MovePlayerScooter
    // while scooterMounted); the actor pass, the mystery wall's reset,
    // shards, spawners, explosions, decorations.
    void Step(const FrameCommands& commands = {});
    // The actor pass alone: the frame loop's own (ProcessActors): every live
    // actor on screen or forced active has its gravity applied and is
    // ticked, hit by explosions, met by the player and drawn.
    void ActorPass();

    // Every DrawSprite and StartSound call since the kit was made or the
    // traces were cleared.
    const std::vector<DrawCall>& draws() const { return draws_; }
    std::vector<DrawCall> DrawsOf(u16 sprite) const;
    const std::vector<u16>& sounds() const { return sounds_; }
    // Every StartGameMusic (its music number) and StopMusic (KIT_STOP_MUSIC)
    // call, in order; cleared with the other traces.
    static constexpr int KIT_STOP_MUSIC = -1;
    const std::vector<int>& musicCalls() const { return music_; }
    void ClearTraces();

private:
    struct FrameEntry {
        u16 sprite, frame, height, width;
    };
    std::vector<u16> map_;
    std::vector<u8> attributes_;
    std::vector<u8> actorInfo_, actorTiles_, playerInfo_, playerTiles_, font_;
    std::vector<FrameEntry> actorFrames_, playerFrames_;
    std::vector<DrawCall> draws_;
    std::vector<u16> sounds_;
    std::vector<int> music_;
    bool playerPlaced_ = false;
};

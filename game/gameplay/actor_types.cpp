// The constructor table and NewActorAtIndex.
#include "game/gameplay/actor_types.h"

#include "game/engine/level.h"
#include "game/gameplay/actors.h"
#include "game/gameplay/bombs.h"
#include "game/gameplay/boss.h"
#include "game/gameplay/destructibles.h"
#include "game/gameplay/flyers.h"
#include "game/gameplay/hazards.h"
#include "game/gameplay/mechanisms.h"
#include "game/gameplay/pickups.h"
#include "game/gameplay/robots.h"
#include "game/gameplay/shooters.h"
#include "game/gameplay/vehicles.h"
#include "game/gameplay/walkers.h"

namespace {

// A data word of a row: a constant, or the map position's X or Y plus k.
enum class From : u8 { Constant, X, Y };
// The defaults make a constant 0, so data words that a row leaves out come out as 0. The value
// field is the word itself for a constant and the amount to add for X and Y.
struct DataWord {
    From from = From::Constant;
    i16 value = 0;
};
// The word is the same wherever the actor is placed: K(185) gives 185.
constexpr DataWord K(i16 value) { return {From::Constant, value}; }
// Counts from the map position passed in, not from the actor's shifted x. Type 6 therefore repeats
// its dx of -1 as XP(-1): placed at x 20, it gets both x and data2 = 19.
constexpr DataWord XP(i16 k) { return {From::X, k}; }
// Like XP, it ignores the row's dy. Type 217 placed at y 10 gets data3 = 11 and data4 = 13.
constexpr DataWord YP(i16 k) { return {From::Y, k}; }

// What building a type does besides its record.
enum class Effect : u8 {
    NoEffect,
    // Used by all rows with ActBarrel, baskets included, whatever they contain.
    CountBarrel,     // numBarrels + 1
    // Type 95 only; type 96 has the same tick function but is not counted.
    CountEyePlant,   // numEyePlants + 1 while it is at most 14
    // Type 59 only. Type 61 shares its sprite and tick function and leaves the flag alone.
    PlatformSwitch,  // arePlatformsActive = 0
    // Type 62 only.
    MysteryWall,     // mysteryWallTime = 0
    // Type 120 only; its partner 121 changes neither flag.
    LightSwitch,     // areLightsActive = 0, hasLightSwitch = 1
    // Type 130 only. The smallest value is 50 and the largest 50 + 5 * 19 = 145, in steps of 5.
    WormCrate,       // data5 = 50 + 5 * (GameRand mod 20)
};
using enum Effect;

// Flags: forceActive, stayActive, edgeFree, weighted.
constexpr u8 F = 0x01;
// Each flag is a bit of its own, so a row can join them with |. No row sets both F and S.
constexpr u8 S = 0x02;
// Combined with either F or S in most rows that have it: S | E is 0x06, as in type 20. Type 54 has
// it alone.
constexpr u8 E = 0x04;
// Type 24 has F | E | W, which is 0x01 + 0x04 + 0x08 = 0x0D.
constexpr u8 W = 0x08;

// One row: sprite, x and y offsets from the map position, flags, data1-5,
// tick, effect. A row without a tick is a type the constructor refuses.
struct ActorType {
    // Not the type number: type 22 uses sprite 20, and types 190 to 192 all use sprite 192. Sprite
    // 0 is a real one, the barrel, so a zero here cannot mark an empty row.
    u16 sprite = 0;
    // Signed, because some types start left of their map position: type 4 has -4, so map x 10
    // gives actor x 6.
    i16 dx = 0;
    // Added to the map y in the same way: type 145 has 7, so map y 10 gives actor y 17.
    i16 dy = 0;
    // An OR of F, S, E and W; NewActorAtIndex spreads it over four separate fields of the actor.
    u8 flags = 0;
    // Index 0 is data1 and index 4 is data5. Words are filled from the left, so a row that only
    // needs data5 must write four K(0) before it.
    DataWord data[5] = {};
    // Doubles as the mark of a usable row: an empty row such as type 15 keeps the null pointer and
    // is refused. A new type needs a function here or it will never be built.
    ActorTick tick = nullptr;
    // For changes outside the actor's plain record, which the other columns cannot express.
    Effect effect = NoEffect;
};

// Barrels (sprite 0, shard sprite 185) and baskets (sprite 29, shard sprite
// 30) keep their content's type in data1. Types 59, 61, 120 and 121 are the
// foot switches, 125, 204-212, 238-243 and 253-262 the hint globes (data5
// the hint number).
constexpr ActorType actorTypes[] = {
    /*   0 */ {0, 0, 0, F | W, {K(0), K(185)}, ActBarrel, CountBarrel},
    /*   1 */ {1, 0, 0, 0, {K(0), K(0), K(0), K(0), K(4)}, ActPrize, NoEffect},
    /*   2 */ {2, 0, 0, S | W, {}, ActJumpPad, NoEffect},
    /*   3 */ {3, 0, 0, S, {}, ActArrowPiston, NoEffect},
    /*   4 */ {4, -4, 0, S, {K(0), K(0), K(0), K(0), K(1)}, ActArrowPiston, NoEffect},
    /*   5 */ {5, 0, 0, F, {K(0), XP(0), YP(0)}, ActFireball, NoEffect},
    /*   6 */ {5, -1, 0, F, {K(0), XP(-1), YP(0), K(0), K(1)}, ActFireball, NoEffect},
    /*   7 */ {7, 0, 1, 0, {K(0), K(0), K(0), K(0), K(11)}, ActHeadSwitch, NoEffect},
    /*   8 */ {8, 0, 1, 0, {K(0), K(0), K(0), K(0), K(12)}, ActHeadSwitch, NoEffect},
    /*   9 */ {9, 0, 1, 0, {K(0), K(0), K(0), K(0), K(13)}, ActHeadSwitch, NoEffect},
    /*  10 */ {10, 0, 1, 0, {K(0), K(0), K(0), K(0), K(14)}, ActHeadSwitch, NoEffect},
    /*  11 */ {11, 0, 0, 0, {}, ActDoor, NoEffect},
    /*  12 */ {12, 0, 0, 0, {}, ActDoor, NoEffect},
    /*  13 */ {13, 0, 0, 0, {}, ActDoor, NoEffect},
    /*  14 */ {14, 0, 0, 0, {}, ActDoor, NoEffect},
    /*  15 */ {},
    /*  16 */ {16, 0, 0, F, {}, ActJumpPadRobot, NoEffect},
    /*  17 */ {17, 0, 0, 0, {}, ActFootSwitch, NoEffect},
    /*  18 */ {18, 0, 0, 0, {K(1)}, ActReciprocatingSpikes, NoEffect},
    /*  19 */ {},
    /*  20 */ {20, 0, 0, S | E, {}, ActVerticalMover, NoEffect},
    /*  21 */ {},
    /*  22 */ {20, 0, 0, F | E, {K(0), K(0), K(0), K(0), K(1)}, ActHorizontalMover, NoEffect},
    /*  23 */ {},
    /*  24 */ {24, 0, 0, F | E | W, {}, ActBombArmed, NoEffect},
    /*  25 */ {25, 0, 0, S | E | W, {K(1)}, ActCabbage, NoEffect},
    /*  26 */ {},
    /*  27 */ {},
    /*  28 */ {28, 0, 0, F | W, {K(0), K(0), K(0), K(1), K(6)}, ActPrize, NoEffect},
    /*  29 */ {29, 0, 0, F | W, {K(28), K(30)}, ActBarrel, CountBarrel},
    /*  30 */ {},
    /*  31 */ {0, 0, 0, F | W, {K(32), K(185)}, ActBarrel, CountBarrel},
    /*  32 */ {32, 0, 0, F | W, {}, ActFootSwitch, NoEffect},
    /*  33 */ {0, 0, 0, F | W, {K(34), K(185)}, ActBarrel, CountBarrel},
    /*  34 */ {34, 0, 0, F | W, {}, ActFootSwitch, NoEffect},
    /*  35 */ {29, 0, 0, F | W, {K(36), K(30)}, ActBarrel, CountBarrel},
    /*  36 */ {36, 0, 0, F | W, {}, ActFootSwitch, NoEffect},
    /*  37 */ {29, 0, 0, F | W, {K(38), K(30)}, ActBarrel, CountBarrel},
    /*  38 */ {38, 0, 0, F | W, {}, ActFootSwitch, NoEffect},
    /*  39 */ {39, 0, 0, 0, {}, ActFootSwitch, NoEffect},
    /*  40 */ {41, 0, 0, 0, {}, ActFootSwitch, NoEffect},
    /*  41 */ {41, 0, 0, 0, {}, ActReciprocatingSpear, NoEffect},
    /*  42 */ {43, 0, 1, 0, {}, ActRedGreenSlime, NoEffect},
    /*  43 */ {43, 0, 1, S, {XP(0), YP(1), K(0), K(0), K(1)}, ActRedGreenSlime, NoEffect},
    /*  44 */ {44, 0, 0, F, {}, ActFlyingWisp, NoEffect},
    /*  45 */ {45, 0, 0, S, {}, ActTwoTonsCrusher, NoEffect},
    /*  46 */ {46, 0, 0, S, {}, ActJumpingBullet, NoEffect},
    /*  47 */ {47, 0, 0, S, {}, ActStoneHeadCrusher, NoEffect},
    /*  48 */ {49, 0, 1, 0, {}, ActFootSwitch, NoEffect},
    /*  49 */ {49, 0, 1, S | E, {}, ActPyramid, NoEffect},
    /*  50 */ {49, 0, 0, 0, {K(0), K(0), K(0), K(0), K(1)}, ActPyramid, NoEffect},
    /*  51 */ {51, 0, 0, S, {K(0), K(0), K(0), K(0), K(4)}, ActGhost, NoEffect},
    /*  52 */ {0, 0, 0, F | W, {K(135), K(185)}, ActBarrel, CountBarrel},
    /*  53 */ {0, 0, 0, F | W, {K(136), K(185)}, ActBarrel, CountBarrel},
    /*  54 */ {54, 0, 0, E, {K(0), K(0), K(0), K(0), K(4)}, ActMoon, NoEffect},
    /*  55 */ {55, 0, 0, 0, {}, ActHeartPlant, NoEffect},
    /*  56 */ {29, 0, 0, F | W, {K(57), K(30)}, ActBarrel, CountBarrel},
    /*  57 */ {57, 0, 0, F | W, {}, ActBombIdle, NoEffect},
    /*  58 */ {29, 0, 0, F | E | W, {K(2), K(30)}, ActBarrel, CountBarrel},
    /*  59 */ {60, 0, 0, 0, {K(0), K(0), K(0), K(0), K(59)}, ActFootSwitch, PlatformSwitch},
    /*  60 */ {},
    /*  61 */ {60, 0, 0, 0, {K(0), K(0), K(0), K(0), K(61)}, ActFootSwitch, NoEffect},
    /*  62 */ {62, 0, 0, F, {}, ActMysteryWall, MysteryWall},
    /*  63 */ {63, 0, 0, 0, {}, ActFootSwitch, NoEffect},
    /*  64 */ {64, 0, 0, 0, {}, ActMonument, NoEffect},
    /*  65 */ {65, 0, 0, S | W, {}, ActBabyGhost, NoEffect},
    /*  66 */ {68, 0, 0, F | E, {K(0), K(0), K(0), K(0), K(1)}, ActProjectile, NoEffect},
    /*  67 */ {68, 0, 0, F | E, {K(0), K(0), K(0), K(0), K(3)}, ActProjectile, NoEffect},
    /*  68 */ {68, 0, 0, F | E, {K(0), K(0), K(0), K(0), K(2)}, ActProjectile, NoEffect},
    /*  69 */ {69, 0, 0, S, {K(0), K(3)}, ActRoamerSlug, NoEffect},
    /*  70 */ {70, 0, 0, 0, {}, ActPipeCorner, NoEffect},
    /*  71 */ {71, 0, 0, 0, {}, ActPipeCorner, NoEffect},
    /*  72 */ {72, 0, 0, S, {}, ActPipeCorner, NoEffect},
    /*  73 */ {73, 0, 0, S, {}, ActPipeCorner, NoEffect},
    /*  74 */ {75, 0, 0, 0, {}, ActBabyGhostEgg, NoEffect},
    /*  75 */ {75, 0, 0, 0, {K(0), K(0), K(0), K(0), K(1)}, ActBabyGhostEgg, NoEffect},
    /*  76 */ {},
    /*  77 */ {},
    /*  78 */ {78, 0, 0, S, {K(8), K(0), K(0), K(0), K(1)}, ActHorizontalMover, NoEffect},
    /*  79 */ {},
    /*  80 */ {80, 0, 2, S, {}, ActSharpRobot, NoEffect},
    /*  81 */ {0, 0, 0, F | W, {K(82), K(185)}, ActBarrel, CountBarrel},
    /*  82 */ {82, 0, 0, F | W, {}, ActFootSwitch, NoEffect},
    /*  83 */ {83, 0, 0, 0, {}, ActClamPlant, NoEffect},
    /*  84 */ {83, 0, 2, 0, {K(0), K(0), K(0), K(0), K(4)}, ActClamPlant, NoEffect},
    /*  85 */ {85, 0, 2, 0, {}, ActFootSwitch, NoEffect},
    /*  86 */ {86, 0, 0, S | E | W, {K(0), K(20), K(0), K(0), K(2)}, ActParachuteBall, NoEffect},
    /*  87 */ {87, 0, 0, 0, {}, ActFootSwitch, NoEffect},
    /*  88 */ {88, 0, 0, 0, {K(1)}, ActReciprocatingSpikes, NoEffect},
    /*  89 */ {89, -3, 0, 0, {}, ActFootSwitch, NoEffect},
    /*  90 */ {90, 0, 0, F, {}, ActBeamRobot, NoEffect},
    /*  91 */ {91, 0, 0, F, {}, ActSplittingPlatform, NoEffect},
    /*  92 */ {92, 0, 0, S, {}, ActSpark, NoEffect},
    /*  93 */ {0, 0, 0, F | W, {K(94), K(185)}, ActBarrel, CountBarrel},
    /*  94 */ {94, 0, 0, F | W, {K(0), K(0), K(0), K(1), K(2)}, ActPrize, NoEffect},
    /*  95 */ {95, 0, 0, S, {}, ActEyePlant, CountEyePlant},
    /*  96 */ {95, 0, 1, 0, {K(0), K(0), K(0), K(0), K(4)}, ActEyePlant, NoEffect},
    /*  97 */ {},
    /*  98 */ {},
    /*  99 */ {},
    /* 100 */ {29, 0, 0, F | W, {K(251), K(30)}, ActBarrel, CountBarrel},
    /* 101 */ {101, 0, 0, S, {K(0), K(0), K(0), K(0), K(7)}, ActRedJumper, NoEffect},
    /* 102 */ {102, 0, 0, S, {}, ActBoss, NoEffect},
    /* 103 */ {},
    /* 104 */ {105, -1, 2, F, {}, ActPipeEnd, NoEffect},
    /* 105 */ {105, -1, 2, S, {K(0), K(1)}, ActPipeEnd, NoEffect},
    /* 106 */ {106, 0, 0, S, {}, ActSuctionWalker, NoEffect},
    /* 107 */ {108, 0, 0, F, {K(0), K(0), K(0), K(0), K(2)}, ActTransporter, NoEffect},
    /* 108 */ {108, 0, 0, F, {K(0), K(0), K(0), K(0), K(1)}, ActTransporter, NoEffect},
    /* 109 */ {68, 0, 0, F, {}, ActProjectile, NoEffect},
    /* 110 */ {68, 0, 0, F, {K(0), K(0), K(0), K(0), K(4)}, ActProjectile, NoEffect},
    /* 111 */ {111, 0, 0, 0, {K(0), K(0), K(0), K(0), K(3)}, ActSpittingWallPlant, NoEffect},
    /* 112 */ {112, -3, 0, 0, {K(0), K(0), K(0), K(0), K(2)}, ActSpittingWallPlant, NoEffect},
    /* 113 */ {113, 0, 0, S, {K(0), K(10), XP(0), K(0), K(3)}, ActSpittingTurret, NoEffect},
    /* 114 */ {114, 0, 0, S, {}, ActScooter, NoEffect},
    /* 115 */ {0, 0, 0, F | W, {K(138), K(185)}, ActBarrel, CountBarrel},
    /* 116 */ {0, 0, 0, F, {K(139), K(185)}, ActBarrel, CountBarrel},
    /* 117 */ {29, 0, 0, F | W, {K(140), K(30)}, ActBarrel, CountBarrel},
    /* 118 */ {118, 0, 0, S | W, {}, ActRedChomper, NoEffect},
    /* 119 */ {0, 0, 0, F | W, {K(137), K(185)}, ActBarrel, CountBarrel},
    /* 120 */ {60, 0, 0, 0, {K(0), K(0), K(0), K(0), K(120)}, ActFootSwitch, LightSwitch},
    /* 121 */ {60, 0, 0, 0, {K(0), K(0), K(0), K(0), K(121)}, ActFootSwitch, NoEffect},
    /* 122 */ {122, 0, 0, F, {}, ActForceField, NoEffect},
    /* 123 */ {123, 0, 0, F, {K(0), K(0), K(0), K(0), K(1)}, ActForceField, NoEffect},
    /* 124 */ {124, 0, 0, S | W, {}, ActPinkWorm, NoEffect},
    /* 125 */ {125, 0, 0, 0, {}, ActHintGlobe, NoEffect},
    /* 126 */ {126, 0, 0, S, {K(0), K(0), K(0), K(0), K(4)}, ActPusherRobot, NoEffect},
    /* 127 */ {127, 0, 0, S, {K(0), K(0), K(0), K(0), K(4)}, ActSentryRobot, NoEffect},
    /* 128 */ {128, 0, 0, W, {K(0), K(0), K(0), K(0), K(3)}, ActPinkWormSlime, NoEffect},
    /* 129 */ {129, 0, 0, S, {}, ActDragonfly, NoEffect},
    /* 130 */ {130, 0, 0, F, {}, ActWormCrate, WormCrate},
    /* 131 */ {},
    /* 132 */ {},
    /* 133 */ {},
    /* 134 */ {134, 0, 0, F | W, {}, ActFootSwitch, NoEffect},
    /* 135 */ {135, 0, 0, F | W, {}, ActFootSwitch, NoEffect},
    /* 136 */ {136, 0, 0, F | W, {}, ActFootSwitch, NoEffect},
    /* 137 */ {137, 0, 0, F | W, {}, ActFootSwitch, NoEffect},
    /* 138 */ {138, 0, 0, F | W, {}, ActFootSwitch, NoEffect},
    /* 139 */ {139, 0, 0, F | W, {}, ActFootSwitch, NoEffect},
    /* 140 */ {140, 0, 0, F | W, {}, ActFootSwitch, NoEffect},
    /* 141 */ {141, 0, 2, 0, {}, ActFootSwitch, NoEffect},
    /* 142 */ {29, 0, 0, F | W, {K(134), K(30)}, ActBarrel, CountBarrel},
    /* 143 */ {143, 0, 0, 0, {}, ActSatellite, NoEffect},
    /* 144 */ {},
    /* 145 */ {145, 0, 7, S, {K(5), K(0), K(0), K(7)}, ActIvyPlant, NoEffect},
    /* 146 */ {146, 0, 2, F, {}, ActFootSwitch, NoEffect},
    /* 147 */ {147, 0, 0, F | W, {}, ActFootSwitch, NoEffect},
    /* 148 */ {0, 0, 0, F | W, {K(147), K(185)}, ActBarrel, CountBarrel},
    /* 149 */ {149, -4, 0, S, {}, ActExitMonsterWest, NoEffect},
    /* 150 */ {150, 0, 0, F, {}, ActExitLineVertical, NoEffect},
    /* 151 */ {151, 0, 0, 0, {}, ActSmallFlame, NoEffect},
    /* 152 */ {152, 0, 0, 0, {K(0), K(30)}, ActTulipLauncher, NoEffect},
    /* 153 */ {153, 0, 0, F | W, {K(0), K(0), K(0), K(0), K(4)}, ActPrize, NoEffect},
    /* 154 */ {154, 0, 0, F | W, {K(0), K(0), K(0), K(0), K(5)}, ActPrize, NoEffect},
    /* 155 */ {155, 0, 0, F | W, {K(0), K(0), K(0), K(0), K(6)}, ActPrize, NoEffect},
    /* 156 */ {29, 0, 0, F | W, {K(153), K(30)}, ActBarrel, CountBarrel},
    /* 157 */ {29, 0, 0, F | W, {K(154), K(30)}, ActBarrel, CountBarrel},
    /* 158 */ {29, 0, 0, F | W, {K(155), K(30)}, ActBarrel, CountBarrel},
    /* 159 */ {32, 0, 0, 0, {}, ActFootSwitch, NoEffect},
    /* 160 */ {34, 0, 0, 0, {}, ActFootSwitch, NoEffect},
    /* 161 */ {36, 0, 0, 0, {}, ActFootSwitch, NoEffect},
    /* 162 */ {162, 0, 0, 0, {}, ActBearTrap, NoEffect},
    /* 163 */ {163, 0, 0, S, {}, ActFallingFloor, NoEffect},
    /* 164 */ {164, 0, 0, F, {K(164)}, ActEpisode1End, NoEffect},
    /* 165 */ {164, 0, 0, F, {K(165)}, ActEpisode1End, NoEffect},
    /* 166 */ {164, 0, 0, F, {K(166)}, ActEpisode1End, NoEffect},
    /* 167 */ {0, 0, 0, F | W, {K(168), K(185)}, ActBarrel, CountBarrel},
    /* 168 */ {168, 0, 0, F | W, {}, ActFootSwitch, NoEffect},
    /* 169 */ {0, 0, 0, F | W, {K(170), K(185)}, ActBarrel, CountBarrel},
    /* 170 */ {170, 0, 0, F | W, {}, ActFootSwitch, NoEffect},
    /* 171 */ {0, 0, 0, F | W, {K(172), K(185)}, ActBarrel, CountBarrel},
    /* 172 */ {172, 0, 0, F | W, {}, ActFootSwitch, NoEffect},
    /* 173 */ {29, 0, 0, F | W, {K(174), K(30)}, ActBarrel, CountBarrel},
    /* 174 */ {174, 0, 0, F | W, {K(0), K(0), K(0), K(0), K(5)}, ActPrize, NoEffect},
    /* 175 */ {29, 0, 0, F | W, {K(176), K(30)}, ActBarrel, CountBarrel},
    /* 176 */ {176, 0, 0, F | W, {K(0), K(0), K(0), K(0), K(4)}, ActPrize, NoEffect},
    /* 177 */ {177, 0, 0, S, {}, ActScoreEffect, NoEffect},
    /* 178 */ {178, 0, 0, S, {}, ActScoreEffect, NoEffect},
    /* 179 */ {179, 0, 0, S, {}, ActScoreEffect, NoEffect},
    /* 180 */ {180, 0, 0, S, {}, ActScoreEffect, NoEffect},
    /* 181 */ {181, 0, 0, S, {}, ActScoreEffect, NoEffect},
    /* 182 */ {182, 0, 0, S, {}, ActScoreEffect, NoEffect},
    /* 183 */ {183, 0, 0, S, {}, ActScoreEffect, NoEffect},
    /* 184 */ {184, 0, 0, S, {}, ActScoreEffect, NoEffect},
    /* 185 */ {},
    /* 186 */ {186, 0, 0, S, {K(0), K(0), K(30)}, ActExitPlant, NoEffect},
    /* 187 */ {187, 0, 0, S, {}, ActBird, NoEffect},
    /* 188 */ {188, 0, 0, S, {K(60), K(10)}, ActRocket, NoEffect},
    /* 189 */ {189, 0, 0, 0, {K(0), K(0), K(0), K(0), K(4)}, ActPrize, NoEffect},
    /* 190 */ {192, 0, 0, F, {K(13)}, ActPedestal, NoEffect},
    /* 191 */ {192, 0, 0, F, {K(19)}, ActPedestal, NoEffect},
    /* 192 */ {192, 0, 0, F, {K(25)}, ActPedestal, NoEffect},
    /* 193 */ {29, 0, 0, F | W, {K(194), K(30)}, ActBarrel, CountBarrel},
    /* 194 */ {194, 0, 0, F | W, {K(3), K(2), K(0), K(0), K(1)}, ActPrize, NoEffect},
    /* 195 */ {29, 0, 0, F | W, {K(196), K(30)}, ActBarrel, CountBarrel},
    /* 196 */ {196, 0, 0, F | W, {K(2), K(2), K(0), K(0), K(1)}, ActPrize, NoEffect},
    /* 197 */ {29, 0, 0, F | W, {K(198), K(30)}, ActBarrel, CountBarrel},
    /* 198 */ {198, 0, 0, F | W, {K(2), K(2), K(0), K(0), K(1)}, ActPrize, NoEffect},
    /* 199 */ {29, 0, 0, F | W, {K(200), K(30)}, ActBarrel, CountBarrel},
    /* 200 */ {200, 0, 0, F | W, {K(2), K(2), K(0), K(0), K(1)}, ActPrize, NoEffect},
    /* 201 */ {201, 0, 0, 0, {}, ActInvincibilityBubble, NoEffect},
    /* 202 */ {202, 0, 2, 0, {K(0), K(0), K(0), K(0), K(4)}, ActPrize, NoEffect},
    /* 203 */ {108, 0, 0, F, {K(0), K(0), K(0), K(0), K(3)}, ActTransporter, NoEffect},
    /* 204 */ {125, 0, 0, 0, {K(0), K(0), K(0), K(0), K(1)}, ActHintGlobe, NoEffect},
    /* 205 */ {125, 0, 0, 0, {K(0), K(0), K(0), K(0), K(2)}, ActHintGlobe, NoEffect},
    /* 206 */ {125, 0, 0, 0, {K(0), K(0), K(0), K(0), K(3)}, ActHintGlobe, NoEffect},
    /* 207 */ {125, 0, 0, 0, {K(0), K(0), K(0), K(0), K(4)}, ActHintGlobe, NoEffect},
    /* 208 */ {125, 0, 0, 0, {K(0), K(0), K(0), K(0), K(5)}, ActHintGlobe, NoEffect},
    /* 209 */ {125, 0, 0, 0, {K(0), K(0), K(0), K(0), K(6)}, ActHintGlobe, NoEffect},
    /* 210 */ {125, 0, 0, 0, {K(0), K(0), K(0), K(0), K(7)}, ActHintGlobe, NoEffect},
    /* 211 */ {125, 0, 0, 0, {K(0), K(0), K(0), K(0), K(8)}, ActHintGlobe, NoEffect},
    /* 212 */ {125, 0, 0, 0, {K(0), K(0), K(0), K(0), K(9)}, ActHintGlobe, NoEffect},
    /* 213 */ {194, 0, 0, 0, {K(3), K(2), K(0), K(0), K(1)}, ActPrize, NoEffect},
    /* 214 */ {196, 0, 0, 0, {K(2), K(2), K(0), K(0), K(1)}, ActPrize, NoEffect},
    /* 215 */ {198, 0, 0, 0, {K(2), K(2), K(0), K(0), K(1)}, ActPrize, NoEffect},
    /* 216 */ {200, 0, 0, 0, {K(2), K(2), K(0), K(0), K(1)}, ActPrize, NoEffect},
    /* 217 */ {2, 0, 0, F, {K(0), K(0), YP(1), YP(3), K(1)}, ActJumpPad, NoEffect},
    /* 218 */ {29, 0, 0, F | W, {K(220), K(30)}, ActBarrel, CountBarrel},
    /* 219 */ {220, 0, 0, 0, {}, ActFootSwitch, NoEffect},
    /* 220 */ {220, 0, 0, F | W, {}, ActFootSwitch, NoEffect},
    /* 221 */ {221, 0, 0, 0, {}, ActFrozenVorkel, NoEffect},
    /* 222 */ {},
    /* 223 */ {223, 0, 1, 0, {}, ActFootSwitch, NoEffect},
    /* 224 */ {0, 0, 0, F | W, {K(226), K(185)}, ActBarrel, CountBarrel},
    /* 225 */ {226, 0, 0, 0, {}, ActFootSwitch, NoEffect},
    /* 226 */ {226, 0, 0, F | W, {}, ActFootSwitch, NoEffect},
    /* 227 */ {0, 0, 0, F | W, {K(229), K(185)}, ActBarrel, CountBarrel},
    /* 228 */ {229, 0, 0, 0, {}, ActFootSwitch, NoEffect},
    /* 229 */ {229, 0, 0, F | W, {}, ActFootSwitch, NoEffect},
    /* 230 */ {0, 0, 0, F | W, {K(232), K(185)}, ActBarrel, CountBarrel},
    /* 231 */ {232, 0, 0, 0, {}, ActFootSwitch, NoEffect},
    /* 232 */ {232, 0, 0, F | W, {}, ActFootSwitch, NoEffect},
    /* 233 */ {233, -1, 0, 0, {K(0), K(0), K(0), K(0), K(1)}, ActFlamePulse, NoEffect},
    /* 234 */ {234, 0, 0, 0, {}, ActFlamePulse, NoEffect},
    /* 235 */ {235, 0, 0, F, {}, ActSpeechBubble, NoEffect},
    /* 236 */ {237, 0, 1, 0, {}, ActRedGreenSlime, NoEffect},
    /* 237 */ {237, 0, 1, S, {XP(0), YP(1), K(0), K(0), K(1)}, ActRedGreenSlime, NoEffect},
    /* 238 */ {125, 0, 0, 0, {K(0), K(0), K(0), K(0), K(10)}, ActHintGlobe, NoEffect},
    /* 239 */ {125, 0, 0, 0, {K(0), K(0), K(0), K(0), K(11)}, ActHintGlobe, NoEffect},
    /* 240 */ {125, 0, 0, 0, {K(0), K(0), K(0), K(0), K(12)}, ActHintGlobe, NoEffect},
    /* 241 */ {125, 0, 0, 0, {K(0), K(0), K(0), K(0), K(13)}, ActHintGlobe, NoEffect},
    /* 242 */ {125, 0, 0, 0, {K(0), K(0), K(0), K(0), K(14)}, ActHintGlobe, NoEffect},
    /* 243 */ {125, 0, 0, 0, {K(0), K(0), K(0), K(0), K(15)}, ActHintGlobe, NoEffect},
    /* 244 */ {244, 0, 0, F, {}, ActSpeechBubble, NoEffect},
    /* 245 */ {245, 0, 0, F, {}, ActSpeechBubble, NoEffect},
    /* 246 */ {246, 0, 0, F, {}, ActSpeechBubble, NoEffect},
    /* 247 */ {247, 0, 0, 0, {}, ActFootSwitch, NoEffect},
    /* 248 */ {248, 0, 0, 0, {K(0), K(0), K(0), K(0), K(1)}, ActSmokeEmitter, NoEffect},
    /* 249 */ {249, 0, 0, 0, {K(1)}, ActSmokeEmitter, NoEffect},
    /* 250 */ {250, 0, 0, F, {}, ActExitLineHorizontal, NoEffect},
    /* 251 */ {25, 0, 0, F | E | W, {K(2)}, ActCabbage, NoEffect},
    /* 252 */ {155, 0, 1, 0, {K(1), K(0), K(0), K(0), K(6)}, ActPrize, NoEffect},
    /* 253 */ {125, 0, 0, 0, {K(0), K(0), K(0), K(0), K(16)}, ActHintGlobe, NoEffect},
    /* 254 */ {125, 0, 0, 0, {K(0), K(0), K(0), K(0), K(17)}, ActHintGlobe, NoEffect},
    /* 255 */ {125, 0, 0, 0, {K(0), K(0), K(0), K(0), K(18)}, ActHintGlobe, NoEffect},
    /* 256 */ {125, 0, 0, 0, {K(0), K(0), K(0), K(0), K(19)}, ActHintGlobe, NoEffect},
    /* 257 */ {125, 0, 0, 0, {K(0), K(0), K(0), K(0), K(20)}, ActHintGlobe, NoEffect},
    /* 258 */ {125, 0, 0, 0, {K(0), K(0), K(0), K(0), K(21)}, ActHintGlobe, NoEffect},
    /* 259 */ {125, 0, 0, 0, {K(0), K(0), K(0), K(0), K(22)}, ActHintGlobe, NoEffect},
    /* 260 */ {125, 0, 0, 0, {K(0), K(0), K(0), K(0), K(23)}, ActHintGlobe, NoEffect},
    /* 261 */ {125, 0, 0, 0, {K(0), K(0), K(0), K(0), K(24)}, ActHintGlobe, NoEffect},
    /* 262 */ {125, 0, 0, 0, {K(0), K(0), K(0), K(0), K(25)}, ActHintGlobe, NoEffect},
    /* 263 */ {28, 0, 0, S | W, {K(0), K(0), K(0), K(1), K(6)}, ActPrize, NoEffect},
    /* 264 */ {1, 0, 0, S | W, {K(0), K(0), K(0), K(0), K(4)}, ActPrize, NoEffect},
    /* 265 */ {265, 0, 3, F, {K(1)}, ActExitLineHorizontal, NoEffect},
};
// The type number is the position in the table, so a row left out would shift all types after it.
// This catches a wrong number of rows (0 to 265 make 266), but not two rows swapped, and nothing
// checks the numbers in the row comments. Types are also named by number inside the table, as a
// barrel's content in data1, so renumbering a type means changing those words too.
static_assert(sizeof actorTypes / sizeof actorTypes[0] == ACTOR_TYPE_COUNT);

// The count itself can reach 15: the test is "less than", so 14 still becomes 15 and 15 stays.
constexpr u16 EYE_PLANT_COUNT_LIMIT = 15;
// The number of different delays, not the longest one; the remainder runs from 0 to 19.
constexpr u16 WORM_CRATE_DELAY_STEPS = 20;

// Turns a row's data word into the number stored in the actor. x and y must be the map position as
// the caller gave it, since the rows already include any offset in k. The sum is worked out as an
// int and cut to 16 bits, so a negative result wraps: X of 0 with k = -1 gives 65535.
u16 DataValue(const DataWord& d, u16 x, u16 y) {
    switch (d.from) {
    case From::X: return static_cast<u16>(x + d.value);
    case From::Y: return static_cast<u16>(y + d.value);
    // Stands for Constant and also gives the function a result on every path. The position plays
    // no part.
    default: return static_cast<u16>(d.value);
    }
}

}  // namespace

// Builds an actor of the given type in the slot the caller has chosen, from its row in actorTypes.
// Returns 1 when built, and 0 for a slot or type out of range or for an empty row; in those cases
// neither the slot nor a global is changed. It does not look for a free slot or ask whether this
// one is in use: whatever was there is overwritten. Steps that touch globals come last, once the
// actor is complete.
u16 NewActorAtIndex(u16 index, u16 type, u16 x, u16 y) {
    // The slot is checked too: a caller's index past the table builds nothing.
    if (index >= MAX_ACTORS || type >= ACTOR_TYPE_COUNT) return 0;
    // Only valid after the range check above, as type is used directly as the index.
    const ActorType& row = actorTypes[type];
    // Types without a row of their own, such as 15 and 19, stop here. The test comes before the
    // first write, so an actor already in the slot survives a refused call.
    if (row.tick == nullptr) return 0;

    // A reference into the shared table: each assignment below takes effect in the slot at once.
    Actor& a = actors[index];
    a.sprite = row.sprite;
    // The table has no column for a first frame, so every type starts at 0.
    a.frame = 0;
    // Kept as 16 bits: type 4 at map x 12 gets 8, but at map x 2 the result -2 wraps to 65534.
    a.x = static_cast<u16>(x + row.dx);
    a.y = static_cast<u16>(y + row.dy);
    // The four tests turn a bit into exactly 1 or 0. Storing row.flags & W directly would give 8
    // instead of 1.
    a.forceActive = (row.flags & F) ? 1 : 0;
    a.stayActive = (row.flags & S) ? 1 : 0;
    a.edgeFree = (row.flags & E) ? 1 : 0;
    a.weighted = (row.flags & W) ? 1 : 0;
    // No flag sets these two, so they start at 0 for every type; without this a reused slot would
    // keep the last actor's values.
    a.westFree = 0;
    a.eastFree = 0;
    // Passes the caller's x and y, not a.x and a.y, which already have the offsets. Type 43 at
    // (30, 12) gets a.y = 13 and, from XP(0) and YP(1), data1 = 30 and data2 = 13; using a.y would
    // add the 1 twice and give 14.
    a.data1 = DataValue(row.data[0], x, y);
    a.data2 = DataValue(row.data[1], x, y);
    a.data3 = DataValue(row.data[2], x, y);
    // Type 217 is the one row with a position here, YP(3); the others give a constant.
    a.data4 = DataValue(row.data[3], x, y);
    // Often what tells apart types that share a tick function. The hint globes take their number
    // from it: types 204 to 212 have 1 to 9, 238 to 243 have 10 to 15, and 253 to 262 have 16 to
    // 25. Type 125 leaves it out and so has 0.
    a.data5 = DataValue(row.data[4], x, y);
    // This and the two counters below are cleared because the slot may still hold the state of an
    // earlier actor, which the new one must not inherit.
    a.dead = 0;
    a.fallTime = 0;
    a.hurtCooldown = 0;
    // Cannot be null here, since empty rows were refused above.
    a.tick = row.tick;

    // Must come after the data words are stored: the worm crate writes data5 again, and the row's
    // 0 would replace its delay if the order were turned round. The globals changed here are
    // shared by all actors, so building one of these types at any time affects more than its own
    // slot.
    switch (row.effect) {
    // Goes up once per successful call, even when the call overwrites a barrel already in the
    // slot; nothing here takes that one off the count.
    case CountBarrel: numBarrels = static_cast<u16>(numBarrels + 1); break;
    case CountEyePlant:
        // The actor is built in any case; only the count stops. A sixteenth eye plant works from
        // the same row as the others but leaves numEyePlants at 15.
        if (numEyePlants < EYE_PLANT_COUNT_LIMIT) numEyePlants = static_cast<u16>(numEyePlants + 1);
        break;
    // Building the switch is enough to turn the platforms flag off, before its tick function has
    // run.
    case PlatformSwitch: arePlatformsActive = 0; break;
    // One time for all mystery walls: building another one sets it back to 0 for those already
    // there.
    case MysteryWall: mysteryWallTime = 0; break;
    case LightSwitch:
        // A level with this switch begins with the lights flag off, and hasLightSwitch records
        // that such a switch was built. Both are set together, so a change to one should consider
        // the other.
        areLightsActive = 0;
        hasLightSwitch = 1;
        break;
    // If GameRand gives 47, the remainder is 7 and data5 becomes 50 + 5 * 7 = 85. This is the only
    // effect that draws a random number, so building other types does not move the random sequence
    // on; an extra call here would change all numbers drawn after it.
    case WormCrate: a.data5 = static_cast<u16>(50 + 5 * (GameRand() % WORM_CRATE_DELAY_STEPS)); break;
    // Listed so that the switch names every Effect; a new effect needs a case here, or its rows
    // would build the actor and do nothing more.
    case NoEffect: break;
    }
    // Reached for every type with a filled row, whether or not it had an effect.
    return 1;
}

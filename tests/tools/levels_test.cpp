// The generated levels read back from their encoded bytes: map 0's walk east
// and its shaft west, map 1's pickups on its walk, and every map's index
// digits. A walker steps over the decoded cells and tile attributes by the
// player's movement rules (walking, slopes, slippery slopes, falling; no
// jump), so "passable" means what the game's walk does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tools/mkepisode/content.h"
#include "tools/mkepisode/episode.h"
#include "tools/mkepisode/formats.h"
#include "tools/mkepisode/level_episode1.h"
#include "tools/mkepisode/level_kit.h"

namespace mkepisode {
namespace {

// A map entry decoded as the loader reads it.
struct DecodedMap {
  int width = 0;
  int rows = 0;
  std::vector<MapObject> objects;
  std::vector<u16> cells;

  explicit DecodedMap(const std::vector<u8>& entry) {
    MapHeader h;
    EXPECT_TRUE(DecodeMapHeader(entry, &h));
    width = h.width;
    rows = kMapCells / width;
    objects = h.objects;
    cells.assign(kMapCells, 0);
    for (int i = 0; i < kMapCells; ++i) {
      const size_t at = h.cellsOffset + 2 * static_cast<size_t>(i);
      cells[i] = at + 1 < entry.size() ? GetU16(entry, at) : entry[at];
    }
  }
  u16 Cell(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= rows) return 0;
    return cells[static_cast<size_t>(y) * width + x];
  }
  void Set(int x, int y, u16 v) { cells[static_cast<size_t>(y) * width + x] = v; }
  std::vector<MapObject> Actors(int type) const {
    std::vector<MapObject> out;
    for (const MapObject& o : objects) {
      if (o.code == kObjectFirstActor + type) out.push_back(o);
    }
    return out;
  }
  MapObject Start() const {
    for (const MapObject& o : objects) {
      if (o.code == kObjectPlayerStart) return o;
    }
    ADD_FAILURE() << "no player start";
    return {};
  }
};

DecodedMap Level(int episode, int index) { return DecodedMap(EncodeMap(MakeLevel(episode, index))); }

const std::vector<u8>& Attributes() {
  static const std::vector<u8> attributes = MakeTileAttributes();
  return attributes;
}

// The player's box (three columns, five rows up from the feet) walking by
// the movement rules; no jump, no cling.
class Walker {
 public:
  enum Move { kMoveFree, kMoveBlocked, kMoveSloped };

  Walker(const DecodedMap& map, int x, int y) : x(x), y(y), map_(map) {}

  u8 Attr(int c, int r) const {
    const u16 v = map_.Cell(c, r);
    return v / 8 < static_cast<int>(Attributes().size()) ? Attributes()[v / 8] : 0;
  }
  int LastRow() const { return map_.rows - 19 + 18; }  // maxScrollY + 18
  bool FellOut() const { return y > LastRow(); }

  Move South(int px, int py) {
    slidingEast = slidingWest = false;
    if (y == LastRow()) return kMoveFree;
    const u8 cells[3] = {Attr(px, py), Attr(px + 1, py), Attr(px + 2, py)};
    auto slipperyWithoutFloor = [](u8 a) { return (a & (kSloped | kSlippery | kBlockSouth)) == (kSloped | kSlippery); };
    if (slipperyWithoutFloor(cells[0])) {
      slidingEast = true;
      slidingWest = slipperyWithoutFloor(cells[2]);
      return kMoveSloped;
    }
    if (slipperyWithoutFloor(cells[2])) slidingWest = true;
    for (u8 a : cells) {
      if (a & kSloped) return kMoveSloped;
      if (a & kBlockSouth) return kMoveBlocked;
    }
    return kMoveFree;
  }

  Move Side(int px, int py, bool east) {
    slidingEast = slidingWest = false;
    const int column = east ? px + 2 : px;
    const u8 block = east ? kBlockEast : kBlockWest;
    canCling = (Attr(column, py - 2) & kClingable) != 0;
    const u8 feet = Attr(column, py);
    if (feet & block) return kMoveBlocked;
    if (feet & kSloped) return (Attr(column, py - 1) & block) ? kMoveBlocked : kMoveSloped;
    for (int r = 1; r <= 4; ++r) {
      if (Attr(column, py - r) & block) return kMoveBlocked;
    }
    return kMoveFree;
  }

  // One frame with the west (-1) or east (+1) command held.
  void Frame(int dir) {
    // Slope sliding.
    South(x, y + 1);
    if (!(slidingEast && slidingWest)) {
      if (slidingWest) {
        --x;
        if (South(x, y + 1) == kMoveFree) ++y;
      }
      if (slidingEast) {
        ++x;
        if (South(x, y + 1) == kMoveFree) ++y;
        slid = true;
      }
    }
    // Walking and turning.
    const Move south0 = South(x, y + 1);
    const int face = dir < 0 ? 2 : 3;
    if (faceDir == face) {
      x += dir;
    } else {
      faceDir = face;
    }
    Move r = kMoveFree;
    if (dir < 0 && x == 0) {
      x = 1;
    } else if (dir > 0 && x >= map_.width - 3) {
      --x;
    } else {
      r = Side(x, y, dir > 0);
      if (r == kMoveBlocked) {
        x -= dir;
        if (South(x, y + 1) == kMoveFree && canCling) clung = true;
      } else if (r == kMoveSloped) {
        --y;
      }
    }
    if (r != kMoveSloped && south0 == kMoveSloped && South(x, y + 1) == kMoveFree) {
      ++y;
      falling = false;
    }
    // Falling (the ground test every frame on the ground).
    if (!falling) fallTime = 0;
    falling = true;
    FallStep();
  }

  int x, y;
  bool falling = true;
  int fallTime = 0;
  int faceDir = 3;
  bool slidingEast = false, slidingWest = false, canCling = false;
  bool clung = false;  // a wall test started a cling
  bool slid = false;   // a slippery slope slid the player

 private:
  void FallStep() {
    const int y0 = y;
    const int t = fallTime;
    if (South(x, y0 + 1) != kMoveFree) {
      falling = false;
      fallTime = 1;
    } else if (t == 0) {
      fallTime = 1;
    } else if (t <= 3) {
      y = y0 + 1;
      fallTime = t + 1;
    } else {
      y = y0 + 2;
      if (South(x, y0 + 2) == kMoveFree) {
        if (t <= 24) fallTime = t + 1;
      } else {
        falling = false;
        y = y0 + 1;
        fallTime = 1;
      }
    }
  }
  const DecodedMap& map_;
};

struct WalkTrace {
  bool reached = false;
  int frames = 0;
  std::set<int> columns;  // every playerX the walk stood at
  std::vector<std::pair<int, int>> steps;  // (x, y) after each frame
  bool clung = false, slid = false, fellOut = false;
};

// Walks east from the start until the exit line at exitX fires (exitX <= x + 3).
WalkTrace WalkEast(const DecodedMap& map, int exitX) {
  const MapObject start = map.Start();
  Walker w(map, start.x, start.y);
  WalkTrace trace;
  const int limit = 3 * (exitX - start.x) + 20;
  for (trace.frames = 1; trace.frames <= limit; ++trace.frames) {
    w.Frame(+1);
    trace.columns.insert(w.x);
    trace.steps.push_back({w.x, w.y});
    if (w.FellOut()) {
      trace.fellOut = true;
      break;
    }
    if (exitX <= w.x + 3) {
      trace.reached = true;
      break;
    }
  }
  trace.clung = w.clung;
  trace.slid = w.slid;
  return trace;
}

void ExpectPassable(const DecodedMap& map, const WalkTrace& trace, int exitX, const std::string& what) {
  const MapObject start = map.Start();
  std::string path;  // the last steps, x/y
  for (size_t i = trace.steps.size() > 20 ? trace.steps.size() - 20 : 0; i < trace.steps.size(); ++i) {
    path += " " + std::to_string(trace.steps[i].first) + "/" + std::to_string(trace.steps[i].second);
  }
  EXPECT_TRUE(trace.reached) << what << ": stopped at " << (trace.steps.empty() ? -1 : trace.steps.back().first) << path;
  EXPECT_FALSE(trace.fellOut) << what;
  EXPECT_FALSE(trace.clung) << what << ": a wall stopped the walk";
  // Every column on the way lies under the player's box at some frame (a
  // slide and a step may add up to two columns in one frame).
  for (int x = start.x + 1; x <= exitX - 1; ++x) {
    EXPECT_TRUE(trace.columns.count(x) || trace.columns.count(x - 1) || trace.columns.count(x - 2))
        << what << ": column " << x;
  }
  for (size_t i = 1; i < trace.steps.size(); ++i) {
    EXPECT_LE(std::abs(trace.steps[i].first - trace.steps[i - 1].first), 2) << what;
  }
  // A step a frame, give or take the frames a fall or a turn costs.
  EXPECT_LE(trace.frames, (exitX - 3 - start.x) + 15) << what;
}

int ExitLineX(const DecodedMap& map) {
  const std::vector<MapObject> exits = map.Actors(150);
  EXPECT_EQ(exits.size(), 1u);
  return exits.empty() ? 0 : exits[0].x;
}

// --- Map 0 ----------------------------------------------------------------------

// Episode one has maps 0 and 1 of its own (below).
TEST(WalkMap, IsWideEnoughAndShort) {
  {
    const DecodedMap map = Level(3, kWalkMapIndex);
    EXPECT_EQ(map.width, 512);
    EXPECT_EQ(map.rows, 64);
    const MapObject start = map.Start();
    EXPECT_EQ(start.x, kWalkStartX);
    EXPECT_EQ(start.y, 17);
  }
}

// Walks east from (x, y) for frames frames; the column it ends at.
int WalkFrom(const DecodedMap& map, int x, int y, int frames) {
  Walker w(map, x, y);
  for (int f = 0; f < frames; ++f) w.Frame(+1);
  return w.x;
}

TEST(WalkMap, WalkingEastReachesTheFirstStepOverEveryFeatureWithoutAJump) {
  const DecodedMap map = Level(3, kWalkMapIndex);
  const int exitX = ExitLineX(map);
  EXPECT_EQ(exitX, kWalkExitX);
  // The walk "reaches" the step's column when the box's east edge is next to it.
  const WalkTrace trace = WalkEast(map, kWalkFirstStepX);
  ExpectPassable(map, trace, kWalkFirstStepX, "map 0");
  // It stops there, past the prize and short of the bomb, and between the
  // steps it stops past the bomb and short of the exit line; past the
  // second step it reaches the exit line.
  const int y = map.Start().y;
  EXPECT_EQ(WalkFrom(map, map.Start().x, y, 400), kWalkFirstStepX - 3);
  // (A 2-wide actor at column a touches the 3-wide player from column a - 2.)
  EXPECT_GE(kWalkFirstStepX - 3, kWalkPrizeX - 2) << "the prize touched";
  EXPECT_LT(kWalkFirstStepX - 3, kWalkBombX - 2) << "the bomb out of reach";
  EXPECT_EQ(WalkFrom(map, kWalkFirstStepX + 1, y, 100), kWalkSecondStepX - 3);
  EXPECT_GE(kWalkSecondStepX - 3, kWalkBombX - 2) << "the bomb touched";
  EXPECT_LT(kWalkSecondStepX - 3, kWalkExitX - 3) << "the exit line out of reach";
  const WalkTrace after = WalkEast([&] {
    DecodedMap m = map;
    m.objects.erase(std::remove_if(m.objects.begin(), m.objects.end(), [](const MapObject& o) { return o.code == 0; }),
                    m.objects.end());
    m.objects.push_back({0, static_cast<u16>(kWalkSecondStepX + 1), static_cast<u16>(y)});
    return m;
  }(), exitX);
  EXPECT_TRUE(after.reached);
  // Each step is one brick with open rows over it for the jump.
  for (int x : {kWalkFirstStepX, kWalkSecondStepX}) {
    Walker probe(map, 0, 0);
    EXPECT_EQ(probe.Attr(x, y) & kBlockAll, kBlockAll) << x;
    for (int r = 1; r < y; ++r) EXPECT_EQ(map.Cell(x, r), 0) << x << "," << r;
  }
  EXPECT_TRUE(trace.slid) << "the slippery slope slides the player";

  // What the walk passes: under the feet, over the head, and how high it climbs.
  Walker probe(map, 0, 0);
  std::set<std::string> met;
  const MapObject start = map.Start();
  for (auto [x, y] : trace.steps) {
    if (y < start.y - 2) met.insert("up a hill");
    for (int c = x; c < x + 3; ++c) {
      const u8 under = probe.Attr(c, y + 1);
      if ((under & kSloped) && (under & kBlockSouth)) met.insert("slope");
      if ((under & kSloped) && (under & kSlippery) && !(under & kBlockSouth)) met.insert("slippery slope");
      if (under == kBlockSouth && map.Cell(c, y + 1) == SolidCell(kTileLedge)) met.insert("ledge");
      if ((under & kSlippery) && (under & kBlockSouth) && !(under & kSloped)) met.insert("ice");
      if (probe.Attr(c, y - 5) & kBlockNorth) met.insert("low ceiling");
    }
  }
  EXPECT_EQ(met, (std::set<std::string>{"up a hill", "slope", "slippery slope", "ledge", "ice", "low ceiling"}));
  // Under the ledge bridge lies open air.
  bool bridge = false;
  for (int x = start.x; x < exitX; ++x) {
    if (map.Cell(x, 18) == SolidCell(kTileLedge) && map.Cell(x, 19) == 0) bridge = true;
  }
  EXPECT_TRUE(bridge);
}

TEST(WalkMap, TheSlipperyClingableWallHangsWithinAJumpOffTheWalk) {
  const DecodedMap map = Level(3, kWalkMapIndex);
  const MapObject start = map.Start();
  Walker probe(map, 0, 0);
  const int walkRow = start.y;
  std::vector<std::pair<int, int>> wall;
  for (int x = start.x; x < kWalkExitX; ++x) {
    for (int y = 0; y < map.rows; ++y) {
      const u8 a = probe.Attr(x, y);
      if ((a & kClingable) && (a & kSlippery)) wall.push_back({x, y});
    }
  }
  ASSERT_FALSE(wall.empty());
  bool reachable = false;
  for (auto [x, y] : wall) {
    EXPECT_LT(y, walkRow - 4) << "column " << x << " row " << y << " is in the walking player's way";
    // A cling needs the wall cell two rows above the feet; a jump lifts the
    // feet at most eight rows.
    if (y + 2 >= walkRow - 8 && y + 2 <= walkRow) reachable = true;
  }
  EXPECT_TRUE(reachable);
  EXPECT_EQ(wall.front().first, kWalkClimbWallX);
}

TEST(WalkMap, WalkingWestFallsOutThroughTheShaft) {
  const DecodedMap map = Level(3, kWalkMapIndex);
  for (int x = kWalkShaftFirst; x <= kWalkShaftLast; ++x) {
    for (int y = 18; y < map.rows; ++y) EXPECT_EQ(map.Cell(x, y), 0) << x << "," << y;
  }
  const MapObject start = map.Start();
  EXPECT_LT(kWalkShaftLast, start.x);
  Walker w(map, start.x, start.y);
  int frames = 0;
  while (!w.FellOut() && frames < 100) w.Frame(-1), ++frames;
  EXPECT_TRUE(w.FellOut());
  EXPECT_GE(w.x, kWalkShaftFirst);
  EXPECT_LE(w.x + 2, kWalkShaftLast);
  EXPECT_LT(frames, 60) << "the fall out of the map takes a few seconds at most";
}

TEST(WalkMap, HoldsAPlatformAFountainThePrizeTheBombAndTheExitInThatOrder) {
  const DecodedMap map = Level(3, kWalkMapIndex);
  const MapObject start = map.Start();
  int platforms = 0, fountains = 0;
  for (const MapObject& o : map.objects) {
    if (o.code == 1 || (o.code >= 2 && o.code <= 5)) {
      (o.code == 1 ? platforms : fountains)++;
      EXPECT_GT(o.x, start.x);
      EXPECT_LT(o.y, start.y - 5) << "over the walk";
    }
  }
  EXPECT_EQ(platforms, 1);
  EXPECT_EQ(fountains, 1);
  const std::vector<MapObject> prize = map.Actors(94), bomb = map.Actors(57);
  ASSERT_EQ(prize.size(), 1u);
  ASSERT_EQ(bomb.size(), 1u);
  EXPECT_EQ(prize[0].y, start.y);
  EXPECT_EQ(bomb[0].y, start.y);
  EXPECT_LT(start.x, prize[0].x);
  EXPECT_LT(prize[0].x, bomb[0].x);
  EXPECT_LT(bomb[0].x + 1, ExitLineX(map));
}

// --- Map 25: the enemies' bays -------------------------------------------------------

TEST(WalkersMap, EachEnemyTypeStandsInAClosedBayOverAnOpenWalkway) {
  for (int e : {3, 1}) {
    const DecodedMap map = Level(e, kWalkersMapIndex);
    const std::vector<BayActor>& bays = WalkersBayActors();
    ASSERT_EQ(bays.size(), 22u);
    std::set<int> types;
    for (size_t i = 0; i < bays.size(); ++i) {
      const int x0 = kWalkersBayFirstX + static_cast<int>(i) * kWalkersBayWidth;
      types.insert(bays[i].type);
      const std::vector<MapObject> placed = map.Actors(bays[i].type);
      ASSERT_EQ(placed.size(), 1u) << bays[i].type;
      EXPECT_GT(placed[0].x, x0);
      EXPECT_LT(placed[0].x + 1, x0 + kWalkersBayWidth) << "inside its walls";
      for (int y = kWalkersBayTop; y <= kWalkersBayBottom; ++y) {
        EXPECT_NE(map.Cell(x0, y), 0) << "west wall " << i;
        EXPECT_NE(map.Cell(x0 + kWalkersBayWidth, y), 0) << "east wall " << i;
        EXPECT_EQ(map.Cell(x0 + 1, y), 0) << "open inside " << i;
      }
      for (int x = x0; x <= x0 + kWalkersBayWidth; ++x) {
        EXPECT_NE(map.Cell(x, kWalkersBayTop - 1), 0) << "ceiling " << i;
        EXPECT_NE(map.Cell(x, kWalkersBayBottom + 1), 0) << "floor " << i;
      }
    }
    EXPECT_EQ(types.size(), 22u) << "22 different types";
    // The walkway under the bays: open rows 13-17 from the start to past the last bay.
    const int east = kWalkersBayFirstX + static_cast<int>(bays.size()) * kWalkersBayWidth;
    for (int x = map.Start().x; x <= east + 4; ++x) {
      for (int y = kWalkersBayBottom + 2; y < 18; ++y) EXPECT_EQ(map.Cell(x, y), 0) << x << "," << y;
      EXPECT_NE(map.Cell(x, 18), 0) << "floor at " << x;
    }
  }
}

// --- Map 1 -------------------------------------------------------------------------

// Where the constructor puts an actor placed at (x, y), by type.
MapObject Placed(const MapObject& o) {
  MapObject p = o;
  const int type = o.code - kObjectFirstActor;
  if (type == 85 || type == 141 || type == 146 || type == 202 || type == 104 || type == 105) p.y += 2;
  if (type == 223 || type == 252 || (type >= 7 && type <= 10)) p.y += 1;
  if (type == 104 || type == 105) p.x -= 1;
  if (type == 149) p.x -= 4;
  return p;
}

// The sprite an actor type shows (the constructor's table, for the types on map 1).
int SpriteOf(int type) {
  if (type == 264) return 1;
  if (type == 263) return 28;
  if (type >= 213 && type <= 216) return type == 213 ? 194 : 196 + 2 * (type - 214);
  if (type == 252) return 155;
  if (type >= 159 && type <= 161) return 32 + 2 * (type - 159);
  return type;
}

bool Touches(const std::pair<int, int>& player, const MapObject& actor) {
  static const SpriteSet actors = MakeActorSprites();
  SpriteFrameInfo f;
  if (!LookupSpriteFrame(actors.info, static_cast<u16>(SpriteOf(actor.code - kObjectFirstActor)), 0, &f)) return false;
  const int ax = actor.x, ay = actor.y, w = f.width, h = f.height;
  const auto [px, py] = player;
  return ax + w > px && ax <= px + 2 && ay - h < py && ay >= py - 4;
}

// The map as the foot switches leave it: their tops written on their first
// tick, or sunk all four rows.
DecodedMap WithSwitches(DecodedMap map, bool sunk) {
  for (int type : {59, 61, 120, 121}) {
    for (const MapObject& o : map.Actors(type)) {
      const int top = sunk ? o.y + 4 : o.y;
      for (int i = 0; i < 4; ++i) {
        if (sunk) {
          map.Set(o.x + i, o.y, SolidCell(kTileSwitchLeftFirst + i));
          for (int y = o.y + 1; y < top; ++y) map.Set(o.x + i, y, SolidCell(kTileSwitchLeftLater + i));
        }
        map.Set(o.x + i, top, SolidCell(kTileSwitchTop + i));
      }
    }
  }
  return map;
}

TEST(PickupMap, WalkingEastReachesTheExitWithTheSwitchesUpOrSunk) {
  for (int e : {3}) {
    const DecodedMap map = Level(e, kPickupMapIndex);
    const int exitX = ExitLineX(map);
    EXPECT_EQ(exitX, kPickupExitX);
    for (const MapObject& o : map.objects) {
      if (o.code >= kObjectFirstActor) {
        EXPECT_LE(o.x, exitX) << "type " << o.code - kObjectFirstActor << " lies past the exit";
      }
    }
    for (bool sunk : {false, true}) {
      const DecodedMap state = WithSwitches(map, sunk);
      const WalkTrace trace = WalkEast(state, exitX);
      ExpectPassable(state, trace, exitX, sunk ? "map 1, switches sunk" : "map 1");
      int lowest = 0;
      for (auto [x, y] : trace.steps) lowest = std::max(lowest, y);
      // Sunk, the walk drops into each switch's shaft and climbs its slopes.
      EXPECT_EQ(lowest > 17, sunk) << "episode " << e;
      if (!sunk) continue;
      // A player who rode a switch all the way down walks up out of its shaft.
      for (int type : {59, 61, 120, 121}) {
        const MapObject sw = map.Actors(type).at(0);
        Walker w(state, sw.x, sw.y + 3);
        for (int f = 0; f < 8; ++f) w.Frame(+1);
        EXPECT_EQ(w.y, 17) << "switch " << type;
        EXPECT_FALSE(w.falling) << "switch " << type;
        EXPECT_GE(w.x, sw.x + 6) << "switch " << type;
      }
    }
  }
}

TEST(PickupMap, TheWalkTouchesEveryPickupSwitchAndBombAndTwentyFiveStars) {
  const DecodedMap map = Level(3, kPickupMapIndex);
  const WalkTrace trace = WalkEast(WithSwitches(map, false), ExitLineX(map));
  ASSERT_TRUE(trace.reached);
  // Reached by a jump or the pipe: its mouths and corners, the shelf's
  // hurting prize and exit monster.
  const std::set<int> offTheWalk = {105, 104, 70, 71, 72, 73, 202, 149, 150};
  std::set<int> touched, placed;
  int stars = 0;
  for (const MapObject& o : map.objects) {
    if (o.code < kObjectFirstActor) continue;
    const int type = o.code - kObjectFirstActor;
    placed.insert(type);
    const MapObject p = Placed(o);
    const bool hit = std::any_of(trace.steps.begin(), trace.steps.end(), [&](const auto& s) { return Touches(s, p); });
    if (offTheWalk.count(type)) {
      if (type != 150 && type != 72) {
        EXPECT_FALSE(hit) << "type " << type << " at column " << o.x;
      }
      continue;
    }
    EXPECT_TRUE(hit) << "type " << type << " at column " << o.x;
    if (hit) touched.insert(type);
    if (hit && SpriteOf(type) == 1) ++stars;
  }
  EXPECT_EQ(stars, kPickupStars) << "finishing the map with 25 stars leads to the first bonus map";

  // One of each prize, barrel and basket, health item and cell, switch
  // function, the head switch, a door colour, the pipe, both exit creatures,
  // the hint globe, the orb, the bombs and the rocket.
  const std::vector<int> kinds = {
      1,   28,  94,  153, 154, 155, 174, 176, 189, 194, 196, 198, 200, 202, 213, 214, 215, 216, 252, 263, 264,
      0,   31,  33,  52,  53,  81,  93,  115, 116, 119, 148, 167, 169, 171, 224, 227, 230, 29,  35,  37,  56,
      58,  100, 117, 142, 156, 157, 158, 173, 175, 193, 195, 197, 199, 218, 82,  59,  61,  120, 121, 7,   11,
      105, 104, 70,  71,  72,  73,  186, 149, 125, 57,  188, 150};
  for (int type : kinds) EXPECT_TRUE(placed.count(type)) << "type " << type;
  EXPECT_EQ(map.Actors(11).size(), 2u) << "two doors";
  EXPECT_GE(map.Actors(57).size(), 3u) << "idle bombs in a row";
  EXPECT_EQ(map.Actors(1).size() + map.Actors(264).size(), static_cast<size_t>(kPickupStars));
}

TEST(PickupMap, AFountainAndHintGlobesZeroToSixAndAModuleFollowTheStarsOnTheWalk) {
  const DecodedMap map = Level(3, kPickupMapIndex);
  const WalkTrace trace = WalkEast(WithSwitches(map, false), ExitLineX(map));
  ASSERT_TRUE(trace.reached);
  int lastStar = 0;
  for (int type : {1, 264})
    for (const MapObject& o : map.Actors(type)) lastStar = std::max(lastStar, static_cast<int>(o.x));
  // East of the rocket, one globe of each hint number 0-6 (types 125,
  // 204-209), each on the walk's row and touched by it alone: hints 5 and 6
  // first, far enough apart for a player to press Up between them.
  std::vector<MapObject> globes;
  for (const MapObject& o : map.Actors(125))
    if (o.x > map.Actors(188).at(0).x) globes.push_back(o);
  ASSERT_EQ(globes.size(), 1u);
  for (int type = 204; type <= 209; ++type) {
    ASSERT_EQ(map.Actors(type).size(), 1u) << type;
    globes.push_back(map.Actors(type)[0]);
  }
  std::sort(globes.begin(), globes.end(), [](const MapObject& a, const MapObject& b) { return a.x < b.x; });
  EXPECT_EQ(globes[0].code, kObjectFirstActor + 208);
  EXPECT_EQ(globes[1].code, kObjectFirstActor + 209);
  EXPECT_GE(globes[1].x - globes[0].x, 20);
  for (size_t i = 0; i < globes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(globes[i].x, lastStar);
    EXPECT_EQ(globes[i].y, map.Start().y) << "on the floor path";
    if (i > 0) {
      EXPECT_GE(globes[i].x - globes[i - 1].x, 5) << "the player touches one globe at a time";
    }
    EXPECT_TRUE(std::any_of(trace.steps.begin(), trace.steps.end(), [&](const auto& s) { return Touches(s, globes[i]); }));
  }
  const std::vector<MapObject> modules = map.Actors(28);
  ASSERT_EQ(modules.size(), 2u);
  EXPECT_GT(modules[1].x, globes.back().x);
  // The fountain (code 2) stands in the floor row past the stars, before
  // the foot switches (a switch the player rides down counts as a pounce),
  // under open rows: its water is the walk's first hurt.
  std::vector<MapObject> fountains;
  for (const MapObject& o : map.objects)
    if (o.code >= 2 && o.code <= 5) fountains.push_back(o);
  ASSERT_EQ(fountains.size(), 1u);
  const MapObject fountain = fountains[0];
  EXPECT_EQ(fountain.code, 2);
  EXPECT_EQ(fountain.y, kFloorRow);
  EXPECT_GT(fountain.x - 1, lastStar + 1);
  for (int type : {59, 61, 120, 121}) EXPECT_LT(fountain.x + 2, map.Actors(type).at(0).x);
  for (const MapObject& o : map.objects) {
    if (o.code >= kObjectFirstActor && std::abs(o.x - fountain.x) <= 1) {
      EXPECT_LT(o.y, map.Start().y) << "nothing on the floor at the fountain: type " << o.code - kObjectFirstActor;
    }
  }
  for (int y = kFloorRow - 7; y < kFloorRow; ++y)
    for (int x = fountain.x - 1; x <= fountain.x + 1; ++x) EXPECT_EQ(map.Cell(x, y), 0) << x << "," << y;
  EXPECT_TRUE(trace.columns.count(fountain.x)) << "the walk passes through the water's column";
}

TEST(PickupMap, IdleBombsChainAndTheRocketStandsUnderACeiling) {
  const DecodedMap map = Level(3, kPickupMapIndex);
  // An explosion is made two columns west of a bomb (2 x 2 boxes): the next
  // bomb west of it lies there.
  std::vector<MapObject> bombs = map.Actors(57);
  ASSERT_EQ(bombs.size(), 3u);
  for (size_t i = 1; i < bombs.size(); ++i) EXPECT_EQ(bombs[i].x - bombs[i - 1].x, 2);
  const std::vector<MapObject> rocket = map.Actors(188);
  ASSERT_EQ(rocket.size(), 1u);
  Walker probe(map, 0, 0);
  int ceiling = -1;
  for (int y = rocket[0].y - 2; y > 0; --y) {
    if (probe.Attr(rocket[0].x, y) & kBlockNorth) {
      ceiling = y;
      break;
    }
  }
  EXPECT_GE(ceiling, rocket[0].y - 6) << "the rocket bursts against a ceiling a few rows up";
  // Nothing its burst reaches (two explosions, four columns west and one east).
  for (const MapObject& o : map.objects) {
    if (o.code >= kObjectFirstActor && o.code != kObjectFirstActor + 188) {
      EXPECT_GT(std::abs(o.x - rocket[0].x), 8) << "type " << o.code - kObjectFirstActor;
    }
  }
}

TEST(PickupMap, DoorsStandInWallsAndThePlatformAndLampServeTheirSwitches) {
  const DecodedMap map = Level(3, kPickupMapIndex);
  Walker probe(map, 0, 0);
  const std::vector<MapObject> headSwitch = map.Actors(7);
  ASSERT_EQ(headSwitch.size(), 1u);
  for (const MapObject& door : map.Actors(11)) {
    EXPECT_GT(door.x, headSwitch[0].x) << "the walk meets the head switch first";
    // The door closes (x + 1, y - 4 .. y); above it the wall reaches the ceiling.
    for (int y = door.y - 4; y <= door.y; ++y) EXPECT_EQ(map.Cell(door.x + 1, y), 0);
    for (int y = 1; y < door.y - 4; ++y) EXPECT_EQ(probe.Attr(door.x + 1, y), kBlockAll) << y;
  }
  int platforms = 0, lamps = 0;
  for (const MapObject& o : map.objects) {
    if (o.code == 1) ++platforms;
    if (o.code >= 6 && o.code <= 8) ++lamps;
  }
  EXPECT_EQ(platforms, 1);
  EXPECT_EQ(lamps, 1);
}

// --- Every map ----------------------------------------------------------------------

// The number written in kTileDigit cells from (x, top) eastwards.
int ReadDigits(const DecodedMap& map, int x, int top) {
  int number = -1;
  for (int d = 0; d < 2; ++d) {
    int found = -1;
    for (int digit = 0; digit <= 9 && found < 0; ++digit) {
      bool same = true;
      for (int row = 0; row < 5 && same; ++row) {
        for (int col = 0; col < 3 && same; ++col) {
          const bool lit = map.Cell(x + d * 4 + col, top + row) == SolidCell(kTileDigit);
          same = lit == ((DigitRow(digit, row) & (4 >> col)) != 0);
        }
      }
      if (same) found = digit;
    }
    if (found < 0) break;
    number = number < 0 ? found : number * 10 + found;
  }
  return number;
}

TEST(EveryMap, ShowsItsIndexInDigitsOverThePlayerStart) {
  for (int e : {3, 1}) {
    for (int index = 0; index < 30; ++index) {
      const DecodedMap map = Level(e, index);
      const MapObject start = map.Start();
      const int top = std::max(1, start.y - kDigitRowsAboveStart);
      EXPECT_EQ(ReadDigits(map, start.x + 1, top), index) << "episode " << e << " map " << index;
      // Those are the only digit cells, and they stay out of the player's box.
      int cells = 0;
      for (u16 v : map.cells) cells += v == SolidCell(kTileDigit);
      int expected = 0;
      for (char c : std::to_string(index)) {
        for (int row = 0; row < 5; ++row) expected += __builtin_popcount(DigitRow(c - '0', row));
      }
      EXPECT_EQ(cells, expected) << "map " << index;
      EXPECT_LT(top + 4, start.y - 4) << "map " << index;
    }
  }
}

// --- Episode one's maps 0 (A1) and 1 (A2) -------------------------------------------

std::vector<MapObject> ObjectsOfCode(const DecodedMap& map, int code) {
  std::vector<MapObject> out;
  for (const MapObject& o : map.objects) {
    if (o.code == code) out.push_back(o);
  }
  return out;
}

// The start view's scroll, as the level start chooses it (a start at column
// 14 or less keeps the view at column 0; rows from ten above the start).
std::pair<int, int> StartView(const DecodedMap& map) {
  const MapObject s = map.Start();
  return {s.x > 14 ? s.x - 15 : 0, s.y >= 10 ? s.y - 10 : 0};
}

bool InView(std::pair<int, int> view, int x, int y) {
  return x >= view.first && x <= view.first + 37 && y >= view.second && y <= view.second + 17;
}

TEST(EpisodeOneFirstMap, TheGlobeOfHintZeroTouchesThePlayerAtTheStart) {
  const DecodedMap map = Level(1, kE1FirstMapIndex);
  EXPECT_EQ(map.width, kE1FirstMapWidth);
  const MapObject start = map.Start();
  EXPECT_EQ(start.x, kE1FirstStartX);
  EXPECT_EQ(start.y, kFloorRow - 1);
  // Hint globes 0 (type 125) and 18 (type 255), once each; the first at the
  // start (the touch test uses the orb, two rows over the globe's row).
  const std::vector<MapObject> zero = map.Actors(125), eighteen = map.Actors(255);
  ASSERT_EQ(zero.size(), 1u);
  ASSERT_EQ(eighteen.size(), 1u);
  EXPECT_TRUE(Touches({start.x, start.y}, {zero[0].code, zero[0].x, static_cast<u16>(zero[0].y - 2)}));
  EXPECT_GT(eighteen[0].x, zero[0].x + 5);
  // No other globe: the first touched is hint 0's.
  for (int n = 1; n <= 25; ++n) EXPECT_EQ(map.Actors(HintGlobeType(n)).size(), n == 18 ? 1u : 0u) << n;
}

TEST(EpisodeOneFirstMap, PaletteSixABombThatGoesOffABombToTakeAndARedJumper) {
  const DecodedMap map = Level(1, kE1FirstMapIndex);
  const std::vector<u8> entry = EncodeMap(MakeLevel(1, kE1FirstMapIndex));
  const MapFlags flags = DecodeMapFlags(GetU16(entry, 0));
  EXPECT_EQ(flags.paletteAnimation, 6);
  EXPECT_FALSE(flags.rain);
  const MapObject start = map.Start();
  const std::vector<MapObject> armed = map.Actors(24), idle = map.Actors(57), jumper = map.Actors(101);
  ASSERT_EQ(armed.size(), 1u);
  ASSERT_EQ(idle.size(), 1u);
  ASSERT_EQ(jumper.size(), 1u);
  // The armed bomb goes off in view of the start, far enough from the
  // player that its explosion (two columns and rows around it) misses him,
  // and the bomb to take lies out of its reach.
  EXPECT_TRUE(InView(StartView(map), armed[0].x, armed[0].y));
  EXPECT_GT(armed[0].x - 3, start.x + 2 + 6);
  EXPECT_GT(idle[0].x - armed[0].x, 6);
  for (const MapObject& o : {armed[0], idle[0], jumper[0]}) {
    EXPECT_EQ(o.y, start.y) << o.code;
    EXPECT_NE(Attributes()[map.Cell(o.x, o.y + 1) / 8] & kBlockSouth, 0) << o.code << " stands on the floor";
  }
  // Walking east from the start takes the bomb and ends at the exit line.
  const WalkTrace trace = WalkEast(map, ExitLineX(map));
  ExpectPassable(map, trace, ExitLineX(map), "A1");
  EXPECT_TRUE(std::any_of(trace.steps.begin(), trace.steps.end(), [&](const auto& s) { return Touches(s, idle[0]); }));
}

TEST(EpisodeOneFirstMap, TheLampHangsOverTwelveOpenRowsInTheStartView) {
  const DecodedMap map = Level(1, kE1FirstMapIndex);
  const std::vector<MapObject> lamps = ObjectsOfCode(map, 7);
  ASSERT_EQ(lamps.size(), 1u);
  for (int code : {6, 8}) EXPECT_TRUE(ObjectsOfCode(map, code).empty());
  const MapObject lamp = lamps[0];
  EXPECT_EQ(lamp.x, kE1LampX);
  EXPECT_EQ(lamp.y, kE1LampRow);
  // Twelve rows without a floor below it (a beam reaching 12 lights them
  // all, one reaching 10 leaves the last two dark), then a floor.
  int open = 0;
  while (open < 20 && (Attributes()[map.Cell(lamp.x, lamp.y + 1 + open) / 8] & kBlockSouth) == 0) ++open;
  EXPECT_EQ(open, kE1LampOpenRows);
  EXPECT_EQ(lamp.y + open + 1, kE1PitFloorRow);
  // The lamp and its floor in the start view, west of the player.
  const std::pair<int, int> view = StartView(map);
  EXPECT_TRUE(InView(view, lamp.x, lamp.y));
  EXPECT_TRUE(InView(view, lamp.x, kE1PitFloorRow));
  EXPECT_LT(kE1PitLast, map.Start().x);
  // Nothing drawn in the beam's cells but the backdrop (a cell with no intensity colours).
  for (int y = lamp.y; y < kE1PitFloorRow; ++y) EXPECT_EQ(map.Cell(lamp.x, y), 0) << y;
  for (const MapObject& o : map.objects) {
    if (o.code >= kObjectFirstActor) {
      EXPECT_GT(o.x, lamp.x + 1) << o.code;
    }
  }
}

TEST(EpisodeOneSecondMap, FourHintGlobesOnTheWalkThenTheCliffhangersDownAPit) {
  const DecodedMap map = Level(1, kE1SecondMapIndex);
  const MapObject start = map.Start();
  EXPECT_EQ(start.x, kE1SecondStartX);
  EXPECT_EQ(start.y, kFloorRow - 1);
  // The globes of hints 15, 16, 17 and 19, west to east, each touched on
  // the walk to the pit, one at a time.
  const WalkTrace trace = WalkEast(map, kE1CliffPitFirst);
  EXPECT_TRUE(trace.reached);
  EXPECT_FALSE(trace.fellOut);
  std::vector<MapObject> globes;
  for (int hint : {15, 16, 17, 19}) {
    const std::vector<MapObject> g = map.Actors(HintGlobeType(hint));
    ASSERT_EQ(g.size(), 1u) << hint;
    globes.push_back(g[0]);
  }
  EXPECT_EQ(HintGlobeType(15), 243);
  EXPECT_EQ(HintGlobeType(16), 253);
  EXPECT_EQ(HintGlobeType(19), 256);
  for (size_t i = 0; i < globes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(globes[i].y, start.y);
    if (i > 0) {
      EXPECT_GE(globes[i].x - globes[i - 1].x, 5);
    }
    const MapObject orb{globes[i].code, globes[i].x, static_cast<u16>(globes[i].y - 2)};
    EXPECT_TRUE(std::any_of(trace.steps.begin(), trace.steps.end(), [&](const auto& s) { return Touches(s, orb); }));
  }
  EXPECT_LT(globes.back().x + 2, kE1CliffPitFirst);
  // The pit: open from the floor row down to its floor, wider than the player.
  for (int x = kE1CliffPitFirst; x <= kE1CliffPitLast; ++x) {
    for (int y = kFloorRow; y < kE1CliffPitFloorRow; ++y) ASSERT_EQ(map.Cell(x, y), 0) << x << "," << y;
    EXPECT_NE(Attributes()[map.Cell(x, kE1CliffPitFloorRow) / 8] & kBlockSouth, 0);
  }
  // The cliffhangers 164, 165, 166 in the pit, one under the other: a
  // player falling down it meets them in that order (each fires while its
  // row lies within the player's five rows), and none while he walks.
  int previous = start.y;
  for (int type = 164; type <= 166; ++type) {
    const std::vector<MapObject> c = map.Actors(type);
    ASSERT_EQ(c.size(), 1u) << type;
    EXPECT_GE(c[0].x, kE1CliffPitFirst);
    EXPECT_LE(c[0].x, kE1CliffPitLast);
    EXPECT_GT(c[0].y, previous + 5) << type;
    EXPECT_LT(c[0].y, kE1CliffPitFloorRow) << type;
    previous = c[0].y;
  }
  // A player dropped into the pit falls to its floor past all three rows.
  Walker w(map, kE1CliffPitFirst + 1, kFloorRow - 1);
  std::set<int> rows;
  for (int f = 0; f < 100 && w.y < kE1CliffPitFloorRow - 1; ++f) {
    w.Frame(+1);
    w.x = kE1CliffPitFirst + 1;
    rows.insert(w.y);
  }
  EXPECT_EQ(w.y, kE1CliffPitFloorRow - 1);
  for (int type = 164; type <= 166; ++type) {
    const int row = map.Actors(type).at(0).y;
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](int y) { return row >= y - 4 && row <= y; })) << type;
  }
}

TEST(EpisodeOneMaps, OnlyMapsZeroOneAndFourDifferFromEpisodeThreesButForTheBackdrop) {
  for (int index = 0; index < 30; ++index) {
    LevelMap one = MakeLevel(1, index), three = MakeLevel(3, index);
    const bool own = index == kE1FirstMapIndex || index == kE1SecondMapIndex || index == kE1BossMapIndex;
    one.flags.backdrop = three.flags.backdrop = 0;
    EXPECT_EQ(EncodeMap(one) != EncodeMap(three), own) << "map " << index;
  }
}

}  // namespace
}  // namespace mkepisode

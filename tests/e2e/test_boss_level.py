"""The breakable objects, the vehicles and the boss in play: a game started
headless on map 28 (written also as map 0 by velto-mkepisode --first-map 28).
North on the start transporter takes the player to its partner a view
east; the player walks east over the breakable objects (the worm crate
holds the walk until it opens), down into the pit and up to the monument,
then back west to the pit's wall, jumps onto the scooter (which takes off
three rows by itself) and steers east.

Every screenshot's view (its top-left map cell) is found by matching the
play window against the map's cells over its backdrop, one pixel a cell
(sprites cover a few cells); sprites are found with the sprite finder and
placed in map cells through that view. The view moves only with the
player, so every find is where the map puts the object, or where the
object has moved to."""
import concurrent.futures
import os
import subprocess
import unittest

import bay_sprites
import harness
import map_cells
from text_cells import group_entry

MAP_INDEX = 28
FLOOR_ROW, WALK_ROW = 40, 39
BACKDROP_NAMES = [
    "bdblank.mni", "bdpipe.MNI", "bdredsky.MNI", "bdrocktk.MNI", "bdjungle.MNI", "bdstar.MNI", "bdwierd.mni",
    "bdcave.mni", "bdice.mni", "bdshrum.mni", "bdtechms.mni", "bdnewsky.mni", "bdstar2.mni", "bdstar3.mni",
    "bdforest.mni", "bdmountn.mni", "bdguts.mni", "bdbrktec.mni", "bdclouds.mni", "bdfutcty.mni", "bdice2.mni",
    "bdcliff.mni", "bdspooky.mni", "bdcrystl.mni", "bdcircut.mni", "bdcircpc.mni"]
# type: (sprite, map column, bottom row where the map puts it)
TRANSPORTER_SPRITE, BOSS, SCOOTER, PARACHUTE_BALL, TULIP = 107, 102, 114, 86, 152
OBJECTS = {
    108: (TRANSPORTER_SPRITE, 4, WALK_ROW),
    107: (TRANSPORTER_SPRITE, 44, WALK_ROW),
    203: (TRANSPORTER_SPRITE, 132, WALK_ROW),
    102: (BOSS, 24, WALK_ROW),
    130: (130, 54, WALK_ROW),
    152: (152, 66, WALK_ROW),
    49: (49, 76, WALK_ROW),  # its object a row up: the constructor moves it down
    50: (49, 90, 32),        # hangs under the low ceiling in row 30, drawn flipped
    143: (143, 102, WALK_ROW),
    114: (SCOOTER, 110, 42),
    64: (64, 140, WALK_ROW),
}
TULIP_MOUTH = (66 + 2, WALK_ROW - 5)  # where its balls come out
PIT_WALL, SCOOTER_RISE = 110, 3
CHAMBER = (14, 36)  # the boss's chamber walls: nothing inside gets out
# The level runs from about 11 s (Space ends the credits box, then the level
# box). North at 14.6 s; Right from 18.6 s to 35.1 s (the worm crate holds
# the walk for a few seconds; the monument's column stops it); Left to the
# pit's west wall; Space jumps onto the scooter at 42.6 s; Right steers from
# 44.6 s. The tulip's ball hurts the player on the way east, the game's first
# hurt: Tab taps (nothing in a game) close the pounce reminder's two boxes
# that follow. The host takes at most 16 shots a run: two runs side by side,
# one for the start and the walk east and one for the scooter.
LEVEL_BOX_MS = 2600
NORTH_MS, EAST_MS, JUMP_MS, QUIT_MS = (ms + LEVEL_BOX_MS for ms in (12000, 16000, 40000, 46000))
CLOSE_REMINDER = "".join("%d tap tab\n" % ms for ms in range(22800, 26000, 400))
SCRIPT = ("4000 tap space\n%d tap up\n%d down right\n" % (NORTH_MS, EAST_MS) + CLOSE_REMINDER +
          "%d up right\n%d down left\n%d up left\n%d tap space\n%d down right\n%d up right\n"
          % tuple(ms + LEVEL_BOX_MS for ms in (32500, 33000, 39500, 40000, 42000, 45000)) + harness.quit_lines(QUIT_MS))
RUNS = tuple(tuple(ms + LEVEL_BOX_MS for ms in run) for run in (
    (10000, 10700, 11400, 13500, 14500, 16500, 18000, 20000, 20400, 22500, 24000, 25500, 27000, 28500, 30000, 32000),
    tuple(range(34000, 46001, 800))))


def run_one(shots):
    folder = harness.RunFolder()
    made = subprocess.run([os.path.join(harness.BUILD, "velto-mkepisode"), "--first-map", str(MAP_INDEX),
                           folder.data], capture_output=True, text=True)
    assert made.returncode == 0, made.stderr
    env = harness.headless_env(folder, VELTO_SCRIPT=folder.write("script.txt", SCRIPT),
                               VELTO_SHOT_MS=",".join(str(ms) for ms in shots),
                               VELTO_SHOT_PATH=folder.path("shot"), VELTO_LEVEL="0")
    result = harness.run(folder, [os.path.join(harness.BUILD, "velto3"), folder.home], env, timeout=150)
    return folder, result, folder.read_log()


class ViewFinder:
    """The view of a screenshot: the (scrollX, scrollY) whose play window,
    drawn from the map's cells over the backdrop, shows in the most cells
    (pixel (3, 4) of each)."""
    PROBE = (3, 4)

    def __init__(self, entry, level):
        self.level = level
        episode = map_cells.Episode(entry)
        name = BACKDROP_NAMES[level.backdrop]
        self.backdrops = [episode.backdrop_copy(name, odd, False) for odd in (False, True)]
        self.cells = {}
        px, py = self.PROBE
        for v in set(level.cells):
            if 80 <= v < map_cells.MASKED_BASE:
                self.cells[v] = map_cells.standard_rgb(episode.solid(v)[py][px])
        self.back = [[map_cells.standard_rgb(map_cells.solid_cell(b[t * 32:t * 32 + 32])[py][px]) for t in range(720)]
                     for b in self.backdrops]

    def expected(self, sx, sy, s, r):
        v = self.level.cell(sx + s - 1, sy + r - 1)
        if v in self.cells:
            return self.cells[v]
        k = (sx // 2) % 40 if self.level.h_scroll else 0
        entry = k + (r - 1) * 80 + (s - 1)
        tile = (entry // 80 % 18) * 40 + (entry % 80) % 40
        return self.back[1 if self.level.h_scroll and sx % 2 else 0][tile]

    def view(self, shot, rows):
        px, py = self.PROBE
        seen = {(s, r): shot.pixel(s * 8 + px, r * 8 + py) for s in range(1, 39) for r in range(1, 19)}
        limit = 60  # cells a view may miss (sprites, effects)
        best = None
        for sy in rows:
            for sx in range(self.level.width - 37):
                missed = 0
                for (s, r), rgb in seen.items():
                    if rgb != self.expected(sx, sy, s, r):
                        missed += 1
                        if missed > limit:
                            break
                if missed <= limit and (best is None or missed < best[0]):
                    best = (missed, sx, sy)
        return None if best is None else best[1:]


class BossLevelTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with concurrent.futures.ThreadPoolExecutor(len(RUNS)) as pool:
            cls.runs = list(pool.map(run_one, RUNS))
        data = cls.runs[0][0].data

        def entry(name):
            return group_entry(data, 3, name)

        cls.level = map_cells.Level(entry("C1.MNI"))
        views = ViewFinder(entry, cls.level)
        finder = bay_sprites.BayFinder(entry, cls.level, map_cells.Episode(entry)).finder
        start_row = cls.level.start_view()[1]
        cls.shots, cls.views, cls.finds, cls.players = {}, {}, {}, {}
        sprites = {s for s, _, _ in OBJECTS.values()} | {PARACHUTE_BALL}
        for (folder, _, _), shots in zip(cls.runs, RUNS):
            for ms in shots:
                path = folder.path("shot-%dms.png" % ms)
                if not os.path.exists(path):
                    continue
                shot = bay_sprites.Shot(path)
                view = views.view(shot, range(start_row - 6, start_row + 7))
                cls.shots[ms], cls.views[ms] = shot, view
                if view is None:
                    continue
                sx, sy = view
                # {sprite: {(map x, map bottom row, frame, flipped)}}
                cls.finds[ms] = {sprite: cls.find(finder, shot, sprite, sx, sy) for sprite in sprites}
                cls.players[ms] = [(sx + s - 1, sy + r - 1 + 4) for s in range(1, 37) for r in range(1, 15)
                                   if map_cells.read_player_frame(shot.pixel, s * 8, r * 8) is not None]

    @staticmethod
    def find(finder, shot, sprite, sx, sy):
        hits = set()
        for frame in range(map_cells.ACTOR_FRAME_PICTURES):
            for flip in (False, True):
                pixels, h, _ = finder.frame(sprite, frame, flip)
                key = dict(pixels).get(bay_sprites.KEY)
                for column, top in shot.tiles_by_key().get(key, ()):
                    row = top + h - 1
                    if finder.shows(shot.pixel, sprite, frame, column, row, flip):
                        hits.add((sx + column - 1, sy + row - 1, frame, flip))
        return hits

    @classmethod
    def tearDownClass(cls):
        for folder, _, _ in cls.runs:
            folder.cleanup()

    def places(self, sprite, times=None):
        """{ms: {(x, row)}} of a sprite's finds."""
        out = {}
        for ms, finds in sorted(self.finds.items()):
            if times is None or ms in times:
                spots = {(x, row) for x, row, _, _ in finds[sprite]}
                if spots:
                    out[ms] = spots
        return out

    def test_the_episode_holds_map_28_as_map_0_and_the_runs_end_cleanly(self):
        self.assertEqual(self.level.index_digits(), MAP_INDEX)
        placed = {c - 31 for c, _, _ in self.level.objects if c >= 31}
        self.assertTrue(set(OBJECTS) <= placed, placed)
        for (_, result, log), shots in zip(self.runs, RUNS):
            harness.check_sanitizers(result.err, log)
            self.assertEqual(result.rc, 0, log[-3000:])
        self.assertEqual(len(self.shots), sum(len(s) for s in RUNS))
        missing = [ms for ms, view in self.views.items() if view is None]
        self.assertFalse(missing, "shots without a view")

    def test_every_type_shows_where_the_map_puts_it(self):
        for t, (sprite, x, row) in OBJECTS.items():
            with self.subTest(type=t):
                seen = set().union(*self.places(sprite).values()) if self.places(sprite) else set()
                if t in (102, 114):  # they move: the boss up and down in its chamber, the scooter hovers
                    self.assertIn(x, {sx for sx, _ in seen}, sorted(seen))
                elif t == 50:  # it hangs upside down and drops as the player passes under it
                    flipped = {(fx, frow) for finds in self.finds.values() for fx, frow, _, flip in finds[49] if flip}
                    self.assertTrue(any(fx == x and row <= frow < WALK_ROW for fx, frow in flipped), flipped)
                else:
                    self.assertIn((x, row), seen, sorted(seen))

    def test_the_boss_and_the_idle_scooter_move(self):
        # The boss rises from the chamber's floor, where the map puts it, and
        # bobs up there (mostly over the view's top, which stays at the
        # start's rows).
        west, east = CHAMBER
        boss = {place for spots in self.places(BOSS).values() for place in spots if west < place[0] < east}
        self.assertTrue(boss and all(row < WALK_ROW for _, row in boss), boss)
        # Before the player comes back to the pit's wall the scooter is idle:
        # it hovers at the wall, its frames turning.
        idle = {(x, row, frame) for ms, finds in self.finds.items() if ms < JUMP_MS - 2000
                for x, row, frame, _ in finds[SCOOTER]}
        self.assertTrue(idle and {x for x, _, _ in idle} == {PIT_WALL}, idle)
        self.assertGreaterEqual(len({frame for _, _, frame in idle}), 2, idle)

    def test_the_tulip_spits_its_first_ball(self):
        # The boss's balls stay in its chamber: a ball out of it, before the
        # player has walked past the plant, is the plant's.
        x, _ = TULIP_MOUTH
        early = [ms for ms in sorted(self.players) if self.players[ms] and max(p for p, _ in self.players[ms]) < 66]
        balls = {place for ms, spots in self.places(PARACHUTE_BALL).items() if ms <= max(early, default=0)
                 for place in spots if place[0] > CHAMBER[1]}
        self.assertTrue(balls, self.places(PARACHUTE_BALL))
        self.assertTrue(all(place[0] <= x + 4 for place in balls), balls)

    def test_north_on_the_start_transporter_takes_the_player_to_its_partner(self):
        before = [ms for ms in self.views if ms < NORTH_MS]
        after = [ms for ms in self.views if NORTH_MS + 1000 <= ms < EAST_MS]
        self.assertTrue(before and after, sorted(self.views))
        self.assertTrue(all(self.views[ms][0] == 0 for ms in before), [self.views[ms] for ms in before])
        self.assertIn((5, WALK_ROW), [place for ms in before for place in self.players[ms]])
        self.assertTrue(all(self.views[ms][0] > 0 for ms in after), [self.views[ms] for ms in after])
        arrived = [place for ms in after for place in self.players[ms]]
        self.assertTrue(arrived and all(44 <= x <= 46 and y == WALK_ROW for x, y in arrived), arrived)

    def test_the_scooter_takes_off_with_the_player_and_steers_east(self):
        # The player on the scooter: its box right over the scooter's.
        rides = []
        for ms in sorted(self.players):
            scooters = {place for place in self.places(SCOOTER).get(ms, ())}
            for x, y in self.players[ms]:
                if (x, y + 1) in scooters:
                    rides.append((ms, x, y))
        self.assertTrue(rides, [(ms, self.players[ms], self.places(SCOOTER).get(ms)) for ms in sorted(self.players)
                                if ms >= 36000])
        # The player jumped from the pit's floor at its wall (under the
        # hovering scooter, which hides the player's number), was caught at
        # the scooter's row, rose three rows with it by itself and went east
        # from the wall.
        caught = OBJECTS[114][2]
        rows = {y for _, _, y in rides}
        self.assertEqual(min(rows), caught - SCOOTER_RISE, rides)
        self.assertTrue(rows <= set(range(caught - SCOOTER_RISE, caught + 1)), rides)
        self.assertEqual(min(x for _, x, _ in rides), PIT_WALL, rides)
        steered = [x for ms, x, _ in rides if ms >= JUMP_MS + 2500]
        self.assertTrue(steered and max(steered) > PIT_WALL, rides)


if __name__ == "__main__":
    unittest.main()

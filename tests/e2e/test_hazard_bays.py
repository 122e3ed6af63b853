"""The hazard bays played headless: an episode whose first map is map 21
(velto-mkepisode --first-map 21), a new game on it, and a scripted walk east
along the walkway: a stop over each bay (single steps over the smoke
emitters), the last at the walkway's end wall, which stops the player with
the last bay in view. A run takes at most 16 screenshots, so eight runs play
the same script four at a time, their shots interleaved, thick while the
level starts (the loose projectiles and the ivy move from its first frames)
and evenly over the walk. Each shot is read back
through the episode's own sprites (bay_sprites.py, sprites.py): every type
of the bays shows in its place (shared sprites told apart by place, the
smoke emitters by their puffs, the force fields by their beams); each one
that moves by itself is seen at two places; the flames, clams and spikes
change frame or show and hide. The player comes through unhurt: in each run
the view only moves east (a death would start the level again from its west
end), the last shots show the last bay, and the status bar never changes.
Where the walk's stops fall depends on the game's pace; none of the checks
does."""
import concurrent.futures
import os
import subprocess
import unittest

import bay_sprites
import harness
import map_cells
from text_cells import group_entry

FIRST_MAP = 21
MAP_0 = "C1.MNI"  # holds map 21's level in this episode
BAY = [11 + 40 * k for k in range(7)]  # each bay's first open column
STATUS_TOP = 8 * map_cells.STATUS_TOP_ROW
MAX_SHOTS = 16
RUNS = 8
WORKERS = 4  # runs side by side: more would slow each game below its pace

# The credits box closes at 4 s and the level's frames start a second or two
# later; the player walks about 10.5 columns a second. From 12 s: walks of
# about a bay's pitch (40 columns), each followed by a stop; over the smoke
# emitters (a puff one tick in 32 on average, drawn from the game's random
# numbers, which also count the player's and the view's columns) single
# steps; the last walk runs into the end wall.
WALKS = [(12000, 14700, 18700), (18700, 22000, 28000), (28000, 31800, 36000), (36000, 39800, 44000),
         (44000, 47800, 52000), (52000, 55800, 60000), (60000, 68000, 72000)]
STEPS = range(22500, 28000, 700)
END = 72000
# Shots: four of each run while the level starts over bay 0 (every 206 ms
# in all), the other twelve over the walk (every 625 ms in all).
START_SHOTS, START_FROM, START_TO = 4, 5400, 12000
SCRIPT = "4000 tap space\n" + "".join("%d down right\n%d up right\n" % (go, stop) for go, stop, _ in WALKS) + \
    "".join("%d tap right\n" % ms for ms in STEPS) + harness.quit_lines(END + 300)
START_STEP = (START_TO - START_FROM) // START_SHOTS
WALK_STEP = (END - START_TO) // (MAX_SHOTS - START_SHOTS)
SHOTS = [[START_FROM + START_STEP * i + START_STEP * r // RUNS for i in range(START_SHOTS)] +
         [START_TO + WALK_STEP * i + WALK_STEP * r // RUNS for i in range(MAX_SHOTS - START_SHOTS)]
         for r in range(RUNS)]


def path(x0, y0, dx, dy):
    """A straight flight from (x0, y0) by (dx, dy) a tick."""
    def mine(x, y, frame, flipped):
        k = y - y0 if dy else (x - x0) * dx
        return k >= 0 and (x, y) == (x0 + dx * k, y0 + dy * k)
    return mine


def at(x0, y0, flip=None):
    return lambda x, y, f, fl: (x, y) == (x0, y0) and (flip is None or fl == flip)


def within(xs, ys, flip=None):
    return lambda x, y, f, fl: x in xs and y in ys and (flip is None or fl == flip)


# type: (sprite, which finds are this type's)
b0, b1, b2, b3, b4, b5, b6 = BAY
TYPES = {
    2: (2, at(b0 + 1, 17, False)),
    217: (2, within([b0 + 21], range(8, 11), True)),
    18: (18, at(b0 + 4, 17)),
    88: (88, at(b0 + 25, 8)),
    151: (151, at(b0 + 7, 17)),
    145: (145, within([b0 + 9], range(10, 18))),
    66: (68, path(b0 + 26, 1, -1, 1)),
    68: (68, path(b0 + 16, 3, 0, 1)),
    67: (68, path(b0 + 4, 1, 1, 1)),
    109: (68, path(b0 + 24, 12, -1, 0)),
    110: (68, path(b0, 14, 1, 0)),
    233: (233, at(b1 + 2, 17)),
    234: (234, at(b1 + 8, 17)),
    248: (97, within([b1 + 12], range(1, 18))),  # its puffs
    249: (98, within([b1 + 17], range(1, 18))),
    41: (41, within([b1 + 24], range(8, 17))),
    162: (162, at(b1 + 27, 17)),
    5: (5, within(range(b2 - 1, b2 + 10), [9])),
    6: (5, within(range(b2 + 20, b2 + 30), [9])),
    3: (3, within(range(b2, b2 + 4), [17])),
    4: (4, within(range(b2 + 16, b2 + 20), [17])),
    122: (122, within([b2 + 10], range(13, 17))),  # its beam over the emitter
    123: (123, within(range(b2 + 15, b2 + 22), [14])),
    55: (55, within([b3 + 1, b3 + 2], [17])),
    83: (83, at(b3 + 6, 17, False)),
    84: (83, at(b3 + 6, 8, True)),
    95: (95, at(b3 + 10, 17, False)),
    96: (95, at(b3 + 10, 8, True)),
    74: (75, at(b3 + 20, 17)),
    75: (75, at(b3 + 24, 17)),
    111: (111, at(b4, 12)),
    112: (112, at(b4 + 26, 14)),
    113: (113, within([b4 + 14, b4 + 15], [17])),
    46: (46, within(range(b4 + 6, b4 + 23), range(7, 18))),
    42: (43, at(b4 + 3, 8)),
    43: (43, within([b4 + 18], range(9, 18))),  # its drop
    236: (237, at(b4 + 7, 8)),
    237: (237, within([b4 + 27], range(9, 18))),
    45: (45, within([b5 + 1], range(8, 16))),
    91: (91, at(b5 + 4, 13)),
    20: (20, within([b5 + 9], range(8, 18))),
    22: (20, within(range(b5 + 12, b5 + 19), [17])),
    78: (78, within(range(b5 + 21, b5 + 29), [17])),
    163: (163, within([b5 + 16], range(7, 18))),
    190: (192, at(b6 + 2, 8)),  # the tops, two columns west of the feet
    191: (192, at(b6 + 10, 8)),
    192: (192, at(b6 + 18, 8)),
    62: (62, at(b6 + 28, 17)),
}
MOVERS = (41, 3, 4, 5, 6, 20, 22, 78, 45, 145, 46, 43, 237, 66, 67, 68, 109, 110)
CHANGERS = (151, 233, 234, 83, 84, 18, 88)


class HazardBaysTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folders = {k: harness.RunFolder() for k in range(RUNS)}
        for folder in cls.folders.values():
            made = subprocess.run([os.path.join(harness.BUILD, "velto-mkepisode"), "--first-map", str(FIRST_MAP),
                                   folder.data], capture_output=True, text=True)
            if made.returncode != 0:
                raise AssertionError("velto-mkepisode: " + made.stderr)

        def play(k):
            folder = cls.folders[k]
            env = harness.headless_env(folder, VELTO_SCRIPT=folder.write("script.txt", SCRIPT),
                                       VELTO_SHOT_MS=",".join(str(ms) for ms in SHOTS[k]),
                                       VELTO_SHOT_PATH=folder.path("shot"), VELTO_LEVEL="0")
            return harness.run(folder, [os.path.join(harness.BUILD, "velto3"), folder.home], env, timeout=200)

        with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
            cls.results = dict(zip(range(RUNS), pool.map(play, range(RUNS))))
        cls.logs = {k: folder.read_log() for k, folder in cls.folders.items()}

        def entry(name):
            return group_entry(next(iter(cls.folders.values())).data, 3, name)

        level = map_cells.Level(entry(MAP_0))
        finder = bay_sprites.BayFinder(entry, level, map_cells.Episode(entry))
        sprites = sorted({sprite for sprite, _ in TYPES.values()})
        cls.views = {k: [] for k in range(RUNS)}  # run -> [(ms, view x)] of the shots that show the level
        cls.finds = {}  # type -> [((run, ms), (x, y, frame, flipped))]
        cls.status = {k: set() for k in range(RUNS)}  # run -> the status bars' pixels seen
        for k in range(RUNS):
            for ms in SHOTS[k]:
                name = cls.folders[k].path("shot-%dms.png" % ms)
                if not os.path.exists(name):
                    continue
                shot = bay_sprites.Shot(name)
                vx = finder.view_x(shot)
                if vx is None:
                    continue
                cls.views[k].append((ms, vx))
                cls.status[k].add(tuple(shot.pixel(x, y) for y in range(STATUS_TOP, 200, 2) for x in range(0, 320, 2)))
                hits = {sprite: finder.find(shot, sprite, vx) for sprite in sprites}
                for t, (sprite, mine) in TYPES.items():
                    cls.finds.setdefault(t, []).extend(((k, ms), h) for h in hits[sprite] if mine(*h))

    @classmethod
    def tearDownClass(cls):
        for folder in cls.folders.values():
            folder.cleanup()

    def test_each_run_ends_on_esc_without_a_sanitizer_report(self):
        for k, result in self.results.items():
            with self.subTest(run=k):
                harness.check_sanitizers(result.err, self.logs[k])
                self.assertEqual(result.rc, 0, self.logs[k])

    def test_each_walk_passes_every_bay_unhurt(self):
        for k in range(RUNS):
            with self.subTest(run=k):
                xs = [vx for _, vx in self.views[k]]
                self.assertGreaterEqual(len(xs), MAX_SHOTS // 2, "%r\n%s" % (self.views[k], self.logs[k]))
                self.assertEqual(xs, sorted(xs), "the view only moves east: no death sent the player back")
                self.assertEqual(xs[-1], BAY[6], "stopped by the end wall over the last bay: %r" % self.views[k])
                self.assertEqual(len(self.status[k]), 1, "the status bar (health, score) never changes")

    def test_every_type_shows_in_its_bay(self):
        missing = [t for t in TYPES if not self.finds.get(t)]
        self.assertEqual(missing, [], "types never found")

    def test_what_moves_by_itself_is_seen_at_two_places(self):
        for t in MOVERS:
            with self.subTest(type=t):
                places = {(x, y) for _, (x, y, _, _) in self.finds.get(t, [])}
                self.assertGreaterEqual(len(places), 2, places)

    def test_flames_clams_and_spikes_change_frame_or_show_and_hide(self):
        for t in CHANGERS:
            with self.subTest(type=t):
                finds = self.finds.get(t, [])
                self.assertTrue(finds)
                frames = {f for _, (_, _, f, _) in finds}
                x = finds[0][1][0]
                shown = {key for key, _ in finds}
                hidden = [(k, ms) for k, views in self.views.items() for ms, vx in views
                          if vx <= x and x + 1 <= vx + 37 and (k, ms) not in shown]
                self.assertTrue(len(frames) >= 2 or hidden, "frames %r, never hidden in view" % frames)
                if t in (151, 83, 84):  # these never hide: their frames run
                    self.assertGreaterEqual(len(frames), 2)
                if t in (18, 88, 233, 234):  # these hide part of each cycle
                    self.assertTrue(hidden, "never hidden in view")


if __name__ == "__main__":
    unittest.main()

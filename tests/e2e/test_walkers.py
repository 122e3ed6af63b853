"""The walking, jumping, flying and robot enemies in play: a game started
headless on map 25 (written also as map 0 by velto-mkepisode --first-map 25)
walks the player east under the closed bays that hold one enemy of each
type; the screenshots taken on the way are searched with the sprite finder
(sprites.py): every type shows, each mover at two places in its bay, the
moon and the slime with two frame marks, the stone head lower than it hangs,
and the player walks to the end of the walkway alive. A mover's place is its
column from its bay's west wall (found by the wall's bricks in the bay's
first row) and its screen row; the view does not move up or down on the
walk. The pusher robot is drawn brightening what is under it and is found
by its silhouette; the flying wisp waits in a pit under the walkway."""
import os
import subprocess
import unittest

import harness
import map_cells
import png_check
import sprites
from text_cells import group_entry

MAP_INDEX = 25
BAY_WIDTH, BAY_TOP = 8, 7
BRICK_VALUES = (80, 88, 96)  # the walls' three brick tiles
# West to east, one a bay: (type, sprite, what the shots must show).
MOVES, ANIMATES, DROPS = "moves", "animates", "drops"
SEES_THROUGH = "moves, drawn brightening what is under it"  # the pusher robot
BAYS = [(25, 25, MOVES), (86, 86, MOVES), (187, 187, MOVES), (124, 124, MOVES), (128, 128, ANIMATES),
        (118, 118, MOVES), (16, 16, MOVES), (101, 101, MOVES), (65, 65, MOVES), (47, 47, DROPS),
        (92, 92, MOVES), (69, 69, MOVES), (106, 106, MOVES), (129, 129, MOVES), (51, 51, MOVES),
        (44, 44, MOVES), (54, 54, ANIMATES), (80, 80, MOVES), (127, 127, MOVES), (126, 126, SEES_THROUGH),
        (90, 90, MOVES), (251, 25, MOVES)]
# The level runs from about 7 s; right is held from 9 s for longer than the
# walk to the east wall takes on a quiet machine (about 18 s); the view
# passes each bay in about 3.5 s. The host takes at most 16 shots a run, so
# three runs take them 1.2 s apart, each 400 ms after the one before.
SHOTS = tuple(10000 + 1200 * i for i in range(16))
RUNS = (0, 400, 800)
SCRIPT = "4000 tap space\n9000 down right\n29000 up right\n" + harness.quit_lines(29500)


class WalkersTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folders, cls.results, cls.logs, cls.shots = [], [], [], {}
        for offset in RUNS:
            folder = harness.RunFolder()
            cls.folders.append(folder)
            made = subprocess.run([os.path.join(harness.BUILD, "velto-mkepisode"), "--first-map", str(MAP_INDEX),
                                   folder.data], capture_output=True, text=True)
            assert made.returncode == 0, made.stderr
            env = harness.headless_env(folder, VELTO_SCRIPT=folder.write("script.txt", SCRIPT),
                                       VELTO_SHOT_MS=",".join(str(ms + offset) for ms in SHOTS),
                                       VELTO_SHOT_PATH=folder.path("shot"), VELTO_LEVEL="0")
            cls.results.append(harness.run(folder, [os.path.join(harness.BUILD, "velto3"), folder.home], env,
                                           timeout=200))
            cls.logs.append(folder.read_log())
            for ms in SHOTS:
                path = folder.path("shot-%dms.png" % (ms + offset))
                if os.path.exists(path):
                    width, _, rgb, _ = png_check.read_png(path)
                    cls.shots[ms + offset] = sprites.screen_of(rgb, width)

        def entry(name):
            return group_entry(cls.folders[0].data, 3, name)

        cls.level = map_cells.Level(entry("C1.MNI"))
        episode = map_cells.Episode(entry)
        walls = {tuple(tuple(map_cells.standard_rgb(v) for v in row) for row in episode.solid(b)) for b in BRICK_VALUES}
        finder = sprites.SpriteFinder(entry)
        # type -> [(shot, ms, frame, column in its bay, screen row, flipped)]
        cls.sightings = {t: [] for t, _, _ in BAYS}
        top = BAY_TOP - cls.level.start_view()[1] + 1  # the bays' first open row on screen
        for k, (ms, pixel) in enumerate(sorted(cls.shots.items())):
            wall_at = [s for s in range(1, 39)
                       if tuple(tuple(pixel(s * 8 + x, top * 8 + y) for x in range(8)) for y in range(8)) in walls]
            for t, sprite, act in BAYS:
                if t == 251:
                    continue  # sprite 25's sightings are shared out below
                for frame, found in finder.find_frames(pixel, sprite, translucent=act == SEES_THROUGH).items():
                    for f in found:
                        west = [w for w in wall_at if w < f.column]
                        if t == 44:  # the wisp waits under the walkway, in a pit below its bay
                            west = [f.column - 3]
                        if west and f.column - west[-1] < BAY_WIDTH:
                            cls.sightings[t].append((k, ms, frame, f.column - west[-1], f.row, f.flipped))
        # The first and last bays never share a view: sprite 25's sightings
        # after a run of shots without it belong to the last bay's type.
        cabbage = cls.sightings[25]
        seen_in = sorted({s[0] for s in cabbage})
        gaps = [b for a, b in zip(seen_in, seen_in[1:]) if b - a > 6]
        split = gaps[0] if gaps else len(cls.shots)
        cls.sightings[251] = [s for s in cabbage if s[0] >= split]
        cls.sightings[25] = [s for s in cabbage if s[0] < split]
        cls.sightings = {t: [s[1:] for s in seen] for t, seen in cls.sightings.items()}

    @classmethod
    def tearDownClass(cls):
        for folder in cls.folders:
            folder.cleanup()

    def test_the_episode_holds_the_bays_as_map_0(self):
        self.assertEqual(self.level.index_digits(), MAP_INDEX)
        placed = [c - 31 for c, x, y in sorted(self.level.objects, key=lambda o: o[1]) if c >= 31 and c != 31 + 150]
        self.assertEqual(placed, [t for t, _, _ in BAYS])

    def test_the_program_ends_on_esc(self):
        for result, log in zip(self.results, self.logs):
            harness.check_sanitizers(result.err, log)
            self.assertEqual(result.rc, 0, log[-3000:])
        self.assertEqual(len(self.shots), len(SHOTS) * len(RUNS))

    def test_every_type_shows_and_acts(self):
        report = {t: s for t, s in self.sightings.items()}
        for t, sprite, act in BAYS:
            with self.subTest(type=t):
                seen = self.sightings[t]
                self.assertTrue(seen, "type %d never found: %r" % (t, report))
                places = {(c, r) for _, _, c, r, _ in seen}
                marks = {frame for _, frame, _, _, _ in seen}
                if act == SEES_THROUGH:
                    self.assertGreaterEqual(len(places), 2, seen)
                elif act == MOVES:
                    # Some wait for the player to stand level with them or at
                    # a distance (the bird, the parachute ball, the baby
                    # ghost): then their frames tell that they act.
                    self.assertTrue(len(places) >= 2 or len(marks) >= 2, seen)
                elif act == ANIMATES:
                    self.assertGreaterEqual(len(marks), 2, seen)
                else:
                    # It hangs with its bottom row under the ceiling and drops to the floor.
                    hang = BAY_TOP + 1 - self.view_top() + 1
                    self.assertTrue(any(r > hang for _, _, _, r, _ in seen), seen)

    def test_the_player_walks_to_the_end_alive(self):
        # A death would start the level again at the west end: the last shots
        # show the last bay and the player standing under it.
        last = max(self.shots)
        self.assertIn(last, [ms for ms, *_ in self.sightings[251]])
        players = [(s, r) for s in range(1, 37) for r in range(1, 15)
                   if map_cells.read_player_frame(self.shots[last], s * 8, r * 8) is not None]
        self.assertEqual(len(players), 1, players)

    def view_top(self):
        return self.level.start_view()[1]


if __name__ == "__main__":
    unittest.main()

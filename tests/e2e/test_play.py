"""A game played headless on the generated episode's map 0 (the walk),
driven by a key script: the player stands at its start, walks east with
the view following, looks up while north is held, walks west into the shaft
and falls out of the map, and the level starts again with the player back
at its start; Esc ends the program with status 0. Each screenshot is read
back through the episode's own tiles and player frames (map_cells.py): the
view is found as the scroll position whose play window matches every cell
outside the player's box, and the player as the frame number written on
its picture."""
import os
import unittest

import harness
import map_cells
import png_check
from text_cells import group_entry

MAP_0 = "C1.MNI"
BACKDROP_NAMES = [
    "bdblank.mni", "bdpipe.MNI", "bdredsky.MNI", "bdrocktk.MNI", "bdjungle.MNI", "bdstar.MNI", "bdwierd.mni",
    "bdcave.mni", "bdice.mni", "bdshrum.mni", "bdtechms.mni", "bdnewsky.mni", "bdstar2.mni", "bdstar3.mni",
    "bdforest.mni", "bdmountn.mni", "bdguts.mni", "bdbrktec.mni", "bdclouds.mni", "bdfutcty.mni", "bdice2.mni",
    "bdcliff.mni", "bdspooky.mni", "bdcrystl.mni", "bdcircut.mni", "bdcircpc.mni"]
EAST_BASE = 23
STAND, LOOK_UP = 4, 5
BLINK = 18  # a standing player blinks now and then, by the game's random numbers
WALK_FRAMES = range(0, 4)
VIEW_X_LIMIT = 160  # the walk stays in the map's first 160 columns
RGB_TO_INDEX = {map_cells.standard_rgb(i): i for i in range(16)}

# The credits box ends at 4 s and the level's frames run from about 7 s;
# after a level start the player blinks for 40 frames (about 3.7 s), so the
# shots of the player come later.
# East for 2 s stops on the level ground before the second hill (its far
# side is a slippery slope that cannot be walked back up); west from there
# reaches the shaft.
START_SHOT = 12000
WALK_SHOT = 14100
LOOK_SHOT = 15500
STILL_SHOT = 15850  # north let go, before the walk west
RESTART_SHOT = 31000
# Each check reads the first of three shots around its time that shows one
# whole view: a shot taken while the game flips its pages can mix two frames.
BURST = (0, -150, 100)
SCRIPT = """4000 tap space
12200 down right
14200 up right
14500 down up
15700 up up
16000 down left
20500 up left
32000 tap esc
33500 tap y
36000 tap space
39000 tap q
40500 tap y
"""


class PlayTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        folder = harness.RunFolder(copy_episodes=True)
        cls.folder = folder
        shots = sorted({ms + d for ms in (START_SHOT, WALK_SHOT, LOOK_SHOT, STILL_SHOT, RESTART_SHOT) for d in BURST})
        env = harness.headless_env(folder, VELTO_SCRIPT=folder.write("script.txt", SCRIPT),
                                   VELTO_SHOT_MS=",".join(str(ms) for ms in shots),
                                   VELTO_SHOT_PATH=folder.path("shot"), VELTO_LEVEL="0")
        cls.result = harness.run(folder, [os.path.join(harness.BUILD, "velto3"), folder.home], env, timeout=120)
        cls.log = folder.read_log()

        def entry(name):
            return group_entry(folder.data, 3, name)

        cls.episode = map_cells.Episode(entry)
        cls.level = map_cells.Level(entry(MAP_0))
        cls.backdrop = cls.episode.backdrop_copy(BACKDROP_NAMES[cls.level.backdrop], False, False)
        cls.cache = {}
        cls.shots = {}
        for ms in shots:
            path = folder.path("shot-%dms.png" % ms)
            if os.path.exists(path):
                cls.shots[ms] = png_check.read_png(path)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def pixel_of(self, ms):
        self.assertIn(ms, self.shots, self.log)
        width, _, rgb, _ = self.shots[ms]
        scale = width // 320

        def pixel(x, y):
            i = 3 * ((y * scale) * width + x * scale)
            return bytes(rgb[i:i + 3])

        return pixel

    def window_cell(self, sx, sy, s, r):
        """Colour indexes (64, row by row) of play-window cell (s, r) for the
        view (sx, sy), as map_cells' play window draws it (map 0 scrolls no
        backdrop copy)."""
        value = self.level.cell(sx + s - 1, sy + r - 1)
        tile = (r - 1) % 18 * 40 + (s - 1) % 40
        key = (value, tile)
        if key not in self.cache:
            back = map_cells.solid_cell(self.backdrop[tile * 32:tile * 32 + 32])
            if 80 <= value < map_cells.MASKED_BASE:
                cell = self.episode.solid(value)
            elif map_cells.MASKED_BASE <= value <= map_cells.MASKED_LAST:
                cell = map_cells.masked_over(self.episode.masked_tile(value), back)
            else:
                cell = back
            self.cache[key] = tuple(v for row in cell for v in row)
        return self.cache[key]

    def find_player(self, pixel):
        """(screen column, screen row of the box's top, frame number) of every
        player picture on the play window."""
        found = []
        for s in range(1, 37):
            for r in range(1, 15):
                frame = map_cells.read_player_frame(pixel, s * 8, r * 8)
                if frame is not None:
                    found.append((s, r, frame))
        return found

    def view_and_player(self, ms):
        """view_and_player_at for the first shot of ms's burst that shows
        one player and one whole view."""
        failures = []
        for d in BURST[:-1]:
            try:
                return self.view_and_player_at(ms + d)
            except AssertionError as e:
                failures.append(str(e))
        try:
            return self.view_and_player_at(ms + BURST[-1])
        except AssertionError as e:
            raise AssertionError("; ".join(failures + [str(e)])) from None

    def view_and_player_at(self, ms):
        """The one player picture of the shot and the view: the scroll
        position whose play window shows every cell outside the player's
        3 x 5 box. Returns the view, the map cell of the player's feet and
        the frame number."""
        self.assertFalse(self.level.h_scroll or self.level.v_scroll)
        pixel = self.pixel_of(ms)
        players = self.find_player(pixel)
        self.assertEqual(len(players), 1, "one player in the shot at %d ms: %r" % (ms, players))
        s, r, frame = players[0]
        box = {(s + c, r + k) for c in range(3) for k in range(5)}
        shown = {}
        for row in range(18, 0, -1):  # the floor rows first: they tell views apart soonest
            for col in range(1, 39):
                if (col, row) not in box:
                    shown[(col, row)] = tuple(RGB_TO_INDEX.get(pixel(col * 8 + x, row * 8 + y), -1)
                                              for y in range(8) for x in range(8))
        views = [(sx, sy) for sy in range(0, self.level.rows - 17) for sx in range(0, VIEW_X_LIMIT)
                 if all(self.window_cell(sx, sy, *key) == cell for key, cell in shown.items())]
        self.assertEqual(len(views), 1, "one view matches the shot at %d ms: %r" % (ms, views[:5]))
        sx, sy = views[0]
        return (sx, sy), (sx + s - 1, sy + r - 1 + 4), frame

    def test_the_program_ends_through_the_quit_questions(self):
        harness.check_sanitizers(self.result.err, self.log)
        self.assertEqual(self.result.rc, 0, self.log)

    def test_the_player_starts_at_its_start(self):
        (start,) = self.level.objects_of(0)
        view, feet, frame = self.view_and_player(START_SHOT)
        self.assertEqual(view, self.level.start_view())
        self.assertEqual(feet, start)
        self.assertIn(frame - EAST_BASE, (STAND, BLINK), "standing, facing east")

    def test_the_view_follows_the_player_east(self):
        (start,) = self.level.objects_of(0)
        view, feet, frame = self.view_and_player(WALK_SHOT)
        self.assertGreater(feet[0], start[0] + 12, "walked east")
        self.assertGreater(view[0], 0, "the view scrolled east")
        self.assertIn(feet[0] - view[0], range(10, 28), "the player stays inside the view")
        self.assertIn(frame - EAST_BASE, list(WALK_FRAMES) + [STAND], "an east-facing walk frame")

    def test_held_north_shows_the_look_up_frame(self):
        walk_view, _, _ = self.view_and_player(WALK_SHOT)
        view, feet, frame = self.view_and_player(LOOK_SHOT)
        self.assertEqual(frame, EAST_BASE + LOOK_UP)
        _, still_feet, _ = self.view_and_player(STILL_SHOT)
        self.assertEqual(feet, still_feet, "looking up, the player stands where it stopped")
        self.assertLess(view[1], walk_view[1], "the view rises while the player looks up")

    def test_the_fall_out_of_the_shaft_restarts_the_level(self):
        (start,) = self.level.objects_of(0)
        view, feet, frame = self.view_and_player(RESTART_SHOT)
        self.assertEqual(feet, start, "back at the start")
        self.assertEqual(view, self.level.start_view())
        self.assertIn(frame - EAST_BASE, (STAND, BLINK), "standing, facing east again, as a level starts")


if __name__ == "__main__":
    unittest.main()

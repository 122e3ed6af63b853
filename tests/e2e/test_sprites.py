"""The sprite finder on a known view: a game started headless on map 1 (the
pickup walk) shows at its start view the floor pickups and the floating
stars in front of the standing player; the finder (sprites.py) finds each of
them at the screen tile its map object gives, unflipped, or flipped for
the prizes whose first data word is not 0 (they are drawn upside down), and
finds no sprite where none is drawn."""
import os
import unittest

import harness
import map_cells
import png_check
import sprites
from text_cells import group_entry

SCRIPT = "4000 tap space\n" + harness.quit_lines(13500)
# Each pickup is looked for in every shot and must show in one: a sparkle
# drawn over a prize now and then hides it in a shot.
SHOTS = (10000, 10500, 11000, 11500, 12000, 12500)
# Map 1's floor pickups in the start view by type, and their sprite numbers.
SPRITE_OF = {264: 1, 1: 1}
FLIPPED_TYPES = {194, 196, 198, 200}


class SpriteFinderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        folder = harness.RunFolder(copy_episodes=True)
        cls.folder = folder
        env = harness.headless_env(folder, VELTO_SCRIPT=folder.write("script.txt", SCRIPT),
                                   VELTO_SHOT_MS=",".join(str(ms) for ms in SHOTS),
                                   VELTO_SHOT_PATH=folder.path("shot"), VELTO_LEVEL="1")
        cls.result = harness.run(folder, [os.path.join(harness.BUILD, "velto3"), folder.home], env, timeout=120)
        cls.log = folder.read_log()
        cls.finder = sprites.SpriteFinder(lambda name: group_entry(folder.data, 3, name))
        cls.level = map_cells.Level(group_entry(folder.data, 3, "C2.MNI"))
        cls.shots = {}
        for ms in SHOTS:
            path = folder.path("shot-%dms.png" % ms)
            if os.path.exists(path):
                width, _, rgb, _ = png_check.read_png(path)
                cls.shots[ms] = sprites.screen_of(rgb, width)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def in_view(self):
        """[(sprite, screen column, screen row, flipped)] of the actors wholly in the start view."""
        sx, sy = self.level.start_view()
        out = []
        for code, x, y in self.level.objects:
            if code < 31:
                continue
            column, row = x - sx + 1, y - sy + 1
            if 1 <= column <= 37 and 2 <= row <= 18:
                out.append((SPRITE_OF.get(code - 31, code - 31), column, row, code - 31 in FLIPPED_TYPES))
        return out

    def test_finds_every_pickup_of_the_start_view_where_its_object_stands(self):
        harness.check_sanitizers(self.result.err, self.log)
        self.assertEqual(self.result.rc, 0, self.log)
        expected = self.in_view()
        self.assertGreater(len(expected), 20)
        self.assertEqual(sum(e[3] for e in expected), 4)
        seen = set()
        for ms, pixel in sorted(self.shots.items()):
            for sprite, column, row, flipped in expected:
                places = [(f.column, f.row, f.flipped) for found in self.finder.find_frames(pixel, sprite).values()
                          for f in found]
                if (column, row, flipped) in places:
                    seen.add((sprite, column, row))
                # Found only where an actor of the sprite stands, never mirrored.
                for place in places:
                    self.assertIn(place, [(c, r, f) for s, c, r, f in expected if s == sprite], (ms, sprite))
        self.assertEqual(sorted(set((s, c, r) for s, c, r, _ in expected) - seen), [])
        pixel = self.shots[SHOTS[-1]]
        # Nothing is found where nothing is drawn: the bomb (57) and the
        # exit line (150) are not in this view.
        for sprite in (57, 150):
            self.assertEqual(self.finder.find_frames(pixel, sprite), {}, sprite)
        # A frame is found at its own place only: the 400-point prize (94) once.
        self.assertEqual(sum(len(v) for v in self.finder.find_frames(pixel, 94).values()), 1)


if __name__ == "__main__":
    unittest.main()

"""Map 0 played to its exit headless on the generated episode, driven by a
key script: walking east the player takes the 400-point prize, then the
bomb (100 points, one bomb), stops short of the exit line and drops the
bomb with the bomb key of the default configuration (Alt); the bomb goes
off beside the player; walking on past the exit line starts map 1 with the
score kept. The status bar's readouts are read back against cells built
from the episode's status tiles and font (each digit a masked glyph drawn
over what the cell showed before, as the readouts draw them), the
explosion against the episode's explosion sprite, and map 1 by the index
digits in its cells (map_cells.py)."""
import os
import unittest

import harness
import map_cells
import png_check
from test_startup import group_entry

MAP_1 = "C2.MNI"
SPRITE_BOMB, SPRITE_EXPLOSION = 24, 26
GLYPH_DIGIT_0, GLYPH_BLANK = 26, 97
# Readouts: the last digit's cell and the cells checked west of it (the
# score's reach the whole row's start; the others up to their labels).
SCORE_AT, STARS_AT, BOMBS_AT = (9, 22, 9), (35, 22, 3), (24, 23, 3)
PRIZE, BOMB_PICKUP = 400, 100

# Right is held from 9 s (the level runs from about 7 s) until the player
# stands between the bomb (touched from column 130) and the exit line (won
# at column 137); the prize is touched from column 124, the bomb about six
# frames later. A bomb goes off 25 frames (about 2.3 s) after the press and
# its explosion shows for 8 frames (a frame takes longer on a loaded
# machine), so a series of shots 220 ms apart spans it. Right again walks
# past the exit line, and is let go before map 1's frames run; map 1 has
# shown by 29 s.
PRIZE_SHOTS = (19250, 19450)
STOP_SHOT = 20100
BOMB_SHOT = 21000
EXPLOSION_SHOTS = tuple(range(22200, 24500, 220))
MAP_1_SHOT = 29000
SCRIPT = """4000 tap space
9000 down right
19900 up right
20200 down alt
20400 up alt
25000 down right
25800 up right
29500 down esc
"""
RGB_TO_INDEX = {map_cells.standard_rgb(i): i for i in range(16)}


class ExitsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        folder = harness.RunFolder(copy_episodes=True)
        cls.folder = folder
        shots = PRIZE_SHOTS + (STOP_SHOT, BOMB_SHOT) + EXPLOSION_SHOTS + (MAP_1_SHOT,)
        env = harness.headless_env(folder, VELTO_SCRIPT=folder.write("script.txt", SCRIPT),
                                   VELTO_SHOT_MS=",".join(str(ms) for ms in shots),
                                   VELTO_SHOT_PATH=folder.path("shot"), VELTO_LEVEL="0")
        cls.result = harness.run(folder, [os.path.join(harness.BUILD, "velto3"), folder.home], env, timeout=120)
        cls.log = folder.read_log()

        def entry(name):
            return group_entry(folder.data, 3, name)

        cls.episode = map_cells.Episode(entry)
        cls.status = cls.episode.status_cells()
        cls.font = entry("FONTS.MNI")
        cls.map_1 = map_cells.Level(entry(MAP_1))
        cls.explosion, cls.explosion_h, cls.explosion_w = map_cells.sprite_frame(
            entry("ACTRINFO.MNI"), entry("ACTORS.MNI"), SPRITE_EXPLOSION, 0, map_cells.ACTOR_BLOCK)
        cls.bomb = map_cells.sprite_frame(entry("ACTRINFO.MNI"), entry("ACTORS.MNI"), SPRITE_BOMB, 0,
                                          map_cells.ACTOR_BLOCK)[0]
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

    def glyph_over(self, glyph, under):
        """A font glyph drawn over a cell (the file stores its masks inverted)."""
        tile = bytes(b ^ 0xFF if i % 5 == 0 else b for i, b in enumerate(self.font[glyph * 40:glyph * 40 + 40]))
        return map_cells.masked_over(tile, under)

    def readout(self, at, values, blank=False):
        """The cells of one readout after the values were drawn in turn over
        the status bar (the readouts erase nothing; the bomb readout first
        blanks its last cell)."""
        last, row, span = at
        at = (last, row)
        cells = {(s, row): self.status[(s, row)] for s in range(last - span + 1, last + 1)}
        for value in values:
            if blank:
                cells[at] = self.glyph_over(GLYPH_BLANK, cells[at])
            digits = str(value)
            for i, d in enumerate(digits):
                key = (last - len(digits) + 1 + i, row)
                cells[key] = self.glyph_over(GLYPH_DIGIT_0 + int(d), cells[key])
        return cells

    def shows(self, pixel, cells):
        return all(pixel(s * 8 + x, r * 8 + y) == map_cells.standard_rgb(cell[y][x])
                   for (s, r), cell in cells.items() for y in range(8) for x in range(8))

    def readouts(self, ms, score_history, bombs_history):
        pixel = self.pixel_of(ms)
        return (self.shows(pixel, self.readout(SCORE_AT, score_history)),
                self.shows(pixel, self.readout(BOMBS_AT, bombs_history, blank=True)))

    def sprite_at(self, pixel, sprite):
        """Screen cells (column, row of the top) where every opaque pixel of
        the sprite's picture shows."""
        return [(s, r) for s in range(1, 40 - self.explosion_w) for r in range(1, 20 - self.explosion_h)
                if all(pixel(s * 8 + dx, r * 8 + dy) == map_cells.standard_rgb(v) for (dx, dy), v in sprite.items())]

    def player_at(self, pixel):
        return [(s, r) for s in range(1, 37) for r in range(1, 15)
                if map_cells.read_player_frame(pixel, s * 8, r * 8) is not None]

    def test_the_program_ends_on_esc(self):
        harness.check_sanitizers(self.result.err, self.log)
        self.assertEqual(self.result.rc, 0, self.log)

    def test_the_prize_then_the_bomb_raise_the_score(self):
        # The level starts with score 0 and no bombs; the prize draws 400 over
        # it, the bomb 500 over that (the readouts erase nothing).
        at_prize = [self.readouts(ms, [0, PRIZE], [0]) for ms in PRIZE_SHOTS]
        self.assertIn((True, True), at_prize, "400 points and no bomb after the prize")
        for ms, shown in zip(PRIZE_SHOTS, at_prize):
            if shown != (True, True):  # the shot came before the prize or after the bomb
                self.assertTrue(self.readouts(ms, [0], [0]) == (True, True) or
                                self.readouts(ms, [0, PRIZE, PRIZE + BOMB_PICKUP], [0, 1]) == (True, True), ms)
        self.assertEqual(self.readouts(STOP_SHOT, [0, PRIZE, PRIZE + BOMB_PICKUP], [0, 1]), (True, True),
                         "500 points and one bomb after the bomb")

    def test_the_dropped_bomb_goes_off_beside_the_player(self):
        history = [0, PRIZE, PRIZE + BOMB_PICKUP]
        stop = self.pixel_of(STOP_SHOT)
        players = self.player_at(stop)
        self.assertEqual(len(players), 1, players)
        (ps, pr), = players
        self.assertEqual(self.sprite_at(stop, self.bomb), [], "no bomb lies in view before the press")
        seen_bomb, seen = [], []
        for ms in (BOMB_SHOT,) + EXPLOSION_SHOTS:
            pixel = self.pixel_of(ms)
            self.assertEqual(self.readouts(ms, history, [0, 1, 0]), (True, True), "500 points, no bomb: %d ms" % ms)
            if self.sprite_at(pixel, self.bomb) == [(ps + 3, pr + 3)]:
                seen_bomb.append(ms)  # dropped east of the player, on the floor
            explosions = self.sprite_at(pixel, self.explosion)
            if explosions:
                # Two columns west of the bomb, its bottom row two rows lower.
                self.assertEqual(explosions, [(ps + 1, pr + 5)], ms)
                seen.append(ms)
        self.assertTrue(seen, "an explosion in one of the shots")
        self.assertTrue(seen_bomb and seen_bomb[-1] < seen[0], (seen_bomb, seen))
        # It shows for 8 frames (about 0.75 s), not for good.
        self.assertLessEqual(seen[-1] - seen[0], 1320, seen)

    def test_past_the_exit_map_1_starts_with_the_score_kept(self):
        pixel = self.pixel_of(MAP_1_SHOT)
        sx, sy = self.map_1.start_view()
        (x, y), = self.map_1.objects_of(0)
        digit = self.episode.solid(map_cells.DIGIT_TILE_VALUE)

        def lit(cx, cy):
            return all(pixel((cx - sx + 1) * 8 + dx, (cy - sy + 1) * 8 + dy) == map_cells.standard_rgb(digit[dy][dx])
                       for dy in range(8) for dx in range(8))

        top = max(1, y - map_cells.DIGIT_ROWS_ABOVE_START)
        self.assertEqual(map_cells.read_digits(lit, x + 1, top, 1), 1, "map 1's index in view")
        # The bar is drawn afresh: 500 points, no bombs, no stars.
        self.assertTrue(self.shows(pixel, self.readout(SCORE_AT, [PRIZE + BOMB_PICKUP])), "the score is kept")
        self.assertTrue(self.shows(pixel, self.readout(BOMBS_AT, [0], blank=True)))
        self.assertTrue(self.shows(pixel, self.readout(STARS_AT, [0])))


if __name__ == "__main__":
    unittest.main()

"""Map 0 played to its exit headless on the generated episode, driven by a
key script whose every stage ends where the map stops the player, whatever
the frame rate: walking east the player takes the 400-point prize and stops
against the first one-row step; a jump east clears it, takes the bomb (100
points, one bomb) and the walk stops against the second step; the bomb key
of the default configuration (Alt) drops the bomb east of the player, onto
the step, and it goes off; a jump east over the step walks on past the exit
line, which starts map 1 with the score kept. The status bar's readouts are
read back against cells built from the episode's status tiles and font
(each digit a masked glyph drawn over what the cell showed before, as the
readouts draw them), the bomb and the explosion by the sprite finder
(sprites.py), and map 1 by the index digits in its cells (map_cells.py)."""
import os
import unittest

import harness
import map_cells
import png_check
import sprites
from text_cells import group_entry

MAP_1 = "C2.MNI"
SPRITE_BOMB, SPRITE_EXPLOSION = 24, 26
GLYPH_DIGIT_0, GLYPH_BLANK = 26, 97
# Readouts: the last digit's cell and the cells checked west of it (the
# score's reach the whole row's start; the others up to their labels).
SCORE_AT, STARS_AT, BOMBS_AT = (9, 22, 9), (35, 22, 3), (24, 23, 3)
PRIZE, BOMB_PICKUP = 400, 100

# The level runs from about 7 s. Each stage holds its keys far longer than
# the walk takes on a quiet machine (about 11 s to the first step), so a slow
# run stands at the same place when the stage's shots are taken: right from
# 9 s to the first step (the prize touched from column 124, the step at 129
# stops the box at 126); jump + right over it to the second step (the bomb
# touched from column 130, the step at 135 stops the box at 132); the bomb
# press, then a series of shots 200 ms apart over the fuse (25 frames) and
# the explosion's 8 frames; jump + right again past the exit line (won at
# column 137) onto map 1.
FIRST_STOP_SHOTS = (37000, 37300)
SECOND_STOP_SHOTS = (47000, 47300)
BOMB_PRESS = 47800
# The host takes at most 16 shots: one of the bomb lying on the step, then
# ten 700 ms apart from 1.7 s to 8 s after the press, closer together than
# the explosion's 8 frames last (about 0.75 s, longer on a slow run), over a
# span that holds the 25-frame fuse even when frames take three times as
# long as on a quiet machine.
BOMB_SHOTS = (BOMB_PRESS + 500,)
EXPLOSION_SHOTS = BOMB_SHOTS + tuple(range(BOMB_PRESS + 1700, BOMB_PRESS + 8700, 700))
MAP_1_SHOT = 72000
# The explosion hurts the player, the game's first hurt, so the pounce
# reminder follows: its two boxes wait for a key each. Tab (nothing in a
# game) taps every half second close them, whenever they come.
CLOSE_REMINDER = "".join("%d tap tab\n" % ms for ms in range(BOMB_PRESS + 2200, BOMB_PRESS + 8700, 500))
SCRIPT = """4000 tap space
9000 down right
37600 down space
38200 up space
46600 up right
47700 down alt
48400 up alt
""" + CLOSE_REMINDER + """56500 down right
56600 down space
57200 up space
57200 up right
""" + harness.quit_lines(73000)
RGB_TO_INDEX = {map_cells.standard_rgb(i): i for i in range(16)}


class ExitsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        folder = harness.RunFolder(copy_episodes=True)
        cls.folder = folder
        shots = FIRST_STOP_SHOTS + SECOND_STOP_SHOTS + EXPLOSION_SHOTS + (MAP_1_SHOT,)
        env = harness.headless_env(folder, VELTO_SCRIPT=folder.write("script.txt", SCRIPT),
                                   VELTO_SHOT_MS=",".join(str(ms) for ms in shots),
                                   VELTO_SHOT_PATH=folder.path("shot"), VELTO_LEVEL="0")
        cls.result = harness.run(folder, [os.path.join(harness.BUILD, "velto3"), folder.home], env, timeout=200)
        cls.log = folder.read_log()

        def entry(name):
            return group_entry(folder.data, 3, name)

        cls.episode = map_cells.Episode(entry)
        cls.status = cls.episode.status_cells()
        cls.font = entry("FONTS.MNI")
        cls.map_1 = map_cells.Level(entry(MAP_1))
        cls.finder = sprites.SpriteFinder(entry)
        cls.shots = {}
        for ms in shots:
            path = folder.path("shot-%dms.png" % ms)
            if os.path.exists(path):
                cls.shots[ms] = png_check.read_png(path)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def pixel_of(self, ms):
        self.assertIn(ms, set(self.shots), self.log[-3000:])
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
        the status bar (the readouts erase nothing themselves; the bomb
        readout first blanks its last cell)."""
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
        """[(screen column, row of the bottom tile)] where a frame of the sprite shows."""
        return sorted({(f.column, f.row) for found in self.finder.find_frames(pixel, sprite).values() for f in found})

    def player_at(self, pixel):
        return [(s, r) for s in range(1, 37) for r in range(1, 15)
                if map_cells.read_player_frame(pixel, s * 8, r * 8) is not None]

    def test_the_program_ends_on_esc(self):
        harness.check_sanitizers(self.result.err, self.log)
        self.assertEqual(self.result.rc, 0, self.log)

    def test_the_prize_then_the_bomb_raise_the_score(self):
        # The level starts with score 0 and no bombs; the prize draws 400 over
        # it, the bomb 500 over that (the font's digits are opaque, so the
        # earlier values would not show through).
        for ms in FIRST_STOP_SHOTS:
            self.assertEqual(self.readouts(ms, [0, PRIZE], [0]), (True, True), "400 points, no bomb: %d ms" % ms)
            self.assertNotEqual(self.readouts(ms, [0, PRIZE, PRIZE + BOMB_PICKUP], [0, 1]), (True, True), ms)
        for ms in SECOND_STOP_SHOTS:
            self.assertEqual(self.readouts(ms, [0, PRIZE, PRIZE + BOMB_PICKUP], [0, 1]), (True, True),
                             "500 points and one bomb after the bomb: %d ms" % ms)

    def test_the_player_stands_against_each_step(self):
        # At each stop the player stands still: one player at the same
        # screen place in both shots of the stage.
        first = [self.player_at(self.pixel_of(ms)) for ms in FIRST_STOP_SHOTS]
        second = [self.player_at(self.pixel_of(ms)) for ms in SECOND_STOP_SHOTS]
        self.assertEqual(len(first[0]), 1, first)
        self.assertEqual(first[0], first[1])
        self.assertEqual(len(second[0]), 1, second)
        self.assertEqual(second[0], second[1])

    def test_the_dropped_bomb_goes_off_beside_the_player(self):
        history = [0, PRIZE, PRIZE + BOMB_PICKUP]
        stop = self.pixel_of(SECOND_STOP_SHOTS[-1])
        players = self.player_at(stop)
        self.assertEqual(len(players), 1, players)
        (ps, pr), = players
        self.assertEqual(self.sprite_at(stop, SPRITE_BOMB), [], "no bomb lies in view before the press")
        seen_bomb, seen = [], []
        for ms in EXPLOSION_SHOTS:
            pixel = self.pixel_of(ms)
            self.assertEqual(self.readouts(ms, history, [0, 1, 0]), (True, True), "500 points, no bomb: %d ms" % ms)
            bombs = self.sprite_at(pixel, SPRITE_BOMB)
            if bombs:
                # Dropped east of the player, on the step (a row over the floor).
                self.assertEqual(bombs, [(ps + 3, pr + 3)], ms)
                seen_bomb.append(ms)
            explosions = self.sprite_at(pixel, SPRITE_EXPLOSION)
            if explosions:
                self.assertEqual(explosions, [(ps + 1, pr + 5)], ms)
                seen.append(ms)
        self.assertTrue(seen, "an explosion in one of the shots")
        self.assertTrue(seen_bomb and seen_bomb[-1] < seen[0], (seen_bomb, seen))
        # It shows for 8 frames, not for good.
        self.assertLess(seen[-1], EXPLOSION_SHOTS[-1], seen)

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

"""The in-game keys end to end, headless on the generated episode, in one
run of a game started on map 2: F1 opens the help menu (its rows read back
as text cells); G, K, 3 and Z make Z the left key and Esc leaves, so held Z
then walks the player west until the room's crate stops it; P shows
the pause box and a key closes it; the developer switch, Tab + W, 7 and
Enter warp to level 7, map 12, whose index digits then stand in view; the
game ends through the quit question and the high scores, and the orderly
exit writes the new left key (Z, 0x2C) as byte 2 of the configuration file.
Where the player stands is read from the frame number on its picture,
measured from map 2's index digit in the same shot, so a scrolled view
changes nothing."""
import os
import unittest

import harness
import map_cells
import png_check
from text_cells import Font, group_entry

MAP_2, MAP_12 = "bonus5.mni", "C7.mni"
HELP_MENU = ((16, 3, "HELP MENU"), (10, 5, " S)ave your game"), (10, 6, " R)estore a game"), (10, 7, " H)elp"),
             (10, 8, " G)ame redefine"), (10, 9, " V)iew High Scores"), (10, 10, " Q)uit Game"),
             (11, 12, "Press ESC to quit."))
MODIFYING_LEFT = ((12, 12, "Modifying LEFT."),)
PAUSED = ((14, 3, "Game Paused."), (13, 4, "Press ANY key."))
SCANCODE_Z = 0x2C
CRATE_COLUMN = 26  # a blocking crate on map 2's floor, west of the start

# The game on map 2 runs from about 10 s on a quiet machine; every step
# leaves a second or more for the box before it to open.
HELP_SHOTS = (14500, 15500)
MODIFYING_SHOTS = (20000,)
BEFORE_WALK, AFTER_WALK = 23500, 27500
PAUSED_SHOTS = (29500, 30200)
CLOSED_SHOT = 32500
MAP_12_SHOTS = (42000, 43000, 44000)
SCRIPT = """13000 tap f1
16000 tap g
17500 tap k
19000 tap 3
20500 tap z
22000 tap esc
24000 down z
26500 up z
28000 tap p
31000 tap space
34000 down ctrl
34000 down backspace
34100 down d
34400 up d
34400 up backspace
34400 up ctrl
36000 down tab
36100 down w
36600 up w
36600 up tab
37500 tap 7
38500 tap enter
""" + harness.quit_lines(45500)
SHOTS = HELP_SHOTS + MODIFYING_SHOTS + (BEFORE_WALK, AFTER_WALK) + PAUSED_SHOTS + (CLOSED_SHOT,) + MAP_12_SHOTS


class InGameKeysTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        folder = harness.RunFolder(copy_episodes=True)
        cls.folder = folder
        env = harness.headless_env(folder, VELTO_SCRIPT=folder.write("script.txt", SCRIPT),
                                   VELTO_SHOT_MS=",".join(str(ms) for ms in SHOTS),
                                   VELTO_SHOT_PATH=folder.path("shot"), VELTO_LEVEL="2")
        cls.result = harness.run(folder, [os.path.join(harness.BUILD, "velto3"), folder.home], env, timeout=200)
        cls.log = folder.read_log()

        def entry(name):
            return group_entry(folder.data, 3, name)

        cls.font = Font(folder.data, 3)
        cls.episode = map_cells.Episode(entry)
        cls.digit_cell = cls.episode.solid(map_cells.DIGIT_TILE_VALUE)
        cls.map_2 = map_cells.Level(entry(MAP_2))
        cls.map_12 = map_cells.Level(entry(MAP_12))
        cls.config = None
        path = os.path.join(folder.home, "VELTO3.CFG")
        if os.path.exists(path):
            with open(path, "rb") as f:
                cls.config = f.read()

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def shot(self, ms):
        return self.folder.path("shot-%dms.png" % ms)

    def pixel_of(self, ms):
        path = self.shot(ms)
        self.assertTrue(os.path.exists(path), self.log[-3000:])
        width, _, rgb, _ = png_check.read_png(path)
        scale = width // 320

        def pixel(x, y):
            i = 3 * ((y * scale) * width + x * scale)
            return bytes(rgb[i:i + 3])

        return pixel

    def shows(self, ms, lines):
        return self.font.shows(self.shot(ms), lines)

    def digits_at(self, pixel, value, count):
        """The screen cell (column, row) where the map's index digits start, or None."""
        ink = map_cells.standard_rgb
        lit = {}
        for r in range(1, map_cells.PLAY_ROWS + 1):
            for s in range(1, map_cells.PLAY_COLUMNS + 1):
                lit[(s, r)] = all(pixel(s * 8 + dx, r * 8 + dy) == ink(self.digit_cell[dy][dx])
                                  for dy in range(8) for dx in range(8))
        for top in range(1, map_cells.PLAY_ROWS - 3):
            for left in range(1, map_cells.PLAY_COLUMNS - 4 * count + 2):
                if map_cells.read_digits(lambda x, y: lit.get((x, y), False), left, top, count) == value:
                    return left, top
        return None

    def player_at(self, pixel):
        """The screen cells where a player frame's number shows."""
        return [(s, r) for s in range(1, 37) for r in range(1, 15)
                if map_cells.read_player_frame(pixel, s * 8, r * 8) is not None]

    def player_from_digits(self, ms):
        """The player's column counted from map 2's index digit, in one shot."""
        pixel = self.pixel_of(ms)
        digits = self.digits_at(pixel, 2, 1)
        self.assertIsNotNone(digits, "map 2's digit in view at %d ms" % ms)
        players = self.player_at(pixel)
        self.assertEqual(len(players), 1, (ms, players))
        return players[0][0] - digits[0]

    def test_the_program_ends_through_its_orderly_exit(self):
        harness.check_sanitizers(self.result.err, self.log)
        self.assertEqual(self.result.rc, 0, self.log[-3000:])

    def test_f1_shows_the_help_menu(self):
        self.assertTrue(any(self.shows(ms, HELP_MENU) for ms in HELP_SHOTS), self.log[-3000:])

    def test_the_redefined_left_key_walks_west_and_is_saved(self):
        self.assertTrue(self.shows(MODIFYING_SHOTS[0], MODIFYING_LEFT), "the keyboard redefinition asks for LEFT")
        before, after = self.player_from_digits(BEFORE_WALK), self.player_from_digits(AFTER_WALK)
        # The start is one column west of the digit; the crate west of it
        # stops the walk with the player's box one column east of it.
        (start_x, _), = self.map_2.objects_of(0)
        self.assertEqual(before, start_x - (start_x + 1))
        self.assertEqual(after, CRATE_COLUMN + 1 - (start_x + 1), "Z walked the player west to the crate")
        self.assertIsNotNone(self.config, "the configuration file")
        self.assertEqual(self.config[2], SCANCODE_Z, self.config[:8])

    def test_p_pauses_until_a_key(self):
        self.assertTrue(any(self.shows(ms, PAUSED) for ms in PAUSED_SHOTS), self.log[-3000:])
        self.assertFalse(self.shows(CLOSED_SHOT, PAUSED), "the key closed the box and the frames drew over it")

    def test_the_warp_to_level_7_starts_map_12(self):
        self.assertEqual(self.map_12.index_digits(), 12)
        found = [self.digits_at(self.pixel_of(ms), 12, 2) for ms in MAP_12_SHOTS]
        self.assertTrue(any(found), (found, self.log[-3000:]))


if __name__ == "__main__":
    unittest.main()

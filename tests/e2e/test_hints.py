"""The hint boxes end to end, headless on the generated episode: a new game
on map 1 (VELTO_LEVEL=1) walked east. The bomb key with no bombs at the
start opens the bomb reminder; the fountain's water at 68 (the walk's first
hurt) the pounce reminder and then its "Like this..." box; the power-up
module at 144 the health reminder; the first globe (278) its own box at
once, typed while Space is the key held; Up at the globes of hints 5 and 6
(316, 340) their boxes, with one line and with none. The boxes are read
back from screenshots as text cells.

Every box waits for a key, so the game stands still while one is open: the
script holds each box far longer than the walk to it takes on a quiet
machine and takes its shot just before closing it. A box closes on a key
released and then a new one pressed, and the key that closes it counts as
not held afterwards, so the walk goes on with Right still held:
- the module's box is closed by Enter released and Space pressed: Space is
  then the last key, held, which hurries the typing of the next box, and
  does not jump;
- the first globe's box by Space released and Up pressed; Up is pressed
  again (released and pressed) once the player has left that globe, so the
  globe of hint 5 is asked for, and again between hints 5 and 6."""
import os
import unittest

import harness
from text_cells import Font, shot_pixels

BOMB_BOX = ((8, 3, "You haven't found any"), (8, 4, "bombs to use yet!"))
HEALTH_BOX = ((10, 3, " Power Up modules"), (10, 4, " increase Velto's"), (10, 5, " health."))
GLOBE_FRAME = ((13, 3, "STARWARD HINT!"), (7, 8, " Press SPACE to hurry or"), (9, 9, "Press any key to exit."))
HINT_0 = ((7, 5, " Did you find the"), (7, 6, " hamburger in this level?"))
HINT_5 = ((7, 5, "   Out of order...!"),)
POUNCE_BOX = ((11, 3, "REMINDER:  Jump on"), (10, 4, " top of creatures to"), (11, 5, "defend yourself."))
LIKE_THIS_BOX = ((14, 3, "Like this..."), (13, 13, "Press ANY key."))

# (shot time, what it must show): each shot just before its box is closed.
SHOTS = {
    "bomb": 17000,
    "pounce": 29500,
    "like this": 33000,
    "health": 49500,
    "globe 0": 73500,
    "globe 5": 83500,
    "globe 6": 91500,
}
# Around the first globe's opening, a second apart: Space held, the hint is
# typed one tick a character, all of it by the next shot (unhurried, its
# 43 characters take about 2.8 s).
GLOBE_0_SERIES = tuple(range(58000, 66000, 1000))
SCRIPT = """4000 tap space
14500 down alt
14900 up alt
17500 tap enter
18500 down right
30000 up right
30500 tap enter
33500 tap enter
34500 down right
50000 tap enter
51000 down space
74000 up space
74500 down up
75200 up up
75300 down up
84000 up up
84500 down up
85200 up up
85300 down up
92000 up up
92500 down up
93000 up right
""" + harness.quit_lines(94000)


class HintsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        folder = harness.RunFolder(copy_episodes=True)
        cls.folder = folder
        env = harness.headless_env(folder, VELTO_SCRIPT=folder.write("script.txt", SCRIPT),
                                   VELTO_SHOT_MS=",".join(str(ms) for ms in sorted(list(SHOTS.values()) + list(GLOBE_0_SERIES))),
                                   VELTO_SHOT_PATH=folder.path("shot"), VELTO_LEVEL="1")
        cls.result = harness.run(folder, [os.path.join(harness.BUILD, "velto3"), folder.home], env, timeout=240)
        cls.log = folder.read_log()
        cls.font = Font(folder.data, 3)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def shot(self, name):
        ms = name if isinstance(name, int) else SHOTS[name]
        return self.folder.path("shot-%dms.png" % ms)

    def shows(self, name, lines):
        return self.font.shows(self.shot(name), lines)

    def blank_rows(self, name, rows):
        """True when columns 7-32 of each row show the same pixels as row 4,
        the globe box's empty row under its title."""
        pixel = shot_pixels(self.shot(name))
        return all(pixel(x, row * 8 + r) == pixel(x, 4 * 8 + r)
                   for row in rows for x in range(7 * 8, 33 * 8) for r in range(8))

    def test_run_ends_cleanly(self):
        harness.check_sanitizers(self.result.err, self.log)
        self.assertEqual(self.result.rc, 0, self.log)

    def test_bomb_key_without_bombs_shows_the_bomb_reminder(self):
        self.assertTrue(self.shows("bomb", BOMB_BOX), self.log)

    def test_power_up_module_shows_the_health_reminder(self):
        self.assertTrue(self.shows("health", HEALTH_BOX), self.log)

    def test_first_globe_shows_its_own_hint_at_once(self):
        self.assertTrue(self.shows("globe 0", GLOBE_FRAME + HINT_0), self.log)
        self.assertFalse(self.blank_rows("globe 0", (5,)))
        opened = [ms for ms in GLOBE_0_SERIES if self.shows(ms, GLOBE_FRAME[:1])]
        self.assertTrue(opened and opened[0] != GLOBE_0_SERIES[0], "the box opens inside the series: %s" % opened)
        self.assertTrue(self.shows(opened[0] + 1000, GLOBE_FRAME + HINT_0), "typed at once with Space held")

    def test_up_at_globes_5_and_6_shows_one_line_then_none(self):
        self.assertTrue(self.shows("globe 5", GLOBE_FRAME + HINT_5), self.log)
        self.assertTrue(self.blank_rows("globe 5", (6,)), "hint 5 has a second line")
        self.assertFalse(self.blank_rows("globe 5", (5,)))
        self.assertTrue(self.shows("globe 6", GLOBE_FRAME), self.log)
        self.assertTrue(self.blank_rows("globe 6", (5, 6)), "hint 6 has text")

    def test_fountain_water_brings_the_pounce_reminder_and_its_demonstration(self):
        self.assertTrue(self.shows("pounce", POUNCE_BOX), self.log)
        self.assertTrue(self.shows("like this", LIKE_THIS_BOX), self.log)
        self.assertFalse(self.shows("like this", POUNCE_BOX[:1]), self.log)


if __name__ == "__main__":
    unittest.main()

"""The game redefine menu end to end, headless on the generated episode,
opened with G from the title's main menu: the joystick calibration, which
finds no stick and is left with a key; the sound test; a new left key, which
the orderly exit writes to the configuration file."""
import os
import unittest

import harness
from text_cells import Font

MAIN_MENU = ((16, 3, "MAIN MENU"),)
JOYSTICK_BOX = ((12, 4, "Joystick Config."), (6, 6, " Hold the joystick in the"), (6, 7, " UPPER LEFT and press a"))
SOUND_TEST_BOX = ((15, 3, "Test Sound"), (4, 5, "   Press Enter to hear sound."))
KEYBOARD_BOX = ((12, 4, "Keyboard Config."), (8, 8, " #3) Left key is:"))

# The title's idle cycle runs from about 9 s; Space opens the main menu.
OPEN_MENU = "9000 tap space\n10500 tap g\n"
QUIT_FROM_MENU = "%d tap q\n%d tap y\n"


def shot_series(start, end, step=500):
    """Shot times; a run takes at most 16."""
    return list(range(start, end, step))


class RedefineTest(unittest.TestCase):
    def setUp(self):
        self.folder = harness.RunFolder(copy_episodes=True)
        self.addCleanup(self.folder.cleanup)
        self.save = self.folder.path("save")
        os.makedirs(self.save, exist_ok=True)
        self.font = Font(self.folder.data, 3)

    def run_velto(self, script, shots, tag):
        return harness.run_tagged(self, self.folder, self.save, script, shots, tag)

    def showing(self, tag, shots, lines):
        """The times of the shots of the series that show lines."""
        return [ms for ms in shots if self.font.shows(self.folder.path("%s-%dms.png" % (tag, ms)), lines)]

    def test_joystick_calibration_without_a_stick_is_left_with_a_key(self):
        calibrating, back = shot_series(12500, 16000), shot_series(16500, 19000)
        script = OPEN_MENU + "12000 tap j\n16000 tap x\n" + QUIT_FROM_MENU % (19500, 21000)
        log_text = self.run_velto(script, calibrating + back, "joy")
        shown = self.showing("joy", calibrating, JOYSTICK_BOX)
        self.assertTrue(shown, log_text)
        # No stick answers: the box stays until the key.
        self.assertEqual(shown[-1], calibrating[-1], log_text)
        self.assertTrue(self.showing("joy", back, MAIN_MENU), log_text)
        self.assertFalse(self.showing("joy", back[-2:], JOYSTICK_BOX), log_text)

    def test_sound_test_opens_from_the_redefine_menu(self):
        testing = shot_series(12500, 15000)
        script = OPEN_MENU + "12000 tap t\n13500 tap enter\n15000 tap esc\n" + QUIT_FROM_MENU % (18000, 19500)
        log_text = self.run_velto(script, testing, "sound")
        self.assertTrue(self.showing("sound", testing, SOUND_TEST_BOX), log_text)

    def test_new_left_key_is_saved_by_the_orderly_exit(self):
        listing = shot_series(12500, 14000)
        script = (OPEN_MENU + "12000 tap k\n14000 tap 3\n15500 tap z\n17000 tap esc\n" +
                  QUIT_FROM_MENU % (20000, 21500))
        log_text = self.run_velto(script, listing, "keys")
        self.assertTrue(self.showing("keys", listing, KEYBOARD_BOX), log_text)
        with open(os.path.join(self.save, "VELTO3.CFG"), "rb") as f:
            config = f.read()
        self.assertGreaterEqual(len(config), 8)
        self.assertEqual(config[2], 0x2C, config[:8].hex())
        self.assertEqual(config[3], 0x4D, "the other keys keep their codes")


if __name__ == "__main__":
    unittest.main()

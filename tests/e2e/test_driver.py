"""The title and menu loop end to end, headless on the generated episode:
the quit question on the title, declined and confirmed; a game saved from
the help menu into slot 3, ended through the quit question and the high
scores, and restored from the main menu in a second run."""
import os
import struct
import unittest

import harness
from text_cells import Font

QUIT_BOX = ((12, 12, "Are you sure you"), (13, 13, "want to quit?"))
SAVED_BOX = ((15, 8, "Game Saved."),)
RESTORE_BOX = ((13, 12, "Restore a game."),)


def shot_series(start, end, step=250):
    return list(range(start, end, step))


class DriverTest(unittest.TestCase):
    def setUp(self):
        self.folder = harness.RunFolder(copy_episodes=True)
        self.addCleanup(self.folder.cleanup)
        self.save = self.folder.path("save")
        os.makedirs(self.save, exist_ok=True)
        self.font = Font(self.folder.data, 3)

    def run_velto(self, script, shots, tag, **extra):
        env = harness.headless_env(self.folder, VELTO_SCRIPT=self.folder.write(tag + ".txt", script),
                                   VELTO_SHOT_MS=",".join(str(ms) for ms in shots),
                                   VELTO_SHOT_PATH=self.folder.path(tag), **extra)
        result = harness.run(self.folder, [os.path.join(harness.BUILD, "velto3"), self.save], env, timeout=150)
        log_text = self.folder.read_log()
        harness.check_sanitizers(result.err, log_text)
        self.assertEqual(result.rc, 0, log_text)
        return log_text

    def first_showing(self, tag, shots, lines):
        """The time of the first shot of the series that shows lines, or None."""
        for ms in shots:
            if self.font.shows(self.folder.path("%s-%dms.png" % (tag, ms)), lines):
                return ms
        return None

    def test_quit_question_on_the_title_declined_then_confirmed(self):
        first, second = shot_series(9400, 11400), shot_series(14400, 16400)
        log_text = self.run_velto("9000 tap q\n11500 tap n\n14000 tap q\n16500 tap y\n", first + second, "quit")
        self.assertIsNotNone(self.first_showing("quit", first, QUIT_BOX), log_text)
        self.assertIsNotNone(self.first_showing("quit", second, QUIT_BOX), log_text)
        self.assertTrue(os.path.exists(os.path.join(self.save, "VELTO3.CFG")))

    def test_saved_game_holds_its_level_and_restores(self):
        # The game on map 1 runs from about 12.5 s, after the level box.
        saved = shot_series(18500, 20400)
        script = ("14000 tap f1\n16000 tap s\n18000 tap 3\n20500 tap space\n22000 tap esc\n23500 tap y\n"
                  "25000 tap space\n27000 tap q\n28500 tap y\n")
        log_text = self.run_velto(script, saved, "save", VELTO_LEVEL="1")
        self.assertIsNotNone(self.first_showing("save", saved, SAVED_BOX), log_text)
        with open(os.path.join(self.save, "VELTO3.SV3"), "rb") as f:
            record = f.read()
        self.assertEqual(len(record), 24)
        words = struct.unpack("<12H", record)
        health, _, _, stars, level, bombs, cells = words[:7]
        self.assertEqual(level, 1)
        self.assertEqual(words[11], (level + health + bombs + cells + stars) & 0xFFFF)
        self.assertFalse(os.path.exists(os.path.join(self.save, "VELTO3.SVT")), os.listdir(self.save))

        restore = shot_series(12300, 14000)
        script = ("9000 tap r\n10500 tap r\n14500 tap 3\n20000 tap esc\n21500 tap y\n24000 tap space\n"
                  "26500 tap q\n28000 tap y\n")
        log_text = self.run_velto(script, restore, "restore")
        self.assertIsNotNone(self.first_showing("restore", restore, RESTORE_BOX), log_text)


if __name__ == "__main__":
    unittest.main()

"""Demo determinism end to end: a demo recorded through the developer keys
(walking east and jumping for a few seconds) and played back twice from the
main menu, each run in a fresh process with VELTO_FRAME_HASH on, so that
every page flip leaves the hash of the page it showed.

What is compared: the flips of the demo's game, from the level's first flip
to the last frame before the title comes back (each run's last flip is the
title picture, shown again when the game ends; the game's flips lie between
its last two showings). The two playbacks must agree frame for frame, and
with the recording: a played frame's commands are the recorded frame's, and
nothing else may change a frame.

The recording's process plays a game before it (the developer switch works
only in a game), and two things live for the whole process: the state of
the standard generator that the player's blink and the ice sparkle draw
from, and the counter that paces the walking picture. That game is
therefore ended inside its very first frame's input step (the switch and
Esc are held while the level loads), before the first move or sparkle; so
the recording starts from the same values as a fresh playback, and every
one of its frames must match.
"""
import os
import subprocess
import unittest

import harness

DEMO_FILE = "PREVDEMO.MNI"
EAST, JUMP = 0x02, 0x10
# The credits box closes at 4 s (Space); the level of the VELTO_LEVEL game
# loads while the switch and Esc are held, and its first frame asks to
# quit; Y ends it, Enter closes the high scores, Space opens the menu; F9
# records from about 21 s: standing still, then east with two jumps; Esc
# and Y end the recording; Q and Y on the title quit.
RECORD_SCRIPT = """4000 tap space
4500 down ctrl
4500 down backspace
4500 down d
4500 down esc
12000 up d
12000 up backspace
12000 up ctrl
12000 up esc
13000 tap y
16500 tap enter
18500 tap space
21000 tap f9
23500 down right
25000 tap space
26500 tap space
28000 up right
28000 tap esc
29500 tap y
33000 tap q
34500 tap y
"""
# The title from about 8 s; Space opens the menu, D plays the demo (a few
# seconds), the title comes back; Q and Y quit.
PLAY_SCRIPT = "9000 tap space\n11000 tap d\n25000 tap q\n26500 tap y\n"


def game_flips(lines):
    """The flips between the last two showings of the run's last page."""
    title = lines[-1]
    shown = [i for i, line in enumerate(lines) if line == title]
    assert len(shown) >= 2, "the title shows once only"
    return lines[shown[-2] + 1:shown[-1]]


class DemoDeterminismTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folders = []
        recorder = cls.folder()
        cls.record = cls.run_velto(recorder, RECORD_SCRIPT, VELTO_LEVEL="0")
        with open(os.path.join(recorder.data, DEMO_FILE), "rb") as f:
            cls.demo = f.read()
        cls.plays = []
        for _ in range(2):
            player = cls.folder()
            with open(os.path.join(player.data, DEMO_FILE), "wb") as f:
                f.write(cls.demo)
            cls.plays.append(cls.run_velto(player, PLAY_SCRIPT))

    @classmethod
    def tearDownClass(cls):
        for folder in cls.folders:
            folder.cleanup()

    @classmethod
    def folder(cls):
        """A run folder with an episode without a demo entry: the loose file plays."""
        folder = harness.RunFolder(episodes=())
        cls.folders.append(folder)
        made = subprocess.run([os.path.join(harness.BUILD, "velto-mkepisode"), "--no-demo", folder.data],
                              capture_output=True, text=True)
        assert made.returncode == 0, made.stderr
        return folder

    @classmethod
    def run_velto(cls, folder, script, **extra):
        """Runs velto3 to its end; (status, stderr, log, hash lines)."""
        hashes = folder.path("hashes.txt")
        env = harness.headless_env(folder, VELTO_SCRIPT=folder.write("script.txt", script),
                                   VELTO_FRAME_HASH=hashes, **extra)
        result = harness.run(folder, [os.path.join(harness.BUILD, "velto3"), folder.home], env, timeout=150)
        try:
            with open(hashes) as f:
                lines = f.read().splitlines()
        except OSError:
            lines = []
        return result.rc, result.err, folder.read_log(), lines

    def test_every_run_ends_cleanly_with_one_hash_line_per_flip(self):
        for rc, err, log, lines in [self.record] + self.plays:
            harness.check_sanitizers(err, log)
            self.assertEqual(rc, 0, log[-3000:])
            self.assertTrue(lines, log[-3000:])
            for line in lines:
                self.assertRegex(line, r"^[0-9a-f]{16}$")

    def test_the_recording_walks_east_and_jumps(self):
        count = int.from_bytes(self.demo[:2], "little")
        self.assertEqual(len(self.demo), 2 + count)
        commands = self.demo[2:]
        self.assertIn(EAST, commands)
        self.assertIn(EAST | JUMP, commands)
        self.assertTrue(all(c in (0, EAST, EAST | JUMP) for c in commands), commands.hex())

    def test_playbacks_agree_frame_for_frame(self):
        count = int.from_bytes(self.demo[:2], "little")
        first, second = (game_flips(lines) for _, _, _, lines in self.plays)
        # The level's first flip, then one a played frame; the frame that
        # finds the commands used up ends the demo before drawing.
        self.assertEqual(len(first), count + 1)
        self.assertGreater(len(set(first)), count // 2, "the demo's frames hardly change")
        self.assertEqual(first, second, [i for i, (a, b) in enumerate(zip(first, second)) if a != b])

    def test_the_recording_shows_what_its_playback_shows(self):
        recorded = game_flips(self.record[3])
        played = game_flips(self.plays[0][3])
        self.assertEqual(len(recorded), len(played))
        self.assertEqual(recorded, played, [i for i, (a, b) in enumerate(zip(recorded, played)) if a != b])


if __name__ == "__main__":
    unittest.main()

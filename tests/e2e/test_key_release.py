"""A key's release never reaches the game before the game has run after its
press: a press and its release that the host loop finds due together go in
two deliveries with a halt of the game between them, so a wait that polls
port 0x60 sees the press. Scripted keys and host key events alike, in real
time and in lockstep."""
import os
import unittest

import harness
from text_cells import Font
from png_check import read_png

PROBE = os.path.join(harness.BUILD, "tests", "velto-probe-keys")

# The credits box is up from about 2.5 s to 7.5 s of the lockstep clock;
# the title follows. Esc there asks to quit, Y confirms.
CREDITS_LINES = ((16, 5, "A game by"), (14, 13, "Version 1.20"))


def codes(line):
    return [int(c, 16) for c in line.split("=", 1)[1].split(",") if c]


class KeyReleaseTest(unittest.TestCase):
    def run_probe(self, script, **env):
        with harness.RunFolder(prefix="velto-keys-") as folder:
            # The probe's wait is the game's; the host runs on the real-time clock,
            # so a pass finds both events of a pair due at once.
            full = harness.headless_env(folder, VELTO_SCALE="1", VELTO_LOCKSTEP="0",
                                        VELTO_SCRIPT=folder.write("script.txt", script), **env)
            result = harness.run(folder, [PROBE], full, timeout=60)
            log = folder.read_log()
        harness.check_sanitizers(result.err, log)
        self.assertEqual(result.rc, 0, f"stderr:\n{result.err}\nlog:\n{log}")
        lines = {line.split("=", 1)[0]: line for line in log.splitlines() if line.startswith("probe ")}
        self.assertIn("probe handled", lines, log)
        self.assertNotIn("probe push failed", log)
        return codes(lines["probe handled"]), codes(lines["probe polled"]), log

    def test_a_press_and_its_release_due_in_one_pass_both_reach_a_polling_wait(self):
        # Scripted pairs of equal time (two of them one after the other, so the
        # second press waits behind the first release), a release whose press
        # never came, and a key down and up that the game pushes back to back
        # (a real key tapped while the loop was held up).
        script = "200 down a\n200 up a\n500 down s\n500 up s\n500 down d\n500 up d\n800 up e\n"
        handled, polled, log = self.run_probe(script, VELTO_PROBE_RUN_MS="1500", VELTO_PROBE_PUSH_MS="1100",
                                              VELTO_PROBE_PUSH="d44,u44")
        self.assertEqual(handled, [0x1E, 0x9E, 0x1F, 0x9F, 0x20, 0xA0, 0x92, 0x39, 0xB9], log)
        # The wait saw every press at port 0x60 (a release may be overwritten
        # by the next press before a poll, which waits for nothing).
        shown = iter(polled)
        self.assertTrue(all(code in shown for code in handled if code in polled), f"out of order: {polled}")
        for make in (0x1E, 0x1F, 0x20, 0x39):
            self.assertIn(make, polled, f"the press {make:02x} was lost: the wait saw {polled}\n{log}")

    def test_a_tap_on_the_credits_box_due_with_its_release_ends_the_box(self):
        # In lockstep the loop wakes with the press and the release of equal
        # time due together; the credits box, which polls port 0x60, ends at
        # the press instead of standing its 700 ticks.
        with harness.RunFolder(copy_episodes=True) as folder:
            save = folder.path("save")
            os.makedirs(save)
            script = "3000 down space\n3000 up space\n9000 tap esc\n11000 tap y\n"
            env = harness.headless_env(folder, VELTO_SCRIPT=folder.write("script.txt", script),
                                       VELTO_SHOT_MS="2900,4500", VELTO_SHOT_PATH=folder.path("shot"))
            result = harness.run(folder, [os.path.join(harness.BUILD, "velto3"), save], env, timeout=90)
            log = folder.read_log()
            harness.check_sanitizers(result.err, log)
            self.assertEqual(result.rc, 0, log)
            font = Font(folder.data, 3)

            def shows_credits(ms):
                path = folder.path("shot-%dms.png" % ms)
                self.assertTrue(os.path.exists(path), log)
                width, height, rgb, _ = read_png(path)
                scale = width // 320

                def pixel(x, y):
                    i = 3 * ((y * scale) * width + x * scale)
                    return bytes(rgb[i:i + 3])

                palette = {}
                return font.mismatch(pixel, CREDITS_LINES, palette) is None and len(set(palette.values())) >= 2

            self.assertTrue(shows_credits(2900), "the credits box is up before the tap")
            self.assertFalse(shows_credits(4500), "the credits box stood on: the press was lost")


if __name__ == "__main__":
    unittest.main()

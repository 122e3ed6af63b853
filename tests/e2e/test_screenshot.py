"""The EGA probe under the real host: a scheduled screenshot shows the
pattern the probe drew through the adapter, via the palette, from the page
the display start points at, enlarged twice."""
import errno
import os
import unittest

import harness
import png_check

PROBE = os.path.join(harness.BUILD, "tests", "velto-probe-ega")

# Default EGA colours by index, with index 1 reprogrammed to white.
PALETTE = {
    0: (0x00, 0x00, 0x00), 1: (0xFF, 0xFF, 0xFF), 2: (0x00, 0xAA, 0x00), 3: (0x00, 0xAA, 0xAA),
    4: (0xAA, 0x00, 0x00), 5: (0xAA, 0x00, 0xAA), 6: (0xFF, 0x55, 0x55), 7: (0xAA, 0xAA, 0xAA),
    8: (0x55, 0x55, 0x55), 9: (0x55, 0x55, 0xFF), 10: (0x55, 0xFF, 0x55), 11: (0x55, 0xFF, 0xFF),
    12: (0xFF, 0x55, 0x55), 13: (0xFF, 0x55, 0xFF), 14: (0xFF, 0xFF, 0x55), 15: (0xFF, 0xFF, 0xFF),
}


def pattern_color(x, y):
    if y < 100:
        return x // 20
    return 1 if ((x // 8) + (y // 8)) % 2 else 14


class ScreenshotTest(unittest.TestCase):
    def setUp(self):
        self.folder = harness.RunFolder()
        self.addCleanup(self.folder.cleanup)

    def run_probe(self, shot_ms, shot_path, wait_for, timeout=60):
        # The probe's game draws once and never halts: the real-time clock.
        env = harness.headless_env(self.folder, VELTO_SHOT_MS=shot_ms, VELTO_SHOT_PATH=shot_path,
                                   VELTO_LOCKSTEP="0")
        p = harness.run_until(self.folder, [PROBE], env, wait_for, timeout=timeout)
        log = self.read_log()
        harness.check_sanitizers(p.err, log)
        return log

    def shot_after_drawing(self):
        """The second screenshot reported after the probe had drawn, or None.

        The first one may have been rendered just before the probe's line was
        written, so it is passed over."""
        lines = self.read_log().splitlines()
        if "probe: drawn" not in lines:
            return None
        later = lines[lines.index("probe: drawn"):]
        shots = [l[len("screenshot: "):] for l in later if l.startswith("screenshot: ")]
        return shots[1] if len(shots) > 1 else None

    def test_scheduled_screenshot_shows_drawn_page(self):
        prefix = os.path.join(self.folder.root, "shot")
        # Shots until well past any start-up on a busy machine: the run ends as soon as two
        # have followed the drawing, however late that came.
        log = self.run_probe("200,600,1200,2500,5000,8000,12000,20000", prefix, self.shot_after_drawing)
        path = self.shot_after_drawing()
        self.assertIsNotNone(path, log)
        self.assertTrue(path.startswith(prefix + "-") and path.endswith("ms.png"), path)

        width, height, rgb, info = png_check.read_png(path)
        self.assertEqual((width, height), (640, 400))
        self.assertEqual(info["blocks"], 12)
        mismatches = 0
        for y in range(0, 200, 3):
            for x in range(0, 320, 3):
                want = PALETTE[pattern_color(x, y)]
                for dy in (0, 1):
                    i = ((2 * y + dy) * 640 + 2 * x + 1) * 3
                    if tuple(rgb[i:i + 3]) != want:
                        mismatches += 1
        self.assertEqual(mismatches, 0)

    def test_name_too_long_is_refused_with_one_line(self):
        # A prefix whose screenshot names cannot fit a path is refused at
        # start, on standard error before the log is opened.
        prefix = os.path.join(self.folder.root, "x" * 1010)
        env = harness.headless_env(self.folder, VELTO_SHOT_MS="100,200", VELTO_SHOT_PATH=prefix, VELTO_LOCKSTEP="0")
        p = harness.run_until(self.folder, [PROBE], env, lambda: "probe: drawn" in self.read_log(), timeout=20)
        log = self.read_log()
        harness.check_sanitizers(p.err, log)
        self.assertIn("probe: drawn", log)
        lines = [l for l in (p.err + log).splitlines() if "screenshot" in l or "VELTO_SHOT_PATH" in l]
        refused = "velto: the path in VELTO_SHOT_PATH is not used (%s)" % os.strerror(errno.ENAMETOOLONG)
        self.assertEqual(lines, [refused], p.err + log)
        self.assertEqual([f for f in os.listdir(self.folder.root) if f.endswith(".png")], [])

    def read_log(self):
        return self.folder.read_log()


if __name__ == "__main__":
    unittest.main()

"""The EGA probe under the real host: a scheduled screenshot shows the
pattern the probe drew through the adapter, via the palette, from the page
the display start points at, enlarged twice."""
import os
import signal
import subprocess
import tempfile
import time
import unittest

import png_check

BUILD = os.environ.get("VELTO_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
PROBE = os.path.join(BUILD, "tests", "velto-probe-ega")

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
        self.tmp = tempfile.TemporaryDirectory()
        root = self.tmp.name
        self.data = os.path.join(root, "data")
        self.home = os.path.join(root, "home")
        os.makedirs(self.data)
        os.makedirs(self.home)
        for name in ("VELTO1.STN", "VELTO1.VOL", "VELTO3.STN", "VELTO3.VOL"):
            open(os.path.join(self.data, name), "wb").close()
        self.log = os.path.join(root, "velto.log")

    def tearDown(self):
        self.tmp.cleanup()

    def run_probe(self, shot_ms, shot_path, wait_for, timeout=60):
        env = dict(os.environ)
        env.update({
            "VELTO_DATA_DIR": self.data, "HOME": self.home, "XDG_DATA_HOME": self.home,
            "VELTO_LOG": self.log, "VELTO_SHOT_MS": shot_ms, "VELTO_SHOT_PATH": shot_path,
            "SDL_VIDEO_DRIVER": "offscreen", "SDL_AUDIO_DRIVER": "dummy",
        })
        env.pop("VELTO_SCALE", None)
        proc = subprocess.Popen([PROBE], env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + timeout
            while time.monotonic() < deadline and not wait_for():
                if proc.poll() is not None:
                    break
                time.sleep(0.05)
        finally:
            if proc.poll() is None:
                proc.send_signal(signal.SIGKILL)
            proc.wait()
        with open(self.log, errors="replace") as f:
            log = f.read()
        self.assertNotIn("Sanitizer", log)  # the sanitizer builds report into the log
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
        prefix = os.path.join(self.tmp.name, "shot")
        log = self.run_probe("200,600,1200,2500,5000", prefix, self.shot_after_drawing)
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

    def test_name_too_long_is_skipped_with_one_line(self):
        prefix = os.path.join(self.tmp.name, "x" * 600)
        log = self.run_probe("100", prefix, lambda: "velto: " in self.read_log(), timeout=20)
        lines = [l for l in log.splitlines() if "screenshot" in l]
        self.assertEqual(len(lines), 1, log)
        self.assertTrue(lines[0].startswith("velto: "), log)
        self.assertEqual([f for f in os.listdir(self.tmp.name) if f.endswith(".png")], [])

    def read_log(self):
        try:
            with open(self.log, errors="replace") as f:
                return f.read()
        except OSError:
            return ""


if __name__ == "__main__":
    unittest.main()

"""A key's release never reaches the game before the game has run after its
press: a press and its release that the host loop finds due together go in
two deliveries with a halt of the game between them, so a wait that polls
port 0x60 sees the press. Scripted keys and host key events alike, in real
time and in lockstep. A press and its release of one time reach the game a
frame apart, so the screens that read the keys once a frame take them too
(one table of screen, key and what must show, in lockstep). More codes
than the ring holds lose no release: a press enters only with room for the
releases of every key held (host keys pushed at once), and scripted keys
typed across a stop of the program (SIGSTOP) all reach the game, none left
held, also with live keys typed while they drain."""
import os
import re
import signal
import subprocess
import tempfile
import time
import unittest

import harness
import map_cells
import sprites
from test_host_spine import XT_FROM_SDL
from text_cells import Font, group_entry, shot_pixels
from png_check import read_png

PROBE = os.path.join(harness.BUILD, "tests", "velto-probe-keys")

# The credits box is up from about 2.5 s to 7.5 s of the lockstep clock;
# the title follows. Esc there asks to quit, Y confirms.
CREDITS_LINES = ((16, 5, "A game by"), (14, 13, "Version 1.20"))


PAUSED = ((14, 3, "Game Paused."), (13, 4, "Press ANY key."))
HELP_MENU = ((16, 3, "HELP MENU"), (11, 12, "Press ESC to quit."))
QUIT_BOX = ((12, 12, "Are you sure you"), (13, 13, "want to quit?"))
MAIN_MENU = ((16, 3, "MAIN MENU"),)
TITLE = "TITLE3.MNI"
DEMO_SIGN, DEMO_SIGN_AT = 266, (18, 4)  # the demo's sign: sprite, screen tile of its bottom-left

# Where each screen stands in lockstep: its program's extra environment, the
# time of the key (the screen is up from well before it) and a shot before.
# Play: the game on map 2 from about 10 s; the title from about 8 s; the
# idle cycle's demo from about 37 s.
SCREENS = {
    "play": ({"VELTO_LEVEL": "2"}, 13000),
    "title": ({}, 9000),
    "demo": ({}, 40000),
}
BEFORE_MS = 500
# (screen, key, what must show after it); Space is the default jump key.
SAME_TIME_CASES = (
    ("play", "p", "pause box"),
    ("play", "f1", "help menu"),
    ("play", "esc", "quit box"),
    ("play", "space", "a jump"),
    ("title", "space", "main menu"),
    ("demo", "space", "the title"),
)
# The boxes stand 1 s after the key; a one-frame jump rises within 300 ms.
AFTER_MS = 1000
JUMP_SHOTS_MS = (100, 150, 200, 250, 300)


def player_rows(pixel):
    """The screen rows of the cells where a player frame's number shows."""
    return [r for s in range(1, 37) for r in range(1, 15) if map_cells.read_player_frame(pixel, s * 8, r * 8) is not None]


def codes(line):
    return [int(c, 16) for c in line.split("=", 1)[1].split(",") if c]


# The host loop's line for a pass long after the one before it.
STOOD = re.compile(r"the host loop stood from (\d+) ms to (\d+) ms")
STOP_ATTEMPTS = 3
# Script key names and their XT make codes.
XT_FROM_NAME = dict(zip("abcdefghijklmnopqrstuvwxyz1234567890",
                        (0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
                         0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C) + tuple(range(0x02, 0x0C))))


def tap_codes(taps):
    """The codes of (ms, key) taps in the order the script sorts them."""
    events = sorted([(ms, XT_FROM_NAME[key]) for ms, key in taps] + [(ms + 120, XT_FROM_NAME[key] | 0x80)
                                                                    for ms, key in taps], key=lambda e: e[0])
    return [code for _, code in events]


def held_at_end(handled):
    """The make codes whose last code the handler read was the make code."""
    down = {}
    for code in handled:
        down[code & 0x7F] = not code & 0x80
    return sorted(code for code, held in down.items() if held)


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

    def test_a_press_the_full_ring_drops_leaves_no_key_held(self):
        # 40 keys pressed and then released, pushed back to back: the host finds them before
        # the game takes a code. Each press the ring takes keeps a slot for its release, so
        # the later presses are dropped (one line in the log), and their keys are neither held
        # nor released; every key that went down comes up.
        keys = list(range(4, 44))
        push = ",".join(["d%d" % sc for sc in keys] + ["u%d" % sc for sc in keys])
        handled, _, log = self.run_probe("# no events: the release sweep stays off\n", VELTO_PROBE_RUN_MS="1500",
                                         VELTO_PROBE_PUSH_MS="500", VELTO_PROBE_PUSH=push)
        makes = [code for code in handled if not code & 0x80]
        xt = [XT_FROM_SDL[sc] for sc in keys]
        self.assertLess(len(makes), len(keys), f"no press was dropped: {handled}")
        self.assertGreaterEqual(len(makes), 31, handled)
        self.assertEqual(handled, xt[:len(makes)] + [code | 0x80 for code in xt[:len(makes)]], log)
        self.assertEqual(log.count("the key ring is full"), 1, log)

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



class KeysAcrossAStopTest(unittest.TestCase):
    """The key probe, stopped (SIGSTOP) across scripted taps and let go after
    them, so the host loop finds them all in one late pass; live taps may
    follow. Every code reaches the handler in script order and no key is
    left held. A run whose stop did not span the stop's keys (the loop's
    "stood" line) proves nothing and is made again."""

    def run_stopped(self, taps, last_stopped_ms, run_ms):
        """Runs the probe with the taps (ms, key), stopped from its start until the loop's
        clock is past last_stopped_ms; the codes the handler read and the log."""
        script = "".join("%d tap %s\n" % tap for tap in taps)
        first = min(ms for ms, _ in taps)
        tried = []
        for _ in range(STOP_ATTEMPTS):
            with harness.RunFolder(prefix="velto-keys-") as folder, tempfile.TemporaryFile() as err:
                env = harness.headless_env(folder, VELTO_SCALE="1", VELTO_LOCKSTEP="0", VELTO_PROBE_RUN_MS=str(run_ms),
                                           VELTO_SCRIPT=folder.write("script.txt", script))
                proc = subprocess.Popen([PROBE], env=env, cwd=folder.root, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=err)
                try:
                    self.assertTrue(harness.wait_for(lambda: "probe start" in folder.read_log() or proc.poll() is not None,
                                             30), "the probe did not start")
                    # The loop's clock starts about when the probe prints its line.
                    started = time.monotonic()
                    os.kill(proc.pid, signal.SIGSTOP)
                    self.assertTrue(harness.wait_for(lambda: harness.stopped(proc.pid), 10), "the probe did not stop")
                    time.sleep(max(0.0, started + (last_stopped_ms + 300) / 1000 - time.monotonic()))
                    os.kill(proc.pid, signal.SIGCONT)
                    proc.wait(timeout=run_ms / 1000 + 60)
                finally:
                    if proc.poll() is None:
                        os.kill(proc.pid, signal.SIGCONT)
                        proc.kill()
                    proc.wait()
                log = folder.read_log()
                err.seek(0)
                harness.check_sanitizers(err.read().decode(errors="replace"), log)
            stood = [(int(a), int(b)) for a, b in STOOD.findall(log)]
            if any(a < first and b >= last_stopped_ms for a, b in stood):
                lines = {line.split("=", 1)[0]: line for line in log.splitlines() if line.startswith("probe ")}
                self.assertIn("probe handled", lines, log)
                return codes(lines["probe handled"]), log
            tried.append(stood)
        self.fail("no stop spanned the keys: the loop stood %s (ms)" % tried)

    def check(self, taps, last_stopped_ms, run_ms):
        handled, log = self.run_stopped(taps, last_stopped_ms, run_ms)
        self.assertEqual(handled, tap_codes(taps), log[-3000:])
        self.assertEqual(held_at_end(handled), [], log[-3000:])
        self.assertNotIn("the key ring is full", log)

    def test_thirty_six_keys_tapped_inside_a_stop_all_reach_the_game(self):
        # 72 codes found in one pass: more than the ring holds.
        taps = [(1000 + 50 * i, key) for i, key in enumerate("abcdefghijklmnopqrstuvwxyz1234567890")]
        self.check(taps, 1000 + 50 * 35 + 120, 8000)

    def test_live_taps_while_the_keys_of_a_stop_drain_all_reach_the_game(self):
        # 20 taps of A inside a 5 s stop, then 28 live taps of S every 100 ms while they
        # drain: 96 codes.
        stopped = [(1000 + 250 * i, "a") for i in range(20)]
        live = [(6400 + 100 * i, "s") for i in range(28)]
        self.check(stopped + live, 1000 + 250 * 19 + 120, 11000)


class Screens:
    """What the generated episode's screens show, read from a screenshot
    (pixel(x, y) -> RGB bytes)."""

    def __init__(self):
        self.font = Font(harness.EPISODE_DIR, 3)
        self.finder = sprites.SpriteFinder(lambda name: group_entry(harness.EPISODE_DIR, 3, name))
        index = group_entry(harness.EPISODE_DIR, 3, TITLE)
        # Every fourth pixel of every fourth row of the title picture.
        self.title = [((x, y), map_cells.standard_rgb(sum(((index[p * 8000 + y * 40 + x // 8] >> (7 - x % 8)) & 1) << p
                                                              for p in range(4))))
                      for y in range(0, 200, 4) for x in range(0, 320, 4)]
        self.digit = None

    def map_index(self, pixel, value):
        """Whether the map's index digits of `value` (one digit) stand in the play window."""
        if self.digit is None:
            self.digit = map_cells.Episode(lambda name: group_entry(harness.EPISODE_DIR, 3, name)).solid(
                map_cells.DIGIT_TILE_VALUE)
        ink = map_cells.standard_rgb
        lit = {(s, r): all(pixel(s * 8 + dx, r * 8 + dy) == ink(self.digit[dy][dx]) for dy in range(8) for dx in range(8))
               for r in range(1, map_cells.PLAY_ROWS + 1) for s in range(1, map_cells.PLAY_COLUMNS + 1)}
        return any(map_cells.read_digits(lambda x, y: lit.get((x, y), False), left, top, 1) == value
                   for top in range(1, map_cells.PLAY_ROWS - 3) for left in range(1, map_cells.PLAY_COLUMNS - 2))

    def title_picture(self, pixel):
        return all(pixel(x, y) == rgb for (x, y), rgb in self.title)

    def demo(self, pixel):
        return self.finder.shows(pixel, DEMO_SIGN, 0, *DEMO_SIGN_AT)

    def text(self, pixel, lines):
        palette = {}
        return self.font.mismatch(pixel, lines, palette) is None and len(set(palette.values())) >= 2


class SameTimeKeysTest(unittest.TestCase):
    """A down and an up of one time in lockstep, on every screen: the
    press is seen."""

    @classmethod
    def setUpClass(cls):
        cls.screens = Screens()

    def run_key(self, screen, key, shots):
        """Runs velto3 in lockstep with the key's down and up at one time on
        the screen, until the last shot is taken; the shots by time."""
        extra, key_ms = SCREENS[screen]
        with harness.RunFolder(copy_episodes=True) as folder:
            times = [key_ms - BEFORE_MS] + [key_ms + dt for dt in shots]
            script = "%d down %s\n%d up %s\n" % (key_ms, key, key_ms, key)
            env = harness.headless_env(folder, VELTO_SCRIPT=folder.write("script.txt", script),
                                       VELTO_SHOT_MS=",".join(str(ms) for ms in times),
                                       VELTO_SHOT_PATH=folder.path("shot"), **extra)
            last = "shot-%dms.png" % times[-1]
            result = harness.run_until(folder, [os.path.join(harness.BUILD, "velto3"), folder.home], env,
                                       lambda: last in folder.read_log(), timeout=120)
            log = folder.read_log()
            harness.check_sanitizers(result.err, log)
            self.assertIn(last, log, "the run ended before its last shot:\n" + log[-3000:])
            return {ms: shot_pixels(folder.path("shot-%dms.png" % ms)) for ms in times}, log

    def test_a_down_and_up_of_one_time_is_taken_on_every_screen(self):
        for screen, key, what in SAME_TIME_CASES:
            with self.subTest(screen=screen, key=key):
                _, key_ms = SCREENS[screen]
                after = JUMP_SHOTS_MS if what == "a jump" else (AFTER_MS,)
                shots, log = self.run_key(screen, key, after)
                before = shots[key_ms - BEFORE_MS]
                shown = [shots[key_ms + dt] for dt in after]
                if screen == "play":
                    rows = player_rows(before)
                    self.assertEqual(len(rows), 1, "the player stands in view before the key")
                elif screen == "title":
                    self.assertTrue(self.screens.title_picture(before), "the title is up before the key")
                else:
                    self.assertTrue(self.screens.demo(before), "the demo plays before the key")
                if what == "a jump":
                    risen = [r for pixel in shown for r in player_rows(pixel)]
                    self.assertTrue(risen and min(risen) < rows[0], (rows, risen, log[-2000:]))
                elif what == "the title":
                    self.assertTrue(self.screens.title_picture(shown[0]), log[-2000:])
                    self.assertFalse(self.screens.demo(shown[0]))
                else:
                    lines = {"pause box": PAUSED, "help menu": HELP_MENU, "quit box": QUIT_BOX,
                             "main menu": MAIN_MENU}[what]
                    self.assertTrue(self.screens.text(shown[0], lines), log[-2000:])

if __name__ == "__main__":
    unittest.main()

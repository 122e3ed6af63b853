"""A tap found late by the host loop is still taken, in real time: the
program is stopped (SIGSTOP) across a scripted tap and let go (SIGCONT)
after it, so the loop wakes with the press and the release both due and
the release must keep its distance from the press. On the title (Space
opens the main menu), in play (P shows the pause box) and in the demo
(Space ends it); the credits box and the help menu, which read the keys in
their halting loops, still take such a tap.

Ordering: the test stops the program once the log shows that a screenshot
at `up` ms of the loop's clock was taken (the screen is up then, checked
from that shot), so the loop's clock stands at `up` ms or later when it
stops; the tap is at `up` + 1000 ms and the program stays stopped for
STOP_S of real time, so its loop's clock is past the tap's release when it
goes on. A shot at `up` + 4000 ms then shows what the tap did."""
import os
import signal
import subprocess
import tempfile
import threading
import time
import unittest

import harness
from test_key_release import HELP_MENU, MAIN_MENU, PAUSED, Screens

CREDITS_LINES = ((16, 5, "A game by"), (14, 13, "Version 1.20"))
STOP_S = 2.0
TAP_AFTER_MS = 1000
SHOWN_AFTER_MS = 4000
# (screen, extra environment, script before the tap, `up`, key, what must
# show after). The credits box is up from about 2.5 s to 7.5 s (with the
# 2 s stop it would stand until about 9.5 s); the title from about 8 s to
# 21 s; play on map 2 from about 10 s (F1 at 12.5 s opens the help menu);
# the idle cycle's demo from about 37 s.
CASES = (
    ("credits box", {}, "", 3500, "space", "no credits box"),
    ("title", {}, "", 10000, "space", "main menu"),
    ("play", {"VELTO_LEVEL": "2"}, "", 12000, "p", "pause box"),
    ("help menu", {"VELTO_LEVEL": "2"}, "12500 tap f1\n", 14500, "esc", "no help menu"),
    ("demo", {}, "", 40000, "space", "the title"),
)
RUN_TIMEOUT_S = 150


def state(pid):
    """The process state letter from /proc (T when stopped), '' when gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return ""


def wait_for(condition, timeout, step=0.01):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(step)
    return True


class Run:
    """One program run with a stop across its tap; fills in `shots` (by
    time, pixel functions), `log`, `err` and `problem` (None when the run
    went as planned)."""

    def __init__(self, extra, script, up, key):
        self.extra, self.up, self.key = extra, up, key
        self.script = script + "%d tap %s\n" % (up + TAP_AFTER_MS, key)
        self.shots, self.log, self.err, self.problem = {}, "", "", None

    def run(self):
        with harness.RunFolder(copy_episodes=True) as folder, tempfile.TemporaryFile() as err:
            times = (self.up, self.up + SHOWN_AFTER_MS)
            env = harness.headless_env(folder, VELTO_LOCKSTEP="0",
                                       VELTO_SCRIPT=folder.write("script.txt", self.script),
                                       VELTO_SHOT_MS=",".join(str(ms) for ms in times),
                                       VELTO_SHOT_PATH=folder.path("shot"), **self.extra)
            names = ["shot-%dms.png" % ms for ms in times]
            proc = subprocess.Popen([os.path.join(harness.BUILD, "velto3"), folder.home], env=env,
                                    cwd=folder.root, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=err)
            try:
                self.problem = self.drive(proc, folder, names)
            finally:
                if proc.poll() is None:
                    os.kill(proc.pid, signal.SIGCONT)
                    proc.kill()
                proc.wait()
                self.log = folder.read_log()
                err.seek(0)
                self.err = err.read().decode(errors="replace")
            from text_cells import shot_pixels
            for ms, name in zip(times, names):
                if os.path.exists(folder.path(name)):
                    self.shots[ms] = shot_pixels(folder.path(name))

    def drive(self, proc, folder, names):
        running = lambda: proc.poll() is None
        if not wait_for(lambda: names[0] in folder.read_log() or not running(), RUN_TIMEOUT_S / 2):
            return "no shot at %d ms" % self.up
        if not running():
            return "the program ended early"
        os.kill(proc.pid, signal.SIGSTOP)
        if not wait_for(lambda: state(proc.pid) in ("T", "t", ""), 10):
            return "the program did not stop"
        time.sleep(STOP_S)  # how long the program stands; nothing waits on it
        os.kill(proc.pid, signal.SIGCONT)
        if not wait_for(lambda: names[1] in folder.read_log() or not running(), RUN_TIMEOUT_S / 2):
            return "no shot at %d ms" % (self.up + SHOWN_AFTER_MS)
        return None


class LateKeysTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.screens = Screens()
        # The runs are in real time and mostly wait: all at once.
        cls.runs = {case[0]: Run(case[1], case[2], case[3], case[4]) for case in CASES}
        threads = [threading.Thread(target=run.run) for run in cls.runs.values()]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()

    def shows(self, pixel, what):
        if what == "credits box":
            return self.screens.text(pixel, CREDITS_LINES)
        if what == "title":
            return self.screens.title_picture(pixel)
        if what == "main menu":
            return self.screens.text(pixel, MAIN_MENU)
        if what == "play":  # map 2, without a box over its index digit
            return self.screens.map_index(pixel, 2)
        if what in ("help menu", "pause box"):
            return self.screens.text(pixel, HELP_MENU if what == "help menu" else PAUSED)
        if what == "demo":
            return self.screens.demo(pixel)
        raise ValueError(what)

    def test_a_tap_across_a_stop_is_taken_on_every_screen(self):
        for screen, _, _, up, key, after in CASES:
            with self.subTest(screen=screen, key=key):
                run = self.runs[screen]
                harness.check_sanitizers(run.err, run.log)
                self.assertIsNone(run.problem, run.log[-3000:])
                self.assertTrue(self.shows(run.shots[up], screen), "the %s is up before the stop" % screen)
                shown = run.shots[up + SHOWN_AFTER_MS]
                if after.startswith("no "):
                    self.assertFalse(self.shows(shown, after[3:]), "the tap was lost:\n" + run.log[-2000:])
                elif after == "the title":
                    self.assertTrue(self.shows(shown, "title"), run.log[-2000:])
                    self.assertFalse(self.shows(shown, "demo"))
                else:
                    self.assertTrue(self.shows(shown, after), "the tap was lost:\n" + run.log[-2000:])


if __name__ == "__main__":
    unittest.main()

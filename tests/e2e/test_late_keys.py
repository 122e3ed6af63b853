"""Keys found late by the host loop still reach the game as they were typed,
in real time: the program is stopped (SIGSTOP) across scripted keys and let
go (SIGCONT) after them, so the loop wakes with all of them due in one pass.
A single tap on the credits box, the title, in play, in the help menu and in
the demo; F1, Esc and P typed 800 ms apart end with the pause box; P then
Space with the game running; twelve letters typed into the high-score name
entry are all typed; a 3 s hold of Right found late is cut short, so a P
typed after it shows the pause box within 3 s of SIGCONT; twelve taps of
Right typed 1 s apart inside an 11.7 s stop go within about a second, so a
P typed half a second after SIGCONT shows the pause box within 3.5 s.

Each run judges its screen by its picture: shots are scheduled before the
first key (LOOK_MS), and the program is stopped once the last of them is
taken and shows the screen. The program is let go once the loop's clock is
past the last key and about the case's stop length past the last look. The
loop logs the pass that comes long after the one before it ("the host loop
stood from A ms to B ms"): with A before the first key and B past the last,
every key was found in that one late pass. A run whose stop came too late,
or whose screen was not up in time, proves nothing and is made again (up to
ATTEMPTS times). The shots after SIGCONT (AFTER_MS apart, none of them due
while the program stood, so that no screenshot holds up the loop in the
pass that finds the keys) show what the keys did."""
import concurrent.futures
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

import harness
from test_key_release import HELP_MENU, MAIN_MENU, PAUSED, STOOD, Screens
from text_cells import shot_pixels

CREDITS_LINES = ((16, 5, "A game by"), (14, 13, "Version 1.20"))
NAME_ENTRY = ((3, 6, "You made it into the hall of fame!"), (3, 8, "Enter your name:"))
LETTERS = "abcdefghijkl"
NAME_AT = (20, 8)  # where the first typed letter is echoed

LOOK_MS = (2000, 1600, 1200)  # before the first key
CONT_AFTER_MS = 300  # after the last key, on the loop's clock
REACT_MS = 300  # the longest time expected from the last look to the stop
AFTER_MS, AFTER_SHOTS = 300, 10
ATTEMPTS = 3
RUN_TIMEOUT_S = 120  # one attempt, from the start to the last shot
ALL_TIMEOUT_S = 240  # every attempt of every case, inside the suite's limit
WORKERS = 3


def taps(first, keys, apart):
    return [(first + apart * i, "tap", key) for i, key in enumerate(keys)]


# A slot-1 save: map 0 with 5000 points, so quitting it leads to the name entry.
SAVE_WORDS = (4, 5000, 0, 3, 0, 0, 3, 0, 1, 2, 1, (0 + 4 + 0 + 3 + 3) & 0xFFFF)


class Case:
    """One run: its environment, the script before the stop, the screen that
    must be up before the stop, the keys typed inside the stop (ms, action,
    key), the shortest stop in seconds, what must show after it and, when
    given, within how many seconds of SIGCONT; `resumed` are keys typed
    after SIGCONT (ms after it, action, key)."""

    def __init__(self, name, screen, keys, after, extra=None, setup="", stop_s=2.0, within_s=None, save=False,
                 resumed=()):
        self.name, self.screen, self.keys, self.after = name, screen, keys, after
        self.extra, self.setup, self.stop_s, self.within_s, self.save = extra or {}, setup, stop_s, within_s, save
        self.resumed = resumed
        self.first = keys[0][0]
        self.last = max(ms + (120 if action == "tap" else 0) for ms, action, _ in keys)
        # The loop's clock at SIGCONT: past the last key, and the stop, which
        # comes just after the last look (within REACT_MS), at least stop_s long.
        self.cont = max(self.last + CONT_AFTER_MS, self.first - LOOK_MS[-1] + REACT_MS + int(stop_s * 1000))


PLAY = {"VELTO_LEVEL": "2"}  # play on map 2 from about 10 s
CASES = (
    # The credits box is up from about 2.5 s to 7.5 s (the stop would hold it
    # about as long again); the title from about 8 s to 21 s; the idle
    # cycle's demo from about 37 s.
    Case("credits box", "credits box", taps(4500, ["space"], 0), "no credits box"),
    Case("title", "title", taps(11000, ["space"], 0), "main menu"),
    Case("play", "play", taps(13000, ["p"], 0), "pause box", PLAY),
    Case("help menu", "help menu", taps(15500, ["esc"], 0), "no help menu", PLAY, setup="12500 tap f1\n"),
    Case("demo", "demo", taps(41000, ["space"], 0), "the title"),
    Case("F1, Esc, P", "play", taps(13500, ["f1", "esc", "p"], 800), "pause box", PLAY, stop_s=3.3),
    Case("P, Space", "play", taps(13500, ["p", "space"], 550), "play", PLAY),
    # Space opens the main menu, R the restore prompt, 1 the game; Esc and Y
    # quit it, and its points lead to the name entry.
    Case("name entry", "name entry", taps(25000, LETTERS, 150), "the name typed",
         setup="9000 tap space\n10500 tap r\n14500 tap 1\n19000 tap esc\n20500 tap y\n", save=True),
    Case("long hold", "play", [(13500, "down", "right"), (16500, "up", "right"), (16700, "tap", "p")],
         "pause box", PLAY, stop_s=4.5, within_s=3.0),
    Case("twelve taps, then P", "play", taps(13500, ["right"] * 12, 1000), "pause box", PLAY, stop_s=11.7,
         within_s=3.5, resumed=[(500, "tap", "p")]),
)


SEEN = ("credits box", "title", "main menu", "play", "help menu", "pause box", "demo", "name entry", "the name typed")


def shows(screens, pixel, what):
    """Whether the shot (pixel function) shows `what`."""
    if what == "credits box":
        return screens.text(pixel, CREDITS_LINES)
    if what == "title":
        return screens.title_picture(pixel)
    if what == "main menu":
        return screens.text(pixel, MAIN_MENU)
    if what == "play":  # map 2, without a box over its index digit
        return screens.map_index(pixel, 2)
    if what in ("help menu", "pause box"):
        return screens.text(pixel, HELP_MENU if what == "help menu" else PAUSED)
    if what == "demo":
        return screens.demo(pixel)
    if what == "name entry":
        return screens.text(pixel, NAME_ENTRY)
    if what == "the name typed":
        return screens.text(pixel, NAME_ENTRY + (NAME_AT + (LETTERS.upper(),),))
    raise ValueError(what)


class Attempt:
    """One program run with a stop across the case's keys. Fills in `shots`
    (by time, pixel functions, of the shots after SIGCONT), `seen_at` (the
    wall-clock seconds after SIGCONT at which each after-shot's line was
    first seen), `log`, `err`, `problem` (a failure) and `inconclusive` (why
    the run proves nothing)."""

    def __init__(self, case, screens, deadline):
        self.case, self.screens, self.deadline = case, screens, deadline
        self.looks = [case.first - dt for dt in LOOK_MS]
        # From two steps after SIGCONT: none is due already when it comes.
        self.afters = [case.cont + AFTER_MS * k for k in range(2, AFTER_SHOTS + 2)]
        self.shots, self.seen_at, self.log, self.err = {}, {}, "", ""
        self.problem = self.inconclusive = None

    def run(self):
        case = self.case
        script = case.setup + "".join("%d %s %s\n" % key for key in case.keys)
        script += "".join("%d %s %s\n" % (case.cont + ms, action, key) for ms, action, key in case.resumed)
        times = self.looks + self.afters
        with harness.RunFolder(copy_episodes=True) as folder, tempfile.TemporaryFile() as err:
            if case.save:
                with open(folder.path("home", "VELTO3.SV1"), "wb") as f:
                    f.write(struct.pack("<12H", *SAVE_WORDS))
            env = harness.headless_env(folder, VELTO_LOCKSTEP="0",
                                       VELTO_SCRIPT=folder.write("script.txt", script),
                                       VELTO_SHOT_MS=",".join(str(ms) for ms in times),
                                       VELTO_SHOT_PATH=folder.path("shot"), **case.extra)
            self.folder = folder
            proc = subprocess.Popen([os.path.join(harness.BUILD, "velto3"), folder.home], env=env,
                                    cwd=folder.root, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=err)
            try:
                self.drive(proc)
            finally:
                if proc.poll() is None:
                    os.kill(proc.pid, signal.SIGCONT)
                    proc.kill()
                proc.wait()
                self.log = folder.read_log()
                err.seek(0)
                self.err = err.read().decode(errors="replace")
                for ms in self.afters:
                    path = self.name(ms)
                    if os.path.exists(path):
                        self.shots[ms] = shot_pixels(path)

    def name(self, ms):
        return self.folder.path("shot-%dms.png" % ms)

    def logged(self, ms):
        return "shot-%dms.png" % ms in self.folder.read_log()

    def drive(self, proc):
        case, running = self.case, lambda: proc.poll() is None
        deadline = min(self.deadline, time.monotonic() + RUN_TIMEOUT_S)
        left = lambda: max(0.0, deadline - time.monotonic())
        # The loop started after the program did: it stood at `ms` or later
        # when that shot's line was seen, so it started no later than this.
        loop_start = float("inf")
        up = []
        for ms in self.looks:
            if not harness.wait_for(lambda: self.logged(ms) or not running(), left()):
                self.problem = "no shot at %d ms" % ms
                return
            if not running():
                self.problem = "the program ended early"
                return
            loop_start = min(loop_start, time.monotonic() - ms / 1000)
            if shows(self.screens, shot_pixels(self.name(ms)), case.screen):
                up.append(ms)
        # Stopped after the last look: no shot is due while it stands.
        if self.looks[-1] not in up:
            self.inconclusive = "the %s was not up at %d ms (up at %s)" % (case.screen, self.looks[-1], up)
            return
        os.kill(proc.pid, signal.SIGSTOP)
        if not harness.wait_for(lambda: harness.stopped(proc.pid), 10):
            self.problem = "the program did not stop"
            return
        # When the loop's clock reaches case.cont (or a little later).
        time.sleep(max(0.0, loop_start + case.cont / 1000 - time.monotonic()))
        os.kill(proc.pid, signal.SIGCONT)
        resumed = time.monotonic()
        pending = list(self.afters)
        while pending:
            if not harness.wait_for(lambda: self.logged(pending[0]) or not running(), left(), step=0.02):
                self.problem = "no shot at %d ms" % pending[0]
                return
            if not running():
                self.problem = "the program ended early"
                return
            now = time.monotonic() - resumed
            while pending and self.logged(pending[0]):
                self.seen_at[pending.pop(0)] = now
        stood = STOOD.findall(self.folder.read_log())
        if not stood:
            self.problem = "no late pass logged"
        elif not any(int(a) < case.first and int(b) >= case.last for a, b in stood):
            self.inconclusive = "no late pass found every key: the loop stood %s (ms)" % stood


class LateKeysTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.screens = Screens()
        deadline = time.monotonic() + ALL_TIMEOUT_S

        def attempts(case):
            tried = []
            for _ in range(ATTEMPTS):
                if tried and time.monotonic() > deadline - RUN_TIMEOUT_S / 2:
                    break  # no time left for another attempt
                attempt = Attempt(case, cls.screens, deadline)
                attempt.run()
                tried.append(attempt)
                if attempt.inconclusive is None:
                    break
            return tried

        # The runs are in real time and mostly wait: several at once.
        with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
            cls.runs = dict(zip((case.name for case in CASES), pool.map(attempts, CASES)))
        for name, tried in cls.runs.items():
            if len(tried) > 1:
                print("%s: made again after %s" % (name, [one.inconclusive for one in tried[:-1]]), file=sys.stderr)

    def check(self, case, tried):
        attempt = tried[-1]
        for one in tried:
            harness.check_sanitizers(one.err, one.log)
        self.assertIsNone(attempt.inconclusive, "no attempt proved anything: %s\n%s"
                          % ([one.inconclusive for one in tried], attempt.log[-3000:]))
        self.assertIsNone(attempt.problem, attempt.log[-3000:])
        shown = lambda ms, what: shows(self.screens, attempt.shots[ms], what)
        last = attempt.afters[-1]
        what = case.after
        # What each shot after SIGCONT showed, and when its line was seen.
        seen = {ms: (round(attempt.seen_at[ms], 2), [w for w in SEEN if shown(ms, w)]) for ms in attempt.afters}
        lost = "the keys were lost: %s\n%s" % (seen, attempt.log[-2000:])
        if what.startswith("no "):
            self.assertFalse(shown(last, what[3:]), lost)
        elif what == "the title":
            self.assertTrue(shown(last, "title"), lost)
            self.assertFalse(shown(last, "demo"), lost)
        elif what == "play":
            self.assertTrue(shown(last, "play"), lost)
            self.assertFalse(shown(last, "pause box"), lost)
        else:
            self.assertTrue(shown(last, what), lost)
        if case.within_s is not None:
            soon = [ms for ms in attempt.afters if attempt.seen_at[ms] <= case.within_s]
            self.assertTrue(any(shown(ms, what) for ms in soon),
                            "no shot within %.1f s of SIGCONT shows the %s: %s" % (case.within_s, what, seen))

    def test_keys_across_a_stop_are_taken_as_typed(self):
        for case in CASES:
            with self.subTest(case=case.name):
                self.check(case, self.runs[case.name])


if __name__ == "__main__":
    unittest.main()

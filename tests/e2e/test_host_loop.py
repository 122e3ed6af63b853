"""The host loop sleeps between deadlines without changing what the game
sees: the timer interrupt keeps the rate the game programmed into the PIT,
scripted keys and scheduled screenshots land at their times, and closing the
window leads the game out through its orderly exit, which writes the
configuration; a game that does not get there within the grace is ended
with a line saying what was not written. A file-size limit ends nothing:
the write it stops fails with its line and keeps the old file."""
import os
import resource
import signal
import subprocess
import threading
import time
import unittest

import harness

PIT_HZ = 1193181.8181818
SPINE_PROBE = os.path.join(harness.BUILD, "tests", "velto-probe-spine")
FORCED_END = ("velto: the game did not reach its exit within 2 s of the close; the configuration and the high "
              "scores may not have been written\n")
# The credits box is up from about 2.5 s to 7.5 s; the title follows.
KEY_WAIT_S = 9.0


class StampedStderr(threading.Thread):
    """Collects the program's standard error line by line, each line with the
    moment it arrived (seconds since `t0`)."""

    def __init__(self, proc, t0):
        super().__init__(daemon=True)
        self.proc, self.t0 = proc, t0
        self.lines = []

    def run(self):
        for raw in self.proc.stderr:
            self.lines.append((time.monotonic() - self.t0, raw.decode(errors="replace")))

    def text(self):
        return "".join(line for _, line in self.lines)


def start(folder, args, **env_extra):
    # The log goes to standard error, which this test reads as it comes.
    # ThreadSanitizer's second of sleep at the exit is not the program's time.
    tsan = " ".join(filter(None, (os.environ.get("TSAN_OPTIONS"), "atexit_sleep_ms=0")))
    # The checks are of the real-time clock.
    env = harness.headless_env(folder, log=False, VELTO_LOG="/proc/self/fd/2", TSAN_OPTIONS=tsan,
                               VELTO_LOCKSTEP="0", **env_extra)
    program = os.path.join(harness.BUILD, "velto3")
    t0 = time.monotonic()
    proc = subprocess.Popen([program] + args, env=env, cwd=folder.root, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    reader = StampedStderr(proc, t0)
    reader.start()
    return proc, reader, t0


def finish(proc, reader, timeout):
    try:
        proc.wait(timeout=timeout)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        reader.join(timeout=5)
        proc.stderr.close()


class HostLoopTest(unittest.TestCase):
    def setUp(self):
        self.folder = harness.RunFolder(copy_episodes=True)
        self.addCleanup(self.folder.cleanup)
        self.save = self.folder.path("save")
        os.makedirs(self.save)

    def test_timer_rate_script_and_screenshots_keep_their_times(self):
        # A second Esc and Y, should a slow start have the first pair land
        # before the title.
        script = self.folder.write("script.txt", "8500 tap esc\n10000 tap y\n12500 tap esc\n14000 tap y\n")
        proc, reader, t0 = start(self.folder, [self.save], VELTO_DEBUG="1", VELTO_SCRIPT=script,
                                 VELTO_SHOT_MS="2000,7800", VELTO_SHOT_PATH=self.folder.path("shot"))
        finish(proc, reader, timeout=60)
        ended = time.monotonic() - t0
        err = reader.text()
        harness.check_sanitizers(err, "")
        self.assertEqual(proc.returncode, 0, err)
        # Esc on the title at 8.5 s asks to quit, Y at 10 s confirms (or the
        # second pair does); the orderly exit fades out first.
        self.assertGreaterEqual(ended, 10.0, err)
        self.assertLess(ended, 18.0, err)

        taken = []
        for ms in (2000, 7800):
            name = "shot-%dms.png" % ms
            self.assertTrue(os.path.exists(self.folder.path(name)), err)
            stamps = [t for t, line in reader.lines if line.startswith("screenshot: ") and name in line]
            self.assertEqual(len(stamps), 1, err)
            # Never before its time: the stamps count from before the process start.
            self.assertGreaterEqual(stamps[0], ms / 1000.0)
            taken.append(stamps[0])
        # The schedule counts from the host loop's start, which a sanitizer build on a busy
        # machine reaches seconds after the process start: the spacing of the two shots is the
        # loop's own pace. Each may be late by a loop held up (and a line's way through the
        # pipe); half a second holds on two busy cores.
        self.assertAlmostEqual(taken[1] - taken[0], 5.8, delta=0.5, msg=err)

        # Timer interrupts over the credits box, between the screenshots
        # (writing one holds the loop up, and a long hold drops ticks by the
        # catch-up rule): within 1 % of the PIT rate on a quiet machine. The
        # count is the host's own (fired), its time the lines' arrival, a few
        # milliseconds off at each end of four seconds. A busy machine stalls
        # the loop past the catch-up limit now and then, and those ticks are
        # dropped by design: a fifth below the rate holds on two busy cores
        # and still tells a wrong rate (half, double) apart; none come early.
        status = []
        for t, line in reader.lines:
            if line.startswith("[velto] pit=") and 2.6 <= t <= 7.4:
                divisor = int(line.split("pit=")[1].split()[0])
                fired = int(line.split("fired=")[1].split()[0])
                status.append((t, divisor, fired))
        self.assertGreaterEqual(len(status), 3, err)
        (ta, divisor, fa), (tb, _, fb) = status[0], status[-1]
        rate = (fb - fa) / (tb - ta)
        ratio = rate / (PIT_HZ / divisor)
        self.assertGreater(ratio, 0.8, "measured %.2f Hz for divisor %d" % (rate, divisor))
        self.assertLess(ratio, 1.03, "measured %.2f Hz for divisor %d" % (rate, divisor))

    def test_closing_the_window_saves_the_configuration(self):
        proc, reader, _ = start(self.folder, [self.save])
        config = os.path.join(self.save, "VELTO3.CFG")
        time.sleep(KEY_WAIT_S)
        self.assertIsNone(proc.poll(), reader.text())
        self.assertFalse(os.path.exists(config), "written before the window closed")
        # A headless program has no window to close: SDL turns SIGTERM into
        # the same quit request.
        closed = time.monotonic()
        proc.send_signal(signal.SIGTERM)
        finish(proc, reader, timeout=10)
        took = time.monotonic() - closed
        harness.check_sanitizers(reader.text(), "")
        self.assertEqual(proc.returncode, 0, reader.text())
        self.assertLess(took, 2.0, reader.text())
        # The orderly exit's own last step: the exit text screen's line feeds.
        self.assertIn("\n" * 22, reader.text())
        self.assertNotIn("did not reach its exit", reader.text())
        self.assertTrue(os.path.exists(config), os.listdir(self.save))
        with open(config, "rb") as f:
            self.assertEqual(f.read(8), bytes([0x48, 0x50, 0x4B, 0x4D, 0x39, 0x38, 0x01, 0x01]))


    def test_a_game_that_does_not_reach_its_exit_is_ended_with_a_line(self):
        # The probe asks to quit as a window close does and never halts, so
        # the request is never taken: the grace ends the process.
        env = harness.headless_env(self.folder, VELTO_PROBE_MODE="quit", VELTO_LOCKSTEP="0", VELTO_SCALE="1")
        result, output = harness.run_checked(self.folder, [SPINE_PROBE], env, timeout=60)
        self.assertEqual(result.rc, 0, output)
        self.assertIn("probe quit pushed", output)
        self.assertEqual(output.count(FORCED_END), 1, output)

    def test_a_file_size_limit_fails_the_exits_write_and_keeps_the_old_file(self):
        # The limit is the program's own (set in the child before it starts,
        # which ignores no signal): the configuration's temporary file cannot
        # grow past 30 bytes. The log is standard error, a pipe, which no
        # limit cuts.
        config = os.path.join(self.save, "VELTO3.CFG")
        old = bytes([0x11, 0x1F, 0x1E, 0x20, 0x1D, 0x2A, 1, 1]) + b"4242 PLAYER\n" + b"0 \n" * 9
        with open(config, "wb") as f:
            f.write(old)
        env = harness.headless_env(self.folder, log=False, VELTO_LOG="/proc/self/fd/2",
                                   VELTO_SCRIPT=self.folder.write("script.txt", "9000 tap esc\n11000 tap y\n"))

        def limited():
            resource.setrlimit(resource.RLIMIT_FSIZE, (30, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))

        p = subprocess.run([os.path.join(harness.BUILD, "velto3"), self.save], env=env, cwd=self.folder.root,
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=90, preexec_fn=limited)
        err = p.stderr.decode(errors="replace")
        harness.check_sanitizers(err, "")
        self.assertEqual(p.returncode, 0, err)
        self.assertIn("\n" * 22, err, "the game did not reach its orderly exit")
        self.assertIn("velto: VELTO3.CFG was not saved (%s); the old file is kept: %s\n"
                      % (os.strerror(27), config), err)  # EFBIG
        with open(config, "rb") as f:
            self.assertEqual(f.read(), old)
        self.assertEqual(os.listdir(self.save), ["VELTO3.CFG"])


class LockstepTest(unittest.TestCase):
    """On the lockstep clock a script gives the same run every time: two runs
    of one walk (while the player moves, the view scrolls and the timer runs
    the music) write byte-identical screenshots."""

    # Map 0's frames start at about 10 s, after the level box.
    SHOTS = (9000, 11600, 12100, 12700)
    SCRIPT = "4000 tap space\n11000 down right\n11900 down ctrl\n12300 up ctrl\n12900 up right\n" + harness.quit_lines(14000)

    def run_once(self):
        folder = harness.RunFolder(copy_episodes=True)
        self.addCleanup(folder.cleanup)
        env = harness.headless_env(folder, VELTO_SCRIPT=folder.write("script.txt", self.SCRIPT), VELTO_LEVEL="0",
                                   VELTO_SHOT_MS=",".join(map(str, self.SHOTS)), VELTO_SHOT_PATH=folder.path("shot"))
        result = harness.run(folder, [os.path.join(harness.BUILD, "velto3"), folder.home], env, timeout=120)
        log = folder.read_log()
        harness.check_sanitizers(result.err, log)
        self.assertEqual(result.rc, 0, log)
        shots = []
        for ms in self.SHOTS:
            with open(folder.path("shot-%dms.png" % ms), "rb") as f:
                shots.append(f.read())
        return shots

    def test_two_runs_of_one_script_write_the_same_shots(self):
        first, second = self.run_once(), self.run_once()
        for ms, a, b in zip(self.SHOTS, first, second):
            self.assertEqual(a, b, "the shots at %d ms differ" % ms)
        # The walk changed the picture from shot to shot.
        self.assertEqual(len(set(first)), len(first))


if __name__ == "__main__":
    unittest.main()

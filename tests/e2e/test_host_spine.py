"""Host spine end to end: the real host loop around the probe
game entry (tests/support/host_probe/spine_entry.cpp), headless.

Every run gets a fresh data folder (empty episode files), HOME and
XDG_DATA_HOME, standard input from /dev/null, and fails on any sanitizer
report in its standard error or its log (the log takes standard error over).
"""
import os
import re
import unittest

import harness

PROBE = os.path.join(harness.BUILD, "tests", "velto-probe-spine")


class Run:
    def __init__(self, rc, out, err, log, files, start_files=(), start=""):
        self.rc, self.out, self.err, self.log, self.files = rc, out, err, log, files
        # The folder the probe was started from (as getcwd names it) and what it holds.
        self.start_files, self.start = start_files, start

    def probe_line(self, prefix):
        for line in self.log.splitlines():
            if line.startswith(prefix):
                return line
        raise AssertionError(f"no line {prefix!r} in the log:\n{self.log}\nstderr:\n{self.err}")


def run_probe(env, script=None, timeout=60, log=True, episodes=harness.EPISODE_FILES):
    with harness.RunFolder(prefix="velto-spine-", episodes=episodes) as folder:
        # A small window keeps the present cheap in sanitizer builds.
        # The checks are of the real-time clock (the lockstep clock is off).
        full = harness.headless_env(folder, log=log, VELTO_SCALE="1", VELTO_LOCKSTEP="0")
        if script is not None:
            full["VELTO_SCRIPT"] = folder.write("script.txt", script)
        full.update(env)
        p = harness.run(folder, [PROBE], full, timeout=timeout)
        # Without VELTO_LOG the log is in the write folder, the data folder.
        text = folder.read_log() if log else folder.read_log(os.path.join(folder.data, "velto.log"))
        run = Run(p.rc, p.out, p.err, text, sorted(os.listdir(folder.data)), sorted(os.listdir(folder.root)),
                  os.path.realpath(folder.root))
    harness.check_sanitizers(run.err, run.log)
    return run


STATUS = re.compile(r"^\[velto\] pit=(\d+) \((\d+\.\d) Hz\) adlib=(\d+) oplwrites=(\d+) int8 fired=(\d+) "
                    r"delivered=(\d+) \| keys space=0 ctrl=0 alt=0 left=0 right=0 \| "
                    r"cmd jump=(\d) west=0 east=(\d) bomb=0$", re.M)


# SDL scancode -> XT make code of every key the host passes, written out independently.
XT_FROM_SDL = dict(zip(range(4, 30), (0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C)))
XT_FROM_SDL.update({30 + i: 0x02 + i for i in range(10)})
XT_FROM_SDL.update({40: 0x1C, 41: 0x01, 42: 0x0E, 43: 0x0F, 44: 0x39, 45: 0x0C, 46: 0x0D, 47: 0x1A, 48: 0x1B,
                    49: 0x2B, 51: 0x27, 52: 0x28, 53: 0x29, 54: 0x33, 55: 0x34, 56: 0x35, 57: 0x3A})
XT_FROM_SDL.update({58 + i: 0x3B + i for i in range(10)})
XT_FROM_SDL.update({73: 0x52, 74: 0x47, 75: 0x49, 76: 0x53, 77: 0x4F, 78: 0x51, 79: 0x4D, 80: 0x4B, 81: 0x50,
                    82: 0x48, 85: 0x37, 224: 0x1D, 225: 0x2A, 226: 0x38, 227: 0x1D, 228: 0x1D, 229: 0x36,
                    230: 0x38, 231: 0x1D})


class HostSpine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # CTest runs these after the build: a missing probe is a broken build.
        if not os.access(PROBE, os.X_OK):
            raise AssertionError(f"probe not built: {PROBE}")

    def assertClean(self, run):
        self.assertEqual(run.rc, 0, f"exit code {run.rc}\nstderr:\n{run.err}\nlog:\n{run.log}")

    def test_timer_rates_and_status_line(self):
        for divisor, hz, shown in ((8514, 140.1428, "140.1"), (2128, 560.7057, "560.7")):
            with self.subTest(divisor=divisor):
                # Measured on the probe's own clock (the host's nanosecond clock). A tick never
                # comes before it is due: at most the rate, plus the 8 a late pass may still owe
                # and the one the count may start inside. A loop held up past eight periods drops ticks by design (the catch-up
                # limit), which on two busy cores costs a few per cent now and then: a fifth
                # below the rate holds there, up to three tries, and still tells a wrong rate
                # (half or double) apart.
                rates = []
                for _ in range(3):
                    run = run_probe({"VELTO_PROBE_MODE": "timer", "VELTO_PROBE_DIVISOR": str(divisor),
                                     "VELTO_DEBUG": ""})
                    self.assertClean(run)
                    m = re.match(r"probe timer divisor=(\d+) ticks=(\d+) ns=(\d+)", run.probe_line("probe timer"))
                    ticks, seconds = int(m.group(2)), int(m.group(3)) / 1e9
                    self.assertLessEqual(ticks, hz * seconds * 1.001 + 9, f"{ticks} ticks in {seconds} s")
                    rates.append(ticks / seconds)
                    if rates[-1] > 0.95 * hz:
                        break
                self.assertGreater(max(rates), 0.8 * hz, f"rates {rates} Hz for divisor {divisor}")
                # VELTO_DEBUG present but empty: status lines (standard error) share the log with
                # the probe's standard output.
                lines = STATUS.findall(run.log)
                self.assertGreaterEqual(len(lines), 2, run.log)
                self.assertIn((str(divisor), shown), [line[:2] for line in lines])
                self.assertEqual(lines[-1][6:], ("1", "1"))
                for line in lines:
                    self.assertLessEqual(int(line[5]), int(line[4]))  # delivered <= fired

    def test_at_most_eight_catch_up_deliveries_after_a_stall(self):
        run = run_probe({"VELTO_PROBE_MODE": "stall", "VELTO_PROBE_STALL_MS": "200"})
        self.assertClean(run)
        period = float(run.probe_line("probe stall period_us=").split("=")[1])
        at_once = []
        for i in range(3):
            after = [int(x) for x in run.probe_line(f"probe stall i={i} ").split("after=")[1].split(",")]
            # On the probe's own clock, bounds that hold however late the loop runs: the pass
            # that stalled goes on catching up to its limit of 8 (the stalled tick among them,
            # and any it delivered before it), then sets the next tick a period after its end;
            # from there no tick comes before it is due, a period after the one before. So at
            # most 7 come within (nine tenths of, the times being whole µs) a period of the
            # stall's end, and the 24th no earlier than 17 periods after it. 200 ms is 112
            # periods: without the limit all 24 would come at once.
            at_once.append(sum(1 for t in after if t < 0.9 * period))
            self.assertLessEqual(at_once[-1], 7, f"stall {i}: {after}")
            self.assertGreaterEqual(after[-1], 16 * period, f"stall {i}: {after}")
        # Usually the stalled tick is the pass's first: 7 more follow at once. How many come
        # depends on how late the loop woke for it, so only the bounds above are the verdict.
        print(f"ticks at once after each stall: {at_once}")

    def test_scripted_keys_wait_while_masked_none_dropped_tap_is_make_then_break(self):
        keys = ("a b c d e f g h i j k l m n o p q r s t u v w x y z 1 2 3 4 5 6 7 8 9 0 "
                "f1 f2 f3 f4 f5 f6 f7 f8 f9 f10 home end insert delete").split()
        xt = {"a": 0x1E, "b": 0x30, "c": 0x2E, "d": 0x20, "e": 0x12, "f": 0x21, "g": 0x22, "h": 0x23,
              "i": 0x17, "j": 0x24, "k": 0x25, "l": 0x26, "m": 0x32, "n": 0x31, "o": 0x18, "p": 0x19,
              "q": 0x10, "r": 0x13, "s": 0x1F, "t": 0x14, "u": 0x16, "v": 0x2F, "w": 0x11, "x": 0x2D,
              "y": 0x15, "z": 0x2C, "home": 0x47, "end": 0x4F, "insert": 0x52, "delete": 0x53}
        xt.update({str(d): 0x02 + (d - 1) % 10 for d in range(10)})
        xt.update({f"f{n}": 0x3A + n for n in range(1, 11)})
        lines, expected, t = ["# 100 events 1 ms apart while the probe masks interrupts"], [], 600
        for k in keys:
            lines += [f"{t} down {k}", f"{t + 1} up {k}"]
            expected += [xt[k], xt[k] | 0x80]
            t += 2
        lines.append("1800 tap space")
        # The codes read after the unmask come a pair a pass, each release a frame after its
        # press: about 5 s for all.
        run = run_probe({"VELTO_PROBE_MODE": "keys", "VELTO_PROBE_MASK_MS": "1200", "VELTO_PROBE_RUN_MS": "11000"},
                        script="\n".join(lines) + "\n")
        self.assertClean(run)
        self.assertIn("velto: loaded 102 scripted key events", run.log)
        codes = [int(c, 16) for c in run.probe_line("probe keys ").split("codes=")[1].split(",") if c]
        times = [int(x) for x in run.probe_line("probe keytimes=").split("=")[1].split(",") if x]
        unmask = int(run.probe_line("probe unmask").split("at_ms=")[1])
        # The ring holds 31 presses with a slot kept for each one's release; the events it has
        # no room for wait in the script. All arrive in order once interrupts are enabled.
        self.assertEqual(codes[:100], expected)
        self.assertTrue(all(t >= unmask for t in times[:100]))
        self.assertNotIn("the key ring is full", run.log)
        # The tap: make code, then its break code, in two deliveries. Its 120 ms are the script
        # reader's (tests/host/input_script_test.cpp): in this real-time run a host loop held up on
        # a busy machine hands over the make late, so the spacing is no measure of it.
        self.assertEqual(codes[100:], [0x39, 0xB9])
        self.assertGreaterEqual(times[101], times[100])

    def test_host_keys_reach_the_game_as_xt_codes(self):
        table = XT_FROM_SDL
        self.assertEqual(len(table), 82)
        tokens, expected = [], []
        for sc in range(300):
            if sc == 69:
                continue  # F12 below
            tokens += [f"d{sc}", f"u{sc}"]
            if sc in table:
                expected += [table[sc], table[sc] | 0x80]
            if sc % 8 == 7:
                # The handshake: the next keys go once the game has taken these, so the host's
                # 63-code ring never fills however late its loop runs.
                tokens.append(f"s{len(expected)}")
        # A repeat is ignored; focus loss releases a held key, and pressing it again gives a
        # fresh make code; two Ctrl keys share 0x1D; F12 (69) takes one screenshot, also when
        # repeated, and never reaches the game. The B key after it shows the host has handled it.
        tokens += ["d4", "r4", "f", "d4", "u4", "d224", "d228", "u224", "u228", "d69", "r69", "u69", "d5", "u5"]
        expected += [0x1E, 0x9E, 0x1E, 0x9E, 0x1D, 0x1D, 0x9D, 0x9D, 0x30, 0xB0]
        tokens.append(f"s{len(expected)}")
        # An (empty) script turns the release sweep off, so only the pushed events count.
        run = run_probe({"VELTO_PROBE_MODE": "keys", "VELTO_PROBE_RUN_MS": "1000",
                         "VELTO_PROBE_PUSH": ",".join(tokens)}, script="# no events\n")
        self.assertClean(run)
        self.assertNotIn("probe push failed", run.log)
        self.assertNotIn("probe sync timed out", run.log)
        codes = [int(c, 16) for c in run.probe_line("probe keys ").split("codes=")[1].split(",") if c]
        self.assertEqual(codes, expected)
        # F12's one screenshot, logged and written.
        shots = re.findall(r"^screenshot: (velto-\d+\.png)$", run.log, re.M)
        self.assertEqual(len(shots), 1, run.log)
        self.assertEqual([f for f in run.files if f.endswith(".png")], shots)

        # Without a script the release sweep repairs a release that never came.
        run = run_probe({"VELTO_PROBE_MODE": "keys", "VELTO_PROBE_RUN_MS": "300", "VELTO_PROBE_PUSH": "d4,s2"})
        self.assertClean(run)
        self.assertNotIn("probe sync timed out", run.log)
        codes = [int(c, 16) for c in run.probe_line("probe keys ").split("codes=")[1].split(",") if c]
        self.assertEqual(codes, [0x1E, 0x9E])

    def test_a_key_whose_make_code_was_dropped_gets_no_break_code_and_every_held_key_its_own(self):
        # 70 keys go down while interrupts are masked: each make code the ring takes keeps a
        # slot for its break code, so the first 31 enter and the rest are dropped, with one line
        # in the log. Those keys are not held: only the 31 that entered get their break codes
        # when all 70 are released, and none of those is lost to a full ring.
        keys = sorted(XT_FROM_SDL)[:70]
        # Handshakes, not waits: interrupts stay masked until the host has taken every key
        # event (e); the releases go once the game has taken the 31 make codes (s31).
        releases = ["s31"] + [f"u{sc}" for sc in keys] + ["s62"]
        run = run_probe({"VELTO_PROBE_MODE": "keys", "VELTO_PROBE_MASK_MS": "300", "VELTO_PROBE_RUN_MS": "500",
                         "VELTO_PROBE_PUSH_MASKED": ",".join([f"d{sc}" for sc in keys] + ["e"]),
                         "VELTO_PROBE_PUSH": ",".join(releases)},
                        script="# no events: the release sweep stays off\n")
        self.assertClean(run)
        self.assertNotIn("probe push failed", run.log)
        self.assertNotIn("probe sync timed out", run.log)
        self.assertEqual(run.log.count("the key ring is full"), 1, run.log)
        codes = [int(c, 16) for c in run.probe_line("probe keys ").split("codes=")[1].split(",") if c]
        self.assertEqual(codes, [XT_FROM_SDL[sc] for sc in keys[:31]] + [XT_FROM_SDL[sc] | 0x80 for sc in keys[:31]])

    def test_every_road_out_ends_with_status_0(self):
        roads = (
            ("game exit (platform_exit)", {"VELTO_PROBE_END": "exit"}, "probe done", "the game returned"),
            ("game entry returns", {"VELTO_PROBE_END": "return"},
             "[velto] the game returned; shutting down", None),
            ("window close", {"VELTO_PROBE_MODE": "quit"}, "probe quit pushed", "probe done"),
        )
        for name, env, present, absent in roads:
            with self.subTest(road=name):
                run = run_probe(dict({"VELTO_PROBE_RUN_MS": "300"}, **env))
                self.assertClean(run)
                self.assertNotIn("probe quit push failed", run.log)
                self.assertIn(present, run.log)
                if absent:
                    self.assertNotIn(absent, run.log)

    def test_no_episode_data_ends_with_status_1(self):
        run = run_probe({}, episodes=())
        self.assertEqual(run.rc, 1, run.err)
        self.assertIn("velto: No episode data found.\n\nVELTO1.STN and VELTO1.VOL must be beside the program, inside "
                      "the application bundle, or in the folder it was started from.\n", run.err)
        self.assertNotIn("probe start", run.out + run.err + run.log)

    def test_no_window_ends_with_status_1_before_the_game_starts(self):
        run = run_probe({"SDL_VIDEO_DRIVER": "velto-no-such-driver"})
        self.assertEqual(run.rc, 1, run.err + run.log)
        self.assertNotIn("probe start", run.out + run.err + run.log)

    def test_log_goes_to_the_write_folder_without_velto_log(self):
        # Standard output and error are pipes here, not terminals.
        # Status lines come once a second of the loop's clock: 2.5 s leave room for a late start.
        run = run_probe({"VELTO_DEBUG": "1", "VELTO_PROBE_RUN_MS": "2500"}, log=False)
        self.assertClean(run)
        self.assertIn("velto.log", run.files)
        self.assertIn("probe start mode=idle", run.log)
        self.assertIn("probe done", run.log)
        self.assertGreaterEqual(len(STATUS.findall(run.log)), 2, run.log)
        self.assertNotIn("probe", run.out)

    def test_scheduled_screenshots(self):
        cases = (
            ({"VELTO_SHOT_MS": "400,150", "VELTO_SHOT_PATH": "run"}, ["run-400ms.png", "run-150ms.png"]),
            ({"VELTO_SHOT_MS": "100"}, []),
            # Too long for the names built from it: refused at start.
            ({"VELTO_SHOT_MS": "100,oops", "VELTO_SHOT_PATH": "x" * 1010}, []),
        )
        for env, shots in cases:
            with self.subTest(env=env.get("VELTO_SHOT_MS")):
                # The last shot is due at 400 ms of the loop's clock: 1.5 s leave room for a late start.
                run = run_probe(dict({"VELTO_PROBE_RUN_MS": "1500"}, **env))
                self.assertClean(run)
                # A relative prefix means the start folder, not the data folder.
                written = re.findall(r"^screenshot: (\S+)$", run.log, re.M)
                self.assertEqual(written, [os.path.join(run.start, shot) for shot in shots])
                self.assertEqual([f for f in run.start_files if f.endswith(".png")], sorted(shots))
                self.assertEqual([f for f in run.files if f.endswith(".png")], [])
                if "VELTO_SHOT_PATH" in env and len(env["VELTO_SHOT_PATH"]) > 1000:
                    self.assertEqual(len(re.findall(r"^velto: the path in VELTO_SHOT_PATH is not used \(", run.err,
                                                    re.M)), 1, run.err)


if __name__ == "__main__":
    unittest.main()

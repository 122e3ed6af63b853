"""Writers against a kill: SIGKILL at random moments while files are written,
then each file must be the old complete file or a new complete one, never a
torn one.

Two levels:
- the writer driver (tests/support/kill_writer), which replaces one file in a
  loop through the project's one file writer (a save's size, a
  configuration's, and a large file that makes a kill inside a write likely)
  or makes WAV captures in a loop through the host's capture; killed many
  times at random moments, the version found must be the last one it
  reported, the one after it, or (when it reported none) the file it started
  with, and the killed writers' temporary files must not pile up; three
  drivers writing one file at once, round after round, must never fail (a
  false "cannot replace" line) and leave one writer's whole version;
- velto3 itself, headless, saving into slot 1 again and again on a level
  (VELTO3.SV1; the level start writes VELTO3.SVT, which only a killed run
  leaves behind) with a WAV capture on, and
  recording a demo through the developer keys (PREVDEMO.MNI), each ending by
  quitting (VELTO3.CFG); killed at random moments of a complete run's length
  (half of them near its end, where the configuration is written), with a
  complete run's files in place as the old ones; the next normal start then
  leaves no temporary file of any file of the save folder.
"""
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import unittest

import harness

DRIVER = os.path.join(harness.BUILD, "tests", "velto-kill-writer")
VELTO3 = os.path.join(harness.BUILD, "velto3")
RATE = 49716
HIGH_SCORE_COUNT = 10
SEED = int(os.environ.get("VELTO_KILL_SEED", random.SystemRandom().randrange(1 << 31)))


def version_of(data, size):
    """The driver's version held by a complete file of that size, else None."""
    if len(data) != size:
        return None
    version = int.from_bytes(data[:4], "little")
    fill = (version * 131 + 7) & 0xFF
    return version if data[4:] == bytes([fill]) * (size - 4) else None


def wav_frames(data):
    """Frames of a complete capture (a valid header whose sizes match the
    samples present), else None."""
    if len(data) < 44:
        return None
    riff, riff_size, wave, fmt, fmt_size, pcm, channels, rate, byte_rate, align, bits, tag, size = \
        struct.unpack("<4sI4s4sIHHIIHH4sI", data[:44])
    if (riff, wave, fmt, tag, fmt_size, pcm, channels, rate, byte_rate, align, bits) != \
            (b"RIFF", b"WAVE", b"fmt ", b"data", 16, 1, 1, RATE, 2 * RATE, 2, 16):
        return None
    if size % 2 or size != len(data) - 44 or riff_size != len(data) - 8:
        return None
    return size // 2


def capture_frames(capture):
    """The frames of the driver's capture number `capture` (its chunk sizes)."""
    chunks = 2 + capture * 7919 % 40
    return sum((256 + 2 * ((capture + i) % 100)) // 2 for i in range(chunks))


def valid_save(data):
    if len(data) != 24:
        return False
    words = struct.unpack("<12H", data)
    health, _, _, stars, level, bombs, cells = words[:7]
    return words[11] == (level + health + bombs + cells + stars) & 0xFFFF


def valid_config(data):
    lines = data[8:].split(b"\n")
    return len(data) > 8 and len(lines) == HIGH_SCORE_COUNT + 1 and lines[-1] == b"" and \
        all(line.split(b" ", 1)[0].isdigit() and b" " in line for line in lines[:-1])


def valid_demo(data):
    return len(data) >= 2 and len(data) == 2 + int.from_bytes(data[:2], "little")


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def kill_at(proc, seconds):
    time.sleep(seconds)
    os.killpg(proc.pid, signal.SIGKILL)
    proc.wait()


SOURCE = os.path.join(os.path.dirname(__file__), "..", "..")
# What opens a file for writing in C or C++.
WRITE_OPENS = re.compile(r'fopen\s*\([^;]*"[wa]|fopen\s*\([^;]*"r\+|ofstream|fstream|\bcreat\s*\(|O_WRONLY|O_RDWR')


WRITER = "platform/files/atomic_file.cpp:"


def temporaries(folder, name):
    """The writer's temporary files of `name` in folder."""
    return sorted(entry for entry in os.listdir(folder) if entry.startswith(name + ".velto-tmp~"))


class OneFileWriter(unittest.TestCase):
    def test_only_the_atomic_writer_opens_game_files_for_writing(self):
        """Every file the game writes (configuration, saves, demo) goes
        through WriteFileReplacing: nothing else under game/, platform/pc/
        or platform/files/ opens a file for writing."""
        found = []
        for top in ("game", os.path.join("platform", "pc"), os.path.join("platform", "files")):
            for folder, _, names in os.walk(os.path.join(SOURCE, top)):
                found += self.write_opens(folder, names)
        self.assertEqual([line for line in found if not line.startswith(WRITER)], [], "\n".join(found))
        self.assertTrue(any(line.startswith(WRITER) for line in found),
                        "the writer's own open is no longer recognised")

    @staticmethod
    def write_opens(folder, names):
        found = []
        for name in names:
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            with open(path, errors="replace") as f:
                for number, line in enumerate(f, 1):
                    if WRITE_OPENS.search(line):
                        found.append("%s:%d: %s" % (os.path.relpath(path, SOURCE), number, line.strip()))
        return found


class WriterDriverKills(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.access(DRIVER, os.X_OK):
            raise AssertionError(f"driver not built: {DRIVER}")
        print(f"kill test seed {SEED} (VELTO_KILL_SEED={SEED} repeats it)")

    def setUp(self):
        self.rng = random.Random(SEED)
        self.folder = tempfile.mkdtemp(prefix="velto-kill-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def killed_run(self, argv, window_s):
        """Starts the driver, kills it at a random moment of window_s seconds
        and returns its standard output."""
        out = os.path.join(self.folder, "out.txt")
        with open(out, "wb") as f:
            proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=f, stderr=subprocess.STDOUT,
                                    cwd=self.folder, start_new_session=True)
            kill_at(proc, self.rng.uniform(0.002, window_s))
        self.assertEqual(proc.returncode, -signal.SIGKILL, read(out))
        return read(out).decode(errors="replace")

    def test_replaced_file_is_always_one_whole_version(self):
        for size, runs in ((24, 30), (218, 30), (1 << 20, 40)):
            path = os.path.join(self.folder, "file-%d" % size)
            for run in range(runs):
                before = read(path)
                out = self.killed_run([DRIVER, "file", path, str(size)], 0.25)
                reported = [int(line.split()[1]) for line in out.splitlines() if line.startswith("wrote ")]
                data = read(path)
                last = reported[-1] if reported else None
                context = f"seed {SEED}, size {size}, run {run}, reported up to {last}"
                if last is None:
                    self.assertTrue(data == before or version_of(data, size) == 1, context)
                else:
                    self.assertIn(version_of(data, size), (last, last + 1), context)
                # Each writer first clears its dead predecessors' temporary
                # files: at most the one this run was killed with is left.
                self.assertLessEqual(len(temporaries(self.folder, os.path.basename(path))), 1, context)
            complete = subprocess.run([DRIVER, "file", path, str(size), "1", "9"], capture_output=True)
            self.assertEqual(complete.returncode, 0, complete.stderr)
            self.assertEqual(version_of(read(path), size), (9 << 24) + 1)
            self.assertEqual(temporaries(self.folder, os.path.basename(path)), [])

    def test_three_writers_of_one_file_at_once(self):
        """Three drivers replace one file together, round after round: none
        may fail (with one temporary name they renamed each other's file
        away: "cannot replace ... No such file or directory"), none may print
        a line, and the file is always one writer's whole version."""
        rounds, count = 40, 25
        for size in (218, 1 << 16):
            path = os.path.join(self.folder, "shared-%d" % size)
            for run in range(rounds):
                writers = [subprocess.Popen([DRIVER, "file", path, str(size), str(count), str(w)],
                                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                            stderr=subprocess.PIPE, cwd=self.folder) for w in (1, 2, 3)]
                errors = [w.communicate(timeout=60)[1].decode(errors="replace") for w in writers]
                context = f"size {size}, round {run}"
                self.assertEqual([w.returncode for w in writers], [0, 0, 0], f"{context}: {errors}")
                self.assertEqual(errors, ["", "", ""], context)
                self.assertIn(version_of(read(path), size), [(w << 24) + count for w in (1, 2, 3)], context)
                self.assertEqual(temporaries(self.folder, os.path.basename(path)), [], context)

    def first_report_s(self, argv):
        """How long the driver takes to its first line of output on this
        machine now (a sanitizer build under load is many times slower)."""
        start = time.monotonic()
        proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                cwd=self.folder, start_new_session=True)
        proc.stdout.readline()
        took = time.monotonic() - start
        proc.kill()
        proc.wait()
        proc.stdout.close()
        return took

    def test_wav_capture_is_old_or_new_and_whole(self):
        path = os.path.join(self.folder, "capture.wav")
        # Kills fall within a few captures' time, so that some land after a
        # capture completed and most inside one.
        window = max(0.15, 3 * self.first_report_s([DRIVER, "wav", os.path.join(self.folder, "probe.wav")]))
        captured = 0
        for run in range(50):
            before = read(path)
            out = self.killed_run([DRIVER, "wav", path], window)
            done = sum(1 for line in out.splitlines() if line.startswith("velto: wrote "))
            data = read(path)
            context = f"seed {SEED}, run {run}, {done} captures reported"
            if done == 0:
                self.assertTrue(data == before or wav_frames(data) == capture_frames(1), context)
            else:
                self.assertIn(wav_frames(data), (capture_frames(done), capture_frames(done + 1)), context)
            captured += done
        self.assertGreater(captured, 0, "no capture was ever completed before the kill")


# A game on map 1 from about 12.5 s: the level start writes VELTO3.SVT (which
# the orderly exit removes); F1, S and 1 save into slot 1 (from the help menu) three times; Esc and
# Y end the game, Enter the name of a score, Space the table; Q and Y quit,
# which writes VELTO3.CFG.
SAVE_SCRIPT = "".join("%d tap f1\n%d tap s\n%d tap 1\n%d tap space\n" % (t, t + 2000, t + 4000, t + 6500)
                      for t in range(14000, 38000, 8000)) + harness.quit_lines(39000)
# The developer switch on a new game of map 0, then F9 records a demo from the
# menu, which Esc and Y end (PREVDEMO.MNI); Q and Y quit (VELTO3.CFG).
DEMO_SCRIPT = ("4000 tap space\n4500 down ctrl\n4500 down backspace\n4500 down d\n4500 down esc\n"
               "12000 up d\n12000 up backspace\n12000 up ctrl\n12000 up esc\n13000 tap y\n"
               "16500 tap enter\n18500 tap space\n21000 tap f9\n23500 down right\n25000 tap space\n"
               "28000 up right\n28000 tap esc\n29500 tap y\n33000 tap q\n34500 tap y\n")


# The title comes after the credits: Esc asks to quit, Y confirms.
START_AND_QUIT_SCRIPT = "9000 tap esc\n11000 tap y\n"
# Every file the game keeps in the save folder.
SAVE_FOLDER_NAMES = ["VELTO3.CFG", "VELTO3.SVT"] + ["VELTO3.SV%d" % n for n in range(1, 10)]


class ProgramKills(unittest.TestCase):
    """velto3 killed at random moments; every file it writes is checked."""

    KILLS = 16

    @classmethod
    def setUpClass(cls):
        if not os.access(VELTO3, os.X_OK):
            raise AssertionError(f"program not built: {VELTO3}")

    def setUp(self):
        self.rng = random.Random(SEED + 1)

    def start(self, folder, save, script, level):
        env = harness.headless_env(folder, VELTO_SCRIPT=folder.write("script.txt", script),
                                   VELTO_AUDIO_WAV=folder.path("capture.wav"), VELTO_LEVEL=level)
        return subprocess.Popen([VELTO3, save], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, cwd=folder.root, start_new_session=True)

    def files(self, folder, save):
        return {"VELTO3.CFG": (os.path.join(save, "VELTO3.CFG"), valid_config),
                "VELTO3.SV1": (os.path.join(save, "VELTO3.SV1"), valid_save),
                "VELTO3.SVT": (os.path.join(save, "VELTO3.SVT"), valid_save),
                "PREVDEMO.MNI": (os.path.join(folder.data, "PREVDEMO.MNI"), valid_demo),
                "capture.wav": (folder.path("capture.wav"), lambda data: wav_frames(data) is not None)}

    def check_kills(self, script, level, wanted):
        with harness.RunFolder(prefix="velto-kill-", copy_episodes=True) as folder:
            save = folder.path("save")
            os.makedirs(save)
            # A complete run: its length, and the old files of the killed runs.
            began = time.monotonic()
            proc = self.start(folder, save, script, level)
            self.assertEqual(proc.wait(timeout=120), 0, folder.read_log())
            length = time.monotonic() - began
            harness.check_sanitizers("", folder.read_log())
            files = self.files(folder, save)
            old = {name: read(path) for name, (path, _) in files.items()}
            for name in wanted:
                self.assertIsNotNone(old[name], f"the complete run wrote no {name}")
                self.assertTrue(files[name][1](old[name]), f"the complete run's {name} is not valid")
            seen = {}
            for kill in range(self.KILLS):
                for name, (path, _) in files.items():
                    if old[name] is None:
                        if os.path.exists(path):
                            os.remove(path)
                    else:
                        with open(path, "wb") as f:
                            f.write(old[name])
                at = self.rng.uniform(0.05, length) if kill % 3 else self.rng.uniform(0.8 * length, length)
                kill_at(self.start(folder, save, script, level), at)
                for name, (path, valid) in files.items():
                    data = read(path)
                    self.assertTrue(data == old[name] or (data is not None and valid(data)),
                                    f"seed {SEED}: {name} torn after a kill at {at:.2f} s of {length:.2f} s "
                                    f"({len(data) if data is not None else 'no'} bytes)")
                    seen[name] = seen.get(name, 0) + (data is not None and data != old[name])
            print(f"seed {SEED}: a complete run {length:.2f} s; new files found after {self.KILLS} kills: {seen}")
            # The next normal start sweeps the killed writers' temporary files
            # of every file the game keeps in the save folder, also of those
            # that run does not write.
            left = [entry for name in SAVE_FOLDER_NAMES for entry in temporaries(save, name)]
            # A kill lands inside a write only now and then: one leftover of
            # every name, as a writer killed in the middle of its write leaves
            # it (unlocked), makes the check certain.
            for name in SAVE_FOLDER_NAMES:
                with open(os.path.join(save, name + ".velto-tmp~Killed"), "wb") as f:
                    f.write(b"half")
            env = harness.headless_env(folder, VELTO_SCRIPT=folder.write("quit.txt", START_AND_QUIT_SCRIPT))
            result = harness.run(folder, [VELTO3, save], env, timeout=120)
            self.assertEqual(result.rc, 0, result.err + folder.read_log())
            remaining = [entry for name in SAVE_FOLDER_NAMES for entry in temporaries(save, name)]
            self.assertEqual(remaining, [], f"seed {SEED}: left after a normal start (the kills left {left})")

    def test_saves_configuration_and_capture(self):
        self.check_kills(SAVE_SCRIPT, "1", ("VELTO3.CFG", "VELTO3.SV1", "capture.wav"))

    def test_demo_recording(self):
        self.check_kills(DEMO_SCRIPT, "0", ("VELTO3.CFG", "PREVDEMO.MNI"))


if __name__ == "__main__":
    unittest.main()

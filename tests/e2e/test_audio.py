"""Audio end to end: the real host around the audio probe
(tests/support/host_probe/audio_entry.cpp), headless with the dummy audio
driver and VELTO_AUDIO_WAV. The probe plays an OPL2 tune and a 440 Hz speaker
tone and ends through platform_exit, which stops the stream and puts the
capture (streamed into "<path>.tmp") at its path: the WAV must be there,
valid, with no temporary left. The game's capture into a named pipe streams
to its reader; when the reader goes, the capture stops with one line and
the game plays on to its orderly exit.
"""
import array
import math
import os
import re
import sys
import unittest
import wave

import harness

PROBE = os.path.join(harness.BUILD, "tests", "velto-probe-audio")
VELTO3 = os.path.join(harness.BUILD, "velto3")
RATE = 49716


def rms(samples):
    return math.sqrt(sum(s * s for s in samples) / len(samples)) if samples else 0.0


class AudioCapture(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # CTest runs these after the build: a missing probe is a broken build.
        if not os.access(PROBE, os.X_OK):
            raise AssertionError(f"probe not built: {PROBE}")

    def run_probe(self, folder):
        wav = folder.path("capture.wav")
        p = harness.run(folder, [PROBE], harness.headless_env(folder, VELTO_AUDIO_WAV=wav))
        log = folder.read_log()
        harness.check_sanitizers(p.err, log)
        self.assertEqual(p.rc, 0, f"stderr:\n{p.err}\nlog:\n{log}")
        self.assertNotIn("running silently", log, "the dummy driver must open")
        return wav, log

    def test_capture_holds_the_tune_and_the_tone(self):
        with harness.RunFolder(prefix="velto-audio-") as folder:
            path, log = self.run_probe(folder)
            m = re.search(r"^probe audio tune_ms=(\d+) tone_ms=(\d+)$", log, re.M)
            self.assertIsNotNone(m, log)
            tune_ms, tone_ms = int(m.group(1)), int(m.group(2))

            # The header written after the last chunk matches the file exactly.
            self.assertFalse(os.path.exists(path + ".tmp"))
            size = os.path.getsize(path)
            with open(path, "rb") as f:
                head = f.read(44)
            self.assertEqual(head[0:4], b"RIFF")
            self.assertEqual(int.from_bytes(head[4:8], "little"), size - 8)
            self.assertEqual(int.from_bytes(head[40:44], "little"), size - 44)

            with wave.open(path, "rb") as w:
                self.assertEqual((w.getnchannels(), w.getsampwidth(), w.getframerate()), (1, 2, RATE))
                frames = w.getnframes()
                samples = array.array("h", w.readframes(frames))
            if sys.byteorder == "big":
                samples.byteswap()

            # Played in real time: at least the probe's own run, at most that plus start-up.
            seconds = frames / RATE
            played = (tune_ms + tone_ms) / 1000
            self.assertGreater(seconds, played * 0.8, f"{seconds:.2f} s captured for {played:.2f} s played")
            self.assertLess(seconds, played + 10)

            # Somewhere the OPL2 tune sounds: a loud 50 ms window that is not the square wave.
            window = RATE // 20
            windows = [samples[i:i + window] for i in range(0, len(samples) - window, window)]
            tune = [w for w in windows if rms(w) > 1000 and any(abs(s) not in (0, 6000) for s in w)]
            self.assertGreater(len(tune), 0.5 * tune_ms / 50, "the tune is audible")

            # And the speaker tone: exactly +-6000 at about 440 Hz.
            tone = [w for w in windows if all(abs(s) == 6000 for s in w)]
            self.assertGreater(len(tone), 0.5 * tone_ms / 50, "the speaker tone is audible")
            w = tone[len(tone) // 2]
            rising = sum(1 for a, b in zip(w, w[1:]) if a < 0 < b)
            self.assertAlmostEqual(rising * RATE / len(w), 440, delta=25)


class CaptureIntoAPipe(unittest.TestCase):
    def test_the_capture_streams_until_its_reader_leaves_and_the_game_plays_on(self):
        # On the real clock, so the game plays for seconds after the reader
        # has gone; the script quits from the title (a second pair should the
        # first land before it).
        folder, save = harness.folder_with_save(self, "velto-audio-")
        fifo, reader = harness.pipe_with_reader(folder, "capture.wav")
        script = folder.write("script.txt", "9000 tap esc\n10500 tap y\n12500 tap esc\n14000 tap y\n")
        env = harness.headless_env(folder, VELTO_AUDIO_WAV=fifo, VELTO_LOCKSTEP="0", VELTO_SCRIPT=script)
        wanted = 44 + 16 * 256  # the header and sixteen chunks
        with harness.Started(folder, [VELTO3, save], env) as run:
            with reader:
                got = harness.read_pipe(reader.fileno(), lambda got: len(got) >= wanted, 60)
            rc = run.wait(timeout=90)
            text = run.output()
        log = folder.read_log()
        harness.check_sanitizers(text, log)
        self.assertEqual(rc, 0, text + log)
        self.assertGreaterEqual(len(got), wanted, "the capture did not stream to the pipe")
        self.assertEqual(got[0:4] + got[8:12], b"RIFFWAVE")
        self.assertEqual(log.count("velto: writing the audio capture %s failed; capture stopped\n" % fifo), 1, log)
        self.assertEqual(log.count("audio capture"), 1, log)
        self.assertIn("\n" * 22, log, "the game did not reach its orderly exit")
        self.assertTrue(os.path.exists(os.path.join(save, "VELTO3.CFG")), "no configuration was written")
        self.assertEqual(sorted(os.listdir(folder.root)),
                         sorted(["capture.wav", "data", "home", "save", "script.txt", "velto.log"]))


if __name__ == "__main__":
    unittest.main()

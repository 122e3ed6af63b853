"""Both programs start headless on the generated episode: a scheduled
screenshot shows the credits box drawn in the episode's font, a scripted Esc
on the title and Y to the quit question end the program with exit code 0, and the configuration file appears in the
save folder named on the command line, and nothing is logged about entries past the end of a file. A video start
that fails ends the program with its reason, and an episode file that cannot be read is named."""
import errno
import os
import random
import shutil
import struct
import unittest

import harness
import png_check
from text_cells import Font

# The credits box is up from about 2.5 s to 7.5 s after the host loop starts.
SHOT_MS = 4000
# After the credits comes the title: Esc there asks to quit, Y confirms.
SCRIPT = "9000 tap esc\n11000 tap y\n"

DEFAULT_KEYS = bytes([0x48, 0x50, 0x4B, 0x4D, 0x39, 0x38])


class StartupTest(unittest.TestCase):
    def run_program(self, episode):
        folder = harness.RunFolder(copy_episodes=True)
        self.addCleanup(folder.cleanup)
        save = folder.path("save")
        os.makedirs(save)
        env = harness.headless_env(folder, VELTO_SCRIPT=folder.write("script.txt", SCRIPT),
                                   VELTO_SHOT_MS=str(SHOT_MS), VELTO_SHOT_PATH=folder.path("shot"))
        program = os.path.join(harness.BUILD, "velto%d" % episode)
        result = harness.run(folder, [program, save], env, timeout=90)
        log_text = folder.read_log()
        harness.check_sanitizers(result.err, log_text)
        return result, folder.root, save, folder.data, log_text

    def check_program(self, episode):
        result, root, save, data, log_text = self.run_program(episode)
        self.assertEqual(result.rc, 0, log_text)
        # The generated episode is whole: no entry's data lies past the end of its file.
        self.assertNotIn("past the end", result.err + log_text)

        # The configuration: the default keys and switches, then ten lines.
        config = os.path.join(save, "VELTO%d.CFG" % episode)
        self.assertTrue(os.path.exists(config), os.listdir(save))
        with open(config, "rb") as f:
            written = f.read()
        self.assertEqual(written[:8], DEFAULT_KEYS + b"\x01\x01")
        lines = written[8:].split(b"\n")
        self.assertEqual(len(lines), 11)
        self.assertEqual(lines[-1], b"")
        self.assertTrue(lines[0].startswith(b"1000000 "))
        self.assertEqual(lines[9], b"0 ")
        # The exit text screen leaves its line feeds in the log.
        self.assertIn("\n" * 22, log_text)

        shot = os.path.join(root, "shot-%dms.png" % SHOT_MS)
        self.assertTrue(os.path.exists(shot), log_text)
        width, height, rgb, _ = png_check.read_png(shot)
        scale = width // 320
        self.assertEqual((width, height), (320 * scale, 200 * scale))

        def pixel(x, y):
            i = 3 * ((y * scale) * width + x * scale)
            return rgb[i:i + 3]

        self.assertGreater(len({bytes(pixel(x, y)) for y in range(0, 200, 2) for x in range(0, 320, 2)}), 2,
                           "the screenshot is blank")

        # The text cells of the box equal the glyphs drawn over the frame
        # interior, colour index for colour index through one palette.
        palette = {}
        lines = ((16, 5, "A game by"), (13, 7, "Wendel K Marrow"), (19, 9, "and"), (14, 13, "Version 1.20"))
        failed = Font(data, episode).mismatch(lambda x, y: bytes(pixel(x, y)), lines, palette)
        self.assertIsNone(failed)
        self.assertGreaterEqual(len(set(palette.values())), 2, "text and paper differ")

    def test_velto3(self):
        self.check_program(3)

    def test_velto1(self):
        self.check_program(1)


NO_EPISODE = ("velto: No episode data found.\n\n%s and %s must be beside the program, inside the application "
              "bundle, or in the folder it was started from.\n")


class OwnEpisodeTest(unittest.TestCase):
    """The folder search takes any episode; each program then needs its own
    pair there and otherwise ends with status 1 and the no-episode message
    naming its own files."""

    def test_a_folder_without_the_programs_own_pair_ends_with_its_names(self):
        cases = (
            (3, ("VELTO1.STN", "VELTO1.VOL")),
            (1, ("VELTO3.STN", "VELTO3.VOL")),
            (3, ("VELTO1.STN", "VELTO1.VOL", "VELTO3.STN")),
            (3, ()),
        )
        for episode, present in cases:
            with self.subTest(program="velto%d" % episode, files=present):
                folder = harness.RunFolder(episodes=())
                self.addCleanup(folder.cleanup)
                for name in present:
                    shutil.copy(os.path.join(harness.EPISODE_DIR, name), folder.data)
                # Should the program start after all, the script ends it with status 0.
                env = harness.headless_env(folder, VELTO_SCRIPT=folder.write("script.txt", SCRIPT))
                program = os.path.join(harness.BUILD, "velto%d" % episode)
                result = harness.run(folder, [program], env, timeout=90)
                log_text = folder.read_log()
                harness.check_sanitizers(result.err, log_text)
                self.assertEqual(result.rc, 1, result.err + log_text)
                own = ("VELTO%d.STN" % episode, "VELTO%d.VOL" % episode)
                self.assertIn(NO_EPISODE % own, result.err)
                self.assertEqual(sorted(os.listdir(folder.data)), sorted(present))


class UnreadablePairTest(unittest.TestCase):
    """The program's own pair is in the data folder but one file of it cannot
    be read by the player (root's and 0600 for a run as nobody, the player's
    own at 0000 otherwise): status 1 and the no-episode message, followed by
    a paragraph naming that file by its full path with the reason; the same
    text is the message box's."""

    def test_the_file_that_cannot_be_read_is_named(self):
        for name in ("VELTO3.STN", "VELTO3.VOL"):
            with self.subTest(name):
                folder = harness.RunFolder(episodes=())
                self.addCleanup(folder.cleanup)
                for own in ("VELTO3.STN", "VELTO3.VOL"):
                    shutil.copy(os.path.join(harness.EPISODE_DIR, own), folder.data)
                # Should the program start after all, the script ends it with status 0.
                env = harness.headless_env(folder, VELTO_SCRIPT=folder.write("script.txt", SCRIPT))
                argv = harness.unprivileged(folder, [os.path.join(harness.BUILD, "velto3")])
                path = os.path.join(folder.data, name)
                if os.geteuid() == 0:
                    os.chown(path, 0, 0)
                    os.chmod(path, 0o600)
                else:
                    os.chmod(path, 0)
                result = harness.run(folder, argv, env, timeout=90)
                log_text = folder.read_log()
                harness.check_sanitizers(result.err, log_text)
                self.assertEqual(result.rc, 1, result.err + log_text)
                named = "\n\nA file of the pair is there but cannot be read (%s): %s\n" % (
                    os.strerror(errno.EACCES), path)
                self.assertIn(NO_EPISODE[:-1] % ("VELTO3.STN", "VELTO3.VOL") + named, result.err)
                self.assertEqual(result.err.count(path), 1, result.err)
                self.assertEqual(sorted(os.listdir(folder.data)), ["VELTO3.STN", "VELTO3.VOL"])


class VideoStartTest(unittest.TestCase):
    """A video start that fails (an unknown video driver, a renderer that
    cannot be made) ends the program with status 1 and its reason, naming
    the failing call, on standard error and in the log. With no display to
    show a message box on, a second line says that no box can be shown."""

    def test_a_failed_video_start_says_why(self):
        cases = (
            ("an unknown video driver", {"SDL_VIDEO_DRIVER": "velto-no-such-driver"}, "SDL_Init: "),
            ("an unknown renderer", {"SDL_RENDER_DRIVER": "velto-no-such-renderer"}, "SDL_CreateWindowAndRenderer: "),
        )
        for label, extra, call in cases:
            with self.subTest(label):
                folder = harness.RunFolder(copy_episodes=True)
                self.addCleanup(folder.cleanup)
                # Should the program start after all, the script ends it with status 0.
                env = harness.headless_env(folder, VELTO_SCRIPT=folder.write("script.txt", SCRIPT), **extra)
                # No display server either: the message box has nowhere to go.
                for name in ("DISPLAY", "WAYLAND_DISPLAY"):
                    env.pop(name, None)
                result = harness.run(folder, [os.path.join(harness.BUILD, "velto3"), folder.home], env, timeout=90)
                log_text = folder.read_log()
                harness.check_sanitizers(result.err, log_text)
                self.assertEqual(result.rc, 1, result.err + log_text)
                line = "velto: The game's window cannot be opened (" + call
                lines = [text for text in result.err.splitlines() if text.startswith(line)]
                self.assertEqual(len(lines), 1, result.err)
                self.assertTrue(lines[0].endswith(")."), lines[0])
                self.assertGreater(len(lines[0]), len(line) + 2, "SDL's reason follows the call")
                self.assertIn(lines[0] + "\n", log_text)
                # Right after it, the line that no box shows it, with SDL's reason.
                after = result.err.splitlines()[result.err.splitlines().index(lines[0]) + 1:]
                self.assertTrue(after and after[0].startswith("velto: no message box can be shown ("), result.err)
                self.assertTrue(after[0].endswith(")") and len(after[0]) > 40, after[0])
                self.assertIn(lines[0] + "\n" + after[0] + "\n", log_text)
                self.assertFalse(os.path.exists(os.path.join(folder.home, "VELTO3.CFG")), "the game never ran")


DAMAGED = "velto: The episode data is damaged.\n\n"


class DamagedEpisodeTest(unittest.TestCase):
    """A copy of the generated episode with one group file damaged: velto3
    ends at start, before the title, with status 1 and a message saying what
    is wrong and naming the file with its folder (the same text goes to a
    message box); damage only to data the game does without is logged and
    the game plays."""

    def damaged_copy(self, name, damage):
        folder = harness.RunFolder(copy_episodes=True)
        self.addCleanup(folder.cleanup)
        path = os.path.join(folder.data, name)
        with open(path, "rb") as f:
            data = f.read()
        with open(path, "wb") as f:
            f.write(damage(data))
        # Should the program start, the script ends it at the title with status 0.
        env = harness.headless_env(folder, VELTO_SCRIPT=folder.write("script.txt", SCRIPT))
        result = harness.run(folder, [os.path.join(harness.BUILD, "velto3"), folder.home], env, timeout=90)
        log_text = folder.read_log()
        harness.check_sanitizers(result.err, log_text)
        return folder, result, log_text

    def run_damaged(self, name, damage):
        folder, result, log_text = self.damaged_copy(name, damage)
        self.assertEqual(result.rc, 1, result.err + log_text)
        self.assertEqual(result.err.count(DAMAGED), 1, result.err)
        message = result.err[result.err.index(DAMAGED) + len(DAMAGED):]
        lines = message.split("\n")
        self.assertIn(name, lines[0])
        # After the reason, the file by its full path: the data folder's copy.
        self.assertEqual(lines[1], "", message)
        self.assertEqual(lines[2], os.path.join(os.path.realpath(folder.data), name), message)
        self.assertFalse(os.path.exists(os.path.join(folder.home, "VELTO3.CFG")), "the game never ran")
        return message

    def test_an_empty_cut_zero_filled_or_random_file_ends_at_start(self):
        noise = random.Random(7)
        cases = (
            ("VELTO3.STN", "empty", lambda data: b"",
             "VELTO3.STN holds 0 bytes, less than its 960-byte directory."),
            ("VELTO3.STN", "cut inside its directory", lambda data: data[:500],
             "VELTO3.STN holds 500 bytes, less than its 960-byte directory."),
            ("VELTO3.STN", "cut in half", lambda data: data[:len(data) // 2], "In VELTO3.STN the data of the entry "),
            ("VELTO3.STN", "random", lambda data: bytes(noise.getrandbits(8) for _ in range(len(data))), None),
            ("VELTO3.VOL", "cut in half", lambda data: data[:len(data) // 2], "In VELTO3.VOL the data of the entry "),
            # An unfinished or preallocated copy: every level would play empty.
            ("VELTO3.VOL", "zeros of its size", lambda data: bytes(len(data)),
             "The entry C1.MNI is in neither VELTO3.STN nor VELTO3.VOL. VELTO3.VOL holds no entry"),
        )
        for name, label, damage, start in cases:
            with self.subTest(file=name, damage=label):
                message = self.run_damaged(name, damage)
                if start is not None:
                    self.assertTrue(message.startswith(start), message)

    def test_a_slot_past_the_end_the_game_does_not_read_is_logged_and_the_game_plays(self):
        def add_slot(data):
            # A README.TXT slot after the last one, its data past the end.
            slot = next(i for i in range(48) if data[i * 20] == 0)
            record = b"README.TXT".ljust(12, b"\0") + struct.pack("<II", len(data), 1200)
            return data[:slot * 20] + record + data[slot * 20 + 20:]

        folder, result, log_text = self.damaged_copy("VELTO3.VOL", add_slot)
        self.assertEqual(result.rc, 0, result.err + log_text)
        line = ("velto: in %s the data of the entry README.TXT lies past the end of the file; the game goes on "
                "without it\n" % os.path.join(os.path.realpath(folder.data), "VELTO3.VOL"))
        # Said once: on standard error, or in the log when that takes it over.
        self.assertEqual((result.err + log_text).count(line), 1, result.err + log_text)
        self.assertNotIn(DAMAGED, result.err + log_text)
        # The title's quit question was answered: the orderly exit wrote the configuration.
        self.assertTrue(os.path.exists(os.path.join(folder.home, "VELTO3.CFG")), result.err + log_text)


if __name__ == "__main__":
    unittest.main()

"""The paths a player gives mean what they meant where the command was typed,
and a save folder that cannot be used stops the program at start.

velto3 runs headless from a temporary folder with a relative save folder
that is not there yet and relative host paths (data, log, script,
screenshots, audio capture, frame hashes): the save folder is created there,
a game is saved with F1 and the orderly exit writes the configuration into
it, and every other file lands beside it, none in the data folder. A plain
file, a folder no user can write, a folder whose parent cannot be made, a
dangling link, a link loop and a folder too long for the game's paths each
end the program before the log and the window, with the system's reason and
the folder on standard error and exit status 1. velto3 finds its own pair of
group files past a folder that holds only episode one's; found where the
program may not write and with no per-user folder to copy it to, it says
why. A relative XDG_DATA_HOME is ignored. A screenshot path is used when
the names built from it fit, and refused when they cannot."""
import errno
import os
import shutil
import struct
import unittest

import harness

# The game on map 1 runs from about 12.5 s (after the level box); F1, S and 3
# save into slot 3, Space closes the box; then the game and the program end.
SAVE_SCRIPT = "14000 tap f1\n16000 tap s\n18000 tap 3\n20500 tap space\n" + harness.quit_lines(22000)
# Esc and Y on the title: the program quits.
QUIT_SCRIPT = "9000 tap esc\n11000 tap y\n"
SHOT_MS = 4000
# The longest save folder the game can use (see platform/pc/game_entry.h).
SAVE_FOLDER_MAX_LENGTH = 995
# Neither root nor any other user may create anything in it.
UNWRITABLE = "/sys"

VELTO3 = os.path.join(harness.BUILD, "velto3")


def refusal(folder, error):
    return "velto: The save folder cannot be used (%s): %s\n" % (os.strerror(error), folder)


def start_folder(folder):
    """The run's start folder as the program sees it (getcwd: no symbolic links)."""
    return os.path.realpath(folder.root)


def long_folder(root, length):
    """A path below root of exactly length characters, in components short
    enough for any file system."""
    parts, used = [], len(root)
    while used < length:
        piece = min(200, length - used - 1)
        parts.append("p" * max(piece, 1))
        used += 1 + len(parts[-1])
    path = os.path.join(root, *parts)
    assert len(path) == length, (len(path), length)
    return path


# A second run restores slot 3 from the main menu (the restored map 1 runs
# from about 15 s) and saves it into slot 4: slot 4 holds map 1 only when the
# restore read slot 3 from the same folder (a new game starts on map 0).
RESTORE_SCRIPT = ("9000 tap r\n10500 tap r\n14500 tap 3\n21000 tap f1\n23000 tap s\n25000 tap 4\n"
                  "27500 tap space\n" + harness.quit_lines(29000))
# A relative save folder of 200 characters, in components any file system takes.
LONG_RELATIVE = "/".join(["q" * 48] * 4) + "/ssss"


def saved_level(path):
    """The level of a saved game, after checking its checksum."""
    with open(path, "rb") as f:
        words = struct.unpack("<12H", f.read())
    health, _, _, stars, level, bombs, cells = words[:7]
    assert words[11] == (level + health + bombs + cells + stars) & 0xFFFF, words
    return level


class RelativePathsTest(unittest.TestCase):
    def test_a_relative_save_folder_and_relative_host_paths_mean_the_start_folder(self):
        self.assertEqual(len(LONG_RELATIVE), 200)
        for relative in ("saves/game", LONG_RELATIVE):
            with self.subTest(relative[:20]):
                self.check_relative_paths(relative)

    def check_relative_paths(self, relative):
        folder = harness.RunFolder(copy_episodes=True)
        self.addCleanup(folder.cleanup)
        folder.write("script.txt", SAVE_SCRIPT)
        os.makedirs(folder.path("out"))
        env = harness.headless_env(folder, VELTO_DATA_DIR="data", VELTO_LOG="out/run.log",
                                   VELTO_SCRIPT="script.txt", VELTO_SHOT_MS=str(SHOT_MS), VELTO_SHOT_PATH="out/shot",
                                   VELTO_AUDIO_WAV="out/capture.wav", VELTO_FRAME_HASH="out/frames.txt",
                                   VELTO_LEVEL="1")
        data_before = sorted(os.listdir(folder.data))
        # Started from folder.root, which is where the save folder is to be.
        result = harness.run(folder, [VELTO3, relative], env, timeout=150)
        log_text = folder.read_log(folder.path("out", "run.log"))
        harness.check_sanitizers(result.err, log_text)
        self.assertEqual(result.rc, 0, result.err + log_text[-3000:])

        save = folder.path(*relative.split("/"))
        self.assertTrue(os.path.isdir(save), os.listdir(folder.root))
        names = os.listdir(save)
        self.assertIn("VELTO3.CFG", names)
        self.assertEqual(saved_level(os.path.join(save, "VELTO3.SV3")), 1)

        for name in ("shot-%dms.png" % SHOT_MS, "capture.wav", "frames.txt"):
            self.assertTrue(os.path.exists(folder.path("out", name)), (name, os.listdir(folder.path("out"))))
        self.assertGreater(os.path.getsize(folder.path("out", "frames.txt")), 0)
        # Nothing of it in the data folder, which is the working folder.
        self.assertEqual(sorted(os.listdir(folder.data)), data_before)

        # The next run restores from that folder and keeps its configuration there.
        with open(os.path.join(save, "VELTO3.CFG"), "rb") as f:
            first_configuration = f.read()
        folder.write("script.txt", RESTORE_SCRIPT)
        env = harness.headless_env(folder, VELTO_DATA_DIR="data", VELTO_LOG="out/run2.log", VELTO_SCRIPT="script.txt")
        result = harness.run(folder, [VELTO3, relative], env, timeout=150)
        log_text = folder.read_log(folder.path("out", "run2.log"))
        harness.check_sanitizers(result.err, log_text)
        self.assertEqual(result.rc, 0, result.err + log_text[-3000:])
        self.assertEqual(saved_level(os.path.join(save, "VELTO3.SV4")), 1, log_text[-3000:])
        with open(os.path.join(save, "VELTO3.CFG"), "rb") as f:
            self.assertEqual(f.read()[:8], first_configuration[:8])
        self.assertEqual(sorted(os.listdir(folder.data)), data_before)


class SaveFolderCheckTest(unittest.TestCase):
    def test_a_save_folder_that_cannot_be_used_ends_the_program_at_start(self):
        self.assertTrue(os.path.isdir(UNWRITABLE), UNWRITABLE + " is the folder nobody can write")
        folder = harness.RunFolder(copy_episodes=True)
        self.addCleanup(folder.cleanup)
        folder.write("plain", "not a folder")
        os.symlink(folder.path("nowhere"), folder.path("dangling"))
        os.symlink(folder.path("loop"), folder.path("loop"))
        start = start_folder(folder)
        too_long = long_folder(start, SAVE_FOLDER_MAX_LENGTH + 1)
        # (label, argument, the folder named, the reasons: root and other
        # users may be told apart where the system checks permission first)
        cases = (
            ("a plain file", "plain", os.path.join(start, "plain"), (errno.ENOTDIR,)),
            ("below a plain file", "plain/saves", os.path.join(start, "plain", "saves"), (errno.ENOTDIR,)),
            ("a folder nobody can write", UNWRITABLE, UNWRITABLE, (errno.EACCES,)),
            ("a parent that cannot be made", UNWRITABLE + "/velto/saves", UNWRITABLE + "/velto/saves",
             (errno.EPERM, errno.EACCES)),
            ("longer than the game's paths", os.path.relpath(too_long, start), too_long, (errno.ENAMETOOLONG,)),
            ("a dangling link", "dangling", os.path.join(start, "dangling"), (errno.ENOENT,)),
            ("a link loop", "loop/saves", os.path.join(start, "loop", "saves"), (errno.ELOOP,)),
        )
        for label, argument, shown, errors in cases:
            with self.subTest(label):
                # Should the program start after all, the script ends it with status 0.
                env = harness.headless_env(folder, VELTO_SCRIPT="script.txt")
                folder.write("script.txt", QUIT_SCRIPT)
                if os.path.exists(folder.log):
                    os.remove(folder.log)
                result = harness.run(folder, [VELTO3, argument], env, timeout=90)
                harness.check_sanitizers(result.err, "")
                self.assertEqual(result.rc, 1, result.err + folder.read_log())
                # Where no box can be shown (no display), a line says so after the refusal.
                said = "".join(line for line in result.err.splitlines(True)
                               if not line.startswith("velto: no message box can be shown ("))
                self.assertIn(said, [refusal(shown, error) for error in errors])
                # Before the log is opened, so before the window.
                self.assertFalse(os.path.exists(folder.log))
                self.assertFalse(os.path.exists(too_long))
        with open(folder.path("plain")) as f:
            self.assertEqual(f.read(), "not a folder")
        self.assertFalse(os.path.lexists(folder.path("nowhere")))

    def test_the_longest_usable_folder_is_created_with_its_parents(self):
        folder = harness.RunFolder(copy_episodes=True)
        self.addCleanup(folder.cleanup)
        start = start_folder(folder)
        longest = long_folder(start, SAVE_FOLDER_MAX_LENGTH)
        env = harness.headless_env(folder, VELTO_SCRIPT=folder.write("script.txt", QUIT_SCRIPT))
        result = harness.run(folder, [VELTO3, os.path.relpath(longest, start)], env, timeout=90)
        log_text = folder.read_log()
        harness.check_sanitizers(result.err, log_text)
        self.assertEqual(result.rc, 0, result.err + log_text[-3000:])
        self.assertTrue(os.path.isdir(longest))


class OwnPairTest(unittest.TestCase):
    def test_velto3_finds_its_own_pair_past_a_folder_of_episode_one(self):
        folder = harness.RunFolder(episodes=())
        self.addCleanup(folder.cleanup)
        for name in ("VELTO1.STN", "VELTO1.VOL"):
            shutil.copy(os.path.join(harness.EPISODE_DIR, name), folder.data)
        for name in ("VELTO3.STN", "VELTO3.VOL"):
            shutil.copy(os.path.join(harness.EPISODE_DIR, name), folder.root)
        env = harness.headless_env(folder, VELTO_SCRIPT=folder.write("script.txt", QUIT_SCRIPT))
        result = harness.run(folder, [VELTO3], env, timeout=90)
        log_text = folder.read_log()
        harness.check_sanitizers(result.err, log_text)
        self.assertEqual(result.rc, 0, result.err + log_text[-3000:])
        # The start folder is the data folder, used in place: the
        # configuration is there and nothing went to the per-user folder.
        self.assertTrue(os.path.exists(folder.path("VELTO3.CFG")), os.listdir(folder.root))
        self.assertFalse(os.path.exists(os.path.join(folder.home, ".local", "share", "plovix")))
        self.assertEqual(sorted(os.listdir(folder.data)), ["VELTO1.STN", "VELTO1.VOL"])


def bundle_with_episodes(folder, copy=True):
    """A bundle's resource folder in folder holding episode three's pair:
    the search never uses it in place."""
    bundle = folder.path("Game.app", "Contents", "Resources")
    os.makedirs(bundle)
    for name in ("VELTO3.STN", "VELTO3.VOL"):
        if copy:
            shutil.copy(os.path.join(harness.EPISODE_DIR, name), bundle)
        else:
            open(os.path.join(bundle, name), "wb").close()
    return bundle


class NoWritableFolderTest(unittest.TestCase):
    """The pair is found but may not be written where it is and there is no
    per-user folder to copy it to: the message says so, naming each folder
    with its reason, not that no episode data was found."""

    def test_the_message_names_each_folder_and_its_reason(self):
        head = ("velto: The game's files cannot be written anywhere.\n\nThe folder of VELTO3.STN and VELTO3.VOL "
                "cannot be written (it is inside an application bundle): %s\n\n")
        for label in ("no per-user folder can be made", "the per-user folder cannot be written"):
            with self.subTest(label):
                folder = harness.RunFolder(episodes=())
                self.addCleanup(folder.cleanup)
                bundle = bundle_with_episodes(folder, copy=False)
                if label == "no per-user folder can be made":
                    data_home = UNWRITABLE + "/velto-share"
                    pref_part = "The per-user folder cannot be made ("
                else:
                    data_home = folder.path("share")
                    os.makedirs(os.path.join(data_home, "plovix"))
                    os.symlink(UNWRITABLE, os.path.join(data_home, "plovix", "Velto"))
                    pref_part = "The per-user folder cannot take a copy (%s): %s\n" % (
                        os.strerror(errno.EACCES), os.path.join(data_home, "plovix", "Velto"))
                env = harness.headless_env(folder, VELTO_DATA_DIR=bundle, XDG_DATA_HOME=data_home,
                                           VELTO_SCRIPT=folder.write("script.txt", QUIT_SCRIPT))
                result = harness.run(folder, [VELTO3], env, timeout=90)
                harness.check_sanitizers(result.err, "")
                self.assertEqual(result.rc, 1, result.err)
                self.assertIn(head % bundle + pref_part, result.err)
                self.assertNotIn("No episode data found", result.err)


class RelativeDataHomeTest(unittest.TestCase):
    def test_a_relative_xdg_data_home_is_ignored(self):
        """The per-user folder is the default one below HOME, so the log
        lands in it; nothing is made below the start folder."""
        folder = harness.RunFolder(episodes=())
        self.addCleanup(folder.cleanup)
        bundle = bundle_with_episodes(folder)
        env = harness.headless_env(folder, log=False, VELTO_DATA_DIR=bundle, XDG_DATA_HOME="share",
                                   VELTO_SCRIPT=folder.write("script.txt", QUIT_SCRIPT))
        result = harness.run(folder, [VELTO3], env, timeout=90)
        pref = os.path.join(folder.home, ".local", "share", "plovix", "Velto")
        log_text = folder.read_log(os.path.join(pref, "velto.log"))
        harness.check_sanitizers(result.err, log_text)
        self.assertEqual(result.rc, 0, result.err + log_text[-3000:])
        self.assertFalse(os.path.exists(folder.path("share")), os.listdir(folder.root))
        self.assertIn("\n" * 22, log_text, "the exit screen's line feeds are in the per-user folder's log")
        self.assertTrue(os.path.exists(os.path.join(pref, "VELTO3.CFG")))


class ShotPathTest(unittest.TestCase):
    def test_a_screenshot_path_is_used_when_its_names_fit_and_refused_otherwise(self):
        """A screenshot's name adds at most 17 characters ("-2147483647ms.png")
        to VELTO_SHOT_PATH: a path of 1006 characters is used, one of 1007 is
        refused at start with the line of an over-long path."""
        refused = "velto: the path in VELTO_SHOT_PATH is not used (%s)\n" % os.strerror(errno.ENAMETOOLONG)
        for length, used in ((600, True), (1006, True), (1007, False)):
            with self.subTest(length=length):
                folder = harness.RunFolder(copy_episodes=True)
                self.addCleanup(folder.cleanup)
                prefix = long_folder(start_folder(folder), length - len("/shot")) + "/shot"
                self.assertEqual(len(prefix), length)
                os.makedirs(os.path.dirname(prefix))
                env = harness.headless_env(folder, VELTO_SCRIPT=folder.write("script.txt", QUIT_SCRIPT),
                                           VELTO_SHOT_MS=str(SHOT_MS), VELTO_SHOT_PATH=prefix)
                result = harness.run(folder, [VELTO3, folder.home], env, timeout=90)
                log_text = folder.read_log()
                harness.check_sanitizers(result.err, log_text)
                self.assertEqual(result.rc, 0, result.err + log_text[-3000:])
                shot = "%s-%dms.png" % (prefix, SHOT_MS)
                self.assertEqual(os.path.exists(shot), used, result.err + log_text[-3000:])
                self.assertEqual(refused in result.err, not used, result.err)


if __name__ == "__main__":
    unittest.main()

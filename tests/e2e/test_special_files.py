"""What is no regular file at a name the game reads is never waited on nor
read, end to end (named pipes, which a plain open would wait on for ever,
and folders):

- as the configuration: one line naming it and why, the game plays with the
  defaults and quits with status 0, and the pipe is still the same pipe, with
  a line saying it was left so;
- as a saved game chosen to restore: "Can't find that game to restore!" and
  a line naming it, and the session's configuration is still written at exit;
- as an episode file: the program ends at start with status 1, naming the
  file and saying that it is not a regular file;
- as the input script: one line naming it and why, and the game goes on;
- as a save slot, through a link, when the help menu saves into it: the
  help menu says "Game NOT saved!", a line says why, and the node and the
  link stay as they were.

Sockets, which cannot be opened at all, read as what is no regular file.

Every run has a timeout of its own, so a reader that waits again fails the
test within seconds.
"""
import os
import socket
import stat
import unittest

import harness
import text_cells
from test_protected_files import NOT_SAVED_BOX, SAVE_SCRIPT, SAVE_SHOTS

VELTO3 = os.path.join(harness.BUILD, "velto3")
QUIT_SCRIPT = "9000 tap esc\n11000 tap y\n"
# R on the title opens the menu, R there asks for a game to restore, 3 picks
# slot 3; a key closes the box saying it cannot be found; Q and Y quit.
RESTORE_SCRIPT = "9000 tap r\n10500 tap r\n14500 tap 3\n17000 tap space\n19000 tap q\n20500 tap y\n"
RESTORE_BOX_MS = 16500
RESTORE_BOX = ((13, 6, "Can't find that"), (12, 7, "game to restore!"))
NOT_REGULAR = "not a regular file"
DAMAGED = "velto: The episode data is damaged.\n\n"
# A run ends by itself in a few seconds; a reader that waits is stopped here.
TIMEOUT = 30


def make_special(path, kind):
    if kind == "named pipe":
        os.mkfifo(path, 0o600)
    elif kind == "socket":
        # Bound and closed: the node stays, and nobody listens.
        with socket.socket(socket.AF_UNIX) as listener:
            listener.bind(path)
    elif kind == "device":
        # The null device's numbers, made in the test's own folder.
        os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
    else:
        os.mkdir(path)


def node(path):
    """What stands at path, for comparing before and after a run: kind, inode, mode, device numbers."""
    info = os.lstat(path)
    return stat.S_IFMT(info.st_mode), info.st_ino, stat.S_IMODE(info.st_mode), info.st_rdev


class SpecialConfiguration(unittest.TestCase):
    def test_the_game_plays_with_the_defaults_and_keeps_what_stands_there(self):
        for kind in ("named pipe", "folder", "socket"):
            with self.subTest(kind=kind):
                folder, save = harness.folder_with_save(self, "velto-special-cfg-")
                config = os.path.join(save, "VELTO3.CFG")
                make_special(config, kind)
                before = node(config)
                env = harness.headless_env(folder, VELTO_SCRIPT=folder.write("script.txt", QUIT_SCRIPT))
                result, output = harness.run_checked(folder, [VELTO3, save], env, timeout=TIMEOUT)
                self.assertEqual(result.rc, 0, output)
                self.assertIn("velto: cannot read %s (%s)\n" % (config, NOT_REGULAR), output)
                self.assertIn("velto: %s is left as it was, since it could not be read at start\n" % config, output)
                self.assertIn("\n" * 22, output, "the game did not reach its orderly exit")
                self.assertEqual(node(config), before)
                self.assertEqual(sorted(os.listdir(save)), ["VELTO3.CFG"])


class SpecialSlot(unittest.TestCase):
    def test_a_restore_cannot_find_the_game_and_the_configuration_is_saved(self):
        for kind in ("named pipe", "folder"):
            with self.subTest(kind=kind):
                folder, save = harness.folder_with_save(self, "velto-special-slot-")
                slot = os.path.join(save, "VELTO3.SV3")
                make_special(slot, kind)
                before = node(slot)
                env = harness.headless_env(folder, VELTO_SCRIPT=folder.write("script.txt", RESTORE_SCRIPT),
                                           VELTO_SHOT_MS=str(RESTORE_BOX_MS), VELTO_SHOT_PATH=folder.path("shot"))
                result, output = harness.run_checked(folder, [VELTO3, save], env, timeout=TIMEOUT)
                self.assertEqual(result.rc, 0, output)
                self.assertIn("velto: cannot read %s (%s)\n" % (slot, NOT_REGULAR), output)
                self.assertEqual(output.count("cannot read"), 1, output)
                font = text_cells.Font(folder.data, 3)
                self.assertTrue(font.shows(folder.path("shot-%dms.png" % RESTORE_BOX_MS), RESTORE_BOX),
                                "no box saying the game cannot be found")
                self.assertEqual(node(slot), before)
                config = os.path.join(save, "VELTO3.CFG")
                self.assertTrue(os.path.isfile(config), "the session's configuration was not saved")
                self.assertEqual(sorted(os.listdir(save)), ["VELTO3.CFG", "VELTO3.SV3"])


class SpecialSlotSaved(unittest.TestCase):
    def test_a_save_into_a_link_to_a_node_is_refused_and_the_node_stays(self):
        # Only root may make a device node.
        kinds = ("named pipe", "device") if os.geteuid() == 0 else ("named pipe",)
        for kind in kinds:
            with self.subTest(kind=kind):
                folder, save = harness.folder_with_save(self, "velto-special-save-")
                target = folder.path("node")
                make_special(target, kind)
                slot = os.path.join(save, "VELTO3.SV5")
                os.symlink(target, slot)
                before = node(target)
                env = harness.headless_env(folder, VELTO_SCRIPT=folder.write("script.txt", SAVE_SCRIPT),
                                           VELTO_SHOT_MS=",".join(str(ms) for ms in SAVE_SHOTS),
                                           VELTO_SHOT_PATH=folder.path("shot"), VELTO_LEVEL="1")
                result, output = harness.run_checked(folder, [VELTO3, save], env, timeout=150)
                self.assertEqual(result.rc, 0, output)
                font = text_cells.Font(folder.data, 3)
                self.assertTrue(any(font.shows(folder.path("shot-%dms.png" % ms), NOT_SAVED_BOX)
                                    for ms in SAVE_SHOTS), output)
                self.assertIn("velto: VELTO3.SV5 was not saved (%s); it is left as it was: %s (a link to %s)\n"
                              % (NOT_REGULAR, slot, target), output)
                self.assertEqual(node(target), before)
                self.assertEqual(os.readlink(slot), target)
                self.assertEqual(sorted(os.listdir(save)), ["VELTO3.CFG", "VELTO3.SV5"])


class SpecialEpisodeFile(unittest.TestCase):
    def test_the_program_ends_at_start_naming_the_file(self):
        for name in ("VELTO3.STN", "VELTO3.VOL"):
            for kind in ("named pipe", "folder", "socket"):
                with self.subTest(file=name, kind=kind):
                    folder = harness.RunFolder(prefix="velto-special-episode-", copy_episodes=True)
                    self.addCleanup(folder.cleanup)
                    path = os.path.join(folder.data, name)
                    os.remove(path)
                    make_special(path, kind)
                    before = node(path)
                    # Should the game start, the script ends it with status 0.
                    env = harness.headless_env(folder, VELTO_SCRIPT=folder.write("script.txt", QUIT_SCRIPT))
                    result, output = harness.run_checked(folder, [VELTO3, folder.home], env, timeout=TIMEOUT)
                    self.assertEqual(result.rc, 1, output)
                    self.assertEqual(result.err.count(DAMAGED), 1, result.err)
                    message = result.err[result.err.index(DAMAGED) + len(DAMAGED):].split("\n")
                    self.assertEqual(message[0], "%s is not a regular file." % name, result.err)
                    self.assertEqual(message[1], "", result.err)
                    self.assertEqual(message[2], os.path.join(os.path.realpath(folder.data), name), result.err)
                    self.assertEqual(node(path), before)
                    self.assertFalse(os.path.exists(os.path.join(folder.home, "VELTO3.CFG")), "the game ran")


class SpecialScript(unittest.TestCase):
    def test_the_script_is_refused_and_the_game_goes_on(self):
        for kind in ("named pipe", "folder"):
            with self.subTest(kind=kind):
                folder, save = harness.folder_with_save(self, "velto-special-script-")
                script = folder.path("script")
                make_special(script, kind)
                shot = folder.path("shot-3000ms.png")
                env = harness.headless_env(folder, VELTO_SCRIPT=script, VELTO_SHOT_MS="3000",
                                           VELTO_SHOT_PATH=folder.path("shot"))
                # Without a script nothing ends the game: it runs until its
                # screenshot shows that it went on, and is then stopped.
                result = harness.run_until(folder, [VELTO3, save], env, lambda: os.path.exists(shot),
                                           timeout=TIMEOUT)
                output = result.err + folder.read_log()
                harness.check_sanitizers(result.err, folder.read_log())
                self.assertTrue(os.path.exists(shot), "the game did not go on: " + output)
                self.assertIn("velto: cannot open input script %s (%s)\n" % (script, NOT_REGULAR), output)
                self.assertEqual(stat.S_ISFIFO(os.lstat(script).st_mode), kind == "named pipe")


class SpecialLevelStartRecord(unittest.TestCase):
    def test_what_is_no_regular_file_at_the_level_start_record_stays_after_the_exit(self):
        """A named pipe, or a link to a regular file, at VELTO3.SVT: a game
        that starts a level and quits leaves it the same node (the orderly
        exit removes a regular file only). The pipe's level start says that
        the level's start is kept in memory; through the link the record is
        written into the file it leads to."""
        script = harness.quit_lines(15000)
        for kind in ("named pipe", "link to a file"):
            with self.subTest(kind=kind):
                folder, save = harness.folder_with_save(self, "velto-special-svt-")
                record = os.path.join(save, "VELTO3.SVT")
                target = os.path.join(save, "record")
                if kind == "named pipe":
                    make_special(record, kind)
                else:
                    with open(target, "wb") as f:
                        f.write(bytes(24))
                    os.symlink("record", record)
                before = node(record)
                env = harness.headless_env(folder, VELTO_SCRIPT=folder.write("script.txt", script), VELTO_LEVEL="1")
                result, output = harness.run_checked(folder, [VELTO3, save], env, timeout=90)
                self.assertEqual(result.rc, 0, output)
                self.assertIn("\n" * 22, output, "the game did not reach its orderly exit")
                self.assertEqual(node(record), before)
                said = [line for line in output.splitlines() if record in line]
                if kind == "named pipe":
                    self.assertEqual(said, ["velto: the level's start was not written to %s (%s); the game keeps "
                                            "it in memory for this run" % (record, NOT_REGULAR)], output)
                else:
                    self.assertEqual(said, [], output)
                    self.assertEqual(os.readlink(record), "record")
                    with open(target, "rb") as f:
                        data = f.read()
                    self.assertEqual(len(data), 24)
                    self.assertEqual(int.from_bytes(data[8:10], "little"), 1, "map 1's level start")


if __name__ == "__main__":
    unittest.main()

"""What the player protected, and what is no plain file, survives a game,
end to end:

- as an unprivileged player (root may write any file, as a plain open for
  writing allows it), a configuration of mode 0444 and a save slot of mode
  0444 or 000, after a game that toggles the sound and saves into that slot
  from the help menu: both are byte for byte and mode for mode as they were,
  the help menu says "Game NOT saved!", and the log names each file with
  its reason;
- a configuration linked into a folder the player may not write: the line
  names the file, the reason, the folder and the link's target;
- a configuration that is a link to a character device: the device stays
  that device, one line names it, the program ends with status 0;
- a file of the player's named like a temporary file of the writer's
  (VELTO3.CFG.tmp-backup) survives a game that writes the configuration.
"""
import errno
import os
import stat
import unittest

import harness
from text_cells import Font

VELTO3 = os.path.join(harness.BUILD, "velto3")
NOBODY = 65534
# The title comes after the credits: Esc asks to quit, Y confirms.
QUIT_SCRIPT = "9000 tap esc\n11000 tap y\n"
# The game on map 1 runs from about 12.5 s: S toggles the sound (a box that
# Space closes); F1, S and 5 save into slot 5 from the help menu, whose
# answer shows until Space; then the game and the program end.
SAVE_SCRIPT = ("14000 tap s\n16000 tap space\n18000 tap f1\n20000 tap s\n22000 tap 5\n24500 tap space\n" +
               harness.quit_lines(26000))
SAVE_SHOTS = list(range(22500, 24400, 250))
NOT_SAVED_BOX = ((13, 8, "Game NOT saved!"),)
# A configuration with the sound on, which the game's toggle turns off.
CONFIGURATION = bytes([0x11, 0x1F, 0x1E, 0x20, 0x1D, 0x2A, 1, 1]) + b"4242 PLAYER\n" + b"0 \n" * 9
RECORD = bytes(range(24))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def mode_of(path):
    return stat.S_IMODE(os.stat(path).st_mode)


def write(path, data, mode=None):
    with open(path, "wb") as f:
        f.write(data)
    if mode is not None:
        os.chmod(path, mode)


def not_saved(path, reason, kept, link=None):
    """The line of a write that failed."""
    line = "velto: %s was not saved (%s); %s: %s" % (os.path.basename(path), reason, kept, path)
    return line + (" (a link to %s)" % link if link else "") + "\n"


def lines_naming(output, *paths):
    return [line for line in output.splitlines() if any(path in line for path in paths)]


class ProtectedFiles(unittest.TestCase):
    def setUp(self):
        self.folder, self.save = harness.folder_with_save(self, "velto-protect-")
        self.config = os.path.join(self.save, "VELTO3.CFG")

    def run_as_nobody(self, script, shots=(), tag="shot", roots=(), **extra):
        """Runs velto3 as the unprivileged user, to whom everything in the
        run folder is given except the folders named in roots; returns
        standard error and the log together."""
        for top, dirs, names in os.walk(self.folder.root):
            for name in [top] + [os.path.join(top, n) for n in dirs + names]:
                if name not in roots:
                    os.lchown(name, NOBODY, NOBODY)
        env = harness.headless_env(self.folder, VELTO_SCRIPT=self.folder.write(tag + ".txt", script),
                                   VELTO_SHOT_MS=",".join(str(ms) for ms in shots),
                                   VELTO_SHOT_PATH=self.folder.path(tag), **extra)
        as_nobody = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups", VELTO3, self.save]
        result, output = harness.run_checked(self.folder, as_nobody, env, timeout=150)
        self.assertEqual(result.rc, 0, output)
        self.assertIn("\n" * 22, output, "the game did not reach its orderly exit")
        return output

    def test_protected_configuration_and_slot_are_kept_and_the_save_says_so(self):
        font = Font(self.folder.data, 3)
        slot = os.path.join(self.save, "VELTO3.SV5")
        denied = os.strerror(errno.EACCES)
        for slot_mode in (0o444, 0o000):
            with self.subTest(slot_mode=oct(slot_mode)):
                tag = "save%o" % slot_mode
                for path in (self.config, slot):
                    if os.path.exists(path):
                        os.chmod(path, 0o600)
                write(self.config, CONFIGURATION, 0o444)
                write(slot, RECORD, slot_mode)
                if os.path.exists(self.folder.log):
                    os.remove(self.folder.log)
                output = self.run_as_nobody(SAVE_SCRIPT, SAVE_SHOTS, tag, VELTO_LEVEL="1")
                self.assertTrue(any(font.shows(self.folder.path("%s-%dms.png" % (tag, ms)), NOT_SAVED_BOX)
                                    for ms in SAVE_SHOTS), output)
                self.assertIn(not_saved(slot, denied, "the old file is kept"), output)
                self.assertIn(not_saved(self.config, denied, "the old file is kept"), output)
                self.assertEqual(output.count("was not saved"), 2, output)
                self.assertEqual((mode_of(self.config), mode_of(slot)), (0o444, slot_mode))
                os.chmod(slot, 0o600)
                self.assertEqual(read(self.config), CONFIGURATION)
                self.assertEqual(read(slot), RECORD)
                self.assertEqual(sorted(os.listdir(self.save)), ["VELTO3.CFG", "VELTO3.SV5"])

    def test_configuration_linked_into_a_folder_the_player_may_not_write(self):
        locked = self.folder.path("locked")
        os.makedirs(locked)
        target = os.path.join(locked, "VELTO3.CFG")
        write(target, CONFIGURATION)
        os.symlink(target, self.config)
        # The folder stays root's (mode 0755); the file in it is the player's.
        output = self.run_as_nobody(QUIT_SCRIPT, roots=(locked,))
        self.assertIn("velto: VELTO3.CFG was not saved (%s in the folder %s); the old file is kept: %s "
                      "(a link to %s)\n" % (os.strerror(errno.EACCES), locked, self.config, target), output)
        self.assertEqual(read(target), CONFIGURATION)
        self.assertEqual(os.listdir(locked), ["VELTO3.CFG"])
        self.assertTrue(os.path.islink(self.config))


class DeviceAndPlayersFiles(unittest.TestCase):
    def setUp(self):
        self.folder, self.save = harness.folder_with_save(self, "velto-device-")
        self.config = os.path.join(self.save, "VELTO3.CFG")

    def run_quit(self):
        env = harness.headless_env(self.folder, VELTO_SCRIPT=self.folder.write("script.txt", QUIT_SCRIPT))
        result, output = harness.run_checked(self.folder, [VELTO3, self.save], env, timeout=90)
        self.assertEqual(result.rc, 0, output)
        self.assertIn("\n" * 22, output, "the game did not reach its orderly exit")
        return output

    def test_link_to_a_device_stays_a_link_to_that_device(self):
        # The null device's numbers, made here; only where that is not
        # allowed the system's own, which such a process cannot replace.
        device = self.folder.path("null")
        try:
            os.mknod(device, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        except PermissionError:
            self.assertFalse(os.access("/dev", os.W_OK))
            device = "/dev/null"
        os.symlink(device, self.config)
        output = self.run_quit()
        self.assertTrue(os.path.islink(self.config))
        self.assertEqual(os.readlink(self.config), device)
        info = os.stat(device)
        self.assertTrue(stat.S_ISCHR(info.st_mode))
        self.assertEqual((os.major(info.st_rdev), os.minor(info.st_rdev)), (1, 3))
        # One line at the exit says that it was left as it was (the writer's,
        # or the configuration's own when it could not be read at start).
        said = [line for line in lines_naming(output, self.config, device) if "cannot read" not in line]
        self.assertEqual(len(said), 1, output)
        self.assertIn("left as it was", said[0])
        self.assertEqual(sorted(os.listdir(self.save)), ["VELTO3.CFG"])

    def test_players_file_of_a_temporary_files_name_survives(self):
        backup = os.path.join(self.save, "VELTO3.CFG.tmp-backup")
        write(self.config, CONFIGURATION)
        write(backup, CONFIGURATION)
        output = self.run_quit()
        self.assertNotIn("not saved", output)
        self.assertEqual(read(backup), CONFIGURATION)
        self.assertEqual(read(self.config)[:8], CONFIGURATION[:8])
        self.assertEqual(sorted(os.listdir(self.save)), ["VELTO3.CFG", "VELTO3.CFG.tmp-backup"])


if __name__ == "__main__":
    unittest.main()

"""What the player protected, what is another's, and what is no plain file
survives a game, end to end. The player is an unprivileged user: run as
root, the tests play as uid and gid 65534 (through setpriv), to whom the run
folder is given; run as another user, as that user in folders of their own.

- a configuration of mode 0444 and a save slot of mode 0444 or 000, after a
  game that toggles the sound and saves into that slot from the help menu:
  both are byte for byte and mode for mode as they were, the help menu says
  "Game NOT saved!", and the log names each file with its reason;
- a configuration linked into a folder the player may not write: the line
  names the file, the reason, the folder and the link's target;
- a run as root in the player's folder writes the configuration and a save
  and leaves both the player's, whose next game saves both again;
- a copy of the program installed setgid to a group or setuid to another
  player gives those rights up at start: that player's group-writable files
  named as the log, the audio capture or the save folder stay byte for byte;
- another owner's configuration of mode 0666 in a sticky folder (1777) is
  written in place, keeping its owner, and nothing is left beside it;
- a configuration that is a link to a character device: the device stays
  that device, one line names it, the program ends with status 0;
- a file of the player's named like a temporary file of the writer's
  (VELTO3.CFG.tmp-backup) survives a game that writes the configuration.
"""
import errno
import os
import shutil
import stat
import unittest

import harness
from text_cells import Font

VELTO3 = os.path.join(harness.BUILD, "velto3")
NOBODY = 65534
IS_ROOT = os.geteuid() == 0
# The player's ids: nobody's when the tests run as root, else the user's own.
PLAYER = (NOBODY, NOBODY) if IS_ROOT else (os.getuid(), os.getgid())
OTHER = 65533  # another player, neither root nor the player
SHARED = 4242  # the group of a setgid install
# The title comes after the credits: Esc asks to quit, Y confirms.
QUIT_SCRIPT = "9000 tap esc\n11000 tap y\n"
# The game on map 1 runs from about 12.5 s: S toggles the sound (a box that
# Space closes); F1, S and 5 save into slot 5 from the help menu, whose
# answer shows until Space; then the game and the program end.
SAVE_SCRIPT = ("14000 tap s\n16000 tap space\n18000 tap f1\n20000 tap s\n22000 tap 5\n24500 tap space\n" +
               harness.quit_lines(26000))
SAVE_SHOTS = list(range(22500, 24400, 250))
NOT_SAVED_BOX = ((13, 8, "Game NOT saved!"),)
SAVED_BOX = ((15, 8, "Game Saved."),)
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


def ids_of(path):
    info = os.lstat(path)
    return info.st_uid, info.st_gid


def sound_of(path):
    """The configuration's sound switch (its eighth byte)."""
    return read(path)[7]


def give_to_player(test, folder, locked=()):
    """Makes everything in the run folder the player's but the folders in
    locked, which the player may not write: as root everything else is given
    to nobody and locked stays root's (mode 0755); otherwise everything is
    the user's already and locked is made 0555 until the test ends."""
    if not IS_ROOT:
        for path in locked:
            os.chmod(path, 0o555)
            test.addCleanup(os.chmod, path, 0o755)
        return
    for top, dirs, names in os.walk(folder.root):
        for name in [top] + [os.path.join(top, n) for n in dirs + names]:
            if name not in locked:
                os.lchown(name, NOBODY, NOBODY)


def run_game(test, folder, argv, script, shots=(), tag="shot", **extra):
    """Runs argv headless in folder with the input script and screenshots
    at shots; checks that it ended with status 0 at the orderly exit and
    without a sanitizer report; returns standard error and the log together.
    The log of an earlier run goes first (it may be another user's)."""
    if os.path.exists(folder.log):
        os.remove(folder.log)
    env = harness.headless_env(folder, VELTO_SCRIPT=folder.write(tag + ".txt", script),
                               VELTO_SHOT_MS=",".join(str(ms) for ms in shots),
                               VELTO_SHOT_PATH=folder.path(tag), **extra)
    result, output = harness.run_checked(folder, argv, env, timeout=150)
    test.assertEqual(result.rc, 0, output)
    test.assertIn("\n" * 22, output, "the game did not reach its orderly exit")
    return output


def as_player(argv):
    """argv run as the player: through setpriv as nobody with no other group
    when the tests run as root, else directly."""
    if not IS_ROOT:
        return list(argv)
    return ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups"] + list(argv)


def shows_any(font, folder, tag, box):
    return any(font.shows(folder.path("%s-%dms.png" % (tag, ms)), box) for ms in SAVE_SHOTS)


class ProtectedFiles(unittest.TestCase):
    def setUp(self):
        self.folder, self.save = harness.folder_with_save(self, "velto-protect-")
        self.config = os.path.join(self.save, "VELTO3.CFG")

    def run_as_player(self, script, shots=(), tag="shot", locked=(), **extra):
        """Gives the run folder to the player (but locked) and runs velto3
        as the player; returns standard error and the log together."""
        give_to_player(self, self.folder, locked)
        return run_game(self, self.folder, as_player([VELTO3, self.save]), script, shots, tag, **extra)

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
                output = self.run_as_player(SAVE_SCRIPT, SAVE_SHOTS, tag, VELTO_LEVEL="1")
                self.assertTrue(shows_any(font, self.folder, tag, NOT_SAVED_BOX), output)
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
        # The folder is not the player's to write; the file in it is the player's.
        output = self.run_as_player(QUIT_SCRIPT, locked=(locked,))
        self.assertIn("velto: VELTO3.CFG was not saved (%s in the folder %s); the old file is kept: %s "
                      "(a link to %s)\n" % (os.strerror(errno.EACCES), locked, self.config, target), output)
        self.assertEqual(read(target), CONFIGURATION)
        self.assertEqual(os.listdir(locked), ["VELTO3.CFG"])
        self.assertTrue(os.path.islink(self.config))

    def test_a_run_as_root_leaves_the_players_files_the_players(self):
        # A run as root in the player's folder writes the configuration and
        # a save into the player's files, which stay the player's; the
        # player's next game saves both. Run by a user who is not root, no
        # run as root can come first: the case is then the player's game in
        # their own files, which keep their owner.
        font = Font(self.folder.data, 3)
        slot = os.path.join(self.save, "VELTO3.SV5")
        write(self.config, CONFIGURATION)
        write(slot, RECORD)
        give_to_player(self, self.folder)
        runs = (("root", [VELTO3, self.save]),) if IS_ROOT else ()
        runs += (("player", as_player([VELTO3, self.save])),)
        sound = sound_of(self.config)
        for who, argv in runs:
            with self.subTest(run=who):
                write(slot, RECORD)  # in place: its owner stays
                output = run_game(self, self.folder, argv, SAVE_SCRIPT, SAVE_SHOTS, who, VELTO_LEVEL="1")
                sound ^= 1
                self.assertNotIn("was not saved", output)
                self.assertTrue(shows_any(font, self.folder, who, SAVED_BOX), output)
                self.assertEqual(sound_of(self.config), sound)
                self.assertEqual(len(read(slot)), len(RECORD))
                self.assertNotEqual(read(slot), RECORD)
                self.assertEqual(sorted(os.listdir(self.save)), ["VELTO3.CFG", "VELTO3.SV5"])
                self.assertEqual([ids_of(path) for path in (self.save, self.config, slot)], [PLAYER] * 3)

    def test_a_set_id_copy_runs_with_the_players_own_rights(self):
        # A copy installed setgid to a shared group, or setuid to another
        # player, run by the player: that player's group-writable files
        # (mode 0664, in their folder of mode 2775, of the shared group) are
        # the group's and the owner's to write, never the player's. Named as
        # the log and the audio capture, or holding them as the save folder,
        # they stay byte for byte, and one line says the rights were given
        # up. Only root can make a copy set-id to a user or group that is not
        # the tester's own, and the rights lent must be another's to mean
        # anything: run by a user who is not root, the case cannot be had.
        if not IS_ROOT:
            self.skipTest("a copy set-id to another user or group takes root to make")
        if os.statvfs(self.folder.root).f_flag & os.ST_NOSUID:
            self.skipTest("the test folder's file system ignores set-id bits")
        gave_up = "velto: started with set-id rights; running with the player's own rights\n"
        denied = os.strerror(errno.EACCES)
        shared = self.folder.path("shared")
        os.makedirs(shared)
        config, slot = os.path.join(shared, "VELTO3.CFG"), os.path.join(shared, "VELTO3.SV5")
        give_to_player(self, self.folder)
        for path, data in ((config, CONFIGURATION), (slot, RECORD)):
            write(path, data, 0o664)
            os.chown(path, OTHER, SHARED)
        os.chown(shared, OTHER, SHARED)
        os.chmod(shared, 0o2775)
        program = self.folder.path("velto3")
        shutil.copy(VELTO3, program)
        script = self.folder.write("quit.txt", QUIT_SCRIPT)

        def run(save, **extra):
            # The log stays off the other player's file: every line is in
            # the standard streams.
            env = harness.headless_env(self.folder, log=False, VELTO_SCRIPT=script, **extra)
            result = harness.run(self.folder, as_player([program, save]), env, timeout=90)
            output = result.err + result.out
            harness.check_sanitizers(output, "")
            return result.rc, output

        installs = (("setgid to the shared group", (0, SHARED), 0o2755),
                    ("setuid to the other player", (OTHER, OTHER), 0o4755))
        for label, (owner, group), mode in installs:
            with self.subTest(install=label):
                os.chown(program, owner, group)
                os.chmod(program, mode)
                # The log and the capture named at the other player's files.
                rc, output = run(self.save, VELTO_LOG=config, VELTO_AUDIO_WAV=slot)
                self.assertEqual(rc, 0, output)
                self.assertIn("\n" * 22, output, "the game did not reach its orderly exit")
                self.assertEqual(output.count(gave_up), 1, output)
                self.assertIn("velto: the log VELTO_LOG=%s is not used (%s); the messages stay where they were\n"
                              % (config, denied), output)
                self.assertIn("velto: cannot open %s.tmp for audio capture (%s)\n" % (slot, denied), output)
                # Their folder as the save folder.
                rc, output = run(shared)
                self.assertEqual(rc, 1, output)
                self.assertEqual(output.count(gave_up), 1, output)
                self.assertIn("velto: The save folder cannot be used (%s): %s\n" % (denied, shared), output)
                for path, data in ((config, CONFIGURATION), (slot, RECORD)):
                    self.assertEqual(read(path), data)
                    self.assertEqual((ids_of(path), mode_of(path)), ((OTHER, SHARED), 0o664))
                self.assertEqual(sorted(os.listdir(shared)), ["VELTO3.CFG", "VELTO3.SV5"])

    def test_another_owners_configuration_in_a_sticky_folder_is_written_in_place(self):
        # A sticky folder refuses to rename over another owner's file: the
        # player's write goes into the file itself, which keeps its owner,
        # mode and inode, and nothing stays beside it. Run by a user who is
        # not root, there is no other owner: the file and the folder are
        # then the user's own, and the file is replaced whole by a rename.
        owner = (OTHER, OTHER) if IS_ROOT else PLAYER
        write(self.config, CONFIGURATION)
        give_to_player(self, self.folder)
        os.chown(self.save, *((0, 0) if IS_ROOT else PLAYER))
        os.chown(self.config, *owner)
        os.chmod(self.save, 0o1777)
        os.chmod(self.config, 0o666)
        before = os.stat(self.config).st_ino
        output = run_game(self, self.folder, as_player([VELTO3, self.save]), SAVE_SCRIPT, SAVE_SHOTS,
                          VELTO_LEVEL="1")
        self.assertNotIn("was not saved", output)
        self.assertEqual(sound_of(self.config), 0)
        self.assertEqual(ids_of(self.config), owner)
        self.assertEqual(mode_of(self.config), 0o666)
        self.assertEqual(os.stat(self.config).st_ino == before, IS_ROOT)
        self.assertEqual(sorted(os.listdir(self.save)), ["VELTO3.CFG", "VELTO3.SV5"])
        self.assertEqual(ids_of(os.path.join(self.save, "VELTO3.SV5")), PLAYER)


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

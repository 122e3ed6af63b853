"""What the player keeps survives failures, end to end:

- the per-user folder on a file system too small for the episode copies
  (a tmpfs in a mount namespace of the test's own): no copy cut short
  stands under a file's name, each failed copy says so in the writer's line
  naming the target with the system's reason, and the program ends at start
  saying that the game's files cannot be written anywhere, naming the folder
  of the episode files and the per-user folder with the copy's reason; a
  start after room is made copies again and plays;
- a source that reads shorter than the size it reports (a link to a kernel
  attribute file): the copy fails with the line naming the source, no
  per-user file stands under its name, and a start once the source is
  whole copies it and plays;
- a configuration the player may not read (mode 000; under root the
  program runs as an unprivileged user, since root reads any file): one
  line naming it and the reason, the game plays, and after the game the
  file is byte for byte and mode for mode as it was, with a line saying it
  was left so; a saved game the player may not read, chosen to restore,
  says why in a line;
- three copies of the game quitting together on one save folder, round
  after round: none says it could not write or replace the configuration,
  and the file is whole.
"""
import os
import shutil
import stat
import subprocess
import sys
import unittest

import harness

VELTO3 = os.path.join(harness.BUILD, "velto3")
# The title comes after the credits: Esc asks to quit, Y confirms.
QUIT_SCRIPT = "9000 tap esc\n11000 tap y\n"
# R on the title opens the menu, R there asks for a game to restore, 3 picks
# slot 3; a key closes the box saying it cannot be found; Q and Y quit.
RESTORE_SCRIPT = "9000 tap r\n10500 tap r\n14500 tap 3\n17000 tap space\n19000 tap q\n20500 tap y\n"


def files_of(folder):
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def read(path):
    with open(path, "rb") as f:
        return f.read()


# The argument that runs the full-disk case itself, in the mount namespace
# its test made for it.
FULL_DISK = "--full-disk-inside"


def full_disk_copy(check):
    """The full-disk case, with check's assertions. Runs in a mount namespace
    of its own: the small file system it mounts is seen by it alone and goes
    with it, also when the run is killed."""
    folder = harness.RunFolder(prefix="velto-full-")
    share = os.path.join(folder.home, ".local", "share")
    try:
        # Data inside an application bundle is never used in place: it is
        # copied into the per-user folder.
        bundle = folder.path("Game.app", "Contents", "Resources")
        os.makedirs(bundle)
        for name in os.listdir(harness.EPISODE_DIR):
            shutil.copy(os.path.join(harness.EPISODE_DIR, name), bundle)
        os.makedirs(share)
        # Room for one STN file (about 600 kB) and not for a VOL file (1.8 MB).
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", share],
                                 capture_output=True, text=True)
        check.assertEqual(mounted.returncode, 0, "this check needs a small file system of its own: " +
                          mounted.stderr)
        pref = os.path.join(share, "plovix", "Velto")
        save = folder.path("save")
        os.makedirs(save)
        env = harness.headless_env(folder, VELTO_DATA_DIR=bundle,
                                   VELTO_SCRIPT=folder.write("script.txt", QUIT_SCRIPT))

        first, output = harness.run_checked(folder, [VELTO3, save], env, timeout=90)
        check.assertEqual(first.rc, 1, output)
        reason = os.strerror(28)  # ENOSPC
        # The copies fail at their targets: the writer's line names each.
        for name in ("VELTO1.VOL", "VELTO3.STN"):
            check.assertIn("velto: %s was not saved (%s); there is no old file: %s\n"
                           % (name, reason, os.path.join(pref, name)), output)
        check.assertEqual(output.count("was not saved"), 2, output)
        check.assertNotIn("could not copy", output)
        check.assertIn("velto: The game's files cannot be written anywhere.\n\nThe folder of VELTO3.STN and "
                       "VELTO3.VOL cannot be written (it is inside an application bundle): %s\n\nThe per-user "
                       "folder cannot take a copy (%s): %s\n" % (bundle, reason, pref), output)
        # Whatever stands under a file's name is the whole file; nothing else is left.
        check.assertEqual(files_of(pref), ["VELTO1.STN"])
        check.assertEqual(read(os.path.join(pref, "VELTO1.STN")), read(os.path.join(bundle, "VELTO1.STN")))
        check.assertFalse(os.path.exists(os.path.join(save, "VELTO3.CFG")), "the game never ran")

        # With its source named, as a user namespace's mount requires.
        remounted = subprocess.run(["mount", "-o", "remount,size=16m", "tmpfs", share], capture_output=True,
                                   text=True)
        check.assertEqual(remounted.returncode, 0, remounted.stderr)
        second, output = harness.run_checked(folder, [VELTO3, save], env, timeout=90)
        check.assertEqual(second.rc, 0, output)
        check.assertNotIn("could not copy", output)
        check.assertNotIn("was not saved", output)
        check.assertEqual(files_of(pref)[:4], ["VELTO1.STN", "VELTO1.VOL", "VELTO3.STN", "VELTO3.VOL"])
        for name in ("VELTO1.STN", "VELTO1.VOL", "VELTO3.STN", "VELTO3.VOL"):
            check.assertEqual(read(os.path.join(pref, name)), read(os.path.join(bundle, name)), name)
        check.assertTrue(os.path.exists(os.path.join(save, "VELTO3.CFG")), "the game did not run")
    finally:
        subprocess.run(["umount", share], capture_output=True)
        folder.cleanup()


class FullDiskCopy(unittest.TestCase):
    def test_cut_copy_never_stands_and_a_later_start_copies_again(self):
        argv = harness.in_own_mount_namespace([sys.executable, os.path.abspath(__file__), FULL_DISK])
        if argv is None:
            self.skipTest("a small file system needs a mount namespace of the test's own, and this user can "
                          "have none (not root, and no user namespaces)")
        inside = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=240,
                                cwd=os.path.dirname(os.path.abspath(__file__)))
        self.assertEqual(inside.returncode, 0, inside.stdout + inside.stderr)


class ShortSourceCopy(unittest.TestCase):
    def test_a_source_shorter_than_its_size_is_no_copy_and_heals(self):
        # Says 4096 bytes and reads a few, for every user.
        short_source = "/sys/devices/system/cpu/online"
        self.assertEqual(os.stat(short_source).st_size, 4096)
        folder = harness.RunFolder(prefix="velto-short-")
        self.addCleanup(folder.cleanup)
        bundle = folder.path("Game.app", "Contents", "Resources")
        os.makedirs(bundle)
        for name in ("VELTO3.STN", "VELTO3.VOL"):
            shutil.copy(os.path.join(harness.EPISODE_DIR, name), bundle)
        whole = os.path.join(bundle, "VELTO3.VOL")
        os.rename(whole, whole + ".whole")
        os.symlink(short_source, whole)
        pref = os.path.join(folder.home, ".local", "share", "plovix", "Velto")
        save = folder.path("save")
        os.makedirs(save)
        env = harness.headless_env(folder, VELTO_DATA_DIR=bundle,
                                   VELTO_SCRIPT=folder.write("script.txt", QUIT_SCRIPT))

        first, output = harness.run_checked(folder, [VELTO3, save], env, timeout=90)
        self.assertEqual(first.rc, 1, output)
        self.assertIn("velto: could not copy %s (%s)\n" % (whole, os.strerror(5)), output)  # EIO
        self.assertEqual(files_of(pref), ["VELTO3.STN"])
        self.assertFalse(os.path.exists(os.path.join(save, "VELTO3.CFG")), "the game never ran")

        os.replace(whole + ".whole", whole)
        second, output = harness.run_checked(folder, [VELTO3, save], env, timeout=90)
        self.assertEqual(second.rc, 0, output)
        self.assertNotIn("could not copy", output)
        self.assertEqual(read(os.path.join(pref, "VELTO3.VOL")), read(whole))
        self.assertTrue(os.path.exists(os.path.join(save, "VELTO3.CFG")), "the game did not run")


class UnreadableConfiguration(unittest.TestCase):
    def test_unreadable_configuration_is_kept_byte_for_byte_and_mode_for_mode(self):
        folder, save = harness.folder_with_save(self, "velto-unread-")
        config = os.path.join(save, "VELTO3.CFG")
        kept = bytes([0x11, 0x1F, 0x1E, 0x20, 0x1D, 0x2A, 0, 1]) + b"4242 PLAYER\n" + b"0 \n" * 9
        with open(config, "wb") as f:
            f.write(kept)
        slot = os.path.join(save, "VELTO3.SV3")
        record = bytes(24)
        with open(slot, "wb") as f:
            f.write(record)
        script = folder.write("script.txt", RESTORE_SCRIPT)
        # The program runs as a user who may write the save folder (so a
        # writer could replace the file) but not read the file.
        os.chmod(config, 0)
        os.chmod(slot, 0)
        env = harness.headless_env(folder, VELTO_SCRIPT=script)
        argv = harness.unprivileged(folder, [VELTO3, save])
        owner = (os.stat(config).st_uid, os.stat(config).st_gid)
        result, output = harness.run_checked(folder, argv, env, timeout=90)
        self.assertEqual(result.rc, 0, output)
        self.assertIn("velto: cannot read %s (%s)\n" % (config, os.strerror(13)), output)  # EACCES
        self.assertIn("velto: cannot read %s (%s)\n" % (slot, os.strerror(13)), output)
        self.assertEqual(output.count("cannot read"), 2, output)
        self.assertIn("velto: %s is left as it was, since it could not be read at start\n" % config, output)
        self.assertIn("\n" * 22, output, "the game did not reach its orderly exit")
        info = os.stat(config)
        self.assertEqual(stat.S_IMODE(info.st_mode), 0)
        self.assertEqual((info.st_uid, info.st_gid), owner)
        self.assertEqual(stat.S_IMODE(os.stat(slot).st_mode), 0)
        # The test, run by a user whom file modes stop, reads them only now.
        os.chmod(config, stat.S_IRUSR)
        os.chmod(slot, stat.S_IRUSR)
        self.assertEqual(read(config), kept)
        self.assertEqual(read(slot), record)
        self.assertEqual(files_of(save), ["VELTO3.CFG", "VELTO3.SV3"])


class CopiesQuittingTogether(unittest.TestCase):
    def test_three_copies_quitting_together_on_one_folder(self):
        folder, save = harness.folder_with_save(self, "velto-three-")
        script = folder.write("script.txt", QUIT_SCRIPT)
        config = os.path.join(save, "VELTO3.CFG")
        for run in range(15):
            logs = [folder.path("copy%d.log" % copy) for copy in range(3)]
            copies = [subprocess.Popen([VELTO3, save], env=harness.headless_env(folder, VELTO_SCRIPT=script,
                                                                                  VELTO_LOG=log),
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                       cwd=folder.root) for log in logs]
            errors = [copy.communicate(timeout=90)[1].decode(errors="replace") for copy in copies]
            output = "".join(errors) + "".join(folder.read_log(log) for log in logs)
            harness.check_sanitizers(output, "")
            self.assertEqual([copy.returncode for copy in copies], [0, 0, 0], f"round {run}: {output}")
            for word in ("cannot", "could not"):
                self.assertNotIn(word, output, f"round {run}")
            data = read(config)
            lines = data[8:].split(b"\n")
            self.assertEqual(data[:8], bytes([0x48, 0x50, 0x4B, 0x4D, 0x39, 0x38, 1, 1]), f"round {run}")
            self.assertEqual(len(lines), 11, f"round {run}")
            self.assertEqual(files_of(save), ["VELTO3.CFG"], f"round {run}")


if __name__ == "__main__":
    if sys.argv[1:] == [FULL_DISK]:
        full_disk_copy(unittest.TestCase())
    else:
        unittest.main()

"""What a replaced file keeps, end to end. The player is an unprivileged
user: run as root, the tests play as uid and gid 65534 (through setpriv), to
whom the run folder is given; run as another user, as that user.

- a save slot that the game writes in place while another program holds a
  lock on it (a script's flock, a backup tool's): the help menu's save ends
  within its second of asking, says "Game NOT saved!", a line says why, the
  slot is byte for byte as it was and nothing is left beside it. As root the
  slot is another owner's in a sticky folder; for anyone it is the player's
  own slot with a second name;
- a slot with an ACL letting another user write and a user attribute keeps
  both, and its mode, through a save from the help menu;
- a configuration with a second name (a hard link) is one file at both
  names after a game, holding what the game wrote;
- a writer killed during its copy in place (the writer driver, stopped by a
  file-size limit it meets midway) leaves the whole new contents in
  NAME.velto-new~XXXXXX beside the cut file, and the game's next start
  leaves them there, whole.
"""
import errno
import fcntl
import os
import signal
import stat
import subprocess
import unittest

import harness
from test_kill_writers import DRIVER, version_of
from test_protected_files import (CONFIGURATION, IS_ROOT, NOT_SAVED_BOX, OTHER, PLAYER, QUIT_SCRIPT,
                                  RECORD, SAVE_SCRIPT, SAVE_SHOTS, SAVED_BOX, as_player, give_to_player,
                                  not_saved, read, run_game, shows_any, write)
from text_cells import Font

VELTO3 = os.path.join(harness.BUILD, "velto3")
NOTE = "user.note"
ACL = "system.posix_acl_access"


def acl_letting_other_write():
    """The ACL attribute's bytes (version 2, then tag, permissions and id of
    each entry): the owner may read and write, uid OTHER too, the group and
    everyone else read; the mask is read and write."""
    no_id = 0xFFFFFFFF
    entries = ((0x01, 6, no_id), (0x02, 6, OTHER), (0x04, 4, no_id), (0x10, 6, no_id), (0x20, 4, no_id))
    return (2).to_bytes(4, "little") + b"".join(
        tag.to_bytes(2, "little") + permissions.to_bytes(2, "little") + uid.to_bytes(4, "little")
        for tag, permissions, uid in entries)


def attributes(path):
    """The file's attributes of the test: {name: value}."""
    return {name: os.getxattr(path, name) for name in os.listxattr(path) if name in (NOTE, ACL)}


def leftovers(folder):
    return sorted(name for name in os.listdir(folder) if ".velto-tmp~" in name or ".velto-new~" in name)


class KeptFiles(unittest.TestCase):
    def setUp(self):
        self.folder, self.save = harness.folder_with_save(self, "velto-kept-")
        self.config = os.path.join(self.save, "VELTO3.CFG")
        self.slot = os.path.join(self.save, "VELTO3.SV5")
        self.other_names = self.folder.path("other-names")
        os.makedirs(self.other_names)

    def second_name(self, path):
        return os.path.join(self.other_names, os.path.basename(path))

    def test_a_save_into_a_slot_another_program_keeps_locked_fails_within_seconds(self):
        font = Font(self.folder.data, 3)
        kinds = ("another owner's in a sticky folder", "two names") if IS_ROOT else ("two names",)
        for number, kind in enumerate(kinds):
            with self.subTest(kind=kind):
                for path in (self.slot, self.second_name(self.slot), self.config, self.folder.log):
                    if os.path.exists(path):
                        os.remove(path)
                write(self.slot, RECORD)
                give_to_player(self, self.folder)
                if kind == "two names":
                    os.link(self.slot, self.second_name(self.slot))
                else:
                    os.chown(self.save, 0, 0)
                    os.chmod(self.save, 0o1777)
                    os.chown(self.slot, OTHER, OTHER)
                    os.chmod(self.slot, 0o666)
                tag = "locked%d" % number
                with open(self.slot, "rb") as held:
                    fcntl.flock(held, fcntl.LOCK_EX)
                    # A save that waited for the lock would wait for ever:
                    # the run's timeout ends it within a minute.
                    env = harness.headless_env(self.folder, VELTO_SCRIPT=self.folder.write(tag + ".txt", SAVE_SCRIPT),
                                               VELTO_SHOT_MS=",".join(str(ms) for ms in SAVE_SHOTS),
                                               VELTO_SHOT_PATH=self.folder.path(tag), VELTO_LEVEL="1")
                    result, output = harness.run_checked(self.folder, as_player([VELTO3, self.save]), env,
                                                         timeout=60)
                self.assertEqual(result.rc, 0, output)
                self.assertTrue(shows_any(font, self.folder, tag, NOT_SAVED_BOX), output)
                self.assertIn(not_saved(self.slot, "another program holds a lock on it", "the old file is kept"),
                              output)
                self.assertNotIn("lockstep:", output)
                self.assertEqual(read(self.slot), RECORD)
                self.assertEqual(leftovers(self.save), [])

    def test_a_slot_keeps_its_acl_and_its_attribute_through_a_save(self):
        acl = acl_letting_other_write()
        write(self.slot, RECORD)
        try:
            os.setxattr(self.slot, NOTE, b"my best run")
            os.setxattr(self.slot, ACL, acl)
        except OSError as error:
            if error.errno not in (errno.ENOTSUP, errno.EOPNOTSUPP):
                raise
            self.skipTest("the test folder's file system keeps no attributes or ACLs (%s)" % error.strerror)
        give_to_player(self, self.folder)
        before = attributes(self.slot)
        mode = stat.S_IMODE(os.stat(self.slot).st_mode)
        self.assertEqual(sorted(before), [ACL, NOTE])
        output = run_game(self, self.folder, as_player([VELTO3, self.save]), SAVE_SCRIPT, SAVE_SHOTS, "acl",
                          VELTO_LEVEL="1")
        self.assertTrue(shows_any(Font(self.folder.data, 3), self.folder, "acl", SAVED_BOX), output)
        self.assertNotIn("was not saved", output)
        self.assertNotEqual(read(self.slot), RECORD)
        self.assertEqual(attributes(self.slot), before)
        self.assertEqual(stat.S_IMODE(os.stat(self.slot).st_mode), mode)
        self.assertEqual((os.stat(self.slot).st_uid, os.stat(self.slot).st_gid), PLAYER)
        self.assertEqual(leftovers(self.save), [])

    def test_a_configuration_of_two_names_is_one_file_after_a_game(self):
        # What the game does not read (words after the table) it does not
        # write back: the file at both names shows whether both were written.
        write(self.config, CONFIGURATION + b"words after the table\n")
        os.link(self.config, self.second_name(self.config))
        give_to_player(self, self.folder)
        before = os.stat(self.config).st_ino
        output = run_game(self, self.folder, as_player([VELTO3, self.save]), QUIT_SCRIPT)
        self.assertNotIn("was not saved", output)
        written = read(self.config)
        self.assertEqual(written[:8], CONFIGURATION[:8])
        self.assertNotIn(b"words after the table", written)
        self.assertEqual(read(self.second_name(self.config)), written)
        self.assertEqual([os.stat(path).st_ino for path in (self.config, self.second_name(self.config))],
                         [before, before])
        self.assertEqual(os.stat(self.config).st_nlink, 2)
        self.assertEqual(leftovers(self.save), [])

    def test_a_copy_killed_midway_leaves_the_new_contents_whole_through_the_next_start(self):
        size, cut = 1 << 16, 1 << 14
        write(self.slot, b"o" * size)
        os.link(self.slot, self.second_name(self.slot))
        give_to_player(self, self.folder)
        killed = subprocess.run(as_player([DRIVER, "cut", self.slot, str(size), str(cut)]), capture_output=True,
                                timeout=60, cwd=self.folder.root)
        self.assertEqual(killed.returncode, -signal.SIGXFSZ, killed.stderr)
        slot = read(self.slot)
        self.assertEqual(slot[cut:], b"o" * (size - cut), "the copy was not cut where the limit stood")
        kept = leftovers(self.save)
        self.assertEqual(len(kept), 1, kept)
        self.assertTrue(kept[0].startswith("VELTO3.SV5.velto-new~"), kept)
        new = read(os.path.join(self.save, kept[0]))
        self.assertEqual(version_of(new, size), 1)
        run_game(self, self.folder, as_player([VELTO3, self.save]), QUIT_SCRIPT)
        self.assertEqual(leftovers(self.save), kept)
        self.assertEqual(read(os.path.join(self.save, kept[0])), new)
        self.assertEqual(read(self.slot), slot)
        self.assertEqual(sorted(os.listdir(self.save)), sorted(["VELTO3.CFG", "VELTO3.SV5"] + kept))


if __name__ == "__main__":
    unittest.main()

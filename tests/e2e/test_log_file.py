"""The log never holds the start, end to end: a log that cannot take the
messages (a named pipe that nothing reads, a link to one, a folder, a
socket, a file or a named pipe the player may not write), given by
VELTO_LOG or standing as velto.log in the data folder of a run without a
terminal, is said in one line on standard error with its reason, left as it
was, and the game starts, plays, writes its configuration and quits with
status 0 within its time. A regular velto.log is still emptied and takes
the messages; a named pipe that something reads takes them, and when its
reader goes the lines are lost but the game plays on and saves; a null
device takes them all, so that nothing reaches the terminal.

The runs have no terminal on either stream (the harness captures both), so
without VELTO_LOG the log's place is velto.log in the data folder.
"""
import os
import signal
import socket
import stat
import time
import unittest

import harness

VELTO3 = os.path.join(harness.BUILD, "velto3")
# The title comes after the credits: Esc asks to quit, Y confirms.
QUIT_SCRIPT = "9000 tap esc\n11000 tap y\n"
# A start that waits on its log is stopped here and fails.
RUN_LIMIT_S = 30
LINE = "velto: the log %s is not used (%s); the messages stay where they were\n"
NOT_REGULAR = "not a regular file"
NO_READER = "a named pipe that nothing reads"
IS_ROOT = os.geteuid() == 0
# Run in a mount namespace of its own: the null device bound over a file in
# the run's folder, seen by that run alone and gone with it.
BIND_NULL_AND_RUN = 'mount --bind /dev/null "$0" && exec "$@"'


def kind(path):
    """What stands at path, links not followed, and for a file its bytes and mode."""
    info = os.lstat(path)
    if stat.S_ISREG(info.st_mode):
        with open(path, "rb") as f:
            return ("file", f.read(), stat.S_IMODE(info.st_mode))
    if stat.S_ISDIR(info.st_mode):
        return ("folder", sorted(os.listdir(path)))
    if stat.S_ISLNK(info.st_mode):
        return ("link", os.readlink(path))
    return (stat.S_IFMT(info.st_mode),)


class UnusableLog(unittest.TestCase):
    def run_with_log(self, put, via_variable, reason, unprivileged=False):
        """Puts the log's node in place (put(folder, path) gives what the line
        names, and what to close after the run: sockets, descriptors, and
        paths to give back to root once the run folder went to the player),
        runs the game to its quit and checks the line, the status, the
        configuration and that the node is as it was."""
        folder, save = harness.folder_with_save(self, "velto-log-")
        path = folder.path("run.log") if via_variable else os.path.join(folder.data, "velto.log")
        held = put(folder, path)
        extra = {"VELTO_LOG": path} if via_variable else {}
        env = harness.headless_env(folder, log=False, VELTO_SCRIPT=folder.write("script.txt", QUIT_SCRIPT),
                                   **extra)
        argv = [VELTO3, save]
        if unprivileged:
            argv = harness.unprivileged(folder, argv)
            for item in held:
                if isinstance(item, str) and IS_ROOT:
                    os.lchown(item, 0, 0)
        before = kind(path)
        # A run that waits on its log ends in TimeoutExpired, which fails the case.
        result = harness.run(folder, argv, env, timeout=RUN_LIMIT_S)
        for item in held:
            if isinstance(item, int):
                os.close(item)
            elif not isinstance(item, str):
                item.close()
        harness.check_sanitizers(result.err, "")
        shown = "VELTO_LOG=" + path if via_variable else path
        self.assertEqual(result.rc, 0, result.err)
        self.assertEqual(result.err.count(LINE % (shown, reason)), 1, result.err)
        self.assertEqual(result.err.count("the log"), 1, result.err)
        # The messages stayed where they were: the exit text's line feeds are there.
        self.assertIn("\n" * 22, result.out + result.err, "the game did not reach its orderly exit")
        self.assertTrue(os.path.exists(os.path.join(save, "VELTO3.CFG")), "no configuration was written")
        self.assertEqual(kind(path), before, "the log's node was changed")

    def test_logs_that_cannot_take_the_messages(self):
        def fifo(folder, path):
            os.mkfifo(path, 0o600)
            return []

        def link_to_fifo(folder, path):
            os.mkfifo(folder.path("pipe"), 0o600)
            os.symlink(folder.path("pipe"), path)
            return []

        def a_folder(folder, path):
            os.makedirs(path)
            return []

        def a_socket(folder, path):
            s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            s.bind(path)
            s.listen(1)
            return [s]

        cases = (
            ("a named pipe without a reader as velto.log", fifo, False, NO_READER),
            ("a folder as velto.log", a_folder, False, NOT_REGULAR),
            ("a named pipe without a reader as VELTO_LOG", fifo, True, NO_READER),
            ("a link to a named pipe as VELTO_LOG", link_to_fifo, True, NO_READER),
            ("a folder as VELTO_LOG", a_folder, True, NOT_REGULAR),
            ("a socket as VELTO_LOG", a_socket, True, NOT_REGULAR),
        )
        for label, put, via_variable, reason in cases:
            with self.subTest(label):
                self.run_with_log(put, via_variable, reason)

    def test_a_log_file_the_player_may_not_write(self):
        def read_only(folder, path):
            with open(path, "w") as f:
                f.write("an older log\n")
            os.chmod(path, 0o444)
            return []

        for via_variable in (True, False):
            with self.subTest(via_variable=via_variable):
                self.run_with_log(read_only, via_variable, os.strerror(13), unprivileged=True)  # EACCES

    def test_a_named_pipe_the_player_may_not_open_gives_the_opens_reason(self):
        # A reader holds the pipe open, so only the permission refuses it:
        # as root the pipe is root's, mode 0644, and the player nobody; as
        # another user the player's own pipe of mode 0444.
        def unwritable_fifo(folder, path):
            os.mkfifo(path, 0o644 if IS_ROOT else 0o444)
            return [os.open(path, os.O_RDONLY | os.O_NONBLOCK), path]

        for via_variable in (True, False):
            with self.subTest(via_variable=via_variable):
                self.run_with_log(unwritable_fifo, via_variable, os.strerror(13), unprivileged=True)  # EACCES


class PipeLog(unittest.TestCase):
    def test_a_pipe_with_a_reader_takes_the_messages_and_its_reader_may_leave(self):
        # On the real clock, so that a stop of the program makes the loop
        # stand and say so. The script quits from the title (a second pair
        # should the first land before it); a shot at 1 s shows the loop runs.
        folder, save = harness.folder_with_save(self, "velto-log-")
        fifo, reader = harness.pipe_with_reader(folder, "run.log")
        shot = folder.path("shot-1000ms.png")
        script = folder.write("script.txt", "9000 tap esc\n10500 tap y\n12500 tap esc\n14000 tap y\n")
        env = harness.headless_env(folder, log=False, VELTO_LOG=fifo, VELTO_LOCKSTEP="0", VELTO_SCRIPT=script,
                                   VELTO_SHOT_MS="1000", VELTO_SHOT_PATH=folder.path("shot"))
        with harness.Started(folder, [VELTO3, save], env) as run:
            with reader:
                got = harness.read_pipe(reader.fileno(), lambda got: b"scripted key events" in got, RUN_LIMIT_S)
            # The reader is gone: the screenshot's line, the stand's and the
            # exit's go to a pipe that nothing reads.
            self.assertIn(b"velto: loaded 8 scripted key events from " + script.encode() + b"\n", got)
            self.assertTrue(harness.wait_for(lambda: os.path.exists(shot) or run.proc.poll() is not None, RUN_LIMIT_S))
            os.kill(run.proc.pid, signal.SIGSTOP)
            self.assertTrue(harness.wait_for(lambda: harness.stopped(run.proc.pid), 10))
            time.sleep(1.5)  # the stand the loop says when it goes on
            os.kill(run.proc.pid, signal.SIGCONT)
            rc = run.wait(timeout=RUN_LIMIT_S)
            text = run.output()
        harness.check_sanitizers(text, got.decode(errors="replace"))
        self.assertTrue(os.path.exists(shot), text)
        self.assertEqual(rc, 0, text)
        self.assertNotIn("the log", text)
        self.assertTrue(os.path.exists(os.path.join(save, "VELTO3.CFG")), "no configuration was written")
        self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode))


class DeviceLog(unittest.TestCase):
    """A null device as the log takes every message: nothing reaches the
    terminal, and the game plays and saves. As root the device is made in
    the run's folder; a user who may not make one binds the machine's null
    device over a file in the run's folder inside a mount namespace of the
    run's own (the one way such a user has to a device node)."""

    def run_into(self, folder, save, path, argv):
        env = harness.headless_env(folder, log=False, VELTO_LOG=path,
                                   VELTO_SCRIPT=folder.write("script.txt", QUIT_SCRIPT))
        result = harness.run(folder, argv, env, timeout=RUN_LIMIT_S)
        harness.check_sanitizers(result.err, result.out)
        self.assertEqual(result.rc, 0, result.err)
        self.assertEqual(result.out + result.err, "", "a line reached the terminal")
        self.assertTrue(os.path.exists(os.path.join(save, "VELTO3.CFG")), "no configuration was written")

    def test_a_null_device_takes_the_messages(self):
        folder, save = harness.folder_with_save(self, "velto-log-")
        path = folder.path("null")
        if IS_ROOT:
            os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
            self.run_into(folder, save, path, [VELTO3, save])
            info = os.lstat(path)
            self.assertTrue(stat.S_ISCHR(info.st_mode))
            self.assertEqual((os.major(info.st_rdev), os.minor(info.st_rdev)), (1, 3))
            return
        argv = harness.in_own_mount_namespace(["sh", "-c", BIND_NULL_AND_RUN, path, VELTO3, save])
        if argv is None:
            self.skipTest("no device node can be made by this user: mknod needs root, and user namespaces "
                          "(to bind one in a mount namespace of its own) are not available")
        open(path, "wb").close()
        self.run_into(folder, save, path, argv)
        # Outside the run's namespace the file is as it was.
        self.assertTrue(stat.S_ISREG(os.lstat(path).st_mode))
        self.assertEqual(os.path.getsize(path), 0)


class RegularLog(unittest.TestCase):
    def test_velto_log_in_the_data_folder_is_emptied_and_takes_the_messages(self):
        folder, save = harness.folder_with_save(self, "velto-log-")
        log = os.path.join(folder.data, "velto.log")
        with open(log, "w") as f:
            f.write("an older run's log\n")
        env = harness.headless_env(folder, log=False, VELTO_SCRIPT=folder.write("script.txt", QUIT_SCRIPT))
        result = harness.run(folder, [VELTO3, save], env, timeout=RUN_LIMIT_S)
        text = folder.read_log(log)
        harness.check_sanitizers(result.err, text)
        self.assertEqual(result.rc, 0, result.err + text)
        self.assertNotIn("an older run", text)
        self.assertIn("\n" * 22, text, "the messages did not go to velto.log")
        self.assertNotIn("the log", result.err + text)
        self.assertTrue(os.path.exists(os.path.join(save, "VELTO3.CFG")))


if __name__ == "__main__":
    unittest.main()

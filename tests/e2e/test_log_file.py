"""The log never holds the start, end to end: a log that cannot take the
messages (a named pipe that nothing reads, a link to one, a folder, a
socket, a file the player may not write), given by VELTO_LOG or standing as
velto.log in the data folder of a run without a terminal, is said in one
line on standard error, left as it was, and the game starts, plays, writes
its configuration and quits with status 0 within its time. A regular
velto.log is still emptied and takes the messages.

The runs have no terminal on either stream (the harness captures both), so
without VELTO_LOG the log's place is velto.log in the data folder.
"""
import os
import socket
import stat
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
        names), runs the game to its quit and checks the line, the status,
        the configuration and that the node is as it was."""
        folder, save = harness.folder_with_save(self, "velto-log-")
        path = folder.path("run.log") if via_variable else os.path.join(folder.data, "velto.log")
        sockets = put(folder, path)
        before = kind(path)
        extra = {"VELTO_LOG": path} if via_variable else {}
        env = harness.headless_env(folder, log=False, VELTO_SCRIPT=folder.write("script.txt", QUIT_SCRIPT),
                                   **extra)
        argv = [VELTO3, save]
        if unprivileged:
            argv = harness.unprivileged(folder, argv)
        # A run that waits on its log ends in TimeoutExpired, which fails the case.
        result = harness.run(folder, argv, env, timeout=RUN_LIMIT_S)
        for s in sockets:
            s.close()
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

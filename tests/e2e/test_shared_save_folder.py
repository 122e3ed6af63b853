"""Two copies of velto3 on one save folder, each in its own game: copy A
plays map 0, copy B map 3. A starts its level (writing VELTO3.SVT) and is
stopped; B starts its level (rewriting VELTO3.SVT with map 3), saves into
slot 6 from the help menu and is killed, so its level-start file stays. A
then goes on and saves into slot 5 from the help menu: slot 5 must hold A's
level 0, slot 6 B's level 3. A stopped process makes the order fixed: B's
file is on disk before A's save, whatever the machine's speed."""
import os
import signal
import subprocess
import struct
import time
import unittest

import harness

# A's game runs from about 10 s; its help-menu save comes well after, so A
# is stopped (at its level start) long before it.
SCRIPT_A = "30000 tap f1\n32000 tap s\n34000 tap 5\n36500 tap space\n" + harness.quit_lines(38000)
SCRIPT_B = "14000 tap f1\n16000 tap s\n18000 tap 6\n20500 tap space\n"
WAIT_S = 90


def level_of(path):
    """The level field of the save record at path; None while there is no whole record."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    if len(data) != 24:
        return None
    return struct.unpack_from("<H", data, 8)[0]


def wait_for(done, what, proc):
    deadline = time.monotonic() + WAIT_S
    while time.monotonic() < deadline:
        if done():
            return
        if proc.poll() is not None:
            raise AssertionError("the program ended (status %s) before %s" % (proc.returncode, what))
        time.sleep(0.01)
    raise AssertionError("no %s within %d s" % (what, WAIT_S))


class SharedSaveFolderTest(unittest.TestCase):
    def test_each_copys_slot_holds_its_own_level(self):
        folder = harness.RunFolder(copy_episodes=True)
        self.addCleanup(folder.cleanup)
        save = folder.path("save")
        os.makedirs(save)
        level_start = os.path.join(save, "VELTO3.SVT")
        slot_5, slot_6 = os.path.join(save, "VELTO3.SV5"), os.path.join(save, "VELTO3.SV6")
        program = os.path.join(harness.BUILD, "velto3")

        def start(tag, script, level):
            env = harness.headless_env(folder, VELTO_SCRIPT=folder.write(tag + ".txt", script), VELTO_LEVEL=level,
                                       VELTO_LOG=folder.path(tag + ".log"))
            err = open(folder.path(tag + ".err"), "wb")
            self.addCleanup(err.close)
            proc = subprocess.Popen([program, save], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=err, cwd=folder.root)

            def end():
                if proc.poll() is None:
                    os.kill(proc.pid, signal.SIGCONT)
                    proc.kill()
                proc.wait()
            self.addCleanup(end)
            return proc

        a = start("a", SCRIPT_A, "0")
        wait_for(lambda: level_of(level_start) == 0, "level start of copy A", a)
        os.kill(a.pid, signal.SIGSTOP)
        self.assertFalse(os.path.exists(slot_5), "copy A saved before it was stopped")

        b = start("b", SCRIPT_B, "3")
        wait_for(lambda: level_of(slot_6) is not None, "help-menu save of copy B", b)
        b.kill()
        b.wait()
        self.assertEqual(level_of(level_start), 3, "copy B's level start is on disk")
        self.assertFalse(os.path.exists(slot_5))

        os.kill(a.pid, signal.SIGCONT)
        a.wait(timeout=WAIT_S)
        log_a = folder.read_log(folder.path("a.log"))
        harness.check_sanitizers(folder.read_log(folder.path("a.err")), log_a)
        harness.check_sanitizers(folder.read_log(folder.path("b.err")), folder.read_log(folder.path("b.log")))
        self.assertEqual(a.returncode, 0, log_a)
        self.assertEqual(level_of(slot_5), 0, "copy A's slot holds copy A's level")
        self.assertEqual(level_of(slot_6), 3, "copy B's slot holds copy B's level")
        self.assertFalse(os.path.exists(level_start), "copy A's orderly exit removes the level-start save")


if __name__ == "__main__":
    unittest.main()

"""What every end-to-end test runs its program in: a fresh temporary folder
with the episode files, a headless environment of its own, standard input
from /dev/null, a timeout, and a failure on any sanitizer report in the
program's standard error or its log (under VELTO_LOG the log takes standard
error over, so the sanitizer builds report there).
"""
import os
import select
import shutil
import subprocess
import tempfile
import time

BUILD = os.environ.get("VELTO_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
EPISODE_DIR = os.environ.get("VELTO_EPISODE_DIR", os.path.join(BUILD, "episode"))
# The names the programs look for; empty ones are enough for the probes.
EPISODE_FILES = ("VELTO1.STN", "VELTO1.VOL", "VELTO3.STN", "VELTO3.VOL")
SANITIZER_MARKS = ("Sanitizer", "WARNING: ThreadSanitizer", "runtime error:")
# The unprivileged user a test run as root becomes where file modes matter.
NOBODY = 65534


class RunFolder:
    """A temporary folder for one run: data/ with the episode files, home/,
    and the log's place (velto.log). Removed by cleanup() or on leaving a
    with block.

    episodes: the names of empty placeholder files to put in data/; with
    copy_episodes the built episode ($VELTO_EPISODE_DIR) is copied instead.
    """

    def __init__(self, prefix="velto-", episodes=EPISODE_FILES, copy_episodes=False):
        self._tmp = tempfile.TemporaryDirectory(prefix=prefix)
        self.root = self._tmp.name
        self.data = self.path("data")
        self.home = self.path("home")
        os.makedirs(self.data)
        os.makedirs(self.home)
        if copy_episodes:
            for name in os.listdir(EPISODE_DIR):
                shutil.copy(os.path.join(EPISODE_DIR, name), self.data)
        else:
            for name in episodes:
                open(os.path.join(self.data, name), "wb").close()
        self.log = self.path("velto.log")

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def write(self, name, text):
        """Writes a text file into the folder and returns its path."""
        path = self.path(name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def read_log(self, path=None):
        """The log (or the file at path) as text; "" while it does not exist."""
        try:
            with open(path or self.log, errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def cleanup(self):
        self._tmp.cleanup()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.cleanup()


def headless_env(folder, log=True, **extra):
    """The environment of a headless run in folder: none of the caller's
    VELTO_ settings, the offscreen video and dummy audio drivers, the software
    renderer on a plain framebuffer (no GL driver and its threads: Mesa's
    llvmpipe threads race inside the driver under ThreadSanitizer), HOME and
    XDG_DATA_HOME inside the folder, the folder's data and (with log) its log,
    and the host's lockstep clock (VELTO_LOCKSTEP=1: timer ticks, script times
    and screenshot times advance only while the game halts, so a run gives
    the same pictures however loaded the machine is; a check of real-time
    behaviour passes VELTO_LOCKSTEP="0"). extra is added last."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("VELTO_") or k == "VELTO_BUILD_DIR"}
    env.update(SDL_VIDEO_DRIVER="offscreen", SDL_AUDIO_DRIVER="dummy", SDL_RENDER_DRIVER="software",
               SDL_FRAMEBUFFER_ACCELERATION="0", HOME=folder.home,
               XDG_DATA_HOME=os.path.join(folder.home, ".local", "share"), VELTO_DATA_DIR=folder.data,
               VELTO_LOCKSTEP="1")
    if log:
        env["VELTO_LOG"] = folder.log
    env.update(extra)
    return env


def folder_with_save(test, prefix):
    """A run folder with the episode files and an empty save folder "save",
    removed when the test ends: (folder, save folder path)."""
    folder = RunFolder(prefix=prefix, copy_episodes=True)
    test.addCleanup(folder.cleanup)
    save = folder.path("save")
    os.makedirs(save)
    return folder, save


class Result:
    def __init__(self, rc, out, err):
        self.rc, self.out, self.err = rc, out, err


def run(folder, argv, env, timeout=60):
    """Runs argv to its end in folder (standard input /dev/null, output
    captured); subprocess.TimeoutExpired after timeout seconds."""
    p = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True, env=env, timeout=timeout,
                       cwd=folder.root)
    return Result(p.returncode, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace"))


def run_checked(folder, argv, env, timeout=60):
    """run, then a check that neither standard error nor the log holds a
    sanitizer report: (the Result, its standard error followed by the log)."""
    result = run(folder, argv, env, timeout=timeout)
    log_text = folder.read_log()
    check_sanitizers(result.err, log_text)
    return result, result.err + log_text


def run_until(folder, argv, env, done, timeout=60):
    """Runs argv in folder until done() holds, the program ends or timeout
    seconds have passed, then kills it. Standard output is dropped; standard
    error is kept (in a file, so a full pipe never stalls the program)."""
    with tempfile.TemporaryFile() as err:
        proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err,
                                cwd=folder.root)
        try:
            deadline = time.monotonic() + timeout
            while time.monotonic() < deadline and not done():
                if proc.poll() is not None:
                    break
                time.sleep(0.05)
        finally:
            if proc.poll() is None:
                proc.kill()
            proc.wait()
        err.seek(0)
        return Result(proc.returncode, "", err.read().decode(errors="replace"))


def wait_for(condition, seconds, step=0.01):
    """Polls condition() until it holds (True) or seconds have passed
    (False)."""
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(step)
    return True


def stopped(pid):
    """True once the process stands stopped (SIGSTOP) or has ended: its state
    in /proc is T, t or Z, or it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] in ("T", "t", "Z")
    except OSError:
        return True


class Started:
    """argv started in folder (standard input /dev/null, both output streams
    into one file, so that a full pipe never stalls it), for a test that
    acts on it while it runs: in a with block, killed on leaving it should
    it still run. wait() waits for its end and gives its status; output()
    is what it wrote."""

    def __init__(self, folder, argv, env):
        self._out = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(argv, env=env, cwd=folder.root, stdin=subprocess.DEVNULL, stdout=self._out,
                                     stderr=self._out)

    def wait(self, timeout):
        return self.proc.wait(timeout=timeout)

    def output(self):
        self._out.seek(0)
        return self._out.read().decode(errors="replace")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self._out.close()


def pipe_with_reader(folder, name):
    """A named pipe made in folder, its read end held open (without waiting
    for a writer), so that a program's open for writing finds a reader:
    (its path, the read end as an unbuffered file)."""
    path = folder.path(name)
    os.mkfifo(path, 0o600)
    return path, os.fdopen(os.open(path, os.O_RDONLY | os.O_NONBLOCK), "rb", buffering=0)


def read_pipe(fd, enough, seconds):
    """What comes from the pipe's read end fd until enough(what came) holds,
    its writers are gone, or seconds have passed."""
    got = b""
    deadline = time.monotonic() + seconds
    while not enough(got):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            break
        chunk = os.read(fd, 65536)
        if not chunk:
            break
        got += chunk
    return got


def check_sanitizers(err, log):
    """Raises AssertionError when standard error or the log holds a sanitizer report."""
    for mark in SANITIZER_MARKS:
        if mark in err or mark in log:
            raise AssertionError(f"sanitizer report ({mark}):\nstderr:\n{err}\nlog:\n{log}")


def quit_lines(ms):
    """Script lines that end a running game from ms on and then the program:
    Esc and Y answer the quit question; Enter ends the name of a new high
    score, or else closes the table; Space closes the table, or else opens
    the main menu; Q and Y quit from either."""
    return "".join("%d tap %s\n" % (ms + dt, key)
                   for dt, key in ((0, "esc"), (1500, "y"), (3500, "enter"), (5500, "space"), (8500, "q"),
                                   (10000, "y")))


def run_tagged(test, folder, save, script, shots, tag, timeout=150, **env_extra):
    """Runs velto3 headless in folder (saves in save) with the input script
    and screenshots at shots, named after tag (folder/tag-<ms>ms.png); checks
    that it ended with status 0 and without a sanitizer report; returns the log."""
    return run_tagged_episode(test, 3, folder, save, script, shots, tag, timeout, **env_extra)


def run_tagged_episode(test, episode, folder, save, script, shots, tag, timeout=150, **env_extra):
    """run_tagged for the program of episode 1 or 3 (velto1 or velto3)."""
    env = headless_env(folder, VELTO_SCRIPT=folder.write(tag + ".txt", script),
                       VELTO_SHOT_MS=",".join(str(ms) for ms in shots), VELTO_SHOT_PATH=folder.path(tag),
                       **env_extra)
    result = run(folder, [os.path.join(BUILD, "velto%d" % episode), save], env, timeout=timeout)
    log_text = folder.read_log()
    check_sanitizers(result.err, log_text)
    test.assertEqual(result.rc, 0, log_text)
    return log_text


def run_scripted_shot(test, folder, program, script, shot_ms, timeout=120, **env_extra):
    """Runs program headless in folder with the input script text and one
    screenshot at shot_ms, checks that it ended with status 0, without a
    sanitizer report and with the screenshot written, and returns the
    screenshot as a function (x, y) -> the RGB bytes of that 320 x 200 pixel."""
    import png_check  # beside this file
    env = headless_env(folder, VELTO_SCRIPT=folder.write("script.txt", script), VELTO_SHOT_MS=str(shot_ms),
                       VELTO_SHOT_PATH=folder.path("shot"), **env_extra)
    result = run(folder, [program, folder.home], env, timeout=timeout)
    log_text = folder.read_log()
    check_sanitizers(result.err, log_text)
    test.assertEqual(result.rc, 0, log_text)
    shot = folder.path("shot-%dms.png" % shot_ms)
    test.assertTrue(os.path.exists(shot), log_text)
    width, _, rgb, _ = png_check.read_png(shot)
    scale = width // 320

    def pixel(x, y):
        i = 3 * ((y * scale) * width + x * scale)
        return bytes(rgb[i:i + 3])

    return pixel


def unprivileged(folder, argv):
    """argv as a run that file modes stop: as root (whom they do not stop)
    through setpriv as the unprivileged user NOBODY, after everything in the
    run folder was handed to that user; for any other user argv as it is."""
    if os.geteuid() != 0:
        return list(argv)
    for top, dirs, names in os.walk(folder.root):
        for name in [top] + [os.path.join(top, n) for n in dirs + names]:
            os.lchown(name, NOBODY, NOBODY)
    return ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups"] + list(argv)


def in_own_mount_namespace(argv):
    """argv run in a mount namespace of its own, so that what it mounts is
    seen by it alone and goes with its last process, also when it is killed:
    as root a plain one, as another user one inside a user namespace of its
    own. None when neither can be had (not root, and no user namespaces)."""
    if os.geteuid() == 0:
        namespace = ["unshare", "--mount", "--propagation", "private"]
    else:
        namespace = ["unshare", "--user", "--map-root-user", "--mount", "--propagation", "private"]
        if subprocess.run(namespace + ["true"], capture_output=True).returncode != 0:
            return None
    return namespace + ["--"] + list(argv)

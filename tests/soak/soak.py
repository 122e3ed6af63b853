"""The sanitizer soak: velto3 and velto1 from build-asan/ and build-tsan/,
headless on the generated episode, each run driven by a script of random key
presses made from its seed. See tests/soak.sh for the usage.

A run gets a folder of its own (the episode copied into data/, home/, the
save folder, the script and the log), starts with VELTO_LOCKSTEP=1 and must
end before its timeout: the script closes with the keys that end a game and
then the program from wherever it stands, and a program still running after
SOAK_CLOSE_AFTER seconds (30) is sent a close request (SIGTERM, as a closed
window) that it must answer through its orderly exit. A run fails on a
sanitizer report in its standard error or log, a signal, a non-zero exit or
a timeout; its seed, its replay command and its log are printed and its
folder is kept.
"""
import concurrent.futures
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILDS = {"asan": "build-asan", "tsan": "build-tsan"}
PROGRAMS = ("velto3", "velto1")
PAIRS = [(p, b) for b in BUILDS for p in PROGRAMS]
SANITIZER_MARKS = ("runtime error", "WARNING: ThreadSanitizer", "ERROR: AddressSanitizer",
                   "ERROR: LeakSanitizer", "Sanitizer")
LEVEL_COUNT = 30
MAX_EVENTS = 512  # the host reads at most this many key events from a script
TAP_MS = 120      # a tap's key is held this long by the host

MENU_KEYS = list("abrsihgocdtfnkmvpyw") + ["enter", "space", "esc", "tab", "backspace"] + list("1234567890")
INGAME_KEYS = ["f%d" % i for i in range(1, 11)] + ["esc", "p", "s", "r", "g", "h", "v", "m", "q", "tab"]


class Script:
    """Timed key events in the host's script format, counted against its limit."""

    def __init__(self):
        self.lines = []
        self.events = 0

    def tap(self, ms, key):
        self.lines.append((ms, "%d tap %s" % (ms, key)))
        self.events += 2

    def down(self, ms, key):
        self.lines.append((ms, "%d down %s" % (ms, key)))
        self.events += 1

    def up(self, ms, key):
        self.lines.append((ms, "%d up %s" % (ms, key)))
        self.events += 1

    def text(self):
        return "".join(line + "\n" for _, line in sorted(self.lines, key=lambda item: item[0]))


def make_script(rng, play_ms):
    """A script of about play_ms of weighted random play, then the keys that
    end a game and quit the program from any screen. Mostly movement and
    jumps so that levels are played (and died in); the menu keys, the
    in-game keys, saves and restores into numbered slots, the developer
    switch and waits (the idle title cycle, a demo) now and then. Returns
    (text, the time of its last event)."""
    s = Script()
    t = rng.randint(2500, 5000)
    s.tap(t, "space")  # closes the credits box
    t += rng.randint(1500, 3000)
    s.tap(t, "b")      # usually a new game
    t += rng.randint(3000, 6000)
    kinds = ("walk", "jump", "bomb", "menu", "ingame", "save", "quitgame", "wait", "developer", "record",
             "quit")
    weights = (34, 12, 4, 12, 7, 5, 3, 5, 1, 1, 0.4)
    reserve = 80  # events kept for the ending
    while t < play_ms and s.events < MAX_EVENTS - reserve:
        kind = rng.choices(kinds, weights)[0]
        if kind == "walk":
            key = rng.choices(("right", "left", "up", "down"), (45, 35, 10, 10))[0]
            hold = rng.randint(150, 2000)
            s.down(t, key)
            for _ in range(rng.choice((0, 0, 1, 1, 2))):
                if hold > 300:
                    s.tap(t + rng.randint(50, hold - 200), rng.choice(("space", "space", "space", "alt")))
            s.up(t + hold, key)
            t += hold + rng.randint(30, 400)
        elif kind in ("jump", "bomb"):
            s.tap(t, "space" if kind == "jump" else "alt")
            t += rng.randint(150, 900)
        elif kind == "menu":
            s.tap(t, rng.choice(MENU_KEYS))
            t += rng.randint(200, 1500)
        elif kind == "ingame":
            s.tap(t, rng.choice(INGAME_KEYS))
            t += rng.randint(300, 1500)
            if rng.random() < 0.5:
                s.tap(t, rng.choice(("y", "n", "esc", "space", "enter")))
                t += rng.randint(300, 1200)
        elif kind == "save":
            # Save or restore (in the game, or from the help menu) into a numbered slot.
            if rng.random() < 0.3:
                s.tap(t, "f1")
                t += rng.randint(800, 1600)
            s.tap(t, rng.choice(("s", "s", "r")))
            t += rng.randint(800, 1800)
            s.tap(t, rng.choice("123456789"))
            t += rng.randint(800, 2500)
            s.tap(t, rng.choice(("space", "enter", "esc")))
            t += rng.randint(300, 1000)
        elif kind == "quitgame":
            s.tap(t, "esc")
            t += rng.randint(800, 1600)
            s.tap(t, rng.choice(("y", "y", "n")))
            t += rng.randint(1500, 3000)
            for key in ("enter", "space"):
                if rng.random() < 0.6:
                    s.tap(t, key)
                    t += rng.randint(800, 2000)
        elif kind == "wait":
            t += rng.randint(1000, 7000)
        elif kind == "developer":
            # The developer switch: Ctrl, Backspace and D held together.
            for key in ("ctrl", "backspace", "d"):
                s.down(t, key)
            hold = rng.randint(300, 2500)
            for key in ("d", "backspace", "ctrl"):
                s.up(t + hold, key)
            t += hold + rng.randint(300, 1500)
        elif kind == "record":
            # F9 starts a recorded demo, F10 ends its level.
            s.tap(t, "f9")
            t += rng.randint(1500, 3000)
            s.down(t, "right")
            hold = rng.randint(300, 1500)
            if rng.random() < 0.5:
                s.tap(t + hold // 2, "f10")
            s.up(t + hold, "right")
            t += hold + rng.randint(300, 1000)
        else:  # quit from the menu (ends the run early now and then)
            s.tap(t, "q")
            t += rng.randint(800, 1500)
            s.tap(t, rng.choice(("y", "n")))
            t += rng.randint(800, 1500)
    # The ending, three times: Esc and Y end a game (or close a menu or a
    # dialog), Enter ends a high-score name, Space closes the table or leaves
    # the title; then Q and Y four times: a Q that only answers a quit
    # question asked by the Esc before it, or that comes while a game fades
    # out, is followed by one that asks again.
    t += 1500
    for _ in range(3):
        for dt, key in ((0, "esc"), (1500, "y"), (3500, "enter"), (5500, "space"), (8000, "q"), (9500, "y"),
                        (11000, "q"), (12500, "y"), (14000, "q"), (15500, "y"), (17000, "q"), (18500, "y")):
            s.tap(t + dt, key)
        t += 20500
    return s.text(), t


# The programs and the episode of each build, copied once at the start, so a
# rebuild during the soak changes nothing under it (check_builds fills it).
snapshot = {}


def build_dir(build):
    return snapshot.get(build, os.path.join(ROOT, BUILDS[build]))


def take_snapshot():
    root = tempfile.mkdtemp(prefix="velto-soak-bin-")
    for build in BUILDS:
        d = os.path.join(root, build)
        shutil.copytree(os.path.join(ROOT, BUILDS[build], "episode"), os.path.join(d, "episode"))
        for program in PROGRAMS:
            shutil.copy2(os.path.join(ROOT, BUILDS[build], program), d)
        snapshot[build] = d
    return root


def check_builds():
    missing = []
    for build in BUILDS:
        d = build_dir(build)
        for name in PROGRAMS + ("episode/VELTO1.STN", "episode/VELTO3.STN"):
            if not os.path.exists(os.path.join(d, name)):
                missing.append(os.path.join(BUILDS[build], name))
    if missing:
        print("soak: missing %s; build both sanitizer builds first:\n"
              "  cmake --preset asan && cmake --build build-asan\n"
              "  cmake --preset tsan && cmake --build build-tsan" % ", ".join(missing), file=sys.stderr)
        sys.exit(2)


def environment(folder, script_path, level):
    env = {k: v for k, v in os.environ.items() if not k.startswith("VELTO_")}
    env.update(SDL_VIDEO_DRIVER="offscreen", SDL_AUDIO_DRIVER="dummy", SDL_RENDER_DRIVER="software",
               SDL_FRAMEBUFFER_ACCELERATION="0", HOME=os.path.join(folder, "home"),
               XDG_DATA_HOME=os.path.join(folder, "home", ".local", "share"),
               VELTO_DATA_DIR=os.path.join(folder, "data"), VELTO_LOCKSTEP="1",
               VELTO_LOG=os.path.join(folder, "velto.log"), VELTO_SCRIPT=script_path)
    if level is not None:
        env["VELTO_LEVEL"] = str(level)
    return env


def read(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def run_one(program, build, seed, play_ms=None):
    """One run; returns (ok, summary line, failure text)."""
    rng = random.Random("%s/%s/%d" % (program, build, seed))
    if play_ms is None:
        play_ms = rng.randint(60000, 150000)
    level = rng.randrange(LEVEL_COUNT) if rng.random() < 0.4 else None
    script, end_ms = make_script(rng, play_ms)
    folder = tempfile.mkdtemp(prefix="velto-soak-")
    for sub in ("data", "home", "save"):
        os.makedirs(os.path.join(folder, sub))
    episode = os.path.join(build_dir(build), "episode")
    for name in os.listdir(episode):
        shutil.copy(os.path.join(episode, name), os.path.join(folder, "data"))
    script_path = os.path.join(folder, "script.txt")
    with open(script_path, "w") as f:
        f.write(script)
    # In lockstep a run takes a few seconds of the wall clock for minutes of
    # script; a program still running well after that waits for a key that
    # never comes (or is stuck).
    timeout = float(os.environ.get("SOAK_RUN_TIMEOUT", "120"))
    # A game whose script's last keys left it on a screen that waits for a
    # key (a dialog or a hint box took one of the closing keys) is closed as
    # a player closes the window: SIGTERM, which must end it through its
    # orderly exit (status 0, the configuration written). A stuck game does
    # not take it, and stays a hang.
    close_after = min(float(os.environ.get("SOAK_CLOSE_AFTER", "30")), timeout)
    argv = [os.path.join(build_dir(build), program), os.path.join(folder, "save")]
    env = environment(folder, script_path, level)
    env.setdefault("TSAN_OPTIONS", "halt_on_error=0")
    shots = os.environ.get("SOAK_SHOT_MS")  # for a replay: screenshots, and the folder kept
    if shots:
        env.update(VELTO_SHOT_MS=shots, VELTO_SHOT_PATH=os.path.join(folder, "shot"))
    start = time.monotonic()
    with open(os.path.join(folder, "stderr.txt"), "wb") as err:
        proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err,
                                cwd=folder, start_new_session=True)
        closed = False
        try:
            rc = proc.wait(timeout=close_after)
            hung = False
        except subprocess.TimeoutExpired:
            proc.send_signal(signal.SIGTERM)
            closed = True
            try:
                rc = proc.wait(timeout=max(timeout - close_after, 10))
                hung = False
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                rc = proc.wait()
                hung = True
    seconds = time.monotonic() - start
    err_text = read(os.path.join(folder, "stderr.txt"))
    log_text = read(os.path.join(folder, "velto.log"))
    written = sorted(os.listdir(os.path.join(folder, "save")))
    tag = "%s/%s/%d" % (program, build, seed)
    where = "level %s" % level if level is not None else "title"
    summary = "soak: %-20s from the %-8s %5.1f s script, %5.1f s: " % (tag, where, end_ms / 1000, seconds)
    reason = None
    if hung:
        reason = "no end within %d s, also after a close request at %d s (hang)" % (timeout, close_after)
    elif rc < 0:
        reason = "killed by signal %d (crash)" % -rc
    elif rc != 0:
        reason = "exit status %d" % rc
    for mark in SANITIZER_MARKS:
        if mark in err_text or mark in log_text:
            reason = (reason + "; " if reason else "") + "sanitizer report (%s)" % mark
            break
    if reason is None:
        if not shots:
            shutil.rmtree(folder, ignore_errors=True)
        return True, (summary + "ok" + (" (closed after its script)" if closed else "") + ", wrote " +
                      (" ".join(written) or "nothing") + (" (kept in %s)" % folder if shots else "")), ""
    keep = os.environ.get("SOAK_KEEP")
    if keep:
        os.makedirs(keep, exist_ok=True)
        kept = os.path.join(keep, "velto-soak-%s-%s-%d" % (program, build, seed))
        shutil.rmtree(kept, ignore_errors=True)
        shutil.move(folder, kept)
        folder = kept
    text = ("soak: FAILED %s: %s\n  seed %d; replay: SOAK_ONE=%s sh tests/soak.sh\n  run folder kept: %s\n"
            "--- stderr (last 200 lines)\n%s\n--- log (last 200 lines)\n%s\n"
            % (tag, reason, seed, tag, folder, "\n".join(err_text.splitlines()[-200:]),
               "\n".join(log_text.splitlines()[-200:])))
    return False, summary + "FAILED: " + reason, text


def main(argv):
    one = os.environ.get("SOAK_ONE")
    if one:
        try:
            program, build, seed = one.split("/")
            seed = int(seed)
            assert program in PROGRAMS and build in BUILDS
        except (ValueError, AssertionError):
            print("soak: SOAK_ONE is PROGRAM/BUILD/SEED, e.g. velto3/asan/1234", file=sys.stderr)
            return 2
        check_builds()
        bin_root = take_snapshot()
        try:
            ok, summary, text = run_one(program, build, seed)
        finally:
            shutil.rmtree(bin_root, ignore_errors=True)
        print(summary, flush=True)
        if not ok:
            print(text)
        return 0 if ok else 1
    if len(argv) not in (1, 2):
        print("usage: sh tests/soak.sh MINUTES [SEED]", file=sys.stderr)
        return 2
    try:
        minutes = float(argv[0])
        seed = int(argv[1] if len(argv) > 1 else os.environ.get("SOAK_SEED", random.SystemRandom().randrange(1 << 31)))
    except ValueError:
        print("usage: sh tests/soak.sh MINUTES [SEED]", file=sys.stderr)
        return 2
    check_builds()
    bin_root = take_snapshot()
    try:
        return soak(argv, minutes, seed)
    finally:
        shutil.rmtree(bin_root, ignore_errors=True)


def soak(argv, minutes, seed):
    jobs = max(1, int(os.environ.get("SOAK_JOBS", "2")))
    budget = minutes * 60
    print("soak: %.1f minutes, seed %d (replay all: sh tests/soak.sh %s %d), %d at once"
          % (minutes, seed, argv[0], seed, jobs), flush=True)
    # Runs take their seeds from the soak's seed in order and the pairs in
    # turn, so the same seed starts the same runs; every pair runs at least
    # once, and no run starts once the budget is spent.
    start = time.monotonic()
    lock = threading.Lock()
    counter = [0]
    failures = []
    results = []
    durations = {pair: [] for pair in PAIRS}

    def next_run():
        with lock:
            i = counter[0]
            pair = PAIRS[i % len(PAIRS)]
            spent = time.monotonic() - start
            done = durations[pair]
            expected = sum(done) / len(done) if done else 0
            if i >= len(PAIRS) and (failures or spent + expected > budget):
                return None
            counter[0] += 1
            return pair, seed * 1000 + i

    def worker():
        while True:
            run = next_run()
            if run is None:
                return
            (program, build), run_seed = run
            t0 = time.monotonic()
            ok, summary, text = run_one(program, build, run_seed)
            with lock:
                durations[(program, build)].append(time.monotonic() - t0)
                results.append(ok)
                print(summary, flush=True)
                if not ok:
                    failures.append(text)

    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for f in [pool.submit(worker) for _ in range(jobs)]:
            f.result()
    for text in failures:
        print(text, flush=True)
    passed = sum(results)
    print("soak: seed %d, %.1f minutes" % (seed, (time.monotonic() - start) / 60))
    print("soak: %d passed, %d failed" % (passed, len(results) - passed))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

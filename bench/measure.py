"""Runs velto3 headless on the generated episode of each build folder given
and measures each state the game has, in one run per build and round:

  credits  the credits box (2 s to 6 s after start)
  idle     the game on map 0 with no key down (from 11 s, BENCH_IDLE_S seconds,
           default 30)
  play     the same game with a scripted walk east and back (from 1 s after
           idle, BENCH_PLAY_S seconds, default 20)
  title    in a second run, which starts with no level: the title picture
           waiting for a key (9 s to 19 s, before its idle cycle shows the
           credits picture)
  menu     the main menu after a key on the title (22 s to 32 s)

For each state: CPU seconds per wall second (user, system; all threads),
peak resident memory (and the anonymous part, the program's own, against the
mapped files, mostly libraries), the timer-interrupt rate measured from the
status line's delivery count against the rate of the PIT divisor it reports,
and the wake-ups a second of the host loop (the main thread's voluntary
context switches) and of the game thread.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

PIT_HZ = 1193181.8181818
STATES = ("credits", "idle", "play", "title", "menu")
WALK_S = 2.0  # each leg of the walk: east, then west


def windows(idle_s, play_s):
    """(state, start, length) in seconds after the program starts."""
    return (("credits", 2.0, 4.0), ("idle", 11.0, idle_s), ("play", 12.0 + idle_s, play_s))


# The second run: no level, the title from about 8 s, a key at 20 s opens the menu.
FRONT_WINDOWS = (("title", 9.0, 10.0), ("menu", 22.0, 10.0))
FRONT_SCRIPT = "20000 tap space\n"


def walk_script(start_s, length_s):
    """Key script: east and west in turn, WALK_S each, over the play window."""
    lines = []
    t = start_s
    keys = ("right", "left")
    leg = 0
    while t < start_s + length_s:
        key = keys[leg % 2]
        lines.append(f"{int(t * 1000)} down {key}")
        lines.append(f"{int((t + WALK_S) * 1000) - 50} up {key}")
        t += WALK_S
        leg += 1
    return "\n".join(lines) + "\n"
TICKS = os.sysconf("SC_CLK_TCK")


def proc_cpu(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) / TICKS, int(fields[12]) / TICKS  # utime, stime


def status_fields(path):
    out = {}
    with open(path) as f:
        for line in f:
            key, _, value = line.partition(":")
            out[key] = value.strip()
    return out


def kib(value):
    return int(value.split()[0]) if value else 0


def thread_switches(pid):
    """Voluntary context switches of the main thread and of velto-game."""
    main = int(status_fields(f"/proc/{pid}/task/{pid}/status")["voluntary_ctxt_switches"])
    game = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                if f.read().strip() == "velto-game":
                    game = int(status_fields(f"/proc/{pid}/task/{tid}/status")["voluntary_ctxt_switches"])
        except OSError:
            pass
    return main, game


class StatusReader(threading.Thread):
    """Reads the status lines from the program's standard error and stamps
    each with the moment it arrived."""

    def __init__(self, stream):
        super().__init__(daemon=True)
        self.stream = stream
        self.lines = []  # (monotonic time, divisor, delivered)
        self.lock = threading.Lock()

    def run(self):
        for raw in self.stream:
            now = time.monotonic()
            line = raw.decode(errors="replace")
            if not line.startswith("[velto] pit="):
                continue
            try:
                divisor = int(line.split("pit=")[1].split()[0])
                delivered = int(line.split("delivered=")[1].split()[0])
            except (IndexError, ValueError):
                continue
            with self.lock:
                self.lines.append((now, divisor, delivered))

    def between(self, start, end):
        with self.lock:
            return [entry for entry in self.lines if start <= entry[0] <= end]


def measure(build, idle_s, play_s):
    states = windows(idle_s, play_s)
    results = measure_run(build, states, walk_script(states[2][1], play_s), level="0")
    results.update(measure_run(build, FRONT_WINDOWS, FRONT_SCRIPT, level=None))
    return results


def measure_run(build, states, script_text, level):
    """One run of velto3 with the key script, on map `level` (None: the
    title first); the figures of each (state, start, length) window."""
    build = os.path.abspath(build)
    program = os.path.join(build, "velto3")
    episode = os.path.join(build, "episode")
    with tempfile.TemporaryDirectory(prefix="velto-bench-") as root:
        data = os.path.join(root, "data")
        home = os.path.join(root, "home")
        os.makedirs(home)
        shutil.copytree(episode, data)
        script = os.path.join(root, "script.txt")
        with open(script, "w") as f:
            f.write(script_text)
        env = {k: v for k, v in os.environ.items() if not k.startswith("VELTO_")}
        env.update(SDL_VIDEO_DRIVER="offscreen", SDL_AUDIO_DRIVER="dummy", SDL_RENDER_DRIVER="software",
                   SDL_FRAMEBUFFER_ACCELERATION="0", HOME=home, XDG_DATA_HOME=os.path.join(home, "share"),
                   VELTO_DATA_DIR=data, VELTO_DEBUG="1", VELTO_LOG="/proc/self/fd/2", VELTO_SCRIPT=script)
        if level is not None:
            env["VELTO_LEVEL"] = level
        proc = subprocess.Popen([program, root], env=env, cwd=root, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        reader = StatusReader(proc.stderr)
        reader.start()
        t0 = time.monotonic()
        results = {}
        try:
            for name, start, length in states:
                time.sleep(max(0.0, t0 + start - time.monotonic()))
                if proc.poll() is not None:
                    raise RuntimeError(f"{program} ended early with status {proc.returncode}")
                a_wall, a_cpu, a_sw = time.monotonic(), proc_cpu(proc.pid), thread_switches(proc.pid)
                time.sleep(max(0.0, t0 + start + length - time.monotonic()))
                b_wall, b_cpu, b_sw = time.monotonic(), proc_cpu(proc.pid), thread_switches(proc.pid)
                status = status_fields(f"/proc/{proc.pid}/status")
                wall = b_wall - a_wall
                lines = reader.between(a_wall, b_wall)
                rate = programmed = None
                if len(lines) >= 2:
                    (ta, divisor, da), (tb, _, db) = lines[0], lines[-1]
                    if tb > ta:
                        rate = (db - da) / (tb - ta)
                        programmed = PIT_HZ / (divisor or 65536)
                results[name] = {
                    "user": (b_cpu[0] - a_cpu[0]) / wall,
                    "system": (b_cpu[1] - a_cpu[1]) / wall,
                    "peak_mb": kib(status.get("VmHWM")) / 1024,
                    "anon_mb": kib(status.get("RssAnon")) / 1024,
                    "file_mb": kib(status.get("RssFile")) / 1024,
                    "rate": rate,
                    "programmed": programmed,
                    "host_wakeups": (b_sw[0] - a_sw[0]) / wall,
                    "game_wakeups": (b_sw[1] - a_sw[1]) / wall,
                }
        finally:
            proc.kill()
            proc.wait()
    return results


ROWS = (
    ("CPU user (s/s)", lambda r: f"{r['user']:.4f}"),
    ("CPU system (s/s)", lambda r: f"{r['system']:.4f}"),
    ("CPU total (% of a core)", lambda r: f"{100 * (r['user'] + r['system']):.2f}"),
    ("peak resident (MB)", lambda r: f"{r['peak_mb']:.1f}"),
    ("  anonymous / files (MB)", lambda r: f"{r['anon_mb']:.1f} / {r['file_mb']:.1f}"),
    ("timer rate (Hz)", lambda r: "-" if r["rate"] is None else f"{r['rate']:.3f}"),
    ("PIT rate (Hz)", lambda r: "-" if r["programmed"] is None else f"{r['programmed']:.3f}"),
    ("timer error (%)", lambda r: "-" if r["rate"] is None else f"{100 * (r['rate'] / r['programmed'] - 1):+.3f}"),
    ("host-loop wake-ups/s", lambda r: f"{r['host_wakeups']:.0f}"),
    ("game-thread wake-ups/s", lambda r: f"{r['game_wakeups']:.0f}"),
)


def average(runs):
    out = {}
    for key in runs[0]:
        values = [r[key] for r in runs if r[key] is not None]
        out[key] = sum(values) / len(values) if values else None
    return out


def main(builds):
    rounds = int(os.environ.get("BENCH_ROUNDS", "1"))
    idle_s = float(os.environ.get("BENCH_IDLE_S", "30"))
    play_s = float(os.environ.get("BENCH_PLAY_S", "20"))
    collected = {b: [] for b in builds}
    for _ in range(rounds):
        for build in builds:  # interleaved, so machine noise falls on both alike
            collected[build].append(measure(build, idle_s, play_s))
    print(f"velto3 headless, {rounds} round(s), idle measured for {idle_s:g} s, play for {play_s:g} s")
    width = 26
    for name in STATES:
        print(f"\n== {name}")
        header = "".join(f"{os.path.basename(os.path.normpath(b)) or b:>22}" for b in builds)
        print(f"{'':<{width}}{header}")
        figures = [average([run[name] for run in collected[b]]) for b in builds]
        for label, show in ROWS:
            print(f"{label:<{width}}" + "".join(f"{show(f):>22}" for f in figures))
        if len(builds) == 2:
            a, b = figures
            total_a, total_b = a["user"] + a["system"], b["user"] + b["system"]
            if total_a > 0:
                print(f"{'CPU ratio (second/first)':<{width}}{total_b / total_a:>22.3f}")
    return 0


if __name__ == "__main__":
    if not sys.argv[1:]:
        sys.exit("usage: measure.py BUILD_DIR [SECOND_BUILD_DIR]")
    sys.exit(main(sys.argv[1:3]))

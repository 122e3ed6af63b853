"""Runs velto3 headless on the generated episode of each build folder given
and measures each state the game has, on each of two video paths:

  software  SDL's software renderer (SDL_RENDER_DRIVER=software), the path
            the tests use
  default   SDL's own choice of renderer, as scripts/run.sh starts the game:
            on the headless window a GL renderer on the machine's GL
            libraries

in two runs per build, path and round:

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
mapped files, mostly libraries), the GL libraries' share of the mapped files
(resident and mapped), the timer-interrupt rate measured from the status
line's delivery count against the rate of the PIT divisor it reports (over
the window's last stretch of one divisor), and
the wake-ups a second of the host loop (the main thread's voluntary context
switches) and of the game thread. Last, a summary table in Markdown for each
build: a row per state, the CPU, peak memory and timer error of each path.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

PIT_HZ = 1193181.8181818
STATES = ("credits", "idle", "play", "title", "menu")
# Each video path: what it adds to the headless environment. Every SDL_
# variable of the caller's environment is left out, so the default path is
# SDL's own choice.
PATHS = (("software", {"SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0"}),
         ("default", {}))
# The GL libraries and what they pull in: the dispatchers, the drivers under
# dri/, the software rasteriser's code generator, the kernel graphics layers.
GL_LIBRARY = re.compile(r"/(lib(GL|EGL|GLX|GLdispatch|GLES|glapi|gbm|drm|LLVM|xcb-dri|xshmfence|vulkan|gallium)"
                        r"[^/]*|dri/[^/]*)$")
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


def gl_memory(pid):
    """(resident, mapped) MB of the GL libraries' mappings."""
    resident_kib = mapped = 0
    in_gl = False
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            fields = line.split()
            if "-" in fields[0] and not fields[0].endswith(":"):  # a mapping's first line
                start, end = (int(x, 16) for x in fields[0].split("-"))
                in_gl = len(fields) > 5 and GL_LIBRARY.search(fields[5]) is not None
                if in_gl:
                    mapped += end - start
            elif in_gl and fields[0] == "Rss:":
                resident_kib += int(fields[1])
    return resident_kib / 1024, mapped / 2**20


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


def measure(build, video, idle_s, play_s):
    states = windows(idle_s, play_s)
    results = measure_run(build, video, states, walk_script(states[2][1], play_s), level="0")
    results.update(measure_run(build, video, FRONT_WINDOWS, FRONT_SCRIPT, level=None))
    return results


def measure_run(build, video, states, script_text, level):
    """One run of velto3 on the video path's environment `video` with the
    key script, on map `level` (None: the title first); the figures of each
    (state, start, length) window."""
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
        env = {k: v for k, v in os.environ.items() if not k.startswith(("VELTO_", "SDL_"))}
        env.update(video)
        env.update(SDL_VIDEO_DRIVER="offscreen", SDL_AUDIO_DRIVER="dummy",
                   HOME=home, XDG_DATA_HOME=os.path.join(home, "share"),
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
                gl_resident, gl_mapped = gl_memory(proc.pid)
                wall = b_wall - a_wall
                lines = reader.between(a_wall, b_wall)
                # The rate from the last PIT divisor on: a window that starts
                # before the game reprograms the timer (a level's music
                # starting under load) measures the rate it ends at.
                first = len(lines)
                while first > 0 and lines[first - 1][1] == lines[-1][1]:
                    first -= 1
                lines = lines[first:]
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
                    "gl_resident_mb": gl_resident,
                    "gl_mapped_mb": gl_mapped,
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
    ("  GL resident / mapped (MB)", lambda r: f"{r['gl_resident_mb']:.1f} / {r['gl_mapped_mb']:.1f}"),
    ("timer rate (Hz)", lambda r: "-" if r["rate"] is None else f"{r['rate']:.3f}"),
    ("PIT rate (Hz)", lambda r: "-" if r["programmed"] is None else f"{r['programmed']:.3f}"),
    ("timer error (%)", lambda r: timer_error(r)),
    ("host-loop wake-ups/s", lambda r: f"{r['host_wakeups']:.0f}"),
    ("game-thread wake-ups/s", lambda r: f"{r['game_wakeups']:.0f}"),
)


def average(runs):
    out = {}
    for key in runs[0]:
        values = [r[key] for r in runs if r[key] is not None]
        out[key] = sum(values) / len(values) if values else None
    return out


def timer_error(r):
    return "-" if r["rate"] is None else f"{100 * (r['rate'] / r['programmed'] - 1):+.3f}"


def cpu_total(r):
    return r["user"] + r["system"]


def main(builds):
    rounds = int(os.environ.get("BENCH_ROUNDS", "1"))
    idle_s = float(os.environ.get("BENCH_IDLE_S", "30"))
    play_s = float(os.environ.get("BENCH_PLAY_S", "20"))
    columns = [(path, video, build) for path, video in PATHS for build in builds]
    collected = [[] for _ in columns]
    for _ in range(rounds):
        for runs, (_, video, build) in zip(collected, columns):  # builds interleaved: noise falls on both alike
            runs.append(measure(build, video, idle_s, play_s))
    print(f"velto3 headless, {rounds} round(s), idle measured for {idle_s:g} s, play for {play_s:g} s")
    width, cell = 28, 24

    def title(path, build):
        return path if len(builds) == 1 else f"{path} {os.path.basename(os.path.normpath(build)) or build}"

    figures = {name: [average([run[name] for run in runs]) for runs in collected] for name in STATES}
    for name in STATES:
        print(f"\n== {name}")
        print(f"{'':<{width}}" + "".join(f"{title(path, build):>{cell}}" for path, _, build in columns))
        for label, show in ROWS:
            print(f"{label:<{width}}" + "".join(f"{show(f):>{cell}}" for f in figures[name]))
        if len(builds) == 2:  # per path, the second build's CPU against the first's
            ratios = []
            for first, second in zip(figures[name][0::2], figures[name][1::2]):
                ratios += ["", f"{cpu_total(second) / cpu_total(first):.3f}" if cpu_total(first) > 0 else "-"]
            print(f"{'CPU ratio (second/first)':<{width}}" + "".join(f"{r:>{cell}}" for r in ratios))

    # The summary of each build: a row per state, both paths.
    for b, build in enumerate(builds):
        print(f"\nsummary, {build}")
        print("| State | " + " | ".join(f"{path}: CPU (% of a core) | {path}: peak memory (MB) | "
                                     f"{path}: timer error (%)" for path, _ in PATHS) + " |")
        print("|---|" + "---:|" * (3 * len(PATHS)))
        for name in STATES:
            cells = []
            for f in figures[name][b::len(builds)]:
                cells += [f"{100 * cpu_total(f):.2f}", f"{f['peak_mb']:.1f}", timer_error(f)]
            print(f"| {name} | " + " | ".join(cells) + " |")
    return 0


if __name__ == "__main__":
    if not sys.argv[1:]:
        sys.exit("usage: measure.py BUILD_DIR [SECOND_BUILD_DIR]")
    sys.exit(main(sys.argv[1:3]))

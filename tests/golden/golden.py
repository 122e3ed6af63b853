"""Golden tours: scripted runs of velto3 and velto1 on the generated episode,
headless and in lockstep, whose every page flip, every OPL2 register write
and every write that drives the PC speaker is compared with a record checked
in beside the script.

A tour is TOUR.script in this folder: an input script (VELTO_SCRIPT) whose
leading '#' lines may hold settings, one a line:
    # program: velto3 | velto1   (default velto3)
    # level: N                    VELTO_LEVEL=N (a new game on map N)
    # first-map: N                the episode generated with --first-map N
    # save-file: NAME HEX         a file put in the save folder first
It must end the program itself (quit_lines in tests/e2e/harness.py shows how).
Its record, TOUR.golden, has one line per page flip, one per present that
found the shown page changed without a flip (a text screen, a fade), and
one for a page the game changed last before it ended (written by the game
as it ends, with the time of the host pass it was let run in):
    <ms> flip|shown <page hash> <writes> <digest> <speaker writes> <digest>
the host clock (the script's time), the page's hash (VELTO_FRAME_HASH), the
OPL writes made since the line before: their number and the FNV-1a 64 of
their register and value bytes ("0 -" for none), and the speaker's writes
since the line before (to port 0x42, to 0x43 selecting channel 2, to 0x61):
their number and the FNV-1a 64 of their port's low byte and value bytes; a
last line "end <writes> <digest> <speaker writes> <digest>" holds the writes
after the last line, and "status <code>" the exit status.

A run that stalls fails fast: when no record line has come for STALL wall
seconds (GOLDEN_STALL, default 30), or the script time has gone past the
script's last key by SCRIPT_OVERRUN ms, the program is killed and the check
names the tour, the last line reached and its script time.

    python3 golden.py check TOUR       compare a run with the record
    python3 golden.py update [TOUR...] rewrite the records (all without names)
    python3 golden.py shots TOUR MS    rerun with screenshots around MS
    python3 golden.py list             the tours
The build is $VELTO_BUILD_DIR (default build/ of the checkout).
"""
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import harness  # noqa: E402

FNV_BASIS, FNV_PRIME, MASK = 0xCBF29CE484222325, 0x100000001B3, (1 << 64) - 1
OPL_LINE = re.compile(r"^opl ([0-9A-F]{2})=([0-9A-F]{2})$", re.M)
SPEAKER_LINE = re.compile(r"^spk ([0-9A-F]{2})=([0-9A-F]{2})$", re.M)
HASH_LINE = re.compile(r"^([0-9a-f]{16}) (\d+) (\d+) (\d+)( shown)?$")
SHOT_SPAN, SHOT_COUNT = 1500, 16  # the host takes at most 16 shots
TIMEOUT = int(os.environ.get("GOLDEN_TIMEOUT", "240"))  # wall seconds; a tour that does not end by itself fails
# Wall seconds without a record line. With two busy loops on the two cores
# three tours run on at a time, the longest wait for a line is 0.3 s in the
# optimised build and 8.8 s in the AddressSanitizer build (attract, after its
# line at 8.25 s of script time); 30 s leaves room above that.
STALL = float(os.environ.get("GOLDEN_STALL", "30"))
SCRIPT_OVERRUN = 30000  # script ms past the last key; every tour ends within a few seconds of it
POLL = 0.1  # wall seconds between looks at the record


def tours():
    return sorted(name[:-len(".script")] for name in os.listdir(HERE) if name.endswith(".script"))


def settings(script):
    found = {"program": "velto3"}
    for line in script.splitlines():
        if not line.startswith("#"):
            break
        m = re.match(r"#\s*([a-z-]+):\s*(\S+(?: \S+)?)\s*$", line)
        if m:
            found[m.group(1)] = m.group(2)
    return found


def fnv(data):
    h = FNV_BASIS
    for b in data:
        h = ((h ^ b) * FNV_PRIME) & MASK
    return h


def writes_field(part):
    """The writes' number and digest; "0 -" for none."""
    return "%d %016x" % (len(part) // 2, fnv(part)) if part else "0 -"


class Stalled(Exception):
    """The run stopped making progress and was killed."""


def last_key_ms(script):
    """The time of the script's last key event."""
    times = [int(line.split()[0]) for line in script.splitlines()
             if line.strip() and not line.startswith("#") and line.split()[0].isdigit()]
    return max(times, default=0)


def watch(argv, env, cwd, hashes, script_end):
    """Runs argv until it ends; (exit code, standard error). Raises Stalled
    when no new line reaches the hash file for STALL wall seconds, or the
    script time of the lines goes SCRIPT_OVERRUN ms past script_end (the
    program did not end itself), and on the TIMEOUT. With GOLDEN_GAPS set
    it reports the longest wall-time wait for a line on standard error."""
    with tempfile.TemporaryFile() as err:
        proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err,
                                cwd=cwd)
        started = time.monotonic()
        seen, count, last_line, last_ms, gap = 0, 0, "none", 0, 0.0
        since = started
        stalled = None
        try:
            while proc.poll() is None:
                time.sleep(POLL)
                now = time.monotonic()
                try:
                    with open(hashes, "rb") as f:
                        f.seek(seen)
                        more = f.read()
                except OSError:
                    more = b""
                whole = more[:more.rfind(b"\n") + 1]
                if whole:
                    seen += len(whole)
                    texts = whole.decode(errors="replace").splitlines()
                    count += len(texts)
                    m = HASH_LINE.match(texts[-1])
                    if m:
                        last_ms = int(m.group(2))
                        last_line = "line %d, at %s ms: %s, page %s" % (count, m.group(2),
                                                                        "shown" if m.group(5) else "flip", m.group(1))
                    gap = max(gap, now - since)
                    since = now
                if now - since > STALL:
                    stalled = "no record line for %.0f s of wall time" % (now - since)
                elif last_ms > script_end + SCRIPT_OVERRUN:
                    stalled = "the script time is %d ms past the script's last key and the program runs on" % (
                        last_ms - script_end)
                elif now - started > TIMEOUT:
                    stalled = "not ended after %d s of wall time" % TIMEOUT
                if stalled:
                    break
        finally:
            if proc.poll() is None:
                proc.kill()
            proc.wait()
        if os.environ.get("GOLDEN_GAPS"):
            sys.stderr.write("longest wait for a line: %.2f s (%.1f s in all)\n"
                             % (max(gap, time.monotonic() - since), time.monotonic() - started))
        if stalled:
            raise Stalled("%s; the last record line reached: %s (script time %d ms)" % (stalled, last_line, last_ms))
        err.seek(0)
        return proc.returncode, err.read().decode(errors="replace")


def split_writes(log, pattern, counts, what):
    """The writes of the log matching pattern cut at the running totals in
    counts; yields each line's share as bytes, then the rest."""
    writes = [bytes((int(a, 16), int(b, 16))) for a, b in pattern.findall(log)]
    done = 0
    for n, upto in enumerate(counts, 1):
        if not done <= upto <= len(writes):
            raise RuntimeError("flip %d: %d %s writes counted, %d logged" % (n, upto, what, len(writes)))
        yield b"".join(writes[done:upto])
        done = upto
    yield b"".join(writes[done:])


def run_tour(tour, folder, shots=()):
    """Runs the tour in folder; (record lines, log text). Raises Stalled on a
    run that stopped making progress, RuntimeError on one that could not be
    made or read."""
    with open(os.path.join(HERE, tour + ".script")) as f:
        script = f.read()
    options = settings(script)
    if "first-map" in options:
        made = subprocess.run([os.path.join(harness.BUILD, "velto-mkepisode"), "--first-map", options["first-map"],
                               folder.data], capture_output=True, text=True)
        if made.returncode != 0:
            raise RuntimeError("velto-mkepisode: " + made.stderr)
    hashes = folder.path("hashes.txt")
    extra = dict(VELTO_SCRIPT=folder.write("script.txt", script), VELTO_FRAME_HASH=hashes,
                 VELTO_FRAME_HASH_CLOCK="1", VELTO_OPL_LOG="1", VELTO_SPEAKER_LOG="1")
    if "level" in options:
        extra["VELTO_LEVEL"] = options["level"]
    if shots:
        extra.update(VELTO_SHOT_MS=",".join(str(ms) for ms in shots), VELTO_SHOT_PATH=folder.path("shot"))
    env = harness.headless_env(folder, **extra)
    save = folder.path("save")
    os.makedirs(save, exist_ok=True)
    if "save-file" in options:
        name, data = options["save-file"].split()
        with open(os.path.join(save, name), "wb") as f:
            f.write(bytes.fromhex(data))
    rc, err = watch([os.path.join(harness.BUILD, options["program"]), save], env, folder.root, hashes,
                    last_key_ms(script))
    log = folder.read_log()
    harness.check_sanitizers(err, log)
    try:
        with open(hashes) as f:
            flips = f.read().splitlines()
    except OSError:
        flips = []
    found = []
    for n, text in enumerate(flips, 1):
        m = HASH_LINE.match(text)
        if not m:
            raise RuntimeError("flip %d: unreadable hash line %r" % (n, text))
        found.append(m)
    opl = list(split_writes(log, OPL_LINE, [int(m.group(3)) for m in found], "OPL"))
    speaker = list(split_writes(log, SPEAKER_LINE, [int(m.group(4)) for m in found], "speaker"))
    lines = ["%s %s %s %s %s" % (m.group(2), "shown" if m.group(5) else "flip", m.group(1), writes_field(o),
                                 writes_field(k)) for m, o, k in zip(found, opl, speaker)]
    lines.append("end %s %s" % (writes_field(opl[-1]), writes_field(speaker[-1])))
    lines.append("status " + str(rc))
    return lines, log


def record_path(tour):
    return os.path.join(HERE, tour + ".golden")


FIELDS = 7  # the fields of a flip or shown line


def describe(line):
    parts = line.split()
    if len(parts) == FIELDS:
        return "at %s ms: %s, page %s, %s OPL writes (digest %s), %s speaker writes (digest %s)" % tuple(parts)
    return line


def first_difference(tour, want, got):
    """None when the lines agree, else the failure's text."""
    for i in range(max(len(want), len(got))):
        a = want[i] if i < len(want) else "(no line)"
        b = got[i] if i < len(got) else "(no line)"
        if a == b:
            continue
        wa, gb = a.split(), b.split()
        if len(wa) == FIELDS and len(gb) == FIELDS:
            what = []
            if wa[0] != gb[0]:
                what.append("the time")
            if wa[1] != gb[1]:
                what.append("flip or shown")
            if wa[2] != gb[2]:
                what.append("the page")
            if wa[3:5] != gb[3:5]:
                first_write = sum(int(x.split()[3]) for x in want[:i] if len(x.split()) == FIELDS)
                what.append("the OPL writes from write %d on" % first_write)
            if wa[5:] != gb[5:]:
                first_write = sum(int(x.split()[5]) for x in want[:i] if len(x.split()) == FIELDS)
                what.append("the speaker writes from write %d on" % first_write)
            flips = sum(1 for x in want[:i + 1] if len(x.split()) == FIELDS and x.split()[1] == "flip")
            kind = "record line %d, flip %d (%s differ)" % (i + 1, flips, ", ".join(what))
        else:
            kind = "record line %d" % (i + 1)
        ms = next((x.split()[0] for x in (a, b) if len(x.split()) == FIELDS), None)
        if ms is None:  # past the last line: its time
            ms = next((x.split()[0] for x in reversed(want[:i]) if len(x.split()) == FIELDS), "0")
        rerun = "python3 %s shots %s %s" % (os.path.join(HERE, "golden.py"), tour, ms)
        return ("golden tour %s: first difference at %s, script time %s ms\n  record: %s\n  now:    %s\n"
                "see it: VELTO_BUILD_DIR=%s %s" % (tour, kind, ms, describe(a), describe(b),
                                                  os.path.abspath(harness.BUILD), rerun))
    return None


def without_writes(log):
    return re.sub(r"\n+", "\n", SPEAKER_LINE.sub("", OPL_LINE.sub("", log)))


def departure(want, hashes):
    """Where a stalled run's lines (time, flip or shown, page) first left
    the record's, as text."""
    try:
        with open(hashes) as f:
            got = [HASH_LINE.match(text) for text in f.read().splitlines()]
    except OSError:
        got = []
    for i, m in enumerate(got):
        a = want[i].split()[:3] if i < len(want) else None
        b = [m.group(2), "shown" if m.group(5) else "flip", m.group(1)] if m else None
        if a != b:
            return "  it left the record at line %d: record %s, now %s" % (
                i + 1, " ".join(a) if a else "(no line)", " ".join(b) if b else "(unreadable)")
    return "  its %d lines agree with the record's first ones" % len(got)


def check(tour):
    path = record_path(tour)
    if not os.path.exists(path):
        print("golden tour %s: no record %s (make it with sh tests/golden/update.sh %s)" % (tour, path, tour))
        return 1
    with open(path) as f:
        want = f.read().splitlines()
    with harness.RunFolder(prefix="velto-golden-", copy_episodes=True) as folder:
        try:
            got, log = run_tour(tour, folder)
        except Stalled as stall:
            print("golden tour %s: stalled, killed: %s\n%s\nlog tail:\n%s"
                  % (tour, stall, departure(want, folder.path("hashes.txt")),
                     without_writes(folder.read_log())[-1500:]))
            return 1
    failure = first_difference(tour, want, got)
    if failure:
        print(failure)
        print("log tail:\n" + without_writes(log)[-1500:])
        return 1
    print("golden tour %s: %d lines as recorded" % (tour, len(got)))
    return 0


def update(names):
    for tour in names or tours():
        with harness.RunFolder(prefix="velto-golden-", copy_episodes=True) as folder:
            try:
                lines, log = run_tour(tour, folder)
            except Stalled as stall:
                print("golden tour %s: stalled, killed: %s; record not written" % (tour, stall))
                return 1
        if lines[-1] != "status 0":
            print("golden tour %s: the program ended with %s; record not written\n%s"
                  % (tour, lines[-1], without_writes(log)[-1500:]))
            return 1
        with open(record_path(tour), "w") as f:
            f.write("\n".join(lines) + "\n")
        print("golden tour %s: %d lines recorded" % (tour, len(lines)))
    return 0


def shots(tour, ms):
    out = os.path.join(os.path.abspath(harness.BUILD), "golden-shots", tour)
    os.makedirs(out, exist_ok=True)
    step = 2 * SHOT_SPAN // (SHOT_COUNT - 1)
    times = [max(0, ms - SHOT_SPAN + step * k) for k in range(SHOT_COUNT)]
    with harness.RunFolder(prefix="velto-golden-", copy_episodes=True) as folder:
        try:
            run_tour(tour, folder, shots=times)
        except Stalled as stall:  # the shots taken before it still tell
            print("golden tour %s: stalled, killed: %s" % (tour, stall))
        for name in sorted(os.listdir(folder.root)):
            if name.startswith("shot-") and name.endswith(".png"):
                os.replace(folder.path(name), os.path.join(out, name))
    print("screenshots from %d to %d ms in %s" % (times[0], times[-1], out))
    return 0


def main(argv):
    if len(argv) >= 2 and argv[1] == "check" and len(argv) == 3:
        return check(argv[2])
    if len(argv) >= 2 and argv[1] == "update":
        unknown = [t for t in argv[2:] if t not in tours()]
        if unknown:
            print("no such tour: " + " ".join(unknown))
            return 2
        return update(argv[2:])
    if len(argv) == 4 and argv[1] == "shots":
        return shots(argv[2], int(argv[3]))
    if len(argv) == 2 and argv[1] == "list":
        print("\n".join(tours()))
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))

"""Checks that the level target's seeds play: replays them uninstrumented
with the target's play trace (VELTO_FUZZ_LEVEL_TRACE) and fails unless they
come in at least six lengths and map indexes, at least three in four have the player walk on
ground, and one reaches the restart after a death by lost health with the
start's health back.

usage: level_seeds_check.py REPLAY_PROGRAM SEEDS_FOLDER
"""
import collections
import os
import re
import subprocess
import sys

TRACE = re.compile(r"level trace: map (\d+), frames (\d+), moved (\d+), on ground (\d+), deaths by hurts (\d+), "
                   r"restarts after them (\d+), health after the restart (\d+)")
INPUT = re.compile(r"replay: (.*) \((\d+) bytes\)")
Seed = collections.namedtuple("Seed", "name size level frames moved ground deaths restarts health")
START_HEALTH = 4      # what a new game starts with
PLAYED_FRAMES = 10    # frames moved and frames on ground that count as played


def main(program, folder):
    env = dict(os.environ, VELTO_FUZZ_LEVEL_TRACE="1")
    run = subprocess.run([program, folder], env=env, capture_output=True, text=True, timeout=240)
    if run.returncode != 0:
        print(run.stderr)
        return f"the replay failed ({run.returncode})"
    seeds, name, size = [], None, 0
    for line in run.stderr.splitlines():
        if m := INPUT.match(line):
            name, size = os.path.basename(m.group(1)), int(m.group(2))
        elif m := TRACE.match(line):
            seeds.append(Seed(name, size, *map(int, m.groups())))
    if not seeds:
        return "no seed traced"
    problems = []
    played = [s for s in seeds if s.moved >= PLAYED_FRAMES and s.ground >= PLAYED_FRAMES]
    for s in seeds:
        print(f"{s.name}: {s.size} bytes, map {s.level}, {s.frames} frames, moved {s.moved}, on ground {s.ground}, "
              f"deaths by hurts {s.deaths}, restarts {s.restarts}, health after {s.health}"
              f"{'' if s in played else ' (not played)'}")
    lengths, maps = {s.size for s in seeds}, {s.level for s in seeds}
    if len(lengths) < 6 or len(maps) < 6:
        problems.append(f"the seeds come in {len(lengths)} lengths and play {len(maps)} map indexes, not at least 6")
    if 4 * len(played) < 3 * len(seeds):
        problems.append(f"{len(played)} of {len(seeds)} seeds have the player walk on ground")
    if not any(s.restarts >= 1 and s.health == START_HEALTH for s in seeds):
        problems.append("no seed restarts the level after a death by lost health with its start health back")
    return "; ".join(problems) or None


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    failure = main(sys.argv[1], sys.argv[2])
    if failure:
        sys.exit("level seeds: " + failure)
    print("level seeds: they play")

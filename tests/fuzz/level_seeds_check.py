"""Checks that the level target's seeds play: replays them uninstrumented
with the target's play trace (VELTO_FUZZ_LEVEL_TRACE) and fails unless they
come in at least six lengths and map indexes, the longest is the target's
input limit (-max_len of its options file), every walk seed has the player
walk on ground, the hurt seed (*.hurts) reaches the restart after a death by
lost health with the start's health back, and the dying seed (*.dying),
whose level ends while the body floats up, counts the death and the level
end but no restart.

usage: level_seeds_check.py REPLAY_PROGRAM SEEDS_FOLDER OPTIONS_FILE
"""
import collections
import os
import re
import subprocess
import sys

TRACE = re.compile(r"level trace: map (\d+), frames (\d+), moved (\d+), on ground (\d+), deaths by hurts (\d+), "
                   r"restarts after them (\d+), health after the restart (\d+), level ends (\d+)")
INPUT = re.compile(r"replay: (.*) \((\d+) bytes\)")
Seed = collections.namedtuple("Seed", "name size level frames moved ground deaths restarts health ends")
START_HEALTH = 4      # what a new game starts with
PLAYED_FRAMES = 10    # frames moved and frames on ground that count as played
STANDING = (".hurts", ".dying")  # the seeds that stand still, by name


def max_len(options):
    with open(options) as f:
        given = [int(m.group(1)) for line in f if (m := re.fullmatch(r"-max_len=(\d+)\s*", line))]
    if not given:
        sys.exit(f"level seeds: no -max_len in {options}")
    return given[-1]


def main(program, folder, options):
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
    walks = [s for s in seeds if not s.name.endswith(STANDING)]
    played = [s for s in walks if s.moved >= PLAYED_FRAMES and s.ground >= PLAYED_FRAMES]
    for s in seeds:
        print(f"{s.name}: {s.size} bytes, map {s.level}, {s.frames} frames, moved {s.moved}, on ground {s.ground}, "
              f"deaths by hurts {s.deaths}, restarts {s.restarts}, health after {s.health}, level ends {s.ends}"
              f"{' (not played)' if s in walks and s not in played else ''}")
    lengths, maps = {s.size for s in seeds}, {s.level for s in seeds}
    if len(lengths) < 6 or len(maps) < 6:
        problems.append(f"the seeds come in {len(lengths)} lengths and play {len(maps)} map indexes, not at least 6")
    limit = max_len(options)
    if max(lengths) != limit:
        problems.append(f"the longest seed has {max(lengths)} bytes, not the input limit's {limit}")
    if len(played) < len(walks):
        problems.append("the player does not walk on ground in " + ", ".join(s.name for s in walks if s not in played))
    hurts = [s for s in seeds if s.name.endswith(".hurts")]
    if not any(s.deaths >= 1 and s.restarts >= 1 and s.health == START_HEALTH for s in hurts):
        problems.append("no hurt seed restarts the level after a death by lost health with its start health back")
    dying = [s for s in seeds if s.name.endswith(".dying")]
    if not dying or not all(s.deaths >= 1 and s.ends >= 1 and s.restarts == 0 for s in dying):
        problems.append("no dying seed, or one that does not end the level during the death without a restart")
    return "; ".join(problems) or None


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    failure = main(*sys.argv[1:])
    if failure:
        sys.exit("level seeds: " + failure)
    print("level seeds: they play")

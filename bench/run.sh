#!/bin/sh
# Measures what the programs cost while they run headless, on the software
# video path and on the default one (SDL's own choice of renderer, GL behind
# the window): CPU per wall second, peak memory with the GL libraries'
# share, the timer-interrupt rate against the PIT rate the game programmed,
# and the host loop's wake-ups. Builds the optimised programs (build/)
# unless a build folder is given; with two folders it measures both,
# interleaved, and prints them side by side.
#
#   sh bench/run.sh                      # build/ (built first)
#   sh bench/run.sh BUILD_A BUILD_B      # two builds, e.g. this commit and the one before
#   BENCH_ROUNDS=3 BENCH_IDLE_S=30 BENCH_PLAY_S=20 sh bench/run.sh ...
#
# It judges nothing and exits 0 when the runs could be made.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ]; then
    (cd "$top" && cmake --preset default >/dev/null && cmake --build --preset default -j "$(nproc)" >/dev/null)
    set -- "$top/build"
fi
exec python3 "$top/bench/measure.py" "$@"

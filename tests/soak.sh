#!/bin/sh
# Soaks velto3 and velto1 from the AddressSanitizer + UBSan build
# (build-asan/) and the ThreadSanitizer build (build-tsan/): headless runs on
# the generated episode, each driven by a seeded script of random key
# presses, split across the four program/build pairs for MINUTES minutes.
# Fails on a sanitizer report, a crash, a hang or a non-zero exit, printing
# the run's seed and its log.
#
#   sh tests/soak.sh MINUTES [SEED]       the same SEED gives the same runs
#   SOAK_ONE=velto3/asan/SEED sh tests/soak.sh
#                                         replays one run as printed
# SOAK_JOBS (default 2) runs that many at once; SOAK_KEEP names a folder
# where a failing run's folder is kept (default: a new folder under /tmp).
set -eu
cd "$(dirname "$0")/.."
exec python3 tests/soak/soak.py "$@"

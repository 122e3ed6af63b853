#!/bin/sh
# Builds Velto and runs every test: the optimised build, then the
# ThreadSanitizer build and the AddressSanitizer + UBSan build, each with the
# whole suite, after a short run of the fuzz targets. Installs what is
# missing first.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup-deps.sh
jobs=$(nproc)

echo "== only game/episode/ reads the episode number"
python3 tests/structure/check_tree.py episode .

echo "== fuzz targets (60 s in all)"
sh tests/fuzz/run.sh 60

dir_of() { case $1 in default) echo build ;; *) echo "build-$1" ;; esac; }
for preset in default tsan asan; do
    echo "== $preset build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    echo "== $preset tests"
    ctest --test-dir "$(dir_of "$preset")" --output-on-failure -j "$jobs" --timeout 600
done

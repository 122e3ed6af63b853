#!/bin/sh
# Instruction counts of the fixed present workload (bench/present_replay.cpp)
# under callgrind: the whole run, and video_present with what it calls.
# Builds the replay against this tree's adapter and video sources and, when
# a commit is given, against that commit's as well, and prints both.
#
#   sh bench/callgrind.sh            # this tree
#   sh bench/callgrind.sh HEAD~1     # that commit and this tree
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/velto-callgrind.XXXXXX)
trap 'rm -rf "$work"' EXIT
sdl=${SDL3_DIR:-/opt/sdl3}
files="platform/host/video.cpp platform/host/video.h platform/host/png.cpp platform/host/png.h
platform/pc/ega.cpp platform/pc/ega.h platform/pc/types.h"

build() {  # build NAME SOURCE_ROOT
    c++ -std=c++20 -O2 -g -I"$2" -I"$sdl/include" -o "$work/$1" "$top/bench/present_replay.cpp" \
        "$2/platform/host/video.cpp" "$2/platform/host/png.cpp" "$2/platform/pc/ega.cpp" \
        -L"$sdl/lib" -Wl,-rpath,"$sdl/lib" -lSDL3
}

count() {  # count NAME PART
    valgrind --tool=callgrind --callgrind-out-file="$work/$1.$2.out" "$work/$1" "$2" >/dev/null 2>&1
    total=$(callgrind_annotate "$work/$1.$2.out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1; exit}')
    present=$(callgrind_annotate --inclusive=yes "$work/$1.$2.out" 2>/dev/null |
        awk '/video_present\(\)/ {gsub(",", "", $1); print $1; exit}')
    printf '%-10s %-5s total %14s Ir   video_present %14s Ir\n' "$1" "$2" "$total" "${present:-?}"
}

names=""
if [ $# -ge 1 ]; then
    mkdir -p "$work/src"
    for f in $files; do
        mkdir -p "$work/src/$(dirname "$f")"
        git -C "$top" show "$1:$f" >"$work/src/$f"
    done
    build base "$work/src"
    names="base"
fi
build tree "$top"
names="$names tree"
for part in menu play; do
    for n in $names; do count "$n" "$part"; done
done

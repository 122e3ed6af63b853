#!/bin/sh
# Builds the group-file fuzz target with clang's libFuzzer (plus ASan and
# UBSan) in its own build folder and runs it for a bounded time.
#   tests/fuzz/run.sh [seconds]      (default 20; build folder: build-fuzz,
#                                     or $VELTO_FUZZ_BUILD_DIR)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${VELTO_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-20}
cxx=${CLANGXX:-clang++}

mkdir -p "$out/corpus"
"$cxx" -std=c++20 -g -O1 -Wall -Wextra \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -DEPISODE=3 -I"$root" \
    "$here/group_fuzz.cpp" "$root/platform/host/group.cpp" "$root/game/engine/group_files.cpp" \
    -o "$out/velto-group-fuzz"

# Seed: a well-formed STN file with two entries and an empty VOL file.
python3 - "$out/corpus/seed-two-entries" <<'PY'
import struct, sys
directory = bytearray(960)
data = b""
for slot, (name, body) in enumerate([(b"TILES.MNI", b"tiles-data"), (b"ACTRINFO.MNI", b"info")]):
    directory[slot * 20:slot * 20 + len(name)] = name
    struct.pack_into("<II", directory, slot * 20 + 12, 960 + len(data), len(body))
    data += body
stn = bytes(directory) + data
open(sys.argv[1], "wb").write(struct.pack("<H", len(stn)) + stn)
PY

exec "$out/velto-group-fuzz" -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/" "$out/corpus"

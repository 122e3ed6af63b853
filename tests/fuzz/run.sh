#!/bin/sh
# Builds every fuzz target (tests/fuzz/*_fuzz.cpp) with clang, libFuzzer,
# ASan and UBSan in the fuzz build folder (build-fuzz, or
# $VELTO_FUZZ_BUILD_DIR) and runs them:
#   tests/fuzz/run.sh SECONDS [NAME...]        each target runs its share
#                                              of SECONDS on a fresh corpus
#                                              (the seeds)
#   tests/fuzz/run.sh --long MINUTES [NAME...] each target runs MINUTES,
#                                              growing its corpus in
#                                              <fuzz build>/corpus/<name>/
# NAMEs (such as map, picture) pick the targets; without any, all run. Runs
# of different targets may go side by side: they share the build, brought up
# to date by one of them at a time.
# Inputs: <fuzz build>/seeds/<name>/ (written by velto-mkepisode --seeds),
# tests/fuzz/seeds/<name>/ and the kept crash inputs
# tests/fuzz/regressions/<name>/; the dictionary tests/fuzz/<name>.dict when
# there is one; the libFuzzer flags in tests/fuzz/<name>.options when there
# are some. A crash leaves its input in <fuzz build>/crashes/<name>/ and
# fails the run (after the other targets ran). The target's own output
# (logging) is silenced; libFuzzer's and the sanitizers' is not.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${VELTO_FUZZ_BUILD_DIR:-$root/build-fuzz}

usage="usage: run.sh SECONDS [NAME...] | run.sh --long MINUTES [NAME...]"
long=0
case ${1:-} in
    --long) long=1; minutes=${2:?$usage}; shift 2 ;;
    '') echo "$usage" >&2; exit 2 ;;
    *) seconds=$1; shift ;;
esac

all=$(cd "$here" && ls *_fuzz.cpp | sed 's/_fuzz\.cpp$//')
if [ $# -eq 0 ]; then
    names=$all
else
    names=""
    for name in "$@"; do
        if [ ! -f "$here/${name}_fuzz.cpp" ]; then
            echo "run.sh: no fuzz target $name (targets:" $all")" >&2
            exit 2
        fi
        names="$names $name"
    done
fi

build() {
    cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER="${CLANG:-clang}" -DCMAKE_CXX_COMPILER="${CLANGXX:-clang++}" \
        -DVELTO_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$out" -j "$(nproc)" --target velto_fuzz_all
}
mkdir -p "$out"
if command -v flock >/dev/null 2>&1; then
    # One build at a time in the shared folder; the fuzzing runs side by side.
    exec 9>"$out/.run-build.lock"
    flock 9
    build
    flock -u 9
    exec 9>&-
else
    build
fi

count=$(echo $names | wc -w)
if [ "$long" = 1 ]; then
    share=$((minutes * 60))
else
    share=$((seconds / count))
    [ "$share" -ge 1 ] || share=1
fi

# A smaller quarantine than ASan's 256 MB keeps the freed memory it recycles
# resident: several times the executions a second, use-after-free still
# caught within the last 16 MB freed.
ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16}
export ASAN_OPTIONS

failed=""
for name in $names; do
    if [ "$long" = 1 ]; then
        work="$out/corpus/$name"
    else
        work="$out/run/$name"
        rm -rf "$work"
    fi
    mkdir -p "$work" "$out/crashes/$name" "$out/logs"
    set -- "$work"
    for dir in "$out/seeds/$name" "$here/seeds/$name" "$here/regressions/$name"; do
        [ -d "$dir" ] && set -- "$@" "$dir"
    done
    [ -f "$here/$name.dict" ] && set -- -dict="$here/$name.dict" "$@"
    if [ -f "$here/$name.options" ]; then
        # shellcheck disable=SC2046  # one libFuzzer flag per line, no spaces
        set -- $(grep -v '^#' "$here/$name.options") "$@"
    fi
    log="$out/logs/$name.log"
    echo "== fuzz $name (${share} s)"
    if "$out/fuzz/velto-fuzz-$name" -max_total_time="$share" -print_final_stats=1 -close_fd_mask=3 \
        -rss_limit_mb=2048 -timeout=20 -artifact_prefix="$out/crashes/$name/" "$@" >"$log" 2>&1; then
        status=ok
    else
        status=FAILED
        failed="$failed $name"
        tail -n 60 "$log"
    fi
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    echo "   $name: $status, ${execs:-?} executions, ${speed:-?} exec/s (log: $log)"
done

if [ -n "$failed" ]; then
    echo "fuzz: crashes in:$failed (inputs in $out/crashes/); keep each as tests/fuzz/regressions/<name>/" >&2
    exit 1
fi

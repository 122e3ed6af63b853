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
# are some (its lines that begin with -; replay_timeout=SECONDS there is
# run.sh's own, below). A crash leaves its input in
# <fuzz build>/crashes/<name>/ and fails the run (after the other targets
# ran); so does a timeout that the uninstrumented replay confirms (below).
# The target's own output (logging) is silenced; libFuzzer's and the
# sanitizers' is not.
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

# A timeout libFuzzer reports is a hang only when the input's uninstrumented
# replay (velto-fuzz-replay-<name> of the default build, $VELTO_REPLAY_BUILD_DIR
# or build/, built here when needed) runs out of its limit too: the
# options' replay_timeout, or else the target's -timeout (the instrumented
# program runs a slow but legal input many times slower). An input it does
# not confirm goes to <fuzz build>/slow/<name>/ and the fuzzing goes on for
# the rest of the target's time.
replay_build=${VELTO_REPLAY_BUILD_DIR:-$root/build}
replay() {  # NAME INPUT LIMIT: 0 ended, 124 ran out of LIMIT seconds, else failed
    if [ ! -f "$replay_build/build.ninja" ]; then
        cmake -S "$root" -B "$replay_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || return 2
    fi
    cmake --build "$replay_build" --target "velto-fuzz-replay-$1" >/dev/null || return 2
    timeout "$3" "$replay_build/fuzz/velto-fuzz-replay-$1" "$2" >/dev/null 2>&1
}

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
    limit=20
    if [ -f "$here/$name.options" ]; then
        # shellcheck disable=SC2046  # one libFuzzer flag per line, no spaces
        set -- $(grep '^-' "$here/$name.options") "$@"
        given=$(sed -n 's/^-timeout=\([0-9][0-9]*\)$/\1/p' "$here/$name.options" | tail -n 1)
        limit=${given:-$limit}
        given=$(sed -n 's/^replay_timeout=\([0-9][0-9]*\)$/\1/p' "$here/$name.options" | tail -n 1)
        limit=${given:-$limit}
    fi
    log="$out/logs/$name.log"
    : >"$log"
    echo "== fuzz $name (${share} s)"
    started=$(date +%s)
    left=$share
    status=ok
    while [ "$left" -ge 1 ]; do
        run_log="$log.run"
        if "$out/fuzz/velto-fuzz-$name" -max_total_time="$left" -print_final_stats=1 -close_fd_mask=3 \
            -rss_limit_mb=2048 -timeout=20 -artifact_prefix="$out/crashes/$name/" "$@" >"$run_log" 2>&1; then
            cat "$run_log" >>"$log"
            break
        fi
        cat "$run_log" >>"$log"
        unit=$(sed -n 's/^.*Test unit written to \(.*\)$/\1/p' "$run_log" | tail -n 1)
        if grep -q 'ERROR: libFuzzer: timeout' "$run_log" && [ -f "$unit" ]; then
            if replay "$name" "$unit" "$limit"; then
                mkdir -p "$out/slow/$name"
                mv "$unit" "$out/slow/$name/"
                echo "   $name: a timeout the replay does not confirm (it ends within $limit s): $out/slow/$name/$(basename "$unit")"
                left=$((share - ($(date +%s) - started)))
                continue
            fi
            echo "   $name: the replay confirms the timeout (or fails): $unit"
        fi
        status=FAILED
        failed="$failed $name"
        tail -n 60 "$run_log"
        break
    done
    rm -f "$log.run"
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | awk '{ n += $1 } END { if (NR) print n }')
    seconds=$(($(date +%s) - started))
    [ "$seconds" -ge 1 ] || seconds=1
    speed=""
    [ -n "$execs" ] && speed=$((execs / seconds))
    # The last status line's coverage, features, corpus and length limit;
    # the longest input the run added to its corpus.
    last=$(grep '^#[0-9].* cov: ' "$log" | tail -n 1)
    edges=$(echo "$last" | sed -n 's/^.* cov: \([0-9]*\) .*$/\1/p')
    features=$(echo "$last" | sed -n 's/^.* ft: \([0-9]*\) .*$/\1/p')
    corpus=$(echo "$last" | sed -n 's/^.* corp: \([0-9]*\)\/.*$/\1/p')
    lim=$(echo "$last" | sed -n 's/^.* lim: \([0-9]*\) .*$/\1/p')
    longest=$(find "$work" -type f -exec wc -c {} + 2>/dev/null | awk '$2 != "total" && $1 > n { n = $1 } END { print n + 0 }')
    echo "   $name: $status, ${execs:-?} executions, ${speed:-?} exec/s, ${edges:-?} edges, ${features:-?} features," \
        "${corpus:-?} inputs in the corpus, the longest new one $longest bytes (limit ${lim:-?}) (log: $log)"
done

if [ -n "$failed" ]; then
    echo "fuzz: crashes or hangs in:$failed (inputs in $out/crashes/); keep each as tests/fuzz/regressions/<name>/" >&2
    exit 1
fi

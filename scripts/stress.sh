#!/usr/bin/env bash
# Runs the built tests on a busy machine, as CI may meet it:
#   1. LOADED runs in a row (default 5) with `ctest --parallel` twice the core
#      count while one `sha256sum /dev/zero` per core keeps every core busy;
#   2. PINNED runs in a row (default 3) with every test on two cores only
#      (`taskset -c 0,1`), ctest running four at a time.
# With -r (repeat mode) instead: the tests labelled `timing` (those that
# wait for timers, threads or a window manager; the lists are kept in
# cmake/ZorTesting.cmake) run RUNS times each (default 50, `ctest --repeat
# until-fail`), those labelled `timing_long` LONG_RUNS times (default a
# tenth of RUNS), four at a time on the pinned cores while every core is
# busy; then the whole suite runs once on the pinned cores, four at a time.
# The script prints how many test runs passed.  A long program run on X
# servers is one test a part (mt_small_screens_search, ..._1366x768), so
# `-- -R` picks a part to repeat.
# Stops at the first failing run; a run where no test matched the arguments
# fails too (a mistyped label would otherwise pass every run).  The load is
# started and ended here, and always ended: on success, on failure and on
# Ctrl-C.
#
#   bash scripts/stress.sh [-b BUILD] [-l LOADED] [-p PINNED] [-c CPUS] [-- CTEST-ARGS...]
#   bash scripts/stress.sh -r [-n RUNS] [-m LONG_RUNS] [-b BUILD] [-c CPUS] [-- CTEST-ARGS...]
#
# BUILD defaults to build/ (or ZOR_BUILD_DIR); CPUS is the pinned runs' CPU
# list (default 0,1).  Arguments after -- go to every ctest run, e.g.
# `-- -L mt` for one label, `-- -R '^mt_small_screens_search$'` for one
# test.  Builds nothing: build first (scripts/build.sh).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZOR_BUILD_DIR:-$here/build}
loaded=5
pinned=3
cpus=0,1
repeat=no
runs=50
long_runs=

usage()
{
    sed -n '2,27p' "$0" | sed 's/^# \{0,1\}//'
    exit "${1:-2}"
}

while [ $# -gt 0 ]; do
    case "$1" in
    -b | --build) build=$2; shift 2 ;;
    -l | --loaded) loaded=$2; shift 2 ;;
    -p | --pinned) pinned=$2; shift 2 ;;
    -c | --cpus) cpus=$2; shift 2 ;;
    -r | --repeat) repeat=yes; shift ;;
    -n | --runs) runs=$2; shift 2 ;;
    -m | --long-runs) long_runs=$2; shift 2 ;;
    -h | --help) usage 0 ;;
    --) shift; break ;;
    *) echo "stress.sh: unknown option $1" >&2; usage ;;
    esac
done
for n in "$loaded" "$pinned" "$runs" ${long_runs:+"$long_runs"}; do
    case "$n" in
    '' | *[!0-9]*) echo "stress.sh: run counts are whole numbers, not '$n'" >&2; exit 2 ;;
    esac
done
if [ ! -f "$build/CTestTestfile.cmake" ]; then
    echo "stress.sh: no tests in $build (build first: scripts/build.sh)" >&2
    exit 2
fi
command -v taskset > /dev/null || { echo "stress.sh: taskset is missing (package util-linux)" >&2; exit 2; }

cores=$(nproc)
load_pids=()
ctest_pid=

stop_load()
{
    if [ ${#load_pids[@]} -gt 0 ]; then
        kill "${load_pids[@]}" 2> /dev/null || true
        wait "${load_pids[@]}" 2> /dev/null || true
        load_pids=()
    fi
}
# On any way out: a ctest still running (the script itself was signalled)
# and the load.
finish()
{
    if [ -n "$ctest_pid" ]; then
        # As a Ctrl-C would: ctest and the tests it runs share its group.
        kill -INT -- "-$ctest_pid" 2> /dev/null || true
        sleep 2
        kill -KILL -- "-$ctest_pid" 2> /dev/null || true
        wait "$ctest_pid" 2> /dev/null || true
    fi
    stop_load
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

start_load()
{
    for ((i = 0; i < cores; ++i)); do
        sha256sum /dev/zero > /dev/null &
        load_pids+=($!)
    done
}

# run <what> <n> <of> <command...>: one whole ctest run, timed.  With
# $counted set, the run's output is kept there as well and the runs of tests
# it passed and failed are counted (ctest prints a line for every run of a
# test, repeated ones included).
summary=()
counted=
run()
{
    local what=$1 n=$2 of=$3
    shift 3
    local began=$SECONDS status=0
    echo "== $what run $n of $of: $*"
    # In the background and waited for, so that a signal to the script is
    # acted on at once, not when the run ends; in a process group of its own
    # (job control), so that the tests it runs go with it.
    set -m
    if [ -n "$counted" ]; then
        (cd "$build" && "$@" 2>&1 | tee "$counted"; exit "${PIPESTATUS[0]}") &
    else
        (cd "$build" && exec "$@") &
    fi
    set +m
    ctest_pid=$!
    wait "$ctest_pid" || status=$?
    ctest_pid=
    local outcome="passed in $((SECONDS - began)) s"
    [ "$status" -eq 0 ] || outcome="FAILED after $((SECONDS - began)) s"
    if [ -n "$counted" ]; then
        local line='^ *([0-9]+/[0-9]+ )?Test +#[0-9]+: ' passed failed skipped
        passed=$(grep -cE "$line.* +Passed +[0-9.]+ sec" "$counted" || true)
        skipped=$(grep -cE "$line.*\\*\\*\\*Skipped" "$counted" || true)
        failed=$(grep -E "$line.*\\*\\*\\*" "$counted" | grep -cv '\*\*\*Skipped' || true)
        outcome="$outcome; $passed of $((passed + failed)) test runs passed"
        [ "$skipped" -eq 0 ] || outcome="$outcome ($skipped skipped)"
    fi
    summary+=("$what run $n of $of: $outcome")
    if [ "$status" -ne 0 ]; then
        printf '%s\n' "${summary[@]}"
        exit 1
    fi
}

pinned_cores=$(taskset -c "$cpus" nproc)

# tests_labelled <label-regex> [CTEST-ARGS...]: how many tests the build has.
tests_labelled()
{
    local label=$1
    shift
    (cd "$build" && ctest -N -L "$label" "$@" | sed -n 's/^Total Tests: //p')
}

if [ "$repeat" = yes ]; then
    if [ "$runs" -lt 1 ]; then
        echo "stress.sh: the repeat mode runs each test at least once, not $runs times" >&2
        exit 2
    fi
    timing=$(tests_labelled '^timing$' "$@")
    long=$(tests_labelled '^timing_long$' "$@")
    [ -n "$long_runs" ] || long_runs=$(((runs + 9) / 10))
    if [ "$long_runs" -lt 1 ]; then
        echo "stress.sh: the repeat mode runs each long test at least once, not $long_runs times" >&2
        exit 2
    fi
    if [ "${timing:-0}" -eq 0 ] && [ "${long:-0}" -eq 0 ]; then
        echo "stress.sh: no tests labelled timing or timing_long in $build" >&2
        exit 2
    fi
    counted=$(mktemp)
    trap 'finish; rm -f "$counted"' EXIT
    start_load
    echo "== load: ${#load_pids[@]} x sha256sum /dev/zero on $cores cores"
    if [ "${timing:-0}" -gt 0 ]; then
        run "timing tests ($timing x $runs) pinned to $cpus, loaded" 1 1 \
            taskset -c "$cpus" ctest --no-tests=error --output-on-failure --parallel $((2 * pinned_cores)) \
            --repeat until-fail:"$runs" -L '^timing$' "$@"
    fi
    if [ "${long:-0}" -gt 0 ]; then
        run "long timing tests ($long x $long_runs) pinned to $cpus, loaded" 1 1 \
            taskset -c "$cpus" ctest --no-tests=error --output-on-failure --parallel $((2 * pinned_cores)) \
            --repeat until-fail:"$long_runs" -L '^timing_long$' "$@"
    fi
    stop_load
    run "whole suite pinned to $cpus" 1 1 \
        taskset -c "$cpus" ctest --no-tests=error --output-on-failure --parallel $((2 * pinned_cores)) "$@"
    summary+=("repeat mode: $((SECONDS / 60)) min $((SECONDS % 60)) s in all")
    printf '%s\n' "${summary[@]}"
    exit 0
fi

if [ "$loaded" -gt 0 ]; then
    start_load
    echo "== load: ${#load_pids[@]} x sha256sum /dev/zero on $cores cores"
    for ((n = 1; n <= loaded; ++n)); do
        run "loaded" "$n" "$loaded" ctest --no-tests=error --output-on-failure --parallel $((2 * cores)) "$@"
    done
    stop_load
fi

for ((n = 1; n <= pinned; ++n)); do
    run "pinned to $cpus" "$n" "$pinned" taskset -c "$cpus" ctest --no-tests=error --output-on-failure --parallel $((2 * pinned_cores)) "$@"
done

printf '%s\n' "${summary[@]}"

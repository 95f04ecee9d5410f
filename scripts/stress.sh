#!/usr/bin/env bash
# Runs the built tests on a busy machine, as CI may meet it:
#   1. LOADED runs in a row (default 5) with `ctest --parallel` twice the core
#      count while one `sha256sum /dev/zero` per core keeps every core busy;
#   2. PINNED runs in a row (default 3) with every test on two cores only
#      (`taskset -c 0,1`), ctest running four at a time.
# Stops at the first failing run.  The load is started and ended here, and
# always ended: on success, on failure and on Ctrl-C.
#
#   bash scripts/stress.sh [-b BUILD] [-l LOADED] [-p PINNED] [-c CPUS] [-- CTEST-ARGS...]
#
# BUILD defaults to build/ (or ZOR_BUILD_DIR); CPUS is the pinned runs' CPU
# list (default 0,1).  Arguments after -- go to every ctest run, e.g.
# `-- -L mt` for one label.  Builds nothing: build first (scripts/build.sh).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZOR_BUILD_DIR:-$here/build}
loaded=5
pinned=3
cpus=0,1

usage()
{
    sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'
    exit "${1:-2}"
}

while [ $# -gt 0 ]; do
    case "$1" in
    -b | --build) build=$2; shift 2 ;;
    -l | --loaded) loaded=$2; shift 2 ;;
    -p | --pinned) pinned=$2; shift 2 ;;
    -c | --cpus) cpus=$2; shift 2 ;;
    -h | --help) usage 0 ;;
    --) shift; break ;;
    *) echo "stress.sh: unknown option $1" >&2; usage ;;
    esac
done
for n in "$loaded" "$pinned"; do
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

# run <what> <n> <of> <command...>: one whole ctest run, timed.
summary=()
run()
{
    local what=$1 n=$2 of=$3
    shift 3
    local began=$SECONDS
    echo "== $what run $n of $of: $*"
    # In the background and waited for, so that a signal to the script is
    # acted on at once, not when the run ends; in a process group of its own
    # (job control), so that the tests it runs go with it.
    set -m
    (cd "$build" && exec "$@") &
    set +m
    ctest_pid=$!
    if wait "$ctest_pid"; then
        ctest_pid=
        summary+=("$what run $n of $of: passed in $((SECONDS - began)) s")
    else
        ctest_pid=
        summary+=("$what run $n of $of: FAILED after $((SECONDS - began)) s")
        printf '%s\n' "${summary[@]}"
        exit 1
    fi
}

if [ "$loaded" -gt 0 ]; then
    start_load
    echo "== load: ${#load_pids[@]} x sha256sum /dev/zero on $cores cores"
    for ((n = 1; n <= loaded; ++n)); do
        run "loaded" "$n" "$loaded" ctest --output-on-failure --parallel $((2 * cores)) "$@"
    done
    stop_load
fi

pinned_cores=$(taskset -c "$cpus" nproc)
for ((n = 1; n <= pinned; ++n)); do
    run "pinned to $cpus" "$n" "$pinned" taskset -c "$cpus" ctest --output-on-failure --parallel $((2 * pinned_cores)) "$@"
done

printf '%s\n' "${summary[@]}"

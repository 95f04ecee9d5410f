#!/usr/bin/env bash
# Sets up the machine, configures and builds everything into build/ (or $ZOR_BUILD_DIR).
# Extra arguments go to CMake's configure step, e.g. -DZOR_SANITIZE=thread;
# so do the lines of $ZOR_CMAKE_ARGS (one argument a line), which reach it
# through scripts/test.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
build=${ZOR_BUILD_DIR:-$here/build}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
# Paths below the checkout are hashed relative to it, so a second checkout or
# a fresh clone in another folder reuses the objects this one compiled.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$here}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
extra=()
[ -z "${ZOR_CMAKE_ARGS:-}" ] || mapfile -t extra <<<"$ZOR_CMAKE_ARGS"
cmake -S "$here" -B "$build" -G Ninja "${extra[@]}" "$@" >/dev/null
# One job a core (those the process may use); the fuzz sub-build, run from
# inside this build, reads the same count (cmake/ZorFuzz.cmake).
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
cmake --build "$build" --parallel "$CMAKE_BUILD_PARALLEL_LEVEL"

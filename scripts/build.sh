#!/usr/bin/env bash
# Sets up the machine, configures and builds everything into build/ (or $ZOR_BUILD_DIR).
# Extra arguments go to CMake's configure step, e.g. -DZOR_SANITIZE=thread.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
build=${ZOR_BUILD_DIR:-$here/build}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
cmake -S "$here" -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"

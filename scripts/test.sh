#!/usr/bin/env bash
# Sets up, builds and runs every test.  Arguments go to ctest (e.g. -L driver).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZOR_BUILD_DIR:-$here/build}
bash "$here/scripts/build.sh"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"

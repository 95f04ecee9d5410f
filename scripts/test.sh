#!/usr/bin/env bash
# Sets up, builds and runs every test.  Arguments go to ctest (e.g. -L driver).
# At the end it lists the cases that skipped (scripts/ctest_skips.sh); the
# exit status is CTest's, and a run where no test matched the arguments fails.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZOR_BUILD_DIR:-$here/build}
bash "$here/scripts/build.sh"
bash "$here/scripts/ctest_skips.sh" "$build" --output-on-failure --parallel "$(nproc)" "$@"

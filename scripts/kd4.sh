#!/usr/bin/env bash
# Sets up, builds and runs the standalone viewer KD4 against the simulated module.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZOR_BUILD_DIR:-$here/build}
bash "$here/scripts/build.sh"
exec "$build/bin/KD4" "$@"

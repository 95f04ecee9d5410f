#!/usr/bin/env bash
# Sets up, builds and runs TARNEL against the simulated module.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZOR_BUILD_DIR:-$here/build}
bash "$here/scripts/build.sh"
if [ ! -x "$build/bin/TARNEL" ]; then
  echo "run: the build did not produce $build/bin/TARNEL." >&2
  exit 1
fi
exec "$build/bin/TARNEL" "$@"

#!/usr/bin/env bash
# Renders the README's pictures (docs/*.png) again: builds and runs the test
# that draws them, then copies its renders into docs/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZOR_BUILD_DIR:-$here/build}
bash "$here/scripts/build.sh"
# The test compares its pictures with those in docs/, which are to be replaced.
# Without the test (renamed, say) the run fails, rather than copy old renders.
(cd "$build" && ZOR_DOCS_REDRAW=1 ctest --no-tests=error -R '^mt_docs_pictures$' --output-on-failure)
mkdir -p "$here/docs"
for name in mainwindow_demo bc_window_demo; do
  cp "$build/tests/renders/docs_$name.png" "$here/docs/$name.png"
done
echo "docs_pictures: docs/mainwindow_demo.png and docs/bc_window_demo.png written"

#!/usr/bin/env bash
# What CI runs (.ci/run): every test (scripts/test.sh), then the tests of the
# driver, memory manager, simulated platform, trace file, the three roles,
# the widget library and the settings windows again, built with the address
# and undefined-behaviour sanitizers into a build folder of their own
# (build-ci-asan/, or $ZOR_CI_ASAN_DIR).  Only those labels' tests are built
# there, so the second build stays short.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/test.sh"

# Threads and raw memory: the driver and platform, the monitor's acquisition
# and trace windows, the terminal's and controller's editors over word
# buffers; and the widgets' lifetimes: the widget library and the settings
# windows, where a child's signal reaching a half-destroyed editor shows only
# as UBSan's bad downcast.  The configuration reader is not here: the test
# suite's fuzz run (model_conffile_fuzz) has ASan and UBSan already.
labels='^(driver|platform|mt|rt|bc|settings|widgets)$'
asan=${ZOR_CI_ASAN_DIR:-$here/build-ci-asan}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$here}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
cmake -S "$here" -B "$asan" -G Ninja -DZOR_SANITIZE=address -DZOR_BUILD_BENCH=OFF >/dev/null
targets=$(cd "$asan" && ctest -N -L "$labels" | sed -n 's/^ *Test *#[0-9]*: //p')
if [ -z "$targets" ]; then
  echo "ci: no tests with the labels $labels" >&2
  exit 1
fi
# shellcheck disable=SC2086 # one target a word
cmake --build "$asan" --parallel "$(nproc)" --target $targets
cd "$asan"
ctest --output-on-failure --parallel "$(nproc)" -L "$labels"

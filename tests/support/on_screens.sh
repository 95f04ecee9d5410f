#!/usr/bin/env bash
# on_screens.sh <program> <W>x<H>... [-- <argument>...] -- runs a Qt test
# program on an X server of each screen size given (Xvfb), with
# ZOR_TEST_SCREEN naming the size, twice: once bare and once under a window
# manager (openbox), whose frames, placement and work area are what an
# operator's desktop adds; ZOR_TEST_WM names the manager ("none" when bare).
# The arguments after -- go to every run of the program (Qt Test's: the
# functions to run, say).  Fails when any run fails.  The offscreen platform
# has one fixed screen, too small for some of the sizes an operator has.
# Under CTest (ZOR_TEST_REPORTS names the test's report folder, see
# cmake/ZorTesting.cmake) each run also writes Qt Test's XML log of its cases
# there, <W>x<H>-<manager>.xml, for scripts/ctest_skips.sh to list the cases
# that skipped on that screen.
set -u
program=$1
shift
sizes=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  sizes+=("$1")
  shift
done
[ $# -eq 0 ] || shift
if ! command -v Xvfb >/dev/null; then
  echo "on_screens: Xvfb is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi
if ! command -v openbox >/dev/null; then
  echo "on_screens: openbox is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi

# Starts openbox on the display given and waits, at most 30 s, until it
# manages the screen: it runs its --startup command only then.  Prints its
# process id; fails when it does not come up.
start_wm() {
  local display=$1 fifo ready="" wm
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  DISPLAY=":$display" openbox --sm-disable --startup "sh -c 'echo up >$fifo'" >/dev/null 2>&1 &
  wm=$!
  read -r -t 30 ready <>"$fifo"
  rm -f "$fifo"
  if [ "$ready" != up ]; then
    kill "$wm" 2>/dev/null
    wait "$wm" 2>/dev/null
    return 1
  fi
  echo "$wm"
}

failed=0
for size in "${sizes[@]}"; do
  for wm in none openbox; do
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    # -displayfd picks a free display and writes its number when ready.
    Xvfb -displayfd 3 -nolisten tcp -screen 0 "${size}x24" 3>"$fifo" 2>/dev/null &
    server=$!
    read -r display <"$fifo"
    rm -f "$fifo"
    if [ -z "$display" ]; then
      echo "on_screens: Xvfb did not start for $size" >&2
      failed=1
      continue
    fi
    manager=""
    if [ "$wm" = openbox ]; then
      if ! manager=$(start_wm "$display"); then
        echo "on_screens: openbox did not start on :$display" >&2
        failed=1
        kill "$server"
        wait "$server" 2>/dev/null
        continue
      fi
    fi
    echo "on_screens: $size on :$display, window manager: $wm"
    report=()
    if [ -n "${ZOR_TEST_REPORTS:-}" ]; then
      # shellcheck disable=SC2054 # Qt Test's -o takes <file>,<format>
      report=(-o "$ZOR_TEST_REPORTS/$size-$wm.xml,xml" -o -,txt)
    fi
    # No OpenGL: the windows paint with the raster engine anyway, and the GLX
    # integration loads Mesa's driver, which keeps a block LeakSanitizer
    # reports from a library already unloaded at exit (no frame to suppress).
    DISPLAY=":$display" QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=none ZOR_TEST_SCREEN="$size" ZOR_TEST_WM="$wm" "$program" "${report[@]}" "$@" || failed=1
    if [ -n "$manager" ]; then
      kill "$manager"
      wait "$manager" 2>/dev/null
    fi
    kill "$server"
    wait "$server" 2>/dev/null
  done
done
exit $failed

#!/usr/bin/env bash
# on_screens.sh <program> <W>x<H>... -- runs a Qt test program once on an X
# server of each screen size given (Xvfb, no window manager), with
# ZOR_TEST_SCREEN naming the size, and fails when any run fails.  The
# offscreen platform has one fixed screen, too small for some of the sizes
# an operator has.
set -u
program=$1
shift
if ! command -v Xvfb >/dev/null; then
  echo "on_screens: Xvfb is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi
failed=0
for size in "$@"; do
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
  echo "on_screens: $size on :$display"
  DISPLAY=":$display" QT_QPA_PLATFORM=xcb ZOR_TEST_SCREEN="$size" "$program" || failed=1
  kill "$server"
  wait "$server" 2>/dev/null
done
exit $failed

#!/usr/bin/env bash
# ctest_skips.sh <build> [ctest argument...] -- runs CTest in the build
# folder with the arguments given, then lists every case that skipped in
# that run (QSKIP, GTEST_SKIP): its test, the case with its data row, and
# the reason it gave (scripts/skipped_cases.py, from the reports the test
# programs write into <build>/test-reports/, cmake/ZorTesting.cmake).  A
# skipped case passes in CTest's summary without a word, so a machine without
# a capability some cases need (README, "Building and testing") would lose
# them unseen.  The listing comes after CTest's own output, also when tests
# failed, and changes nothing: the exit status is CTest's.  A run that
# matches no test fails (--no-tests=error, before the arguments given, which
# may say otherwise): CTest would pass it, and a mistyped label (-L drivr)
# would read as a run whose tests all passed.  Such a run says that no test
# ran (CTest's listing of the same arguments counts none), not that none
# skipped.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$1
shift
reports=$build/test-reports
mkdir -p "$reports"
# The reports this run writes are those newer than this file.
stamp=$(mktemp "$reports/.run.XXXXXX") || exit 1
trap 'rm -f "$stamp"' EXIT
status=0
(cd "$build" && ctest --no-tests=error "$@") || status=$?
echo
if [ "$status" -ne 0 ] && (cd "$build" && ctest -N "$@" 2>/dev/null) | grep -qx "Total Tests: 0"; then
  echo "No test ran: no test matched the arguments."
else
  python3 "$here/scripts/skipped_cases.py" --since "$stamp" "$reports" ||
    echo "ctest_skips: the skipped cases could not be listed" >&2
fi
exit $status

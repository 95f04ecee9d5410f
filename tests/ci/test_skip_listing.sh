#!/usr/bin/env bash
# test_skip_listing.sh <fixture tree> <build> -- the listing of skipped
# cases (scripts/ctest_skips.sh) over the fixture tree of tests/ci/: a run
# where a case fails beside one that skips fails with CTest's status, shows
# the failure and lists the skip; a run that passes lists its own skips and
# none of an earlier run's; a run that matches no test fails, as does a
# stress run (scripts/stress.sh) of it.  And no test of the build is marked
# skipped by its output (SKIP_REGULAR_EXPRESSION), which would pass a
# failing program.  A run that matches no test says that no test ran, not
# that no case skipped.
set -u
here=$(cd "$(dirname "$0")/../.." && pwd)
tree=$1
build=$2
failed=0

fail() {
  echo "FAIL: $*"
  failed=1
}

# expect <output> <line>...: each line a whole line of the output.
expect() {
  local output=$1 line
  shift
  for line in "$@"; do
    grep -qxF -- "$line" <<<"$output" || fail "no line '$line'"
  done
}

refuse() {
  local output=$1 pattern=$2
  if grep -qE -- "$pattern" <<<"$output"; then
    fail "a line matches '$pattern'"
  fi
}

echo "== every fixture test: two fail, each beside a case that skips"
out=$(bash "$here/scripts/ctest_skips.sh" "$tree" --output-on-failure 2>&1)
status=$?
echo "$out"
# CTest's status when tests fail.
[ "$status" -eq 8 ] || fail "the run's exit status is $status, not CTest's 8"
expect "$out" \
  "Skipped cases: 4 in 4 tests (test, case, reason):" \
  "  ci_fixture_gtest: SkipFixture.Skips" \
  "      the fixture's case that cannot run here" \
  "  ci_fixture_qt: SkipFixture::rows(cannot)" \
  "      the fixture's row that cannot run here" \
  "  ci_fixture_qt_rows: SkipFixture::rows(cannot)" \
  "  ci_fixture_qt_screens on 640x480-none, 640x480-openbox: SkipFixture::rows(cannot)"
refuse "$out" "^  ci_fixture.*(Fails|fails|Passes|passes|rows\(runs\))"
# The failures themselves, as CTest shows them.
grep -qE "^[[:space:]]*[0-9]+ - ci_fixture_qt \(Failed\)" <<<"$out" || fail "ci_fixture_qt did not fail"
grep -qE "^[[:space:]]*[0-9]+ - ci_fixture_gtest \(Failed\)" <<<"$out" || fail "ci_fixture_gtest did not fail"
grep -qF "FAIL!  : SkipFixture::fails() the fixture's failing case" <<<"$out" ||
  fail "the Qt program's failure is not in the output"
grep -qF "the fixture's failing case" <<<"${out#*ci_fixture_gtest}" ||
  fail "the GoogleTest program's failure is not in the output"
# The listing comes after CTest's summary.
[[ $out == *"tests failed out of"*"Skipped cases:"* ]] || fail "the listing is not at the run's end"

echo "== the skipping row alone: passes, and lists only this run's skip"
out=$(bash "$here/scripts/ctest_skips.sh" "$tree" --output-on-failure -R '^ci_fixture_qt_rows$' 2>&1)
status=$?
echo "$out"
[ "$status" -eq 0 ] || fail "the run's exit status is $status, not 0"
expect "$out" \
  "Skipped cases: 1 in 1 test (test, case, reason):" \
  "  ci_fixture_qt_rows: SkipFixture::rows(cannot)" \
  "      the fixture's row that cannot run here"

# A mistyped label or name runs nothing, which CTest counts as a pass.
echo "== arguments no test matches: the run fails"
for args in "-L drivr" "-R ^ci_fixture_none$"; do
  # shellcheck disable=SC2086 # the arguments a word each
  out=$(bash "$here/scripts/ctest_skips.sh" "$tree" --output-on-failure $args 2>&1)
  status=$?
  echo "$out"
  [ "$status" -ne 0 ] || fail "a run of $args, which runs no test, exits with status 0"
  grep -qF "No tests were found" <<<"$out" || fail "a run of $args does not say it found no tests"
  expect "$out" "No test ran: no test matched the arguments."
  refuse "$out" "^Skipped cases"
done
# The stress runs too, each of which would pass; the pinned run on the CPUs
# this test may use, so that it can start anywhere.
cpus=$(taskset -pc $$ | sed 's/.*: *//')
out=$(bash "$here/scripts/stress.sh" -b "$tree" -l 0 -p 1 -c "$cpus" -- -L drivr 2>&1)
status=$?
echo "$out"
[ "$status" -ne 0 ] || fail "a stress run of -L drivr, which runs no test, exits with status 0"
grep -qF "FAILED" <<<"$out" || fail "the stress run of -L drivr is not reported failed"

echo "== no test of the build marked skipped by its output"
marked=$(find "$build" -name CTestTestfile.cmake -exec grep -l SKIP_REGULAR_EXPRESSION {} +)
[ -z "$marked" ] || fail "SKIP_REGULAR_EXPRESSION in $marked"

exit $failed

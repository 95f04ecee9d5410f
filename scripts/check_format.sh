#!/usr/bin/env bash
# Names every tracked C++ source or header that clang-format (the root's
# .clang-format) would change, and fails when there is one.  Quick: CI runs
# it before building, so a change that skipped `clang-format -i` is told at once.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
    echo "check_format: clang-format is not installed (scripts/setup.sh installs it)" >&2
    exit 2
fi
unformatted=$(git ls-files -z -- '*.cpp' '*.h' |
    xargs -0 -r -n 50 -P "$(nproc)" clang-format --dry-run 2>&1 |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$unformatted" ]; then
    echo "check_format: clang-format would change these files (run clang-format -i on them):" >&2
    sed 's/^/  /' <<<"$unformatted" >&2
    exit 1
fi

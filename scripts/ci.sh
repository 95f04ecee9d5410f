#!/usr/bin/env bash
# What CI runs (.ci/run): the formatting check (scripts/check_format.sh),
# then every test, built into build-ci/ (or $ZOR_BUILD_DIR) with every
# benchmark compiled and linked beside them (ZOR_BENCH_IN_ALL; none is run),
# then the tests of the driver, memory manager, simulated platform, trace
# file, the three roles, the widget library, the settings windows, the file
# code (lock, whole-file save, configuration) and the main window's frame
# again, built with the address and undefined-behaviour sanitizers into a build
# folder of their own (build-ci-asan/, or $ZOR_CI_ASAN_DIR).  Only those
# labels' tests and what they link are built there.  Each of the two test
# runs ends with the list of the cases that skipped in it, with their reasons
# (scripts/ctest_skips.sh), whether its tests passed or not.
#
# Both builds serve one test run on a machine that may have two cores and an
# empty compiler cache, and compiling is most of that run, so they are built
# for a short compile rather than for a debugger:
# - clang, installed by scripts/setup.sh before the compiler is chosen (the
#   fuzz sub-build needs it anyway): on this code it compiles a fifth to a
#   third faster than GCC, with and without the sanitizers;
# - line tables only (-g1, still file:line in the sanitizers' and a crash's
#   stacks), linked by lld;
# - the code under test at -O2 in the plain build and, instrumented, at -O1 in
#   the sanitizer build, as ASan advises (ZOR_SANITIZE_COMPILE_OPTIONS);
# - the test programs' own code, which checks rather than works, at -O0
#   (ZOR_TEST_COMPILE_OPTIONS); in the sanitizer build, what tests/ compiles
#   itself (programs, rigs, fuzz harnesses) without the sanitizers
#   (ZOR_SANITIZE_TEST_CODE=OFF): its compiles there are the plain build's
#   own, command line for command line, and come out of the compiler cache
#   the plain build has just filled.  The code under test stays
#   instrumented, and so do the driver's and platform's tests and rigs,
#   which hand it exact-size stack buffers; README ("Building and testing")
#   says what goes unchecked;
# - the code under test in unity builds (CMAKE_UNITY_BUILD: a library's
#   sources compiled eight to a file), which halves its compile: most of a
#   source's time here is the Qt headers every one of them reads.
# These flags are CI's alone, so its plain build has a folder of its own and a
# developer's build/ keeps its compiler and flags.  The fuzz sub-build
# (cmake/ZorFuzz.cmake) takes the plain build's flags.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$here}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# Ninja has the compiler write the included files' list (-MD), so ccache takes
# the key from it instead of running the preprocessor a second time.
export CCACHE_DEPEND=${CCACHE_DEPEND:-1}

export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

# Installed first, so that on a bare machine clang and lld are there to be
# chosen.
bash "$here/scripts/setup.sh"
# Formatting first: it takes seconds, and a tree clang-format would change
# fails before the long build.
bash "$here/scripts/check_format.sh"
link=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld)
compiler=()
if command -v clang++ >/dev/null && command -v clang >/dev/null; then
  compiler=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
fi
# The build type's flags and the test programs' options, one for both builds:
# the test programs' compiles must be the same command lines in both.
flags=('-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG' '-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG'
  -DZOR_TEST_COMPILE_OPTIONS=-O0 -DCMAKE_UNITY_BUILD=ON)
echo "ci: plain build and tests, $(date -u +%T)"
# The README's test command, with CI's folder and flags.  The benchmarks
# join its build, so that one that no longer compiles fails CI before any
# test runs; they share its libraries, and their own few sources add little.
ZOR_BUILD_DIR=${ZOR_BUILD_DIR:-$here/build-ci} \
  ZOR_CMAKE_ARGS=$(printf '%s\n' "${link[@]}" "${compiler[@]}" \
    "${flags[@]}" -DZOR_BENCH_IN_ALL=ON) \
  bash "$here/scripts/test.sh"

# Threads and raw memory: the driver and platform, the monitor's acquisition
# and trace windows, the terminal's and controller's editors over word
# buffers; the widgets' lifetimes: the widget library and the settings
# windows, where a child's signal reaching a half-destroyed editor shows only
# as UBSan's bad downcast; and the files: the lock, the whole-file save and
# the configuration's reading and writing (io), and the main window's saves,
# boxes and start-up over them (frame).  The configuration reader's fuzzing
# stays with the test suite's fuzz run (model_conffile_fuzz), which has ASan
# and UBSan already.
echo "ci: sanitizer build, $(date -u +%T)"
labels='^(driver|platform|mt|rt|bc|settings|widgets|io|frame)$'
asan=${ZOR_CI_ASAN_DIR:-$here/build-ci-asan}
cmake -S "$here" -B "$asan" -G Ninja -DZOR_SANITIZE=address -DZOR_BUILD_BENCH=OFF "${link[@]}" "${compiler[@]}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}" \
  -DZOR_SANITIZE_COMPILE_OPTIONS=-O1 -DZOR_SANITIZE_TEST_CODE=OFF >/dev/null
# The programs the tests run: the words of their commands (as the build's
# CTestTestfile.cmake files hold them, before anything is built) that name a
# file of the build's tests/ folder, a test's own program or another's that
# it runs under other conditions (on the X servers, by on_screens.sh, or one
# part of a program's functions).  Each is the target of its file's name.
names=$(cd "$asan" && ctest -N -L "$labels" | sed -n 's/^ *Test *#[0-9]*: //p')
targets=$(find "$asan/tests" -name CTestTestfile.cmake -exec grep -h '^add_test(' {} + |
  names=$names awk -v dir="$asan/tests/" '
    BEGIN { n = split(ENVIRON["names"], list, "\n"); for (i = 1; i <= n; ++i) wanted[list[i]] = 1 }
    {
      name = substr($0, 10); sub(/[ )].*/, "", name); gsub(/\[=\[|\]=\]/, "", name)
      if (!(name in wanted)) next
      m = split($0, words, "\"")
      for (i = 1; i <= m; ++i) if (index(words[i], dir) == 1) { t = words[i]; sub(/.*\//, "", t); print t }
    }' | sort -u |
  while read -r t; do ninja -C "$asan" -t query "$t" >/dev/null 2>&1 && echo "$t"; done)
if [ -z "$targets" ]; then
  echo "ci: no tests with the labels $labels" >&2
  exit 1
fi
# shellcheck disable=SC2086 # one target a word
cmake --build "$asan" --parallel "$CMAKE_BUILD_PARALLEL_LEVEL" --target $targets
echo "ci: sanitizer tests, $(date -u +%T)"
bash "$here/scripts/ctest_skips.sh" "$asan" --output-on-failure --parallel "$(nproc)" -L "$labels"
echo "ci: done, $(date -u +%T)"

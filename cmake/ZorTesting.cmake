# Helpers for tests and benchmarks.

# zor_add_test(<name> LABEL <label> SOURCES ... [LIBRARIES ...] [GTEST] [TIMEOUT s])
#
# Builds one test program and registers it with CTest under its subsystem's
# label.  Every test runs with the offscreen Qt platform, a pinned locale and
# time zone and a HOME/XDG_CONFIG_HOME of its own, so nothing leaks between
# tests or into the developer's settings.  GTEST links GoogleTest's main;
# otherwise the sources bring their own main (QTEST_MAIN).
function(zor_add_test name)
  cmake_parse_arguments(T "GTEST" "LABEL;TIMEOUT" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT T_LABEL)
    message(FATAL_ERROR "zor_add_test(${name}): LABEL is required")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBRARIES} Qt5::Test Threads::Threads)
  if(T_GTEST)
    find_package(GTest REQUIRED)
    target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  if(T_GTEST)
    zor_test_properties(${name} ${T_LABEL} ${T_TIMEOUT})
  else()
    zor_test_properties(${name} ${T_LABEL} ${T_TIMEOUT} QT_TEST)
  endif()
endfunction()

# LeakSanitizer's options for programs built with ASan: the suppressions of
# the leaks inside Qt's offscreen platform plugin; ThreadSanitizer's, for the
# Qt Test programs only: those of what it cannot see in Qt's own locks (see
# the file).  Plain-code programs (GoogleTest, fuzz replays) run without
# ThreadSanitizer suppressions, so nothing in them goes unseen.
set(ZOR_LSAN_OPTIONS "suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan_qt.supp:print_suppressions=0")
set(ZOR_TSAN_OPTIONS "suppressions=${CMAKE_CURRENT_LIST_DIR}/tsan_qt.supp")

# zor_test_properties(<test> <label> <timeout> [QT_TEST])
#
# The label, time-out, working folder and environment (offscreen platform,
# pinned locale and time zone, a home of the test's own, in the sanitizer
# builds the sanitizer's suppressions) of one CTest test.  QT_TEST marks a
# program that runs Qt's event loop (a Qt Test program): only such a program
# gets ThreadSanitizer's Qt suppressions.
function(zor_test_properties test label timeout)
  cmake_parse_arguments(P "QT_TEST" "" "" ${ARGN})
  set(home ${CMAKE_BINARY_DIR}/testhome/${test})
  file(MAKE_DIRECTORY ${home} ${home}/.config ${home}/runtime)
  set(env "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANG=C.UTF-8;TZ=UTC;HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_RUNTIME_DIR=${home}/runtime;ZOR_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(ZOR_SANITIZE STREQUAL "address")
    list(APPEND env "LSAN_OPTIONS=${ZOR_LSAN_OPTIONS}")
  elseif(ZOR_SANITIZE STREQUAL "thread" AND P_QT_TEST)
    list(APPEND env "TSAN_OPTIONS=${ZOR_TSAN_OPTIONS}")
  endif()
  if(NOT ZOR_SANITIZE STREQUAL "")
    # The sanitizers slow the simulated module's busy threads several times.
    math(EXPR timeout "${timeout} * 4")
  endif()
  set_tests_properties(${test} PROPERTIES
    LABELS "${label}"
    TIMEOUT ${timeout}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    ENVIRONMENT "${env}")
endfunction()

# zor_add_bench(<name> SOURCES ... [LIBRARIES ...] [PLAIN])
#
# A benchmark program, built by `cmake --build build --target bench` and run
# by hand from build/bench-bin/; never part of the default build or of CTest.
# Links Google Benchmark's main unless PLAIN (a timing program with its own main).
if(NOT TARGET bench)
  add_custom_target(bench)
endif()
function(zor_add_bench name)
  cmake_parse_arguments(B "PLAIN" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} EXCLUDE_FROM_ALL ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBRARIES} Threads::Threads)
  if(NOT B_PLAIN)
    find_package(benchmark REQUIRED)
    target_link_libraries(${name} PRIVATE benchmark::benchmark_main)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-bin)
  add_dependencies(bench ${name})
endfunction()

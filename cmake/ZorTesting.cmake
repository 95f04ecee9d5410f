# Helpers for tests and benchmarks.

# ZOR_TEST_COMPILE_OPTIONS: options added to the test programs' own compiles
# after the build type's, for a one-off build where those compiles are most of
# the time (scripts/ci.sh: -O1).  The code under test keeps the build's flags.
set(ZOR_TEST_COMPILE_OPTIONS "" CACHE STRING "Options added to the test programs' compiles")

# Qt's Test package gives every program that links it its build folder as
# QT_TESTCASE_BUILDDIR, read only by QFINDTESTDATA.  No test here uses that
# (they find their data through ZOR_TEST_SOURCE_DIR), and with the folder in
# every test compile's command line two builds of the same flags could not
# share those compiles through the compiler cache (scripts/ci.sh).
get_target_property(zor_qt_test_definitions Qt5::Test INTERFACE_COMPILE_DEFINITIONS)
if(zor_qt_test_definitions)
  list(FILTER zor_qt_test_definitions EXCLUDE REGEX "^QT_TESTCASE_BUILDDIR=")
  set_target_properties(Qt5::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${zor_qt_test_definitions}")
endif()

# Every test's cases as its program reports them, one folder a CTest test:
# test-reports/<test>/ in the build folder.  scripts/ctest_skips.sh lists
# from there, after a CTest run, every case that skipped in that run: a
# skipped case passes in CTest's summary, which counts programs, without a
# word.  (CTest's SKIP_REGULAR_EXPRESSION would mark the whole program
# skipped whatever its exit status, and so hide a case that fails beside one
# that skips.)
set(ZOR_TEST_REPORTS ${CMAKE_BINARY_DIR}/test-reports)

# zor_test_command(<var> <target> GTEST|QT_TEST <folder>)
#
# The command that runs a test program (a target) as CTest runs it, writing
# its report of every case into <folder> (which zor_test_properties makes) as
# cases.xml: GoogleTest's XML report, or Qt Test's own XML log beside its usual text on
# standard output, which stays as it was for CTest's log and
# --output-on-failure.  Qt Test writes its log case by case, so a program
# that crashes or is stopped leaves the cases it reached.
function(zor_test_command var target kind folder)
  if(kind STREQUAL "GTEST")
    set(${var} $<TARGET_FILE:${target}> --gtest_output=xml:${folder}/cases.xml PARENT_SCOPE)
  elseif(kind STREQUAL "QT_TEST")
    set(${var} $<TARGET_FILE:${target}> -o ${folder}/cases.xml,xml -o -,txt PARENT_SCOPE)
  else()
    message(FATAL_ERROR "zor_test_command(${target}): GTEST or QT_TEST, not ${kind}")
  endif()
endfunction()

# zor_add_test(<name> LABEL <label> SOURCES ... [LIBRARIES ...] [GTEST]
#              [QT_FILE_DIALOG] [QT_POSTED_EVENTS] [TIMEOUT s])
#
# Builds one test program and registers it with CTest under its subsystem's
# label.  Every test runs with the offscreen Qt platform, a pinned locale and
# time zone and a HOME/XDG_CONFIG_HOME of its own, so nothing leaks between
# tests or into the developer's settings.  GTEST links GoogleTest's main;
# otherwise the sources bring their own main (QTEST_MAIN).
#
# Two marks matter only to the thread build (README, "Building and testing";
# the suppression files say why), and only for Qt Test programs.  Unmarked,
# a Qt Test program runs with no library-wide line, so a Qt container shared
# by our threads without a lock is reported even where the racing copy
# happens inside Qt.
#   QT_FILE_DIALOG: the program shows or builds a real QFileDialog (a save
#     or open path answered by the test helper, or Qt's labels read from
#     one), itself or in a child program it runs.  Qt's file-dialog thread
#     then posts into the main thread's event queue and shares its own data
#     with it: memory calls from inside QtCore and QtWidgets go unchecked.
#     Mark every new program whose tests reach a file dialog.
#   QT_POSTED_EVENTS: one of our threads (the bus monitor's acquisition)
#     posts into the main thread's event queue while the main thread is busy,
#     and ThreadSanitizer reports the queue itself: memory calls from inside
#     QtCore go unchecked.  Mark a program only when its report shows that.
function(zor_add_test name)
  cmake_parse_arguments(T "GTEST;QT_FILE_DIALOG;QT_POSTED_EVENTS" "LABEL;TIMEOUT" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT T_LABEL)
    message(FATAL_ERROR "zor_add_test(${name}): LABEL is required")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  # A test program's few sources stay separate compiles in a unity build
  # (CMAKE_UNITY_BUILD): then they are the same compiles in CI's plain and
  # sanitizer builds, which share them through the compiler cache.
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(${name} PRIVATE ${T_LIBRARIES} Qt5::Test Threads::Threads)
  target_compile_options(${name} PRIVATE ${ZOR_TEST_COMPILE_OPTIONS})
  if(T_GTEST)
    find_package(GTest REQUIRED)
    target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(T_GTEST)
    zor_test_command(command ${name} GTEST ${ZOR_TEST_REPORTS}/${name})
  else()
    zor_test_command(command ${name} QT_TEST ${ZOR_TEST_REPORTS}/${name})
  endif()
  add_test(NAME ${name} COMMAND ${command})
  if(T_GTEST AND (T_QT_FILE_DIALOG OR T_QT_POSTED_EVENTS))
    message(FATAL_ERROR "zor_add_test(${name}): QT_FILE_DIALOG and QT_POSTED_EVENTS are for Qt Test programs")
  elseif(T_GTEST)
    zor_test_properties(${name} ${T_LABEL} ${T_TIMEOUT})
  elseif(T_QT_FILE_DIALOG)
    zor_test_properties(${name} ${T_LABEL} ${T_TIMEOUT} QT_FILE_DIALOG)
  elseif(T_QT_POSTED_EVENTS)
    zor_test_properties(${name} ${T_LABEL} ${T_TIMEOUT} QT_POSTED_EVENTS)
  else()
    zor_test_properties(${name} ${T_LABEL} ${T_TIMEOUT} QT_TEST)
  endif()
endfunction()

# LeakSanitizer's options for programs built with ASan: the suppressions of
# the leaks inside Qt's offscreen platform plugin.
#
# ThreadSanitizer's, for the Qt Test programs only: those of what it cannot
# see in Qt's own locks (see the files).  Every Qt Test program gets
# cmake/tsan_qt.supp; QT_POSTED_EVENTS adds cmake/tsan_qt_posted_events.supp;
# QT_FILE_DIALOG adds that and cmake/tsan_qt_file_dialog.supp.
# QT_XCB (a program run on a real X server) adds
# cmake/tsan_qt_posted_events.supp and cmake/tsan_qt_xcb.supp.
# ThreadSanitizer reads one file, so the build folder gets each mark's files
# joined into one of the mark's file name.  Plain-code programs (GoogleTest, fuzz
# replays) run without ThreadSanitizer suppressions, so nothing in them goes
# unseen.
set(ZOR_LSAN_OPTIONS "suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan_qt.supp:print_suppressions=0")
set(ZOR_TSAN_QT_SUPP ${CMAKE_CURRENT_LIST_DIR}/tsan_qt.supp)
set(ZOR_TSAN_POSTED_EVENTS_SUPP ${CMAKE_BINARY_DIR}/tsan_qt_posted_events.supp)
set(ZOR_TSAN_FILE_DIALOG_SUPP ${CMAKE_BINARY_DIR}/tsan_qt_file_dialog.supp)
set(ZOR_TSAN_XCB_SUPP ${CMAKE_BINARY_DIR}/tsan_qt_xcb.supp)
if(ZOR_SANITIZE STREQUAL "thread")
  set(joined "")
  foreach(part tsan_qt tsan_qt_posted_events tsan_qt_file_dialog)
    set(source ${CMAKE_CURRENT_LIST_DIR}/${part}.supp)
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(READ ${source} text)
    string(APPEND joined "${text}")
    if(NOT part STREQUAL "tsan_qt")
      file(WRITE ${CMAKE_BINARY_DIR}/${part}.supp "${joined}")
    endif()
    if(part STREQUAL "tsan_qt_posted_events")
      set(posted "${joined}")
    endif()
  endforeach()
  set(source ${CMAKE_CURRENT_LIST_DIR}/tsan_qt_xcb.supp)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  file(WRITE ${ZOR_TSAN_XCB_SUPP} "${posted}${text}")
endif()

# The fonts the tests draw with: fonts-dejavu-core's alone, with fixed
# rendering settings (cmake/test_fonts.conf.in says why), whatever else the
# machine has installed or configured.
set(ZOR_TEST_FONT_CACHE ${CMAKE_BINARY_DIR}/testfonts-cache)
configure_file(${CMAKE_CURRENT_LIST_DIR}/test_fonts.conf.in ${CMAKE_BINARY_DIR}/test_fonts.conf @ONLY)

# The tests whose checks wait for what a timer, another thread or a window
# manager brings about: live windows and recordings, renders of shown
# windows, placement, the simulated module's and the driver's threads.  They
# carry the label `timing` beside their own, and the repeat mode of
# scripts/stress.sh runs each of them many times on a busy machine (README,
# "Building and testing").  Those that take a minute a run and more carry
# `timing_long` instead, and are repeated a tenth as often: fifty runs of
# them alone would take hours.  The lists are kept here alone; a name that no
# test has any more stops the configure (zor_check_timing_tests).
set(ZOR_TIMING_TESTS
  # the simulated module's and the driver's threads
  platform_threads platform_bus_timing platform_channels driver_mm_fifo_poller driver_mm_concurrency
  # the bus controller: the poll timer, the fill's pause, the list laid out
  # in batches, the width buttons' resizes, renders
  bc_bus bc_control bc_host_clock bc_window bc_window_form bc_window_row_sizes bc_window_bus
  bc_editor_fill bc_frame_delegate bc_window_widths bc_window_width_presses
  bc_window_width_presses_screens bc_window_width_table bc_window_width_table_screens bc_window_selection_size
  bc_window_selection_size_screens bc_window_hidden_maximised bc_window_hidden_maximised_screens bc_window_walk
  bc_window_walk_screens
  # the terminals: the window's key sync, the running module, renders, the
  # screen repainted under a window manager
  rt_running rt_bus rt_editors_bus rt_window rt_window_look rt_add_look rt_editors_look rt_dlgdumprange_look
  rt_add_repaint
  # the main window, its sub-windows and progress, renders
  frame_longwork frame_progresswindow frame_progresswindow_look frame_mdichild frame_selectdevice frame_look
  frame_mainwindowform frame_mainwindow_module frame_mainwindow_look
  # boxes shown and framed by a window manager, renders
  frame_messagebox frame_messagebox_screens
  # the editors' blink and pads, the settings windows' renders
  settings_settings_look widgets_hexeditor widgets_num5bit_edit
  # the monitor: the recording's threads, the acquisition thread's drain,
  # the live windows and their refresh, renders, placement
  mt_trace_threads mt_control mt_tracewin_live mt_tracewin_looks mt_mtwindow_live mt_tracewindow mt_mtwindow_look
  mt_window_placement
  # dialogs placed by a window manager on X servers, one function a test
  mt_small_screens_search mt_small_screens_new_response
  # the register viewer's program
  kd4_program
  # starts racing for the configuration file's lock, and a pipe swapped in at its place
  io_filehold
  # the skipped cases' listing over a program run on X servers under a window manager
  ci_skip_listing)
# Every dialog and window on an X server with a window manager, one test a
# screen size.
set(ZOR_TIMING_LONG_TESTS mt_small_screens_1366x768 mt_small_screens_1024x600)
set_property(GLOBAL PROPERTY ZOR_TIMING_LABELLED "")

# zor_check_timing_tests(): after the last test folder, every name in
# ZOR_TIMING_TESTS and ZOR_TIMING_LONG_TESTS must have met its test.
function(zor_check_timing_tests)
  get_property(labelled GLOBAL PROPERTY ZOR_TIMING_LABELLED)
  set(missing ${ZOR_TIMING_TESTS} ${ZOR_TIMING_LONG_TESTS})
  if(labelled)
    list(REMOVE_ITEM missing ${labelled})
  endif()
  if(missing)
    message(FATAL_ERROR "The timing test lists name tests that do not exist: ${missing}")
  endif()
endfunction()

# zor_sanitizer_environment(<var> [QT_TEST | QT_POSTED_EVENTS | QT_FILE_DIALOG | QT_XCB])
#
# The environment a test program runs with in a sanitizer build, for a
# program of the mark given (see zor_test_properties; none for a plain-code
# program): LeakSanitizer's and ThreadSanitizer's options and Qt Test's limit
# on one test function.  Every run of a test program takes it from here, a
# CTest test of this build (zor_test_properties) as much as one of a test
# tree that a test runs itself (tests/ci): a program run with other settings
# than the suite's reports what the suite suppresses, or leaves unseen what
# it reports.  Empty in a plain build.
function(zor_sanitizer_environment var)
  cmake_parse_arguments(P "QT_TEST;QT_POSTED_EVENTS;QT_FILE_DIALOG;QT_XCB" "" "" ${ARGN})
  if(P_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zor_sanitizer_environment: no mark ${P_UNPARSED_ARGUMENTS}")
  endif()
  set(env "")
  if(ZOR_SANITIZE STREQUAL "address")
    list(APPEND env "LSAN_OPTIONS=${ZOR_LSAN_OPTIONS}")
  elseif(ZOR_SANITIZE STREQUAL "thread" AND P_QT_FILE_DIALOG)
    list(APPEND env "TSAN_OPTIONS=suppressions=${ZOR_TSAN_FILE_DIALOG_SUPP}")
  elseif(ZOR_SANITIZE STREQUAL "thread" AND P_QT_XCB)
    list(APPEND env "TSAN_OPTIONS=suppressions=${ZOR_TSAN_XCB_SUPP}")
  elseif(ZOR_SANITIZE STREQUAL "thread" AND P_QT_POSTED_EVENTS)
    list(APPEND env "TSAN_OPTIONS=suppressions=${ZOR_TSAN_POSTED_EVENTS_SUPP}")
  elseif(ZOR_SANITIZE STREQUAL "thread" AND P_QT_TEST)
    list(APPEND env "TSAN_OPTIONS=suppressions=${ZOR_TSAN_QT_SUPP}")
  endif()
  if(NOT ZOR_SANITIZE STREQUAL "")
    # The sanitizers slow the simulated module's busy threads several times,
    # and Qt Test's own limit on one test function (300 s) is stretched as
    # CTest's time-outs are (zor_test_properties).
    list(APPEND env "QTEST_FUNCTION_TIMEOUT=1200000")
  endif()
  set(${var} "${env}" PARENT_SCOPE)
endfunction()

# zor_test_properties(<test> <label> <timeout> [QT_TEST | QT_POSTED_EVENTS | QT_FILE_DIALOG | QT_XCB])
#
# The label, time-out, working folder and environment (offscreen platform,
# pinned locale, time zone and fonts, a home of the test's own, in the
# sanitizer builds the sanitizer's suppressions) of one CTest test, a
# folder of its own for GoogleTest's TempDir() (TEST_TMPDIR: in the shared
# /tmp a file of a fixed name left by another user's or build's run could
# not be written over), and the folder of its reports (see
# zor_test_command), named to the test by ZOR_TEST_REPORTS for a script that
# runs its program several times (tests/support/on_screens.sh: one report a
# run).  QT_TEST marks a program that runs Qt's event loop (a Qt Test program): only such a
# program gets ThreadSanitizer's Qt suppressions.  QT_POSTED_EVENTS and
# QT_FILE_DIALOG mark Qt Test programs that get more of them (see
# zor_add_test); QT_XCB one that runs on a real X server through Qt's xcb
# platform plugin (cmake/tsan_qt_xcb.supp says why).
function(zor_test_properties test label timeout)
  cmake_parse_arguments(P "QT_TEST;QT_POSTED_EVENTS;QT_FILE_DIALOG;QT_XCB" "" "" ${ARGN})
  set(home ${CMAKE_BINARY_DIR}/testhome/${test})
  file(MAKE_DIRECTORY ${home} ${home}/.config ${home}/runtime ${home}/tmp ${ZOR_TEST_REPORTS}/${test})
  # Qt wants the runtime folder the owner's alone, else every program warns.
  file(CHMOD ${home}/runtime PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(env "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANG=C.UTF-8;TZ=UTC;HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_RUNTIME_DIR=${home}/runtime;TEST_TMPDIR=${home}/tmp;ZOR_TEST_REPORTS=${ZOR_TEST_REPORTS}/${test};FONTCONFIG_FILE=${CMAKE_BINARY_DIR}/test_fonts.conf;ZOR_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  set(marks "")
  foreach(mark QT_TEST QT_POSTED_EVENTS QT_FILE_DIALOG QT_XCB)
    if(P_${mark})
      list(APPEND marks ${mark})
    endif()
  endforeach()
  zor_sanitizer_environment(sanitizer ${marks})
  list(APPEND env ${sanitizer})
  if(NOT ZOR_SANITIZE STREQUAL "")
    # The sanitizers slow the simulated module's busy threads several times.
    math(EXPR timeout "${timeout} * 4")
  endif()
  set(labels ${label})
  if(test IN_LIST ZOR_TIMING_TESTS)
    list(APPEND labels timing)
    set_property(GLOBAL APPEND PROPERTY ZOR_TIMING_LABELLED ${test})
  elseif(test IN_LIST ZOR_TIMING_LONG_TESTS)
    list(APPEND labels timing_long)
    set_property(GLOBAL APPEND PROPERTY ZOR_TIMING_LABELLED ${test})
  endif()
  set_tests_properties(${test} PROPERTIES
    LABELS "${labels}"
    TIMEOUT ${timeout}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    ENVIRONMENT "${env}")
endfunction()

# zor_add_bench(<name> SOURCES ... [LIBRARIES ...] [PLAIN])
#
# A benchmark program, built by `cmake --build build --target bench` and run
# by hand from build/bench-bin/; never run by CTest.  It is part of the
# default build only with ZOR_BENCH_IN_ALL (CI's plain build: every
# benchmark compiled and linked, so a change that breaks one fails there).
# Links Google Benchmark's main unless PLAIN (a timing program with its own main).
option(ZOR_BENCH_IN_ALL "Build the benchmarks with the default build" OFF)
if(NOT TARGET bench)
  add_custom_target(bench)
endif()
function(zor_add_bench name)
  cmake_parse_arguments(B "PLAIN" "" "SOURCES;LIBRARIES" ${ARGN})
  set(exclude EXCLUDE_FROM_ALL)
  if(ZOR_BENCH_IN_ALL)
    set(exclude "")
  endif()
  add_executable(${name} ${exclude} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBRARIES} Threads::Threads)
  if(NOT B_PLAIN)
    find_package(benchmark REQUIRED)
    target_link_libraries(${name} PRIVATE benchmark::benchmark_main)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-bin)
  add_dependencies(bench ${name})
endfunction()

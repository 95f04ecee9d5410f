# cmake -DPROGRAM=<Qt Test program> "-DEXPECTED=<function>;..." -P test_functions.cmake
#
# Fails unless the program's test functions (its -functions list) are the
# expected ones, in any order: a program whose CTest tests each run some of
# its functions by name runs a function it gains only once a test names it.
execute_process(COMMAND ${PROGRAM} -functions
  OUTPUT_VARIABLE listed
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} -functions ended with ${status}")
endif()
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*\\(\\)" functions "${listed}")
list(TRANSFORM functions REPLACE "\\(\\)$" "")
list(SORT functions)
set(expected ${EXPECTED})
list(SORT expected)
if(NOT functions STREQUAL expected)
  message(FATAL_ERROR "the program's functions: ${functions}\nits tests run: ${expected}")
endif()
message(STATUS "functions: ${functions}")

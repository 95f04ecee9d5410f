# The short fuzz run that CTest makes of one fuzz target (zor_add_fuzz), in
# script mode:
#   cmake -DFUZZER=<program> -DCORPUS=<folder> -DWORK=<folder> -DRUNS=<n> -P ZorFuzzRun.cmake
#
# libFuzzer writes the new inputs it finds into the first corpus folder it is
# given; WORK takes them, emptied before every run so that the source tree's
# corpus stays as checked in and every run starts from it alone.  A crash
# leaves its input in WORK/crash-* (the path is in the output): copy it into
# the corpus folder with the mend.
foreach(var FUZZER CORPUS WORK RUNS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ZorFuzzRun.cmake: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/new)
execute_process(
  COMMAND ${FUZZER} -runs=${RUNS} -seed=1 -timeout=30 -print_final_stats=1
          -artifact_prefix=${WORK}/ ${WORK}/new ${CORPUS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "fuzz run failed (${result}); the input is in ${WORK}")
endif()

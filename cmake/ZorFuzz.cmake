# Fuzz targets.
#
# zor_add_fuzz(<name> LABEL <label> SOURCES <files...> LIBRARIES <libs...>
#              CORPUS <dir> [RUNS <n>])
#
# The sources define the libFuzzer entry point
#   extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
# CORPUS is a folder (relative to the calling CMakeLists.txt), by custom
# tests/<label>/fuzz/<name>/, holding the seeds and every input that once
# crashed the target.
#
# Every build (GCC too) makes <label>_<name>_replay: the sources with the
# replay main (fuzz_replay_main.cpp), run by CTest under the same name and
# label over every file of CORPUS.  In the sanitizer builds that replay runs
# under the build's sanitizers.
#
# When clang++ with libFuzzer is installed (Debian: clang, libclang-rt-14-dev)
# and the build is not a sanitizer build, a clang sub-build in
# <build>/fuzz-clang makes <label>_<name>_fuzz: the sources and every library
# they link (whatever the link pulls in, nothing more), all with libFuzzer's
# coverage instrumentation, AddressSanitizer and UndefinedBehaviorSanitizer.
# CTest runs it as <label>_<name>_fuzz for RUNS inputs (default 20000) from a
# fixed seed, starting from CORPUS (cmake/ZorFuzzRun.cmake).  ZOR_FUZZ=OFF
# leaves the sub-build out.
#
# A long run by hand (many workers, millions of inputs): README.md, under
# "Building and testing".  Every crash found becomes a file of the corpus
# folder, with its mend.

option(ZOR_FUZZ "Build the fuzz programs with clang and libFuzzer when they are installed" ON)

set(ZOR_FUZZ_REPLAY_MAIN ${CMAKE_CURRENT_LIST_DIR}/fuzz_replay_main.cpp)
set(ZOR_FUZZ_RUN_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ZorFuzzRun.cmake)

# ZOR_FUZZ_SUBBUILD is set only in the clang sub-build: there every library
# gets the coverage instrumentation and zor_add_fuzz makes the fuzz programs,
# built by the target zor_fuzzers.
if(ZOR_FUZZ_SUBBUILD)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz sub-build needs clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_custom_target(zor_fuzzers)
  set(ZOR_FUZZ_ENABLED OFF)
elseif(ZOR_FUZZ AND ZOR_SANITIZE STREQUAL "")
  find_program(ZOR_FUZZ_CLANG_CXX NAMES clang++ clang++-14)
  find_program(ZOR_FUZZ_CLANG_C NAMES clang clang-14)
  set(ZOR_FUZZ_ENABLED OFF)
  if(ZOR_FUZZ_CLANG_CXX AND ZOR_FUZZ_CLANG_C)
    # clang alone is not enough: libFuzzer's runtime is a package of its own.
    # A failed probe is tried again, so installing that package later is seen.
    if(NOT ZOR_FUZZ_PROBED STREQUAL ZOR_FUZZ_CLANG_CXX OR NOT ZOR_FUZZ_LIBFUZZER_WORKS)
      set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/zor_fuzz_probe)
      file(WRITE ${probe}.cpp
        "#include <cstddef>\n#include <cstdint>\n"
        "extern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t *, std::size_t) { return 0; }\n")
      execute_process(
        COMMAND ${ZOR_FUZZ_CLANG_CXX} -fsanitize=fuzzer,address,undefined ${probe}.cpp -o ${probe}
        RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
      if(probe_result EQUAL 0)
        set(works ON)
      else()
        set(works OFF)
      endif()
      set(ZOR_FUZZ_LIBFUZZER_WORKS ${works} CACHE INTERNAL "clang++ links libFuzzer")
      set(ZOR_FUZZ_PROBED ${ZOR_FUZZ_CLANG_CXX} CACHE INTERNAL "the clang++ probed for libFuzzer")
    endif()
    set(ZOR_FUZZ_ENABLED ${ZOR_FUZZ_LIBFUZZER_WORKS})
  endif()
  if(ZOR_FUZZ_ENABLED)
    message(STATUS "Fuzzing: libFuzzer with ${ZOR_FUZZ_CLANG_CXX}, sub-build in ${CMAKE_BINARY_DIR}/fuzz-clang")
    include(ExternalProject)
    set(ZOR_FUZZ_SUBBUILD_DIR ${CMAKE_BINARY_DIR}/fuzz-clang)
    # The whole tree is configured, but only the fuzz programs and what they
    # link are built.  BUILD_ALWAYS hands every build to the sub-build's own
    # Ninja, which rebuilds what changed in the sources.  The optimisation,
    # debug information, linker and unity setting are this build's (CI
    # lightens them).  Its job count is this build's too: `cmake --build`
    # reads CMAKE_BUILD_PARALLEL_LEVEL, which scripts/build.sh and
    # scripts/ci.sh set for the outer build, and the sub-build runs once the
    # outer build's own targets are built (zor_fuzz_build_last), so the two
    # never compile side by side (Ninja 1.11 shares no job server).
    ExternalProject_Add(zor_fuzz_subbuild
      SOURCE_DIR ${CMAKE_SOURCE_DIR}
      BINARY_DIR ${ZOR_FUZZ_SUBBUILD_DIR}
      PREFIX ${CMAKE_BINARY_DIR}/fuzz-clang-stamps
      CMAKE_ARGS
        -DCMAKE_C_COMPILER=${ZOR_FUZZ_CLANG_C}
        -DCMAKE_CXX_COMPILER=${ZOR_FUZZ_CLANG_CXX}
        -DCMAKE_BUILD_TYPE=RelWithDebInfo
        "-DCMAKE_C_FLAGS_RELWITHDEBINFO=${CMAKE_C_FLAGS_RELWITHDEBINFO}"
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=${CMAKE_CXX_FLAGS_RELWITHDEBINFO}"
        "-DCMAKE_EXE_LINKER_FLAGS=${CMAKE_EXE_LINKER_FLAGS}"
        "-DCMAKE_SHARED_LINKER_FLAGS=${CMAKE_SHARED_LINKER_FLAGS}"
        -DCMAKE_UNITY_BUILD=${CMAKE_UNITY_BUILD}
        -DZOR_SANITIZE=address
        -DZOR_FUZZ_SUBBUILD=ON
        -DZOR_BUILD_BENCH=OFF
      BUILD_COMMAND ${CMAKE_COMMAND} --build ${ZOR_FUZZ_SUBBUILD_DIR} --target zor_fuzzers
      BUILD_ALWAYS ON
      INSTALL_COMMAND "")
  else()
    message(STATUS "Fuzzing: no clang++ with libFuzzer; the fuzz corpora are only replayed")
  endif()
else()
  # Sanitizer builds replay the corpora under their own sanitizers; the fuzz
  # programs come from the plain build's sub-build, which has ASan already.
  set(ZOR_FUZZ_ENABLED OFF)
endif()

# zor_fuzz_build_last(): called once every folder is added (the root
# CMakeLists.txt); the fuzz sub-build waits for every program and library of
# the outer build's default target.
function(zor_fuzz_build_last)
  if(NOT TARGET zor_fuzz_subbuild)
    return()
  endif()
  set(before)
  set(folders ${CMAKE_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
      if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$" AND NOT excluded)
        list(APPEND before ${target})
      endif()
    endforeach()
  endwhile()
  add_dependencies(zor_fuzz_subbuild ${before})
endfunction()

function(zor_add_fuzz name)
  cmake_parse_arguments(F "" "LABEL;CORPUS;RUNS" "SOURCES;LIBRARIES" ${ARGN})
  foreach(arg LABEL SOURCES CORPUS)
    if(NOT F_${arg})
      message(FATAL_ERROR "zor_add_fuzz(${name}): ${arg} is required")
    endif()
  endforeach()
  if(NOT F_RUNS)
    set(F_RUNS 20000)
  endif()
  get_filename_component(corpus ${F_CORPUS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT IS_DIRECTORY ${corpus})
    message(FATAL_ERROR "zor_add_fuzz(${name}): the corpus folder ${corpus} does not exist")
  endif()
  set(base ${F_LABEL}_${name})

  if(ZOR_FUZZ_SUBBUILD)
    add_executable(${base}_fuzz EXCLUDE_FROM_ALL ${F_SOURCES})
    target_link_libraries(${base}_fuzz PRIVATE ${F_LIBRARIES})
    target_link_options(${base}_fuzz PRIVATE -fsanitize=fuzzer)
    set_target_properties(${base}_fuzz PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    add_dependencies(zor_fuzzers ${base}_fuzz)
    return()
  endif()

  add_executable(${base}_replay ${F_SOURCES} ${ZOR_FUZZ_REPLAY_MAIN})
  target_link_libraries(${base}_replay PRIVATE ${F_LIBRARIES})
  set_target_properties(${base}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${base}_replay COMMAND ${base}_replay ${corpus})
  zor_test_properties(${base}_replay ${F_LABEL} 300)

  if(ZOR_FUZZ_ENABLED)
    add_test(NAME ${base}_fuzz
      COMMAND ${CMAKE_COMMAND}
        -DFUZZER=${ZOR_FUZZ_SUBBUILD_DIR}/fuzz/${base}_fuzz
        -DCORPUS=${corpus}
        -DWORK=${CMAKE_BINARY_DIR}/fuzz-work/${base}
        -DRUNS=${F_RUNS}
        -P ${ZOR_FUZZ_RUN_SCRIPT})
    zor_test_properties(${base}_fuzz ${F_LABEL} 600)
    # The fuzz program has ASan whatever this build's ZOR_SANITIZE.
    set_property(TEST ${base}_fuzz APPEND PROPERTY ENVIRONMENT "LSAN_OPTIONS=${ZOR_LSAN_OPTIONS}")
  endif()
endfunction()

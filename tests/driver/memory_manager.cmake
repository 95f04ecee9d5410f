# Memory manager tests: the real driver library and memory manager against
# the simulated module.  mm_rig looks at pool lists through the manager's
# internal header.
find_package(GTest REQUIRED)
add_library(mm_test_rig STATIC mm_rig.cpp mm_rig.h)
target_link_libraries(mm_test_rig PUBLIC driver_test_rig GTest::gtest)
target_include_directories(mm_test_rig PUBLIC ${PROJECT_SOURCE_DIR}/libzor/src/mm)
set_target_properties(mm_test_rig PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)

zor_add_test(driver_mm_pool_test LABEL driver GTEST
  SOURCES mm_pool_test.cpp LIBRARIES mm_test_rig)
zor_add_test(driver_mm_shadow_test LABEL driver GTEST
  SOURCES mm_shadow_test.cpp LIBRARIES mm_test_rig)
zor_add_test(driver_mm_fifo_poller_test LABEL driver GTEST
  SOURCES mm_fifo_poller_test.cpp LIBRARIES mm_test_rig)
zor_add_test(driver_mm_concurrency_test LABEL driver GTEST
  SOURCES mm_concurrency_test.cpp LIBRARIES mm_test_rig)

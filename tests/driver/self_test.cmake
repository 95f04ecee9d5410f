# Self test and single-message exchange: the real driver library against the
# simulated module with its bus.
zor_add_test(driver_self_test_vectors_test LABEL driver GTEST
  SOURCES self_test_vectors_test.cpp LIBRARIES zor)
target_include_directories(driver_self_test_vectors_test PRIVATE ${CMAKE_SOURCE_DIR}/libzor/src/selftest)
zor_add_test(driver_exchange_test LABEL driver GTEST
  SOURCES exchange_test.cpp bus_rig.h LIBRARIES driver_test_rig)
zor_add_test(driver_self_test_test LABEL driver GTEST
  SOURCES self_test_test.cpp bus_rig.h LIBRARIES driver_test_rig)

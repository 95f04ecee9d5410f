# Tests of the simulated module's bus (controller, terminals, monitor).
foreach(t formats frame timing terminals errors monitor)
  zor_add_test(platform_bus_${t} LABEL platform GTEST
    SOURCES bus_${t}_test.cpp bus_fixture.h sim_fixture.h
    LIBRARIES zor_platform)
endforeach()

# Through the real driver library, when it is part of the build.
if(TARGET zor_driver)
  zor_add_test(platform_bus_driver LABEL platform GTEST
    SOURCES bus_driver_test.cpp bus_fixture.h sim_fixture.h
    LIBRARIES zor_driver)
endif()

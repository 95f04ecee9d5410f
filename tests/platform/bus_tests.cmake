# Tests of the simulated module's bus (controller, terminals, monitor).
foreach(t formats)
  zor_add_test(platform_bus_${t} LABEL platform GTEST
    SOURCES bus_${t}_test.cpp bus_fixture.h sim_fixture.h
    LIBRARIES zor_platform)
endforeach()

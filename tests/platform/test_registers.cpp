#include <gtest/gtest.h>
#include <platform/karbase.h>
#include <platform/sim.h>
TEST(Smoke, Opens) {
  zorsim::resetWorld();
  ViSession carrier = 0;
  ASSERT_EQ(karbase_init("VXI0::5::INSTR", 1, 1, &carrier), VI_SUCCESS);
}

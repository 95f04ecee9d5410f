// Values that follow the common configuration they were built with (their
// owning Config's) while their use-common flags are set.

#include "config.h"
#include "model_test_util.h"

#include <gtest/gtest.h>

using namespace zor::device;
using modeltest::load_from_string;
using modeltest::read_fragment;
using modeltest::save_to_string;

namespace {

class ModelEffective : public ::testing::Test
{
protected:
    CommonConfig &common() { return common_; }

private:
    CommonConfig common_;
};

} // namespace

TEST_F(ModelEffective, MonitorFollowsTheCommonValuesOnlyWhileTheFlagsAreSet)
{
    common().min_pqnc = 33;
    common().min_pqnr = 40;
    common().resp_tout = 25;

    MtConfig mt(common());
    EXPECT_EQ(mt.effective_min_pause_cw(), 33u);
    EXPECT_EQ(mt.min_pause_cw, 33u);
    EXPECT_EQ(mt.effective_min_pause_sw(), 40u);
    EXPECT_EQ(mt.min_pause_sw, 40u);
    EXPECT_EQ(mt.effective_response_timeout(), 25);
    EXPECT_EQ(mt.response_timeout, 25);

    mt.min_pause_cw_common = false;
    mt.min_pause_sw_common = false;
    mt.response_timeout_common = false;
    mt.min_pause_cw = 7;
    mt.min_pause_sw = 8;
    mt.response_timeout = 9;
    common().min_pqnc = 50;
    EXPECT_EQ(mt.effective_min_pause_cw(), 7u);
    EXPECT_EQ(mt.effective_min_pause_sw(), 8u);
    EXPECT_EQ(mt.effective_response_timeout(), 9);
    EXPECT_EQ(mt.min_pause_cw, 7u);
}

TEST_F(ModelEffective, MonitorTimeoutAboveSixteenBitsLoadsCut)
{
    MtConfig mt(common());
    load_from_string(&mt, "<MtConfig><response_timeout>65546</response_timeout></MtConfig>");
    EXPECT_EQ(mt.response_timeout, 10);
}

TEST_F(ModelEffective, BusControllerFollowsTheCommonValuesOnlyWhileTheFlagsAreSet)
{
    common().min_pqnc = 6;
    common().resp_tout = 1;
    BcConfig bc(common());
    EXPECT_EQ(bc.effective_min_pause(), 6u);
    EXPECT_EQ(bc.min_pause, 6u);
    EXPECT_EQ(bc.min_pause_gap(), 0u);
    EXPECT_EQ(bc.effective_response_timeout(), 1);
    EXPECT_EQ(bc.response_timeout_gap(), 0);

    common().min_pqnc = 16;
    common().resp_tout = 14;
    EXPECT_EQ(bc.min_pause_gap(), 8u);
    EXPECT_EQ(bc.response_timeout_gap(), 12);

    bc.min_pause_common = false;
    bc.response_timeout_common = false;
    bc.min_pause = 100;
    bc.response_timeout = 50;
    common().min_pqnc = 17;
    common().resp_tout = 3;
    EXPECT_EQ(bc.effective_min_pause(), 100u);
    EXPECT_EQ(bc.min_pause_gap(), 92u);
    EXPECT_EQ(bc.effective_response_timeout(), 50);
    EXPECT_EQ(bc.response_timeout_gap(), 48);
}

TEST_F(ModelEffective, BusControllerLoadTakesTheCommonValuesWhateverTheFileSays)
{
    common().min_pqnc = 44;
    common().resp_tout = 22;
    BcConfig bc(common());
    read_fragment(&bc, "<BcConfig><min_pause>99</min_pause><response_timeout>77</response_timeout></BcConfig>");
    EXPECT_EQ(bc.min_pause, 44u);
    EXPECT_EQ(bc.response_timeout, 22);

    read_fragment(&bc, "<BcConfig><min_pause>99</min_pause><min_pause_common>FALSE</min_pause_common>"
                       "<response_timeout>77</response_timeout>"
                       "<response_timeout_common>NO</response_timeout_common></BcConfig>");
    EXPECT_EQ(bc.min_pause, 99u);
    EXPECT_EQ(bc.response_timeout, 77);
}

TEST_F(ModelEffective, RootLoadsTheCommonValuesBeforeTheBusController)
{
    // The bus controller follows the common values just read from the same
    // file.
    Config config;
    load_from_string(&config, "<ZOR_CONFIG><common><CommonConfig><min_pqnc>28</min_pqnc><resp_tout>19</resp_tout>"
                              "</CommonConfig></common><bc><BcConfig><min_pause>5</min_pause></BcConfig></bc>"
                              "</ZOR_CONFIG>");
    EXPECT_EQ(config.common.min_pqnc, 28);
    EXPECT_EQ(config.bc.min_pause, 28u);
    EXPECT_EQ(config.bc.response_timeout, 19);
}

TEST_F(ModelEffective, EachConfigurationFollowsItsOwnCommonValues)
{
    Config first;
    Config second;
    first.common.min_pqnc = 21;
    first.common.min_pqnr = 22;
    first.common.resp_tout = 23;
    second.common.min_pqnc = 31;
    second.common.min_pqnr = 32;
    second.common.resp_tout = 33;
    common().min_pqnc = 41;

    EXPECT_EQ(first.bc.effective_min_pause(), 21u);
    EXPECT_EQ(first.bc.effective_response_timeout(), 23);
    EXPECT_EQ(first.mt.effective_min_pause_cw(), 21u);
    EXPECT_EQ(first.mt.effective_min_pause_sw(), 22u);
    EXPECT_EQ(first.mt.effective_response_timeout(), 23);
    EXPECT_EQ(second.bc.effective_min_pause(), 31u);
    EXPECT_EQ(second.bc.effective_response_timeout(), 33);
    EXPECT_EQ(second.mt.effective_min_pause_cw(), 31u);
    EXPECT_EQ(second.mt.effective_min_pause_sw(), 32u);
    EXPECT_EQ(second.mt.effective_response_timeout(), 33);
}

TEST_F(ModelEffective, TerminalKeepsItsOwnValuesWhenTheFlagsAreSet)
{
    common().min_pqnr = 60;
    common().resp_tout = 30;
    RtConfig rt;
    rt.min_pqnr = 20;
    rt.resp_tout = 11;
    const std::string bytes = save_to_string(&rt);
    RtConfig back;
    load_from_string(&back, bytes);
    EXPECT_TRUE(back.min_pqnr_common);
    EXPECT_EQ(back.min_pqnr, 20u);
    EXPECT_EQ(back.resp_tout, 11);
}

TEST_F(ModelEffective, EffectiveValueReachesTheFileAtTheNextSave)
{
    common().min_pqnr = 40;
    MtConfig mt(common());
    EXPECT_EQ(mt.min_pause_sw, 16u);
    EXPECT_NE(save_to_string(&mt).find("<min_pause_sw>16</min_pause_sw>"), std::string::npos);
    (void)mt.effective_min_pause_sw();
    EXPECT_NE(save_to_string(&mt).find("<min_pause_sw>40</min_pause_sw>"), std::string::npos);
}

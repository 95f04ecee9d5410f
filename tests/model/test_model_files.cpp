// The configuration file as a whole: the file of a new configuration, a
// configuration with one object of each kind, and round trips of a rich one.

#include "conffile.h"
#include "config.h"
#include "config_builders.h"
#include "model_test_util.h"

#include <gtest/gtest.h>

using namespace zor::device;
using modeltest::fixture;
using modeltest::load_from_string;
using modeltest::save_to_string;

namespace {

// The configuration that fixtures/one_of_each.zorcfg describes.
void fill_one_of_each(Config &c)
{
    c.rsname = "VXI0::5::INSTR";
    c.datetime = "14.12.2026 10:00";
    c.common.bm_sim = true;
    c.common.reg_txa_vpp = 0x310;
    c.common.mc_dis = true;
    c.common.sync2_vrta = 7;
    c.common.ist1 = 250;
    c.common.bm_mask_th = 0xABCD;
    c.common.min_pqnc = 20;

    c.bc.common_start = false;
    c.bc.deferred_start = true;
    c.bc.repeat = 0;
    c.bc.set_period((1ull << 32) + 5);
    c.bc.min_pause_common = false;
    c.bc.min_pause = 40;
    auto *m = new BcMessage;
    m->gap = 100;
    m->chn = true;
    m->wait_1rt = true;
    m->format = gost::MF_BC_RT;
    wgword cw;
    cw.reset();
    cw.co_da = 0x822;
    m->commandwords.push_back(cw);
    wgword pause;
    pause.wg_pw = 0x20;
    pause.co_da = 5;
    m->datawords.push_back(pause);
    wgword plain;
    plain.reset();
    m->datawords.push_back(plain);
    c.bc.messages.push_back(m);

    auto *rt = new RtConfig;
    rt->RT_Number = 1;
    rt->differ00and31mc = true;
    rt->resp_pause = 24;
    rt->min_pqnr_common = false;
    auto *r = new RtResponse;
    r->entry_tag = 0xC22;
    r->statusword.wg_pw = 0x21;
    r->statusword.co_da = 0x800;
    r->rt_des = 0x10002;
    wgword d1;
    d1.reset();
    d1.co_da = 0x1234;
    wgword d2;
    d2.wg_pw = 0x21;
    d2.co_da = 0xABCD;
    r->datawords = {d1, d2};
    r->legal_table.th = 4;
    r->legal_table.bh = 0x10002;
    r->brwarx = true;
    rt->responsies.data.push_back(r);
    rt->mc31responsies = new RtResponseTable;
    auto *mc = new RtResponse;
    mc->entry_tag = 0xFE2;
    mc->rt_des = 0x1000;
    rt->mc31responsies->data.push_back(mc);
    c.rt.push_back(rt);

    c.mt.common_start = false;
    c.mt.min_pause_cw = 30;
    c.mt.min_pause_cw_common = false;
}

} // namespace

TEST(ModelFiles, NewConfigurationSavesAsTheDefaultFile)
{
    Config config;
    EXPECT_EQ(save_to_string(&config), fixture("default.zorcfg"));
}

TEST(ModelFiles, ResetConfigurationSavesAsTheDefaultFile)
{
    Config config;
    modeltest::fill_rich(config);
    config.reset();
    EXPECT_EQ(save_to_string(&config), fixture("default.zorcfg"));
}

TEST(ModelFiles, OneObjectOfEachKindSavesAsTheHandWrittenFile)
{
    Config config;
    fill_one_of_each(config);
    EXPECT_EQ(save_to_string(&config), fixture("one_of_each.zorcfg"));
}

TEST(ModelFiles, HandWrittenFileLoadsIntoTheSameValues)
{
    Config config;
    modeltest::fill_rich(config); // replaced entirely by the load
    load_from_string(&config, fixture("one_of_each.zorcfg"));

    EXPECT_EQ(config.rsname, "VXI0::5::INSTR");
    EXPECT_EQ(config.common.reg_txa_vpp, 0x310);
    EXPECT_EQ(config.common.sync2_vrta, 7);
    EXPECT_TRUE(config.common.bm_sim);
    EXPECT_EQ(config.bc.full_period(), (1ull << 32) + 5);
    EXPECT_EQ(config.bc.min_pause, 40u);
    ASSERT_EQ(config.bc.messages.size(), 1u);
    const BcMessage &m = *config.bc.messages[0];
    EXPECT_EQ(m.gap, 100u);
    EXPECT_TRUE(m.chn);
    EXPECT_FALSE(m.overlay);
    EXPECT_TRUE(m.wait_1rt);
    ASSERT_EQ(m.datawords.size(), 2u);
    EXPECT_EQ(m.datawords[0].wg_pw, 0x20u);
    EXPECT_EQ(m.datawords[0].co_da, 0u); // a pause keeps no value
    EXPECT_EQ(m.datawords[1].wg_pw, 1u);
    ASSERT_EQ(config.rt.size(), 1u);
    const RtConfig &rt = *config.rt[0];
    EXPECT_EQ(rt.RT_Number, 1);
    EXPECT_TRUE(rt.differ00and31mc);
    EXPECT_FALSE(rt.min_pqnr_common);
    ASSERT_EQ(rt.responsies.data.size(), 1u);
    EXPECT_EQ(rt.responsies.data[0]->entry_tag, 0xC22);
    EXPECT_EQ(rt.responsies.data[0]->datawords[1].co_da, 0xABCDu);
    EXPECT_EQ(rt.responsies.data[0]->legal_table.type(), 4u);
    EXPECT_TRUE(rt.mc00responsies.data.empty());
    ASSERT_NE(rt.mc31responsies, nullptr);
    ASSERT_EQ(rt.mc31responsies->data.size(), 1u);
    EXPECT_EQ(rt.mc31responsies->data[0]->legal_table.get_value(0), 1u);
    EXPECT_EQ(config.mt.min_pause_cw, 30u);
    EXPECT_FALSE(config.mt.common_start);

    EXPECT_EQ(save_to_string(&config), fixture("one_of_each.zorcfg"));
}

TEST(ModelFiles, RichConfigurationSavedLoadedAndSavedAgainGivesTheSameBytes)
{
    Config first;
    modeltest::fill_rich(first);
    const std::string bytes = save_to_string(&first);

    Config second;
    load_from_string(&second, bytes);
    ASSERT_EQ(second.rt.size(), 3u);
    ASSERT_EQ(second.bc.messages.size(), 20u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(second.rt[i]->responsies.data.size(), 4u);
        EXPECT_EQ(second.rt[i]->mc00responsies.data.size(), 2u);
        ASSERT_NE(second.rt[i]->mc31responsies, nullptr);
        EXPECT_EQ(second.rt[i]->mc31responsies->data.size(), 1u);
    }
    for (std::size_t i = 0; i < 20; ++i)
        EXPECT_EQ(int(second.bc.messages[i]->format), int(i % 11));
    EXPECT_EQ(second.bc.full_period(), 0x180000000ull);
    EXPECT_EQ(save_to_string(&second), bytes);
}

TEST(ModelFiles, RootsTextsSurviveALoadAndASave)
{
    Config config;
    // A section beside them: the root's texts alone are no sign of a
    // configuration (the root over prefixed sections beside them would be
    // read as the defaults).
    load_from_string(&config, "<ZOR_CONFIG><rsname>GPIB0::7</rsname><datetime>  x  </datetime>"
                              "<common><CommonConfig/></common></ZOR_CONFIG>");
    EXPECT_EQ(config.rsname, "GPIB0::7");
    EXPECT_EQ(config.datetime, "  x  ");
    const std::string bytes = save_to_string(&config);
    EXPECT_NE(bytes.find("<rsname>GPIB0::7</rsname>\n<datetime>  x  </datetime>\n"), std::string::npos);
}

TEST(ModelFiles, ThreeTerminalsInTheFileGiveExactlyThreeInFileOrder)
{
    Config config;
    modeltest::fill_maximal(config); // 31 terminals before
    load_from_string(&config, "<ZOR_CONFIG><rt><sequence>"
                              "<ptr><RtConfig><RT_Number>9</RT_Number></RtConfig></ptr>"
                              "<ptr><Other><RT_Number>2</RT_Number></Other></ptr>"
                              "<ptr><RtConfig/></ptr>"
                              "</sequence></rt></ZOR_CONFIG>");
    ASSERT_EQ(config.rt.size(), 3u);
    EXPECT_EQ(config.rt[0]->RT_Number, 9);
    EXPECT_EQ(config.rt[1]->RT_Number, 2);
    EXPECT_EQ(config.rt[2]->RT_Number, 0);
    EXPECT_TRUE(config.bc.messages.empty());
}

TEST(ModelFiles, FileWithoutMtLeavesTheMonitorAtItsDefaults)
{
    Config config;
    config.mt.common_start = false;
    config.mt.min_pause_sw = 3;
    config.mt.response_timeout_common = false;
    load_from_string(&config, "<ZOR_CONFIG><rsname>a</rsname><common><CommonConfig/></common></ZOR_CONFIG>");
    EXPECT_TRUE(config.mt.common_start);
    EXPECT_EQ(config.mt.min_pause_cw, 16u);
    EXPECT_EQ(config.mt.min_pause_sw, 16u);
    EXPECT_EQ(config.mt.response_timeout, 14);
    EXPECT_TRUE(config.mt.min_pause_cw_common);
    EXPECT_TRUE(config.mt.min_pause_sw_common);
    EXPECT_TRUE(config.mt.response_timeout_common);
}

// The lines of text from the one that starts with first up to the one that
// starts with last, both included.
std::string lines_between(const std::string &text, const std::string &first, const std::string &last)
{
    const std::size_t from = text.find("\n" + first) + 1;
    const std::size_t to = text.find("\n" + last, from) + 1;
    return text.substr(from, text.find('\n', to) + 1 - from);
}

// Every version of the workbench wrote the same sections; a file that holds
// them under another root tag (renamed by hand, say) loads as under its own,
// a section alone included.  A section's name over other content, or the
// root's texts alone, makes no configuration there.
TEST(ModelFiles, UnderAnotherRootTagASectionsOwnContentMakesAConfiguration)
{
    const std::string file = fixture("one_of_each.zorcfg");
    const std::string common = lines_between(file, "<common>", "</common>");
    const std::string bc = lines_between(file, "<bc>", "</bc>");
    const std::string rt = lines_between(file, "<rt>", "</rt>");
    const std::string mt = lines_between(file, "<mt>", "</mt>");
    const std::string texts = "<rsname>VXI0::5::INSTR</rsname>\n<datetime>14.12.2026 10:00</datetime>\n";
    ASSERT_EQ(file, "<ZOR_CONFIG>\n" + texts + common + bc + rt + mt + "</ZOR_CONFIG>\n");
    // A name longer than the first elements are judged by: the file is read
    // whole and told after the reading.
    const std::string long_texts = "<rsname>" + std::string(3 << 20, 'n')
                                   + "</rsname>\n<datetime>14.12.2026 10:00</datetime>\n";
    const struct
    {
        const char *name;
        std::string text;
        bool read;
        std::string section; // found whole in the file saved after the load
        std::size_t terminals;
    } cases[] = {
        {"the whole file", "<CONFIG>\n" + texts + common + bc + rt + mt + "</CONFIG>\n", true, file.substr(13), 1},
        {"the common settings", "<CONFIG>\n" + texts + common + "</CONFIG>\n", true, texts + common, 0},
        {"the controller", "<config>\n" + bc + "</config>\n", true, bc, 0},
        {"the terminals", "<config>\n" + rt + "</config>\n", true, rt, 1},
        {"no terminals", "<config>\n<rt>\n<sequence/>\n</rt>\n</config>\n", true, "<rt>\n<sequence/>\n</rt>\n", 0},
        {"the monitor", "<config>\n" + mt + "</config>\n", true, mt, 0},
        {"the root's texts alone", "<CONFIG>\n" + texts + "</CONFIG>\n", false, "", 0},
        {"common over text", "<config>\n" + texts + "<common>x</common>\n</config>\n", false, "", 0},
        {"bc over another element", "<config>\n<bc>\n<BcMessage/>\n</bc>\n</config>\n", false, "", 0},
        {"rt over its terminals without a sequence", "<config>\n<rt>\n<ptr/>\n</rt>\n</config>\n", false, "", 0},
        {"mt over the controller's element", "<config>\n<mt>\n<BcConfig/>\n</mt>\n</config>\n", false, "", 0},
        {"a long name before the sections", "<CONFIG>\n" + long_texts + common + rt + "</CONFIG>\n", true,
         long_texts + common, 1},
        {"a long name before the sections, under its own root",
         "<ZOR_CONFIG>\n" + long_texts + common + "</ZOR_CONFIG>\n", true, long_texts + common, 0},
        {"a long name over no section", "<CONFIG>\n" + long_texts + "<common>x</common>\n</CONFIG>\n", false, "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Config config;
        config.rsname = "kept";
        try {
            load_from_string(&config, c.text);
        } catch (const qvo::io::NotConfiguration &) {
            EXPECT_FALSE(c.read);
            EXPECT_EQ(config.rsname, "kept");
            continue;
        }
        EXPECT_TRUE(c.read) << "not refused";
        EXPECT_EQ(config.rt.size(), c.terminals);
        const std::string saved = save_to_string(&config);
        EXPECT_NE(saved.find(c.section), std::string::npos) << saved;
    }
}

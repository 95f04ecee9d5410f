// Fields that the save hooks leave out of the file, and what a load makes of
// the missing elements.

#include "bc_config.h"
#include "common_config.h"
#include "legal_table.h"
#include "model_test_util.h"
#include "rt_config.h"
#include "wgword.h"

#include <gtest/gtest.h>

using namespace zor::device;
using modeltest::load_from_string;
using modeltest::read_fragment;
using modeltest::save_to_string;

namespace {

// One row: the two values set before the save, the exact text expected, and the values a load of
// that text gives back. The read values are separate because a skipped field need not come back as
// it was set.
struct WordCase
{
    std::uint32_t wg_pw, co_da;
    const char *file;
    std::uint32_t read_wg_pw, read_co_da;
};

} // namespace

TEST(ModelSkipRules, WgwordWritesOnlyWhatDiffersFromItsDefaults)
{
    // In these rows co_da is written when it is nonzero and wg_pw is odd. With wg_pw 0x20 the
    // co_da of 5 is left out and reads back as 0. A wg_pw of 1 is left out, but 0 is written,
    // since the load would otherwise turn it into 1. Numbers are upper-case hex without a prefix.
    const WordCase cases[] = {
        {1, 0, "<wgword/>\n", 1, 0},
        {1, 0x1F, "<wgword>\n<co_da>1F</co_da>\n</wgword>\n", 1, 0x1F},
        {0x21, 0x801, "<wgword>\n<wg_pw>21</wg_pw>\n<co_da>801</co_da>\n</wgword>\n", 0x21, 0x801},
        {0x20, 5, "<wgword>\n<wg_pw>20</wg_pw>\n</wgword>\n", 0x20, 0},
        {0, 0, "<wgword>\n<wg_pw>0</wg_pw>\n</wgword>\n", 0, 0},
        {0xFFFF0023u, 0xFFFFFFFFu, "<wgword>\n<wg_pw>FFFF0023</wg_pw>\n<co_da>FFFFFFFF</co_da>\n</wgword>\n",
         0xFFFF0023u, 0xFFFFFFFFu},
    };
    for (const WordCase &c : cases) {
        SCOPED_TRACE(c.file);
        wgword w;
        w.wg_pw = c.wg_pw;
        w.co_da = c.co_da;
        const std::string bytes = save_to_string(&w);
        EXPECT_EQ(bytes, c.file);
        wgword back;
        // Start from 77, which no row expects, so a load that left a missing element's field
        // untouched would show.
        back.wg_pw = 77;
        back.co_da = 77;
        load_from_string(&back, bytes);
        EXPECT_EQ(back.wg_pw, c.read_wg_pw);
        EXPECT_EQ(back.co_da, c.read_co_da);
    }
}

TEST(ModelSkipRules, WgwordPlainConstructorGivesZeroesAndResetGivesOne)
{
    wgword plain;
    EXPECT_EQ(plain.wg_pw, 0u);
    EXPECT_EQ(plain.co_da, 0u);
    // The constructor's zero and the file default of 1 differ, so a word that is to be saved as an
    // empty element needs reset() first.
    plain.reset();
    EXPECT_EQ(plain.wg_pw, 1u);
    plain.wg_pw_ref() = 0x23;
    plain.co_da_ref() |= 0x10000;
    EXPECT_EQ(plain.wg_pw, 0x23u);
    EXPECT_EQ(plain.co_da, 0x10000u);
}

TEST(ModelSkipRules, WgwordReadsLowerCaseHexAndFlagsAreClearAfterASave)
{
    wgword w;
    // 1a is read as hex, 26. The absent wg_pw becomes 1 although the constructor left it at 0.
    load_from_string(&w, "<wgword><co_da>1a</co_da></wgword>");
    EXPECT_EQ(w.co_da, 0x1Au);
    EXPECT_EQ(w.wg_pw, 1u);

    wgword skipped_both;
    // After reset() both fields hold their defaults, so this save skips both and has two flags to
    // clear.
    skipped_both.reset();
    (void)save_to_string(&skipped_both);
    // The null pointer serves to pick the overload by type; no wgword object is involved. The
    // flags therefore belong to the type's metaobject, and one left set by this save could affect
    // another object's load or save.
    wgword_metaobject *mo = get_metaobject(static_cast<wgword *>(nullptr));
    EXPECT_FALSE(mo->wg_pw.skipped());
    EXPECT_FALSE(mo->co_da.skipped());
    // A load after that save reads both fields.
    load_from_string(&w, "<wgword><wg_pw>21</wg_pw><co_da>7</co_da></wgword>");
    EXPECT_EQ(w.wg_pw, 0x21u);
    EXPECT_EQ(w.co_da, 7u);
}

TEST(ModelSkipRules, NewBcMessageWritesOnlyBusAndFormat)
{
    BcMessage m;
    EXPECT_EQ(save_to_string(&m), "<BcMessage>\n<chn>A</chn>\n<format>0</format>\n</BcMessage>\n");
    m.overlay = true;
    // The unsigned maximum is written as its signed 32-bit reading, -1. The first save skipped gap
    // and overlay, so their appearance now also shows that its flags did not stick.
    m.gap = 4294967295u;
    EXPECT_EQ(save_to_string(&m),
              "<BcMessage>\n<gap>-1</gap>\n<chn>A</chn>\n<overlay>TRUE</overlay>\n<format>0</format>\n</BcMessage>\n");
    EXPECT_FALSE(get_metaobject(&m)->gap.skipped());
    EXPECT_FALSE(get_metaobject(&m)->overlay.skipped());
}

TEST(ModelSkipRules, BcMessageTextsLoadByTheFrameworksRules)
{
    struct Case
    {
        const char *file;
        bool chn;
        int format;
    };
    // YES and B give true, a and lower-case b give false. The format is decimal, so 10 is ten;
    // text that is no number gives 0, and so does a missing element.
    const Case cases[] = {
        {"<BcMessage><chn>YES</chn><format>3</format></BcMessage>", true, 3},
        {"<BcMessage><chn>B</chn><format>x</format></BcMessage>", true, 0},
        {"<BcMessage><chn>b</chn></BcMessage>", false, 0},
        {"<BcMessage><chn>a</chn><format>10</format></BcMessage>", false, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        BcMessage m;
        // Begin with the opposite value, so that the expected one can come only from the load.
        m.chn = !c.chn;
        m.format = gost::MF_RT_RT;
        read_fragment(&m, c.file);
        EXPECT_EQ(m.chn, c.chn);
        EXPECT_EQ(int(m.format), c.format);
    }
}

TEST(ModelSkipRules, BcMessageCopyIsDeepAndFirstWordFollowsTheLists)
{
    BcMessage m;
    EXPECT_EQ(m.first_word(), nullptr);
    wgword a;
    a.co_da = 1;
    wgword b;
    b.co_da = 2;
    // With no command words the first data word is the answer; once commandwords has an entry,
    // that one takes precedence.
    m.datawords = {a, b};
    ASSERT_NE(m.first_word(), nullptr);
    EXPECT_EQ(m.first_word(), &m.datawords[0]);
    m.commandwords = {b};
    EXPECT_EQ(m.first_word(), &m.commandwords[0]);

    // Copy construction and assignment are tried separately: a change made through either copy
    // must not reach the lists of m.
    BcMessage copy(m);
    copy.datawords[0].co_da = 99;
    EXPECT_EQ(m.datawords[0].co_da, 1u);
    BcMessage assigned;
    assigned = m;
    assigned.commandwords[0].co_da = 55;
    EXPECT_EQ(m.commandwords[0].co_da, 2u);
}

TEST(ModelSkipRules, NewBcConfigLeavesOutTheValuesThatFollowTheCommonConfiguration)
{
    CommonConfig common;
    BcConfig bc(common);
    // Both _common flags are TRUE, so min_pause and response_timeout are left out, and period_high
    // is left out as zero. The empty message list is still written.
    EXPECT_EQ(save_to_string(&bc),
              "<BcConfig>\n<common_start>TRUE</common_start>\n<deferred_start>FALSE</deferred_start>\n"
              "<repeat>1</repeat>\n<period>0</period>\n<min_pause_common>TRUE</min_pause_common>\n"
              "<response_timeout_common>TRUE</response_timeout_common>\n"
              "<messages>\n<sequence/>\n</messages>\n</BcConfig>\n");
}

TEST(ModelSkipRules, BcConfigWritesOwnValuesWhenTheyDoNotFollowTheCommonOnes)
{
    CommonConfig common;
    BcConfig bc(common);
    bc.min_pause_common = false;
    bc.min_pause = 20;
    bc.response_timeout_common = false;
    bc.response_timeout = 30;
    const std::string bytes = save_to_string(&bc);
    EXPECT_NE(bytes.find("<period>0</period>\n<min_pause>20</min_pause>\n<min_pause_common>FALSE</min_pause_common>\n"
                         "<response_timeout>30</response_timeout>\n"),
              std::string::npos)
        << bytes;
    EXPECT_EQ(bytes.find("period_high"), std::string::npos);
    BcConfig_metaobject *mo = get_metaobject(&bc);
    // This save skipped period_high, so at least one flag had to be cleared again.
    for (auto it = mo->fields_begin(); it != mo->fields_end(); ++it)
        EXPECT_FALSE((*it)->skipped()) << (*it)->name();
}

TEST(ModelSkipRules, PeriodHighIsWrittenOnlyWhenNotZero)
{
    CommonConfig common;
    BcConfig bc(common);
    // The period is split into two 32-bit halves: 2^32 gives low 0 and high 1.
    bc.set_period(1ull << 32);
    EXPECT_EQ(bc.period, 0u);
    EXPECT_EQ(bc.period_high, 1u);
    std::string bytes = save_to_string(&bc);
    EXPECT_NE(bytes.find("<period>0</period>\n<period_high>1</period_high>\n"), std::string::npos) << bytes;

    BcConfig back(common);
    load_from_string(&back, bytes);
    EXPECT_EQ(back.full_period(), 1ull << 32);

    // 2^31 fits the low half, so the high half is 0 and is left out. The low half is written as a
    // signed number, hence the minus sign, and must load back as the same bits.
    bc.set_period(1ull << 31);
    bytes = save_to_string(&bc);
    EXPECT_NE(bytes.find("<period>-2147483648</period>\n<min_pause_common>"), std::string::npos) << bytes;
    // back still has period_high 1 from the first load. The missing element must set it to 0, or
    // the full period would come out as 2^32 + 2^31.
    load_from_string(&back, bytes);
    EXPECT_EQ(back.full_period(), 1ull << 31);
    EXPECT_EQ(back.period_high, 0u);
}

TEST(ModelSkipRules, LegalTableAndResponseWriteEveryField)
{
    legal_table t;
    EXPECT_EQ(save_to_string(&t), "<legal_table>\n<th>0</th>\n<bh>20</bh>\n</legal_table>\n");

    RtResponse r;
    // The nested status word follows its own skip rules: the empty element means its wg_pw is 1
    // here, not the 0 of a plainly constructed wgword.
    EXPECT_EQ(save_to_string(&r), "<RtResponse>\n<entry_tag>0</entry_tag>\n<statusword>\n<wgword/>\n</statusword>\n"
                                  "<rt_des>0</rt_des>\n<datawords>\n<sequence/>\n</datawords>\n"
                                  "<legal_table>\n<legal_table>\n<th>0</th>\n<bh>20</bh>\n</legal_table>\n"
                                  "</legal_table>\n<brwarx>FALSE</brwarx>\n</RtResponse>\n");
}

TEST(ModelSkipRules, CommonConfigTextsLoadByTheFrameworksRules)
{
    CommonConfig c;
    c.min_pqnc = 99;
    // YES and ON are true, while lower-case true and the digit 1 are false.
    load_from_string(&c, "<CommonConfig><tmta_dis>YES</tmta_dis><tmtb_dis>true</tmtb_dis><rcva_dis>ON</rcva_dis>"
                         "<rcvb_dis>1</rcvb_dis><reg_txa_vpp>310</reg_txa_vpp><reg_txb_vpp>0136</reg_txb_vpp>"
                         "<sync2_vrta>300</sync2_vrta><resp_tout>65541</resp_tout><ist1>abc</ist1></CommonConfig>");
    EXPECT_TRUE(c.tmta_dis);
    EXPECT_FALSE(c.tmtb_dis);
    EXPECT_TRUE(c.rcva_dis);
    EXPECT_FALSE(c.rcvb_dis);
    // The two vpp registers are read as hex: 310 is 0x310, and 0136 is 0x136, which is 310 in
    // decimal.
    EXPECT_EQ(c.reg_txa_vpp, 0x310);
    EXPECT_EQ(c.reg_txb_vpp, 310);
    // Cut to 8 bits: 300 - 256 = 44.
    EXPECT_EQ(c.sync2_vrta, 44);
    EXPECT_EQ(c.resp_tout, 5); // 65541 cut to 16 bits
    EXPECT_EQ(c.ist1, 0);
    EXPECT_EQ(c.min_pqnc, 16); // missing element: the default
    EXPECT_NE(save_to_string(&c).find("<tmta_dis>TRUE</tmta_dis>"), std::string::npos);
}

namespace {

// An archive node whose writer fails, as a full disk would.
class FailingNode : public qvo::io::IArchiveNode
{
public:
    void write_body(qvo::io::ISerializable *, qvo::io::IMetaobject *) override
    {
        throw std::runtime_error("write failed");
    }
    void read_body(qvo::io::ISerializable *, qvo::io::IMetaobject *) override {}
};

// Looks at the flags of every field in the metaobject, so the caller need not know which fields a
// type may skip.
bool any_skipped(qvo::io::IMetaobject *mo)
{
    for (auto it = mo->fields_begin(); it != mo->fields_end(); ++it)
        if ((*it)->skipped())
            return true;
    return false;
}

} // namespace

TEST(ModelSkipRules, SkipFlagsAreClearedAlsoWhenTheSaveFails)
{
    FailingNode node;
    wgword w;
    // Without the reset, wg_pw would be 0 and would not be skipped. The new BcMessage and BcConfig
    // have fields to skip as they stand; legal_table writes all of its fields.
    w.reset();
    BcMessage m;
    CommonConfig common;
    BcConfig bc(common);
    legal_table t;
    qvo::io::ISerializable *objects[] = {&w, &m, &bc, &t};
    for (qvo::io::ISerializable *o : objects) {
        SCOPED_TRACE(o->metaobject()->tag_name());
        // The exception must reach the caller, and the flags must be cleared on that way out too,
        // since the metaobject outlives the failed save.
        EXPECT_THROW(o->save(&node), std::runtime_error);
        EXPECT_FALSE(any_skipped(o->metaobject()));
    }
}

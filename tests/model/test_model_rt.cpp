// Remote terminal configuration: accepted-count rules, responses, the three
// response tables and their ownership.

#include "config.h"
#include "model_test_util.h"
#include "rt_config.h"

#include <QVariant>

#include <gtest/gtest.h>

using namespace zor::device;
using modeltest::load_from_string;
using modeltest::read_fragment;
using modeltest::save_to_string;

namespace {

// One call of set_value(type, v).
struct Step
{
    std::uint32_t type, v;
};
// A get_value(type) call made after the steps, with the result it must give.
struct Probe
{
    std::uint32_t type, value;
};
// A table driven through its steps from the default state. Afterwards the stored type, the packed
// word and each probe are compared, and the printed text must match exactly.
struct LegalCase
{
    const char *name;
    std::vector<Step> steps;
    std::uint32_t stored_type, stored_value;
    std::vector<Probe> probes;
    const char *printed; // what the steps print
};

// Counts the responses destroyed, so a test can tell that every response
// of a terminal is freed exactly once.
struct CountedResponse : RtResponse
{
    // Shared by all instances and never cleared by itself, so a test sets it to zero before it
    // creates responses.
    static int destroyed;
    // The override compiles only because the destructor of RtResponse is virtual. That is also
    // what makes a delete through an RtResponse pointer reach this counter.
    ~CountedResponse() override { ++destroyed; }
};
int CountedResponse::destroyed = 0;

} // namespace

TEST(ModelRt, LegalTableValueSequences)
{
    // From and to share one word, with from in the upper half: type 2 with 5 gives 0x50000, and
    // type 3 with 9 makes it 0x50009. A to value of 0x1FF is stored as 0xFF but printed as the 511
    // that was passed in. Type 4 takes the packed word whole, so 0x10020 reads back as from 1 and
    // to 0x20. Type 0 ignores its argument and stores 32. Type 7 is stored even though it is
    // reported as an error, while the value 3 stays.
    const LegalCase cases[] = {
        {"from then to", {{2, 5}, {3, 9}}, 3, 0x50009, {{2, 5}, {3, 9}, {0, 0}}, "SET_VALUE(2, 5)\nSET_VALUE(3, 9)\n"},
        {"only the low byte counts",
         {{2, 5}, {3, 0x1FF}},
         3,
         (5u << 16) | 0xFF,
         {{2, 5}, {3, 0xFF}},
         "SET_VALUE(2, 5)\nSET_VALUE(3, 511)\n"},
        {"from-to at once",
         {{4, 0x10020}},
         4,
         0x10020,
         {{2, 1}, {3, 0x20}},
         "SET_VALUE(4, 65568)\nsetting FROMTO/SET 10020\n"},
        {"any resets",
         {{1, 7}, {0, 12345}},
         0,
         32,
         {{0, 1}, {1, 32}},
         "SET_VALUE(1, 7)\nsetting EXACTLY 7\nSET_VALUE(0, 12345)\n"},
        {"exactly", {{1, 3}}, 1, 3, {{1, 3}, {0, 0}}, "SET_VALUE(1, 3)\nsetting EXACTLY 3\n"},
        {"type above 5 keeps the value",
         {{1, 3}, {7, 3}},
         7,
         3,
         {{7, 0}},
         "SET_VALUE(1, 3)\nsetting EXACTLY 3\nSET_VALUE(7, 3)\nERROR: incorrect legal table type\n"},
    };
    for (const LegalCase &c : cases) {
        SCOPED_TRACE(c.name);
        legal_table t;
        testing::internal::CaptureStdout();
        for (const Step &s : c.steps)
            t.set_value(s.type, s.v);
        // The capture ends here, ahead of the probes, so anything get_value prints is not part of
        // the comparison.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(t.type(), c.stored_type);
        EXPECT_EQ(t.bh, c.stored_value);
        for (const Probe &p : c.probes)
            EXPECT_EQ(t.get_value(p.type), p.value) << "get_value(" << p.type << ")";
    }
}

TEST(ModelRt, LegalTableGetValuePrintsForSetRulesAndErrorsOnly)
{
    legal_table t;
    // The fields are written directly because set_value would add its own lines to the captured
    // output.
    t.th = 5;
    t.bh = 0xF0;
    testing::internal::CaptureStdout();
    // Of these four calls two print: type 5 reports the set in hexadecimal, and type 9 reports an
    // error and returns 0. Type 1 returns the whole word although the stored type is 5, and type 0
    // gives 0 because the table is not of the "any" kind.
    EXPECT_EQ(t.get_value(5), 0xF0u);
    EXPECT_EQ(t.get_value(1), 0xF0u);
    EXPECT_EQ(t.get_value(0), 0u);
    EXPECT_EQ(t.get_value(9), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "zor::device::legal_table::get_value(SET) = f0\nERROR: incorrect legal table type\n");
}

TEST(ModelRt, ResponseCopyIsIndependentAndTravelsInAVariant)
{
    RtResponse r;
    r.entry_tag = 0xC22;
    r.datawords.resize(3);
    r.legal_table.th = 1;
    RtResponse copy(r);
    // Changing one data word and removing another in the copy would show up in the original if the
    // two shared storage.
    copy.datawords[1].co_da = 42;
    copy.datawords.pop_back();
    EXPECT_EQ(r.datawords.size(), 3u);
    EXPECT_EQ(r.datawords[1].co_da, 0u);

    const QVariant v = QVariant::fromValue(r);
    EXPECT_STREQ(v.typeName(), "zor::device::RtResponse");
    // QVariant hands back a default-constructed value when the type does not match, so the fields
    // are compared too.
    const RtResponse back = v.value<RtResponse>();
    EXPECT_EQ(back.entry_tag, 0xC22);
    EXPECT_EQ(back.datawords.size(), 3u);
    EXPECT_EQ(back.legal_table.th, 1u);
}

TEST(ModelRt, NewTerminalReadsBackWithItsDefaults)
{
    RtConfig rt;
    const std::string bytes = save_to_string(&rt);
    // A missing table is written out as the text NULL instead of being left out.
    EXPECT_NE(bytes.find("<mc31responsies>NULL</mc31responsies>"), std::string::npos) << bytes;
    RtConfig back;
    // These fields start with values other than the defaults, so a load that skipped one of them
    // would be noticed. The table is there for NULL to remove.
    back.common_start = false;
    back.RT_Number = 3;
    back.resp_pause = 1;
    back.mc31responsies = new RtResponseTable;
    load_from_string(&back, bytes);
    EXPECT_TRUE(back.common_start);
    EXPECT_EQ(back.RT_Number, 0);
    EXPECT_FALSE(back.differ00and31mc);
    EXPECT_FALSE(back.show_invalid_mc);
    EXPECT_EQ(back.resp_pause, 16u);
    EXPECT_EQ(back.min_pqnr, 16u);
    EXPECT_TRUE(back.min_pqnr_common);
    EXPECT_EQ(back.resp_tout, 14);
    EXPECT_TRUE(back.resp_tout_common);
    EXPECT_TRUE(back.responsies.data.empty());
    EXPECT_TRUE(back.mc00responsies.data.empty());
    EXPECT_EQ(back.mc31responsies, nullptr);
}

TEST(ModelRt, FrameworkInterfacesReturnTheStoredFields)
{
    RtConfig rt;
    rt.RT_Number = 17;
    rt.common_start = false;
    zor::core::ISDConfig *sd = &rt;
    zor::core::IRtConfig *ir = &rt;
    // The interface has a method with the same name as the field in RtConfig, so the call goes
    // through the base pointer, where the name means the method.
    EXPECT_FALSE(sd->common_start());
    EXPECT_EQ(ir->rt_number(), 17);
    // A cast sideways from one base to the other; it succeeds because both are parts of the same
    // RtConfig object.
    EXPECT_EQ(dynamic_cast<zor::core::IRtConfig *>(sd), ir);
    EXPECT_EQ(sd->equip()->config(), sd);
    rt.common_start = true;
    EXPECT_TRUE(sd->common_start());

    std::vector<zor::core::IRtConfig *> seen;
    // A connection to a lambda without a context object is direct, so the vector is already filled
    // when notifyRtNumberChanged() returns.
    QObject::connect(ir, &zor::core::IRtConfig::rtNumberChanged, [&](zor::core::IRtConfig *c) { seen.push_back(c); });
    ir->notifyRtNumberChanged();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], ir);
}

// A null pointer and a table with no entries are different states. This test moves one terminal
// back and forth between them by reset, load and fragment.
TEST(ModelRt, Mc31TableNullVersusTableAcrossLoadAndReset)
{
    RtConfig rt;
    rt.mc31responsies = new RtResponseTable;
    rt.mc31responsies->data.push_back(new RtResponse);
    rt.mc31responsies->data.push_back(new RtResponse);
    rt.reset();
    EXPECT_EQ(rt.mc31responsies, nullptr);

    // A table in the file gives a new table; "NULL" removes an old one.
    load_from_string(&rt, "<RtConfig><mc31responsies><RtResponseTable><data><sequence><ptr><RtResponse>"
                          "<entry_tag>FE2</entry_tag></RtResponse></ptr></sequence></data></RtResponseTable>"
                          "</mc31responsies></RtConfig>");
    ASSERT_NE(rt.mc31responsies, nullptr);
    ASSERT_EQ(rt.mc31responsies->data.size(), 1u);
    EXPECT_EQ(rt.mc31responsies->data[0]->entry_tag, 0xFE2);
    EXPECT_FALSE(rt.differ00and31mc); // a table without the flag stays as read

    read_fragment(&rt, "<RtConfig><differ00and31mc>TRUE</differ00and31mc>"
                       "<mc31responsies>NULL</mc31responsies></RtConfig>");
    // The flag and the table are read independently: TRUE is kept even though there is no table to
    // go with it.
    EXPECT_TRUE(rt.differ00and31mc);
    EXPECT_EQ(rt.mc31responsies, nullptr);

    // A file without the element leaves no table either (reset first).
    rt.mc31responsies = new RtResponseTable;
    read_fragment(&rt, "<RtConfig/>");
    EXPECT_EQ(rt.mc31responsies, nullptr);

    // An empty element gives a new, empty table.
    read_fragment(&rt, "<RtConfig><mc31responsies/></RtConfig>");
    ASSERT_NE(rt.mc31responsies, nullptr);
    EXPECT_TRUE(rt.mc31responsies->data.empty());
}

TEST(ModelRt, TablesKeepTheirOrderAcrossSaveAndLoad)
{
    RtConfig rt;
    for (std::uint16_t i = 0; i < 5; ++i) {
        auto *r = new RtResponse;
        // These tags fall from 0x8A0 to 0x820 while those of the other table rise from 0 to 4, so
        // sorting in either direction would be noticed in one of the two.
        r->entry_tag = std::uint16_t(0x820 + 0x20 * (4 - i));
        rt.responsies.data.push_back(r);
        auto *m = new RtResponse;
        m->entry_tag = i;
        rt.mc00responsies.data.push_back(m);
    }
    rt.mc31responsies = new RtResponseTable;
    // A copy, because each table frees its own entries; putting the same pointer into two tables
    // would free it twice.
    rt.mc31responsies->data.push_back(new RtResponse(*rt.mc00responsies.data[3]));
    RtConfig back;
    load_from_string(&back, save_to_string(&rt));
    ASSERT_EQ(back.responsies.data.size(), 5u);
    ASSERT_EQ(back.mc00responsies.data.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(back.responsies.data[i]->entry_tag, rt.responsies.data[i]->entry_tag);
        EXPECT_EQ(back.mc00responsies.data[i]->entry_tag, i);
    }
    ASSERT_NE(back.mc31responsies, nullptr);
    ASSERT_EQ(back.mc31responsies->data.size(), 1u);
    EXPECT_EQ(back.mc31responsies->data[0]->entry_tag, 3);
}

TEST(ModelRt, DestructionFreesEveryResponseOfAllThreeTablesOnce)
{
    CountedResponse::destroyed = 0;
    {
        // The inner scope makes the configuration's destructor run before the last count is taken.
        Config config;
        for (int t = 0; t < 2; ++t) {
            auto *rt = new RtConfig;
            rt->RT_Number = std::uint16_t(t);
            for (int i = 0; i < 3; ++i)
                rt->responsies.data.push_back(new CountedResponse);
            for (int i = 0; i < 2; ++i)
                rt->mc00responsies.data.push_back(new CountedResponse);
            rt->mc31responsies = new RtResponseTable;
            rt->mc31responsies->data.push_back(new CountedResponse);
            config.rt.push_back(rt);
        }
        auto *alone = new RtConfig;
        alone->mc31responsies = new RtResponseTable;
        alone->mc31responsies->data.push_back(new CountedResponse);
        alone->responsies.data.push_back(new CountedResponse);
        // This terminal was never added to the configuration, so the test deletes it itself.
        delete static_cast<zor::core::IRtConfig *>(alone); // through the other base's virtual destructor
        EXPECT_EQ(CountedResponse::destroyed, 2);
    }
    // Each of the two terminals in the configuration holds 3 + 2 + 1 = 6 responses, so 12 are
    // added to the 2 already counted and the total is 14. A higher number would mean a double
    // delete, a lower one a leak.
    EXPECT_EQ(CountedResponse::destroyed, 2 + 2 * 6);
}

TEST(ModelRt, ResetOfTheRootDeletesEveryTerminal)
{
    CountedResponse::destroyed = 0;
    Config config;
    for (int t = 0; t < 3; ++t) {
        auto *rt = new RtConfig;
        rt->responsies.data.push_back(new CountedResponse);
        config.rt.push_back(rt);
    }
    config.reset();
    EXPECT_TRUE(config.rt.empty());
    // Counted while the configuration is still alive, so its destructor cannot have contributed to
    // the 3.
    EXPECT_EQ(CountedResponse::destroyed, 3);
}

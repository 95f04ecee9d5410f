// Resource search and topology files.
#include "sim_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Runs each test on the default topology unless it loads its own. The variable is read during
// resetWorld, so it has to be changed before the reset to have an effect.
class TopologyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        unsetenv("ZOR_SIM_TOPOLOGY");
        zorsim::resetWorld();
    }
    void TearDown() override
    {
        // Clearing the variable before the reset keeps one test's file from leaking into the next.
        unsetenv("ZOR_SIM_TOPOLOGY");
        zorsim::resetWorld();
    }

    // Names the search "?*::INSTR" lists, in order.
    static std::vector<std::string> search(const char *expr, ViStatus *status)
    {
        // An empty result has two meanings, so callers look at status: either the search failed or
        // the resource manager did not open.
        std::vector<std::string> names;
        ViSession rm = 0;
        *status = viOpenDefaultRM(&rm);
        if (*status != VI_SUCCESS)
            return names;
        ViFindList list = 0;
        ViUInt32 count = 0;
        char desc[VI_FIND_BUFLEN];
        *status = viFindRsrc(rm, expr, &list, &count, desc);
        if (*status == VI_SUCCESS) {
            names.push_back(desc);
            // viFindRsrc has already delivered the first match in desc, so count - 1 calls of
            // viFindNext fetch the rest.
            for (ViUInt32 i = 1; i < count; ++i) {
                EXPECT_EQ(viFindNext(list, desc), VI_SUCCESS);
                names.push_back(desc);
            }
            // One call past the last match must fail, which shows that count and the list agree.
            EXPECT_EQ(viFindNext(list, desc), VI_ERROR_RSRC_NFOUND);
            EXPECT_EQ(viClose(list), VI_SUCCESS);
        }
        viClose(rm);
        return names;
    }

    static std::string writeFile(const std::string &name, const std::string &text)
    {
        const std::string path = ::testing::TempDir() + name;
        // The temporary stream is destroyed at the end of this statement, so the text is flushed
        // and the file closed before the path is handed out.
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(TopologyTest, DefaultTopologyHasOneCarrier)
{
    ViStatus status;
    EXPECT_EQ(search("?*::INSTR", &status), std::vector<std::string>{"VXI0::5::INSTR"});
    EXPECT_EQ(status, VI_SUCCESS);
    const auto list = zorsim::instruments();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].slot, 5);
    // Index 0 is position 1. The type is the character '3', not the number, and an empty position
    // holds 0.
    EXPECT_EQ(list[0].mezzanines[0], '3');
    EXPECT_EQ(list[0].mezzanines[1], 0);
    EXPECT_TRUE(zorsim::module(kResource, 1));
    EXPECT_FALSE(zorsim::module(kResource, 2));
}

TEST_F(TopologyTest, FileNamedByEnvironmentDescribesInstruments)
{
    // Settings are key=value pairs, a # starts a comment even after an entry, and blank lines are
    // skipped. mezzanines takes one character for each of the four positions, with - for an empty
    // one.
    const std::string path = writeFile("topology_env.txt",
                                       "# two carriers and a foreign instrument\n"
                                       "instrument VXI0::8::INSTR interface=1 crate=2 slot=3 la=8 manufacturer=0xFF6 "
                                       "model=0x10D mezzanines=1-33 revision=9\n"
                                       "\n"
                                       "instrument VXI0::12::INSTR slot=4 model=0x176   # not a carrier\n"
                                       "instrument GPIB0::3::SERVANT\n");
    setenv("ZOR_SIM_TOPOLOGY", path.c_str(), 1);
    zorsim::resetWorld();
    ViStatus status;
    EXPECT_EQ(search("?*::INSTR", &status), (std::vector<std::string>{"VXI0::8::INSTR", "VXI0::12::INSTR"}));
    // The SERVANT resource is counted only here, since the search above asks for names ending in
    // INSTR.
    EXPECT_EQ(search("?*", &status).size(), 3u);
    EXPECT_TRUE(search("GPIB?*", &status).empty());
    // This expression is refused as invalid, although the topology does contain a name starting
    // with GPIB.
    EXPECT_EQ(status, VI_ERROR_INV_EXPR);

    ViSession rm = 0, vi = 0;
    ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
    ASSERT_EQ(viOpen(rm, "VXI0::8::INSTR", 0, 0, &vi), VI_SUCCESS);
    struct Case
    {
        ViAttr attr;
        uint16_t expected;
    };
    // All six attributes are 16 bits wide in VISA, so one uint16_t can receive each of them.
    // crate= comes back as VI_ATTR_MAINFRAME_LA.
    for (const Case &c : {Case{VI_ATTR_INTF_NUM, 1}, Case{VI_ATTR_MAINFRAME_LA, 2}, Case{VI_ATTR_SLOT, 3},
                          Case{VI_ATTR_VXI_LA, 8}, Case{VI_ATTR_MANF_ID, 0xFF6}, Case{VI_ATTR_MODEL_CODE, 0x10D}}) {
        uint16_t v = 0;
        EXPECT_EQ(viGetAttribute(vi, c.attr, &v), VI_SUCCESS);
        EXPECT_EQ(v, c.expected) << std::hex << c.attr;
    }
    // Mezzanines per position, and the revision in mez_cmd.
    ViSession carrier = 0, mezzanine = 0;
    ASSERT_EQ(karbase_init("VXI0::8::INSTR", 1, 1, &carrier), VI_SUCCESS);
    // What mezzanines=1-33 stands for, position by position.
    const uint16_t types[] = {'1', 0, '3', '3'};
    for (ViUInt16 p = 1; p <= 4; ++p) {
        ViUInt16 present = 0, type = 0;
        ASSERT_EQ(karbase_m_type_q(carrier, p, &present, &type), VI_SUCCESS);
        // Asking about an empty position is not an error: the call succeeds with present and type
        // both 0.
        EXPECT_EQ(present, types[p - 1] ? 1 : 0);
        EXPECT_EQ(type, types[p - 1]);
    }
    ASSERT_EQ(karbase_m_init(carrier, 3, &mezzanine), VI_SUCCESS);
    ViUInt16 cmd = 0;
    ASSERT_EQ(karbase_m_in16(mezzanine, 34, &cmd), VI_SUCCESS);
    // revision=9 from the file shows in the top four bits of the word at offset 34.
    EXPECT_EQ(cmd >> 12, 9);
    // Positions 3 and 4 are separate modules.
    EXPECT_NE(zorsim::module("VXI0::8::INSTR", 3), zorsim::module("VXI0::8::INSTR", 4));
}

// A text with only comments is valid and loads. The search then reports that nothing was found,
// not the setup error a bad topology gives.
TEST_F(TopologyTest, EmptyTopologyFindsNothing)
{
    ASSERT_TRUE(zorsim::loadTopology("# nothing here\n"));
    ViStatus status;
    EXPECT_TRUE(search("?*::INSTR", &status).empty());
    EXPECT_EQ(status, VI_ERROR_RSRC_NFOUND);
}

TEST_F(TopologyTest, BadTopologyIsReportedWithItsLine)
{
    struct Case
    {
        const char *text;
        const char *expected;
    };
    // Line numbers count from 1. Resource names are compared without regard to case, so the vxi0
    // entry is a duplicate. A revision has to fit in four bits, which makes 16 the first bad
    // value, and a fault with status 0 is refused.
    const Case cases[] = {
        {"instrument VXI0::5::INSTR slot=5\nfrobnicate\n", "line 2: unknown directive"},
        {"instrument VXI0::5::INSTR slot=70000\n", "line 1: bad value '70000' for slot"},
        {"instrument VXI0::5::INSTR colour=red\n", "line 1: unknown key 'colour'"},
        {"instrument\n", "line 1: instrument needs a resource name"},
        {"instrument VXI0::5::INSTR mezzanines=3\n", "line 1: mezzanines needs four"},
        {"instrument VXI0::5::INSTR\ninstrument vxi0::5::instr\n", "line 2: instrument 'vxi0::5::instr' listed twice"},
        {"instrument VXI0::5::INSTR slot=5 slot=6\n", "line 1: key 'slot' given twice"},
        {"instrument VXI0::5::INSTR revision=16\n", "line 1: bad value '16' for revision"},
        {"fault function=viOpen status=0\n", "line 1: bad status"},
        {"fault offset=33 status=-1\n", "line 1: offset must be an even byte offset"},
        {"fault status=-1\n", "line 1: fault needs function=NAME or offset=N"},
        {"instrument VXI0::5::INSTR slot\n", "line 1: expected key=value"},
    };
    for (const Case &c : cases) {
        std::string error;
        EXPECT_FALSE(zorsim::loadTopology(c.text, &error)) << c.text;
        // rfind with position 0 can match only at the start, so this is a prefix test and the
        // message may go on after the expected part.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << "got: " << error;
        EXPECT_EQ(zorsim::topologyError(), error);
        // The platform refuses to work rather than running on half a topology.
        ViSession rm = 0, carrier = 0;
        EXPECT_EQ(viOpenDefaultRM(&rm), VI_ERROR_INV_SETUP);
        EXPECT_EQ(karbase_init(kResource, 1, 1, &carrier), VI_ERROR_INV_SETUP);
        // Nothing of a bad text is kept, not even the valid first line of the frobnicate case.
        EXPECT_TRUE(zorsim::instruments().empty());
    }
}

TEST_F(TopologyTest, MissingOrBadFileFromEnvironmentIsReported)
{
    setenv("ZOR_SIM_TOPOLOGY", (::testing::TempDir() + "no_such_topology.txt").c_str(), 1);
    zorsim::resetWorld();
    // A failed load during the reset is not lost: the message stays available, and opening the
    // resource manager fails until a good topology is loaded.
    EXPECT_NE(zorsim::topologyError().find("cannot read topology file"), std::string::npos);
    ViSession rm = 0;
    EXPECT_EQ(viOpenDefaultRM(&rm), VI_ERROR_INV_SETUP);

    const std::string path = writeFile("topology_bad.txt", "instrument VXI0::5::INSTR slot=x\n");
    setenv("ZOR_SIM_TOPOLOGY", path.c_str(), 1);
    zorsim::resetWorld();
    EXPECT_NE(zorsim::topologyError().find("line 1: bad value 'x' for slot"), std::string::npos);
    // An error from a file names the path as well as the line, so the line message need not come
    // first and is searched for anywhere.
    EXPECT_NE(zorsim::topologyError().find(path), std::string::npos);

    // A good load clears the earlier error and takes effect without another reset.
    ASSERT_TRUE(zorsim::loadTopologyFile(writeFile("topology_ok.txt", zorsim::defaultTopology())));
    EXPECT_EQ(zorsim::topologyError(), "");
    EXPECT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
}

// A fault with call=2 hits the second call alone, so the first and third succeed. A fault with
// access=write leaves reads of the same offset working, and the neighbouring offset 36 is not
// touched.
TEST_F(TopologyTest, FaultsFromTheTopology)
{
    ASSERT_TRUE(zorsim::loadTopology(zorsim::defaultTopology()
                                     + "fault function=karbase_m_type_q call=2 status=0xBFFF0000\n"
                                       "fault offset=34 access=write status=-5\n"));
    ViSession carrier = 0, mezzanine = 0;
    ASSERT_EQ(karbase_init(kResource, 1, 1, &carrier), VI_SUCCESS);
    ViUInt16 present, type;
    EXPECT_EQ(karbase_m_type_q(carrier, 1, &present, &type), VI_SUCCESS);
    // 0xBFFF0000 from the fault line is the value of VI_ERROR_SYSTEM_ERROR.
    EXPECT_EQ(karbase_m_type_q(carrier, 2, &present, &type), VI_ERROR_SYSTEM_ERROR);
    EXPECT_EQ(karbase_m_type_q(carrier, 3, &present, &type), VI_SUCCESS);
    ASSERT_EQ(karbase_m_init(carrier, 1, &mezzanine), VI_SUCCESS);
    ViUInt16 v;
    EXPECT_EQ(karbase_m_in16(mezzanine, 34, &v), VI_SUCCESS);
    EXPECT_EQ(karbase_m_out16(mezzanine, 34, 0), ViStatus(-5));
    EXPECT_EQ(karbase_m_out16(mezzanine, 36, 0), VI_SUCCESS);
}

} // namespace

// The journal streamed to the file named by ZOR_SIM_JOURNAL (set by CTest for
// this program), as a test that runs a program as a separate process reads it.
#include "sim_fixture.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> readLines(const char *path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

using JournalFileTest = SimModuleTest;

TEST_F(JournalFileTest, EveryEntryIsAppendedAsItHappens)
{
    const char *path = std::getenv("ZOR_SIM_JOURNAL");
    ASSERT_NE(path, nullptr);
    const size_t before = readLines(path).size();
    EXPECT_GE(before, 5u); // the fixture's own calls
    ASSERT_EQ(karbase_m_out16(session, 10, 0xBEEF), VI_SUCCESS);
    ViUInt16 v;
    EXPECT_EQ(karbase_m_in16(session, 11, &v), KARBASE_ERROR_OFFSET);
    const auto lines = readLines(path);
    ASSERT_EQ(lines.size(), before + 2);
    EXPECT_NE(lines[before].find("write16"), std::string::npos);
    EXPECT_NE(lines[before].find("offset=10 value=0xBEEF -> 0x00000000"), std::string::npos) << lines[before];
    EXPECT_NE(lines[before + 1].find("read16"), std::string::npos);
    EXPECT_NE(lines[before + 1].find("-> 0xBFFC0004"), std::string::npos) << lines[before + 1];
    // The in-memory journal matches the file's lines.
    const auto entries = zorsim::journal();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(zorsim::formatJournalEntry(entries.back()), lines.back());
}

} // namespace

// The checks of a response's status word and data words, without a window:
// coding words, transmission-control words and the two together.
#include "rtwordchecker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

// One coding word with the answers of both checks. A word can fail both, but no row passes both,
// since bit 16 has to be set for a status word and clear for a data word.
struct CodDataCase
{
    const char *name;
    std::uint32_t coDa;
    bool status;
    bool data;
};

// GoogleTest finds this overload through the type's namespace, so it has to stay beside the
// struct; failures then show the row's name instead of raw bytes.
void PrintTo(const CodDataCase &c, std::ostream *os)
{
    *os << c.name;
}

class CodData : public ::testing::TestWithParam<CodDataCase>
{};

TEST_P(CodData, KindBitAndNothingAbove)
{
    EXPECT_EQ(RtWordChecker::statusCodDataOk(GetParam().coDa), GetParam().status);
    EXPECT_EQ(RtWordChecker::dataCodDataOk(GetParam().coDa), GetParam().data);
}

// 0x12C00 is bit 16 plus 0x2C00, so only the status check takes it. 0x32C00 adds bit 17 and fails
// both, as does 0x80000000, whose bit 16 is clear but whose top bit is set. The names become part
// of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Words, CodData,
                         ::testing::Values(CodDataCase{"StatusOfTerminal5", 0x12C00, true, false},
                                           CodDataCase{"DataWord", 0x02C00, false, true},
                                           CodDataCase{"Zero", 0x0, false, true},
                                           CodDataCase{"AllSixteenBitsStatus", 0x1FFFF, true, false},
                                           CodDataCase{"Bit17", 0x32C00, false, false},
                                           CodDataCase{"TopBitData", 0x80000000, false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Shared by the status and data suites below. The word editor's tests have a different struct of
// this name, and the unnamed namespaces keep the two apart.
struct WgPwCase
{
    const char *name;
    std::uint32_t wgPw;
    bool ok;
};

void PrintTo(const WgPwCase &c, std::ostream *os)
{
    *os << c.name;
}

// Minimum gap 8 ticks, response timeout 14 us: gaps 8 to 56 pass.
class StatusWgPw : public ::testing::TestWithParam<WgPwCase>
{};

TEST_P(StatusWgPw, GapWithinBounds)
{
    // The gap is counted in quarter microseconds, so the upper bound is 4 * 14 = 56, or 0x38. The
    // lower bound is the first argument as it stands.
    const RtWordChecker checker(8, 14);
    EXPECT_EQ(checker.statusWgPwOk(GetParam().wgPw), GetParam().ok);
}

// The gap sits in bits 16-31: 0x00380001 holds 56 and passes, 0x00390001 holds 57 and fails. Below
// it the low half must be 0x0001, so each of the last five rows keeps the good gap of 8 and spoils
// only that half.
INSTANTIATE_TEST_SUITE_P(
    Words, StatusWgPw,
    ::testing::Values(WgPwCase{"MinimumGap", 0x00080001, true}, WgPwCase{"BelowMinimum", 0x00070001, false},
                      WgPwCase{"FourTimesTimeout", 0x00380001, true}, WgPwCase{"BeyondTimeout", 0x00390001, false},
                      WgPwCase{"NoWordPause", 0x00080000, false}, WgPwCase{"AlternationBit", 0x00080003, false},
                      WgPwCase{"CountedFromStart", 0x00080021, false}, WgPwCase{"GapLimit", 0x00080041, false},
                      WgPwCase{"GapLimitTopBit", 0x00088001, false}),
    [](const auto &info) { return std::string(info.param.name); });

class DataWgPw : public ::testing::TestWithParam<WgPwCase>
{};

// The data check is static because it depends on neither the minimum gap nor the timeout.
TEST_P(DataWgPw, StraightAfterThePrevious)
{
    EXPECT_EQ(RtWordChecker::dataWgPwOk(GetParam().wgPw), GetParam().ok);
}

// 0x21 is bit 0, the word pause, with bit 5, the count from the segment's start. Rows 0x20 and
// 0x01 each drop one of them; 0x23, 0x31, 0x61 and 0x10021 each add one bit that must be clear.
INSTANTIATE_TEST_SUITE_P(Words, DataWgPw,
                         ::testing::Values(WgPwCase{"Default", 0x21, true}, WgPwCase{"NoWordPause", 0x20, false},
                                           WgPwCase{"NotFromStart", 0x01, false},
                                           WgPwCase{"AlternationBit", 0x23, false}, WgPwCase{"CountBit4", 0x31, false},
                                           WgPwCase{"GapLimit", 0x61, false}, WgPwCase{"Gap", 0x10021, false},
                                           WgPwCase{"StatusWordControl", 0x00080001, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RtWordChecker, WholeWords)
{
    const RtWordChecker checker(8, 14);
    // A whole word passes only when both halves do, so each failing call here spoils one half: a
    // wrong bit 16, a gap of 4 below the minimum of 8, or a missing bit 5.
    EXPECT_TRUE(checker.statusWordOk(0x12C00, 0x00080001));
    EXPECT_FALSE(checker.statusWordOk(0x02C00, 0x00080001));
    EXPECT_FALSE(checker.statusWordOk(0x12C00, 0x00040001));
    EXPECT_TRUE(RtWordChecker::dataWordOk(0xBEEF, 0x21));
    EXPECT_FALSE(RtWordChecker::dataWordOk(0x1BEEF, 0x21));
    EXPECT_FALSE(RtWordChecker::dataWordOk(0xBEEF, 0x01));
    // A minimum of 0 and a timeout of 0 leave only the gap 0.
    const RtWordChecker tight(0, 0);
    // Both bounds are inclusive: gap 0 meets 0 and 4 * 0, while gap 1 is already too long.
    EXPECT_TRUE(tight.statusWgPwOk(0x00000001));
    EXPECT_FALSE(tight.statusWgPwOk(0x00010001));
}

TEST(RtWordChecker, FieldsOfTheControlWord)
{
    EXPECT_EQ(RtWordChecker::gapOf(0x00380001), 0x38u);
    EXPECT_EQ(RtWordChecker::gapOf(0xFFFF0000), 0xFFFFu);
    // The limit field is bits 6-15, so 0xFFC0 >> 6 gives 0x3FF. The next word sets every bit
    // except those and must read 0, which shows that the neighbours are masked off.
    EXPECT_EQ(RtWordChecker::gapLimOf(0x0000FFC0), 0x3FFu);
    EXPECT_EQ(RtWordChecker::gapLimOf(0xFFFF003F), 0u);
}

} // namespace

// The window's checks print the fields of a word that fails, and nothing for
// one that passes.
struct ReportCase
{
    const char *name;
    int check; // 0 status cod_data, 1 data cod_data, 2 status wg_pw, 3 data wg_pw
    std::uint32_t word;
    bool ok;
    // The exact text expected on standard output, line breaks and field order included.
    const char *printed;
};

void PrintTo(const ReportCase &c, std::ostream *os)
{
    *os << c.name;
}

class Report : public ::testing::TestWithParam<ReportCase>
{};

TEST_P(Report, FailingWordsPrintTheirFields)
{
    const ReportCase &c = GetParam();
    const RtWordChecker checker(8, 14);
    ::testing::internal::CaptureStdout();
    // Between starting the capture and fetching its text nothing may leave the function, so no
    // ASSERT belongs here: a capture left open would break the next one.
    bool ok = false;
    switch (c.check) {
    case 0:
        ok = RtWordChecker::reportStatusCodData(c.word);
        break;
    case 1:
        ok = RtWordChecker::reportDataCodData(c.word);
        break;
    case 2:
        ok = checker.reportStatusWgPw(c.word);
        break;
    default:
        // The second argument appears in the printed text as 4 * 40 = 160. This branch also takes
        // any check number other than 0 to 2.
        ok = checker.reportDataWgPw(c.word, 40);
        break;
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_EQ(ok, c.ok);
}

// 0x31234 has bits 16 and 17 set, printed as c_d and et. 0x40000 holds gap 4 and no pause, and its
// minimum of 8 is printed as 8 / 4 = 2.00. The row names contain spaces, which test names may not,
// so the tests are named by index.
INSTANTIATE_TEST_SUITE_P(
    Table, Report,
    ::testing::Values(
        ReportCase{"status cod_data passes", 0, 0x1ABCD, true, ""},
        ReportCase{"data cod_data with c_d", 1, 0x31234, false,
                   "cod_data.b.c_d = 1\ncod_data.b.et = 1\ncod_data.b.bn = 0\ncod_data.b.el = 0\n"},
        ReportCase{"status wg_pw passes", 2, 0x100001, true, ""},
        ReportCase{"status wg_pw without its pause", 2, 0x40000, false,
                   "wg_pw.b.word_pause = 0\nwg_pw.b.ch_b_a = 0\nwg_pw.b.cou_aact = 0\nwg_pw.b.cou_alt_same_ = 0\n"
                   "wg_pw.b.cou_esync = 0\nwg_pw.b.cou_start_end_ = 0\nwg_pw.b.gap_lim = 0\nwg_pw.b.gap = 4(4)\n"
                   "min_silence / 4 = 2.00, resp_tout = 14\n"},
        ReportCase{"data wg_pw passes", 3, 0x21, true, ""},
        ReportCase{"data wg_pw not counted from the start", 3, 0x1, false,
                   "wg_pw.b.word_pause = 1\nwg_pw.b.ch_b_a = 0\nwg_pw.b.cou_aact = 0\nwg_pw.b.cou_alt_same_ = 0\n"
                   "wg_pw.b.cou_esync = 0\nwg_pw.b.cou_start_end_ = 0\nwg_pw.b.gap_lim = 0\nwg_pw.b.gap = 0\n"
                   "4 * m_min_pqnr = 160, resp_tout = 14\n"}),
    [](const ::testing::TestParamInfo<ReportCase> &info) { return std::to_string(info.index); });

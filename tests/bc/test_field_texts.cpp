// The number, field and name texts that the bus controller's message text and
// the monitor's trace text share.
#include "fieldtexts.h"

#include <gtest/gtest.h>

#include <QString>

#include <limits>

namespace {

std::string utf8(const QString &s)
{
    return s.toStdString();
}

} // namespace

TEST(FieldTexts, MicrosecondsFromTicks)
{
    const struct
    {
        qint64 ticks;
        const char *text;
    } cases[] = {
        {0, "0.00"},
        {4, "1.00"},
        {17, "4.25"},
        {3, "0.75"},
        {5, "1.25"},
        {8, "2.00"},
        {4294967295LL, "1073741823.75"},
        {4294967304LL, "1073741826.00"},
        // A negative count (a pause from corrupt stamps) keeps the form of
        // its magnitude.
        {-3, "-0.75"},
        {-5, "-1.25"},
        {-4, "-1.00"},
        {std::numeric_limits<qint64>::min(), "-2305843009213693952.00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(utf8(microsecondsText(c.ticks)), c.text) << c.ticks;
}

TEST(FieldTexts, NumbersZeroPadded)
{
    EXPECT_EQ(utf8(hex16Text(0x0ABC)), "0ABC");
    EXPECT_EQ(utf8(hex16Text(0)), "0000");
    EXPECT_EQ(utf8(hex16Text(0xFFFF)), "FFFF");
    EXPECT_EQ(utf8(hex32Text(0x1234ABCD)), "1234ABCD");
    EXPECT_EQ(utf8(hex32Text(0x21)), "00000021");
    EXPECT_EQ(utf8(dec2Text(7)), "07");
    EXPECT_EQ(utf8(dec2Text(123)), "123");
    EXPECT_EQ(utf8(dec3Text(5)), "005");
    EXPECT_EQ(utf8(dec4Text(12)), "0012");
    EXPECT_EQ(utf8(dec4Text(0)), "0000");
    EXPECT_EQ(utf8(dec4Text(65535)), "65535");
    EXPECT_EQ(utf8(zeroPaddedText(1234567, 4)), "1234567");
    EXPECT_EQ(utf8(zeroPaddedText(3, 4)), "0003");
    EXPECT_EQ(utf8(zeroPaddedText(18446744073709551615ULL, 4)), "18446744073709551615");
}

TEST(FieldTexts, CommandWordFields)
{
    EXPECT_EQ(utf8(commandWordFieldsText(0x0822)), "(01-0-01-02)");
    EXPECT_EQ(utf8(commandWordFieldsText(0x0800)), "(01-0-00-00)");
    EXPECT_EQ(utf8(commandWordFieldsText(0xFFFF)), "(31-1-31-31)");
    EXPECT_EQ(utf8(commandWordFieldsText(0x2C42)), "(05-1-02-02)");
}

TEST(FieldTexts, FormatNames)
{
    const char *names[] = {"НФ",
                           "КШОУ",
                           "ОУКШ",
                           "ОУОУ",
                           "КУ",
                           "КУ",
                           "КУ",
                           "КШОУ (ГРУППОВАЯ)",
                           "ОУОУ (ГРУППОВАЯ)",
                           "КУ (ГРУППОВАЯ)",
                           "КУ (ГРУППОВАЯ)"};
    for (int f = 0; f <= 10; ++f)
        EXPECT_EQ(utf8(formatNameText(gost::MessageFormat(f))), names[f]) << f;
    // A number that is no format (a damaged configuration) reads as no format.
    EXPECT_EQ(utf8(formatNameText(gost::MessageFormat(11))), "НФ");
    EXPECT_EQ(utf8(formatNameText(gost::MessageFormat(-1))), "НФ");
}

TEST(FieldTexts, ModeCodeNamesFollowTheDirection)
{
    // Code 2 "Передать ОC" (the table spells it with a Latin C) is a transmit
    // command; code 17 a receive one.
    EXPECT_EQ(utf8(modeCodeNameText(0x0C02)), "\"Передать ОC\"");
    EXPECT_EQ(utf8(modeCodeNameText(0x0802)), "\"Резерв\"");
    EXPECT_EQ(utf8(modeCodeNameText(0x0811)), "\"Синхронизация (с СД)\"");
    EXPECT_EQ(utf8(modeCodeNameText(0x0C11)), "\"Резерв\"");
    EXPECT_EQ(utf8(modeCodeNameText(0x0C09)), "\"Резерв\"");
    EXPECT_EQ(utf8(busLetterText(false)), "А");
    EXPECT_EQ(utf8(busLetterText(true)), "Б");
    EXPECT_EQ(utf8(overlapText()), "* НАЛОЖЕНИЕ");
}

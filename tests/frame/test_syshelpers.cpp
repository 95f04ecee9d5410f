#include "syshelpers.h"

#include <gtest/gtest.h>

namespace {

// "Отказ" in Windows-1251, written out byte by byte.
const char kRefusal1251[] = "\xCE\xF2\xEA\xE0\xE7";

TEST(Cp1251, DecodesTheDriverTexts)
{
    EXPECT_EQ(fromCp1251(kRefusal1251), QString::fromUtf8("Отказ"));
    EXPECT_EQ(fromCp1251(""), QString());
    EXPECT_EQ(fromCp1251(nullptr), QString());
}

TEST(Cp1251, EncodesBackToTheSameBytes)
{
    EXPECT_EQ(toCp1251(QString::fromUtf8("Отказ")), std::string(kRefusal1251));
    EXPECT_EQ(toCp1251(QStringLiteral("VXI#0#5")), "VXI#0#5");
}

TEST(Cp1251, EncodingEndsAtTheFirstNul)
{
    QString text = QString::fromUtf8("Отказ");
    text.append(QChar(0));
    text.append(QStringLiteral("tail"));
    EXPECT_EQ(toCp1251(text), std::string(kRefusal1251));
}

} // namespace

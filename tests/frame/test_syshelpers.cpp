/*
 * Checks the helpers that convert text between QString and 8-bit strings, build and create paths,
 * and look up system folders and environment variables. The code page cases compare with fixed
 * bytes and with Qt's own codec, and the conversions share one rule: a text ends at its first NUL.
 * The cases do not depend on one another's order. They do depend on the machine, though: HOME must
 * be set, the locale must use UTF-8, and the folder checks look at the real home directory.
 */
#include "syshelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// "Отказ" in Windows-1251, written out byte by byte.
const char kRefusal1251[] = "\xCE\xF2\xEA\xE0\xE7";

// A null pointer is accepted and gives an empty text, like the empty string does. QString()
// compares equal to an empty string, so the check does not tell null from empty.
TEST(Cp1251, DecodesTheDriverTexts)
{
    EXPECT_EQ(fromCp1251(kRefusal1251), QStringLiteral("Отказ"));
    EXPECT_EQ(fromCp1251(""), QString());
    EXPECT_EQ(fromCp1251(nullptr), QString());
}

TEST(Cp1251, EncodesBackToTheSameBytes)
{
    EXPECT_EQ(toCp1251(QStringLiteral("Отказ")), std::string(kRefusal1251));
    EXPECT_EQ(toCp1251(QStringLiteral("VXI#0#5")), "VXI#0#5");
}

// The text has 5 + 1 + 4 = 10 units, but only the five bytes before the NUL come out.
TEST(Cp1251, EncodingEndsAtTheFirstNul)
{
    QString text = QStringLiteral("Отказ");
    text.append(QChar(0));
    text.append(QStringLiteral("tail"));
    EXPECT_EQ(toCp1251(text), std::string(kRefusal1251));
}

// Every UTF-16 unit alone and inside a text comes out as Qt's own codec
// makes it: the code page's letters, its substitutes for what it lacks and
// its handling of lone surrogates.
TEST(Cp1251, EncodesEveryUnitAsTheCodecDoes)
{
    QTextCodec *codec = QTextCodec::codecForName("windows-1251");
    ASSERT_NE(codec, nullptr);
    // Starts at 1 because a NUL would end the text. The counter is wider than 16 bits on purpose:
    // a ushort could never reach 0x10000 and the loop would not end.
    for (uint u = 1; u < 0x10000; ++u) {
        const QString text = QStringLiteral("a") + QChar(ushort(u)) + QStringLiteral("z");
        const QByteArray bytes = codec->fromUnicode(text);
        // The codec's bytes are cut at their first NUL, so that both sides of the comparison
        // follow the same end rule.
        ASSERT_EQ(toCp1251(text), std::string(bytes.constData(), qstrnlen(bytes.constData(), uint(bytes.size()))))
            << std::hex << u;
    }
    // A pair of surrogates outside the code page, and letters on both sides.
    const QString outside = QStringLiteral("Отказ \U0001F600 \u20AC");
    const QByteArray bytes = codec->fromUnicode(outside);
    EXPECT_EQ(toCp1251(outside), std::string(bytes.constData(), std::size_t(bytes.size())));
    EXPECT_EQ(toCp1251(QString::fromUtf8("\xE2\x82\xAC\xE2\x84\x96")), "\x88\xB9"); // the euro and numero signs
}

// The output string is extended and never cleared, and an empty text adds nothing to it.
TEST(Cp1251, AppendsBehindWhatIsThere)
{
    std::string out = "head ";
    appendCp1251(QStringLiteral("Отказ"), out);
    EXPECT_EQ(out, "head " + std::string(kRefusal1251));
    appendCp1251(QString(), out);
    appendCp1251(QStringLiteral("\r\n"), out);
    EXPECT_EQ(out, "head " + std::string(kRefusal1251) + "\r\n");
}

} // namespace

namespace {

// An empty path gets a separator too and so becomes the root. The separator is a forward slash,
// whatever the helper's name says.
TEST(SysHelpers, AppendBackslashAddsTheSeparatorOnce)
{
    const struct
    {
        const char *path, *expected;
    } cases[] = {
        {"/data/", "/data/"}, {"/data", "/data/"}, {"", "/"}, {"/", "/"}, {"relative", "relative/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(appendBackslash(c.path), c.expected) << c.path;
}

// The tests run with a UTF-8 locale, so the local 8-bit code page is UTF-8.
TEST(SysHelpers, Local8BitConversionsEndAtTheFirstNul)
{
    const std::string refusal = "\xD0\x9E\xD1\x82\xD0\xBA\xD0\xB0\xD0\xB7"; // "Отказ" in UTF-8
    EXPECT_EQ(fromLocal8BitString(refusal), QStringLiteral("Отказ"));
    // The explicit length 5 is needed: built from the bare literal, the string would stop at the
    // leading NUL and nothing would be appended.
    EXPECT_EQ(fromLocal8BitString(refusal + std::string("\0tail", 5)), QStringLiteral("Отказ"));
    EXPECT_EQ(fromLocal8BitString(std::string()), QString());
    QString text = QStringLiteral("Отказ");
    text.append(QChar(0));
    text.append(QStringLiteral("tail"));
    EXPECT_EQ(toLocal8BitString(text), refusal);
    EXPECT_EQ(fromCString(refusal.c_str()), QStringLiteral("Отказ"));
    EXPECT_EQ(fromCString(nullptr), QString());
}

// makePath() returns the path it was given when the directory exists afterwards, and an empty
// string when it does not. A directory that is already there counts as success; a plain file at
// the path, or in place of a parent, counts as failure, as does an empty path.
TEST(SysHelpers, MakePathCreatesEveryMissingParent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    EXPECT_EQ(makePath(root + "/a/b/c"), root + "/a/b/c");
    EXPECT_TRUE(QFileInfo(dir.path() + QStringLiteral("/a/b/c")).isDir());
    EXPECT_EQ(makePath(root + "/a/b/c"), root + "/a/b/c"); // already there
    QFile file(dir.path() + QStringLiteral("/plain"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(makePath(root + "/plain"), "");
    EXPECT_EQ(makePath(root + "/plain/below"), "");
    EXPECT_EQ(makePath(""), "");
}

TEST(SysHelpers, FoldersOfThisSystem)
{
    const std::string home = qgetenv("HOME").toStdString();
    ASSERT_FALSE(home.empty());
    EXPECT_EQ(currentDriveRoot(), "/");
    EXPECT_EQ(windowsDir(), "");
    EXPECT_EQ(tempDir(), QDir::tempPath().toStdString());
    EXPECT_EQ(specialFolderPath(kCsidlPersonal), home + "/Documents");
    // Checked after the lookup, which must leave the folder in place and not merely name it.
    EXPECT_TRUE(QFileInfo(QString::fromStdString(home + "/Documents")).isDir());
    EXPECT_EQ(specialFolderPath(7), ""); // no counterpart here
    const std::string appData = specialFolderPath(kCsidlAppData);
    // Searching backwards from position 0 can match at the very start only, so this is a "starts
    // with" test.
    EXPECT_EQ(appData.rfind(home + "/", 0), 0u) << appData;
    EXPECT_EQ(appDataDir(), appData);
    EXPECT_EQ(programDataDir(), home + "/Documents/TARNEL");
    EXPECT_TRUE(QFileInfo(QString::fromStdString(home + "/Documents/TARNEL")).isDir());
}

// An empty value is reported like a missing one, so callers need a single null check. The variable
// is removed at the end, which leaves the environment clean for other tests.
TEST(SysHelpers, EnvValueIsNullWhenUnsetOrEmpty)
{
    ASSERT_EQ(setenv("ZOR_TEST_ENV_VALUE", "x y", 1), 0);
    ASSERT_NE(envValue("ZOR_TEST_ENV_VALUE"), nullptr);
    EXPECT_STREQ(envValue("ZOR_TEST_ENV_VALUE"), "x y");
    ASSERT_EQ(setenv("ZOR_TEST_ENV_VALUE", "", 1), 0);
    EXPECT_EQ(envValue("ZOR_TEST_ENV_VALUE"), nullptr);
    ASSERT_EQ(unsetenv("ZOR_TEST_ENV_VALUE"), 0);
    EXPECT_EQ(envValue("ZOR_TEST_ENV_VALUE"), nullptr);
}

} // namespace

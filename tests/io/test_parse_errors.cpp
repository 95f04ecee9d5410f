// Documents the archive refuses: every refusal names the file, the line and
// (where the parser knows it) the column at which the parser stopped, and says
// why in Russian.
#include "domarchive.h"
#include "iotesthelpers.h"
#include "qfileerror.h"
#include "tagscan.h"
#include "xmldepth.h"
#include "xmlerrortext.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace iotest;
using namespace qvo::io;

namespace {

QByteArray attributes(int count)
{
    QByteArray xml = "<T";
    for (int i = 0; i < count; ++i)
        xml += " a" + QByteArray::number(i) + "=\"1\"";
    return xml + "><a>7</a></T>";
}

QByteArray value_of(int length, char quote)
{
    return "<T>\n<a id=" + QByteArray(1, quote) + QByteArray(length, 'v') + QByteArray(1, quote) + ">7</a></T>";
}

// count empty elements, all on one line.
QByteArray elements(int count)
{
    QByteArray xml;
    xml.reserve(count * 4 + 1);
    for (int i = 0; i < count; ++i)
        xml += "<x/>";
    return xml + "\n";
}

struct Broken
{
    const char *name;
    QByteArray xml;
    std::string expected; // after "Файл <path>, "
};

} // namespace

TEST(IoParseErrors, EachBrokenFileSaysWhereAndWhyInRussian)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("broken.zorcfg"));
    const Broken cases[] = {
        {"truncated", "<T>\n<a>7</a>\n<b>", "строка 3, столбец 3: документ оборван раньше своего конца"},
        {"an unclosed tag", "<T>\n  <a>7</T>", "строка 2, столбец 10: закрывающий тег не совпадает с открывающим"},
        {"stray text after the root", "<T><a>7</a></T>\nstray",
         "строка 2, столбец 1: лишний текст после конца документа"},
        {"a NUL inside", QByteArray("<T><a>7\0</a></T>", 16), "строка 1, столбец 8: неожиданный непечатный символ"},
        {"an undeclared entity", "<T><a>&nbsp;</a></T>", "строка 1, столбец 12: сущность «nbsp» не объявлена"},
        {"a bad character reference", "<T><a>&#0;</a></T>", "строка 1, столбец 10: недопустимая ссылка на символ"},
        {"an attribute twice", "<T a='1' a='2'><a>7</a></T>", "строка 1, столбец 15: атрибут «a» повторяется"},
        {"an empty file", "", "строка 1: документ оборван раньше своего конца"},
        {"65 attributes on one element", attributes(65), "строка 1: у элемента больше 64 атрибутов"},
        {"a value of 4097 characters", value_of(4097, '"'), "строка 2: значение атрибута длиннее 4096 символов"},
        {"a value of 4097 characters in single quotes", value_of(4097, '\''),
         "строка 2: значение атрибута длиннее 4096 символов"},
        {"a document type of 64 KiB and one byte",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE T [<!--" + QByteArray(64 * 1024 - 20, 'c') + "-->]>\n<T><a>7</a></T>",
         "строка 2: объявление типа документа длиннее 64 КиБ"},
        {"a root and 2000000 empty elements", "<T>\n" + elements(2000000) + "</T>",
         "строка 2: в файле больше 2000000 элементов"},
    };
    for (const Broken &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_error(c.xml, path), "Файл " + path.toStdString() + ", " + c.expected);
    }
}

TEST(IoParseErrors, TagsAtTheLimitsAreRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("edge.zorcfg"));
    // Markup-looking characters inside comments, CDATA and quoted values are
    // not counted as attributes.
    const QByteArray equalsElsewhere = "<!-- = = = -->\n<T><!--" + QByteArray(200, '=') + "--><a>7</a><![CDATA["
                                       + QByteArray(200, '=') + "]]><b x=\"" + QByteArray(200, '=') + "\"/></T>";
    for (const QByteArray &xml : {attributes(64), value_of(4096, '"'), equalsElsewhere}) {
        EXPECT_EQ(read_error(xml, path), "(no exception)") << xml.left(80).constData();
    }
}

TEST(IoParseErrors, ADocumentOfExactlyTheMostElementsIsWithinTheLimits)
{
    // Only the scan: building the DOM of two million elements takes seconds.
    EXPECT_EQ(oversized_structure("<T>\n" + elements(1999999) + "</T>").line, 0);
    const TagRefusal one_more = oversized_structure("<T>\n" + elements(2000000) + "</T>");
    EXPECT_EQ(one_more.line, 2);
    EXPECT_EQ(one_more.reason.toStdString(), "в файле больше 2000000 элементов");
}

TEST(IoParseErrors, TheTagScanReadsUtf16AsSuch)
{
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const QByteArray text = "<T>\n" + attributes(65);
        QByteArray wide = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        for (const char c : text)
            wide += bigEndian ? QByteArray(1, '\0') + c : QByteArray(1, c) + '\0';
        const TagRefusal refusal = oversized_tag(wide);
        EXPECT_EQ(refusal.line, 2);
        EXPECT_EQ(refusal.reason.toStdString(), "у элемента больше 64 атрибутов");
    }
}

TEST(IoParseErrors, AnUnknownParserTextIsKept)
{
    EXPECT_EQ(parser_message_in_russian(QStringLiteral("Something new.")).toStdString(), "Something new.");
    EXPECT_EQ(parser_message_in_russian(QStringLiteral("Expected '>', but got '%2'.")).toStdString(),
              "ожидалось '>', а встретилось «%2»");
    EXPECT_EQ(parser_message_in_russian(QStringLiteral("Attribute 'a\x01' redefined.")).toStdString(),
              "атрибут «aU+0001» повторяется");
}

TEST(IoParseErrors, WithoutAFileTheLineComesFirst)
{
    EXPECT_EQ(located_message(QString(), 3, 7, QStringLiteral("причина")).toStdString(),
              "Строка 3, столбец 7: причина");
}

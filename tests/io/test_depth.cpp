// Documents nested deeper than the archive reads: the depth scan, and reading
// through the archive with and without exceptions.
#include "domarchive.h"
#include "iotesthelpers.h"
#include "qfileerror.h"
#include "testmodel.h"
#include "xmldepth.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace iotest;
using namespace qvo::io;

namespace {

// levels elements <x>, each start tag on a line of its own (the outermost on
// line 1), then the end tags on one line.
QByteArray nested(int levels)
{
    QByteArray xml;
    for (int i = 0; i < levels; ++i)
        xml += i == 0 ? "<x>" : "\n<x>";
    for (int i = 0; i < levels; ++i)
        xml += "</x>";
    return xml;
}

// A T document whose a holds 7, with an unknown element nested to reach
// levels in all (T itself is level 1).
QByteArray t_nested(int levels)
{
    return "<T><a>7</a>" + nested(levels - 1) + "</T>";
}

} // namespace

TEST(IoDepth, TheLimitIsWellAboveWhatTheModelWrites)
{
    EXPECT_EQ(kMaxElementDepth, 64);
}

TEST(IoDepth, ScanFindsTheFirstStartTagPastTheLimit)
{
    EXPECT_EQ(line_deeper_than(nested(64), 64), 0);
    EXPECT_EQ(line_deeper_than(nested(65), 64), 65);
    EXPECT_EQ(line_deeper_than(nested(100000), 64), 65);
    EXPECT_EQ(line_deeper_than(nested(3), 2), 3);
    // Siblings and elements closed before do not add up.
    QByteArray wide = "<r>";
    for (int i = 0; i < 1000; ++i)
        wide += nested(63);
    wide += "</r>";
    EXPECT_EQ(line_deeper_than(wide, 64), 0);
    EXPECT_EQ(line_deeper_than("", 64), 0);
    EXPECT_EQ(line_deeper_than("not xml at all", 64), 0);
}

TEST(IoDepth, ScanCountsElementsThatEntitiesExpandTo)
{
    QByteArray open, close;
    for (int i = 0; i < 40; ++i) {
        open += "<y>";
        close += "</y>";
    }
    const QByteArray xml = "<!DOCTYPE r [<!ENTITY e \"" + open + close + "\">]>\n<r>\n<z>&e;</z></r>";
    EXPECT_EQ(line_deeper_than(xml, 64), 0);
    EXPECT_EQ(line_deeper_than(xml, 41), 3); // r, z and 40 levels of y
}

TEST(IoDepth, DocumentAtTheLimitIsReadAsUsual)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deep.zorcfg"));
    write_bytes(path, t_nested(64));
    DOMArchive archive;
    ASSERT_EQ(archive.read_file(path.toStdString()), 0);
    T t;
    archive.deserialize(&t);
    EXPECT_EQ(t.a, 7u);
}

TEST(IoDepth, DocumentPastTheLimitIsASyntaxErrorNamingFileLineAndLimit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deep.zorcfg"));

    write_bytes(path, t_nested(65));
    DOMArchive quiet;
    EXPECT_EQ(quiet.read_file(path.toStdString()), 100);

    EXPECT_EQ(read_error(t_nested(65), path),
              "Файл " + path.toStdString() + ", строка 64: элементы вложены глубже 64 уровней");
    EXPECT_EQ(read_error(t_nested(100000), path),
              "Файл " + path.toStdString() + ", строка 64: элементы вложены глубже 64 уровней");
    EXPECT_EQ(read_error(nested(100000), path),
              "Файл " + path.toStdString() + ", строка 65: элементы вложены глубже 64 уровней");
}

TEST(IoDepth, DeviceWithoutFileNameGivesTheLine)
{
    QByteArray xml = nested(70);
    QBuffer buffer(&xml);
    DOMArchive archive;
    archive.set_throw(true);
    try {
        archive.read(&buffer);
        FAIL() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Строка 65: элементы вложены глубже 64 уровней");
    }
}

// Qt's default DOM front end reads on past bytes that the stream reader
// refuses; the archive's parse stops there with the scan, so nesting behind
// them can never reach a parser.
TEST(IoDepth, NestingBehindWhatTheScanRefusesIsNeverParsed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hostile.zorcfg"));
    QByteArray open, close;
    for (int i = 0; i < 500; ++i) {
        open += "<x>";
        close += "</x>";
    }
    const QByteArray unbalancedEntities = "<!DOCTYPE T [<!ENTITY a \"" + open + "\"><!ENTITY b \"" + close + "\">]><T>"
                                          + QByteArray("&a;").repeated(200) + QByteArray("&b;").repeated(200) + "</T>";
    const QByteArray badEncodingFirst = "<T><s>\xC0\xC1</s>" + nested(100000) + "</T>";
    const QByteArray undeclaredEntityFirst = "<T><s>&nothing;</s>" + nested(100000) + "</T>";

    for (const QByteArray &xml : {unbalancedEntities, badEncodingFirst, undeclaredEntityFirst}) {
        write_bytes(path, xml);
        DOMArchive quiet;
        EXPECT_EQ(quiet.read_file(path.toStdString()), 100);
        const std::string error = read_error(xml, path);
        EXPECT_NE(error, "(no exception)");
        EXPECT_EQ(error.find("QFileError"), std::string::npos) << error;
    }
}

// What the reading's stream reader is given of a document (the tag scan's
// ReadingDocument) leaves out long runs of comment and instruction content
// and of blank text between tags, and nothing else, in every encoding the
// scan reads: the reader meets the same elements, attributes and texts in
// it, refuses the same documents at the same line, and holds none of what
// was left out in memory.
#include "conffile.h"
#include "domarchive.h"
#include "iotesthelpers.h"
#include "proc_figures.h"
#include "tagscan.h"
#include "testmodel.h"
#include "xmlerrortext.h"
#include "xmlreader.h"
#include "xmltree.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace iotest;
using namespace qvo::io;

namespace {

// What the reader is given of document, the document fed to the scan in
// pieces of piece bytes: the document as it stands where the scan lost a
// run the reader is to take, as the reading reads it then.
QByteArray given(const QByteArray &document, qint64 piece)
{
    TagScan scan(TagScan::Gives::ReadingDocument);
    QByteArray kept;
    for (qint64 at = 0; at < document.size(); at += piece) {
        EXPECT_EQ(scan.feed(document.constData() + at, std::min(piece, document.size() - at), &kept).line, 0);
        EXPECT_LE(scan.held_from(), at + piece);
    }
    EXPECT_EQ(scan.finish(&kept).line, 0);
    return scan.lost() ? document : kept;
}

// What the reading takes of a document (dump_reading_view), or that the
// reader refused it.
QString read(const QByteArray &document)
{
    QXmlStreamReader reader(document);
    set_up_xml_reader(&reader);
    QDomDocument dom;
    QString message;
    if (!dom.setContent(&reader, false, &message))
        return QStringLiteral("refused");
    QString out;
    dump_reading_view(dom.documentElement(), 0, &out);
    return out;
}

// text, written in UTF-8 here, in the encoding named, with a byte-order mark
// for UTF-16.
QByteArray encoded(const QByteArray &text, const char *encoding)
{
    const QString unicode = QString::fromUtf8(text);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QByteArray bytes = QTextCodec::codecForName(encoding)->fromUnicode(unicode.constData(), unicode.size(),
                                                                             &state);
    if (qstrcmp(encoding, "UTF-16LE") == 0)
        return "\xFF\xFE" + bytes;
    if (qstrcmp(encoding, "UTF-16BE") == 0)
        return "\xFE\xFF" + bytes;
    return bytes;
}

// The encodings the scan reads, each with what goes before the document in
// it (a declaration where it must name its encoding).
struct Encoding
{
    const char *name;
    QByteArray declaration;
};
const Encoding kEncodings[] = {
    {"UTF-8", ""},
    {"UTF-16LE", ""},
    {"UTF-16BE", ""},
    {"windows-1251", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"},
};

} // namespace

TEST(IoReaderDocument, TheReaderMeetsTheSameDocumentInWhatItIsGiven)
{
    const QByteArray comment = "<!--" + QByteArray(100000, 'c') + "-->";
    const QByteArray blanks(100000, ' ');
    struct Case
    {
        const char *what;
        QByteArray document;
        // The blanks stand in a value, whose text they are.
        bool blanksInAValue = false;
        // A long run the reader refuses, given whole.
        bool givenWhole = false;
    };
    const Case cases[] = {
        {"comments and instructions everywhere", "<!--a--><?pi x?>\n<T><!--b--><a>1<!--c-->2</a>\n<?pi y?>\n<b x='1'>"
                                                     + comment + "</b>" + comment + "</T>" + comment + "\n"},
        {"blank text around comments, between tags", "<T>" + blanks + comment + blanks + "<a>1</a>" + blanks + "</T>"},
        // Long blanks left out before a comment that prove to be a text's
        // (in b): the document is read as it stands.
        {"blank text around comments, in a text",
         "<T><a>x" + blanks + comment + blanks + "</a><b>" + blanks + comment + "y</b></T>", true, true},
        {"blank text around comments, after a text's start",
         "<T><a>x" + blanks + comment + blanks + "</a><b>y" + blanks + comment + blanks + "</b></T>", true},
        {"a text after long blanks", "<T><a>" + blanks + "x</a><b>" + blanks + "&lt;</b></T>", true},
        {"line ends split by a comment", "<T><a>x\r<!--c-->\n</a><b>\r<!--c-->\ny</b></T>"},
        {"line ends split by a long comment", "<T><a>x\r" + comment + "\n</a><b>\r" + comment + "\ny</b></T>"},
        {"CDATA among comments", "<T><a><!--c--> <![CDATA[ ]]> <!--c--></a><b>" + comment + "<![CDATA[<z>]]></b></T>"},
        {"references among blanks", "<T><a> &#32; <!--c--> </a><b> &lt; </b></T>"},
        {"references among long blanks",
         "<T><a>" + blanks + "&#32;" + comment + blanks + "</a><b>&lt;" + blanks + "</b></T>", true},
        {"a declaration and a document type",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE T [ <!-- it's ] > --> <!ENTITY e 'ee'> <?pi ]?> ]>\n"
             + comment + "<T><a>&e;</a></T>"},
        {"an attribute with markup characters", "<T x='a>b' y=\"<!--\"><a>1</a></T>"},
        {"an instruction whose target ends at its close", "<T><?pi?><a>1</a></T>"},
        {"a non-breaking space alone", "<T><a>\xC2\xA0<!--c-->\xC2\xA0</a></T>"},
        {"Cyrillic in comments and text", "<T><!-- комментарий --><a>текст<!-- ещё -->ы</a></T>"},
        // Refused, and refused when shortened too.
        {"two dashes in a comment", "<T><!-- a -- b --><a>1</a></T>"},
        {"two dashes in a long comment", "<T>" + comment + "<!--" + blanks + "-- b --><a>1</a></T>", false, true},
        {"a dash before a comment's end", "<T><!-- a ---><a>1</a></T>"},
        {"a dash before a long comment's end", "<T><!--" + blanks + "---><a>1</a></T>", false, true},
        {"a control character in a comment", "<T><!-- \x01 --><a>1</a></T>"},
        {"a control character in a long comment", "<T><!--" + blanks + "\x01 --><a>1</a></T>", false, true},
        {"a bad byte in a comment", "<T><!-- \xFF --><a>1</a></T>"},
        {"a bad byte in a long comment", "<T><!--" + blanks + "\xFF --><a>1</a></T>", false, true},
        {"an overlong sequence in an instruction", "<T><?pi \xC0\xAF?><a>1</a></T>"},
        {"an overlong sequence in a long instruction", "<T><?pi " + blanks + "\xC0\xAF?><a>1</a></T>", false, true},
        {"a noncharacter in a comment", "<T><!-- \xEF\xBF\xBE --><a>1</a></T>"},
        {"a noncharacter in a long comment", "<T><!--" + blanks + "\xEF\xBF\xBE --><a>1</a></T>", false, true},
        {"a comment before the declaration", "<!--c--><?xml version=\"1.0\"?><T/>"},
        {"a long comment before the declaration", comment + "<?xml version=\"1.0\"?><T/>"},
        {"blanks before the declaration", "  <?xml version=\"1.0\"?><T/>"},
        {"long blanks before the declaration", blanks + "<?xml version=\"1.0\"?><T/>", false, true},
        {"a second declaration", "<T><?xml version=\"1.0\"?></T>"},
        {"a long second declaration", "<T><?xml version=\"1.0\"" + blanks + "?></T>", false, true},
        {"an instruction without a target", "<T><? x?></T>"},
        {"a long instruction without a target", "<T><? x" + blanks + "?></T>", false, true},
        {"an instruction's target run on", "<T><?pi?x?></T>"},
        {"a long instruction's target run on", "<T><?pi?x" + blanks + "?></T>", false, true},
        {"an unclosed comment", "<T><!-- x"},
        {"an unclosed long comment", "<T>" + comment + "<!-- x" + blanks, false, true},
        {"an unclosed instruction", "<T><?pi x"},
        {"an unclosed long instruction", "<T><?pi x" + blanks, false, true},
        {"text after the root", "<T/>" + comment + "x"},
        {"text before the root", "x" + comment + "<T/>"},
        {"two roots", "<T/>" + comment + "<U/>"},
        {"nothing but a comment", comment},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const qint64 piece : {qint64(7), qint64(1000), qint64(c.document.size() + 1)}) {
            const QByteArray shortened = given(c.document, piece);
            EXPECT_EQ(read(shortened).toStdString(), read(c.document).toStdString()) << piece;
            // The comments' and blanks' hundred kilobytes stay out, but for
            // blanks in a value and what the reader refuses.
            if (!c.givenWhole) {
                EXPECT_LT(shortened.size(), c.blanksInAValue ? 4 * 100000 + 4096 : 4096) << piece;
            }
        }
    }
}

// Every encoding the scan reads is shortened alike, the document given in
// its own encoding (its declaration too); one whose encoding the start does
// not tell is given as it stands.
TEST(IoReaderDocument, EveryEncodingTheScanReadsIsShortened)
{
    const QByteArray body = "<T><!--" + QByteArray("комментарий\n").repeated(10000) + "--><a>7</a>\n"
                            + QByteArray(" \n").repeated(50000) + "<?note " + QByteArray("указание ").repeated(10000)
                            + "?><s>значение</s></T>\n";
    for (const Encoding &e : kEncodings) {
        SCOPED_TRACE(e.name);
        const QByteArray document = encoded(e.declaration + body, e.name);
        const QByteArray shortened = given(document, 65536);
        EXPECT_EQ(read(shortened).toStdString(), read(document).toStdString());
        EXPECT_NE(read(document), QStringLiteral("refused"));
        EXPECT_LT(shortened.size(), 4096);
    }
    const QByteArray unclosed = "<?xml version='1.0' " + QByteArray(2000, ' ') + "?>" + body;
    EXPECT_EQ(given(unclosed, 65536), unclosed);
}

// A document the reader refuses behind long runs left out is refused with
// the text it has when read as it stands: the same line and reason, and the
// same column where nothing was left out before it on its line.
TEST(IoReaderDocument, ARefusalBehindLongRunsKeepsItsLineAndReason)
{
    const QByteArray lines = QByteArray("комментарий\n").repeated(2000);
    const QByteArray blankLines = QByteArray(" \n\t\n").repeated(10000);
    const std::pair<const char *, QByteArray> prologs[] = {
        {"a comment", "<!--" + lines + "-->\n"},
        {"an instruction", "<?note " + lines + "?>\n"},
        {"blank lines", blankLines},
        {"all three, twice", ("<!--" + lines + "-->" + blankLines + "<?note " + lines + "?>\n").repeated(2)},
    };
    const std::pair<const char *, QByteArray> bodies[] = {
        {"cut short", "<T>\n<a>7</a>\n<b>"},
        {"an end tag that does not match", "<T>\n  <a>7</T>"},
        {"cut short inside", "<T>\n<!--" + lines + "-->\n" + blankLines + "<a>7</a>\n<b>"},
        {"text after the root", "<T/>\n<!--" + lines + "-->\nx"},
        {"a long comment with a control character", "<T>\n<!--" + lines + "\x01-->\n</T>"},
        {"a long comment with two dashes", "<T>\n<!--" + lines + "--x-->\n</T>"},
        {"an undeclared entity", "<T>\n<!--" + lines + "-->\n<a>&nbsp;</a></T>"},
        {"nested too deep", "<T>\n" + QByteArray("<d>\n").repeated(70) + QByteArray("</d>").repeated(70) + "</T>"},
    };
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/refused.zorcfg");
    for (const Encoding &e : kEncodings) {
        for (const auto &[prolog, before] : prologs) {
            for (const auto &[refused, body] : bodies) {
                SCOPED_TRACE(std::string(e.name) + ", behind " + prolog + ": " + refused);
                const QByteArray document = encoded(e.declaration + before + body, e.name);
                XmlTree whole;
                XmlTree::Failure failure;
                bool given = false;
                ASSERT_FALSE(whole.parse_pieces(
                    [&] {
                        const bool first = !given;
                        given = true;
                        return first ? document : QByteArray();
                    },
                    document.size(), &failure, 0));
                const QString reason = failure.limit ? failure.reason : parser_message_in_russian(failure.reason);
                EXPECT_EQ(read_error(document, path),
                          located_message(path, failure.line, failure.column, reason).toStdString());
            }
        }
    }
}

// A long comment or instruction that proves, once it is being left out, to
// hold what the reader refuses (a byte of no character, a character XML does
// not allow, two dashes in a comment) is refused as the file as it stands
// is, wherever that stands in it: near its start, in its middle, at its end,
// or cut by the end of a piece the file is read in.  The file is read once.
TEST(IoReaderDocument, ARefusalInsideALongRunIsTheReadersOwn)
{
    constexpr qint64 kPiece = 64 * 1024;
    const QByteArray line = "комментарий к настройке\n";
    const QByteArray run = line.repeated(4 * 1024 * 1024 / line.size());
    struct Bad
    {
        const char *what;
        // In the encoding; where a piece's end cuts it, after its first unit.
        QByteArray utf8, utf16le, cp1251;
    };
    const Bad bads[] = {
        {"a byte of no character", "\xE2\x82x", QByteArray("\x00\xD8x\x00", 4), "\x98"},
        {"a character XML does not allow", "\x01", QByteArray("\x01\x00", 2), "\x01"},
        {"two dashes", "--x", QByteArray("-\x00-\x00x\x00", 6), "--x"},
    };
    struct Where
    {
        const char *what;
        // Bytes of the run before the bad units; -1: the run's end.  cut:
        // the first unit of the bad ones ends a piece.
        qint64 at;
        bool cut;
    };
    const Where places[] = {
        {"near its start", 100, false},
        {"in its middle", run.size() / 2, false},
        {"at its end", -1, false},
        {"cut by a piece's end", 0, true},
    };
    const std::pair<const char *, bool> runs[] = {{"a comment", true}, {"an instruction", false}};
    const char *encodings[] = {"UTF-8", "UTF-16LE", "windows-1251"};
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/refused.zorcfg");
    const bool counted = zor::test::bytesRead() >= 0;
    for (const char *e : encodings) {
        const bool wide = qstrcmp(e, "UTF-16LE") == 0;
        const QByteArray declaration = qstrcmp(e, "windows-1251") == 0
                                           ? "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                                           : "";
        // text in the encoding, without a byte-order mark.
        auto in = [&](const QByteArray &text) { return encoded(text, e).mid(wide ? 2 : 0); };
        const QByteArray body = in(run);
        for (const auto &[kind, comment] : runs) {
            for (const Bad &bad : bads) {
                if (!comment && bad.utf8.startsWith('-'))
                    continue;
                const QByteArray units = wide ? bad.utf16le : qstrcmp(e, "UTF-8") == 0 ? bad.utf8 : bad.cp1251;
                for (const Where &where : places) {
                    SCOPED_TRACE(std::string(e) + ", " + kind + " with " + bad.what + " " + where.what);
                    const QByteArray head = encoded(declaration + "<T>\n<a>7</a>\n" + (comment ? "<!--" : "<?note "),
                                                    e);
                    qint64 at = where.at < 0 ? body.size() : where.at - where.at % (wide ? 2 : 1);
                    if (where.cut)
                        at = 20 * kPiece - head.size() - (wide ? 2 : 1);
                    const QByteArray document = head + body.left(at) + units + body.mid(at)
                                                + in(comment ? "-->\n<b>1</b>\n</T>\n" : "?>\n<b>1</b>\n</T>\n");
                    // The file as it stands, given the reader in the pieces
                    // it is read in: the reader refuses a byte of no
                    // character where it decodes it, a piece at a time.
                    XmlTree whole;
                    XmlTree::Failure failure;
                    qint64 given = 0;
                    const bool taken = whole.parse_pieces(
                        [&] {
                            const QByteArray piece = document.mid(int(given), int(kPiece));
                            given += piece.size();
                            return piece;
                        },
                        document.size(), &failure, 0);
                    const qint64 readBefore = zor::test::bytesRead();
                    const std::string message = read_error(document, path);
                    const qint64 read = zor::test::bytesRead() - readBefore;
                    if (taken) {
                        // A lone surrogate the reader takes: no refusal.
                        EXPECT_EQ(message, "(no exception)");
                    } else {
                        // The column differs where a run was left out
                        // before the refusal on its line.
                        const QString reason = failure.limit ? failure.reason
                                                             : parser_message_in_russian(failure.reason);
                        const std::string expected = located_message(path, failure.line, 1, reason).toStdString();
                        const auto place = [](const std::string &m) {
                            return m.substr(0, std::min(m.find(", столбец"), m.find(": ")));
                        };
                        const auto why = [](const std::string &m) { return m.substr(m.find(": ")); };
                        EXPECT_EQ(place(message), place(expected)) << message;
                        EXPECT_EQ(why(message), why(expected)) << message;
                    }
                    if (counted) {
                        EXPECT_LT(read, document.size() + 1024 * 1024);
                    }
                }
            }
        }
    }
}

// A configuration in UTF-16 or windows-1251 behind long comments,
// instructions and blank space (Cyrillic in all of them) reads the same
// values as in UTF-8, and the reader is given none of what the tree drops.
TEST(IoReaderDocument, EveryEncodingReadsTheSameValuesBehindLongRuns)
{
    const QByteArray note = QByteArray("примечание к настройке\n").repeated(200000);
    const QByteArray configuration = "<T><a>7</a><s>значение</s><v><sequence><U><n>3</n></U></sequence></v></T>\n";
    const QByteArray befores[] = {
        "<!--" + note + "-->\n",
        "<?note " + note + "?>\n",
        QByteArray(" \n").repeated(2000000),
        "<!--" + note + "-->" + QByteArray("\n").repeated(100000) + "<?note " + note + "?>",
    };
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/encoded.zorcfg");
    // The string as the configuration alone, in UTF-8, gives it.
    write_bytes(path, configuration);
    T alone;
    ConfFile(&alone).load(path.toStdString());
    for (const Encoding &e : kEncodings) {
        for (const QByteArray &before : befores) {
            SCOPED_TRACE(std::string(e.name) + ", " + before.left(8).toStdString());
            const QByteArray document = encoded(e.declaration + before + configuration, e.name);
            EXPECT_LT(given(document, 65536).size(), 4096);
            write_bytes(path, document);
            T t;
            ConfFile f(&t);
            ASSERT_NO_THROW(f.load(path.toStdString()));
            EXPECT_EQ(t.a, 7u);
            EXPECT_EQ(t.s, alone.s);
            ASSERT_EQ(t.v.size(), 1u);
            EXPECT_EQ(t.v[0].n, 3u);
        }
    }
}

// A person's long note (an element of no field) before the sections of a
// document under the class's root tag hides none of them: the decision,
// whose reader holds a text whole, reads past 2 MiB of it without deciding
// and leaves the document to the check after the reading.
TEST(IoReaderDocument, ALongNoteBeforeTheSectionsHidesNone)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/noted.zorcfg");
    const QByteArray body = "<v><sequence><U><n>3</n></U></sequence></v><a>9</a></T>\n";
    ASSERT_TRUE(write_long(path, "<T><note>", "note ", 8 * 1024 * 1024, "</note>" + body));
    T t;
    ConfFile f(&t);
    ASSERT_NO_THROW(f.load(path.toStdString()));
    EXPECT_EQ(t.a, 9u);
    ASSERT_EQ(t.v.size(), 1u);
    EXPECT_EQ(t.v[0].n, 3u);
}

// A configuration behind or among tens of megabytes of what the reading
// drops loads with every value, its memory growing by the file's own bytes
// and a little more, not by several times the comment.
TEST(IoReaderDocument, WhatTheReadingDropsCostsNoMemory)
{
    constexpr int kLong = 64 * 1024 * 1024;
    constexpr qint64 kMemoryOverFileKb = 32 * 1024;
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/annotated.zorcfg");
    struct Case
    {
        const char *what;
        QByteArray before, filler, after;
    };
    const QByteArray body = "<v><sequence><U><n>3</n></U></sequence></v><a>9</a></T>\n";
    const Case cases[] = {
        {"a comment before the root", "<!--", "c", "-->\n<T>" + body},
        {"a processing instruction before the root", "<?note ", "p", "?>\n<T>" + body},
        {"blank space before the root", "", " ", "<T>" + body},
        {"blank lines inside the root", "<T>", "\n", body},
        {"a comment inside the root", "<T><!--", "c", "-->" + body},
    };
    std::string unmeasured;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(write_long(path, c.before, c.filler, kLong, c.after));
        const zor::test::PeakGrowth growth;
        {
            T t;
            ConfFile f(&t);
            EXPECT_NO_THROW(f.load(path.toStdString()));
            EXPECT_EQ(t.a, 9u);
            ASSERT_EQ(t.v.size(), 1u);
            EXPECT_EQ(t.v[0].n, 3u);
        }
        const qint64 grown = growth.kb();
        if (grown < 0) {
            unmeasured = growth.why();
        } else {
            // The tree reserves two bytes for names and text for each of
            // the file's, which only the allocator's count takes in whole.
            const qint64 reservedKb = growth.countsUntouched() ? 2 * kLong / 1024 : 0;
            EXPECT_LT(grown, kLong / 1024 + reservedKb + kMemoryOverFileKb);
        }
    }
    // Every value is checked; the memory bound only where the kernel
    // measures it.
    if (!unmeasured.empty())
        GTEST_SKIP() << unmeasured;
}

// A refusal costs no more than the file's bytes and a little more, however
// long what stands before it; one the scan finds ends the reading where it
// stands, so that a document type far longer than its limit costs what was
// read up to the limit.  The file is read once.
TEST(IoReaderDocument, ARefusalCostsAtMostTheFilesBytes)
{
    constexpr int kLong = 64 * 1024 * 1024;
    constexpr qint64 kMemoryOverFileKb = 64 * 1024;
    constexpr qint64 kEarlyKb = 8 * 1024;
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/refused.zorcfg");
    struct Case
    {
        const char *what;
        QByteArray before, filler, after;
        std::string reason;
        // Refused by the scan before the filler's end: read up to there.
        bool early;
        // The most times the file is read.
        int reads;
    };
    const QByteArray entities = "<!DOCTYPE T [<!ENTITY e 'x'>]>\n";
    const Case cases[] = {
        {"cut short behind a comment", "<!--", "c", "-->\n<T><a>7</a>\n<b>", "документ оборван", false, 1},
        {"cut short behind blank space", "", " ", "<T><a>7</a>\n<b>", "документ оборван", false, 1},
        {"cut short behind an instruction", "<?note ", "p", "?>\n<T><a>7</a>\n<b>", "документ оборван", false, 1},
        {"a tag of 65 attributes behind a comment", "<!--", "c",
         "-->\n<T><x" + QByteArray(" a='1'").repeated(65) + "/></T>", "у элемента больше 64 атрибутов", false, 1},
        {"references past the bound behind a comment", entities + "<!--", "c",
         "-->\n<T>" + QByteArray("&e;").repeated(1001) + "</T>", "в файле больше 1000 ссылок на сущности", false, 1},
        {"a document type of 64 MiB", "<!DOCTYPE T [<!--", "c", "-->]>\n<T/>",
         "объявление типа документа длиннее 64 КиБ", true, 0},
        {"a long comment with a character XML does not allow at its end", "<T>\n<!--", "c\n", "\x01-->\n</T>",
         "недопустимый в XML символ", false, 1},
        {"a long comment with two dashes at its end", "<T>\n<!--", "c\n", "--x-->\n</T>", "ожидалось '>'", false, 1},
        {"a long comment with a byte of no character at its end", "<T>\n<!--", "c\n", "\xFF-->\n</T>",
         "текст в неверной кодировке", false, 1},
        {"a long instruction with a character XML does not allow at its end", "<T>\n<?note ", "p\n", "\x01?>\n</T>",
         "недопустимый в XML символ", false, 1},
    };
    // Every refusal is checked; the reads only where the kernel counts them.
    const bool readsCounted = zor::test::bytesRead() >= 0;
    std::string unmeasured = readsCounted ? "" : "the kernel counts no reads of this process (/proc/self/io)";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(write_long(path, c.before, c.filler, kLong, c.after));
        const zor::test::PeakGrowth growth;
        const qint64 readBefore = zor::test::bytesRead();
        std::string message;
        {
            T t;
            ConfFile f(&t);
            try {
                f.load(path.toStdString());
            } catch (const std::exception &e) {
                message = e.what();
            }
        }
        const qint64 read = zor::test::bytesRead() - readBefore;
        const qint64 grown = growth.kb();
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        if (readsCounted)
            EXPECT_LT(read, c.reads * qint64(kLong) + 1024 * 1024);
        if (grown < 0) {
            unmeasured = growth.why();
        } else if (c.early) {
            EXPECT_LT(grown, kEarlyKb);
        } else {
            const qint64 reservedKb = growth.countsUntouched() ? 2 * kLong / 1024 : 0;
            EXPECT_LT(grown, kLong / 1024 + reservedKb + kMemoryOverFileKb);
        }
    }
    if (!unmeasured.empty())
        GTEST_SKIP() << unmeasured;
}

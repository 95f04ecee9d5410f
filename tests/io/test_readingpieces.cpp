// What the reading's stream reader is given of a document leaves out the
// content of comments and processing instructions and blank text between
// tags, and nothing else: the reader meets the same elements, attributes and
// texts in it, refuses the same documents, and holds none of what was left
// out in memory.
#include "conffile.h"
#include "iotesthelpers.h"
#include "proc_figures.h"
#include "readingpieces.h"
#include "testmodel.h"
#include "xmlreader.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <string>

using namespace iotest;
using namespace qvo::io;

namespace {

// The pieces, joined.
QByteArray given(const QByteArray &document)
{
    ReadingPieces pieces(document);
    QByteArray all;
    for (QByteArray piece = pieces.next(); !piece.isEmpty(); piece = pieces.next())
        all += piece;
    return all;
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

} // namespace

TEST(IoReadingPieces, TheReaderMeetsTheSameDocumentInWhatItIsGiven)
{
    const QByteArray comment = "<!--" + QByteArray(100000, 'c') + "-->";
    const QByteArray blanks(100000, ' ');
    struct Case
    {
        const char *what;
        QByteArray document;
        // The blanks stand in a value, whose text they are.
        bool blanksInAValue = false;
    };
    const Case cases[] = {
        {"comments and instructions everywhere", "<!--a--><?pi x?>\n<T><!--b--><a>1<!--c-->2</a>\n<?pi y?>\n<b x='1'>"
                                                     + comment + "</b>" + comment + "</T>" + comment + "\n"},
        {"blank text around comments, between tags", "<T>" + blanks + comment + blanks + "<a>1</a>" + blanks + "</T>"},
        {"blank text around comments, in a text",
         "<T><a>x" + blanks + comment + blanks + "</a><b>" + blanks + comment + "y</b></T>", true},
        {"line ends split by a comment", "<T><a>x\r<!--c-->\n</a><b>\r<!--c-->\ny</b></T>"},
        {"CDATA among comments", "<T><a><!--c--> <![CDATA[ ]]> <!--c--></a><b>" + comment + "<![CDATA[<z>]]></b></T>"},
        {"references among blanks", "<T><a> &#32; <!--c--> </a><b> &lt; </b></T>"},
        {"a declaration and a document type",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE T [ <!-- it's ] > --> <!ENTITY e 'ee'> <?pi ]?> ]>\n"
             + comment + "<T><a>&e;</a></T>"},
        {"an attribute with markup characters", "<T x='a>b' y=\"<!--\"><a>1</a></T>"},
        {"an instruction whose target ends at its close", "<T><?pi?><a>1</a></T>"},
        {"a non-breaking space alone", "<T><a>\xC2\xA0<!--c-->\xC2\xA0</a></T>"},
        {"Cyrillic in comments and text", "<T><!-- комментарий --><a>текст<!-- ещё -->ы</a></T>"},
        // Refused, and refused when shortened too.
        {"two dashes in a comment", "<T><!-- a -- b --><a>1</a></T>"},
        {"a dash before a comment's end", "<T><!-- a ---><a>1</a></T>"},
        {"a control character in a comment", "<T><!-- \x01 --><a>1</a></T>"},
        {"a bad byte in a comment", "<T><!-- \xFF --><a>1</a></T>"},
        {"an overlong sequence in an instruction", "<T><?pi \xC0\xAF?><a>1</a></T>"},
        {"a noncharacter in a comment", "<T><!-- \xEF\xBF\xBE --><a>1</a></T>"},
        {"a comment before the declaration", "<!--c--><?xml version=\"1.0\"?><T/>"},
        {"blanks before the declaration", "  <?xml version=\"1.0\"?><T/>"},
        {"a second declaration", "<T><?xml version=\"1.0\"?></T>"},
        {"an instruction without a target", "<T><? x?></T>"},
        {"an instruction's target run on", "<T><?pi?x?></T>"},
        {"an unclosed comment", "<T><!-- x"},
        {"an unclosed instruction", "<T><?pi x"},
        {"text after the root", "<T/>" + comment + "x"},
        {"text before the root", "x" + comment + "<T/>"},
        {"two roots", "<T/>" + comment + "<U/>"},
        {"nothing but a comment", comment},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray shortened = given(c.document);
        EXPECT_EQ(read(shortened).toStdString(), read(c.document).toStdString());
        // The comments' and blanks' hundred kilobytes stay out, but for
        // blanks in a value.
        EXPECT_LT(shortened.size(), c.blanksInAValue ? 4 * 100000 + 4096 : 4096);
    }
}

// Another encoding than UTF-8 is given as it stands.
TEST(IoReadingPieces, OnlyUtf8IsShortened)
{
    struct Case
    {
        const char *what;
        QByteArray document;
        bool shortened;
    };
    const Case cases[] = {
        {"no declaration", "<T><!--c--></T>", true},
        {"declared UTF-8", "<?xml version='1.0' encoding='utf-8'?><T><!--c--></T>", true},
        {"a byte-order mark", "\xEF\xBB\xBF<T><!--c--></T>", true},
        {"declared Latin-1", "<?xml version='1.0' encoding='ISO-8859-1'?><T><!--c--></T>", false},
        {"UTF-16", QByteArray("\xFF\xFE<\0T\0/\0>\0", 10), false},
        {"a declaration not closed", "<?xml version='1.0' " + QByteArray(2000, ' ') + "?><T/>", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ReadingPieces pieces(c.document);
        EXPECT_EQ(pieces.shortens(), c.shortened);
        if (!c.shortened) {
            EXPECT_EQ(given(c.document), c.document);
        }
    }
}

// A configuration behind or among tens of megabytes of what the reading
// drops loads with every value, its memory growing by the file's own bytes
// and a little more, not by several times the comment.
TEST(IoReadingPieces, WhatTheReadingDropsCostsNoMemory)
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

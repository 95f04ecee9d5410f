// The tag scan (tagscan.h): the same refusals and the same document given
// to a reader whatever the pieces it is fed, and no copy of what it is given.
#include "proc_figures.h"
#include "tagscan.h"
#include "xmlblank.h"

#include <QByteArray>
#include <QTextCodec>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvo::io;

namespace {

// What a scan gave: the document shortened (where asked), its refusal and
// the start tags it went over.
struct Scanned
{
    QByteArray kept;
    qint64 line = 0;
    std::string reason;
    qint64 start_tags = 0;
};

// The scan of document fed in the pieces that end at cuts (ascending, the
// document's end added), up to its refusal, as the decision feeds it.
Scanned scanned(const QByteArray &document, std::vector<qint64> cuts, TagScan::Gives gives)
{
    cuts.push_back(document.size());
    TagScan scan(gives);
    Scanned s;
    QByteArray *kept = gives == TagScan::Gives::ReadingDocument ? &s.kept : nullptr;
    TagRefusal refusal;
    qint64 at = 0;
    for (const qint64 cut : cuts) {
        refusal = scan.feed(document.constData() + at, cut - at, kept);
        at = cut;
        if (refusal.line != 0)
            break;
    }
    if (refusal.line == 0)
        refusal = scan.finish(kept);
    s.line = refusal.line;
    s.reason = refusal.reason.toStdString();
    s.start_tags = scan.start_tags();
    return s;
}

// Cuts every step bytes.
std::vector<qint64> every(qint64 step, qint64 size)
{
    std::vector<qint64> cuts;
    for (qint64 at = step; at < size; at += step)
        cuts.push_back(at);
    return cuts;
}

// text (ASCII) as UTF-16, after its byte-order mark.
QByteArray utf16(const QByteArray &text, bool little)
{
    QByteArray wide = little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const char c : text)
        wide += little ? QByteArray(1, c) + '\0' : QByteArray(1, '\0') + c;
    return wide;
}

// A comment that makes what follows it begin at byte at (at least 7).
QByteArray comment_to(int at)
{
    return "<!--" + QByteArray(at - 7, 'c') + "-->";
}

// The documents split: each kind of markup and text beginning at and around
// the 1024th byte, where the scan has learnt the document's encoding, and a
// few whole documents in other encodings.
std::vector<std::pair<std::string, QByteArray>> documents()
{
    const std::pair<const char *, QByteArray> inner[] = {
        {"blank text", "<T>" + QByteArray(100, ' ') + "\n\t\r\nx</T>"},
        {"text", "<T>" + QByteArray("word ").repeated(40) + "</T>"},
        {"a comment", "<T><!--" + QByteArray("- c\n").repeated(30) + "--></T>"},
        {"a processing instruction", "<T><?pi " + QByteArray("? p\n").repeated(30) + "?></T>"},
        {"CDATA", "<T><![CDATA[" + QByteArray(" ]] ]>\n").repeated(10) + QByteArray(50, ' ') + "]]]></T>"},
        {"references", "<T>" + QByteArray(40, ' ') + "&amp;&#32;&#x20;&lt;" + QByteArray(40, ' ') + "&e;x</T>"},
        {"a long reference", "<T>" + QByteArray(40, ' ') + "&" + QByteArray(100, 'r') + ";</T>"},
        {"attributes", "<T a='1' b=\"2\"\n c = '>'><x y='\"'/></T>"},
        {"65 attributes", "\n<T" + QByteArray(" a='1'").repeated(65) + "/>"},
        {"a value of 4097", "\n<T a='" + QByteArray(4097, 'v') + "'/>"},
        {"a document type", "<!DOCTYPE T [<!ENTITY e 'x'>]>\n<T>&e;</T>"},
        {"text outside ASCII", "<T>" + QByteArray("\xD1\x82\xD0\xB5\xC2\xA0").repeated(30) + "</T>"},
        {"a tag cut short", "<T><a"},
        {"a lone '<'", "<T><"},
    };
    std::vector<std::pair<std::string, QByteArray>> out;
    for (const auto &[name, body] : inner)
        for (const int at : {1000, 1020, 1021, 1022, 1023, 1024, 1025, 1026})
            out.emplace_back(std::string(name) + " at " + std::to_string(at), comment_to(at) + body);
    const QByteArray plain = "<T>\n<a x='1'>7</a>" + QByteArray(1500, ' ') + "<!--c-->&amp;<b/>\n</T>";
    out.emplace_back("UTF-16, little-endian", utf16(plain, true));
    out.emplace_back("UTF-16, big-endian", utf16(plain, false));
    out.emplace_back("UTF-16, 65 attributes", utf16(plain + "<T" + QByteArray(" a='1'").repeated(65) + "/>", true));
    out.emplace_back("windows-1251", "<?xml version='1.0' encoding='windows-1251'?>\n<T>"
                                         + QByteArray("\xC0\xA0 ").repeated(600) + "x</T>");
    out.emplace_back("shorter than the encoding's start", "<T>  <a/> </T>");
    out.emplace_back("nothing", QByteArray());
    return out;
}

} // namespace

// Every split of a document gives what the whole document in one piece
// gives: the same refusal at the same line, the same count of start tags,
// the same shortened document (where nothing is refused).  Pieces of one byte, of several sizes, and
// two pieces cut at and around the 1024th byte, before which the scan holds
// the document back.
TEST(IoTagScan, EverySplitGivesWhatTheWholeGives)
{
    for (const auto &[name, document] : documents()) {
        SCOPED_TRACE(name);
        const qint64 n = document.size();
        std::vector<std::pair<std::string, std::vector<qint64>>> splits = {
            {"bytes", every(1, n)},   {"7", every(7, n)},       {"64", every(64, n)},     {"1000", every(1000, n)},
            {"1023", every(1023, n)}, {"1024", every(1024, n)}, {"1025", every(1025, n)}, {"an empty first piece", {0}},
        };
        for (const qint64 cut : {1000, 1022, 1023, 1024, 1025, 1026, 1100})
            if (cut < n)
                splits.push_back({"two pieces at " + std::to_string(cut), {cut}});
        if (n > 1100)
            splits.push_back({"1000, then 100, then the rest", {1000, 1100}});
        for (const TagScan::Gives gives : {TagScan::Gives::RefusalsOnly, TagScan::Gives::ReadingDocument}) {
            const Scanned whole = scanned(document, {}, gives);
            for (const auto &[split, cuts] : splits) {
                SCOPED_TRACE(split);
                const Scanned pieces = scanned(document, cuts, gives);
                EXPECT_EQ(pieces.line, whole.line);
                EXPECT_EQ(pieces.reason, whole.reason);
                EXPECT_EQ(pieces.start_tags, whole.start_tags);
                // What was given before a refusal is not read.
                if (whole.line == 0) {
                    EXPECT_EQ(pieces.kept, whole.kept);
                }
            }
        }
        // The whole reading's pass is the same scan over the whole file.
        qint64 start_tags = 0;
        const TagRefusal refusal = oversized_tag(document, &start_tags);
        const Scanned whole = scanned(document, {}, TagScan::Gives::RefusalsOnly);
        EXPECT_EQ(refusal.line, whole.line);
        EXPECT_EQ(start_tags, whole.start_tags);
    }
}

// The refusals the split documents above must give, so that their
// agreement is no agreement on nothing.
TEST(IoTagScan, TheSplitDocumentsAreRefusedWhereTheyShouldBe)
{
    for (const auto &[name, document] : documents()) {
        SCOPED_TRACE(name);
        const Scanned whole = scanned(document, {}, TagScan::Gives::RefusalsOnly);
        if (name.rfind("65 attributes at", 0) == 0) {
            EXPECT_EQ(whole.line, 2);
            EXPECT_EQ(whole.reason, "у элемента больше 64 атрибутов");
        } else if (name.rfind("a value of 4097 at", 0) == 0) {
            EXPECT_EQ(whole.line, 2);
            EXPECT_EQ(whole.reason, "значение атрибута длиннее 4096 символов");
        } else if (name == "UTF-16, 65 attributes") {
            EXPECT_EQ(whole.line, 3);
            EXPECT_EQ(whole.reason, "у элемента больше 64 атрибутов");
        } else {
            EXPECT_EQ(whole.line, 0) << whole.reason;
        }
    }
}

// The whole reading passes the whole file to the scan as one piece: the
// scan walks it where it lies, holding no copy of it.
TEST(IoTagScan, AWholeFileIsScannedWithoutACopy)
{
    constexpr int kBytes = 64 * 1024 * 1024;
    constexpr qint64 kMemoryGrowthKb = 16 * 1024;
    QByteArray document(kBytes, ' ');
    document.replace(0, 3, "<T>");
    document.replace(kBytes - 4, 4, "</T>");
    const zor::test::PeakGrowth growth;
    qint64 start_tags = 0;
    const TagRefusal refusal = oversized_tag(document, &start_tags);
    const qint64 grown = growth.kb();
    EXPECT_EQ(refusal.line, 0);
    EXPECT_EQ(start_tags, 1);
    if (grown < 0)
        GTEST_SKIP() << growth.why();
    EXPECT_LT(grown, kMemoryGrowthKb);
}

namespace {

// A document type of exactly bytes bytes (at least 40) over the line of the
// XML declaration, then a document of one element.
QByteArray with_document_type(int bytes)
{
    const QByteArray open = "<!DOCTYPE T [<!-- ";
    const QByteArray close = " -->]>";
    return "<?xml version='1.0'?>\n" + open + QByteArray(bytes - open.size() - close.size(), 'c') + close + "\n<T/>";
}

} // namespace

// A document type declaration longer than kMaxDocumentType is refused at its
// line, in both modes and whatever the pieces; one of that length is not.
TEST(IoTagScan, ADocumentTypeLongerThanTheBoundIsRefusedAtItsLine)
{
    EXPECT_EQ(kMaxDocumentType, 64 * 1024);
    struct Case
    {
        const char *what;
        QByteArray document;
        qint64 line;
    };
    const Case cases[] = {
        {"at the bound", with_document_type(64 * 1024), 0},
        {"one byte past it", with_document_type(64 * 1024 + 1), 2},
        {"200 KiB", with_document_type(200 * 1024), 2},
        {"UTF-16 at the bound", utf16(with_document_type(32 * 1024), true), 0},
        {"UTF-16 one character past it", utf16(with_document_type(32 * 1024 + 1), true), 2},
        {"declarations of 64 KiB in all", "<!DOCTYPE T>\n" + with_document_type(64 * 1024 - 12), 0},
        {"declarations of 64 KiB and one byte in all", "<!DOCTYPE T>\n" + with_document_type(64 * 1024 - 11), 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const TagScan::Gives gives : {TagScan::Gives::RefusalsOnly, TagScan::Gives::ReadingDocument}) {
            for (const qint64 piece : {qint64(1), qint64(1000), qint64(64 * 1024), qint64(c.document.size())}) {
                const Scanned s = scanned(c.document, every(piece, c.document.size()), gives);
                EXPECT_EQ(s.line, c.line) << piece;
                EXPECT_EQ(s.reason, c.line == 0 ? "" : "объявление типа документа длиннее 64 КиБ") << piece;
            }
        }
    }
}

// The declaration ends where the reader ends it: a '>', ']' or quote in
// its subset's literals, comments and processing instructions, or in its
// own quoted identifiers, does not end it or leave it open.  Read past, the
// document after it would be taken for the declaration and refused as a
// long one.
TEST(IoTagScan, ADocumentTypeEndsWhereTheReaderEndsIt)
{
    const QByteArray rest = "\n<T>" + QByteArray(100 * 1024, ' ') + "<a x=\"1\">7</a></T>";
    const QByteArray declarations[] = {
        "<!DOCTYPE T [<!-- don't ] > -->]>", "<!DOCTYPE T [<!ENTITY e '>]\"'><!ENTITY f \"'>\">]>",
        "<!DOCTYPE T [<?pi ' ] > \" ?>]>",   "<!DOCTYPE T SYSTEM \"a>b[c\" [ ]>",
        "<!DOCTYPE T PUBLIC 'x' 'y>' >",     "<!DOCTYPE T [<!ELEMENT T ANY><!ATTLIST T x CDATA '>'>]>",
        "<!DOCTYPE T [ <!----> ]>",
    };
    for (const QByteArray &declaration : declarations) {
        SCOPED_TRACE(declaration.toStdString());
        const QByteArray document = declaration + rest;
        for (const TagScan::Gives gives : {TagScan::Gives::RefusalsOnly, TagScan::Gives::ReadingDocument}) {
            const Scanned s = scanned(document, every(64 * 1024, document.size()), gives);
            EXPECT_EQ(s.line, 0) << s.reason;
            EXPECT_EQ(s.start_tags, 2);
        }
        // The blank text after it is left out, as blank text is, not passed
        // on whole as a declaration would be.
        EXPECT_LT(scanned(document, {}, TagScan::Gives::ReadingDocument).kept.size(), 1024);
    }
}

namespace {

// What a stream reader reads of a document: the text of all its
// Characters, whether each of them was white space by the reader's own
// measure, and whether it read the document through.
struct ReaderText
{
    bool read = false;
    QString text;
    bool white = true;
};

ReaderText reader_text(const QByteArray &document)
{
    QXmlStreamReader reader(document);
    ReaderText r;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::Characters) {
            r.text += reader.text();
            r.white = r.white && reader.isWhitespace() && !reader.isCDATA();
        }
    }
    r.read = !reader.hasError();
    return r;
}

// A document of one element around content, in an encoding: UTF-8 without
// a declaration, UTF-16 after its byte-order mark, any other declared.
QByteArray encoded(const QString &content, const char *encoding)
{
    const QString document = QStringLiteral("<T>") + content + QStringLiteral("</T>");
    const QByteArray name(encoding);
    if (name == "UTF-8")
        return document.toUtf8();
    if (name == "UTF-16LE" || name == "UTF-16BE") {
        const bool little = name == "UTF-16LE";
        QByteArray wide = little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (const QChar c : document) {
            const char low = char(c.unicode() & 0xFF);
            const char high = char(c.unicode() >> 8);
            wide += little ? QByteArray(1, low) + high : QByteArray(1, high) + low;
        }
        return wide;
    }
    QTextCodec *codec = QTextCodec::codecForName(name);
    return "<?xml version=\"1.0\" encoding=\"" + name + "\"?>\n" + codec->fromUnicode(document);
}

} // namespace

// The text the reader is given is the whole text, and so blank exactly when
// the whole text is: by the
// reading's measure (blank_text: Qt's spaces, the no-break space and the
// ideographic space among them) and by the stream reader's own (the four
// blanks of XML, no reference).  Runs of more than 32 blanks of each kind,
// then a character that is no blank or none, in UTF-8, UTF-16 of either
// order and encodings of one byte per character whose tables differ (the
// no-break space is 0xA0 in windows-1251 and 0x9A in KOI8-R), as text and as
// CDATA, fed whole and a byte at a time.
TEST(IoTagScan, TheTextGivenIsBlankExactlyWhenTheWholeTextIs)
{
    const QString nbsp(QChar(0x00A0));
    const QString ideographic(QChar(0x3000));
    const QString em(QChar(0x2003));
    struct Case
    {
        const char *what;
        QString content;
        bool blank; // by blank_text
    };
    const Case cases[] = {
        {"XML blanks, then a letter", QString(20, QLatin1Char(' ')) + QStringLiteral("\n\t\r\n").repeated(5) + "x",
         false},
        {"XML blanks alone", QString(40, QLatin1Char(' ')) + QStringLiteral("\n\t"), true},
        {"no-break spaces, then a letter", nbsp.repeated(40) + QStringLiteral("x"), false},
        {"no-break spaces alone", nbsp.repeated(40), true},
        {"ideographic spaces, then a letter", ideographic.repeated(40) + QStringLiteral("я"), false},
        {"ideographic spaces alone", ideographic.repeated(40), true},
        {"all kinds of blanks, then a letter",
         (QStringLiteral(" ") + nbsp + em + ideographic + "\t").repeated(10) + "x", false},
        {"all kinds of blanks alone", (QStringLiteral(" \n") + nbsp + em + ideographic).repeated(10), true},
        {"spaces, then a letter outside the first plane",
         QString(40, QLatin1Char(' ')) + QString::fromUcs4(U"\U0001F600"), false},
        {"spaces, then references to blanks", QString(40, QLatin1Char(' ')) + QStringLiteral("&#xA0;&#12288;&#32;"),
         true},
        {"spaces, then references to blanks and a letter",
         QString(40, QLatin1Char(' ')) + QStringLiteral("&#xA0;&#12288;&#32;&#65;"), false},
        {"spaces, then a predefined entity", QString(40, QLatin1Char(' ')) + QStringLiteral("&amp;"), false},
        {"no-break spaces, then letters past the first 32", nbsp.repeated(35) + QStringLiteral("ab cd"), false},
        {"letters, then no-break spaces", QStringLiteral("x") + nbsp.repeated(40), false},
    };
    const char *const encodings[] = {"UTF-8", "UTF-16LE", "UTF-16BE", "windows-1251", "KOI8-R"};
    for (const Case &c : cases) {
        for (const bool cdata : {false, true}) {
            const QString content = cdata ? QStringLiteral("<![CDATA[") + c.content + QStringLiteral("]]>") : c.content;
            if (cdata && content.contains(QLatin1Char('&')))
                continue;
            for (const char *encoding : encodings) {
                QTextCodec *codec = QTextCodec::codecForName(encoding);
                ASSERT_NE(codec, nullptr) << encoding;
                if (!codec->canEncode(content))
                    continue;
                SCOPED_TRACE(std::string(c.what) + (cdata ? ", as CDATA, in " : ", in ") + encoding);
                const QByteArray document = encoded(content, encoding);
                const ReaderText whole = reader_text(document);
                ASSERT_TRUE(whole.read);
                ASSERT_EQ(blank_text(whole.text), c.blank) << "the case's own blankness";
                for (const qint64 piece : {qint64(1), qint64(document.size())}) {
                    const Scanned s = scanned(document, every(piece, document.size()), TagScan::Gives::ReadingDocument);
                    ASSERT_EQ(s.line, 0);
                    const ReaderText kept = reader_text(s.kept);
                    EXPECT_TRUE(kept.read) << piece;
                    EXPECT_EQ(blank_text(kept.text), c.blank) << piece;
                    EXPECT_EQ(kept.white, whole.white) << piece;
                    // A text is given whole.
                    EXPECT_EQ(kept.text, whole.text) << piece;
                }
            }
        }
    }
}

// Runs long enough to be taken many bytes at a time (blank space, text,
// comments, processing instructions, CDATA, with line feeds anywhere in
// them) leave the line of a refusal behind them exact: the line feeds
// before the refused tag, counted here, and one.
TEST(IoTagScan, ARefusalsLineIsExactBehindLongRuns)
{
    const QByteArray lines = QByteArray("a\n\nb \n").repeated(3000) + QByteArray(200, 'z') + "\n";
    const QByteArray blanks = QByteArray(" \n\t\r\n").repeated(3000) + QByteArray(201, ' ');
    const QByteArray refused = "<x" + QByteArray(" a='1'").repeated(65) + "/>";
    const QByteArray bodies[] = {
        blanks,
        lines,
        "<!--" + lines + "-->" + blanks,
        "<?pi " + lines + "?>" + blanks,
        "<![CDATA[" + blanks + lines + "]]>" + lines,
        blanks + "&amp;" + lines + "<y/>" + blanks,
    };
    for (const QByteArray &body : bodies) {
        for (int offset = 0; offset < 17; ++offset) {
            const QByteArray document = "<T>" + QByteArray(offset, 'o') + body + refused + "</T>";
            const qint64 line = document.left(document.indexOf(refused)).count('\n') + 1;
            for (const TagScan::Gives gives : {TagScan::Gives::RefusalsOnly, TagScan::Gives::ReadingDocument}) {
                for (const qint64 piece : {qint64(1), qint64(4096), qint64(document.size())}) {
                    const Scanned s = scanned(document, every(piece, document.size()), gives);
                    EXPECT_EQ(s.line, line) << offset << " " << piece;
                    EXPECT_EQ(s.reason, "у элемента больше 64 атрибутов");
                }
            }
            EXPECT_EQ(oversized_tag(document).line, line);
        }
    }
}

// References to the entities a document declares itself are counted, in
// text and in attribute values, and the one past kMaxEntityReferences is
// refused at its line; the five entities every document has and characters'
// references are not counted, nor are references in a document without a
// declaration (which the reader refuses at the first).
TEST(IoTagScan, ReferencesToDeclaredEntitiesPastTheBoundAreRefused)
{
    EXPECT_EQ(kMaxEntityReferences, 1000);
    const QByteArray declared = "<!DOCTYPE T [<!ENTITY e 'x'>]>\n<T>\n";
    const QByteArray text = QByteArray("&e; ").repeated(500);
    const QByteArray values = QByteArray("<v a='&e;' b=\"&lt;&e;\"/>").repeated(250);
    struct Case
    {
        const char *what;
        QByteArray document;
        qint64 line;
    };
    const Case cases[] = {
        {"1000 in text", declared + text + "\n" + text + "</T>", 0},
        {"1001 in text", declared + text + "\n" + text + "\n&e;</T>", 5},
        {"1000 in values", declared + values + "\n" + values + "</T>", 0},
        {"1001 in values", declared + values + "\n" + values + "\n<v a='x&e;'/></T>", 5},
        {"1001 in text and values", declared + text + "\n" + values + "\n<v a='&e;'/></T>", 5},
        {"a long one past 1000", declared + text + text + "\n&" + QByteArray(100, 'n') + ";</T>", 4},
        {"predefined and characters' references",
         declared + QByteArray("&amp;&#65;&#x42;").repeated(1000) + QByteArray("<v a='&lt;&#10;'/>").repeated(1000)
             + "</T>",
         0},
        {"without a declaration", "<T>\n" + text + text + text + "</T>", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const TagScan::Gives gives : {TagScan::Gives::RefusalsOnly, TagScan::Gives::ReadingDocument}) {
            for (const qint64 piece : {qint64(1), qint64(1000), qint64(c.document.size())}) {
                const Scanned s = scanned(c.document, every(piece, c.document.size()), gives);
                EXPECT_EQ(s.line, c.line) << piece;
                EXPECT_EQ(s.reason, c.line == 0 ? "" : "в файле больше 1000 ссылок на сущности") << piece;
            }
        }
        const QByteArray wide = utf16(c.document, true);
        EXPECT_EQ(scanned(wide, every(4096, wide.size()), TagScan::Gives::ReadingDocument).line, c.line);
    }
}

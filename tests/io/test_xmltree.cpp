// The archive reads files into a tree of its own instead of Qt's DOM; the
// object graph must come out the same as from the DOM that Qt builds from
// the same stream reader: the same elements, texts, attributes and other
// nodes, the same refusals at the same places.
#include "domarchive.h"
#include "exceptions.h"
#include "iotesthelpers.h"
#include "testmodel.h"
#include "xmlblank.h"
#include "xmldepth.h"
#include "xmlreader.h"
#include "xmltree.h"

#include <QBuffer>
#include <QDomDocument>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

using namespace iotest;
using namespace qvo::io;

namespace {

// What the tree holds, as dump_reading_view shows the DOM; attribute names
// taken from the DOM's element, so that a value the tree holds under another
// name shows.
void dump_tree(const XmlTree &tree, int node, const QDomElement &dom, int level, QString *out)
{
    const QString indent(2 * level, QLatin1Char(' '));
    switch (tree.kind(node)) {
    case XmlTree::Kind::Element: {
        QStringList attributes;
        const QDomNamedNodeMap map = dom.attributes();
        EXPECT_EQ(tree.attribute_count(node), map.count());
        for (int k = 0; k < map.count(); ++k) {
            QStringView value;
            const QString name = map.item(k).nodeName();
            if (tree.attribute(node, name, &value))
                attributes << name + QLatin1Char('=') + value.toString();
        }
        attributes.sort();
        *out += indent + QStringLiteral("E ") + tree.text(node).toString() + QLatin1Char(' ')
                + attributes.join(QLatin1Char(' ')) + QLatin1Char('\n');
        QDomElement d = dom.firstChildElement();
        for (int c = tree.first_child(node); c != XmlTree::kNone; c = tree.next_sibling(c)) {
            dump_tree(tree, c, d, level + 1, out);
            if (tree.kind(c) == XmlTree::Kind::Element)
                d = d.nextSiblingElement();
        }
        break;
    }
    case XmlTree::Kind::Text:
        EXPECT_FALSE(blank_text(tree.text(node)));
        *out += indent + QStringLiteral("T ") + tree.text(node).toString() + QLatin1Char('\n');
        EXPECT_EQ(tree.first_child(node), XmlTree::kNone);
        break;
    }
}

struct Tricky
{
    const char *name;
    QByteArray xml;
};

const Tricky kTricky[] = {
    {"prefixes and a namespace declaration", "<a:T xmlns:a='urn:x' a:id='1' id='2'><a:b>7</a:b><b>8</b></a:T>"},
    {"blank text between and inside elements", "<T>\n  <a> </a>\n\t<b>x</b>\r\n<c>\t \n</c></T>"},
    {"a text of no-break spaces", "<T><a>\xC2\xA0</a><b>\xC2\xA0x\xC2\xA0</b></T>"},
    {"CDATA", "<T><a><![CDATA[ <x> & ]]></a><b><![CDATA[   ]]></b><c>1<![CDATA[2]]>3</c></T>"},
    {"character and predefined references", "<T><a>&lt;1&amp;2&gt;&#65;&#x42;&quot;&apos;</a><b>&#32;</b></T>"},
    {"internal entities with text and elements",
     "<!DOCTYPE T [<!ENTITY e 'ee'><!ENTITY el '<q>1</q>'>]><T><a>x&e;y</a><b>&el;</b><c>&e;</c></T>"},
    {"comments and processing instructions",
     "<?xml version='1.0'?><!--before--><T><!--c--><a>1<!--mid-->2</a><?pi data?><b><?pi?>3</b></T><!--after-->"},
    {"a declaration, a line break and a document type", "<?xml version='1.0'?>\n<!DOCTYPE T>\n<T><a>1</a></T>"},
    {"two document types", "<!DOCTYPE T><!DOCTYPE T><T/>"},
    {"attribute order and references in values", "<T z='1' a='&lt;&#10;x' m=\"3\"><a k='v' j=''/></T>"},
    {"mixed content", "<T>a<b/>c<d>e</d>  f  </T>"},
    {"names and text outside Latin-1", "<Т атрибут='значение'><б>текст</б></Т>"},
    {"UTF-16", QByteArray("\xFF\xFE<\0T\0>\0<\0a\0>\0"
                          "7\0<\0/\0a\0>\0<\0/\0T\0>\0",
                          30)},
    {"an empty root", "<T/>"},
    {"truncated", "<T>\n<a>7</a>\n<b>"},
    {"an unclosed tag", "<T>\n  <a>7</T>"},
    {"stray text after the root", "<T><a>7</a></T>\nstray"},
    {"an undeclared entity", "<T><a>&nbsp;</a></T>"},
    {"an attribute twice", "<T a='1' a='2'/>"},
    {"nothing", ""},
    {"blanks only", " \n "},
    // Plain documents and the near-plain ones the plain reading leaves to
    // the stream reader.
    {"plain", "<T>\n<a>7</a>\n<b>TRUE</b>\n<c/><d.e-f_1>x y</d.e-f_1>\t</T>\n"},
    {"plain with text outside Latin-1", "<T><a>текст</a><b> \xC2\xA0</b><c>\xC2\x85</c></T>"},
    {"plain but for a carriage return", "<T><a>1\r\n2</a></T>"},
    {"plain but for a bad byte", "<T><a>\xFF</a></T>"},
    {"plain but for an overlong sequence", "<T><a>\xC0\xAF</a></T>"},
    {"plain but for a noncharacter", "<T><a>\xEF\xBF\xBE</a></T>"},
    {"plain but for a control character", "<T><a>\x01</a></T>"},
    {"plain but for a CDATA end", "<T><a>x]]>y</a></T>"},
    {"plain but for a mismatched end tag", "<T>\n<a>7</b>\n</T>"},
    {"plain but for an end tag with a blank", "<T><a>7</a ></T>"},
    {"plain but for a second root", "<T/><U/>"},
    {"plain but for text after the root", "<T/>x"},
    {"plain but for text before the root", "x<T/>"},
    {"plain but for an unclosed root", "<T><a>1</a>"},
    {"plain but for a name starting with a digit", "<T><1a>1</1a></T>"},
    {"plain but for a colon", "<T><a:b>1</a:b></T>"},
    {"plain but for a byte order mark", "\xEF\xBB\xBF<T><a>1</a></T>"},
    {"plain but for a lone end tag", "</T>"},
    {"plain but for a tag cut short", "<T><a"},
};

// Whether the plain reading takes a document of kTricky itself.
bool read_plain(const char *name)
{
    static const char *const plain[] = {"a text of no-break spaces", "an empty root", "mixed content", "plain",
                                        "plain with text outside Latin-1"};
    return std::find_if(std::begin(plain), std::end(plain), [name](const char *p) { return std::strcmp(p, name) == 0; })
           != std::end(plain);
}

} // namespace

TEST(IoXmlTree, TreeHoldsWhatQtsDomHoldsAndRefusesWhatItRefuses)
{
    for (const Tricky &c : kTricky) {
        SCOPED_TRACE(c.name);
        QXmlStreamReader reader(c.xml);
        set_up_xml_reader(&reader);
        QDomDocument dom;
        QString message;
        int line = 0;
        int column = 0;
        const bool dom_ok = dom.setContent(&reader, false, &message, &line, &column);

        XmlTree plain;
        EXPECT_EQ(plain.parse_plain(c.xml), read_plain(c.name));
        EXPECT_EQ(plain.empty(), !read_plain(c.name));

        XmlTree tree;
        XmlTree::Failure failure;
        const bool tree_ok = tree.parse(c.xml, &failure);
        ASSERT_EQ(tree_ok, dom_ok) << message.toStdString();
        if (!dom_ok) {
            EXPECT_EQ(failure.reason, message);
            EXPECT_EQ(failure.line, line);
            EXPECT_EQ(failure.column, column);
            EXPECT_FALSE(failure.limit);
            EXPECT_TRUE(tree.empty());
            continue;
        }
        QString expected;
        QString actual;
        dump_reading_view(dom.documentElement(), 0, &expected);
        dump_tree(tree, tree.document_element(), dom.documentElement(), 0, &actual);
        EXPECT_EQ(actual.toStdString(), expected.toStdString());
    }
}

// A reference to an entity the reader cannot expand (one declared outside
// the document, or any under a document type naming an outside one) is
// refused where it stands, as an undeclared one is: Qt's DOM keeps it as a
// node of nothing, and the reading read it as nothing (<a>&xxe;</a> as 0),
// which the next save wrote.  Nothing is read from outside.
TEST(IoXmlTree, AnEntityTheReaderCannotExpandIsRefusedWhereItStands)
{
    struct Case
    {
        const char *what;
        QByteArray xml;
        qint64 line, column;
        const char *entity;
    };
    const Case cases[] = {
        {"an external entity in a text", "<!DOCTYPE T [<!ENTITY ext SYSTEM 'x.txt'>]><T><a>1&ext;2</a></T>", 1, 55,
         "ext"},
        {"an external entity alone, on a line of its own",
         "<?xml version='1.0'?>\n<!DOCTYPE T [<!ENTITY xxe SYSTEM 'file:///etc/hostname'>]>\n<T>\n<a>&xxe;</a>\n</T>",
         4, 8, "xxe"},
        {"an external entity deep down",
         "<!DOCTYPE T [<!ENTITY xxe SYSTEM 'x.txt'>]>\n<T><v><sequence><U><n>&xxe;</n></U></sequence></v></T>", 2, 27,
         "xxe"},
        {"an undeclared entity under an external document type", "<!DOCTYPE T SYSTEM 't.dtd'>\n<T><a>&foo;</a></T>", 2,
         11, "foo"},
        {"an undeclared entity under an external subset and an internal one",
         "<!DOCTYPE T SYSTEM 't.dtd' [<!ENTITY e 'x'>]>\n<T><a>&e;&foo;</a></T>", 2, 14, "foo"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        XmlTree tree;
        XmlTree::Failure failure;
        EXPECT_FALSE(tree.parse(c.xml, &failure));
        EXPECT_TRUE(tree.empty());
        EXPECT_EQ(failure.line, c.line);
        EXPECT_EQ(failure.column, c.column);
        EXPECT_FALSE(failure.limit);
        EXPECT_EQ(failure.reason.toStdString(), "Entity '" + std::string(c.entity) + "' not declared.");
        // The archive's refusal says it as it says an undeclared one.
        DOMArchive archive;
        archive.set_throw(true);
        QByteArray copy = c.xml;
        QBuffer buffer(&copy);
        try {
            archive.read(&buffer);
            ADD_FAILURE() << "read";
        } catch (const SyntaxError &e) {
            EXPECT_EQ(std::string(e.place()), "Строка " + std::to_string(c.line) + ", столбец "
                                                  + std::to_string(c.column) + ": сущность «" + c.entity
                                                  + "» не объявлена");
        }
    }
}

// A few cases written out, so that the comparison above cannot pass on two
// equally wrong readings.
TEST(IoXmlTree, TreeOfTrickyDocuments)
{
    XmlTree tree;
    XmlTree::Failure failure;
    ASSERT_TRUE(tree.parse("<T>\n <a x='1'> </a><!--c--><b><![CDATA[q]]>&lt;r</b>\xC2\xA0</T>", &failure));
    const int root = tree.document_element();
    EXPECT_EQ(tree.text(root), QStringLiteral("T"));
    const int a = tree.first_child(root);
    EXPECT_EQ(tree.text(a), QStringLiteral("a"));
    QStringView value;
    ASSERT_TRUE(tree.attribute(a, QStringLiteral("x"), &value));
    EXPECT_EQ(value, QStringLiteral("1"));
    EXPECT_FALSE(tree.attribute(a, QStringLiteral("y"), &value));
    EXPECT_EQ(tree.first_child(a), XmlTree::kNone); // the blank is left out
    const int b = tree.next_sibling(a);             // the comment is no node
    const int cdata = tree.first_child(b);
    EXPECT_EQ(tree.kind(cdata), XmlTree::Kind::Text);
    EXPECT_EQ(tree.text(cdata), QStringLiteral("q<r")); // CDATA and the text after it: one text
    EXPECT_EQ(tree.next_sibling(cdata), XmlTree::kNone);
    EXPECT_EQ(tree.next_sibling(b), XmlTree::kNone); // a no-break space alone is a blank too
}

// Comments and processing instructions are nothing in the tree: the text
// around them is one, with whatever blanks stood between them, and text of
// blanks alone is none wherever they stood.
TEST(IoXmlTree, TextIsJoinedAcrossCommentsAndProcessingInstructions)
{
    struct Case
    {
        const char *what;
        QByteArray xml;
        const char *a; // the text of a, "-" where a has no child
    };
    const Case cases[] = {
        {"a comment in a number", "<T><a>1<!-- c -->4</a></T>", "14"},
        {"a processing instruction in a word", "<T><a>NU<?pi x?>LL</a></T>", "NULL"},
        {"blanks between comments in a text", "<T><a>a<!--c--> <!--d-->b</a></T>", "a b"},
        {"blanks before a comment, then text", "<T><a> <!--c-->b</a></T>", " b"},
        {"a comment, then CDATA", "<T><a><!--c--><![CDATA[x]]>y</a></T>", "xy"},
        {"blanks and comments alone", "<T><a> <!--c-->\n<?pi?>\t</a></T>", "-"},
        {"a comment alone", "<T><a><!--c--></a></T>", "-"},
        {"a long comment between blank lines", "<T><a>\n<!--" + QByteArray(100000, 'c') + "-->\n</a></T>", "-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        XmlTree tree;
        XmlTree::Failure failure;
        ASSERT_TRUE(tree.parse(c.xml, &failure)) << failure.reason.toStdString();
        const int a = tree.first_child(tree.document_element());
        ASSERT_EQ(tree.text(a), QStringLiteral("a"));
        const int text = tree.first_child(a);
        if (std::strcmp(c.a, "-") == 0) {
            EXPECT_EQ(text, XmlTree::kNone);
            continue;
        }
        ASSERT_NE(text, XmlTree::kNone);
        EXPECT_EQ(tree.kind(text), XmlTree::Kind::Text);
        EXPECT_EQ(tree.text(text).toString().toStdString(), c.a);
        EXPECT_EQ(tree.next_sibling(text), XmlTree::kNone);
    }
}

// The object graph read from a file (the tree) and from the same document set
// as a DOM reads back to the same document.
TEST(IoXmlTree, ObjectsReadFromTheTreeAndFromTheDomAreTheSame)
{
    const QByteArray documents[] = {
        "<T><a>7</a><b>TRUE</b><s> x&amp;y </s><p><U><n>3</n></U></p>"
        "<v><sequence>\n<U><n>1</n></U><!--gap--><U><n>2</n></U>text</sequence></v></T>",
        "<T a='9' s='attr'><p>NULL</p><v><sequence/></v></T>",
        "<T><a><![CDATA[12]]></a><p><!--first--><U><n>4</n></U></p></T>",
        "<Bag><nums><sequence>1 2  3 </sequence></nums><strs><sequence><string>a</string><string/>"
        "<string><![CDATA[ b ]]></string></sequence></strs><ptrs><sequence><ptr>NULL</ptr><ptr><U><n>5</n></U></ptr>"
        "</sequence></ptrs><nested><sequence><container><sequence>7 8</sequence></container></sequence></nested>"
        "<inner><x><n>6</n></x></inner><owned>NULL</owned></Bag>",
    };
    for (const QByteArray &xml : documents) {
        SCOPED_TRACE(xml.toStdString());
        const bool bag = xml.startsWith("<Bag");
        T t_file, t_dom;
        Bag b_file, b_dom;
        ISerializable *from_file = bag ? static_cast<ISerializable *>(&b_file) : &t_file;
        ISerializable *from_dom = bag ? static_cast<ISerializable *>(&b_dom) : &t_dom;
        ASSERT_EQ(read_xml(xml, from_file), 0);
        DOMArchive archive;
        ASSERT_TRUE(archive.setContent(xml));
        archive.deserialize(from_dom);
        EXPECT_EQ(write_xml(from_file).toStdString(), write_xml(from_dom).toStdString());
    }
}

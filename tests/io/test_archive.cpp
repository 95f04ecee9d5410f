// The XML form: the worked example, writing and reading rules, syntax errors,
// device variants.
#include "annotations.h"
#include "conffile.h"
#include "domarchive.h"
#include "exceptions.h"
#include "iotesthelpers.h"
#include "qfileerror.h"
#include "testmodel.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace iotest {

// One field written as an attribute of its object's element.
struct Labelled : qvo::io::ISerializableImpl<Labelled>
{
    std::string label;
    std::uint32_t n = 0;
    std::vector<Labelled *> more;
    // The object owns what more points to. reset frees it, so destroying a Labelled frees the
    // whole tree below it, and copying one would leave two owners for the same children.
    ~Labelled() override { reset(); }
    void reset() override
    {
        label.clear();
        n = 0;
        for (Labelled *m : more)
            delete m;
        more.clear();
    }
};

class Labelled_metaobject : public qvo::io::IMetaobjectImpl<Labelled>
{
public:
    // The closing true makes label an attribute. The two fields after it leave the argument out
    // and become child elements.
    qvo::io::Metafield<Labelled, std::string> label{&Labelled::label, "label", nullptr, true};
    qvo::io::Metafield<Labelled, std::uint32_t> n{&Labelled::n, "n"};
    qvo::io::Metafield<Labelled, std::vector<Labelled *>> more{&Labelled::more, "more"};
    Labelled_metaobject() : IMetaobjectImpl("Labelled") { add_fields({&label, &n, &more}); }
};
QVO_IO_DEFINE_METAOBJECT(Labelled)

// Two fields written as attributes: only the DOM writes such an element.
struct Paired : qvo::io::ISerializableImpl<Paired>
{
    std::string a, b;
    void reset() override
    {
        a.clear();
        b.clear();
    }
};

// Both fields carry the attribute flag. One such field, as in Labelled, can still be written by
// text_of; two make text_of return false, and the late pair test depends on that.
class Paired_metaobject : public qvo::io::IMetaobjectImpl<Paired>
{
public:
    qvo::io::Metafield<Paired, std::string> a{&Paired::a, "a", nullptr, true};
    qvo::io::Metafield<Paired, std::string> b{&Paired::b, "b", nullptr, true};
    Paired_metaobject() : IMetaobjectImpl("Paired") { add_fields({&a, &b}); }
};
QVO_IO_DEFINE_METAOBJECT(Paired)

// Much text before an element only the DOM writes.
struct LatePair : qvo::io::ISerializableImpl<LatePair>
{
    std::vector<std::string> strs;
    Paired pair;
    void reset() override
    {
        strs.clear();
        pair.reset();
    }
};

class LatePair_metaobject : public qvo::io::IMetaobjectImpl<LatePair>
{
public:
    qvo::io::Metafield<LatePair, std::vector<std::string>> strs{&LatePair::strs, "strs"};
    qvo::io::Metafield<LatePair, Paired> pair{&LatePair::pair, "pair"};
    // strs must stay ahead of pair, so that the strings come out before the element that text_of
    // cannot write.
    LatePair_metaobject() : IMetaobjectImpl("LatePair") { add_fields({&strs, &pair}); }
};
QVO_IO_DEFINE_METAOBJECT(LatePair)

} // namespace iotest

using namespace iotest;
using namespace qvo::io;

namespace {

void fill_worked_example(T &t)
{
    t.a = 5;
    t.b = true;
    t.s = "abc";
    // Deleting first keeps a pointee the object already had from leaking, and delete on a null
    // pointer does nothing.
    delete t.p;
    t.p = nullptr;
    t.v = {U(1), U(2)};
}

// A device that takes no byte.
class RefusingDevice : public QIODevice
{
protected:
    qint64 readData(char *, qint64) override { return -1; }
    // QIODevice takes -1 as an error, whereas 0 would mean that nothing was written this time.
    qint64 writeData(const char *, qint64) override { return -1; }
};

} // namespace

TEST(IoArchive, WorkedExampleIsWrittenByteForByte)
{
    QTemporaryDir dir;
    const std::string path = (dir.path() + QStringLiteral("/example.zorcfg")).toStdString();
    T t;
    fill_worked_example(t);
    ConfFile(&t).save_as(path);
    // The comparison is of raw bytes, so a change in line breaks, field order or number format
    // fails here even if the file would still read back to the same values.
    EXPECT_EQ(read_bytes(QString::fromStdString(path)), read_bytes(fixture("worked_example.zorcfg")));
}

TEST(IoArchive, WorkedExampleIsReadBack)
{
    T t;
    // The starting values differ from the file's: a is 9 and not 5, p points to something, and v
    // has four items where the file has two. A load that merged into the old object would show.
    t.a = 9;
    t.p = new U(4);
    t.v = {U(7), U(7), U(7), U(7)};
    ConfFile(&t).load(fixture("worked_example.zorcfg").toStdString());
    EXPECT_EQ(t.a, 5u);
    EXPECT_TRUE(t.b);
    EXPECT_EQ(t.s, "abc");
    EXPECT_EQ(t.p, nullptr);
    ASSERT_EQ(t.v.size(), 2u);
    EXPECT_EQ(t.v[0].n, 1u);
    EXPECT_EQ(t.v[1].n, 2u);
}

TEST(IoArchive, ExtraElementsAreIgnoredAndMissingOnesKeepTheirDefaults)
{
    QByteArray xml = read_bytes(fixture("worked_example.zorcfg"));
    xml.replace("<a>5</a>\n", "<zz>9</zz>\n");
    // Guards the replacement above. If the fixture's line for a were laid out differently, replace
    // would change nothing and the test would check an ordinary document.
    ASSERT_FALSE(xml.contains("<a>"));
    T t;
    ASSERT_EQ(read_xml(xml, &t), 0);
    EXPECT_EQ(t.a, 42u); // reset's default
    EXPECT_EQ(t.s, "abc");
    EXPECT_EQ(t.v.size(), 2u);
}

struct ReadRule
{
    const char *name;
    const char *xml;
    // A fatal ASSERT in a check returns from that lambda alone, so the remaining rules still run.
    // The checks use it before following a pointer or indexing a vector.
    std::function<void(const T &)> check;
};

TEST(IoArchive, ReadingRules)
{
    const ReadRule rules[] = {
        {"missing element gives the default", "<T/>",
         [](const T &t) {
             // These are the values T's reset gives, and they are not zeros. The next rule is the
             // other case: an element that is present but empty gives 0, false and the empty
             // string.
             EXPECT_EQ(t.a, 42u);
             EXPECT_TRUE(t.b);
             EXPECT_EQ(t.s, "default");
             EXPECT_EQ(t.p, nullptr);
         }},
        {"empty elements give the empty values", "<T><a/><b></b><s/></T>",
         [](const T &t) {
             EXPECT_EQ(t.a, 0u);
             EXPECT_FALSE(t.b);
             EXPECT_EQ(t.s, "");
         }},
        {"attribute instead of element", "<T a=\"17\" s=\"x y\" b=\"FALSE\"/>",
         [](const T &t) {
             EXPECT_EQ(t.a, 17u);
             EXPECT_EQ(t.s, "x y");
             EXPECT_FALSE(t.b);
         }},
        {"child element wins over attribute", "<T a=\"17\"><a>3</a></T>", [](const T &t) { EXPECT_EQ(t.a, 3u); }},
        {"NULL pointer", "<T><p>NULL</p></T>", [](const T &t) { EXPECT_EQ(t.p, nullptr); }},
        {"empty pointer element gives a default object", "<T><p/></T>",
         [](const T &t) {
             ASSERT_NE(t.p, nullptr);
             EXPECT_EQ(t.p->n, 0u);
         }},
        {"pointee of any tag", "<T><p><Whatever><n>4</n></Whatever></p></T>",
         [](const T &t) {
             // The pointee's tag is not U, yet n is read as 4, so the fields inside are matched
             // and not the name of the element around them.
             ASSERT_NE(t.p, nullptr);
             EXPECT_EQ(t.p->n, 4u);
         }},
        {"vector as long as its sequence, whatever the tags",
         "<T><v><sequence><U><n>1</n></U><X><n>2</n></X><U/></sequence></v></T>",
         [](const T &t) {
             // Three child elements make three items although one is tagged X. The last has no n,
             // so it holds 0, the value of a reset U.
             ASSERT_EQ(t.v.size(), 3u);
             EXPECT_EQ(t.v[0].n, 1u);
             EXPECT_EQ(t.v[1].n, 2u);
             EXPECT_EQ(t.v[2].n, 0u);
         }},
        {"vector without sequence is empty", "<T><v/></T>", [](const T &t) { EXPECT_TRUE(t.v.empty()); }},
        {"another root tag is read by field names", "<Other><a>8</a></Other>", [](const T &t) { EXPECT_EQ(t.a, 8u); }},
        {"white space between elements does not count", "<T>\n  <a>6</a>\n  <s> x </s>\n</T>",
         [](const T &t) {
             // The line breaks between the tags are dropped, but the blanks inside s belong to the
             // string and stay.
             EXPECT_EQ(t.a, 6u);
             EXPECT_EQ(t.s, " x ");
         }},
        {"text with references reads whole", "<T><s>a&amp;b&lt;c&#x41;</s></T>",
         [](const T &t) { EXPECT_EQ(t.s, "a&b<cA"); }},
        // Text and elements of no field beside a pointee's or a collection's
        // content are passed over: the first of them once hid it.
        {"text before a pointee", "<T><p>terminal 1<U><n>4</n></U></p></T>",
         [](const T &t) {
             ASSERT_NE(t.p, nullptr);
             EXPECT_EQ(t.p->n, 4u);
         }},
        {"an element of no field before a pointee", "<T><p><note>x</note>\n<U><n>4</n></U><note/></p></T>",
         [](const T &t) {
             ASSERT_NE(t.p, nullptr);
             EXPECT_EQ(t.p->n, 4u);
         }},
        {"a pointee of another tag behind text", "<T><p>x<Whatever><n>4</n></Whatever></p></T>",
         [](const T &t) {
             ASSERT_NE(t.p, nullptr);
             EXPECT_EQ(t.p->n, 4u);
         }},
        {"NULL between blanks", "<T><p>\n  NULL\n</p></T>", [](const T &t) { EXPECT_EQ(t.p, nullptr); }},
        // A note beside a null pointer's NULL makes no pointee of it.
        {"NULL beside a note element", "<T><p>NULL<note>no table yet</note></p></T>",
         [](const T &t) { EXPECT_EQ(t.p, nullptr); }},
        {"NULL after a note element", "<T><p><note/>\nNULL\n</p></T>", [](const T &t) { EXPECT_EQ(t.p, nullptr); }},
        {"NULL beside the pointee's own element", "<T><p>NULL<U><n>4</n></U></p></T>",
         [](const T &t) {
             // An element tagged as the pointee's class outweighs the text NULL, while a note
             // element in the two rules before it does not.
             ASSERT_NE(t.p, nullptr);
             EXPECT_EQ(t.p->n, 4u);
         }},
        {"text before a sequence", "<T><v>items:<sequence><U><n>1</n></U></sequence></v></T>",
         [](const T &t) {
             ASSERT_EQ(t.v.size(), 1u);
             EXPECT_EQ(t.v[0].n, 1u);
         }},
        {"an element of no field before a sequence", "<T><v><note/><sequence><U/><U><n>2</n></U></sequence></v></T>",
         [](const T &t) {
             ASSERT_EQ(t.v.size(), 2u);
             EXPECT_EQ(t.v[1].n, 2u);
         }},
        {"a collection's first element of another tag behind text", "<T><v>x<list><U/><U/><U/></list></v></T>",
         [](const T &t) { EXPECT_EQ(t.v.size(), 3u); }},
        {"a collection's text alone holds nothing", "<T><v>1 2</v></T>", [](const T &t) { EXPECT_TRUE(t.v.empty()); }},
        // Blanks around a value that is no string are no part of it.
        {"a boolean and a number on lines of their own", "<T><b>\nFALSE\n</b><a>\n7\n</a><s>\n x\n</s></T>",
         [](const T &t) {
             // The same line breaks are trimmed for the boolean and the number but kept for the
             // string, so trimming must depend on the kind of field.
             EXPECT_FALSE(t.b);
             EXPECT_EQ(t.a, 7u);
             EXPECT_EQ(t.s, "\n x\n");
         }},
        {"a value beside an element of no field", "<T><a><note/>7</a><b>FALSE<note>TRUE</note></b></T>",
         [](const T &t) {
             // The text directly inside the element counts, not that of its children: the TRUE
             // within note does not reach b, which stays FALSE.
             EXPECT_EQ(t.a, 7u);
             EXPECT_FALSE(t.b);
         }},
    };
    // The same rules whichever view the reading reads: the tree of a file,
    // or a document set as a DOM.
    for (const bool dom : {false, true}) {
        for (const auto &rule : rules) {
            SCOPED_TRACE(std::string(rule.name) + (dom ? ", from a DOM" : ", from the tree"));
            T t;
            // Stale values that none of the rules expects: 1000, a pointee of 99 and five items. A
            // field the reading left alone therefore fails its check and cannot pass by chance.
            t.a = 1000;
            t.p = new U(99);
            t.v = std::vector<U>(5);
            if (dom) {
                qvo::io::DOMArchive archive;
                ASSERT_TRUE(archive.setContent(QByteArray(rule.xml)));
                archive.deserialize(&t);
            } else {
                ASSERT_EQ(read_xml(rule.xml, &t), 0);
            }
            rule.check(t);
        }
    }
}

namespace {

// What root, read from xml through the tree (dom false) or a DOM, writes.
template<typename Root>
std::string read_back_as(const std::string &xml, bool dom)
{
    // Writing the object out again turns the comparison into one of strings, so Root needs no
    // equality operator and a mismatch prints as readable XML. EXPECT is used because a function
    // that returns a value cannot contain a fatal ASSERT.
    Root root;
    if (dom) {
        qvo::io::DOMArchive archive;
        EXPECT_TRUE(archive.setContent(QByteArray::fromStdString(xml)));
        archive.deserialize(&root);
    } else {
        EXPECT_EQ(read_xml(QByteArray::fromStdString(xml), &root), 0);
    }
    return write_xml(&root).toStdString();
}

// The property of every kind of field (T, Atoms, Bag): a heading, a line or a
// note element beside every element that holds a field's content, blanks
// around every value that is no string, comments between any two tags,
// everywhere one kind at a time and at random together; each document reads
// as the one without them, through either view.
template<typename Root>
void check_asides(const std::string &what, const std::string &text)
{
    // The strings, whose blanks are theirs: T's s, Atoms' text, the items of
    // Bag's strs.
    static const std::set<std::string> strings = {"s", "text", "string"};
    // The baseline is read once, through the tree, and serves both views. The DOM pass therefore
    // also checks that the two views agree with each other.
    const std::string plain = read_back_as<Root>(text, false);
    // The positions here and below are taken from the unannotated text, and each variant is made
    // from that same text, so they stay valid from one variant to the next.
    const std::vector<std::size_t> beside = modeltest::places_beside_content(text);
    const std::vector<std::size_t> ends = modeltest::atom_text_ends(text, strings);
    const std::vector<modeltest::Place> between = modeltest::places_between_tokens(text);
    const std::vector<std::size_t> nulls = modeltest::null_pointer_ends(text);
    const std::vector<std::string> elements = modeltest::note_elements();
    const std::vector<std::string> &asides = modeltest::kinds_of_aside();
    const std::vector<std::string> &blanks = modeltest::kinds_of_blanks();
    const std::vector<modeltest::Note> &notes = modeltest::kinds_of_note();
    // With no value ends the blank variants would insert nothing and pass without testing
    // anything. nulls is not checked, because an object without null pointers is a fair input.
    ASSERT_FALSE(ends.empty()) << what;
    for (const bool dom : {false, true}) {
        const std::string where = what + (dom ? ", from a DOM" : ", from the tree");
        // Each entry is the list of insertions for one document. The number k in a failure message
        // counts in the order built here: asides, blanks, note elements, notes, then the ten
        // random mixtures.
        std::vector<std::vector<modeltest::Insert>> files;
        for (const std::string &aside : asides) {
            files.emplace_back();
            for (const std::size_t at : beside)
                files.back().push_back({at, aside});
        }
        for (const std::string &blank : blanks) {
            files.emplace_back();
            for (const std::size_t at : ends)
                files.back().push_back({at, blank});
        }
        for (const std::string &element : elements) {
            files.emplace_back();
            for (const std::size_t at : nulls)
                files.back().push_back({at, element});
        }
        for (const modeltest::Note &note : notes) {
            files.emplace_back();
            // A note that brings blanks is used as it is between two tags only. Elsewhere the
            // first kind replaces it, since blanks next to a string's text would change its value.
            // The first kind must therefore suit both sorts of place.
            for (const modeltest::Place &place : between)
                files.back().push_back({place.at, note.blanks && !place.between_tags ? notes.front().text : note.text});
        }
        // The seeds are fixed, so a failing mixture can be looked for again under the same number.
        // The draws below share one generator, and an added or moved draw changes the ones that
        // follow it.
        for (std::uint64_t seed = 1; seed <= 10; ++seed) {
            modeltest::NotePlaces random(seed);
            files.emplace_back();
            for (const std::size_t at : beside)
                if (random.next() % 2 == 0)
                    files.back().push_back({at, asides[random.next() % asides.size()]});
            for (const std::size_t at : ends)
                if (random.next() % 2 == 0)
                    files.back().push_back({at, blanks[random.next() % blanks.size()]});
            for (const std::size_t at : nulls)
                if (random.next() % 2 == 0)
                    files.back().push_back({at, elements[random.next() % elements.size()]});
            for (const modeltest::Place &place : random.some_of(between, 3)) {
                const modeltest::Note &note = notes[random.next() % notes.size()];
                files.back().push_back({place.at, note.blanks && !place.between_tags ? notes.front().text : note.text});
            }
        }
        for (std::size_t k = 0; k < files.size(); ++k) {
            const std::string annotated = modeltest::with_inserts(text, files[k]);
            EXPECT_EQ(read_back_as<Root>(annotated, dom), plain) << where << ", file " << k << ":\n" << annotated;
        }
    }
}

} // namespace

TEST(IoArchive, AsidesBesideEveryContentAndBlanksAroundValuesChangeNoValue)
{
    {
        T t;
        t.a = 5;
        t.b = false;
        // The blanks at both ends are part of the value, so a reading that trimmed strings along
        // with numbers would be caught.
        t.s = " x ";
        t.p = new U(3);
        t.v = {U(1), U(2)};
        check_asides<T>("T with a pointee", write_xml(&t).toStdString());
        // The same object is used again with p null, so that its text holds a NULL beside which
        // the note elements can be put.
        delete t.p;
        t.p = nullptr;
        check_asides<T>("T with a null pointer", write_xml(&t).toStdString());
    }
    {
        Atoms a;
        // 200, 60000 and 4000000000 lie above the largest signed values of 8, 16 and 32 bits (127,
        // 32767 and 2147483647), so a signed conversion on the way would show.
        a.u8 = 200;
        a.u16 = 60000;
        a.u32 = 4000000000u;
        a.ui = 12;
        a.hex = 0xBEEF;
        a.hex4 = 0x12;
        a.flag = true;
        a.ab = true;
        a.mode = Mode::last;
        a.text = "\n  words ";
        check_asides<Atoms>("every atom", write_xml(&a).toStdString());
    }
    {
        Bag b;
        b.nums = {1, 2, 3};
        b.strs = {"a", "", " x y "};
        // The null sits between two real pointees, so losing it would move the third item into its
        // place. The empty list in nested serves the same purpose.
        b.ptrs = {new U(1), nullptr, new U(3)};
        b.nested = {{1, 2}, {}, {3}};
        b.flags[1] = false;
        b.bytes = {1, 2, 3};
        b.inner = U(5);
        b.owned = new U(6);
        check_asides<Bag>("collections, an embedded object and pointers", write_xml(&b).toStdString());
    }
}

TEST(IoArchive, CollectionsEmbeddedObjectsAndPointersRoundTrip)
{
    Bag b;
    b.nums = {1, 2, 3};
    b.strs = {"a", "", "x y", "<&>"};
    b.ptrs = {new U(1), nullptr, new U(3)};
    b.nested = {{1, 2}, {}, {3}};
    b.flags[0] = true, b.flags[1] = false, b.flags[2] = true, b.flags[3] = false;
    b.bytes = {1, 2, 3};
    b.inner = U(5);
    b.owned = new U(6);

    const QByteArray xml = write_xml(&b);
    // Each number is followed by a blank, the last one included, hence the space before the
    // closing tag.
    EXPECT_TRUE(xml.contains("<nums>\n<sequence>1 2 3 </sequence>\n</nums>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<ptr>NULL</ptr>"));
    EXPECT_TRUE(xml.contains("<inner>\n<U>\n<n>5</n>\n</U>\n</inner>"));
    EXPECT_TRUE(xml.contains("<flags>\n<sequence>TRUE FALSE TRUE FALSE </sequence>"));
    EXPECT_FALSE(xml.contains("temporary-"));

    Bag r;
    // Five old items against the three in the file: the vector has to shrink, not just be
    // overwritten from the front.
    r.nums = {9, 9, 9, 9, 9};
    ASSERT_EQ(read_xml(xml, &r), 0);
    EXPECT_EQ(r.nums, b.nums);
    EXPECT_EQ(r.strs, b.strs);
    ASSERT_EQ(r.ptrs.size(), 3u);
    // Checked fatally, because the next lines follow both pointers.
    ASSERT_TRUE(r.ptrs[0] && r.ptrs[2]);
    EXPECT_EQ(r.ptrs[0]->n, 1u);
    EXPECT_EQ(r.ptrs[1], nullptr);
    EXPECT_EQ(r.ptrs[2]->n, 3u);
    EXPECT_EQ(r.nested, b.nested);
    // Arrays would be compared by address, so both are copied into vectors to compare the four
    // values.
    EXPECT_EQ(std::vector<bool>(r.flags, r.flags + 4), std::vector<bool>(b.flags, b.flags + 4));
    EXPECT_EQ(r.bytes, b.bytes);
    EXPECT_EQ(r.inner.n, 5u);
    ASSERT_NE(r.owned, nullptr);
    EXPECT_EQ(r.owned->n, 6u);
}

TEST(IoArchive, AtomSequences)
{
    struct Case
    {
        const char *xml;
        // Fields that a case's XML does not mention are expected to hold what Bag's reset gives:
        // no nums, four true flags and three bytes of 9. In the second case 1 2 3 4 5 goes into
        // three bytes, so 4 and 5 are dropped. In the third a single 7 replaces the first 9 and
        // leaves the other two.
        std::vector<std::uint16_t> nums;
        std::vector<bool> flags;
        std::array<std::uint8_t, 3> bytes;
    };
    const Case cases[] = {
        // extra blanks between, before and after the numbers
        {"<Bag><nums><sequence>  1   2  3 </sequence></nums></Bag>", {1, 2, 3}, {true, true, true, true}, {9, 9, 9}},
        // a fixed array takes what it can and keeps reset's values for the rest
        {"<Bag><flags><sequence>FALSE</sequence></flags><bytes><sequence>1 2 3 4 5</sequence></bytes></Bag>",
         {},
         {false, true, true, true},
         {1, 2, 3}},
        // empty sequence, and a sequence found by its name
        {"<Bag><nums><sequence/></nums><bytes><other/><sequence>7 </sequence></bytes></Bag>",
         {},
         {true, true, true, true},
         {7, 9, 9}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.xml);
        Bag b;
        ASSERT_EQ(read_xml(c.xml, &b), 0);
        EXPECT_EQ(b.nums, c.nums);
        EXPECT_EQ(std::vector<bool>(b.flags, b.flags + 4), c.flags);
        EXPECT_EQ(b.bytes, c.bytes);
    }
}

TEST(IoArchive, AClassWithoutFieldsWritesEmpty)
{
    Empty e;
    EXPECT_EQ(write_xml(&e), QByteArray("<Empty>EMPTY</Empty>\n"));
    Empty r;
    ASSERT_EQ(read_xml("<Empty>EMPTY</Empty>", &r), 0);
    // Reading resets the object exactly once, even when there is no field to fill.
    EXPECT_EQ(r.resets, 1);
}

TEST(IoArchive, EmbeddedObjectWithoutElementIsReset)
{
    Bag b;
    ASSERT_EQ(read_xml("<Bag><inner/></Bag>", &b), 0);
    EXPECT_EQ(b.inner.n, 0u); // U's reset, not Bag's 77
}

TEST(IoArchive, TheFileStaysWellFormedWhateverAStringHolds)
{
    Atoms a;
    // The length is given because the string contains a null byte, at which the constructor taking
    // a plain C string would stop. The escapes count as one byte each, which makes 18.
    a.text = std::string("\x01<&>]]>\"'\r\n\t\xE9\xFF\0end", 18);
    QTemporaryDir dir;
    const std::string path = (dir.path() + QStringLiteral("/s.zorcfg")).toStdString();
    ConfFile(&a).save_as(path);
    const QByteArray bytes = read_bytes(QString::fromStdString(path));
    // Each high byte is taken as the code point of the same number: E9 becomes C3 A9 and FF
    // becomes C3 BF.
    EXPECT_TRUE(bytes.contains("\xC3\xA9\xC3\xBF")) << "bytes above 0x7F are written as UTF-8";

    Atoms r;
    ConfFile(&r).load(path); // throws when not well-formed
    // XML 1.0 has no way to hold the characters 1 and 0, so they come back as question marks. The
    // rest returns unchanged and the length is still 18. The carriage return is the delicate one,
    // since a parser turns a bare one into a line feed.
    EXPECT_EQ(r.text, std::string("?<&>]]>\"'\r\n\t\xE9\xFF?end", 18));
}

TEST(IoArchive, SaveHooksSkipFieldsAndClearTheMarks)
{
    // The null pointer is there for its type, which selects the metaobject. The skip mark lives on
    // the metafield and not on the object, so a mark left behind by one save would affect the
    // next.
    auto *mo = get_metaobject(static_cast<Hooked *>(nullptr));
    Hooked h;
    h.reset();
    h.x = 3;
    QByteArray xml = write_xml(&h);
    // y is 0 after reset and is left out. Further down, the same object with y at 5 writes it, so
    // the hook decides afresh at each save.
    EXPECT_FALSE(xml.contains("<y>"));
    EXPECT_TRUE(xml.contains("<x>3</x>"));
    EXPECT_FALSE(mo->y.skipped());

    h.y = 5;
    xml = write_xml(&h);
    EXPECT_TRUE(xml.contains("<y>5</y>"));

    Hooked r;
    r.y = 8;
    ASSERT_EQ(read_xml("<Hooked><x>2</x></Hooked>", &r), 0);
    // The 8 does not survive: a field without an element takes reset's value. This is what makes
    // it possible to leave out y when it is 0.
    EXPECT_EQ(r.y, 0u);
    EXPECT_EQ(r.loads, 1u);
}

TEST(IoArchive, SkipMarksAreClearedWhenTheSaveThrows)
{
    auto *mo = get_metaobject(static_cast<Hooked *>(nullptr));
    Hooked h;
    h.reset();
    // Makes the save throw partway. The mark on y must be cleared on this path as well, not just
    // after a save that succeeds.
    h.bomb.armed = true;
    EXPECT_THROW(write_xml(&h), std::runtime_error);
    EXPECT_FALSE(mo->y.skipped());

    h.bomb.armed = false;
    h.y = 0;
    // The next save of another object still writes its fields.
    Hooked other;
    other.reset();
    other.y = 4;
    EXPECT_TRUE(write_xml(&other).contains("<y>4</y>"));
}

// A save writes its text straight from the objects; every byte is the one
// the DOM of the same objects writes, whatever the strings hold, at either
// indentation.
TEST(IoArchive, TheTextMadeFromTheObjectsIsTheDocumentsText)
{
    // The 18 bytes of the earlier string plus four more, so the length is 22. The added ending
    // puts an extra bracket before the sequence that may not appear bare in text.
    const std::string nasty("\x01<&>]]>\"'\r\n\t\xE9\xFF\0end]]]>", 22);
    T worked;
    fill_worked_example(worked);
    T pointing;
    fill_worked_example(pointing);
    pointing.s = nasty;
    pointing.p = new U(7);
    pointing.v.clear();
    Atoms atoms;
    atoms.u8 = 200;
    atoms.hex = 0xBEEF;
    atoms.flag = true;
    atoms.mode = Mode::last;
    atoms.text = nasty;
    Atoms blank;
    Bag bag;
    bag.nums = {1, 2, 65535};
    bag.strs = {"", nasty, "строка"};
    bag.ptrs = {new U(1), nullptr, new U(3)};
    bag.nested = {{}, {1, 2}, {3}};
    bag.owned = new U(5);
    Bag emptyBag;
    Empty empty;
    Hooked hooked;
    hooked.reset();
    hooked.x = 9;
    Labelled labelled;
    labelled.label = nasty;
    labelled.n = 4;
    labelled.more = {new Labelled, new Labelled};
    // XML parsers turn a bare tab or line feed in an attribute into a blank, so attributes need
    // escapes that element text does not.
    labelled.more[1]->label = "a\tb\nc";

    const std::vector<std::pair<const char *, ISerializable *>> roots = {
        {"worked example", &worked},
        {"pointer and nasty string", &pointing},
        {"atoms", &atoms},
        {"default atoms", &blank},
        {"bag", &bag},
        {"empty bag", &emptyBag},
        {"no fields", &empty},
        {"save hook", &hooked},
        {"attributes", &labelled},
    };
    for (const auto &[name, root] : roots) {
        for (const int indent : {0, 2}) {
            SCOPED_TRACE(std::string(name) + ", indentation " + std::to_string(indent));
            DOMArchive dom;
            dom.indent = indent;
            dom.serialize(root);
            const QByteArray expected = dom.toByteArray(indent);
            // A second archive, apart from the one that built the DOM. The check for a null
            // document element below would mean nothing on an archive that had already serialized.
            DOMArchive direct;
            direct.indent = indent;
            QByteArray text;
            // Each root in the table has to be writable without a DOM. Labelled qualifies with its
            // one attribute.
            ASSERT_TRUE(direct.text_of(root, &text));
            EXPECT_EQ(text, expected);
            EXPECT_TRUE(direct.documentElement().isNull()) << "no document built";

            QTemporaryDir dir;
            const QString path = dir.path() + QStringLiteral("/f.zorcfg");
            EXPECT_EQ(direct.write_file(path.toStdString(), root), 0);
            EXPECT_EQ(read_bytes(path), expected);
        }
    }
}

// The direct text is written a piece at a time, and may learn only after
// several pieces that the DOM must write the document: the file is then the
// DOM's, whatever was there before, and no piece of the direct text is left.
TEST(IoArchive, AnElementOnlyTheDomWritesAfterMuchTextIsWrittenByTheDom)
{
    LatePair late;
    // An item takes about 29 bytes with its tags and line break, so 20000 of them come to some
    // 589000 bytes, above the 524288 asserted below. Fewer or shorter strings could let the pair
    // arrive too early.
    for (int i = 0; i < 20000; ++i)
        late.strs.push_back("string " + std::to_string(i));
    late.pair.a = "first";
    late.pair.b = "second";
    DOMArchive dom;
    dom.indent = 0;
    dom.serialize(&late);
    const QByteArray expected = dom.toByteArray(0);
    ASSERT_GT(expected.size(), 512 * 1024) << "more than two pieces before the pair";
    QByteArray text;
    EXPECT_FALSE(DOMArchive().text_of(&late, &text));

    // The third entry lacks just the last 20 bytes, so it agrees with the new text for several
    // pieces and differs at the very end. The null array in the first stands for no file, which is
    // why isNull is tested below and not isEmpty.
    const std::vector<std::pair<const char *, QByteArray>> before = {
        {"no file", QByteArray()},
        {"another text", QByteArray("<LatePair/>\n")},
        {"the text but for its end", expected.left(expected.size() - 20)},
        {"the same text", expected},
    };
    // A fixed time long past, so a file that is written again cannot keep it by coincidence.
    const QDateTime old(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
    for (const auto &[name, bytes] : before) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/f.zorcfg");
        if (!bytes.isNull()) {
            write_bytes(path, bytes);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
        DOMArchive direct;
        direct.indent = 0;
        EXPECT_EQ(direct.write_file(path.toStdString(), &late), 0);
        EXPECT_EQ(read_bytes(path), expected);
        // Compares two truths: the old time must remain exactly when the file already held the
        // expected bytes. Rewriting an identical file fails, and so does leaving a different one
        // alone.
        EXPECT_EQ(QFileInfo(path).lastModified().toUTC() == old, bytes == expected);
        // Hidden files are listed too, so a temporary file left beside the target would be found.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"f.zorcfg"});
    }
}

TEST(IoArchive, NotWellFormedXml)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/bad.zorcfg");
    write_bytes(path, "<T><a>1</T>");

    DOMArchive quiet;
    EXPECT_EQ(quiet.read_file(path.toStdString()), 100);
    T t;
    t.a = 7;
    quiet.deserialize(&t); // empty document: the root gets its defaults
    EXPECT_EQ(t.a, 42u);

    DOMArchive loud;
    loud.set_throw(true);
    try {
        loud.read_file(path.toStdString());
        // FAIL returns from the test and throws nothing, so the handlers below do not take it for
        // the archive's exception.
        FAIL() << "no exception";
    } catch (const qvo::utils::QFileError &) {
        FAIL() << "a syntax error is not a file error";
    } catch (const std::runtime_error &e) {
        EXPECT_STRNE(e.what(), "");
    }
}

// A document of another kind than the class asked for is one more failure:
// a status, or, under set_throw, an exception, never both; nothing of it is
// kept for deserialize.  Under another root tag, and under the class's own
// over none of its fields.
TEST(IoArchive, ADocumentOfAnotherKindIsAStatusOrAnException)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/notes.xml");
    // Needed just to reach T's metaobject, which tells read_file what kind of document to expect.
    T probe;
    const IMetaobject &metaobject = *probe.metaobject();
    for (const QByteArray &text : {QByteArray("<notes><item>7</item></notes>"), QByteArray("<T><item>7</item></T>")}) {
        SCOPED_TRACE(text.toStdString());
        write_bytes(path, text);
        DOMArchive quiet;
        // Starts at a value that is not expected, so a call that throws cannot leave a status that
        // looks right.
        int status = -1;
        EXPECT_NO_THROW(status = quiet.read_file(path.toStdString(), metaobject));
        // The number is pinned as well as the constant, so changing kOtherDocument alone is
        // noticed.
        EXPECT_EQ(status, 102);
        EXPECT_EQ(status, kOtherDocument);
        T t;
        t.a = 7;
        quiet.deserialize(&t); // nothing read: the root gets its defaults
        EXPECT_EQ(t.a, 42u);

        DOMArchive loud;
        loud.set_throw(true);
        try {
            loud.read_file(path.toStdString(), metaobject);
            // Records the failure without leaving the test, so the second document is still tried.
            ADD_FAILURE() << "no exception";
        } catch (const OtherDocument &e) {
            EXPECT_EQ(std::string(e.what()), path.toStdString());
        }
    }
    // The accepted counterpart: two of T's fields are present and b, s and p are missing. A
    // document does not have to be complete to count as T's.
    write_bytes(path, "<T><a>5</a><v><sequence/></v></T>");
    DOMArchive of;
    EXPECT_EQ(of.read_file(path.toStdString(), metaobject), 0);
}

TEST(IoArchive, MissingFileStatus)
{
    QTemporaryDir dir;
    DOMArchive a;
    // A missing file has a status of its own, distinct from 100 for bad syntax and 102 for another
    // kind of document.
    EXPECT_EQ(a.read_file((dir.path() + QStringLiteral("/none")).toStdString()), 5);
}

TEST(IoArchive, DeviceVariants)
{
    T t;
    fill_worked_example(t);
    DOMArchive out;
    out.indent = 0;
    out.serialize(&t);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    EXPECT_EQ(out.write(&buffer), 0);
    EXPECT_EQ(bytes, read_bytes(fixture("worked_example.zorcfg")));

    RefusingDevice refusing;
    EXPECT_EQ(out.write(&refusing), 101);
    // A new device, so that whatever state the first attempt left behind plays no part in the
    // second.
    RefusingDevice refusing2;
    out.set_throw(true);
    try {
        out.write(&refusing2);
        FAIL() << "no exception";
    } catch (const qvo::io::exception &e) {
        // The exception carries the same code that the quiet call returned, so callers can treat
        // both ways of reporting alike.
        EXPECT_EQ(e.code(), 101);
    }

    QByteArray bad("<T>");
    QBuffer badBuffer(&bad);
    DOMArchive in;
    EXPECT_EQ(in.read(&badBuffer), 100);
}

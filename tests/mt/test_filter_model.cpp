// The trace filter model: defaults, reset, copies, the schema and a round
// trip through the XML archive in memory.
#include "compoundtypes.h"
#include "domarchive.h"
#include "exceptions.h"
#include "field.h"
#include "mtfilter.h"
#include "type_walk.h"
#include "types.h"

#include <QBuffer>
#include <QDomElement>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Every entry of the array true.
template<std::size_t N>
bool allTrue(const bool (&a)[N])
{
    for (bool b : a) {
        if (!b)
            return false;
    }
    return true;
}

// The round trip uses this to show that a cleared row came back cleared. It is not the negation of
// allTrue: a row with mixed entries gives true here and false there.
template<std::size_t N>
bool anyTrue(const bool (&a)[N])
{
    for (bool b : a) {
        if (b)
            return true;
    }
    return false;
}

// The checks are EXPECT, so one call reports each array that differs instead of stopping at the
// first. Callers ASSERT the vector's size before they index it for this call.
void expectFreshTable(const CommandWordFilter &t)
{
    EXPECT_TRUE(allTrue(t.rt));
    EXPECT_TRUE(allTrue(t.tx));
    EXPECT_TRUE(allTrue(t.sa));
    EXPECT_TRUE(allTrue(t.wc));
    // allTrue takes its length from the array's declaration, so the last indices are named here as
    // well: 31 for the address, subaddress and word count arrays, 1 for the direction.
    EXPECT_TRUE(t.rt[31] && t.sa[31] && t.wc[31] && t.tx[0] && t.tx[1]);
}

// Puts a table in the opposite state to a new one. A test can then tell entries that were really
// copied, reset or read back from entries that merely kept their default of true.
void clearTable(CommandWordFilter &t)
{
    std::fill(std::begin(t.rt), std::end(t.rt), false);
    std::fill(std::begin(t.tx), std::end(t.tx), false);
    std::fill(std::begin(t.sa), std::end(t.sa), false);
    std::fill(std::begin(t.wc), std::end(t.wc), false);
}

// Keeps the order of the iteration, so comparing the result with a list checks the order of the
// fields as well as their names.
std::vector<std::string> fieldNames(qvo::io::IMetaobject *mo)
{
    std::vector<std::string> names;
    for (auto it = mo->fields_begin(); it != mo->fields_end(); ++it)
        names.push_back((*it)->name());
    return names;
}

// The function returns a value, so it can't use ASSERT, which needs a void function. A missing
// name is only recorded as a failure, and callers use the pointer at once, so the name has to
// exist in the metaobject.
qvo::io::IField *field(qvo::io::IMetaobject *mo, const char *name)
{
    qvo::io::IField *f = mo->field(name);
    EXPECT_NE(f, nullptr) << name;
    return f;
}

} // namespace

TEST(MtFilterModel, ANewFilterHasItsDefaultsAndOneFreshTable)
{
    const MtFilter f;
    EXPECT_FALSE(f.enable_filter);
    EXPECT_FALSE(f.errors_only);
    EXPECT_FALSE(f.check_channel);
    EXPECT_TRUE(f.chA);
    EXPECT_TRUE(f.chB);
    EXPECT_FALSE(f.check_format);
    EXPECT_TRUE(allTrue(f.accept_formats));
    EXPECT_TRUE(f.accept_formats[10]);
    EXPECT_FALSE(f.check_command_word);
    EXPECT_FALSE(f.check_status_bits);
    // 0x07FF sets bits 0 to 10, so by default none of the address bits above them takes part in
    // the status test.
    EXPECT_EQ(f.status_bits, 0x07FF);
    EXPECT_EQ(f.additional, 0u);
    ASSERT_EQ(f.command_word_filter.size(), 1u);
    expectFreshTable(f.command_word_filter[0]);
}

TEST(MtFilterModel, ResetTurnsThreeEditedTablesIntoOneFreshTable)
{
    MtFilter f;
    f.enable_filter = f.errors_only = f.check_channel = f.check_format = f.check_command_word = true;
    f.check_status_bits = true;
    f.chA = f.chB = false;
    f.accept_formats[0] = f.accept_formats[10] = false;
    f.status_bits = 0x0400;
    f.additional = 7;
    // A new filter already has one table, so this adds two. All three are then cleared, and
    // whichever table were left over after the reset would show up as not fresh.
    f.command_word_filter.resize(3);
    for (CommandWordFilter &t : f.command_word_filter)
        clearTable(t);

    f.reset();

    ASSERT_EQ(f.command_word_filter.size(), 1u);
    expectFreshTable(f.command_word_filter[0]);
    EXPECT_FALSE(f.enable_filter || f.errors_only || f.check_channel || f.check_format || f.check_command_word
                 || f.check_status_bits);
    EXPECT_TRUE(f.chA && f.chB);
    EXPECT_TRUE(allTrue(f.accept_formats));
    EXPECT_EQ(f.status_bits, 0x07FF);
    EXPECT_EQ(f.additional, 0u);
}

TEST(MtFilterModel, CopiesAreFull)
{
    CommandWordFilter t;
    clearTable(t);
    // Only the ends of the arrays are set and their neighbours stay false, so a copy that stops
    // one entry short, or fills everything with one value, is noticed.
    t.rt[31] = t.sa[31] = t.wc[31] = true;
    t.tx[0] = t.tx[1] = true;
    t.rt[0] = true;

    const CommandWordFilter copied(t);
    EXPECT_TRUE(copied.rt[31] && copied.sa[31] && copied.wc[31] && copied.tx[0] && copied.tx[1] && copied.rt[0]);
    EXPECT_FALSE(copied.rt[1] || copied.sa[0] || copied.wc[0]);

    // This table starts with every entry true, so the false entries at index 30 below can only
    // have come from the assignment.
    CommandWordFilter assigned;
    assigned = t;
    EXPECT_TRUE(assigned.rt[31] && assigned.sa[31] && assigned.wc[31] && assigned.tx[0] && assigned.tx[1]);
    EXPECT_FALSE(assigned.rt[30] || assigned.sa[30] || assigned.wc[30]);

    MtFilter f;
    f.check_format = true;
    f.accept_formats[4] = false;
    f.status_bits = 0x0123;
    f.additional = 9;
    // Two unlike tables: the first mostly false, the second fresh. The target starts with one
    // table, so the assignment has to change the length of its vector too.
    f.command_word_filter = {t, CommandWordFilter()};
    MtFilter g;
    g = f;
    f.command_word_filter[0].rt[31] = false; // the copy shares nothing
    EXPECT_TRUE(g.check_format);
    EXPECT_FALSE(g.accept_formats[4]);
    EXPECT_TRUE(g.accept_formats[5]);
    EXPECT_EQ(g.status_bits, 0x0123);
    EXPECT_EQ(g.additional, 9u);
    ASSERT_EQ(g.command_word_filter.size(), 2u);
    EXPECT_TRUE(g.command_word_filter[0].rt[31]);
    EXPECT_FALSE(g.command_word_filter[0].rt[30]);
    expectFreshTable(g.command_word_filter[1]);
}

TEST(MtFilterModel, SchemaNamesTheFieldsInOrderWithTheirTypeObjects)
{
    CommandWordFilter t;
    MtFilter f;
    qvo::io::IMetaobject *cmo = t.metaobject();
    qvo::io::IMetaobject *fmo = f.metaobject();
    EXPECT_EQ(cmo->tag_name(), "CommandWordFilter");
    EXPECT_EQ(fmo->tag_name(), "MtFilter");
    // The keys are upper case while the members are rt, tx, sa and wc. The same keys are the
    // element names that the XML test looks up.
    EXPECT_EQ(fieldNames(cmo), (std::vector<std::string>{"RT", "TX", "SA", "WC"}));
    EXPECT_EQ(fieldNames(fmo),
              (std::vector<std::string>{"enable_filter", "errors_only", "check_channel", "chA", "chB", "check_format",
                                        "accept_formats", "check_command_word", "command_word_filter",
                                        "check_status_bits", "status_bits", "additional"}));
    EXPECT_FALSE(cmo->is_abstract() || cmo->strict_tag() || fmo->is_abstract() || fmo->strict_tag());

    // Kinds: 3 bool, 8 fixed array, 7 container, 6 class, 0 integer.
    EXPECT_EQ(field(fmo, "errors_only")->kind(), 3);
    EXPECT_EQ(field(fmo, "accept_formats")->kind(), 8);
    EXPECT_EQ(field(fmo, "status_bits")->kind(), 0);
    EXPECT_EQ(field(fmo, "additional")->kind(), 0);
    qvo::io::IField *vector = field(fmo, "command_word_filter");
    EXPECT_EQ(vector->kind(), 7);
    // The cast gives null if the type object doesn't implement the container interface, hence the
    // ASSERT before its first use.
    auto *container = dynamic_cast<const qvo::io::IContainerType *>(vector->type());
    ASSERT_NE(container, nullptr);
    EXPECT_TRUE(container->resizable());
    EXPECT_EQ(container->element_type()->kind(), 6);
    EXPECT_EQ(field(cmo, "TX")->kind(), 8);

    auto *tx = dynamic_cast<const qvo::io::IContainerType *>(field(cmo, "TX")->type());
    ASSERT_NE(tx, nullptr);
    EXPECT_EQ(tx->element_type()->kind(), 3);
    EXPECT_EQ(tx->elements(field(cmo, "TX")->address(&t)).size(), 2u);
    auto *rt = dynamic_cast<const qvo::io::IContainerType *>(field(cmo, "RT")->type());
    ASSERT_NE(rt, nullptr);
    const std::vector<void *> entries = rt->elements(field(cmo, "RT")->address(&t));
    ASSERT_EQ(entries.size(), 32u);
    // The entry is the address of the member itself, so elements() hands out pointers into the
    // object and writing through them changes the table.
    EXPECT_EQ(entries[31], static_cast<void *>(&t.rt[31]));

    // The metaobjects make and reset objects of their class.
    std::unique_ptr<qvo::io::ISerializable> made(fmo->create());
    // The unique_ptr keeps ownership of the created object; this pointer only looks at it as a
    // filter and must not be deleted.
    auto *madeFilter = dynamic_cast<MtFilter *>(made.get());
    ASSERT_NE(madeFilter, nullptr);
    EXPECT_EQ(madeFilter->command_word_filter.size(), 1u);
    madeFilter->additional = 5;
    fmo->reset(madeFilter);
    EXPECT_EQ(madeFilter->additional, 0u);
}

TEST(MtFilterModel, ResizingABoolArrayThrowsNotSupported)
{
    CommandWordFilter t;
    MtFilter f;
    // The first entry spells out the tuple type, and the bare braces after it take their type from
    // it. The requested size 3 is larger than TX with its 2 entries and smaller than the other
    // arrays, so growing and shrinking are both refused.
    for (const auto &[mo, object, name] :
         {std::tuple<qvo::io::IMetaobject *, qvo::io::ISerializable *, const char *>{t.metaobject(), &t, "WC"},
          {t.metaobject(), &t, "TX"},
          {f.metaobject(), &f, "accept_formats"}}) {
        qvo::io::IField *fld = field(mo, name);
        auto *array = dynamic_cast<const qvo::io::IContainerType *>(fld->type());
        ASSERT_NE(array, nullptr) << name;
        EXPECT_FALSE(array->resizable()) << name;
        // A try block instead of EXPECT_THROW, because the message is checked too. The line after
        // resize() is reached only if nothing was thrown.
        try {
            array->resize(fld->address(object), 3);
            ADD_FAILURE() << name << ": resize did not throw";
        } catch (const qvo::io::not_sup &e) {
            EXPECT_STREQ(e.what(), "Action not supported");
        }
    }
}

TEST(MtFilterModel, RoundTripThroughTheXmlArchiveKeepsEveryValue)
{
    // Nearly every value set here differs from its default, so a field that the archive skipped
    // would come back with the wrong value.
    MtFilter f;
    f.enable_filter = true;
    f.errors_only = true;
    f.check_channel = true;
    f.chA = false;
    f.check_format = true;
    f.accept_formats[0] = false;
    f.accept_formats[10] = false;
    f.check_command_word = true;
    f.check_status_bits = true;
    // This value has a leading zero and a letter digit, so the text "04A1" below shows both the
    // padding to four digits and the upper case.
    f.status_bits = 0x04A1;
    f.additional = 123456;
    CommandWordFilter a;
    a.rt[31] = false;
    a.tx[1] = false;
    a.sa[0] = false;
    a.wc[17] = false;
    // The first table has single false entries among true ones, this one a single true entry among
    // false ones. Swapped or merged tables would fail the checks at the end.
    CommandWordFilter b;
    clearTable(b);
    b.rt[5] = true;
    f.command_word_filter = {a, b};

    qvo::io::DOMArchive out;
    out.serialize(&f);
    QBuffer buffer;
    ASSERT_EQ(out.write(&buffer), 0);
    const QByteArray xml = buffer.data();

    // Element names: the tags and the field keys, status_bits in "%04X".
    const QDomElement root = out.documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("MtFilter"));
    EXPECT_EQ(root.firstChildElement(QStringLiteral("status_bits")).text(), QStringLiteral("04A1"));
    EXPECT_EQ(root.firstChildElement(QStringLiteral("additional")).text(), QStringLiteral("123456"));
    EXPECT_EQ(root.firstChildElement(QStringLiteral("chA")).text(), QStringLiteral("FALSE"));
    const QDomElement tables =
        root.firstChildElement(QStringLiteral("command_word_filter")).firstChildElement(QStringLiteral("sequence"));
    const QDomElement first = tables.firstChildElement();
    EXPECT_EQ(first.tagName(), QStringLiteral("CommandWordFilter"));
    EXPECT_EQ(first.nextSiblingElement().tagName(), QStringLiteral("CommandWordFilter"));
    for (const char *key : {"RT", "TX", "SA", "WC"})
        EXPECT_FALSE(first.firstChildElement(QString::fromLatin1(key)).isNull()) << key;
    // simplified() reduces runs of white space to single blanks, so the check doesn't depend on
    // how the archive lays out the values. tx[0] is true and tx[1] false, which gives "TRUE
    // FALSE".
    EXPECT_EQ(first.firstChildElement(QStringLiteral("TX")).text().simplified(), QStringLiteral("TRUE FALSE"));

    MtFilter g;
    // The target starts with four tables and the archive holds two, so reading has to replace the
    // vector's contents and not append to them or leave the surplus.
    g.command_word_filter.resize(4);
    qvo::io::DOMArchive in;
    QBuffer source;
    source.setData(xml);
    ASSERT_EQ(in.read(&source), 0);
    in.deserialize(&g);

    EXPECT_TRUE(g.enable_filter && g.errors_only && g.check_channel && g.check_format && g.check_command_word
                && g.check_status_bits);
    EXPECT_FALSE(g.chA);
    EXPECT_TRUE(g.chB);
    EXPECT_FALSE(g.accept_formats[0] || g.accept_formats[10]);
    for (int i = 1; i < 10; ++i)
        EXPECT_TRUE(g.accept_formats[i]) << i;
    EXPECT_EQ(g.status_bits, 0x04A1);
    EXPECT_EQ(g.additional, 123456u);
    ASSERT_EQ(g.command_word_filter.size(), 2u);
    const CommandWordFilter &ga = g.command_word_filter[0];
    const CommandWordFilter &gb = g.command_word_filter[1];
    EXPECT_FALSE(ga.rt[31] || ga.tx[1] || ga.sa[0] || ga.wc[17]);
    // Entries next to the cleared ones, such as 30 beside rt[31] and 16 beside wc[17], must still
    // be true, which catches values shifted by one.
    EXPECT_TRUE(ga.rt[30] && ga.tx[0] && ga.sa[31] && ga.wc[31] && ga.wc[16]);
    EXPECT_TRUE(gb.rt[5]);
    // Counting finds stray true entries at other addresses. With rt[5] already known to be true, a
    // count of 1 means it is the only one.
    int trueEntries = 0;
    for (bool v : gb.rt)
        trueEntries += v ? 1 : 0;
    EXPECT_EQ(trueEntries, 1);
    EXPECT_FALSE(anyTrue(gb.tx) || anyTrue(gb.sa) || anyTrue(gb.wc));
}

// The filters go through the archive too, which casts their type objects by
// the kinds they give: each is the one interface its kind names, the fixed
// arrays only the filters hold among them.  A wrong one fails by its name.
TEST(MtFilterModel, EveryTypeOfTheFilterIsTheInterfaceItsKindNames)
{
    MtFilter filter;
    zor::test::TypeWalk walk;
    walk.object(&filter);
    // Comparing with an empty set, not testing for emptiness, makes a failure print the names that
    // were collected.
    EXPECT_EQ(walk.wrong, std::set<std::string>{});
    const std::set<int> held = {qvo::io::kind_int, qvo::io::kind_bool, qvo::io::kind_class, qvo::io::kind_container,
                                qvo::io::kind_array};
    // The sets must be equal, so the test fails if the walk misses one of these kinds and also if
    // it meets another one. A new kind of field in the filter has to be added to the list.
    EXPECT_EQ(walk.kinds, held);
}

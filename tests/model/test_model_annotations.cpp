// A configuration file is a text people annotate: a comment or a processing
// instruction between any two tags of a file the writers made changes no
// value, wherever it stands, and neither does a heading, a line or a note
// element beside the element that holds a field's content, or blanks around
// a value that is no string.  Before, the reading took an element's first
// child node for its content and a text up to the first comment, so that a
// comment after <rt> dropped every terminal, and the next save wrote the
// file without them; then its first child element or text, so that a
// heading or a <note/> there did the same.
//
// Every property is checked over both views the reading reads: the
// archive's tree, read from the file, and Qt's DOM, which keeps the
// comments and instructions the tree drops, so that the reading's own
// passing-over of them is tested too.

#include "annotations.h"
#include "config.h"
#include "config_builders.h"
#include "domarchive.h"
#include "model_test_util.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

using namespace zor::device;
using modeltest::fixture;
using modeltest::load_from_string;
using modeltest::save_to_string;

namespace {

// The file the writers make of a configuration filled by fill.
template<typename Fill>
std::string written(Fill fill)
{
    Config config;
    fill(config);
    return save_to_string(&config);
}

// The two views the reading reads a document through.
enum class View { Tree, Dom };

const View kViews[] = {View::Tree, View::Dom};

const char *view_name(View view)
{
    return view == View::Tree ? "the tree" : "a DOM";
}

// The configuration read from text: from a file, through the archive's tree,
// or from the document set as a DOM.
void read_into(Config *config, const std::string &text, View view)
{
    if (view == View::Tree) {
        load_from_string(config, text);
        return;
    }
    qvo::io::DOMArchive archive;
    QString error;
    if (!archive.setContent(QByteArray::fromStdString(text), &error))
        throw std::runtime_error("no XML for the DOM: " + error.toStdString());
    archive.deserialize(config);
}

// What the configuration read from text writes: every value it holds.
std::string read_back(const std::string &text, View view = View::Tree)
{
    Config config;
    read_into(&config, text, view);
    return save_to_string(&config);
}

// The configuration's strings, whose blanks are theirs: every other value's
// text may stand between blanks.  (A string missing here fails the
// property, blanks added to it being read.)
const std::set<std::string> &string_tags()
{
    static const std::set<std::string> tags = {"rsname", "datetime"};
    return tags;
}

// The bytes of the bus monitor's demonstration configuration.
std::string monitor_demo()
{
    QFile file(QString::fromLocal8Bit(qgetenv("ZOR_TEST_SOURCE_DIR"))
               + QStringLiteral("/tests/mt/fixtures/monitor_demo.zorcfg"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("no monitor_demo.zorcfg");
    return file.readAll().toStdString();
}

// Whether two files the writers made hold the same values; where not, the
// first line that differs, not the megabytes around it.
testing::AssertionResult same_values(const std::string &read, const std::string &expected)
{
    if (read == expected)
        return testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < read.size() && at < expected.size() && read[at] == expected[at])
        ++at;
    const std::size_t line = std::size_t(std::count(expected.begin(), expected.begin() + long(at), '\n')) + 1;
    const std::size_t start = expected.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    return testing::AssertionFailure() << "line " << line << " reads \"" << read.substr(from, 60) << "\", not \""
                                       << expected.substr(from, 60) << "\"";
}

// text with insert put right after the first occurrence of after.
std::string inserted(std::string text, const std::string &after, const std::string &insert)
{
    const std::size_t at = text.find(after);
    if (at == std::string::npos)
        throw std::runtime_error("no " + after + " in the file");
    return text.insert(at + after.size(), insert);
}

// text with insert put right before the first occurrence of before.
std::string inserted_before(std::string text, const std::string &before, const std::string &insert)
{
    const std::size_t at = text.find(before);
    if (at == std::string::npos)
        throw std::runtime_error("no " + before + " in the file");
    return text.insert(at, insert);
}

} // namespace

// The places operators reported, each of which lost something: every
// terminal, the whole frame, a message, its command words, a number.
TEST(Annotations, ACommentWhereverItStandsLosesNothing)
{
    const std::string rich = written(modeltest::fill_rich);
    struct Case
    {
        const char *what;
        std::string text;
    };
    const std::string comment = "<!-- terminals of the stand -->";
    const Case cases[] = {
        {"after <rt>", inserted(rich, "<rt>", comment)},
        {"after <rt>, on a line of its own", inserted(rich, "<rt>", "\n" + comment)},
        {"after <messages>", inserted(rich, "<messages>", comment)},
        {"between </ptr> and <ptr>", inserted(rich, "</ptr>\n", comment)},
        {"after <ptr>", inserted(rich, "<ptr>", comment)},
        {"after <commandwords>", inserted(rich, "<commandwords>", comment)},
        {"after <sequence> of the command words", inserted(rich, "<commandwords>\n<sequence>", comment)},
        {"a processing instruction after <rt>", inserted(rich, "<rt>", "<?note x?>")},
        {"a processing instruction after <common>", inserted(rich, "<common>", "<?note x?>")},
        {"before the root", comment + "\n" + rich},
        {"after the root", rich + comment + "\n"},
    };
    const std::string plain = read_back(rich);
    for (const View view : kViews) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", through " + view_name(view));
            Config config;
            read_into(&config, c.text, view);
            // fill_rich's three terminals and twenty messages.
            EXPECT_EQ(config.rt.size(), 3u);
            EXPECT_EQ(config.bc.messages.size(), 20u);
            EXPECT_TRUE(same_values(save_to_string(&config), plain));
        }
    }
}

// What operators wrote into the monitor's demonstration file, each of which
// lost something and was saved over at the next start: the terminals, a
// frame's messages, a terminal's settings (its address read as 0), a
// message, the command words.  Each loads every value.
TEST(Annotations, AHeadingOrANoteBesideAFieldsContentLosesNothing)
{
    const std::string demo = monitor_demo();
    struct Case
    {
        const char *what;
        std::string text;
    };
    const Case cases[] = {
        {"a line before the terminals' sequence", inserted(demo, "<rt>", "\nterminals of the stand:")},
        {"a word before the terminals' sequence", inserted(demo, "<rt>", "x")},
        {"a line before a frame's sequence", inserted(demo, "<messages>", "\nframe 1")},
        {"a note element before a frame's sequence", inserted(demo, "<messages>", "<note/>")},
        {"a line before a terminal", inserted_before(demo, "\n<RtConfig>", "\nterminal 1")},
        {"a note element before a message", inserted_before(demo, "\n<BcMessage>", "<note/>")},
        {"a note element before the command words' sequence", inserted(demo, "<commandwords>", "<note/>")},
        {"a note with text before the command words' sequence",
         inserted(demo, "<commandwords>", "<note>командные слова</note>")},
        {"a line before the controller's settings", inserted(demo, "<bc>", "\ncontroller")},
        {"a note element before the controller's settings", inserted(demo, "<bc>", "<note>x</note>")},
        {"a note after the terminals' sequence", inserted_before(demo, "\n</rt>", "<note/>")},
        {"a note after a message", inserted_before(demo, "\n</ptr>", "<note>x</note>")},
    };
    const std::string plain = read_back(demo);
    Config expected;
    load_from_string(&expected, demo);
    ASSERT_GE(expected.rt.size(), 2u);
    ASSERT_GE(expected.bc.messages.size(), 2u);
    ASSERT_NE(expected.rt[0]->RT_Number, 0);
    for (const View view : kViews) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", through " + view_name(view));
            ASSERT_NE(c.text, demo);
            Config config;
            read_into(&config, c.text, view);
            ASSERT_EQ(config.rt.size(), expected.rt.size());
            EXPECT_EQ(config.rt[0]->RT_Number, expected.rt[0]->RT_Number);
            EXPECT_EQ(config.bc.messages.size(), expected.bc.messages.size());
            EXPECT_TRUE(same_values(save_to_string(&config), plain));
        }
    }
}

// Blanks around a value that is no string are no part of it: an editor that
// put values on lines of their own turned every TRUE into FALSE and every
// bus B into A; a number read the same already.  A string's blanks are its.
TEST(Annotations, BlanksAroundAValueAreNoPartOfItButForAString)
{
    const std::string rich = written(modeltest::fill_rich);
    Config expected;
    load_from_string(&expected, rich);
    ASSERT_FALSE(expected.bc.messages.empty());
    struct Case
    {
        const char *what;
        std::string element; // the first element so opened
        std::string value;   // its text, in place of the written one
        std::function<bool(const Config &)> read;
    };
    const Case cases[] = {
        {"a boolean on a line of its own", "<common_start>", "\nFALSE\n",
         [](const Config &c) { return !c.bc.common_start; }},
        {"a boolean after a tab", "<common_start>", "\tTRUE", [](const Config &c) { return c.bc.common_start; }},
        {"a choice on a line of its own", "<chn>", "\nB\n", [](const Config &c) { return c.bc.messages[0]->chn; }},
        {"a choice after blanks", "<chn>", "  A", [](const Config &c) { return !c.bc.messages[0]->chn; }},
        {"a number on a line of its own", "<resp_tout>", "\n25\n",
         [](const Config &c) { return c.common.resp_tout == 25; }},
        {"a string keeps its blanks", "<rsname>", "\nVXI0::5\n",
         [](const Config &c) { return c.rsname == "\nVXI0::5\n"; }},
    };
    for (const View view : kViews) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", through " + view_name(view));
            std::string text = rich;
            const std::size_t at = text.find(c.element);
            ASSERT_NE(at, std::string::npos);
            const std::size_t from = at + c.element.size();
            text.replace(from, text.find('<', from) - from, c.value);
            Config config;
            read_into(&config, text, view);
            EXPECT_TRUE(c.read(config));
        }
    }
}

// A comment or a processing instruction inside a value: the text around it
// is one.
TEST(Annotations, AValueIsItsTextJoinedAcrossComments)
{
    const std::string rich = written(modeltest::fill_rich);
    const std::size_t at = rich.find("<resp_tout>");
    ASSERT_NE(at, std::string::npos);
    struct Case
    {
        const char *value;
        std::uint16_t read;
    };
    const Case cases[] = {
        {"2<!-- c -->5", 25},
        {"2<?note x?>5", 25},
        {"<!-- c -->25", 25},
        {"25<!-- c -->", 25},
        {"<![CDATA[2]]><!-- c -->5", 25},
        {"1<!-- a --><!-- b -->0<?pi?>3", 103},
    };
    for (const View view : kViews) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.value) + ", through " + view_name(view));
            std::string text = rich;
            const std::size_t end = text.find("</resp_tout>", at);
            text.replace(at + 11, end - at - 11, c.value);
            Config config;
            read_into(&config, text, view);
            EXPECT_EQ(config.common.resp_tout, c.read);
        }
    }
}

namespace {

// The files the property is checked over: the default configuration, the
// fixture with one of each, a rich one, and values holding a '>' and blank
// lines.
struct File
{
    const char *what;
    std::string text;
};

std::vector<File> writers_files()
{
    return {
        {"the default", written([](Config &) {})},
        {"one of each", fixture("one_of_each.zorcfg")},
        {"a rich one", written(modeltest::fill_rich)},
        // A '>' is text in a value, and a value may end in blank lines:
        // a note with blanks of their own after them would lengthen it.
        {"values with '>' and blank lines", written([](Config &c) {
             c.rsname = "VXI::5> \n";
             c.datetime = "18.12.2026 a>b\n\n";
         })},
        {"the monitor's demonstration", monitor_demo()},
    };
}

} // namespace

// The property, over files the writers made (and the fullest one the
// workbench holds, below): a note of every kind between every two tokens,
// or at places chosen at random, and the configuration reads the same as
// from the file without them, through either view.
TEST(Annotations, NotesBetweenAnyTwoTagsChangeNoValue)
{
    const std::vector<modeltest::Note> &notes = modeltest::kinds_of_note();
    for (const File &f : writers_files()) {
        const std::string plain = read_back(f.text);
        const std::vector<modeltest::Place> places = modeltest::places_between_tokens(f.text);
        ASSERT_GT(places.size(), 10u) << f.what;
        for (const View view : kViews) {
            const std::string where = std::string(f.what) + ", through " + view_name(view);
            for (std::size_t kind = 0; kind < notes.size(); ++kind) {
                SCOPED_TRACE(where + ", everywhere: " + notes[kind].text);
                EXPECT_TRUE(same_values(
                    read_back(modeltest::with_notes_at(f.text, places, [&](std::size_t) { return notes[kind]; }), view),
                    plain));
            }
            for (std::uint64_t seed = 1; seed <= 20; ++seed) {
                SCOPED_TRACE(where + ", at random, seed " + std::to_string(seed));
                modeltest::NotePlaces random(seed);
                const std::vector<modeltest::Place> some = random.some_of(places, 1 + seed % 7);
                const std::string annotated = modeltest::with_notes_at(
                    f.text, some, [&](std::size_t) -> const modeltest::Note & {
                        return notes[std::size_t(random.next() % notes.size())];
                    });
                EXPECT_TRUE(same_values(read_back(annotated, view), plain));
            }
        }
    }
}

// The same for what a person writes beside the element that holds a field's
// content (a heading, a line, Cyrillic, a note element), for note elements
// beside a null pointer's "NULL" and for blanks around every value that is no
// string: put everywhere, one kind at a time, and at random together with
// comments between any two tokens.
TEST(Annotations, AsidesBesideEveryFieldsContentAndBlanksAroundValuesChangeNoValue)
{
    const std::vector<std::string> &asides = modeltest::kinds_of_aside();
    const std::vector<std::string> &blanks = modeltest::kinds_of_blanks();
    const std::vector<modeltest::Note> &notes = modeltest::kinds_of_note();
    for (const File &f : writers_files()) {
        const std::string plain = read_back(f.text);
        const std::vector<std::size_t> beside = modeltest::places_beside_content(f.text);
        const std::vector<std::size_t> ends = modeltest::atom_text_ends(f.text, string_tags());
        const std::vector<modeltest::Place> between = modeltest::places_between_tokens(f.text);
        const std::vector<std::size_t> nulls = modeltest::null_pointer_ends(f.text);
        const std::vector<std::string> elements = modeltest::note_elements();
        // Every section's content, and every value's both ends.
        ASSERT_GE(beside.size(), 8u) << f.what;
        ASSERT_GT(ends.size(), 20u) << f.what;
        for (const View view : kViews) {
            const std::string where = std::string(f.what) + ", through " + view_name(view);
            for (const std::string &aside : asides) {
                SCOPED_TRACE(where + ", beside every content: " + aside);
                std::vector<modeltest::Insert> inserts;
                for (const std::size_t at : beside)
                    inserts.push_back({at, aside});
                EXPECT_TRUE(same_values(read_back(modeltest::with_inserts(f.text, inserts), view), plain));
            }
            for (const std::string &element : elements) {
                SCOPED_TRACE(where + ", beside every null pointer's NULL: " + element);
                std::vector<modeltest::Insert> inserts;
                for (const std::size_t at : nulls)
                    inserts.push_back({at, element});
                EXPECT_TRUE(same_values(read_back(modeltest::with_inserts(f.text, inserts), view), plain));
            }
            for (const std::string &blank : blanks) {
                SCOPED_TRACE(where + ", around every value: \"" + blank + "\"");
                std::vector<modeltest::Insert> inserts;
                for (const std::size_t at : ends)
                    inserts.push_back({at, blank});
                EXPECT_TRUE(same_values(read_back(modeltest::with_inserts(f.text, inserts), view), plain));
            }
            for (std::uint64_t seed = 1; seed <= 20; ++seed) {
                SCOPED_TRACE(where + ", at random, seed " + std::to_string(seed));
                modeltest::NotePlaces random(seed);
                std::vector<modeltest::Insert> inserts;
                for (const std::size_t at : beside)
                    if (random.next() % 3 == 0)
                        inserts.push_back({at, asides[std::size_t(random.next() % asides.size())]});
                for (const std::size_t at : ends)
                    if (random.next() % 3 == 0)
                        inserts.push_back({at, blanks[std::size_t(random.next() % blanks.size())]});
                for (const std::size_t at : nulls)
                    if (random.next() % 3 == 0)
                        inserts.push_back({at, elements[std::size_t(random.next() % elements.size())]});
                // Comments without blanks of their own: where blanks alone
                // stand, others too.
                for (const modeltest::Place &place : random.some_of(between, 1 + seed % 7)) {
                    const modeltest::Note &note = notes[std::size_t(random.next() % notes.size())];
                    inserts.push_back({place.at, note.blanks && !place.between_tags ? notes.front().text : note.text});
                }
                EXPECT_TRUE(same_values(read_back(modeltest::with_inserts(f.text, inserts), view), plain));
            }
        }
    }
}

TEST(Annotations, NotesThroughoutTheFullestConfigurationChangeNoValue)
{
    const std::string text = written(modeltest::fill_maximal);
    const std::string plain = read_back(text);
    const std::vector<modeltest::Place> places = modeltest::places_between_tokens(text);
    modeltest::NotePlaces random(7);
    const std::string annotated = modeltest::with_notes_at(text, places, [&](std::size_t) -> const modeltest::Note & {
        return modeltest::kinds_of_note()[std::size_t(random.next() % modeltest::kinds_of_note().size())];
    });
    EXPECT_TRUE(same_values(read_back(annotated), plain));
    // Beside every content, and around every value.
    std::vector<modeltest::Insert> inserts;
    for (const std::size_t at : modeltest::places_beside_content(text))
        inserts.push_back({at, modeltest::kinds_of_aside()[random.next() % modeltest::kinds_of_aside().size()]});
    for (const std::size_t at : modeltest::atom_text_ends(text, string_tags()))
        inserts.push_back({at, modeltest::kinds_of_blanks()[random.next() % modeltest::kinds_of_blanks().size()]});
    EXPECT_TRUE(same_values(read_back(modeltest::with_inserts(text, inserts)), plain));
}

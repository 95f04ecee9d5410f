// A configuration file is a text people annotate: a comment or a processing
// instruction between any two tags of a file the writers made changes no
// value, wherever it stands.  Before, the reading took an element's first
// child node for its content and a text up to the first comment, so that a
// comment after <rt> dropped every terminal, and the next save wrote the
// file without them.

#include "annotations.h"
#include "config.h"
#include "config_builders.h"
#include "model_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// What the configuration read from text writes: every value it holds.
std::string read_back(const std::string &text)
{
    Config config;
    load_from_string(&config, text);
    return save_to_string(&config);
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
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Config config;
        load_from_string(&config, c.text);
        // fill_rich's three terminals and twenty messages.
        EXPECT_EQ(config.rt.size(), 3u);
        EXPECT_EQ(config.bc.messages.size(), 20u);
        EXPECT_TRUE(same_values(save_to_string(&config), plain));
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
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        std::string text = rich;
        const std::size_t end = text.find("</resp_tout>", at);
        text.replace(at + 11, end - at - 11, c.value);
        Config config;
        load_from_string(&config, text);
        EXPECT_EQ(config.common.resp_tout, c.read);
    }
}

// The property, over files the writers made (the default configuration,
// the fixture with one of each, a rich one, the fullest one the workbench
// holds): a note of every kind between every two tokens, or at places
// chosen at random, and the configuration reads the same as from the file
// without them.
TEST(Annotations, NotesBetweenAnyTwoTagsChangeNoValue)
{
    struct File
    {
        const char *what;
        std::string text;
    };
    const File files[] = {
        {"the default", written([](Config &) {})},
        {"one of each", fixture("one_of_each.zorcfg")},
        {"a rich one", written(modeltest::fill_rich)},
        // A '>' is text in a value, and a value may end in blank lines:
        // a note with blanks of its own after them would lengthen it.
        {"values with '>' and blank lines", written([](Config &c) {
             c.rsname = "VXI::5> \n";
             c.datetime = "18.12.2026 a>b\n\n";
         })},
    };
    const std::vector<modeltest::Note> &notes = modeltest::kinds_of_note();
    for (const File &f : files) {
        const std::string plain = read_back(f.text);
        const std::vector<modeltest::Place> places = modeltest::places_between_tokens(f.text);
        ASSERT_GT(places.size(), 10u) << f.what;
        for (std::size_t kind = 0; kind < notes.size(); ++kind) {
            SCOPED_TRACE(std::string(f.what) + ", everywhere: " + notes[kind].text);
            EXPECT_TRUE(same_values(
                read_back(modeltest::with_notes_at(f.text, places, [&](std::size_t) { return notes[kind]; })), plain));
        }
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(std::string(f.what) + ", at random, seed " + std::to_string(seed));
            modeltest::NotePlaces random(seed);
            const std::vector<modeltest::Place> some = random.some_of(places, 1 + seed % 7);
            const std::string annotated = modeltest::with_notes_at(
                f.text, some, [&](std::size_t) -> const modeltest::Note & {
                    return notes[std::size_t(random.next() % notes.size())];
                });
            EXPECT_TRUE(same_values(read_back(annotated), plain));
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
}

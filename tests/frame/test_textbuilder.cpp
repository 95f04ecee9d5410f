// The text builder: plain and HTML output, formats and spans, columns,
// padding, line ends and the wrapping of words between two margins.
#include "textbuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using zor::core::TextBuilder;
using zor::core::TextFormat;

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// One scenario: run drives a fresh builder, then the finished text and the column are compared.
// The column is that of the last line, counted in letters and not in UTF-8 bytes.
struct Script
{
    const char *name;
    std::function<void(TextBuilder &)> run;
    const char *expected; // UTF-8
    int column;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Script. Without it a failure would print the bytes of the struct instead of the name.
void PrintTo(const Script &s, std::ostream *os)
{
    *os << s.name;
}

class TextBuilderScript : public ::testing::TestWithParam<Script>
{};

TEST_P(TextBuilderScript, GivesExactText)
{
    const Script &s = GetParam();
    TextBuilder tb;
    s.run(tb);
    // The column is read after text(), so the closing tag that text() adds must not be counted.
    EXPECT_EQ(tb.text().toStdString(), std::string(s.expected));
    EXPECT_EQ(tb.column(), s.column);
}

// The names become parts of the test names, so they have to be unique and consist of letters,
// digits and underscores.
const Script kScripts[] = {
    {"plain_by_default", [](TextBuilder &tb) { tb.append(u("abc")); }, "abc", 3},
    {"html_without_base_flags",
     [](TextBuilder &tb) {
         // The mode is a number: 1 selects HTML, and true in the next script converts to the same
         // 1.
         tb.setHtml(1);
         tb.setBaseFormat(TextFormat());
         tb.append(u("abc"));
     },
     "<pre>abc</pre>", 3},
    {"html_selected_by_true",
     [](TextBuilder &tb) {
         tb.setHtml(true);
         tb.append(u("x"));
     },
     "<pre>x</pre>", 1},
    {"other_modes_are_plain",
     [](TextBuilder &tb) {
         // Mode 2 gives plain text, so neither the pre element nor the base format leaves a trace.
         tb.setHtml(2);
         tb.setBaseFormat(TextFormat(TextFormat::Bold));
         tb.append(u("x"));
     },
     "x", 1},
    {"html_base_bold_black",
     [](TextBuilder &tb) {
         tb.setHtml(true);
         // Black is passed without the Colored flag, and the style therefore names no colour. The
         // next script sets the flag and gets one.
         tb.setBaseFormat(TextFormat(TextFormat::Bold, Qt::black));
         tb.append(u("x"));
     },
     "<pre style=\"font-weight: bold;\">x</pre>", 1},
    {"html_base_bold_red",
     [](TextBuilder &tb) {
         tb.setHtml(true);
         tb.setBaseFormat(TextFormat(TextFormat::Bold | TextFormat::Colored, Qt::red));
         tb.append(u("x"));
     },
     "<pre style=\"font-weight: bold;color: #ff0000\">x</pre>", 1},
    {"bold_then_colour_then_reset_colour",
     [](TextBuilder &tb) {
         // Spans are not nested. Each change of format closes the open span and starts a new one
         // with the complete style, so three formats give three spans in a row, the last one bold
         // again without the colour.
         tb.setHtml(true);
         tb.setFormat(TextFormat(TextFormat::Bold));
         tb.append(u("a"));
         tb.setColor(Qt::red);
         tb.append(u("b"));
         tb.resetColor();
         tb.append(u("c"));
         tb.resetFormat();
     },
     "<pre><span style=\"font-weight: bold;\">a</span>"
     "<span style=\"font-weight: bold;color: #ff0000\">b</span>"
     "<span style=\"font-weight: bold;\">c</span></pre>",
     3},
    {"colour_alone_closes_without_reopening",
     [](TextBuilder &tb) {
         tb.setHtml(true);
         tb.setColor(QColor(0x12, 0xab, 0xcd));
         tb.append(u("1"));
         // With the colour gone no format is left, so the span is closed and no new one is opened
         // for the "2".
         tb.resetColor();
         tb.append(u("2"));
     },
     "<pre><span style=\"color: #12abcd\">1</span>2</pre>", 2},
    {"plain_ignores_formats",
     [](TextBuilder &tb) {
         // In plain mode the format calls are accepted and change neither the text nor the column.
         tb.setFormat(TextFormat(TextFormat::Bold));
         tb.setColor(Qt::blue);
         tb.append(u("ab"));
         tb.resetColor();
         tb.resetFormat();
         tb.append(u("c"));
     },
     "abc", 3},
    {"pad_without_at_least_one_past_target",
     [](TextBuilder &tb) {
         // Twelve letters are already past column 10. With false nothing is added; the next script
         // passes true and gets exactly one blank, ending at 13.
         tb.append(u("123456789012"));
         tb.padTo(10, false);
     },
     "123456789012", 12},
    {"pad_with_at_least_one_past_target",
     [](TextBuilder &tb) {
         tb.append(u("123456789012"));
         tb.padTo(10, true);
     },
     "123456789012 ", 13},
    {"pad_at_target_with_at_least_one",
     [](TextBuilder &tb) {
         // The column equals the target here, so there is nothing to fill up, but "at least one"
         // still adds a blank: 2 becomes 3.
         tb.append(u("12"));
         tb.padTo(2, true);
     },
     "12 ", 3},
    {"pad_up_to_target",
     [](TextBuilder &tb) {
         // Padding from 2 to 5 adds three blanks, and the "x" then ends at column 6.
         tb.append(u("12"));
         tb.padTo(5, false);
         tb.append(u("x"));
     },
     "12   x", 6},
    {"new_line_with_indent",
     [](TextBuilder &tb) {
         // The indent counts towards the column: after the break it starts at 7, not at 0.
         tb.append(u("ab"));
         tb.newLine(7);
     },
     "ab\n       ", 7},
    {"new_line_without_indent",
     [](TextBuilder &tb) {
         tb.append(u("ab"));
         tb.newLine(0);
     },
     "ab\n", 0},
    {"crlf_line_ends",
     [](TextBuilder &tb) {
         tb.setCrLf(true);
         tb.append(u("a"));
         tb.newLine(0);
         tb.append(u("b"));
         tb.newLine(2);
     },
     "a\r\nb\r\n  ", 2},
    {"crlf_switched_back",
     [](TextBuilder &tb) {
         tb.setCrLf(true);
         tb.setCrLf(false);
         tb.newLine(0);
     },
     "\n", 0},
    {"line_ends_and_tags_do_not_count",
     [](TextBuilder &tb) {
         // The second line holds "cd" at column 2 in spite of the tags around it and the
         // two-character line end before it. Padding to 4 therefore adds two blanks, and "e" ends
         // at 5.
         tb.setHtml(true);
         tb.setCrLf(true);
         tb.append(u("ab"));
         tb.newLine(0);
         tb.setColor(Qt::red);
         tb.append(u("cd"));
         tb.resetColor();
         tb.padTo(4, false);
         tb.append(u("e"));
     },
     "<pre>ab\r\n<span style=\"color: #ff0000\">cd</span>  e</pre>", 5},
    {"cyrillic_one_column_a_letter",
     [](TextBuilder &tb) {
         // The word has five letters but ten UTF-8 bytes. Padding to 8 adds three blanks, which
         // shows that letters are counted.
         tb.append(u("Ответ"));
         tb.padTo(8, false);
         tb.append(u("Ж"));
     },
     "Ответ   Ж", 9},
    {"append_space",
     [](TextBuilder &tb) {
         tb.append(u("a"));
         tb.appendSpace();
         tb.append(u("b"));
     },
     "a b", 3},
    {"clear_keeps_the_current_format",
     [](TextBuilder &tb) {
         tb.setHtml(true);
         tb.setColor(Qt::red);
         tb.append(u("a"));
         tb.clear();
         tb.append(u("b"));
         tb.resetColor();
     },
     "<pre>b</span></pre>", 1},
    {"base_format_resets_the_current_one",
     [](TextBuilder &tb) {
         // A new base format starts over: the "a" is dropped along with the current colour, so
         // resetColor() finds no span to close.
         tb.setHtml(true);
         tb.setColor(Qt::red);
         tb.append(u("a"));
         tb.setBaseFormat(TextFormat());
         tb.append(u("b"));
         tb.resetColor();
     },
     "<pre>b</pre>", 1},
    {"set_html_empties_the_text",
     [](TextBuilder &tb) {
         // The builder is in plain mode already, so setHtml() empties the text even when the mode
         // stays the same.
         tb.append(u("gone"));
         tb.setHtml(false);
         tb.append(u("kept"));
     },
     "kept", 4},
    {"markup_passes_unchanged",
     [](TextBuilder &tb) {
         // append() does not escape anything, so a caller with ordinary text in HTML mode has to
         // escape it first. It also counts each character it is given, markup and line breaks
         // included: 6 + 6 = 12. A line break passed this way does not reset the column as
         // newLine() does.
         tb.setHtml(true);
         tb.append(u("a<b>&c"));
         tb.append(u("\n<hr>\n"));
     },
     "<pre>a<b>&c\n<hr>\n</pre>", 12},
};

INSTANTIATE_TEST_SUITE_P(Scripts, TextBuilderScript, ::testing::ValuesIn(kScripts),
                         [](const ::testing::TestParamInfo<Script> &info) { return std::string(info.param.name); });

// The returned value is the column behind the appended text: 3, then 3 + 2 = 5, and 1 again after
// a new line.
TEST(TextBuilder, AppendReturnsTheNewColumn)
{
    TextBuilder tb;
    EXPECT_EQ(tb.append(u("abc")), 3);
    EXPECT_EQ(tb.append(u("Щи")), 5);
    tb.newLine(0);
    EXPECT_EQ(tb.append(u("x")), 1);
}

// text() must put the closing tag into the returned copy and not into the stored text; otherwise
// the second call would show it twice.
TEST(TextBuilder, TextTwiceGivesTheSame)
{
    TextBuilder tb;
    tb.setHtml(true);
    tb.setBaseFormat(TextFormat(TextFormat::Bold));
    tb.append(u("abc"));
    const QString first = tb.text();
    EXPECT_EQ(tb.text(), first);
    EXPECT_EQ(first, u("<pre style=\"font-weight: bold;\">abc</pre>"));
}

// clear() empties the text but is no full reset: the format set before it stays current for
// whatever is appended next.
TEST(TextBuilder, ClearEmptiesTextAndColumnButKeepsTheFormat)
{
    TextBuilder tb;
    tb.setHtml(true);
    tb.setColor(Qt::blue);
    tb.append(u("abc"));
    tb.clear();
    EXPECT_EQ(tb.column(), 0);
    EXPECT_EQ(tb.text(), u("<pre></pre>"));
    EXPECT_TRUE(tb.currentFormat().isColored());
    EXPECT_EQ(tb.currentFormat().color(), QColor(Qt::blue));
}

// A format without flags counts as the default one, so the red handed in with it is forgotten and
// the colour reads black.
TEST(TextBuilder, CurrentFormatIsTheDefaultWithoutFlags)
{
    TextBuilder tb;
    tb.setFormat(TextFormat(TextFormat::Flags(), Qt::red));
    EXPECT_FALSE(tb.currentFormat().isSet());
    EXPECT_EQ(tb.currentFormat().color(), QColor(Qt::black));
}

// The flags decide, not the stored colour: black given without Colored is not "coloured". masked()
// returns the flags that are both set and asked for. clearColor() drops the flag, puts the colour
// back to black and leaves bold alone.
TEST(TextFormat, FlagsAndStyleSheets)
{
    const TextFormat none;
    EXPECT_FALSE(none.isSet());
    EXPECT_EQ(none.color(), QColor(Qt::black));
    EXPECT_EQ(none.styleSheet(), QString());

    const TextFormat bold(TextFormat::Bold, Qt::black);
    EXPECT_TRUE(bold.isSet());
    EXPECT_TRUE(bold.isBold());
    EXPECT_FALSE(bold.isColored());
    EXPECT_EQ(bold.styleSheet(), u("font-weight: bold;"));
    EXPECT_EQ(bold.masked(TextFormat::Colored), TextFormat::Flags());
    EXPECT_EQ(bold.masked(TextFormat::Bold | TextFormat::Colored), TextFormat::Flags(TextFormat::Bold));

    TextFormat f(TextFormat::Bold);
    f.setColor(Qt::red);
    EXPECT_TRUE(f.isColored());
    EXPECT_EQ(f.styleSheet(), u("font-weight: bold;color: #ff0000"));
    f.clearColor();
    EXPECT_FALSE(f.isColored());
    EXPECT_TRUE(f.isBold());
    EXPECT_EQ(f.color(), QColor(Qt::black));
    EXPECT_EQ(f.styleSheet(), u("font-weight: bold;"));

    TextFormat copy = TextFormat(TextFormat::Colored, QColor(0xAB, 0x0C, 0xEF));
    const TextFormat other(copy);
    EXPECT_EQ(other.styleSheet(), u("color: #ab0cef"));
}

// ---- wrapping ------------------------------------------------------------

struct Wrap
{
    const char *name;
    const char *prefix; // appended before the call
    const char *text;
    // Continuation lines are indented by left blanks, and a line may hold at most right letters,
    // so a continuation line has room for right - left.
    int left;
    int right;
    const char *expected;
    int column;
};

void PrintTo(const Wrap &w, std::ostream *os)
{
    *os << w.name;
}

class AppendWrapped : public ::testing::TestWithParam<Wrap>
{};

TEST_P(AppendWrapped, GivesExactText)
{
    const Wrap &w = GetParam();
    TextBuilder tb;
    // The prefix decides the column at which wrapping starts, since the first line goes on from
    // whatever the caller has written.
    tb.append(u(w.prefix));
    tb.appendWrapped(u(w.text), w.left, w.right);
    EXPECT_EQ(tb.text().toStdString(), std::string(w.expected));
    EXPECT_EQ(tb.column(), w.column);
}

// A word that fits the width moves to the next line whole: in the first case "abc", a blank and
// "def" need 7 columns and right is 6. A word longer than the width is split from where the line
// stands. With margins 2 and 10, "xy " leaves room for 7 of the 16 letters, the next line takes 8
// and the last one 1, ending at column 3. If not even one letter fits behind the blank, the blank
// is dropped, as in "no_room_left_for_a_long_word".
const Wrap kWraps[] = {
    {"two_short_words", "", "abc def", 2, 6, "abc\n  def", 5},
    {"long_word_after_a_word", "", "xy abcdefghijklmnop", 2, 10, "xy abcdefg\n  hijklmno\n  p", 3},
    {"long_word_on_a_partly_filled_line", "12345", "ab abcdefghijkl", 2, 10, "12345ab ab\n  cdefghij\n  kl", 4},
    {"first_word_gets_no_blank", "12:", "ab cd", 0, 20, "12:ab cd", 8},
    {"word_reaching_the_margin_stays", "1234", "ab cd", 0, 9, "1234ab cd", 9},
    {"no_room_left_for_a_long_word", "123456", "x abcdefghij", 2, 8, "123456x\n  abcdef\n  ghij", 6},
    {"runs_of_blanks_are_one", "", "  one   two  ", 0, 20, "one two", 7},
    {"tabs_stay_inside_words", "", "a\tb c", 0, 20, "a\tb c", 5},
    {"empty_text", "ab", "   ", 0, 20, "ab", 2},
    {"cyrillic_words", "", "Ответ слово", 1, 8, "Ответ\n слово", 6},
    // Margins that leave no room: every continuation line takes one letter.
    {"margins_5_5", "", "abcdefghij", 5, 5, "abcde\n     f\n     g\n     h\n     i\n     j", 6},
    {"margins_6_2", "", "abcdefghij", 6, 2,
     "ab\n      c\n      d\n      e\n      f\n      g\n      h\n      i\n      j", 7},
    {"margins_0_0", "", "abcdefghij", 0, 0, "\na\nb\nc\nd\ne\nf\ng\nh\ni\nj", 1},
    {"margins_minus3_1", "", "abcdefghij", -3, 1, "a\n b\n c\n d\n e\n f\n g\n h\n i\n j", 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, AppendWrapped, ::testing::ValuesIn(kWraps),
                         [](const ::testing::TestParamInfo<Wrap> &info) { return std::string(info.param.name); });

// A ten-letter word with margins that leave a line no room: the call ends
// and every letter comes out, in order.
TEST(AppendWrappedDegenerate, EndsAndKeepsEveryLetter)
{
    const int margins[][2] = {{5, 5}, {6, 2}, {0, 0}, {0, -1}, {-3, 0}, {-3, 1}};
    for (const auto &m : margins) {
        // The three prefixes start the word at column 0, 3 or 10, so the call begins before, at or
        // past the right margin depending on the pair.
        for (const char *prefix : {"", "123", "1234567890"}) {
            TextBuilder tb;
            tb.append(u(prefix));
            tb.appendWrapped(u("abcdefghij"), m[0], m[1]);
            // strlen() counts bytes, which equals the number of letters here because the prefixes
            // are ASCII. Indents and line breaks are then stripped, so this test judges the
            // letters and their order, not the layout.
            QString letters = tb.text().mid(int(strlen(prefix)));
            letters.remove(QLatin1Char(' '));
            letters.remove(QLatin1Char('\n'));
            EXPECT_EQ(letters, u("abcdefghij")) << "left " << m[0] << " right " << m[1] << " prefix " << prefix;
        }
    }
}

// Walks the wrapped body against the words: a word starts after exactly one
// blank or one line break (at most a line break before the first), and only a line break may
// fall inside a word.  Returns an empty string when everything matches.
std::string matchWords(const QString &body, const QStringList &words, int width)
{
    // One cursor runs through the body. For the words "ab" and "cdefg", a width of 3 and the body
    // "ab, break, cde, break, fg", it takes the first break as the separator and accepts the
    // second because 5 letters exceed 3. It ends at 9, the length of the body.
    int pos = 0;
    for (int w = 0; w < words.size(); ++w) {
        const QString &word = words.at(w);
        if (w > 0) {
            if (pos >= body.size() || (body.at(pos) != QLatin1Char(' ') && body.at(pos) != QLatin1Char('\n')))
                return "no separator before word " + std::to_string(w);
            ++pos;
        } else if (pos < body.size() && body.at(pos) == QLatin1Char('\n')) {
            ++pos; // the first word did not fit on the line the caller left
        }
        for (int i = 0; i < word.size(); ++i) {
            // A break in front of letter 0 is the separator handled above, so splits are looked
            // for from the second letter on. A word that would fit a line by itself must not be
            // split.
            if (i > 0 && pos < body.size() && body.at(pos) == QLatin1Char('\n')) {
                if (word.size() <= width)
                    return "short word " + std::to_string(w) + " split";
                ++pos;
            }
            if (pos >= body.size() || body.at(pos) != word.at(i))
                return "word " + std::to_string(w) + " differs at letter " + std::to_string(i);
            ++pos;
        }
    }
    // Catches trailing blanks or breaks as well: the blanks at the end of the input must not reach
    // the output.
    if (pos != body.size())
        return "text left over after the last word";
    return std::string();
}

TEST(AppendWrappedProperties, RandomWordsWithValidMargins)
{
    // Neither a blank nor a line break is among the letters, as either would blur the word
    // borders. The tab is there because wrapping treats it as part of a word, and the Cyrillic
    // letters because widths count letters.
    const QString letters = u("abcdefxyzАБВЖЩЯ\t");
    // The fixed seed repeats the same rounds on each run. The distribution's results may differ
    // between standard libraries, so a round number identifies a failure only with the same one.
    std::mt19937 rng(20240611u);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 2000; ++round) {
        const int left = pick(0, 12);
        // At least one column of room is guaranteed here; margins without room have their own test
        // above.
        const int right = left + pick(1, 30);
        const int width = right - left;
        QStringList words;
        QString text = QString(pick(0, 2), QLatin1Char(' '));
        const int count = pick(0, 15);
        for (int i = 0; i < count; ++i) {
            QString word;
            // Up to 2 * width + 3 letters covers words that fit a line and words that have to be
            // split more than once. With a width of 1, that is up to 5 letters.
            const int length = pick(1, 2 * width + 3);
            for (int k = 0; k < length; ++k)
                word += letters.at(pick(0, letters.size() - 1));
            words << word;
            text += word + QString(pick(1, 3), QLatin1Char(' '));
        }
        // Up to four letters longer than right, so some rounds start on a line that is already
        // past the margin.
        const QString prefix = QString(pick(0, right + 4), QLatin1Char('p'));

        TextBuilder tb;
        tb.append(prefix);
        tb.appendWrapped(text, left, right);
        const QString out = tb.text();
        SCOPED_TRACE("round " + std::to_string(round) + " left " + std::to_string(left) + " right "
                     + std::to_string(right));
        ASSERT_TRUE(out.startsWith(prefix));

        const QStringList lines = out.split(QLatin1Char('\n'));
        // Rebuilds the output without prefix and indents but with its line breaks, which is the
        // form matchWords() expects.
        QString body = lines.at(0).mid(prefix.size());
        for (int n = 1; n < lines.size(); ++n) {
            const QString &line = lines.at(n);
            // The order of the checks matters: the line must be longer than its indent before the
            // letter at position left may be read. That letter must not be a blank, or the
            // separator would have been carried over to the new line.
            ASSERT_GT(line.size(), left) << "empty continuation line " << n;
            ASSERT_EQ(line.left(left), QString(left, QLatin1Char(' '))) << "line " << n;
            ASSERT_NE(line.at(left), QLatin1Char(' ')) << "line " << n << " indented past left";
            ASSERT_LE(line.size(), right) << "line " << n << " passes the right margin";
            body += QLatin1Char('\n') + line.mid(left);
        }
        // A prefix of exactly right letters still belongs to this branch: the line is full but not
        // over, and nothing more fits on it. A longer prefix has to stay as it was.
        if (prefix.size() <= right) {
            ASSERT_LE(lines.at(0).size(), right) << "the first line passes the right margin";
        } else {
            ASSERT_EQ(lines.at(0), prefix) << "a line already past the margin got more text";
        }
        ASSERT_EQ(matchWords(body, words, width), std::string());
        // Holds for the first line too: when nothing was wrapped, the last line includes the
        // prefix, and so does the column.
        ASSERT_EQ(tb.column(), lines.last().size());
    }
}

} // namespace

// A <pre> text as the paragraph that typesets the same without the fixed-font
// lookup; anything else is left to the caller (a null string).
TEST(PreAsParagraph, KeepsTheStyleAndRefusesOtherTexts)
{
    struct Case
    {
        const char *html;
        const char *expected; // nullptr: a null string
    };
    // A style in the opening tag is carried over behind "white-space: pre;" and the content stays
    // unchanged. The refused texts differ by little: an opening tag that is never closed, an
    // element whose name merely begins with "pre", and a single blank after the closing tag.
    const Case cases[] = {
        {"<pre>abc</pre>", "<p style=\"white-space: pre\">abc</p>"},
        {"<pre style=\"font-weight: bold;\">x</pre>", "<p style=\"white-space: pre; font-weight: bold;\">x</p>"},
        {"<pre style=\"font-weight: bold;color: #ff0000\"><span style=\"color: #12abcd\">1</span>\n2</pre>",
         "<p style=\"white-space: pre; font-weight: bold;color: #ff0000\"><span style=\"color: "
         "#12abcd\">1</span>\n2</p>"},
        {"<pre></pre>", "<p style=\"white-space: pre\"></p>"},
        {"<pre</pre>", nullptr},
        {"<prefix>a</pre>", nullptr},
        {"<p>a</p>", nullptr},
        {"<pre>a</pre> ", nullptr},
        {"abc", nullptr},
    };
    for (const Case &c : cases) {
        const QString out = zor::core::preAsParagraph(u(c.html));
        // A refusal is told by a null string, not just an empty one, so the check uses isNull().
        if (c.expected == nullptr)
            EXPECT_TRUE(out.isNull()) << c.html;
        else
            EXPECT_EQ(out.toStdString(), std::string(c.expected)) << c.html;
    }
}

// The text of a monitored message: word runs stamped by hand, decoded by the
// real decoder, formatted in the pinned time zone (UTC) from a trace that
// started at 2026-03-05 14:07:09.250.  Each expected text is written out from
// the column layout and marks its colours ("{r:...}" red, "{b:...}" blue);
// the plain text, the HTML text and the HTML read back must agree with it.
#include "colour_markup.h"
#include "textbuilder.h"
#include "tracedecoder.h"
#include "tracetextformatter.h"
#include "word_runs.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QStringList>
#include <QTextDocument>

#include <limits>
#include <string>
#include <vector>

using namespace tracetest;
using zor::core::TextBuilder;

namespace {

// Checks the text of a trace message from stamped words to finished columns. messageCases() builds
// word runs, decode() turns them into decoded messages with the words they used, and textOf()
// hands both to a TraceTextFormatter, which writes into a TextBuilder as plain text or HTML. One
// marked text per case serves both outputs, through plainOf() and htmlOf(). The other tests call
// the formatter directly for pauses, times, status flags, error lines, data rows and layouts. Base
// time and layout have to be set before a text is built, as a fresh formatter has base time 0 and
// layout 0.
constexpr bool T = true, R = false;
// 2026-03-05 14:07:09.250 UTC.
constexpr qint64 kBaseTime = 1772719629250LL;
// Raw bits of a word record, set through bits() so that a run can carry faults. The last three
// come out as the error lines for the minimum pause, the parity and the short word; kWordError
// serves to turn a single data word red.
constexpr quint32 kWordError = 1u << 31, kGapErr = 1u << 20, kParErr = 1u << 21, kShortWord = 1u << 22;

// Keeps its own copy of the words, because the formatter takes the message and a pointer to its
// words as separate arguments. With the copy, a case can be built from a temporary WordRun that is
// gone by the time the text is made.
struct Decoded
{
    DecodedMessage m;
    std::vector<WordRecord> words;
};

// Decodes the run from its first word; the stamps are resolved from `base`.
Decoded decode(const WordRun &run, quint64 base = 0, const MessageSummary *previous = nullptr)
{
    Decoded d;
    quint32 used = 0;
    decodeMessage(TraceDecoderSettings(), d.m, used, run.data(), run.size(), base, previous);
    // Only the words the decoder reports as used are kept; whatever follows them in the run does
    // not belong to this message.
    d.words.assign(run.words.begin(), run.words.begin() + used);
    return d;
}

// Puts a line end between the lines but none after the last, so that markedOf() can decide whether
// the text ends with one.
QString joined(const std::vector<const char *> &lines)
{
    QStringList list;
    for (const char *l : lines)
        list << QString::fromUtf8(l);
    return list.join(QLatin1Char('\n'));
}

// One message with all that textOf() needs to format it, and the marked text expected from it. The
// decoded message is held by value, so a case does not depend on the run it came from.
struct MessageCase
{
    const char *what;
    Decoded message;
    quint64 number;
    MessageSummary previous; // used unless number is 0
    int layout;
    std::vector<const char *> lines; // marked; each ends with a line end
                                     // unless `open` is set
    bool open = false;
};

QString markedOf(const MessageCase &c)
{
    QString text = joined(c.lines);
    if (!c.open)
        text += QLatin1Char('\n');
    return text;
}

// Words of the runs below: a word takes 80 ticks, a response follows 40
// ticks after the word before it (a pause of 48 ticks, 12.00 us); the runs
// start at tick 1000 (250 us into the trace).
std::vector<MessageCase> messageCases()
{
    std::vector<MessageCase> cases;
    const MessageSummary none;

    // The command and two data words take 240 ticks from tick 1000, and 40 more put the status
    // word at tick 1280. That is 320 us, hence .250.320.00 in the texts. The command word 0x2822
    // is 5 << 11, 1 << 5 and 2 added up.
    const WordRun bcRt = WordRun().cs(commandWord(5, R, 1, 2)).dw(0x1111).dw(0x2222).cs(statusWord(5), 40);
    cases.push_back(
        {"message 0 in layout 0",
         decode(bcRt),
         0,
         none,
         0,
         {"0000 14:07:09.250.250.00: ", "       2026-03-05", "     А {b:2822} (05-0-01-02)", "       КШОУ",
          "       {b:1111 2222}", "     14:07:09.250.320.00: ", "       ПАУЗА 12.00 МКС", "     O {b:2800} (НС)"}});
    // The same message in the wider layout: date and pause now share the line of their time, where
    // layout 0 gives each a line of its own.
    cases.push_back({"message 0 in layout 1",
                     decode(bcRt),
                     0,
                     none,
                     1,
                     {"0000 14:07:09.250.250.00:  2026-03-05", "     А {b:2822} (05-0-01-02)", "       КШОУ",
                      "       {b:1111 2222}", "     14:07:09.250.320.00:  ПАУЗА 12.00 МКС", "     O {b:2800} (НС)"}});

    // The previous message ended 40 ticks before this one began.
    constexpr quint64 kLate = 5000001000ULL; // 1250 s and 1000 ticks
    // Tick 5000001000 is 1250 s and 250 us into the trace, so 14:07:09.250 becomes
    // 14:27:59.250.250. It is also above 2^32, so a time cut to 32 bits would give another text.
    const WordRun late = WordRun(kLate).cs(commandWord(5, R, 1, 2)).dw(0x1111).dw(0x2222).cs(statusWord(5), 40);
    MessageSummary before;
    before.start = kLate - 440;
    before.duration = 400;
    // The number is padded to four digits but not cut, so a longer one pushes the rest of its line
    // to the right.
    cases.push_back({"a seven-digit message number",
                     decode(late, kLate - 1000, &before),
                     1234567,
                     before,
                     1,
                     {"1234567 14:27:59.250.250.00:  ПАУЗА 12.00 МКС", "     А {b:2822} (05-0-01-02)", "       КШОУ",
                      "       {b:1111 2222}", "     14:27:59.250.320.00:  ПАУЗА 12.00 МКС", "     O {b:2800} (НС)"}});

    // The two command words end at tick 1160, so the first status word stands at 1200, or 300 us.
    // It and its two data words end at 1440, which puts the second status word at 1480, or 370 us.
    const WordRun rtRt = WordRun()
                             .cs(commandWord(6, R, 1, 2))
                             .cs(commandWord(5, T, 2, 2))
                             .cs(statusWord(5), 40)
                             .dw(0x1111)
                             .dw(0x2222)
                             .cs(statusWord(6), 40);
    cases.push_back(
        {"terminal to terminal with both responses",
         decode(rtRt),
         0,
         none,
         1,
         {"0000 14:07:09.250.250.00:  2026-03-05", "     А {b:3022} (06-0-01-02)", "       {b:2C42} (05-1-02-02)",
          "       ОУОУ", "     14:07:09.250.300.00:  ПАУЗА 12.00 МКС", "     O {b:2800} (НС)", "       {b:1111 2222}",
          "     14:07:09.250.370.00:  ПАУЗА 12.00 МКС", "     O {b:3000} (НС)"}});

    // Mode code 2, transmit the status word.
    cases.push_back(
        {"status word with service request and busy-free flags",
         decode(WordRun().cs(commandWord(5, T, 0, 2)).cs(statusWord(5, 0x110), 40)),
         0,
         none,
         1,
         {"0000 14:07:09.250.250.00:  2026-03-05", "     А {b:2C02} (05-1-00-02)", "       КУ \"Передать ОC\"",
          "     14:07:09.250.280.00:  ПАУЗА 12.00 МКС", "     O {b:2910} (НС ЗО ПГК)"}});
    // Bit 0x400 is an alert: the flags turn red and НС gives way to ОШС. The word itself, 0x2800 |
    // 0x400 = 0x2C00, stays blue.
    cases.push_back(
        {"status word with the message error bit",
         decode(WordRun().cs(commandWord(5, T, 0, 2)).cs(statusWord(5, 0x400), 40)),
         0,
         none,
         1,
         {"0000 14:07:09.250.250.00:  2026-03-05", "     А {b:2C02} (05-1-00-02)", "       КУ \"Передать ОC\"",
          "     14:07:09.250.280.00:  ПАУЗА 12.00 МКС", "     O {b:2C00} {r:(ОШС)}"}});

    // There is no response word to take a time from, so a single red line replaces the time, the
    // pause and the status word.
    cases.push_back({"missing response",
                     decode(WordRun().cs(commandWord(5, T, 1, 3))),
                     0,
                     none,
                     1,
                     {"0000 14:07:09.250.250.00:  2026-03-05", "     А {b:2C23} (05-1-01-03)", "       ОУКШ",
                      "{r:!      ---- (ОО)}"}});

    // The terminal's answer starts with a data word: no status word.
    cases.push_back({"response without its status word",
                     decode(WordRun().cs(commandWord(5, T, 1, 2)).dw(0x1111, 40).mark().dw(0x2222)),
                     0,
                     none,
                     1,
                     {"0000 14:07:09.250.250.00:  2026-03-05", "     А {b:2C22} (05-1-01-02)", "       ОУКШ",
                      "     14:07:09.250.280.00:  ПАУЗА 12.00 МКС", "     O {r:----}", "       {r:1111 }{b:2222}",
                      "     {r:* НЕВЕРНЫЙ СИНХРОИМПУЛЬС}", "     {r:* НЕТ ОС}", "     {r:* НЕДОСТАТОЧНО СД}"}});

    // Only the name in quotes is red. An undefined mode code sets a flag that has no error line,
    // so no line with an asterisk is expected.
    cases.push_back(
        {"undefined mode code",
         decode(WordRun().cs(commandWord(5, T, 0, 9)).cs(statusWord(5), 40)),
         0,
         none,
         1,
         {"0000 14:07:09.250.250.00:  2026-03-05", "     А {b:2C09} (05-1-00-09)", "       КУ {r:\"Резерв\"}",
          "     14:07:09.250.280.00:  ПАУЗА 12.00 МКС", "     O {b:2800} (НС)"}});
    // Mode code 2 is a transmit command; sent as a receive one it names no
    // entry, and a receive mode command below 16 has no data word.
    cases.push_back({"mode code against its direction",
                     decode(WordRun().cs(commandWord(5, R, 0, 2)).dw(0x0001).cs(statusWord(5), 40)),
                     0,
                     none,
                     1,
                     {"0000 14:07:09.250.250.00:  2026-03-05", "     А {b:2802} (05-0-00-02)",
                      "       КУ {r:\"Резерв\"}", "       {b:0001}", "     {r:* ОШИБКА ФОРМАТА КУ}",
                      "     14:07:09.250.300.00:  ПАУЗА 12.00 МКС", "     O {b:2800} (НС)"}});

    // The faults sit on the data word of the command part, so its lines come before the time of
    // the response, and the response itself stays without errors.
    cases.push_back(
        {"error lines of flags and of the status union in table order",
         decode(WordRun()
                    .cs(commandWord(5, R, 1, 1))
                    .dw(0x0001)
                    .bits(kGapErr | kParErr | kShortWord)
                    .cs(statusWord(5), 40)),
         0,
         none,
         2,
         {"0000 14:07:09.250.250.00:  2026-03-05", "     А {b:2821} (05-0-01-01)", "       КШОУ", "       {r:0001}",
          "     {r:* НЕСОБЛЮДЕНИЕ МИНИМАЛЬНОЙ ПАУЗЫ}", "     {r:* ОШИБКА ЧЕТНОСТИ}", "     {r:* УКОРОЧЕННОЕ СЛОВО}",
          "     14:07:09.250.300.00:  ПАУЗА 12.00 МКС", "     O {b:2800} (НС)"}});

    // Data words alone on bus B: the bus letter stands before the row.
    cases.push_back(
        {"data words without a command word",
         decode(WordRun(1000, true).dw(0x1111).dw(0x2222)),
         0,
         none,
         1,
         {"0000 14:07:09.250.250.00:  2026-03-05", "       {r:НФ}", "     Б {r:1111 }{b:2222}", "     {r:* НЕТ КС}"}});

    // Corrupt stamps: the status word starts 30 ticks before the command
    // word ends.
    WordRun early = WordRun().cs(commandWord(5, T, 0, 2));
    // Pushed by hand, because cs() stamps a word after the end of the one before it. The command
    // word ends at tick 1080, so the gap is 1050 - 1080 = -30 ticks; with the 8 ticks a pause adds
    // to the gap that is -22, or -5.50 us.
    early.words.push_back(wordAt(statusWord(5), true, 1050));
    cases.push_back({"response stamped before the command word ended",
                     decode(early),
                     0,
                     none,
                     1,
                     {"0000 14:07:09.250.250.00:  2026-03-05", "     А {b:2C02} (05-1-00-02)",
                      "       КУ \"Передать ОC\"", "     14:07:09.250.262.50:  ПАУЗА -5.50 МКС", "     O {b:2800} (НС)",
                      "     {r:* НЕСОБЛЮДЕНИЕ МИНИМАЛЬНОЙ ПАУЗЫ}"}});

    // A message without words: the head and "НФ", no line end.
    Decoded empty;
    // Nothing but the start is set, and the data pointer of the empty word list may be null, so
    // the text has to come from the message alone.
    empty.m.start = 1000;
    // 600 + 413 = 1013 is 13 ticks past the start at 1000, and -13 + 8 = -5 ticks are shown as
    // -1.25 us.
    MessageSummary sameBusLater;
    sameBusLater.start = 600;
    sameBusLater.duration = 413; // ends 13 ticks after this one starts
    cases.push_back({"wordless message after a later end on the same bus",
                     empty,
                     5,
                     sameBusLater,
                     1,
                     {"0005 14:07:09.250.250.00:  ПАУЗА -1.25 МКС", "       {r:НФ}"},
                     true});
    return cases;
}

class TraceText : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // QTextDocument lays out with fonts, which need the application.
        if (QCoreApplication::instance() == nullptr) {
            // QGuiApplication keeps references to argc and argv, so they must live as long as it
            // does: they are static, and the application is not deleted here. It is made only when
            // the process has none, since Qt allows one application object at a time.
            static int argc = 1;
            static char name[] = "mt_trace_text";
            static char *argv[] = {name, nullptr};
            new QGuiApplication(argc, argv);
        }
    }

    // Makes a new formatter and builder for each call, so that no text can depend on the case
    // before it. Message 0 has no message before it and gets a null summary; its texts show the
    // date where the others show a pause.
    static QString textOf(const MessageCase &c, bool html)
    {
        TraceTextFormatter f;
        f.setLayout(c.layout);
        f.setBaseTime(kBaseTime);
        TextBuilder tb;
        tb.setHtml(html);
        f.buildMessageText(tb, c.number, c.message.m, c.message.words.data(), c.number == 0 ? nullptr : &c.previous);
        return tb.text();
    }
};

// Lets googletest compare and print the texts as std::string, so a failure shows readable lines.
std::string utf8(const QString &s)
{
    return s.toStdString();
}

} // namespace

TEST_F(TraceText, DecodedRunsAreWhatTheCasesAssume)
{
    // The texts below rest on these decodings.
    const std::vector<MessageCase> cases = messageCases();
    // Returns a reference into `cases`, which lives to the end of the test. An unknown name is
    // recorded as a failure and the first case is returned, so that the reference is valid and the
    // remaining checks still run.
    const auto find = [&](const char *what) -> const DecodedMessage & {
        for (const MessageCase &c : cases) {
            if (std::string(c.what) == what)
                return c.message.m;
        }
        ADD_FAILURE() << what;
        return cases.front().message.m;
    };
    const DecodedMessage &rtRt = find("terminal to terminal with both responses");
    EXPECT_EQ(rtRt.format, gost::MF_RT_RT);
    // Segment 0 has the command words, segment 1 the first response with its status word and two
    // data words, and segment 2 the status word of the other terminal.
    EXPECT_EQ(rtRt.segments[1].count, 3);
    EXPECT_EQ(rtRt.segments[2].count, 1);
    const DecodedMessage &missing = find("missing response");
    EXPECT_EQ(missing.segments[1].count, 0);
    EXPECT_EQ(missing.segments[1].flags & msgflag::MAX_PAUSE, msgflag::MAX_PAUSE);
    const DecodedMessage &noStatus = find("response without its status word");
    EXPECT_EQ(noStatus.segments[1].count, 2);
    // The mask leaves out the three lowest bits, which have no error line. The rest is compared as
    // a whole, so one fault flag too many fails as well.
    EXPECT_EQ(noStatus.segments[1].flags & 0x3FF8, msgflag::WRONG_SYNC | msgflag::MISSING_WORD | msgflag::TOO_FEW_DATA);
    const DecodedMessage &undefined = find("undefined mode code");
    EXPECT_EQ(undefined.format, gost::MF_MODE);
    EXPECT_EQ(undefined.segments[0].flags & msgflag::UNKNOWN_MODE_CODE, msgflag::UNKNOWN_MODE_CODE);
    const DecodedMessage &against = find("mode code against its direction");
    EXPECT_EQ(against.format, gost::MF_MODE_DATA_RX);
}

TEST_F(TraceText, PlainTextsFollowTheColumns)
{
    // EXPECT lets the loop go on after a wrong text, and c.what names the case.
    for (const MessageCase &c : messageCases())
        EXPECT_EQ(utf8(textOf(c, false)), utf8(colourmarkup::plainOf(markedOf(c)))) << c.what;
}

TEST_F(TraceText, HtmlColoursJustWhatIsFaultyOrCorrect)
{
    for (const MessageCase &c : messageCases()) {
        const QString html = textOf(c, true);
        EXPECT_EQ(utf8(html), utf8(colourmarkup::htmlOf(markedOf(c)))) << c.what;
        // Reading the HTML back catches what a comparison of strings cannot: markup that Qt would
        // show as a different text, such as a quote or a space that gets lost.
        QTextDocument doc;
        doc.setHtml(html);
        // Qt's HTML reader drops the line end just before </pre>.
        QString plain = colourmarkup::plainOf(markedOf(c));
        // The open case has no line end to lose, so the cut depends on the text.
        if (plain.endsWith(QLatin1Char('\n')))
            plain.chop(1);
        EXPECT_EQ(utf8(doc.toPlainText()), utf8(plain)) << c.what;
    }
}

TEST_F(TraceText, PausesBeforeAMessage)
{
    // The message starts at kLate; the previous one as given.
    constexpr quint64 kLate = 5000001000ULL;
    // Decoded once without a summary. The pause comes from the summary given to
    // buildMessageText(), so one decoded message serves all the cases.
    const Decoded d = decode(WordRun(kLate).cs(commandWord(5, R, 1, 2)).dw(0x1111).dw(0x2222).cs(statusWord(5), 40),
                             kLate - 1000);
    // A pause is this start minus the previous end, plus 8 ticks, at 0.25 us a tick. A previous
    // start of kLate - 397 with a duration of 400 ends 3 ticks late: -3 + 8 = 5 ticks, or 1.25 us.
    // An overlap on the other bus is measured from start to start instead, 100 ticks or 25.00 us,
    // and gets a line of its own.
    const struct
    {
        const char *what;
        quint64 previousStart;
        quint16 previousDuration;
        quint8 previousBus;
        int layout;
        const char *head;
    } cases[] = {
        {"ends where this one starts", kLate - 400, 400, 0, 2, "0009 14:27:59.250.250.00:  ПАУЗА 2.00 МКС\n"},
        {"5 ticks", kLate - 397, 400, 0, 2, "0009 14:27:59.250.250.00:  ПАУЗА 1.25 МКС\n"},
        {"3 ticks", kLate - 395, 400, 0, 2, "0009 14:27:59.250.250.00:  ПАУЗА 0.75 МКС\n"},
        {"in layout 0 on a line of its own", kLate - 395, 400, 0, 0,
         "0009 14:27:59.250.250.00: \n       ПАУЗА 0.75 МКС\n"},
        {"above 2^32 ticks", kLate - 4294967296ULL - 400, 400, 0, 2,
         "0009 14:27:59.250.250.00:  ПАУЗА 1073741826.00 МКС\n"},
        {"above 2^32 ticks, wrapped in layout 0", kLate - 4294967296ULL - 400, 400, 0, 0,
         "0009 14:27:59.250.250.00: \n       ПАУЗА 1073741826.00\n       МКС\n"},
        {"negative on the same bus", kLate - 387, 400, 0, 2, "0009 14:27:59.250.250.00:  ПАУЗА -1.25 МКС\n"},
        {"overlap on the other bus", kLate - 100, 400, 1, 2,
         "0009 14:27:59.250.250.00:  ПАУЗА 25.00 МКС\n     * НАЛОЖЕНИЕ\n"},
        // A damaged index: the difference passes 2^63 ticks and wraps.
        {"2^63 + 4 ticks, wrapped", kLate + 0x8000000000000004ULL, 0, 0, 2,
         "0009 14:27:59.250.250.00:  ПАУЗА -2305843009213693951.00 МКС\n"},
    };
    for (const auto &c : cases) {
        TraceTextFormatter f;
        f.setLayout(c.layout);
        f.setBaseTime(kBaseTime);
        MessageSummary previous;
        // The start is unsigned and may lie beyond this message. In the last case the difference
        // wraps to 2^63 - 4, and adding 8 gives 2^63 + 4. Read as a signed number that is -(2^63 -
        // 4) ticks, a quarter of which is the -2305843009213693951.00 us expected.
        previous.start = c.previousStart;
        previous.duration = c.previousDuration;
        previous.bus = c.previousBus;
        TextBuilder tb;
        f.buildMessageText(tb, 9, d.m, d.words.data(), &previous);
        // The length is taken from the QString because it counts characters; in UTF-8 each
        // Cyrillic letter takes two bytes, and left() would cut too far on.
        const QString head = QString::fromUtf8(c.head);
        EXPECT_EQ(utf8(tb.text().left(head.size())), c.head) << c.what;
        // The command word follows the head.
        EXPECT_TRUE(tb.text().mid(head.size()).startsWith(QStringLiteral("     А 2822"))) << c.what;
    }
}

TEST_F(TraceText, TimeAndDateTexts)
{
    TraceTextFormatter f;
    f.setBaseTime(kBaseTime);
    // Four ticks make a microsecond: 17 ticks are 4.25 us, and 3000000 are 750 ms, which carry
    // 09.250 to 10.000. 3999999 is one tick short of a second and must not be rounded up.
    const struct
    {
        quint64 ticks;
        const char *time;
        const char *date;
    } cases[] = {
        {0, "14:07:09.250.000.00", "2026-03-05"},
        {17, "14:07:09.250.004.25", "2026-03-05"},
        {3999999, "14:07:10.249.999.75", "2026-03-05"},
        {3000000, "14:07:10.000.000.00", "2026-03-05"},
        // One day and ten hours later: past midnight of the 6th.
        {489600000000ULL, "00:07:09.250.000.00", "2026-03-07"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(utf8(f.formatTraceTime(c.ticks)), c.time) << c.ticks;
        EXPECT_EQ(utf8(f.formatTraceDate(c.ticks)), c.date) << c.ticks;
    }
    // A new base time is not hidden by what was worked out before.
    f.setBaseTime(kBaseTime + 3600000);
    EXPECT_EQ(utf8(f.formatTraceTime(0)), "15:07:09.250.000.00");
}

// A trace header is outside input: any 64-bit start time gives a text, and
// one that puts the time outside the years 1 to 9999 gives dashes.
TEST_F(TraceText, TimesOfAnyHeaderStartTime)
{
    // The last tick of a span of 366 days. 1970 has 365, so from base 0 it falls on 1971-01-01.
    constexpr quint64 kLastTick = 4000000ULL * 86400 * 366 - 1; // day 365, 23:59:59.999.999.75
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    // The dashes are as wide as a real time and date, 19 and 10 characters, so the columns stay in
    // place.
    const char *const noTime = "--:--:--.---.---.--";
    const char *const noDate = "----------";
    // With kMax, adding kLastTick would pass the range of qint64; with kMin the sum stays far
    // before the year 1. In the last four rows, 3999 ticks are 999.75 us and stay within the
    // millisecond of the base, while 4000 ticks are a full one and carry the last millisecond of
    // 9999 into the year 10000.
    const struct
    {
        qint64 base;
        quint64 ticks;
        const char *time;
        const char *date;
    } cases[] = {
        {kMin, 0, noTime, noDate},
        {kMin, kLastTick, noTime, noDate},
        {-1, 0, "23:59:59.999.000.00", "1969-12-31"},
        {-1, kLastTick, "23:59:59.998.999.75", "1971-01-01"},
        {0, 0, "00:00:00.000.000.00", "1970-01-01"},
        {0, kLastTick, "23:59:59.999.999.75", "1971-01-01"},
        {qint64(1) << 47, 0, "02:45:55.328.000.00", "6429-10-17"},
        {qint64(1) << 47, kLastTick, "02:45:55.327.999.75", "6430-10-18"},
        {kMax, 0, noTime, noDate},
        {kMax, kLastTick, noTime, noDate},
        // The ends of the shown years.
        {-62135596800000LL, 0, "00:00:00.000.000.00", "0001-01-01"},
        {-62135596800001LL, 3999, noTime, noDate},
        {253402300799999LL, 3999, "23:59:59.999.999.75", "9999-12-31"},
        {253402300799999LL, 4000, noTime, noDate},
    };
    for (const auto &c : cases) {
        TraceTextFormatter f;
        f.setBaseTime(c.base);
        EXPECT_EQ(utf8(f.formatTraceTime(c.ticks)), c.time) << c.base << " " << c.ticks;
        EXPECT_EQ(utf8(f.formatTraceDate(c.ticks)), c.date) << c.base << " " << c.ticks;
        // The message text shows the same time and, for message 0, date.
        const Decoded d = decode(WordRun(c.ticks).cs(commandWord(5, R, 1, 2)).dw(0x1111).dw(0x2222), c.ticks);
        TextBuilder tb;
        // Layout 2 keeps number, time and date on one line, as the expected text has them; layout
        // 0 would break before the date.
        f.setLayout(2);
        f.buildMessageText(tb, 0, d.m, d.words.data(), nullptr);
        EXPECT_TRUE(
            tb.text().startsWith(QStringLiteral("0000 %1:  %2\n").arg(QLatin1String(c.time), QLatin1String(c.date))))
            << c.base << " " << c.ticks << " " << utf8(tb.text());
    }
}

TEST_F(TraceText, StatusFlags)
{
    // The alert bits are 0x0400, 0x0004 and 0x0001: НС is written while none of them is set and
    // disappears with the first. The other flags are added without an alert. The address in 0x2800
    // and the bits of 0x02E0 leave no trace in the text.
    const struct
    {
        quint16 word;
        bool alert;
        const char *text;
    } cases[] = {
        {0x0110, false, "(НС ЗО ПГК)"}, {0x0400, true, "(ОШС)"},
        {0x0000, false, "(НС)"},        {0x2800, false, "(НС)"},
        {0x0008, false, "(НС АЗ)"},     {0x0004, true, "(НА)"},
        {0x0001, true, "(НОУ)"},        {0x0002, false, "(НС ПУИ)"},
        {0x02E0, false, "(НС)"},        {0x07FF, true, "(ОШС ЗО ПГК АЗ НА ПУИ НОУ)"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(statusWordAlert(c.word), c.alert) << c.word;
        EXPECT_EQ(utf8(statusFlagsText(c.word)), c.text) << c.word;
    }
}

TEST_F(TraceText, ErrorLinesInTableOrder)
{
    MessageSegment segment;
    // These bits give the 14 lines below: ten from the flags, which are 0x3FFF without the 0x1007
    // that has no lines, and four from the status.
    segment.flags = 0x3FFF;
    segment.status = 0x01E0;
    const char *common[] = {"     {r:* НЕСОБЛЮДЕНИЕ МИНИМАЛЬНОЙ ПАУЗЫ}", "     {r:* ПРЕВЫШЕНИЕ МАКСИМАЛЬНОЙ ПАУЗЫ}",
                            "     {r:* НЕВЕРНЫЙ СИНХРОИМПУЛЬС}"};
    const char *rest[] = {
        "     {r:* НЕДОСТАТОЧНО СД}",     "     {r:* ЛИШНЕЕ СД}",         "     {r:* НЕКОРРЕКТНЫЙ АДРЕС ОУ}",
        "     {r:* ОШИБКА ФОРМАТА ОУОУ}", "     {r:* ОШИБКА ФОРМАТА КУ}", "     {r:* ОШИБКА ЧЕТНОСТИ}",
        "     {r:* УКОРОЧЕННОЕ СЛОВО}",   "     {r:* УДЛИННЕННОЕ СЛОВО}", "     {r:* ОШИБКА КОДИРОВАНИЯ}"};
    // The same bits are worded for the part they belong to. Only the lines for a missing and for
    // an extra word differ, КС in the command part and ОС in a response.
    for (const bool commandPart : {true, false}) {
        std::vector<const char *> lines(std::begin(common), std::end(common));
        lines.push_back(commandPart ? "     {r:* НЕТ КС}" : "     {r:* НЕТ ОС}");
        lines.push_back(commandPart ? "     {r:* ЛИШНЕЕ КС}" : "     {r:* ЛИШНЕЕ ОС}");
        lines.insert(lines.end(), std::begin(rest), std::end(rest));
        const QString marked = joined(lines) + QLatin1Char('\n');
        TraceTextFormatter f;
        f.setLayout(2);
        for (const bool html : {false, true}) {
            TextBuilder tb;
            tb.setHtml(html);
            f.appendErrorTexts(tb, segment, commandPart);
            EXPECT_EQ(utf8(tb.text()), utf8(html ? colourmarkup::htmlOf(marked) : colourmarkup::plainOf(marked)))
                << commandPart;
        }
    }

    // Nothing for the flags without a line: undefined mode code, summary bits.
    MessageSegment silent;
    silent.flags = 0x1007;
    silent.status = 0x001F;
    TraceTextFormatter f;
    // This builder is used for both checks that follow: it must still be empty after `silent`, or
    // the text expected for minPause would not match.
    TextBuilder tb;
    f.appendErrorTexts(tb, silent, true);
    EXPECT_EQ(utf8(tb.text()), "");

    // In layout 0 a long text goes on at column 7.
    MessageSegment minPause;
    // Indent, asterisk and first word take 5 + 2 + 12 = 19 columns. The next word with its space
    // would make 31, more than the 26 of layout 0.
    minPause.flags = msgflag::MIN_PAUSE;
    f.appendErrorTexts(tb, minPause, false);
    EXPECT_EQ(utf8(tb.text()), "     * НЕСОБЛЮДЕНИЕ\n       МИНИМАЛЬНОЙ ПАУЗЫ\n");
}

TEST_F(TraceText, NineDataWordsInEachLayout)
{
    WordRun run(1000, true);
    run.cs(commandWord(5, R, 1, 9));
    for (quint16 i = 1; i <= 9; ++i) {
        run.dw(i);
        // One faulty word in the middle: the blue run must end before it and start again after it,
        // while a line break does not end a colour.
        if (i == 3)
            run.bits(kWordError);
    }
    run.cs(statusWord(5), 40);
    const Decoded d = decode(run);
    // The words start at column 7 and take four columns each, with a space between. Four words end
    // at 7 + 19 = 26 and eight at 7 + 39 = 46, just the widths of layouts 0 and 1, so a limit that
    // is off by one would move a word. Layout 2 has room for all nine.
    const char *expected[3] = {
        "     Б {b:0001 0002 }{r:0003 }{b:0004\n       0005 0006 0007 0008\n       0009}\n",
        "     Б {b:0001 0002 }{r:0003 }{b:0004 0005 0006 0007 0008\n       0009}\n",
        "     Б {b:0001 0002 }{r:0003 }{b:0004 0005 0006 0007 0008 0009}\n",
    };
    for (int layout = 0; layout < 3; ++layout) {
        TraceTextFormatter f;
        f.setLayout(layout);
        for (const bool html : {false, true}) {
            TextBuilder tb;
            tb.setHtml(html);
            tb.append(QStringLiteral("x")); // a row starts on a line of its own
            // Word 0 is the command word, so the row begins at word 1 and stops before the status
            // word.
            f.appendWordRows(tb, d.m, d.words.data(), 1, 9, true);
            const QString marked = QStringLiteral("x\n") + QString::fromUtf8(expected[layout]);
            EXPECT_EQ(utf8(tb.text()), utf8(html ? colourmarkup::htmlOf(marked) : colourmarkup::plainOf(marked)))
                << layout;
        }
    }
}

TEST_F(TraceText, Layouts)
{
    TraceTextFormatter f;
    EXPECT_EQ(f.layout(), 0);
    EXPECT_EQ(f.lineWidth(), 26);
    EXPECT_EQ(f.baseTime(), 0);
    const int widths[] = {26, 46, 86};
    for (int layout = 0; layout < 3; ++layout) {
        f.setLayout(layout);
        EXPECT_EQ(f.layout(), layout);
        EXPECT_EQ(f.lineWidth(), widths[layout]);
        EXPECT_EQ(TraceTextFormatter::sampleText(layout), QString(widths[layout], QLatin1Char('A')));
    }
    for (int bad : {3, -1}) {
        // Set before each bad value, because otherwise -1 would find layout 0 left over from 3,
        // and a setter that just ignored it would pass.
        f.setLayout(2);
        f.setLayout(bad);
        EXPECT_EQ(f.layout(), 0) << bad;
        EXPECT_EQ(f.lineWidth(), 26) << bad;
        EXPECT_EQ(TraceTextFormatter::sampleText(bad).size(), 26);
    }
}

/*
 * Writes a decoded message as coloured text into a TextBuilder: number, time and pause, command
 * words, format, data words and error lines, then up to two responses. buildMessageText leads, and
 * the response, word-row and error methods end their own lines, so the next part starts on a fresh
 * one. Times go through localTime, which adds a message's ticks to the trace's base time and
 * caches the last local second; const methods write that cache too, so threads must not share a
 * formatter without a lock. setLayout and setBaseTime act on the calls that follow. Fixed texts
 * come from one table built at first use.
 */
#include "tracetextformatter.h"

#include "fieldtexts.h"
#include "messagelayout.h"
#include "syshelpers.h"
#include "textbuilder.h"
#include "time48.h"

#include <QColor>
#include <QDateTime>

#include <algorithm>
#include <array>

using namespace msglayout;
using zor::core::TextBuilder;

namespace {

// One printable fault: the bits that trigger it and its wording in the command part and in a
// response.
struct ErrorLine
{
    quint16 mask;
    bool inStatus; // tests the segment's status union, not its flags
    QString command;
    QString response;
};

// The message's texts, decoded from Windows-1251 once.
struct Texts
{
    QString pausePrefix = fromCp1251("\xCF\xC0\xD3\xC7\xC0 "); // "ПАУЗА "
    QString pauseSuffix = fromCp1251(" \xCC\xCA\xD1");         // " МКС"
    QString noResponse = fromCp1251("---- (\xCE\xCE)");        // "---- (ОО)"
    std::array<ErrorLine, 14> errors;
    std::array<QString, 8> statusFlags;

    Texts()
    {
        // For faults worded alike in both parts; the two members share one decoded string.
        auto line = [](quint16 mask, bool inStatus, const char *text) {
            const QString t = fromCp1251(text);
            return ErrorLine{mask, inStatus, t, t};
        };
        // The order here is the order in which appendErrorTexts prints the lines.
        errors = {{
            // "* НЕСОБЛЮДЕНИЕ МИНИМАЛЬНОЙ ПАУЗЫ"
            line(msgflag::MIN_PAUSE, false,
                 "* \xCD\xC5\xD1\xCE\xC1\xCB\xDE\xC4\xC5\xCD\xC8\xC5 \xCC\xC8\xCD\xC8\xCC\xC0\xCB\xDC\xCD\xCE\xC9 "
                 "\xCF\xC0\xD3\xC7\xDB"),
            // "* ПРЕВЫШЕНИЕ МАКСИМАЛЬНОЙ ПАУЗЫ"
            line(msgflag::MAX_PAUSE, false,
                 "* \xCF\xD0\xC5\xC2\xDB\xD8\xC5\xCD\xC8\xC5 \xCC\xC0\xCA\xD1\xC8\xCC\xC0\xCB\xDC\xCD\xCE\xC9 "
                 "\xCF\xC0\xD3\xC7\xDB"),
            // "* НЕВЕРНЫЙ СИНХРОИМПУЛЬС"
            line(msgflag::WRONG_SYNC, false,
                 "* \xCD\xC5\xC2\xC5\xD0\xCD\xDB\xC9 \xD1\xC8\xCD\xD5\xD0\xCE\xC8\xCC\xCF\xD3\xCB\xDC\xD1"),
            // "* НЕТ КС" / "* НЕТ ОС"
            ErrorLine{msgflag::MISSING_WORD, false, fromCp1251("* \xCD\xC5\xD2 \xCA\xD1"),
                      fromCp1251("* \xCD\xC5\xD2 \xCE\xD1")},
            // "* ЛИШНЕЕ КС" / "* ЛИШНЕЕ ОС"
            ErrorLine{msgflag::EXTRA_WORD, false, fromCp1251("* \xCB\xC8\xD8\xCD\xC5\xC5 \xCA\xD1"),
                      fromCp1251("* \xCB\xC8\xD8\xCD\xC5\xC5 \xCE\xD1")},
            // "* НЕДОСТАТОЧНО СД"
            line(msgflag::TOO_FEW_DATA, false, "* \xCD\xC5\xC4\xCE\xD1\xD2\xC0\xD2\xCE\xD7\xCD\xCE \xD1\xC4"),
            // "* ЛИШНЕЕ СД"
            line(msgflag::TOO_MANY_WORDS, false, "* \xCB\xC8\xD8\xCD\xC5\xC5 \xD1\xC4"),
            // "* НЕКОРРЕКТНЫЙ АДРЕС ОУ"
            line(msgflag::WRONG_ADDRESS, false,
                 "* \xCD\xC5\xCA\xCE\xD0\xD0\xC5\xCA\xD2\xCD\xDB\xC9 \xC0\xC4\xD0\xC5\xD1 \xCE\xD3"),
            // "* ОШИБКА ФОРМАТА ОУОУ"
            line(msgflag::RTRT_FORMAT, false,
                 "* \xCE\xD8\xC8\xC1\xCA\xC0 \xD4\xCE\xD0\xCC\xC0\xD2\xC0 \xCE\xD3\xCE\xD3"),
            // "* ОШИБКА ФОРМАТА КУ"
            line(msgflag::MODE_FORMAT, false, "* \xCE\xD8\xC8\xC1\xCA\xC0 \xD4\xCE\xD0\xCC\xC0\xD2\xC0 \xCA\xD3"),
            // The status union holds bits 16-31 of the words' receive status:
            // parity, short word, long word, coding.
            // "* ОШИБКА ЧЕТНОСТИ"
            line(WordRecord::PAR_ERR >> 16, true, "* \xCE\xD8\xC8\xC1\xCA\xC0 \xD7\xC5\xD2\xCD\xCE\xD1\xD2\xC8"),
            // "* УКОРОЧЕННОЕ СЛОВО"
            line(WordRecord::LB_ERR >> 16, true, "* \xD3\xCA\xCE\xD0\xCE\xD7\xC5\xCD\xCD\xCE\xC5 \xD1\xCB\xCE\xC2\xCE"),
            // "* УДЛИННЕННОЕ СЛОВО"
            line(WordRecord::HB_ERR >> 16, true, "* \xD3\xC4\xCB\xC8\xCD\xCD\xC5\xCD\xCD\xCE\xC5 \xD1\xCB\xCE\xC2\xCE"),
            // "* ОШИБКА КОДИРОВАНИЯ"
            line(WordRecord::ENC_ERR >> 16, true,
                 "* \xCE\xD8\xC8\xC1\xCA\xC0 \xCA\xCE\xC4\xC8\xD0\xCE\xC2\xC0\xCD\xC8\xDF"),
        }};
        // Entry 0 stands for a status word without alert; entries 1 to 7 pair with kBits in
        // appendStatusFlags. Each text must end in exactly one space, which separates it from the
        // next and is chopped off after the last.
        statusFlags = {{
            fromCp1251("\xCD\xD1 "),     // "НС "
            fromCp1251("\xCE\xD8\xD1 "), // "ОШС "
            fromCp1251("\xC7\xCE "),     // "ЗО "
            fromCp1251("\xCF\xC3\xCA "), // "ПГК "
            fromCp1251("\xC0\xC7 "),     // "АЗ "
            fromCp1251("\xCD\xC0 "),     // "НА "
            fromCp1251("\xCF\xD3\xC8 "), // "ПУИ "
            fromCp1251("\xCD\xCE\xD3 "), // "НОУ "
        }};
    }
};

// Built on the first call, which the language makes safe between threads, and only read
// afterwards.
const Texts &texts()
{
    static const Texts t;
    return t;
}

// Command and status words carry the same sync, so this bit alone cannot tell them apart; callers
// go by the word's place in the message.
bool hasCommandSync(const WordRecord &w)
{
    return (w.word & WordRecord::CS_DS) != 0;
}

// word_flags may be shorter than the message's words; a word past its end counts as having no
// faults.
quint16 wordFlags(const DecodedMessage &message, unsigned index)
{
    return index < message.word_flags.size() ? message.word_flags[index] : 0;
}

// Returns a reference on purpose: appendWordRows compares addresses to see whether the colour
// changes.
const QColor &wordColour(const DecodedMessage &message, unsigned index)
{
    return wordFlags(message, index) != 0 ? errorColour() : correctColour();
}

const QString &colonText()
{
    static const QString text = QStringLiteral(": ");
    return text;
}

// The pause line's text, in one string kept for the thread (an export
// writes two for every message): valid until the next call.
const QString &pauseText(qint64 ticks)
{
    const Texts &t = texts();
    thread_local QString text;
    // resize(0) keeps the string's buffer for the next text, where clear() would give it up.
    text.resize(0);
    text += t.pausePrefix;
    text += FieldChars().microseconds(ticks).text();
    text += t.pauseSuffix;
    return text;
}

// Declared ahead because buildMessageText's helpers use it before its body, which needs
// statusWordAlert and stands in the second unnamed namespace below.
const QString &statusFlagsScratch(quint16 statusWord);

bool isModeFormat(int format)
{
    return format == gost::MF_MODE || format == gost::MF_MODE_DATA_TX || format == gost::MF_MODE_DATA_RX
           || format == gost::MF_BRCST_MODE || format == gost::MF_BRCST_MODE_DATA;
}

// The times of day the texts show: 0001-01-01 00:00:00.000 to
// 9999-12-31 23:59:59.999 UTC.  A trace whose header puts its messages
// outside (a damaged start time) shows dashes in place of the time and date.
constexpr qint64 kFirstShownMs = -62135596800000LL;
constexpr qint64 kLastShownMs = 253402300799999LL;

// Division rounded down, where C++ rounds towards zero. Times before 1970 need it: -1 ms gives
// second -1, leaving 999 ms, while plain division would give second 0 and -1 ms.
qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

// layout_ indexes kLineWidths and kWordsPerLine, so the value passes through validWidthMode before
// it is stored. lineWidth_ must change together with it.
void TraceTextFormatter::setLayout(int layout)
{
    layout_ = int(validWidthMode(layout));
    lineWidth_ = kLineWidths[layout_];
}

void TraceTextFormatter::setBaseTime(qint64 msecsSinceEpoch)
{
    baseTime_ = msecsSinceEpoch;
    // The next time asked for is converted to local time afresh.
    cacheValid_ = false;
}

// A row of 'A's as long as a full line of the given layout; the formatter's own layout plays no
// part.
QString TraceTextFormatter::sampleText(int layout)
{
    return QString(msglayout::lineWidth(validWidthMode(layout)), QLatin1Char('A'));
}

// Converts ticks counted from the base time into local date and time, down to milliseconds. On
// false, when the time lies outside the shown range, result is left as it was and callers print
// dashes.
bool TraceTextFormatter::localTime(quint64 ticks, LocalTime &result) const
{
    const time48 t = ticks_to_time48(ticks);
    // A millisecond has 4000 ticks, and what is below it is dropped here. Day 1, second 2, tick
    // 10000 give 86400000 + 2000 + 2 = 86402002 ms.
    const qint64 elapsedMs = qint64(time48_day(t)) * 86400000 + qint64(time48_second(t)) * 1000
                             + qint64(time48_tick(t) / 4000);
    // The base time comes from a trace header, outside input: checked before
    // adding, since near the ends of the 64-bit range the sum would overflow
    // (elapsedMs is below 366 days and never negative).
    if (baseTime_ < kFirstShownMs || baseTime_ > kLastShownMs - elapsedMs)
        return false;
    const qint64 utcMs = baseTime_ + elapsedMs;
    const qint64 second = floorDiv(utcMs, 1000);
    // Times within the same second share one conversion through QDateTime; only the milliseconds
    // differ between them.
    if (!cacheValid_ || second != cachedSecond_) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(second * 1000, Qt::LocalTime);
        const QDate date = local.date();
        const QTime time = local.time();
        cached_ = LocalTime{date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(), 0};
        cachedSecond_ = second;
        cacheValid_ = true;
    }
    result = cached_;
    // Local time differs from UTC by whole seconds, so the milliseconds can be taken from UTC.
    // They lie in 0 to 999 because second was rounded down.
    result.msec = int(utcMs - second * 1000);
    return true;
}

// Writes hours, minutes, seconds, milliseconds, microseconds and hundredths of a microsecond, 19
// characters in all. No terminating zero is written, so callers must use the returned length.
int TraceTextFormatter::traceTimeChars(quint64 ticks, char (&out)[kTraceTimeLength]) const
{
    LocalTime lt;
    if (!localTime(ticks, lt)) {
        // As long as a real time, so the text after it keeps its column.
        static const char kDashes[] = "--:--:--.---.---.--";
        std::copy(kDashes, kDashes + kTraceTimeLength, out);
        return kTraceTimeLength;
    }
    // localTime stops at milliseconds; the finer digits come from the tick. Four ticks make a
    // microsecond: tick 10007 is 2 ms, 10007 / 4 % 1000 = 501 us, and 3 ticks left give 75, shown
    // as ".002.501.75".
    const quint32 tick = time48_tick(ticks_to_time48(ticks));
    // Written digit by digit: an export formats two or three of these for
    // every message.
    const int fields[6] = {lt.hour, lt.minute, lt.second, lt.msec, int(tick / 4 % 1000), int(tick % 4 * 25)};
    // The widths add up to 14 and the separators to 5, which must match kTraceTimeLength and the
    // dashes above.
    const int widths[6] = {2, 2, 2, 3, 3, 2};
    const char separators[6] = {':', ':', '.', '.', '.', 0};
    int n = 0;
    for (int f = 0; f < 6; ++f) {
        int value = fields[f];
        // Filled from the right, so short values get leading zeros: 7 in three places becomes
        // "007".
        for (int d = widths[f] - 1; d >= 0; --d) {
            out[n + d] = char('0' + value % 10);
            value /= 10;
        }
        n += widths[f];
        if (separators[f] != 0)
            out[n++] = separators[f];
    }
    return n;
}

QString TraceTextFormatter::formatTraceTime(quint64 ticks) const
{
    char chars[kTraceTimeLength];
    // The argument's call fills chars before fromLatin1 starts to read them.
    return QString::fromLatin1(chars, traceTimeChars(ticks, chars));
}

void TraceTextFormatter::appendTraceTime(TextBuilder &out, quint64 ticks) const
{
    // Straight from the digits: a QString per time would be two
    // allocations for every message of an export.
    char chars[kTraceTimeLength];
    // QLatin1String only points at chars, which lives until this method returns.
    out.append(QLatin1String(chars, traceTimeChars(ticks, chars)));
}

// The local date as year, month and day, or ten dashes when the time is outside the shown range.
QString TraceTextFormatter::formatTraceDate(quint64 ticks) const
{
    LocalTime lt;
    if (!localTime(ticks, lt))
        return QStringLiteral("----------");
    // The local date at the ends of the shown range may fall into year 0 or
    // 10000: those keep their digits.
    QString text = lt.year >= 0 && lt.year <= 9999 ? dec4Text(quint16(lt.year)) : QString::number(lt.year);
    text += QLatin1Char('-');
    text += dec2Text(quint16(lt.month));
    text += QLatin1Char('-');
    text += dec2Text(quint16(lt.day));
    return text;
}

// Segment indexes count from words[0], so words must hold the whole message. previous supplies the
// end from which the pause is measured and may be null.
void TraceTextFormatter::buildMessageText(TextBuilder &out, quint64 number, const DecodedMessage &message,
                                          const WordRecord *words, const MessageSummary *previous) const
{
    // The command part; segments[1] and segments[2] are the responses.
    const MessageSegment &command = message.segments[0];

    // Head: number, time, and the date (message 0) or the pause.
    out.append(FieldChars().decimal(number, 4).text());
    out.padTo(kNoteColumn, true);
    appendTraceTime(out, message.start);
    out.append(colonText());
    // Layout 0 puts the date or pause on a line of its own; the others keep it beside the time.
    if (layout_ == 0)
        out.newLine(kWordColumn);
    else
        out.appendSpace();
    // Without a preceding message there is no pause to measure, so the date takes its place.
    if (number == 0 || previous == nullptr) {
        out.append(formatTraceDate(message.start));
    } else {
        qint64 pause = pauseTicks(message.start, previous->end());
        bool overlap = false;
        // A negative pause means this message began before the previous one ended. On different
        // buses that is an overlap: the distance between the two starts is shown instead, so
        // starts at ticks 1000 and 1200 give 200, with a note below. On the same bus the negative
        // pause stays. The count test keeps words[command.first] from being read when the command
        // part is empty.
        if (pause < 0 && command.count > 0 && previous->bus != (words[command.first].isBusB() ? 1 : 0)) {
            pause = qint64(message.start - previous->start);
            overlap = true;
        }
        out.appendWrapped(pauseText(pause), kWordColumn, lineWidth_);
        if (overlap) {
            out.newLine(0);
            out.padTo(kNoteColumn, true);
            out.append(overlapText());
        }
    }
    out.newLine(0);

    // Nothing more can be shown without a command part, and the code below reads words[first], so
    // the text ends here.
    if (command.count == 0) {
        out.padTo(kWordColumn, true);
        out.setColor(errorColour());
        out.append(formatNameText(gost::MF_NONE));
        out.resetColor();
        return;
    }

    // Command words: the command-sync words at the head of segment 1.
    const unsigned first = command.first;
    const unsigned end = first + command.count;
    // Counts the leading words with command sync; the remaining words of the segment are printed
    // as plain rows after the format.
    unsigned commands = 0;
    // The bus letter stands before the first command word only. If the segment starts with a data
    // word, appendWordRows writes it instead.
    if (hasCommandSync(words[first])) {
        out.padTo(kNoteColumn, true);
        out.append(busLetterText(words[first].isBusB()));
    }
    // Stops at the first data sync; a command-sync word after it goes into the rows with the data.
    for (unsigned i = first; i < end && hasCommandSync(words[i]); ++i, ++commands) {
        out.padTo(kWordColumn, true);
        out.setColor(wordColour(message, i));
        out.append(FieldChars().hex(words[i].busWord(), 4).text());
        out.resetColor();
        out.appendSpace();
        out.append(FieldChars().commandFields(words[i].busWord()).text());
        out.newLine(0);
    }

    // Format and mode code.
    out.padTo(kWordColumn, true);
    const bool noFormat = message.format == gost::MF_NONE;
    if (noFormat)
        out.setColor(errorColour());
    out.append(formatNameText(message.format));
    if (noFormat)
        out.resetColor();
    // The mode code is read from the first command word. A word that matches no known code still
    // gets its text, in the error colour.
    if (isModeFormat(message.format)) {
        out.appendSpace();
        const quint16 word = words[first].busWord();
        const bool undefined = matchingModeCode(word) == nullptr;
        if (undefined)
            out.setColor(errorColour());
        out.appendWrapped(modeCodeNameText(word), kWordColumn, lineWidth_);
        if (undefined)
            out.resetColor();
    }
    out.newLine(0);

    // One command word followed by four data words gives commands = 1, so four words are printed
    // from first + 1 without a bus letter.
    if (command.count > commands)
        appendWordRows(out, message, words, first + commands, command.count - commands, commands == 0);
    if (command.flags != 0)
        appendErrorTexts(out, command, true);

    // Both are passed on unconditionally; an empty segment without MAX_PAUSE writes nothing.
    appendResponse(out, message, words, message.segments[1]);
    appendResponse(out, message, words, message.segments[2]);
}

// Writes a response in two lines, its time with the pause before it and then its status word,
// followed by data rows and error lines.
void TraceTextFormatter::appendResponse(TextBuilder &out, const DecodedMessage &message, const WordRecord *words,
                                        const MessageSegment &segment) const
{
    if (segment.count == 0) {
        // An empty segment gets a line only when the wait for a response ran out.
        if (segment.flags & msgflag::MAX_PAUSE) {
            out.setColor(errorColour());
            out.append(QStringLiteral("!"));
            out.padTo(kWordColumn, true);
            out.append(texts().noResponse);
            out.resetColor();
            out.newLine(0);
        }
        return;
    }

    const unsigned first = segment.first;
    // A stamp counts ticks within a second only; message.start supplies the rest of the time.
    const quint64 start = time48_word_ticks(message.start, words[first].stamp, true);
    // A response always follows words of its message; were it the first word,
    // it would follow itself.
    const quint64 before = first > 0 ? time48_word_ticks(message.start, words[first - 1].stamp, false)
                                     : start - kPauseCorrection;
    out.padTo(kNoteColumn, true);
    appendTraceTime(out, start);
    out.append(colonText());
    if (layout_ == 0)
        out.newLine(kWordColumn);
    else
        out.appendSpace();
    out.append(pauseText(pauseTicks(start, before)));
    out.newLine(0);

    out.padTo(kNoteColumn, true);
    // A Latin O: the line of the response.
    out.append(QStringLiteral("O "));
    // The first word left for the data rows; it moves past the status word only if there is one.
    unsigned rest = first;
    // Two colours apply here: the hex digits show how the word was received, the flags what the
    // status word reports. A word with data sync is no status word, so dashes stand in its place
    // and the word itself goes to the rows.
    if (hasCommandSync(words[first])) {
        const quint16 status = words[first].busWord();
        out.setColor(wordColour(message, first));
        out.append(FieldChars().hex(status, 4).text());
        out.resetColor();
        out.appendSpace();
        const bool alert = statusWordAlert(status);
        if (alert)
            out.setColor(errorColour());
        out.append(statusFlagsScratch(status));
        if (alert)
            out.resetColor();
        ++rest;
    } else {
        out.setColor(errorColour());
        out.append(QStringLiteral("----"));
        out.resetColor();
    }
    out.newLine(0);

    const unsigned end = first + segment.count;
    if (rest < end)
        appendWordRows(out, message, words, rest, end - rest, false);
    if (segment.flags != 0)
        appendErrorTexts(out, segment, false);
}

// Prints a line for each table entry whose bits are set, in table order; bits without an entry
// print nothing. Both callers ask only when flags is non-zero. The status masks are shifted down
// by 16 to fit the union: PAR_ERR, bit 21 of a word, is tested as 0x20.
void TraceTextFormatter::appendErrorTexts(TextBuilder &out, const MessageSegment &segment, bool commandPart) const
{
    for (const ErrorLine &line : texts().errors) {
        const quint16 bits = line.inStatus ? segment.status : segment.flags;
        if ((bits & line.mask) == 0)
            continue;
        out.padTo(kNoteColumn, true);
        out.setColor(errorColour());
        out.appendWrapped(commandPart ? line.command : line.response, kWordColumn, lineWidth_);
        out.resetColor();
        out.newLine(0);
    }
}

// Prints count words from first as hex, kWordsPerLine to a row, each in the colour of its receive
// flags.
void TraceTextFormatter::appendWordRows(TextBuilder &out, const DecodedMessage &message, const WordRecord *words,
                                        unsigned first, unsigned count, bool showBus) const
{
    if (count == 0)
        return;
    if (out.column() > 0)
        out.newLine(0);
    if (showBus) {
        out.padTo(kNoteColumn, true);
        out.append(busLetterText(words[first].isBusB()));
    }
    out.padTo(kWordColumn, true);
    const unsigned perRow = unsigned(kWordsPerLine[layout_]);
    // Null, so that the first word sets its colour whatever it is.
    const QColor *current = nullptr;
    for (unsigned k = 0; k < count; ++k) {
        if (k > 0) {
            // With 8 words to a row, k = 8 and k = 16 begin new rows.
            if (k % perRow == 0)
                out.newLine(kWordColumn);
            else
                out.appendSpace();
        }
        const QColor *colour = &wordColour(message, first + k);
        // Compares addresses, not colour values, and sets a colour only where it changes, so
        // neighbouring words with the same outcome share one run.
        if (colour != current) {
            out.setColor(*colour);
            current = colour;
        }
        out.append(FieldChars().hex(words[first + k].busWord(), 4).text());
    }
    out.resetColor();
    out.newLine(0);
}

// 0x0405 is bits 10, 2 and 0: ОШС, НА and НОУ. The other flags are shown without alert.
bool statusWordAlert(quint16 statusWord)
{
    return (statusWord & 0x0405) != 0;
}

namespace {

void appendStatusFlags(QString &text, quint16 statusWord)
{
    const std::array<QString, 8> &names = texts().statusFlags;
    // Bits of ОШС, ЗО, ПГК, АЗ, НА, ПУИ and НОУ, in the order of names[1..7].
    static constexpr quint16 kBits[7] = {1u << 10, 1u << 8, 1u << 4, 1u << 3, 1u << 2, 1u << 1, 1u << 0};
    text += QLatin1Char('(');
    // НС means no alert, not that no flag is set: 0x0108 gives "(НС ЗО АЗ)", while 0x0404 gives
    // "(ОШС НА)".
    if (!statusWordAlert(statusWord))
        text += names[0];
    for (int i = 0; i < 7; ++i) {
        if (statusWord & kBits[i])
            text += names[std::size_t(i) + 1];
    }
    // Removes the last name's space. At least one name is there: НС without alert, otherwise one
    // of the alert bits, which kBits includes. Without that the bracket would be cut.
    text.chop(1);
    text += QLatin1Char(')');
}

// The flags' text in one string kept for the thread, as pauseText: valid
// until the next call.
const QString &statusFlagsScratch(quint16 statusWord)
{
    thread_local QString text;
    text.resize(0);
    appendStatusFlags(text, statusWord);
    return text;
}

} // namespace

// For callers that keep the text: the string is their own, unlike the scratch one.
QString statusFlagsText(quint16 statusWord)
{
    QString text;
    // The longest text, with all seven bits set, has 26 characters, so it grows without a second
    // allocation.
    text.reserve(32);
    appendStatusFlags(text, statusWord);
    return text;
}

/*
 * Turns a prepared message into the rows of the words table. wordsRowsOf takes the row count from
 * wordRows and asks wordLabel for each row's text. wordLabel tries the command segment first, then
 * segments 1 and 2, which responseLabel splits into a status word and data words.
 */
#include "tracewords.h"

#include <algorithm>

namespace trace {

namespace {

QString numbered(const QString &prefix, int number)
{
    return prefix + QString::number(number) + QLatin1Char(' ');
}

// A response part: its status word, when its first word has command/status
// sync, then its data words counted from 1.
QString responseLabel(const PreparedMessage &message, const MessageSegment &segment, int row)
{
    // With first = 3 and command sync on word 3, row 3 gives d = 0 and the status label, row 4
    // gives d = 1 and "СД 1 ".
    const int d = row - segment.first;
    const int s = hasCommandSync(message.words[segment.first]) ? 1 : 0;
    if (d >= s)
        return numbered(QStringLiteral("СД "), d - s + 1);
    return QStringLiteral("ОС   ");
}

} // namespace

int wordRows(const PreparedMessage &message)
{
    // The bound by word_flags.size() keeps the index into word_flags in wordsRowsOf within range.
    return int(std::min<size_t>(message.decoded.word_count, message.decoded.word_flags.size()));
}

bool hasCommandSync(const WordRecord &word)
{
    return (word.word & WordRecord::CS_DS) != 0;
}

QString wordLabel(const PreparedMessage &message, int row)
{
    const MessageSegment &command = message.decoded.segments[0];
    if (row < command.count) {
        // n counts the unbroken run of command words at the start; later rows are data. With n =
        // 2, row 1 reads "КС 2 " and row 2 "СД 1 ".
        int n = 0;
        while (n < command.count && hasCommandSync(message.words[n]))
            ++n;
        if (row >= n)
            return numbered(QStringLiteral("СД "), row - n + 1);
        return n == 1 ? QStringLiteral("КС   ") : numbered(QStringLiteral("КС "), row + 1);
    }
    for (int s = 1; s < 3; ++s) {
        const MessageSegment &segment = message.decoded.segments[s];
        if (segment.count > 0 && row >= segment.first && row < segment.first + segment.count)
            return responseLabel(message, segment, row);
    }
    return QString();
}

std::vector<WordsRow> wordsRowsOf(const PreparedMessage *message)
{
    std::vector<WordsRow> rows;
    if (!message)
        return rows;
    const int count = wordRows(*message);
    rows.reserve(size_t(count));
    for (int row = 0; row < count; ++row) {
        const WordRecord &word = message->words[row];
        rows.push_back({wordLabel(*message, row), word.busWord(), hasCommandSync(word),
                        message->decoded.word_flags[size_t(row)] != 0});
    }
    return rows;
}

} // namespace trace

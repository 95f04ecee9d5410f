#include "wordsmodel.h"

#include "tracepage.h"
#include "tracewin.h"

#include <QColor>
#include <QFont>

#include <algorithm>

namespace {

// Rows of a message: its decoded word count, never more words than were
// read for it.
int wordRows(const trace::PreparedMessage &message)
{
    return int(std::min<size_t>(message.decoded.word_count, message.decoded.word_flags.size()));
}

bool hasCommandSync(const WordRecord &word)
{
    return (word.word & WordRecord::CS_DS) != 0;
}

QString numbered(const char *prefix, int number)
{
    return QString::fromUtf8(prefix) + QString::number(number) + QLatin1Char(' ');
}

// A response part: its status word, when its first word has command/status
// sync, then its data words counted from 1.
QString responseLabel(const trace::PreparedMessage &message, const MessageSegment &segment, int row)
{
    const int d = row - segment.first;
    const int s = hasCommandSync(message.words[segment.first]) ? 1 : 0;
    if (d >= s)
        return numbered("СД ", d - s + 1);
    return QStringLiteral("ОС   ");
}

} // namespace

WordsModel::WordsModel(Tracewin *viewer, QObject *parent) : QAbstractTableModel(parent), viewer_(viewer) {}

const trace::PreparedMessage *WordsModel::currentMessage() const
{
    return viewer_ ? viewer_->currentMessage() : nullptr;
}

int WordsModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    const trace::PreparedMessage *message = currentMessage();
    return message ? wordRows(*message) : 0;
}

int WordsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QString WordsModel::wordLabel(const trace::PreparedMessage &message, int row)
{
    const MessageSegment &command = message.decoded.segments[0];
    if (row < command.count) {
        int n = 0;
        while (n < command.count && hasCommandSync(message.words[n]))
            ++n;
        if (row >= n)
            return numbered("СД ", row - n + 1);
        return n == 1 ? QStringLiteral("КС   ") : numbered("КС ", row + 1);
    }
    for (int s = 1; s < 3; ++s) {
        const MessageSegment &segment = message.decoded.segments[s];
        if (segment.count > 0 && row >= segment.first && row < segment.first + segment.count)
            return responseLabel(message, segment, row);
    }
    return QString();
}

QVariant WordsModel::data(const QModelIndex &index, int role) const
{
    const trace::PreparedMessage *message = currentMessage();
    if (!message || !index.isValid() || index.row() >= wordRows(*message) || index.column() > 1)
        return QVariant();
    const int row = index.row();
    const WordRecord &word = message->words[row];
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 1)
            return QStringLiteral("%1").arg(word.busWord(), 4, 16, QLatin1Char('0')).toUpper();
        {
            const QString label = wordLabel(*message, row);
            return label.isEmpty() ? QVariant() : QVariant(label);
        }
    case Qt::FontRole: {
        QFont font(QStringLiteral("Courier New"), 10);
        font.setStyleHint(QFont::TypeWriter);
        font.setWeight(hasCommandSync(word) ? QFont::Bold : QFont::Normal);
        font.setItalic(false);
        return font;
    }
    case Qt::ForegroundRole:
        if (message->decoded.word_flags[size_t(row)] != 0)
            return QColor(Qt::red);
        return QColor(index.column() == 1 ? Qt::blue : Qt::black);
    default:
        return QVariant();
    }
}

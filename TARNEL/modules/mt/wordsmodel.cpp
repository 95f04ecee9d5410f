#include "wordsmodel.h"

#include "tracepage.h"
#include "tracewin.h"
#include "tracewords.h"

#include <QColor>
#include <QFont>

#include <algorithm>

using trace::hasCommandSync;
using trace::wordRows;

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
    return trace::wordLabel(message, row);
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

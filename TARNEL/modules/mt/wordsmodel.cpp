/*
 * Serves the words table from rows held in shown_. setMessage builds the new rows, compares them
 * with the held ones and resets the model on a difference; rowCount and data read the held rows
 * alone.
 */
#include "wordsmodel.h"

#include <QColor>
#include <QFont>

WordsModel::WordsModel(QObject *parent) : QAbstractTableModel(parent) {}

bool WordsModel::setMessage(const trace::PreparedMessage *message)
{
    std::vector<trace::WordsRow> rows = trace::wordsRowsOf(message);
    if (shown_.same(rows))
        return false;
    // The rows change between begin and end, so attached views drop their old indexes and reread
    // the row count.
    beginResetModel();
    shown_.take(std::move(rows));
    endResetModel();
    return true;
}

int WordsModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children, so a valid parent has no rows, as Qt expects of a table model.
    return parent.isValid() ? 0 : int(shown_.rows().size());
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
    const std::vector<trace::WordsRow> &rows = shown_.rows();
    if (!index.isValid() || index.row() >= int(rows.size()) || index.column() > 1)
        return QVariant();
    const trace::WordsRow &row = rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        // Four hexadecimal digits padded with zeros: 0x1a2b shows as 1A2B, 5 as 0005.
        if (index.column() == 1)
            return QStringLiteral("%1").arg(row.value, 4, 16, QLatin1Char('0')).toUpper();
        return row.label.isEmpty() ? QVariant() : QVariant(row.label);
    case Qt::FontRole: {
        QFont font(QStringLiteral("Courier New"), 10);
        font.setStyleHint(QFont::TypeWriter);
        font.setWeight(row.command ? QFont::Bold : QFont::Normal);
        font.setItalic(false);
        return font;
    }
    case Qt::ForegroundRole:
        // The decoder's flag outranks the column colours and reddens both cells.
        if (row.flagged)
            return QColor(Qt::red);
        return QColor(index.column() == 1 ? Qt::blue : Qt::black);
    default:
        return QVariant();
    }
}

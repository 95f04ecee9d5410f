#pragma once

// The model of the trace viewer's words table: every word of the viewer's
// current message with a label that says what it is and its value.  It
// keeps nothing of its own and reads the current message on every call, so
// it can never outlive what it shows.

#include <QAbstractTableModel>

class Tracewin;
struct WordRecord;

namespace trace {
struct PreparedMessage;
}

class WordsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // `viewer` is the viewer read and, as `parent`, the owner.
    WordsModel(Tracewin *viewer, QObject *parent);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The viewer's current message, or null without a viewer or when the
    // current message cannot be read.
    const trace::PreparedMessage *currentMessage() const;

    // A reset of the model, for the viewer when the current message changes.
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }

    // What word `row` of a message is: "КС   ", "КС 2 ", "ОС   ", "СД 3 ";
    // an empty text for a row outside the message's three parts.
    static QString wordLabel(const trace::PreparedMessage &message, int row);

private:
    Tracewin *viewer_;
};

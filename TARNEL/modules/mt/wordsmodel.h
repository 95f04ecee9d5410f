#pragma once

// The model of the trace viewer's words table: every word of the viewer's
// current message with a label that says what it is and its value.  The
// viewer hands it the current message whenever that changes; it keeps the
// rows it shows, never the message, so the page may drop the message at
// any time.

#include "tracewords.h"

#include <QAbstractTableModel>

class WordsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit WordsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Shows the words of `message` (none for no message) through a reset;
    // false, without a reset, when they read as the rows shown: a reset would
    // lay the table out, fit it and repaint it for nothing.
    bool setMessage(const trace::PreparedMessage *message);
    // The next setMessage resets even for the rows shown, as a binding does.
    void forget() { shown_.forget(); }

    // What word `row` of a message is: "КС   ", "КС 2 ", "ОС   ", "СД 3 ";
    // an empty text for a row outside the message's three parts.
    static QString wordLabel(const trace::PreparedMessage &message, int row);

private:
    trace::ShownWords shown_;
};

#pragma once

// The model of the trace viewer's words table and the delegate that draws
// its rows.  For now the table has no rows: the words of the current
// message join it together with the flags table's update.

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

class Tracewin;

class WordsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    WordsModel(Tracewin *viewer, QObject *parent);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // A reset of the model, for the viewer when the current message changes.
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }

private:
    Tracewin *viewer_;
};

class WordsItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
};

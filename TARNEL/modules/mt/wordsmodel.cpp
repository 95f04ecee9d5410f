#include "wordsmodel.h"

WordsModel::WordsModel(Tracewin *viewer, QObject *parent) : QAbstractTableModel(parent), viewer_(viewer) {}

int WordsModel::rowCount(const QModelIndex &) const
{
    return 0;
}

int WordsModel::columnCount(const QModelIndex &) const
{
    return 2;
}

QVariant WordsModel::data(const QModelIndex &, int) const
{
    return QVariant();
}

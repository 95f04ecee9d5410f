#include "framemodel.h"

#include "bc_config.h"
#include "bccontrol.h"
#include "bcmessagetext.h"
#include "textbuilder.h"

using zor::core::TextBuilder;
using zor::core::TextFormat;

FrameModel::FrameModel(zor::device::BcConfig *config, QObject *parent) : QAbstractListModel(parent), FrameRows(config)
{
    // Every edit marks a configuration modified, the frame settings' and the
    // common settings' too, while only the edits of messages name the rows
    // they change: without this a new minimum pause left every row at the
    // size of its old text.
    connect(config_, &zor::core::IConfig::modified_changed, this, &FrameModel::settingsMayHaveChanged);
    if (const BcControl *c = control()) {
        settings_ = c->textSettings();
        connect(c->commonConfig(), &zor::core::IConfig::modified_changed, this, &FrameModel::settingsMayHaveChanged);
    }
}

FrameModel::~FrameModel() = default;

int FrameModel::count() const
{
    return int(config_->messages.size());
}

int FrameModel::rowCount(const QModelIndex &parent) const
{
    // Counting the messages under a row too would give every row children
    // that hasChildren denies, and views would ask for them.
    if (parent.isValid())
        return 0;
    return count();
}

const BcControl *FrameModel::control() const
{
    return config_->equipImpl()->ctl();
}

void FrameModel::settingsMayHaveChanged()
{
    const BcControl *c = control();
    if (c == nullptr)
        return;
    const BcControl::TextSettings now = c->textSettings();
    const BcControl::TextSettings before = settings_;
    settings_ = now;
    if (!now.sameForEveryMessage(before))
        refreshAll();
    else if (now.periodTicks != before.periodTicks)
        refreshRow(0);
}

QVariant FrameModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.parent().isValid() || index.row() >= count())
        return QVariant();
    const BcControl *control = this->control();
    if (control == nullptr)
        return QVariant();
    TextBuilder tb;
    tb.setHtml(true);
    tb.setBaseFormat(TextFormat(TextFormat::Bold, Qt::black));
    BcMessageText text(control);
    text.setWidthMode(widthMode_);
    text.setDetails(details_);
    text.write(tb, quint16(index.row()), config_->messages[std::size_t(index.row())]);
    return tb.text();
}

void FrameModel::setDetails(bool on)
{
    details_ = on;
    rowSizes_.forgetAll();
}

void FrameModel::setWidthMode(msglayout::WidthMode mode)
{
    // The mode changes between the announcements: a view with a layout
    // pending (a width button's press leaves one) lays its rows out when it
    // notes the row in view, and would measure them with the new mode's
    // texts; the row was then put back by a place it never had.
    refreshAllAround([this, mode] { widthMode_ = mode; });
}

void FrameModel::forgetTextsAround(int row)
{
    // Most refreshes leave most of these texts as they were (a re-check of
    // the frame refreshes every message in turn): a size typeset from the
    // same text is kept.
    const int n = count();
    rowSizes_.check(row);
    if (n > 0)
        rowSizes_.check((row + 1) % n);
    rowSizes_.check(0);
}

void FrameModel::refreshRow(int row)
{
    forgetTextsAround(row);
    const QModelIndex i = index(row);
    if (i.isValid())
        emit dataChanged(i, i);
}

void FrameModel::refreshAll()
{
    refreshAllAround(nullptr);
}

void FrameModel::refreshAllAround(const std::function<void()> &change)
{
    // An empty frame has no rows to name: dataChanged(0, -1) would hand the
    // views invalid indexes.
    const int n = count();
    if (n > 0)
        emit allRowsRefreshing();
    if (change)
        change();
    // Any text may have changed, but after a change of the module's rules
    // most have not: a size typeset from the same text is kept.
    rowSizes_.checkAll();
    if (n > 0) {
        emit dataChanged(index(0), index(n - 1));
        emit allRowsRefreshed();
    }
}

// The sizes follow each announcement at its begin: the window changes the
// list right after it and may refresh rows before the end.

void FrameModel::beginInsertAfter(int row)
{
    const int pos = row + 1;
    beginInsertRows(QModelIndex(), pos, pos);
    rowSizes_.insert(pos);
    const int n = count() + 1;
    rowSizes_.forget((pos + 1) % n);
    rowSizes_.forget(0);
}

void FrameModel::endInsert()
{
    endInsertRows();
}

void FrameModel::beginRemove(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    rowSizes_.remove(row);
    const int n = count() - 1;
    if (n > 0)
        rowSizes_.forget(row % n);
    rowSizes_.forget(0);
}

void FrameModel::endRemove()
{
    endRemoveRows();
}

bool FrameModel::beginMoveUp(int row)
{
    moving_ = beginMoveRows(QModelIndex(), row, row, QModelIndex(), row - 1);
    if (moving_) {
        rowSizes_.forget(row - 1);
        forgetTextsAround(row);
    }
    return moving_;
}

bool FrameModel::beginMoveDown(int row)
{
    moving_ = beginMoveRows(QModelIndex(), row, row, QModelIndex(), row + 2);
    if (moving_) {
        rowSizes_.forget(row);
        forgetTextsAround(row + 1);
    }
    return moving_;
}

void FrameModel::endMove()
{
    // Closing a move that never began would take another change's record.
    if (!moving_)
        return;
    moving_ = false;
    endMoveRows();
}

// Row changes ---------------------------------------------------------------------

void FrameModel::insertMessage(int row, zor::device::BcMessage *m)
{
    beginInsertAfter(row - 1);
    FrameRows::insertMessage(row, m);
    endInsert();
}

void FrameModel::removeMessage(int row)
{
    beginRemove(row);
    FrameRows::removeMessage(row);
    endRemove();
}

void FrameModel::swapMessages(int upper)
{
    if (!beginMoveDown(upper))
        return;
    FrameRows::swapMessages(upper);
    endMove();
}

bool FrameModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > this->count())
        return false;
    for (int k = 0; k < count; ++k)
        removeMessage(row);
    return true;
}

bool FrameModel::moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                          const QModelIndex &destinationParent, int destinationChild)
{
    if (sourceParent.isValid() || destinationParent.isValid() || count != 1 || sourceRow < 0
        || sourceRow >= this->count())
        return false;
    if (destinationChild == sourceRow - 1 && sourceRow > 0) {
        swapMessages(sourceRow - 1);
        return true;
    }
    if (destinationChild == sourceRow + 2 && sourceRow + 1 < this->count()) {
        swapMessages(sourceRow);
        return true;
    }
    return false;
}

#pragma once

// The frame's messages as a list model: one row per message of the bus
// controller's configuration, whose display text is the message text in
// HTML.  It makes the row changes the frame editor asks for (FrameRows),
// each announced around it (begin..., change, end...), and refreshes the
// rows whose texts changed: those the window names, and, after any change
// of the configurations, those that the frame's settings reach.

#include "bccontrol.h"
#include "frameeditor.h"
#include "messagelayout.h"
#include "rowsizecache.h"

#include <QAbstractListModel>

#include <functional>

namespace zor::device {
class BcConfig;
}

class FrameModel : public QAbstractListModel, public FrameRows
{
    Q_OBJECT

public:
    FrameModel(zor::device::BcConfig *config, QObject *parent = nullptr);
    ~FrameModel() override;

    // The messages under the root; none under a row, which has no children.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // The display role only: the row's message text in HTML.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Stores the flag; the window refreshes the rows afterwards.
    void setDetails(bool on);
    bool details() const { return details_; }
    // Stores the mode and refreshes every row.
    void setWidthMode(msglayout::WidthMode mode);
    msglayout::WidthMode widthMode() const { return widthMode_; }

    void refreshRow(int row) override;
    // Every row; nothing for an empty frame.  Announced around it, as every
    // row's height may change.
    void refreshAll();

    // The new message becomes row `row` + 1 (row 0 for -1).
    void beginInsertAfter(int row);
    void endInsert();
    void beginRemove(int row);
    void endRemove();
    // Row `row` changes places with the row above (below).  False, and the
    // matching endMove does nothing, for a move the list cannot make.
    bool beginMoveUp(int row);
    bool beginMoveDown(int row);
    void endMove();

    // The frame editor's row changes.
    void insertMessage(int row, zor::device::BcMessage *m) override;
    void removeMessage(int row) override;
    void swapMessages(int upper) override;
    // Rows removed from the frame, their messages destroyed.
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    // One row moved past its neighbour (destinationChild row - 1 or row + 2).
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count, const QModelIndex &destinationParent,
                  int destinationChild) override;

    // The typeset row sizes, for the delegate.
    RowSizeCache &rowSizes() const { return rowSizes_; }

signals:
    // Every row's text is refreshed (refreshAll), after the first and
    // before the second: a view may note what it shows and put it back.
    void allRowsRefreshing();
    void allRowsRefreshed();

private:
    // refreshAll with change made after the first announcement.
    void refreshAllAround(const std::function<void()> &change);
    int count() const;
    const BcControl *control() const;
    // After any change of the frame's or the common configuration: the rows
    // whose texts the frame's settings reach are refreshed when those
    // settings changed, however they were changed.
    void settingsMayHaveChanged();
    // A row's text depends on its message, on the message before it (the
    // last one for row 0) and, for row 0, on the whole frame and the period.
    void forgetTextsAround(int row);

    msglayout::WidthMode widthMode_ = msglayout::WidthMode::Narrow;
    bool details_ = true;
    bool moving_ = false;
    mutable RowSizeCache rowSizes_;
    // The settings the rows' texts were last refreshed for.
    BcControl::TextSettings settings_;
};

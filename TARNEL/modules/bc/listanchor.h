#pragma once

// Keeps the row the operator looks at where it was while every row of a list
// changes height.  A list keeps its pixel offset when its rows are laid out
// again, so taller or shorter rows above the current one (a new minimum pause
// or response time-out, the details switched, another width mode) would carry
// it out of view.  Noted before such a change: the current row where it is in
// view, else the row at the top, with its distance from the top edge;
// restored after it, once the event loop is back: the rows are laid out and
// the list scrolled so that the row stands where it stood, as far as the
// list's range allows.  Two things weigh more than that place: a list that
// stood at its end (its last row's bottom at the bottom edge) stays at its
// end, and a current row is put whole in view when it fits (taller rows would
// else lose their bottom lines below the edge).  A list still laid out in
// batches gives a row its new place only when that row's batch comes (until
// then it keeps the old one, or none): the row is put back once the last
// batch is laid out and the list lays out in one pass again (`batchesEnded`).
// A hidden list is left alone: it does no layout work for its rows.

#include <QObject>
#include <QPersistentModelIndex>

class QListView;

class ListAnchor : public QObject
{
public:
    explicit ListAnchor(QListView *view);

    void note();
    // Nothing unless a note was taken since the last restore.
    void restore();
    // The list lays out in one pass again: a put-back that waited for it is
    // done now.
    void batchesEnded();

private:
    // The first row that reaches into view; none for an empty list.
    QModelIndex topRow() const;
    void putBack();

    QListView *view_;
    QPersistentModelIndex row_;
    int top_ = 0;
    // The list stood scrolled as far down as it goes, with rows out of view
    // above.
    bool atEnd_ = false;
    bool noted_ = false;
    // A restore is on its way, or waits for the batches to end.
    bool putting_ = false;
};

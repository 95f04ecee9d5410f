/*
 * Draws the pager's page on a paint event and turns presses, wheel turns and resizes into signals
 * for the owner.
 */
#include "paintredir.h"

#include "tracepagepainter.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

PaintRedir::PaintRedir(QWidget *parent) : QWidget(parent) {}

PaintRedir::~PaintRedir() = default;

void PaintRedir::setPage(const TracePager *pager)
{
    // Only the pointer changes here; the new page appears with the next paint event.
    pager_ = pager;
}

void PaintRedir::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    setFocus();
    emit pressed(event->pos().y());
}

void PaintRedir::wheelEvent(QWheelEvent *event)
{
    event->accept();
    emit wheelTurned(event->angleDelta());
}

void PaintRedir::paintEvent(QPaintEvent *event)
{
    if (!pager_)
        return;
    QPainter painter(this);
    trace::drawPage(painter, rect(), palette(), *pager_);
    event->accept();
}

void PaintRedir::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit resized();
}

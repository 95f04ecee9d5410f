#include "paintredir.h"

#include "tracewin.h"

PaintRedir::PaintRedir(QWidget *parent) : QWidget(parent) {}

PaintRedir::~PaintRedir() = default;

void PaintRedir::mousePressEvent(QMouseEvent *event)
{
    if (viewer_)
        viewer_->mousePressOnArea(event);
}

void PaintRedir::wheelEvent(QWheelEvent *event)
{
    if (viewer_)
        viewer_->wheelOnArea(event);
}

void PaintRedir::paintEvent(QPaintEvent *event)
{
    if (viewer_)
        viewer_->paintPage(event);
}

#pragma once

#include <QWidget>

class TracePager;

// The paint area of the trace viewer: draws the page it is given as the
// pager last laid it out, and tells whoever moves the page of the operator's
// presses and wheel turns and of its own resizes.  It changes nothing of
// the page: the viewer, which owns it, makes every move.
class PaintRedir : public QWidget
{
    Q_OBJECT
public:
    explicit PaintRedir(QWidget *parent);
    ~PaintRedir() override;

    // The page drawn; none draws nothing.  Not owned: unset it before the
    // pager goes.
    void setPage(const TracePager *pager);

signals:
    // A press on row `y` of the area, which has taken the focus.
    void pressed(int y);
    // A wheel turn, in eighths of a degree.
    void wheelTurned(QPoint angleDelta);
    // The area's size changed: more of the page may be in sight.
    void resized();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const TracePager *pager_ = nullptr;
};

#pragma once

#include <QWidget>

class Tracewin;

// The paint area of the trace viewer: hands its mouse presses, wheel turns
// and paints to the viewer, which owns the page drawn on it.
class PaintRedir : public QWidget
{
    Q_OBJECT
public:
    explicit PaintRedir(QWidget *parent);
    ~PaintRedir() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Set and cleared by the viewer that owns the area.
    friend class Tracewin;
    Tracewin *viewer_ = nullptr;
};

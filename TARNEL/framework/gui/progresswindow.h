#pragma once

// The small window that long trace operations show while they run in the
// user-interface thread.  The operation keeps its own loop and reports its
// position after each step; the window turns that into a percentage, lends
// the thread to the event loop now and then so the program stays live, and
// tells the loop whether the operator has cancelled.

#include <QWidget>

class Ui_ProgressWindow;

namespace zor::gui {

class ProgressWindow : public QWidget
{
    Q_OBJECT

public:
    // An empty description or title keeps the form's text.  The window is
    // neither shown nor modal yet: the first position update shows it.
    ProgressWindow(const QString &description, const QString &title, qint64 total, QWidget *parent = nullptr);
    ~ProgressWindow() override;

    // Updates the bar; at each change of the percentage and at every
    // position that is a multiple of 100 shows the window and processes
    // pending events once.  Returns false once the operator has confirmed a
    // cancel (the caller leaves its loop), true otherwise.
    bool setPosition(qint64 position);
    bool isCancelled() const { return cancelled_; }
    void setBarValue(int value);

public slots:
    // Asks for confirmation; a Yes cancels for good.
    void btnCancelClicked(bool checked);

private:
    void showAndProcessEvents();

    Ui_ProgressWindow *form_;
    bool cancelled_ = false;
    qint64 total_;
    int lastPercent_ = 0;
};

} // namespace zor::gui

#pragma once

#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

class QMdiArea;

namespace zor::gui {

// The MDI area every MDI child joins when it is built.  The main window sets
// it before it builds the first child and clears it when it goes; tests set
// their own.
extern QMdiArea *sharedMdiArea;

// Base of every window of the main window's MDI area (role windows, settings
// windows, trace windows).  The child adds itself to sharedMdiArea in its
// constructor, is fitted to its content the first time its sub-window is
// shown, keeps the operator's size afterwards, and reports its sub-window
// being shown and hidden.
class MdiChild : public QWidget
{
    Q_OBJECT
public:
    MdiChild();
    ~MdiChild() override;

    // The sub-window that holds this widget; null when no MDI area was set
    // when the widget was built.
    QMdiSubWindow *subWindow() const { return subWindowAlive_ ? subWindow_ : nullptr; }

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Fits the sub-window to the content's layout; runs on the first Show.
    virtual void fitSubWindow();

signals:
    // The sub-window is being shown (true) or hidden (false).
    void changingVisible(bool visible);

private:
    QMdiSubWindow *subWindow_ = nullptr;
    // The MDI area deletes its sub-windows (and with them this widget) when
    // it goes first.  A guard of the QObject base, so that the destructor
    // never casts down to a sub-window that is already half destroyed.
    QPointer<QObject> subWindowAlive_;
    bool fitted = false;
};

} // namespace zor::gui

#pragma once

#include <QObject>
#include <QPointer>

class QMdiSubWindow;
class QWidget;

namespace zor::gui {

// Keeps the keyboard on the widget of a sub-window's form that had it
// through every change of the sub-window's state: maximise, restore,
// minimise and back, activation by a click on its title or after another
// window.  The sub-window hides itself for such a change, and a widget that
// is hidden hands the keyboard on to the next one in the focus chain (a
// width button of the form, say, where arrow keys walk the buttons and
// Space presses them); on restore nothing gives it back.  The widget the
// keyboard is on is noted at every move that is not such a hand-over, and
// once the change is done, the sub-window active and shown, the keyboard
// goes back to it.
class KeyboardKeeper : public QObject
{
public:
    // Made by the sub-window's MdiChild, form, and deleted with it.
    KeyboardKeeper(QMdiSubWindow *sub, QWidget *form);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void noteMove(QWidget *old, QWidget *now);
    void giveBack();

    QPointer<QMdiSubWindow> sub_;
    // The same sub-window, to tell it among the objects that events and
    // focus changes name: they reach this object also while the sub-window
    // is being destroyed, when it is no sub-window any more, only a widget,
    // and the guarded pointer's cast to one would be undefined.
    const QObject *const subObject_;
    QWidget *form_;
    // The widget of the form the operator had the keyboard on.
    QPointer<QWidget> keyboardAt_;
    // A change of state began; the put-back is queued.
    bool pending_ = false;
    // The keyboard was in the sub-window as that change began: only then is
    // it given back.
    bool subHadKeyboard_ = false;
};

} // namespace zor::gui

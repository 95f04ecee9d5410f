#include "keyboardkeeper.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace zor::gui {

KeyboardKeeper::KeyboardKeeper(QMdiSubWindow *sub, QWidget *form)
    : QObject(form), sub_(sub), subObject_(sub), form_(form)
{
    sub->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &KeyboardKeeper::noteMove);
}

void KeyboardKeeper::noteMove(QWidget *old, QWidget *now)
{
    if (now == nullptr || !form_->isAncestorOf(now))
        return;
    // Not the operator's choice: the sub-window handing the keyboard to a
    // widget of its form when it is activated, or a hidden widget handing
    // it on.
    if (old != nullptr && (old == subObject_ || !old->isVisible()))
        return;
    keyboardAt_ = now;
}

bool KeyboardKeeper::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == subObject_ && !pending_
        && (type == QEvent::WindowStateChange || type == QEvent::Hide || type == QEvent::Show)) {
        // Noted as the change begins, before the sub-window hides itself.
        const auto *sub = static_cast<const QWidget *>(watched);
        const QWidget *focused = QApplication::focusWidget();
        subHadKeyboard_ = focused != nullptr && (focused == sub || sub->isAncestorOf(focused));
        pending_ = true;
        // Once the whole change is done, activation included.
        QMetaObject::invokeMethod(this, &KeyboardKeeper::giveBack, Qt::QueuedConnection);
    }
    return false;
}

void KeyboardKeeper::giveBack()
{
    pending_ = false;
    QWidget *at = keyboardAt_.data();
    if (!subHadKeyboard_ || at == nullptr || sub_.isNull())
        return;
    QWidget *focused = QApplication::focusWidget();
    const QMdiArea *area = sub_->mdiArea();
    if (focused == at || area == nullptr || area->activeSubWindow() != sub_.data() || !sub_->isVisible()
        || sub_->isMinimized() || !at->isVisible() || !at->isEnabled())
        return;
    // Another window of the area took the keyboard since: it stays there.
    if (focused != nullptr && focused != sub_.data() && !sub_->isAncestorOf(focused) && area->isAncestorOf(focused))
        return;
    at->setFocus(Qt::OtherFocusReason);
}

} // namespace zor::gui

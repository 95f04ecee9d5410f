#include "modal_answerer.h"

#include "messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTextEdit>

#include <algorithm>

namespace zor::test {

ModalAnswerer::ModalAnswerer(QObject *parent) : QObject(parent)
{
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::poll);
    timer_.start();
}

ModalAnswerer::~ModalAnswerer() = default;

void ModalAnswerer::answerNext(QMessageBox::StandardButton button)
{
    answerNextWith([button](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QAbstractButton *target = box ? box->button(button) : nullptr;
        if (target) {
            target->click();
        } else {
            // Not the box the test expected: close it rather than hang; the
            // test sees the record and fails.
            qWarning("ModalAnswerer: the modal widget has no button %d; rejecting it", int(button));
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        }
    });
}

void ModalAnswerer::answerNextWith(std::function<void(QWidget *)> action)
{
    answers_.append(std::move(action));
}

void ModalAnswerer::ignoreClass(const QString &className)
{
    ignoredClasses_ << className;
}

int ModalAnswerer::unexpected() const
{
    int n = 0;
    for (const ModalRecord &r : records_)
        n += r.expected ? 0 : 1;
    return n;
}

ModalRecord ModalAnswerer::describe(QWidget *modal)
{
    ModalRecord r;
    r.className = QString::fromLatin1(modal->metaObject()->className());
    r.title = modal->windowTitle();
    r.parent = modal->parentWidget();
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        // As the operator reads it: the text view of the boxes that may name
        // a file, else the box's own label.
        const QTextEdit *view = zor::gui::messageTextView(box);
        r.text = view != nullptr ? view->toPlainText() : box->text();
        r.icon = box->icon();
        r.buttons = box->standardButtons();
        for (QAbstractButton *b : box->buttons())
            r.buttonTexts << b->text();
        if (QPushButton *d = box->defaultButton()) {
            r.hasDefaultButton = true;
            r.defaultButton = box->standardButton(d);
        }
    } else {
        for (QAbstractButton *b : modal->findChildren<QAbstractButton *>())
            r.buttonTexts << b->text();
    }
    return r;
}

void ModalAnswerer::poll()
{
    // A widget that was closed since it was met is forgotten: shown again, it
    // is a new question.
    answering_.erase(std::remove_if(answering_.begin(), answering_.end(),
                                    [](const QPointer<QWidget> &w) { return !w || !w->isVisible(); }),
                     answering_.end());
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || answering_.contains(modal))
        return;
    if (ignoredClasses_.contains(QString::fromLatin1(modal->metaObject()->className())))
        return;
    answering_.append(modal);
    ModalRecord record = describe(modal);
    record.expected = !answers_.isEmpty();
    records_.append(record);
    std::function<void(QWidget *)> action;
    if (record.expected) {
        action = answers_.takeFirst();
    } else {
        qWarning("ModalAnswerer: unexpected modal \"%s\"; closing it", qPrintable(record.title));
        action = [](QWidget *w) {
            if (auto *dialog = qobject_cast<QDialog *>(w))
                dialog->reject();
            else
                w->close();
        };
    }
    // Answered from a queued call, not from this timer's slot: a box that
    // the answer itself opens must find the timer free to fire again.
    QPointer<QWidget> target(modal);
    QMetaObject::invokeMethod(
        this,
        [this, target, action] {
            if (!target)
                return;
            action(target);
            // A dialog the code under test shows again is a new question.
            if (target && !target->isVisible())
                answering_.removeAll(target);
        },
        Qt::QueuedConnection);
}

} // namespace zor::test

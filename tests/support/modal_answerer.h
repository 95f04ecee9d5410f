#pragma once

// Answers the modal boxes and dialogs a test provokes.  A code path under
// test that calls QMessageBox::question() or exec() blocks in a nested
// event loop; the answerer polls for the active modal widget on a timer,
// records what it showed and answers it as the test asked beforehand.
//
//     ModalAnswerer answerer;
//     answerer.answerNext(QMessageBox::Yes);
//     window.doSomethingThatAsks();
//     QCOMPARE(answerer.records().size(), 1);
//     QCOMPARE(answerer.records().at(0).title, QStringLiteral("Подтверждение"));
//
// A modal widget that appears with no answer queued is closed (rejected)
// and recorded as unexpected, so a test fails instead of hanging.

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace zor::test {

// What one modal widget showed when the answerer met it.
struct ModalRecord
{
    QString className;
    QString title;
    QString text; // a message box's text; empty for other dialogs
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons; // a message box's standard buttons
    QStringList buttonTexts;              // every button's text, as shown
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    bool hasDefaultButton = false; // a message box's default button, standard or not
    QPointer<QWidget> parent;
    bool expected = true; // false: no answer was queued, it was rejected
};

class ModalAnswerer : public QObject
{
    Q_OBJECT

public:
    explicit ModalAnswerer(QObject *parent = nullptr);
    ~ModalAnswerer() override;

    // Clicks this standard button of the next message box.
    void answerNext(QMessageBox::StandardButton button);
    // Hands the next modal widget to the action, which must close it.
    void answerNextWith(std::function<void(QWidget *)> action);
    // Leaves modal widgets of this class alone (neither answered nor
    // recorded): windows such as a progress window, which the code under
    // test shows and closes itself, and which a test drives on its own.
    void ignoreClass(const QString &className);

    const QList<ModalRecord> &records() const { return records_; }
    // Answers still queued (none once every expected box has come).
    int pending() const { return answers_.size(); }
    int unexpected() const;

    static ModalRecord describe(QWidget *modal);

private:
    void poll();

    QTimer timer_;
    QList<std::function<void(QWidget *)>> answers_;
    QStringList ignoredClasses_;
    QList<ModalRecord> records_;
    // The modal widgets met and not yet seen closed, outermost first.  An
    // answer may open a box of its own; once that box is closed the outer
    // dialog is the active modal widget again, until the answer closes it,
    // and it must not be met a second time as a new, unexpected one.
    QList<QPointer<QWidget>> answering_;
};

} // namespace zor::test

// The tests' modal-box answerer: a dialog whose answer opens a box of its
// own is met once, however long the answer goes on after the box has closed.
#include "modal_answerer.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QtTest>

using zor::test::ModalAnswerer;

class TestModalAnswerer : public QObject
{
    Q_OBJECT

private slots:
    // After the box the dialog is the active modal widget again until the
    // answer closes it; the answer lingers there for many of the answerer's
    // polls, as it may on a busy machine between two steps.
    void anOuterDialogIsMetOnce()
    {
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Поиск"));
        ModalAnswerer answerer;
        int lingered = 0;
        answerer.answerNextWith([&](QWidget *modal) {
            QCOMPARE(modal, static_cast<QWidget *>(&dialog));
            answerer.answerNext(QMessageBox::Ok);
            QMessageBox::information(&dialog, QStringLiteral("Поиск"), QStringLiteral("Ничего"));
            QElapsedTimer clock;
            clock.start();
            // Events for at least five polls of 10 ms.
            while (clock.elapsed() < 60) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                ++lingered;
            }
            dialog.reject();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(lingered > 0);
        QCOMPARE(answerer.records().size(), 2);
        QCOMPARE(answerer.records().at(0).className, QStringLiteral("QDialog"));
        QCOMPARE(answerer.records().at(1).text, QStringLiteral("Ничего"));
        QCOMPARE(answerer.unexpected(), 0);
        QCOMPARE(answerer.pending(), 0);
    }

    // A dialog closed and shown again is a new question, answered anew.
    void aDialogShownAgainIsANewQuestion()
    {
        QDialog dialog;
        ModalAnswerer answerer;
        answerer.answerNextWith([](QWidget *modal) { static_cast<QDialog *>(modal)->accept(); });
        answerer.answerNextWith([](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QCOMPARE(answerer.records().size(), 2);
        QCOMPARE(answerer.unexpected(), 0);
    }

    // A modal widget nobody expected is closed and recorded.
    void anUnexpectedBoxIsClosedAndRecorded()
    {
        ModalAnswerer answerer;
        QTest::ignoreMessage(QtWarningMsg, "ModalAnswerer: unexpected modal \"Question\"; closing it");
        QMessageBox::question(nullptr, QStringLiteral("Question"), QStringLiteral("Yes?"));
        QCOMPARE(answerer.records().size(), 1);
        QCOMPARE(answerer.unexpected(), 1);
    }
};

QTEST_MAIN(TestModalAnswerer)
#include "test_modal_answerer.moc"

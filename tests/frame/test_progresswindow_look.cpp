// Renders the progress window at 42 % while saving a trace as a web page,
// and its cancel question, into renders/ in the test folder for a look by
// eye, and checks that no text of either is cut off.
#include "look_check.h"
#include "modal_answerer.h"
#include "progresswindow.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using zor::gui::ProgressWindow;
using zor::test::clippedTexts;
using zor::test::ModalAnswerer;

class TestProgressWindowLook : public QObject
{
    Q_OBJECT

private slots:
    void windowAt42Percent();
    void cancelQuestion();
};

void TestProgressWindowLook::windowAt42Percent()
{
    ProgressWindow w(QStringLiteral("Сохранение трассы в виде веб-страницы"), QString(), 100);
    QVERIFY(w.setPosition(42));
    QVERIFY(w.isVisible());
    QCOMPARE(w.findChild<QProgressBar *>()->value(), 42);
    QCOMPARE(w.findChild<QProgressBar *>()->text(), QStringLiteral("42%"));
    QCOMPARE(clippedTexts(&w), QStringList());
    QVERIFY(zor::test::saveRender(&w, QStringLiteral("frame_progresswindow")));
}

void TestProgressWindowLook::cancelQuestion()
{
    ProgressWindow w(QStringLiteral("Сохранение трассы в виде веб-страницы"), QString(), 100);
    QVERIFY(w.setPosition(42));
    ModalAnswerer answerer;
    QStringList clipped;
    bool saved = false;
    answerer.answerNextWith([&](QWidget *box) {
        clipped = clippedTexts(box);
        saved = zor::test::saveRender(box, QStringLiteral("frame_progresswindow_question"));
        static_cast<QMessageBox *>(box)->button(QMessageBox::No)->click();
    });
    w.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.unexpected(), 0);
    QVERIFY(saved);
    QCOMPARE(clipped, QStringList());
    QVERIFY(!w.isCancelled());
}

QTEST_MAIN(TestProgressWindowLook)
#include "test_progresswindow_look.moc"

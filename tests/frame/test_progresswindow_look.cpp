// Renders the progress window at 42 % while saving a trace as a web page,
// and its cancel question, into renders/ in the test folder for a look by
// eye, and checks that no text of either is cut off.
#include "modal_answerer.h"
#include "progresswindow.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using zor::gui::ProgressWindow;
using zor::test::ModalAnswerer;

namespace {

bool save(QWidget *w, const QString &name)
{
    QDir().mkpath(QStringLiteral("renders"));
    const QImage shot = w->grab().toImage();
    return !shot.isNull() && shot.save(QStringLiteral("renders/") + name + QStringLiteral(".png"));
}

QStringList clippedTexts(QWidget *root)
{
    QStringList clipped;
    for (QLabel *l : root->findChildren<QLabel *>())
        if (!l->text().isEmpty() && l->isVisibleTo(root) && !l->wordWrap()
            && l->width() < l->fontMetrics().horizontalAdvance(l->text()))
            clipped << l->text();
    for (QAbstractButton *b : root->findChildren<QAbstractButton *>())
        if (!b->text().isEmpty() && b->isVisibleTo(root)
            && b->width() < b->fontMetrics().horizontalAdvance(b->text()) + 2)
            clipped << b->text();
    return clipped;
}

} // namespace

class TestProgressWindowLook : public QObject
{
    Q_OBJECT

private slots:
    void windowAt42Percent();
    void cancelQuestion();
};

void TestProgressWindowLook::windowAt42Percent()
{
    ProgressWindow w(QString::fromUtf8("Сохранение трассы в виде веб-страницы"), QString(), 100);
    QVERIFY(w.setPosition(42));
    QVERIFY(w.isVisible());
    QCOMPARE(w.findChild<QProgressBar *>()->value(), 42);
    QCOMPARE(w.findChild<QProgressBar *>()->text(), QStringLiteral("42%"));
    QCOMPARE(clippedTexts(&w), QStringList());
    QVERIFY(save(&w, QStringLiteral("frame_progresswindow")));
}

void TestProgressWindowLook::cancelQuestion()
{
    ProgressWindow w(QString::fromUtf8("Сохранение трассы в виде веб-страницы"), QString(), 100);
    QVERIFY(w.setPosition(42));
    ModalAnswerer answerer;
    QStringList clipped;
    bool saved = false;
    answerer.answerNextWith([&](QWidget *box) {
        clipped = clippedTexts(box);
        saved = save(box, QStringLiteral("frame_progresswindow_question"));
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

// The progress window: when it turns positions into percentages, when it
// lends the thread to the event loop, and the confirmed cancel.
#include "modal_answerer.h"
#include "progresswindow.h"

#include "event_probe.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using zor::gui::ProgressWindow;
using zor::test::ModalAnswerer;

namespace {

using Probe = zor::test::EventProbe;
// Drives a ProgressWindow through setPosition() and checks the returned value, the bar, the
// window's visibility and whether the call ran the event loop. That last fact can't be read from
// the window, so step() posts a probe event before an update and looks whether it was delivered
// during it. The cancel tests prepare the operator's answer and queue a click first, because
// click, question and answer all happen inside one setPosition() call. Each test builds its own
// window, so no position or cancel state carries over from one to the next.
const QEvent::Type kProbeEvent = Probe::kType;

// What one setPosition() call returned, and whether events were processed while it ran.
struct Step
{
    bool result;
    bool processed;
};

// A posted event stays in the queue until something processes events, so a probe count that grows
// across the call shows that setPosition() did so.
Step step(ProgressWindow &w, Probe &probe, qint64 position)
{
    QCoreApplication::postEvent(&probe, new QEvent(kProbeEvent));
    // Posting only queues the event, so this is still the count from before the update.
    const int before = probe.seen;
    const bool result = w.setPosition(position);
    const bool processed = probe.seen > before;
    // Takes back an event the update left in the queue, so that each step starts with its own
    // event alone. In largeTotal() 99 of them would otherwise pile up between two multiples of
    // 100.
    QCoreApplication::removePostedEvents(&probe, kProbeEvent);
    return {result, processed};
}

// Null when the window has no child of that name; builtHiddenAndNotModal() checks for this, the
// other tests use the pointer directly.
QProgressBar *bar(ProgressWindow &w)
{
    return w.findChild<QProgressBar *>(QStringLiteral("progressBar"));
}

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

class TestProgressWindow : public QObject
{
    Q_OBJECT

private slots:
    void builtHiddenAndNotModal();
    void emptyTextsKeepTheForm_data();
    void emptyTextsKeepTheForm();
    void largeTotal();
    void smallTotal();
    void zeroTotalIsComplete();
    void negativeTotal();
    void firstUpdateThatProcessesShows_data();
    void firstUpdateThatProcessesShows();
    void hiddenWindowShownAgain();
    void cancelAnsweredNo();
    void cancelAnsweredYes();
};

void TestProgressWindow::builtHiddenAndNotModal()
{
    ProgressWindow w(QString(), QString(), 10);
    QVERIFY(!w.isVisible());
    QVERIFY(!w.isModal());
    QCOMPARE(w.windowModality(), Qt::NonModal);
    QCOMPARE(w.windowType(), Qt::Dialog);
    QCOMPARE(w.size(), QSize(700, 118));
    QCOMPARE(w.objectName(), QStringLiteral("ProgressWindow"));
    QVERIFY(!w.isCancelled());
    QProgressBar *b = bar(w);
    QVERIFY(b);
    QCOMPARE(b->value(), 0);
    QCOMPARE(b->minimum(), 0);
    QCOMPARE(b->maximum(), 100);
    auto *cancel = w.findChild<QPushButton *>(QStringLiteral("btnCancel"));
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), u("Отмена"));
    // The bar is set directly here, with no regard to the total: 37 shows as 37 although the total
    // is 10.
    w.setBarValue(37);
    QCOMPARE(b->value(), 37);
}

void TestProgressWindow::emptyTextsKeepTheForm_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("windowTitle");
    // An empty argument leaves the text that the form itself carries, including the leading space
    // of the description.
    QTest::newRow("both empty") << QString() << QString() << u(" Описание действия") << u("Выполняется");
    QTest::newRow("description only") << u("Поиск сообщения") << QString() << u("Поиск сообщения") << u("Выполняется");
    QTest::newRow("title only") << QString() << u("Экспорт") << u(" Описание действия") << u("Экспорт");
    QTest::newRow("both") << u("Применение фильтра") << u("Фильтр") << u("Применение фильтра") << u("Фильтр");
}

void TestProgressWindow::emptyTextsKeepTheForm()
{
    QFETCH(QString, description);
    QFETCH(QString, title);
    ProgressWindow w(description, title, 10);
    auto *label = w.findChild<QLabel *>(QStringLiteral("lbDescr"));
    QVERIFY(label);
    // QTEST takes the expected value from the named column of the current row, so "label" and
    // "windowTitle" need no QFETCH.
    QTEST(label->text(), "label");
    QTEST(w.windowTitle(), "windowTitle");
}

// Total 100000: the bar moves every 1000 positions; in between, events are
// processed at every multiple of 100 and nowhere else.
void TestProgressWindow::largeTotal()
{
    ProgressWindow w(QString(), QString(), 100000);
    Probe probe;
    // The bar starts at 0, so position 0 is no change and the count below covers the values 1 to
    // 100.
    int lastBar = 0;
    int barChanges = 0;
    for (qint64 p = 0; p <= 100000; ++p) {
        const Step s = step(w, probe, p);
        QVERIFY(s.result);
        // The bar's own steps fall on multiples of 1000, which are multiples of 100 too, so one
        // condition covers both reasons for processing events.
        if (s.processed != (p % 100 == 0))
            QFAIL(qPrintable(QStringLiteral("position %1: processed %2").arg(p).arg(s.processed)));
        const int value = bar(w)->value();
        if (value != lastBar) {
            if (p % 1000 != 0)
                QFAIL(qPrintable(QStringLiteral("bar moved at position %1").arg(p)));
            ++barChanges;
            lastBar = value;
        }
        // Percentages are cut, not rounded: 999 of 100000 is 0.999 % and still shows 0, and 54321
        // is 54.321 % and shows 54.
        if (p == 999)
            QCOMPARE(value, 0);
        if (p == 1000)
            QCOMPARE(value, 1);
        if (p == 54321)
            QCOMPARE(value, 54);
    }
    QCOMPARE(barChanges, 100);
    QCOMPARE(bar(w)->value(), 100);
}

void TestProgressWindow::smallTotal()
{
    ProgressWindow w(QString(), QString(), 50);
    Probe probe;
    // One position is 2 % of 50, so each step after the first moves the bar and processes events.
    // Position 0 leaves the bar at 0 but is processed as a multiple of 100.
    const int expected[51] = {0,  2,  4,  6,  8,  10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32,
                              34, 36, 38, 40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62, 64, 66,
                              68, 70, 72, 74, 76, 78, 80, 82, 84, 86, 88, 90, 92, 94, 96, 98, 100};
    for (int p = 0; p <= 50; ++p) {
        const Step s = step(w, probe, p);
        QVERIFY(s.result);
        QVERIFY2(s.processed, qPrintable(QString::number(p)));
        QCOMPARE(bar(w)->value(), expected[p]);
    }
}

// A one-message trace asks with total 0: complete at once, no crash.
void TestProgressWindow::zeroTotalIsComplete()
{
    ProgressWindow w(QString(), QString(), 0);
    Probe probe;
    Step s = step(w, probe, 0);
    QVERIFY(s.result);
    QVERIFY(s.processed);
    QVERIFY(w.isVisible());
    QCOMPARE(bar(w)->value(), 100);
    // The bar is already at 100 and 1 is no multiple of 100, so nothing calls for processing
    // events.
    s = step(w, probe, 1);
    QVERIFY(s.result);
    QVERIFY(!s.processed);
    QCOMPARE(bar(w)->value(), 100);
    // 200 is a multiple of 100, so events are processed although the bar stays where it is.
    s = step(w, probe, 200);
    QVERIFY(s.processed);
    QCOMPARE(bar(w)->value(), 100);
}

// A negative total reads as a huge unsigned one: always 0 %, so events are
// processed only at multiples of 100.
void TestProgressWindow::negativeTotal()
{
    // With signed arithmetic, position 300 of -5000 would come to -6 % (300 * 100 / -5000); the
    // bar has to stay at 0 instead.
    for (qint64 total : {qint64(-1), qint64(-5000)}) {
        ProgressWindow w(QString(), QString(), total);
        Probe probe;
        for (qint64 p = 0; p <= 300; ++p) {
            const Step s = step(w, probe, p);
            QVERIFY(s.result);
            if (s.processed != (p == 0 || p == 100 || p == 200 || p == 300))
                QFAIL(qPrintable(QStringLiteral("total %1 position %2").arg(total).arg(p)));
            QCOMPARE(bar(w)->value(), 0);
        }
    }
}

void TestProgressWindow::firstUpdateThatProcessesShows_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("shownAt");
    QTest::newRow("position 0") << qint64(1000) << qint64(0) << qint64(0);
    // The first whole percent of 100000 comes only at 1000, so the window appears earlier, at the
    // multiple of 100.
    QTest::newRow("percent unchanged until 100") << qint64(100000) << qint64(1) << qint64(100);
    // 10 of 1000 is the first whole percent, well before position 100.
    QTest::newRow("percent changes at 10") << qint64(1000) << qint64(1) << qint64(10);
    QTest::newRow("every position changes") << qint64(50) << qint64(1) << qint64(1);
}

void TestProgressWindow::firstUpdateThatProcessesShows()
{
    QFETCH(qint64, total);
    QFETCH(qint64, first);
    QFETCH(qint64, shownAt);
    ProgressWindow w(QString(), QString(), total);
    // Runs no pass when first equals shownAt, as in the rows for position 0 and for total 50;
    // there the very first update must show the window.
    for (qint64 p = first; p < shownAt; ++p) {
        w.setPosition(p);
        QVERIFY2(!w.isVisible(), qPrintable(QString::number(p)));
    }
    w.setPosition(shownAt);
    QVERIFY(w.isVisible());
}

void TestProgressWindow::hiddenWindowShownAgain()
{
    ProgressWindow w(QString(), QString(), 1000);
    w.setPosition(0);
    QVERIFY(w.isVisible());
    w.hide();
    // 1 of 1000 is still 0 %, so no events are processed and the window stays hidden; position 10
    // reaches 1 % and brings it back.
    w.setPosition(1);
    QVERIFY(!w.isVisible());
    w.setPosition(10);
    QVERIFY(w.isVisible());
}

namespace {

// Clicks Cancel from inside the next update's event processing, as the
// operator's click arrives while the operation runs.
void clickCancelDuringNextUpdate(ProgressWindow &w)
{
    auto *cancel = w.findChild<QPushButton *>(QStringLiteral("btnCancel"));
    QVERIFY(cancel);
    // Queued, so the click waits for the event loop and runs inside the next setPosition() that
    // processes events; a direct call would open the question right here. With the button as
    // context, the click is dropped if the button is destroyed first.
    QMetaObject::invokeMethod(
        cancel, [cancel] { cancel->click(); }, Qt::QueuedConnection);
}

// A failed check returns from this helper only: the test is marked as failed, but its caller goes
// on.
void checkQuestion(const zor::test::ModalRecord &r, QWidget *window)
{
    QCOMPARE(r.title, u("Подтверждение"));
    QCOMPARE(r.text, u("Прервать операцию, Вы уверены"));
    QCOMPARE(r.buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(!r.hasDefaultButton);
    QCOMPARE(r.parent.data(), window);
}

} // namespace

void TestProgressWindow::cancelAnsweredNo()
{
    ModalAnswerer answerer;
    ProgressWindow w(QString(), QString(), 1000);
    // The answer must be ready before setPosition(), since the question opens and closes inside
    // that call.
    answerer.answerNext(QMessageBox::No);
    clickCancelDuringNextUpdate(w);
    QVERIFY(w.setPosition(0));
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.unexpected(), 0);
    checkQuestion(answerer.records().at(0), &w);
    QVERIFY(!w.isCancelled());
    // After "No" the operation goes on, both at a position that processes no events (1 is 0.1 %)
    // and at one that does (100).
    QVERIFY(w.setPosition(1));
    QVERIFY(w.setPosition(100));
}

void TestProgressWindow::cancelAnsweredYes()
{
    ModalAnswerer answerer;
    ProgressWindow w(QString(), QString(), 100000);
    // This update processes events too, so it comes before the click is queued; the click then
    // lands in the update at 100.
    QVERIFY(w.setPosition(0));
    answerer.answerNext(QMessageBox::Yes);
    clickCancelDuringNextUpdate(w);
    // The update during which the operator confirms already says stop.
    QVERIFY(!w.setPosition(100));
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.unexpected(), 0);
    checkQuestion(answerer.records().at(0), &w);
    QVERIFY(w.isCancelled());
    // So does every later one, whether it processes events or not.
    QVERIFY(!w.setPosition(101));
    QVERIFY(!w.setPosition(1000));
    QVERIFY(!w.setPosition(100000));
    QVERIFY(w.isCancelled());
}

QTEST_MAIN(TestProgressWindow)
#include "test_progresswindow.moc"

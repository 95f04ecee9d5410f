// Long work in the user-interface thread: the disabled window, the busy
// cursor, the pause and the admission of walks (the walks' input guard and
// the paced runs' progress window are tested with their users, in the mt and
// viewer labels).
#include "longwork.h"

#include "event_probe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QtTest>

using zor::gui::LongWork;

namespace {

using Probe = zor::test::EventProbe;
const QEvent::Type kProbeEvent = Probe::kType;

Qt::CursorShape overrideShape()
{
    const QCursor *cursor = QApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::BlankCursor;
}

} // namespace

class TestLongWork : public QObject
{
    Q_OBJECT

private slots:
    void disabledWindowWaitsAndComesBack()
    {
        QWidget window;
        window.setCursor(Qt::CrossCursor);
        window.show();
        Probe probe;
        {
            QCoreApplication::postEvent(&probe, new QEvent(kProbeEvent));
            const auto busy = LongWork::disabling(&window);
            QCOMPARE(probe.seen, 1);
            QVERIFY(!window.isEnabled());
            QCOMPARE(window.cursor().shape(), Qt::WaitCursor);
            QCoreApplication::postEvent(&probe, new QEvent(kProbeEvent));
        }
        QCOMPARE(probe.seen, 2);
        QVERIFY(window.isEnabled());
        QCOMPARE(window.cursor().shape(), Qt::CrossCursor);
    }

    void withoutWindowNothingChanges()
    {
        Probe probe;
        QCoreApplication::postEvent(&probe, new QEvent(kProbeEvent));
        {
            const auto busy = LongWork::disabling(nullptr);
            QCOMPARE(overrideShape(), Qt::BlankCursor);
        }
        QCOMPARE(probe.seen, 0);
        QCoreApplication::sendPostedEvents(&probe, kProbeEvent);
    }

    void windowGoneBeforeTheEnd()
    {
        auto *window = new QWidget;
        {
            const auto busy = LongWork::disabling(window);
            delete window;
        }
        QCOMPARE(overrideShape(), Qt::BlankCursor);
    }

    void busyCursorForTheLengthOfTheWork()
    {
        QCOMPARE(overrideShape(), Qt::BlankCursor);
        {
            const auto cursor = LongWork::busyCursor();
            QCOMPARE(overrideShape(), Qt::BusyCursor);
        }
        QCOMPARE(overrideShape(), Qt::BlankCursor);
    }

    void pauseLendsTheThreadForItsTime()
    {
        Probe probe;
        QCoreApplication::postEvent(&probe, new QEvent(kProbeEvent));
        QElapsedTimer clock;
        clock.start();
        LongWork::pause(100);
        QVERIFY(clock.elapsed() >= 100);
        QCOMPARE(probe.seen, 1);
    }

    // A pause whose time is over before it looks at the clock (a thread
    // that got no core for its length) still delivers what waits for it.
    void pauseDeliversAlsoWhenItsTimeIsAlreadyOver()
    {
        Probe probe;
        QCoreApplication::postEvent(&probe, new QEvent(kProbeEvent));
        LongWork::pause(0);
        QCOMPARE(probe.seen, 1);
    }

    void oneWalkAtATime()
    {
        QObject host;
        QVERIFY(!LongWork::busy());
        {
            LongWork first(&host);
            QVERIFY(first.admitted());
            QVERIFY(first.intact());
            QVERIFY(LongWork::busy());
            LongWork second(&host);
            QVERIFY(!second.admitted());
        }
        QVERIFY(!LongWork::busy());
        LongWork after(&host);
        QVERIFY(after.admitted());
    }

    void otherWorkIsNoWalk()
    {
        QWidget window;
        const auto busy = LongWork::disabling(&window);
        const auto cursor = LongWork::busyCursor();
        QVERIFY(!LongWork::busy());
    }
};

QTEST_MAIN(TestLongWork)
#include "test_longwork.moc"

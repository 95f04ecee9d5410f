// The MDI child base and the role window base in an offscreen MDI area:
// joining the shared area, the first fit, the visibility signal, closing
// that only hides, and the sub-window going with its window.
#include "ISDConfig.h"
#include "MdiChild.h"
#include "SDWindow.h"

#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using zor::core::SDWindow;
using zor::gui::MdiChild;

namespace {

// Content that needs at least 320 x 200 pixels.
void addContent(QWidget *window)
{
    auto *layout = new QVBoxLayout(window);
    // The label's minimum size passes through the layout to the window, and this is what the first
    // fit has to respect.
    auto *label = new QLabel(QStringLiteral("Оконечное устройство"), window);
    label->setMinimumSize(320, 200);
    layout->addWidget(label);
}

void flushDeferredDeletes()
{
    // deleteLater() takes effect only when an event loop handles it, and a test function runs
    // outside one. Sending these events by hand makes pending deletions happen at a known point.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A configuration whose equipment the window remembers.
class WindowConfig : public zor::core::ISDConfigImpl2<WindowConfig, zor::core::IHControl, SDWindow>
{
public:
    WindowConfig() : ISDConfigImpl2(this) {}
    bool common_start = true;
};

} // namespace

class TestMdiChild : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        area = std::make_unique<QMdiArea>();
        area->resize(1000, 800);
        area->show();
        QVERIFY(QTest::qWaitForWindowExposed(area.get()));
        // The pointer is global state. Windows built from here on join this area, so it has to be
        // set before a test makes its first window.
        zor::gui::sharedMdiArea = area.get();
    }
    void cleanup()
    {
        // Cleared before the area is destroyed, so it does not outlive what it points to. The
        // flush at the end keeps leftover deletions out of the next test.
        zor::gui::sharedMdiArea = nullptr;
        area.reset();
        flushDeferredDeletes();
    }

    void joinsTheSharedAreaHidden()
    {
        MdiChild child;
        QVERIFY(child.subWindow() != nullptr);
        QCOMPARE(child.subWindow()->widget(), &child);
        QVERIFY(area->subWindowList().contains(child.subWindow()));
        QVERIFY(!child.subWindow()->isVisible());
    }

    void firstShowFitsLaterShowsKeepTheOperatorsSize()
    {
        MdiChild child;
        addContent(&child);
        QMdiSubWindow *sub = child.subWindow();
        QSignalSpy visible(&child, &MdiChild::changingVisible);
        // Far smaller than the content needs, so the size checks after the first show can pass
        // only if the window was really fitted.
        sub->resize(60, 40);

        sub->show();
        QCOMPARE(visible.count(), 1);
        // takeFirst() also empties the spy, so the count of 2 further down covers just the later
        // hide and show.
        QCOMPARE(visible.takeFirst().at(0).toBool(), true);
        QVERIFY2(child.width() >= 320 && child.height() >= 200,
                 qPrintable(QStringLiteral("content %1 x %2").arg(child.width()).arg(child.height())));
        QVERIFY(sub->width() > child.width()); // the frame around it

        sub->resize(700, 500); // the operator's size
        sub->hide();
        sub->show();
        QCOMPARE(visible.count(), 2);
        QCOMPARE(visible.at(0).at(0).toBool(), false);
        QCOMPARE(visible.at(1).at(0).toBool(), true);
        QCOMPARE(sub->size(), QSize(700, 500));
        area->grab().save(QStringLiteral("frame_mdichild.png"));
    }

    void closingARoleWindowOnlyHidesIt()
    {
        WindowConfig config;
        // A QPointer turns null when its object is destroyed, which lets the test tell a hidden
        // window from a deleted one.
        QPointer<SDWindow> window = new SDWindow(config.equip());
        addContent(window);
        QPointer<QMdiSubWindow> sub = window->subWindow();
        sub->show();
        QVERIFY(sub->isVisible());
        QSignalSpy visible(window.data(), &MdiChild::changingVisible);

        // close() returns false because the close is refused, yet the window is hidden. The flush
        // that follows would carry out a deletion if one had been posted.
        QVERIFY(!sub->close());
        flushDeferredDeletes();
        QVERIFY(!window.isNull());
        QVERIFY(!sub.isNull());
        QVERIFY(!sub->isVisible());
        QCOMPARE(window->equip(), config.equip());
        QCOMPARE(visible.count(), 1);
        QCOMPARE(visible.at(0).at(0).toBool(), false);
        QVERIFY(area->subWindowList().contains(sub));

        delete window;
    }

    void aDeletedWindowsSubWindowGoes()
    {
        QPointer<SDWindow> window = new SDWindow(nullptr);
        QPointer<QMdiSubWindow> sub = window->subWindow();
        sub->show();
        delete window;
        // The sub-window need not vanish along with its window, only once the pending deletions
        // have run.
        flushDeferredDeletes();
        QVERIFY(sub.isNull());
        QVERIFY(area->subWindowList().isEmpty());
    }

    void aPlainChildClosedWithItsSubWindowIsDeleted()
    {
        // A trace window is a plain MDI child: closing deletes it.
        QPointer<MdiChild> child = new MdiChild;
        QPointer<QMdiSubWindow> sub = child->subWindow();
        sub->show();
        // Here the close is accepted, unlike a role window's, and the child goes together with the
        // sub-window that holds it.
        QVERIFY(sub->close());
        flushDeferredDeletes();
        QVERIFY(sub.isNull());
        QVERIFY(child.isNull());
    }

    void theAreaGoingFirstTakesItsChildren()
    {
        QPointer<MdiChild> child = new MdiChild;
        child->subWindow()->show();
        // The area is destroyed early; the reset in cleanup() then finds an empty pointer and does
        // nothing.
        area.reset();
        flushDeferredDeletes();
        QVERIFY(child.isNull());
    }

    void withoutAnAreaTheWindowStandsAlone()
    {
        zor::gui::sharedMdiArea = nullptr;
        SDWindow window(nullptr);
        QVERIFY(window.subWindow() == nullptr);
        window.show();
        // The same refusal as inside an area: close() reports false and the window is merely
        // hidden. It lives on the stack, so closing must not delete it.
        QVERIFY(!window.close());
        QVERIFY(!window.isVisible());
    }

private:
    std::unique_ptr<QMdiArea> area;
};

QTEST_MAIN(TestMdiChild)
#include "test_mdichild.moc"

// The README's pictures: the main window during the bus monitor's
// demonstration (the monitor window filling, the tree with the roles
// running) and the bus controller window with the demonstration frame.
// Written to renders/docs_*.png; scripts/docs_pictures.sh copies them into
// docs/.  No text may be cut off, and the pictures in docs/ must be what
// the program draws now.
#include "mt_window_rig.h"

#include "SDWindow.h"
#include "config.h"
#include "deviceactionblock.h"
#include "devicesession.h"
#include "look_check.h"
#include "modal_answerer.h"
#include "mtcontrol.h"
#include "mtwindow.h"
#include "ui_mtwindow.h"
#include "tracefile.h"
#include "tracewin.h"
#include "tracewin_fixtures.h"

#include <QFontDatabase>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSlider>
#include <QSplitter>
#include <QtTest>

#include <memory>

using namespace mtwindowtest;

class TestDocsPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("VELNORA"));
        // Drawn with the tests' fonts alone (cmake/test_fonts.conf.in), as
        // on the machine that drew docs/; Qt adds its three generic names.
        QCOMPARE(QFontDatabase().families().join(QStringLiteral(", ")),
                 QStringLiteral("DejaVu Sans, DejaVu Sans Mono, DejaVu Serif, Monospace, Sans Serif, Serif"));
    }
    void init() { QVERIFY(rig.showWith(QStringLiteral(MT_DEMO_CONFIG), QSize(1600, 860))); }
    void cleanup()
    {
        rig.stopIfRecording();
        QCOMPARE(answerer.unexpected(), 0);
        rig.close();
    }

    void demonstration()
    {
        auto *area = rig.window->findChild<QMdiArea *>();
        QVERIFY(area != nullptr);
        // The tree as narrow as its rows allow, the rest for the monitor.
        auto *splitter = rig.window->findChild<QSplitter *>(QStringLiteral("splitter"));
        QVERIFY(splitter != nullptr);
        splitter->setSizes({260, rig.window->width() - 260});
        QCoreApplication::processEvents();
        MtWindow *monitor = rig.mtWindow();
        monitor->subWindow()->show();
        // Maximised: the monitor window fills the area, its parameters
        // beside the page.
        monitor->subWindow()->showMaximized();
        QCoreApplication::processEvents();
        const QWidget *parameters = monitor->form()->groupbxCommands;
        QVERIFY(monitor->rect().contains(QRect(parameters->mapTo(monitor, QPoint(0, 0)), parameters->size())));
        zor::gui::deviceActionBlock->acStartCommon->trigger();
        QVERIFY(rig.mtControl()->is_running());
        // The moment is the test's, not the machine's: how far the recording
        // got and when the viewer last followed it would decide which
        // message is the newest, its words and flags, the slider's place and
        // the scroll buttons.  The page is pinned to the recording's first
        // kShown messages, the last of them (a format 2 exchange) at the
        // bottom, as the viewer shows the newest while it follows.
        QTRY_VERIFY_WITH_TIMEOUT(rig.mtControl()->traceFile()->messageCount() >= kShown, 60000);
        Tracewin *viewer = monitor->viewer();
        viewer->replaceView(std::make_unique<tracetest::ModuloView>(kShown, kShown));
        viewer->scrollToEnd();
        QVERIFY(viewer->following());
        auto *slider = monitor->findChild<QSlider *>(QStringLiteral("slider"));
        QVERIFY(slider != nullptr);
        QCOMPARE(slider->value(), slider->maximum());
        // The window is active (its focus shown) and the queued layouts
        // and paints are done.
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
        tracetest::settle();
        QVERIFY(zor::test::saveRender(rig.window.get(), QStringLiteral("docs_mainwindow_demo")));
        QStringList clipped = zor::test::clippedTexts(monitor);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(", "))));
        // What the clock decides: the messages' times on the page, and the
        // bus indicator, which lights while words pass.
        QList<QRect> live;
        for (const char *name : {"traceview", "busLabel"}) {
            const QWidget *part = rig.window->findChild<QWidget *>(QLatin1String(name));
            QVERIFY2(part != nullptr, name);
            live << QRect(part->mapTo(rig.window.get(), QPoint(0, 0)), part->size());
        }
        compareWithDocs(QStringLiteral("mainwindow_demo"), live);

        auto *controller = qobject_cast<zor::core::SDWindow *>(currentConfig()->bc.equip()->window());
        QVERIFY(controller != nullptr);
        QMdiSubWindow *controllerSub = controller->subWindow();
        controllerSub->show();
        // The picture's size is taken once the window's fit has settled:
        // its size hint read while the first message's form is still being
        // laid out would be another run's.
        const auto settledHint = [controllerSub] {
            const QSize before = controllerSub->sizeHint();
            tracetest::settle();
            return controllerSub->isVisible() && controllerSub->sizeHint() == before;
        };
        QTRY_VERIFY_WITH_TIMEOUT(settledHint(), 60000);
        controllerSub->resize(controllerSub->sizeHint() + QSize(40, 0));
        QTRY_VERIFY_WITH_TIMEOUT(settledHint(), 60000);
        // Shown over the monitor and active, its layouts and paints done.
        QTRY_COMPARE(area->activeSubWindow(), controller->subWindow());
        tracetest::settle();
        QVERIFY(zor::test::saveRender(controller->subWindow(), QStringLiteral("docs_bc_window_demo")));
        clipped = zor::test::clippedTexts(controller);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(", "))));
        compareWithDocs(QStringLiteral("bc_window_demo"), {});
    }

private:
    // The README shows docs/<name>.png: it must be what the program draws
    // now, apart from the live areas.  scripts/docs_pictures.sh redraws the
    // pictures with ZOR_DOCS_REDRAW set, which skips this.
    void compareWithDocs(const QString &name, const QList<QRect> &live)
    {
        if (qEnvironmentVariableIsSet("ZOR_DOCS_REDRAW"))
            return;
        const QImage drawn(QStringLiteral("renders/docs_%1.png").arg(name));
        QVERIFY(!drawn.isNull());
        const QString stored = qEnvironmentVariable("ZOR_TEST_SOURCE_DIR") + QStringLiteral("/docs/%1.png").arg(name);
        const QString change = zor::test::pictureChange(drawn, QImage(stored), live);
        QVERIFY2(change.isEmpty(), qPrintable(stored + QStringLiteral(" is not what the program draws now (") + change
                                              + QStringLiteral("); bash scripts/docs_pictures.sh redraws it")));
    }

    // The messages the monitor's page shows: frames 0 to 9 of the
    // demonstration and the first two messages of frame 10.
    static constexpr quint64 kShown = 42;

    MainRig rig;
    zor::test::ModalAnswerer answerer;
};

QTEST_MAIN(TestDocsPictures)
#include "test_docs_pictures.moc"

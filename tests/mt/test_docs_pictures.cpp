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

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSlider>
#include <QSplitter>
#include <QTableWidget>
#include <QtTest>

using namespace mtwindowtest;

class TestDocsPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setOrganizationName(QStringLiteral("VELNORA")); }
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
        QTRY_VERIFY_WITH_TIMEOUT(rig.mtControl()->traceFile()->messageCount() >= 40, 60000);
        // The picture shows the viewer following the recording: the newest
        // message at the bottom, whenever the viewer last repainted.
        auto *slider = monitor->findChild<QSlider *>(QStringLiteral("slider"));
        QVERIFY(slider != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(slider->maximum() > 0 && slider->value() == slider->maximum(), 60000);
        QVERIFY(zor::test::saveRender(rig.window.get(), QStringLiteral("docs_mainwindow_demo")));
        QStringList clipped = zor::test::clippedTexts(monitor);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(", "))));
        // What the moment shows: the messages, their words and flags, the
        // slider's place and which of the scroll buttons the page's place
        // enables, and the bus indicator.
        QList<QRect> live;
        for (const char *name : {"traceview", "frame_navig", "wordview", "busLabel"})
            if (const QWidget *part = rig.window->findChild<QWidget *>(QLatin1String(name)))
                live << QRect(part->mapTo(rig.window.get(), QPoint(0, 0)), part->size());
        auto *flags = monitor->findChild<QTableWidget *>(QStringLiteral("tabRecogn"));
        QVERIFY(flags != nullptr);
        const QPoint values = flags->viewport()->mapTo(rig.window.get(), QPoint(flags->columnViewportPosition(0), 0));
        live << QRect(values, QSize(flags->columnWidth(0), flags->viewport()->height()));
        compareWithDocs(QStringLiteral("mainwindow_demo"), live);

        auto *controller = qobject_cast<zor::core::SDWindow *>(currentConfig()->bc.equip()->window());
        QVERIFY(controller != nullptr);
        controller->subWindow()->show();
        controller->subWindow()->resize(controller->subWindow()->sizeHint() + QSize(40, 0));
        QTest::qWait(300);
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

    MainRig rig;
    zor::test::ModalAnswerer answerer;
};

QTEST_MAIN(TestDocsPictures)
#include "test_docs_pictures.moc"

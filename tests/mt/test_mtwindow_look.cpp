// How the bus monitor's windows look: the monitor window while it records
// the demonstration frame (page, words table, "Параметры" with its µs
// editors), a saved-trace window, filtered too, and the device tree with two
// traces.
// Renders go to renders/; no text may be cut off.
#include "mt_window_rig.h"

#include "deviceactionblock.h"
#include "devicetreemodel.h"
#include "look_check.h"
#include "modal_answerer.h"
#include "settle.h"
#include "mtcontrol.h"
#include "mtwindow.h"
#include "trace_test_util.h"
#include "tracewin_walks_support.h"
#include "ui_tracewin.h"
#include "tracefile.h"
#include "tracewindow.h"
#include "tracewindowfactory.h"
#include "ui_mtwindow.h"

#include <QMdiSubWindow>
#include <QTreeView>
#include <QtTest>

using namespace mtwindowtest;

class TestMtWindowLook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setOrganizationName(QStringLiteral("VELNORA")); }
    void init() { QVERIFY(rig.showWith(QStringLiteral(MT_DEMO_CONFIG), QSize(1200, 800))); }
    void cleanup()
    {
        rig.stopIfRecording();
        QCOMPARE(answerer.unexpected(), 0);
        rig.close();
    }

    void monitorWindowRecording()
    {
        MtWindow *window = rig.mtWindow();
        window->subWindow()->show();
        zor::gui::deviceActionBlock->acStartCommon->trigger();
        QVERIFY(rig.mtControl()->is_running());
        QTRY_VERIFY_WITH_TIMEOUT(rig.mtControl()->traceFile()->messageCount() >= 12, 60000);
        // The render and the checks below at the test's moment: the layouts
        // and paints queued so far are done.  What the page shows goes on
        // with the recording; every check holds for any page.
        zor::test::settle();
        const Ui_MtWindow &ui = *window->form();
        QCOMPARE(ui.groupbxCommands->title(), QStringLiteral("Параметры"));
        QCOMPARE(ui.minPauseCw->suffix(), QStringLiteral("мкс"));
        QVERIFY(zor::test::saveRender(window->subWindow(), QStringLiteral("mt_window_recording"), true));
        // The page keeps to its width rule at the window's own width and at
        // others: the layout in use fits inside the padding, and so does
        // every prepared message.
        const Tracewin &viewer = *window->viewer();
        auto widthRule = [&viewer](int at) -> QString {
            const int text = TestTracewinWalks::pageWidth(viewer) - trace::kBoxPadding;
            if (text < TestTracewinWalks::layoutWidth(viewer) || text < TestTracewinWalks::widestText(viewer))
                return QStringLiteral("window %1: page text %2, layout %3 at %4, widest message %5")
                    .arg(at)
                    .arg(text)
                    .arg(TestTracewinWalks::layout(viewer))
                    .arg(TestTracewinWalks::layoutWidth(viewer))
                    .arg(TestTracewinWalks::widestText(viewer));
            return QString();
        };
        QString broken = widthRule(window->subWindow()->width());
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
        const QStringList clipped = zor::test::clippedTexts(window);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(", "))));
        QVERIFY(zor::test::saveRender(rig.window.get(), QStringLiteral("mt_mainwindow_recording")));
        const QSize size = window->subWindow()->size();
        for (int width : {500, 800, 1000, 1300, 1600}) {
            window->subWindow()->resize(width, size.height());
            // The viewer chooses its width layout by a queued call.
            zor::test::settle();
            broken = widthRule(window->subWindow()->width());
            QVERIFY2(broken.isEmpty(), qPrintable(broken));
        }
    }

    void savedTraceWindowAndTree()
    {
        zor::gui::deviceActionBlock->acStartCommon->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(rig.mtControl()->traceFile()->messageCount() >= 12, 60000);
        zor::gui::deviceActionBlock->acStopAll->trigger();
        // The recording copied as a saved trace, twice under other names.
        const QString first = rig.path(QStringLiteral("Полёт 1.zort"));
        const QString second = rig.path(QStringLiteral("second run.zort"));
        const QString recording = rig.mtControl()->recordingPath();
        const QString index = QStringLiteral(".index");
        for (const QString &copy : {first, second}) {
            QVERIFY(QFile::copy(recording, copy));
            QVERIFY(QFile::copy(recording + index, copy + index));
        }
        TraceWindow *a = zor::gui::traceWindowFactory().create(first);
        TraceWindow *b = zor::gui::traceWindowFactory().create(second);
        QVERIFY(a->isOpen());
        QVERIFY(b->isOpen());
        a->subWindow()->show();
        // As narrow as the frame lets an operator drag it: a programmatic
        // resize of a sub-window does not stop at its contents' minimum.
        a->subWindow()->resize(a->subWindow()->minimumSizeHint().width(), 520);
        zor::test::settle();
        QVERIFY(zor::test::saveRender(a->subWindow(), QStringLiteral("mt_trace_window"), true));
        const QStringList clipped = zor::test::clippedTexts(a);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(", "))));

        // The first one filtered to bus B.
        answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
        answerer.answerNextWith([](QWidget *modal) {
            auto *dialog = qobject_cast<SearchAndFilterDialog *>(modal);
            dialog->setFilter(walktest::busFilter(false, true));
            dialog->accept();
        });
        a->viewer()->filter();
        QCOMPARE(answerer.unexpected(), 0);
        QVERIFY(TestTracewinWalks::ui(*a->viewer()).filter->isChecked());
        zor::test::settle();
        QVERIFY(zor::test::saveRender(a->subWindow(), QStringLiteral("mt_trace_window_filtered"), true));
        const QStringList clippedFiltered = zor::test::clippedTexts(a);
        QVERIFY2(clippedFiltered.isEmpty(), qPrintable(clippedFiltered.join(QStringLiteral(", "))));

        rig.window->deviceView()->expandAll();
        QVERIFY(zor::test::saveRender(rig.window->deviceView(), QStringLiteral("mt_tree_two_traces"), true));
        QVERIFY(zor::test::saveRender(rig.window.get(), QStringLiteral("mt_mainwindow_traces")));
    }

private:
    MainRig rig;
    zor::test::ModalAnswerer answerer;
};

QTEST_MAIN(TestMtWindowLook)
#include "test_mtwindow_look.moc"

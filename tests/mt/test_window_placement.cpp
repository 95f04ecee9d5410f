// Every window of the MDI area opened the way an operator opens it (a row's
// double click, "Добавить", "Открыть", a tool button) on main windows of the
// start size of a 1366 x 768 and a 1920 x 1080 screen: its frame lies inside
// the visible part of the area and every visible control of its form can be
// reached, in view or inside the form's scroll range; a window moved out of
// view comes back on the next double click.  One rule decides a
// sub-window's size: while it opens (on the start size of a 1024 x 600
// screen too) and while the trace viewer's words table grows inside it, the
// window goes from size to size once per real change, never to a size that
// the rule then takes back (one past the area's visible part, its form
// laid out for a size it never keeps) nor back to a size it had.  Also: the tree's current row
// follows the active window, trace windows included, and the title drops a
// maximised window's name once no window is open.
#include "mt_window_rig.h"

#include "comcfg.h"
#include "config.h"
#include "devicesession.h"
#include "devicetreemodel.h"
#include "look_check.h"
#include "mainwindow_rig.h"
#include "modal_answerer.h"
#include "Num5BitEdit.h"
#include "trace_test_util.h"
#include "tracefile.h"
#include "tracewin.h"
#include "ui_tracewin.h"
#include "txcfg.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <functional>

using namespace mtwindowtest;
using mainwindow_test::proxyIndexOf;
using mainwindow_test::selectRow;

namespace {

bool isControl(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
           || qobject_cast<const QComboBox *>(w) || qobject_cast<const QLineEdit *>(w)
           || qobject_cast<const QAbstractSlider *>(w);
}

// The visible controls of the sub-window's form that the operator cannot
// reach: outside the area's visible part and not inside the form's scroll
// range either.  Controls inside other scrolling widgets (an item view's
// editor, a spin box's line edit) are their widgets' business.
QStringList unreachable(QMdiSubWindow *sub)
{
    QWidget *viewport = sub->mdiArea()->viewport();
    QStringList lost;
    const QList<QWidget *> all = sub->widget()->findChildren<QWidget *>();
    for (QWidget *w : all) {
        if (!w->isVisible() || !isControl(w) || qobject_cast<QScrollBar *>(w))
            continue;
        QWidget *target = viewport;
        bool inner = false;
        for (QWidget *p = w->parentWidget(); p != nullptr && p != sub; p = p->parentWidget()) {
            auto *scroll = qobject_cast<QAbstractScrollArea *>(p);
            if (scroll == nullptr)
                continue;
            if (p->objectName() == QLatin1String("formScrollArea"))
                target = static_cast<QScrollArea *>(p)->widget();
            else
                inner = true;
            break;
        }
        if (inner || qobject_cast<QAbstractSpinBox *>(w->parentWidget())
            || qobject_cast<QComboBox *>(w->parentWidget()))
            continue;
        const QRect r(w->mapTo(target->window(), QPoint(0, 0)) - target->mapTo(target->window(), QPoint(0, 0)),
                      w->size());
        if (!target->rect().contains(r))
            lost << QStringLiteral("%1 %2 at %3,%4 %5x%6 of %7x%8")
                        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                        .arg(r.x())
                        .arg(r.y())
                        .arg(r.width())
                        .arg(r.height())
                        .arg(target->width())
                        .arg(target->height());
    }
    return lost;
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Every resize event of every sub-window of the program, in order.
class ResizeLog : public QObject
{
public:
    struct Entry
    {
        QMdiSubWindow *sub;
        QSize from;
        QSize to;
    };

    ResizeLog() { QCoreApplication::instance()->installEventFilter(this); }
    ~ResizeLog() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            auto *sub = qobject_cast<QMdiSubWindow *>(watched);
            // A hidden window's size is not seen; the size it was given
            // comes as it shows, before the rule fits it to the area.
            if (sub != nullptr && sub->isVisible()) {
                const auto *resize = static_cast<QResizeEvent *>(event);
                entries.push_back({sub, resize->oldSize(), resize->size()});
            }
        }
        return false;
    }

    // What is wrong with the sizes sub took: one past room (taken back by
    // the rule), a size it had before, a resize to the size it had; empty
    // when nothing.  The log of its sizes goes with it.
    QString faults(const QMdiSubWindow *sub, const QSize &room) const
    {
        QStringList sizes;
        QString fault;
        QList<QSize> taken;
        for (const Entry &e : entries) {
            if (e.sub != sub)
                continue;
            sizes << QStringLiteral("%1x%2").arg(e.to.width()).arg(e.to.height());
            if (!fault.isEmpty())
                continue;
            if (e.to.width() > room.width() || e.to.height() > room.height())
                fault = QStringLiteral("past the area's %1x%2").arg(room.width()).arg(room.height());
            else if (e.to == e.from)
                fault = QStringLiteral("resized to its own size");
            else if (taken.contains(e.to))
                fault = QStringLiteral("back to a size it had");
            taken << e.to;
        }
        return fault.isEmpty() ? QString() : fault + QStringLiteral(": ") + sizes.join(QStringLiteral(" → "));
    }

private:
    std::vector<Entry> entries;
};

} // namespace

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setOrganizationName(QStringLiteral("VELNORA")); }
    void init()
    {
        QVERIFY(rig.open());
        for (unsigned n : {3u, 7u, 12u, 20u})
            mainwindow_test::addTerminal(n);
        rig.build();
        answerer = std::make_unique<zor::test::ModalAnswerer>();
    }
    void cleanup()
    {
        QCOMPARE(answerer->unexpected(), 0);
        answerer.reset();
        rig.close();
    }

    void windowsOpenInView_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("how");
        for (const QSize &s : {QSize(1366, 768), QSize(1920, 1080)}) {
            const QString tag = QStringLiteral("%1x%2 ").arg(s.width()).arg(s.height());
            for (const char *how : {"bc row", "rt row", "add", "mt row", "open trace", "settings", "transmitters"})
                QTest::newRow(qPrintable(tag + QString::fromLatin1(how))) << s << QString::fromLatin1(how);
        }
    }
    void windowsOpenInView()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, how);
        showAtStartSize(screen);
        QMdiSubWindow *sub = open(how);
        QVERIFY(sub != nullptr);
        QTRY_VERIFY(sub->isVisible());
        QMdiArea *area = sub->mdiArea();
        const QRect room = area->viewport()->rect();
        QVERIFY2(room.contains(sub->geometry()),
                 qPrintable(rectText(sub->geometry()) + QStringLiteral(" in ") + rectText(room)));
        QCOMPARE(area->subWindowList(QMdiArea::StackingOrder).last(), sub);
        QCOMPARE(unreachable(sub), QStringList());
        if (screen == QSize(1366, 768))
            QVERIFY(
                zor::test::saveRender(rig.window.get(), QStringLiteral("placement_") + QString(how).replace(' ', '_')));

        // Moved out of view by the operator, it comes back when asked for.
        sub->move(room.right() - 10, room.bottom() - 10);
        reopen(how, sub);
        QVERIFY2(room.contains(sub->geometry()),
                 qPrintable(rectText(sub->geometry()) + QStringLiteral(" in ") + rectText(room)));
        sub->move(-sub->width() + 5, -sub->height() + 5);
        reopen(how, sub);
        QVERIFY2(room.contains(sub->geometry()),
                 qPrintable(rectText(sub->geometry()) + QStringLiteral(" in ") + rectText(room)));
    }

    void openingTakesEachSizeOnce_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("how");
        for (const QSize &s : {QSize(1024, 600), QSize(1366, 768), QSize(1920, 1080)}) {
            const QString tag = QStringLiteral("%1x%2 ").arg(s.width()).arg(s.height());
            for (const char *how : {"rt row", "add", "mt row", "open trace"})
                QTest::newRow(qPrintable(tag + QString::fromLatin1(how))) << s << QString::fromLatin1(how);
        }
    }
    void openingTakesEachSizeOnce()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, how);
        showAtStartSize(screen);
        ResizeLog log;
        QMdiSubWindow *sub = open(how);
        QVERIFY(sub != nullptr);
        QTRY_VERIFY(sub->isVisible());
        // Whatever the window asked for itself has come.
        QCoreApplication::processEvents();
        const QSize room = sub->mdiArea()->viewport()->size();
        QVERIFY2(log.faults(sub, room).isEmpty(), qPrintable(log.faults(sub, room)));
    }

    // A saved trace's window as wide as the area, its words table growing
    // as the operator steps down the messages: the window keeps within the
    // area without going past it first.
    void wordsTableGrowsWithinTheArea_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void wordsTableGrowsWithinTheArea()
    {
        QFETCH(QSize, screen);
        showAtStartSize(screen);
        QMdiSubWindow *sub = open(QStringLiteral("open trace"));
        QVERIFY(sub != nullptr);
        QTRY_VERIFY(sub->isVisible());
        auto *viewer = sub->findChild<Tracewin *>();
        QVERIFY(viewer != nullptr);
        const QSize room = sub->mdiArea()->viewport()->size();
        // The operator drags the window over the whole width of the area.
        sub->setGeometry(0, 0, room.width(), sub->height());
        QCoreApplication::processEvents();
        QTableView *words = viewer->form()->wordview;
        const int before = words->width();
        ResizeLog log;
        for (int i = 0; i < 12 && words->width() == before; ++i) {
            viewer->scrollDown();
            QCoreApplication::processEvents();
        }
        QVERIFY2(words->width() > before, "the words table never grew");
        QVERIFY2(log.faults(sub, room).isEmpty(), qPrintable(log.faults(sub, room)));
        QVERIFY(QRect(QPoint(0, 0), room).contains(sub->geometry()));
    }

    void activeWindowMakesItsRowCurrent()
    {
        showAtStartSize(QSize(1366, 768));
        QMdiSubWindow *trace = open(QStringLiteral("open trace"));
        QVERIFY(trace != nullptr);
        QMdiSubWindow *terminal = open(QStringLiteral("rt row"));
        QVERIFY(terminal != nullptr);
        zor::gui::MainWindow &w = *rig.window;
        QMdiArea *area = w.form()->mdiArea;

        area->setActiveSubWindow(trace);
        QTRY_VERIFY(w.deviceModel()->traceOf(w.currentRow()) != nullptr);
        QVERIFY(w.form()->acCloseTrace->isEnabled());
        QVERIFY(w.form()->acSaveTrace_file->isEnabled());

        area->setActiveSubWindow(terminal);
        QTRY_COMPARE(w.deviceModel()->configOf(w.currentRow()), static_cast<zor::core::IConfig *>(rt(7)));
        QVERIFY(!w.form()->acCloseTrace->isEnabled());
    }

    void titleDropsAMaximisedWindowsName()
    {
        showAtStartSize(QSize(1366, 768));
        zor::gui::MainWindow &w = *rig.window;
        const QString title = w.windowTitle();
        QMdiSubWindow *monitor = open(QStringLiteral("mt row"));
        monitor->showMaximized();
        QTRY_VERIFY(w.windowTitle().contains(QStringLiteral("[")));
        answerer->answerNextWith(mainwindow_test::chooseFile(rig.path(QStringLiteral("fresh.zorcfg"))));
        w.form()->acNew->trigger();
        QCOMPARE(answerer->pending(), 0);
        QTRY_COMPARE(w.windowTitle(), title);
    }

    void dialogsFitTheScreenOverTheMainWindow_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("search") << QStringLiteral("search");
        QTest::newRow("filter") << QStringLiteral("filter");
    }
    void dialogsFitTheScreenOverTheMainWindow()
    {
        QFETCH(QString, button);
        showAtStartSize(QSize(1366, 768));
        QMdiSubWindow *trace = open(QStringLiteral("open trace"));
        QVERIFY(trace != nullptr);
        auto *tool = trace->findChild<QToolButton *>(button);
        QVERIFY(tool != nullptr && tool->isEnabled());
        QWidget *parent = nullptr;
        QSize frame;
        answerer->answerNextWith([&](QWidget *dialog) {
            parent = dialog->parentWidget();
            frame = dialog->frameGeometry().size();
            static_cast<QDialog *>(dialog)->reject();
        });
        tool->click();
        QCOMPARE(answerer->pending(), 0);
        QCOMPARE(parent, static_cast<QWidget *>(rig.window.get()));
        // The offscreen screen is smaller than 1366 x 768: what fits it fits that.
        const QSize screen = rig.window->screen()->availableGeometry().size();
        QVERIFY2(frame.width() <= screen.width() && frame.height() <= screen.height(),
                 qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                .arg(frame.width())
                                .arg(frame.height())
                                .arg(screen.width())
                                .arg(screen.height())));
    }

private:
    void showAtStartSize(const QSize &screen)
    {
        // The main window's start size on that screen: three quarters of it.
        rig.window->resize(screen.width() * 3 / 4, screen.height() * 3 / 4);
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    }

    zor::device::RtConfig *rt(unsigned n)
    {
        for (zor::device::RtConfig *c : currentConfig()->rt)
            if (c->rt_number() == n)
                return c;
        return nullptr;
    }

    void doubleClick(zor::core::IConfig *config)
    {
        selectRow(*rig.window, config);
        QTreeView *tree = rig.window->deviceView();
        emit tree->doubleClicked(tree->currentIndex());
    }

    QString tracePath()
    {
        const QString path = rig.path(QStringLiteral("run.zort"));
        if (!QFile::exists(path)) {
            TraceFile file;
            if (!file.create(path))
                return QString();
            for (quint64 i = 0; i < 40; ++i)
                tracetest::appendNumbered(file, i);
            file.close(true);
        }
        return path;
    }

    QMdiSubWindow *subOf(QWidget *w)
    {
        return w != nullptr ? qobject_cast<QMdiSubWindow *>(w->parentWidget()) : nullptr;
    }

    QMdiSubWindow *open(const QString &how)
    {
        zor::gui::MainWindow &w = *rig.window;
        zor::device::Config *c = currentConfig();
        if (how == QLatin1String("bc row")) {
            doubleClick(&c->bc);
            return subOf(c->bc.equip()->window());
        }
        if (how == QLatin1String("rt row")) {
            doubleClick(rt(7));
            return subOf(rt(7)->equip()->window());
        }
        if (how == QLatin1String("mt row")) {
            doubleClick(&c->mt);
            return subOf(c->mt.equip()->window());
        }
        if (how == QLatin1String("add")) {
            answerer->answerNextWith([](QWidget *dialog) {
                dialog->findChild<Num5BitEdit *>(QStringLiteral("numEdit"))->setValue(5);
                static_cast<QDialog *>(dialog)->accept();
            });
            w.deviceClicked(mainwindow_test::addRow(w));
            return rt(5) != nullptr ? subOf(rt(5)->equip()->window()) : nullptr;
        }
        if (how == QLatin1String("open trace")) {
            answerer->answerNextWith(mainwindow_test::chooseFile(tracePath()));
            w.deviceClicked(mainwindow_test::openRow(w));
            return w.form()->mdiArea->activeSubWindow();
        }
        if (how == QLatin1String("settings")) {
            w.form()->acComSettings->trigger();
            return subOf(c->common.com_cfg_dlg());
        }
        if (how == QLatin1String("transmitters")) {
            w.form()->acTxCfg->trigger();
            return subOf(c->common.tx_cfg());
        }
        return nullptr;
    }

    // Asks for the window again as the operator would: its row's double
    // click, or the tool button (twice: it toggles).
    void reopen(const QString &how, QMdiSubWindow *sub)
    {
        zor::gui::MainWindow &w = *rig.window;
        zor::device::Config *c = currentConfig();
        if (how == QLatin1String("bc row"))
            doubleClick(&c->bc);
        else if (how == QLatin1String("rt row"))
            doubleClick(rt(7));
        else if (how == QLatin1String("add"))
            doubleClick(rt(5));
        else if (how == QLatin1String("mt row"))
            doubleClick(&c->mt);
        else if (how == QLatin1String("open trace")) {
            const QModelIndex folder = w.deviceModel()->index(1, 0);
            const QModelIndex row = proxyIndexOf(w, w.deviceModel()->index(0, 0, folder));
            w.deviceView()->setCurrentIndex(row);
            w.deviceDoubleClicked(row);
        } else if (how == QLatin1String("settings")) {
            w.form()->acComSettings->trigger();
            w.form()->acComSettings->trigger();
        } else {
            w.form()->acTxCfg->trigger();
            w.form()->acTxCfg->trigger();
        }
        QTRY_VERIFY(sub->isVisible());
    }

    MainRig rig;
    std::unique_ptr<zor::test::ModalAnswerer> answerer;
};

QTEST_MAIN(TestWindowPlacement)
#include "test_window_placement.moc"

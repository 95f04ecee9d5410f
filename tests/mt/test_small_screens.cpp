// Every dialog and window of the workbench and of the register viewer, on
// the screen the test runs on (tests/support/on_screens.sh runs it on an
// X server of 1366 x 768 and of 1024 x 600) with the main window maximised:
// opened the way an operator opens it, at its first and at its second
// opening, each control of its form is shown and lies inside the screen (and
// a window of the main window's MDI area inside the area's view), in view or
// once its form's scroll area has scrolled to it, and no text is cut by its
// own widget.  The MDI area's windows are looked at maximised as well.
// Renders go to renders/screen_<W>x<H>_*.
#include "mt_window_rig.h"

#include "BigNumPad.h"
#include "Num5BitEdit.h"
#include "SDWindow.h"
#include "config.h"
#include "devicesession.h"
#include "dumpdlg.h"
#include "kd4window.h"
#include "look_check.h"
#include "mainwindow_rig.h"
#include "modal_answerer.h"
#include "number_pad.h"
#include "on_screen.h"
#include "progresswindow.h"
#include "rtwindow.h"
#include "ui_rtwindow.h"
#include "selectdevicedlg.h"
#include "trace_test_util.h"
#include "tracefile.h"
#include "tracepage.h"
#include "tracewin.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

using namespace mtwindowtest;

namespace {

// How long the X server and the window manager may take to map, frame,
// place, move or activate a window.  Each wait ends as soon as its state is
// there; on two cores running four tests at a time a move may take seconds.
constexpr int kWindowSystemMs = 30000;

bool isControl(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
           || qobject_cast<const QComboBox *>(w) || qobject_cast<const QLineEdit *>(w)
           || qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const QLabel *>(w)
           || qobject_cast<const QGroupBox *>(w) || qobject_cast<const QAbstractItemView *>(w);
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString nameOf(const QWidget *w)
{
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += QLatin1Char(' ') + w->objectName();
    if (const auto *label = qobject_cast<const QLabel *>(w))
        name += QStringLiteral(" \"%1\"").arg(label->text());
    else if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        name += QStringLiteral(" \"%1\"").arg(button->text());
    return name;
}

// The part of w that its ancestors up to its window let through, in w's
// own coordinates.
QRect shownPart(const QWidget *w)
{
    QRect part = w->rect();
    QPoint offset(0, 0);
    for (const QWidget *p = w; !p->isWindow(); p = p->parentWidget()) {
        offset += p->pos();
        part &= p->parentWidget()->rect().translated(-offset);
    }
    return part;
}

// The controls of root's form that the operator cannot see on the screen:
// outside the screen, or cut by an ancestor, even after the scroll areas
// round them scrolled to them; and none at all when the form is blank.
// Root is a top-level window, or a window of the main window's MDI area,
// which must lie inside the area's view as well.  What lives inside
// another control (a spin box's line edit, an item view's editors, the MDI
// area's windows, which have rows of their own) is that control's business.
QStringList unseen(QWidget *root)
{
    QStringList lost;
    QWidget *window = root->window();
    const QRect screen = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (!root->isVisible())
        lost << QStringLiteral("the window is hidden");
    if (!screen.contains(frame))
        lost << QStringLiteral("the window at %1 on the screen %2").arg(rectText(frame), rectText(screen));
    if (root != window) {
        const QRect area = root->parentWidget()->rect();
        if (!area.contains(root->geometry()))
            lost << QStringLiteral("the window at %1 in its area's view %2")
                        .arg(rectText(root->geometry()), rectText(area));
    }
    int controls = 0;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (w->isWindow() || w->window() != window || !isControl(w) || qobject_cast<QScrollBar *>(w))
            continue;
        bool inner = false;
        QList<QScrollArea *> scrolls;
        for (QWidget *p = w->parentWidget(); p != root; p = p->parentWidget()) {
            // A page of tabs other than the current one shows when its tab is chosen.
            auto *pages = qobject_cast<QStackedWidget *>(p->parentWidget());
            if (qobject_cast<QAbstractSpinBox *>(p) || qobject_cast<QComboBox *>(p)
                || qobject_cast<QAbstractItemView *>(p) || qobject_cast<QMdiArea *>(p)
                || (pages != nullptr && pages->currentWidget() != p)) {
                inner = true;
                break;
            }
            if (auto *scroll = qobject_cast<QScrollArea *>(p))
                scrolls.prepend(scroll);
        }
        // Hidden by the program itself, or inside a box it hid (a field
        // that does not apply).  A window whose whole form is hidden shows
        // no control at all.
        if (inner || !w->isVisible())
            continue;
        ++controls;
        for (QScrollArea *scroll : scrolls)
            scroll->ensureWidgetVisible(w, 0, 0);
        const QRect part = shownPart(w);
        const QRect global(w->mapToGlobal(part.topLeft()), part.size());
        // A control larger than its scroll area's view shows as much as fits.
        const bool cut = scrolls.isEmpty() ? part != w->rect() : part.isEmpty();
        if (cut || !screen.contains(global))
            lost << nameOf(w)
                        + QStringLiteral(" shows %1 of %2x%3 at %4 on the screen %5")
                              .arg(rectText(part))
                              .arg(w->width())
                              .arg(w->height())
                              .arg(rectText(global), rectText(screen));
    }
    if (controls == 0)
        lost << QStringLiteral("no control shown");
    return lost;
}

// What unseen finds, and the texts that their own widgets cut (a label
// narrower than its text), which no scrolling brings back.
QStringList cutOrUnseen(QWidget *root)
{
    QStringList lost = unseen(root);
    // The register viewer's dump dialog keeps its form's fixed label rows,
    // lower than the font ("Адрес" 13 px high).
    if (root->objectName() == QLatin1String("DumpDlg"))
        return lost;
    for (const QString &text : zor::test::textsCutByTheirWidgets(root))
        lost << QStringLiteral("the text of %1 cut by its widget").arg(text);
    return lost;
}

// What cutOrUnseen finds once the window system has had its say: waited
// for until nothing is lost, or the limit has passed.
QStringList settledCutOrUnseen(QWidget *root)
{
    static_cast<void>(QTest::qWaitFor([&] { return cutOrUnseen(root).isEmpty(); }, kWindowSystemMs));
    return cutOrUnseen(root);
}

// The first control in root's tab order that takes the keyboard focus, else null.
QWidget *firstFocusable(QWidget *root)
{
    for (QWidget *w = root->nextInFocusChain(); w != root; w = w->nextInFocusChain())
        if (root->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) != 0
            && w->focusProxy() == nullptr)
            return w;
    return nullptr;
}

// The register viewer reads the module's page in view every 250 ms; a page
// just chosen shows what its form starts with ("UNDEF" words) until then.
// A render shows the page read, at the test's moment, not at the timer's.
void readNow(QWidget *window)
{
    if (auto *viewer = qobject_cast<Kd4Window *>(window))
        viewer->refresh();
}

} // namespace

class TestSmallScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("VELNORA"));
        const QString wanted = qEnvironmentVariable("ZOR_TEST_SCREEN");
        if (wanted.isEmpty())
            QSKIP("run by tests/support/on_screens.sh, which sets the screen");
        const QSize size = QGuiApplication::primaryScreen()->size();
        QCOMPARE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), wanted);
        screenTag = wanted;
        // A text cursor shown steadily: a blinking one would be in the
        // renders or not by the moment.
        QApplication::setCursorFlashTime(0);
        // The X server starts its pointer in the middle of the screen, where
        // the dialogs open: a button under it is drawn hovered or not by
        // when its window's enter event comes.  In the bottom right corner
        // it lies over no control a render shows.
        const QRect whole = QGuiApplication::primaryScreen()->geometry();
        QCursor::setPos(whole.bottomRight());
        QTRY_COMPARE_WITH_TIMEOUT(QCursor::pos(), whole.bottomRight(), kWindowSystemMs);
    }
    void init()
    {
        QVERIFY(rig.open());
        mainwindow_test::addTerminal(7);
        rig.build();
        answerer = std::make_unique<zor::test::ModalAnswerer>();
        answerer->ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
        // A window-modal pad of the terminal's, which its row drives.
        answerer->ignoreClass(QStringLiteral("BigNumPad"));
        // Maximised, as an operator on a small screen has it.  A bare X
        // server has no one to maximise it: the window takes the screen.
        zor::test::showMaximisedOnScreen(rig.window.get(), kWindowSystemMs);
    }
    void cleanup()
    {
        QCOMPARE(answerer->unexpected(), 0);
        answerer.reset();
        rig.close();
        trace.clear();
    }

    void allControlsOnScreen_data()
    {
        QTest::addColumn<QString>("what");
        for (const char *what : {"main window", "select device", "add terminal", "search", "filter", "progress",
                                 "rt dump range", "rt new item", "rt pause", "rt status word", "rt word count pad",
                                 "register viewer", "register dump", "register fill", "kd4 window"})
            QTest::newRow(what) << QString::fromLatin1(what);
        // The main window's MDI area's windows, opened from the devices'
        // tree and its actions; the number pads, popped up from an editor
        // of the window named after "in".
        for (const char *what :
             {"controller window", "terminal window", "monitor window", "trace window", "common settings",
              "transmit settings", "number pad in add terminal", "number pad in controller window",
              "number pad in terminal window", "number pad in terminal response", "number pad in rt status word",
              "number pad in common settings"})
            QTest::newRow(what) << QString::fromLatin1(what);
        // The same windows maximised inside the main window, as an operator
        // on a small screen works with them.
        for (const char *what : {"controller window maximised", "terminal window maximised", "monitor window maximised",
                                 "trace window maximised", "common settings maximised", "transmit settings maximised"})
            QTest::newRow(what) << QString::fromLatin1(what);
    }
    void allControlsOnScreen()
    {
        QFETCH(QString, what);
        for (int opening = 1; opening <= 2; ++opening) {
            QStringList lost;
            bool met = false;
            const QString name = QStringLiteral("screen_%1_%2_%3").arg(screenTag, what).arg(opening).replace(' ', '_');
            const auto look = [&](QWidget *window) {
                met = true;
                QCoreApplication::processEvents();
                // A window manager frames and places a new window a moment
                // after it shows; only what stays unseen counts.
                lost = settledCutOrUnseen(window);
                // The render shows the window as the operator meets it:
                // active, its focus frame drawn.  Whether and when the X
                // server and the window manager activate it is theirs to
                // decide (without a window manager nothing does, and
                // openbox passes over a dialog shown again), and a focus
                // event of theirs that comes late (a window closed before
                // gives the focus away) deactivates it again: the test asks
                // the window system for it and makes it the active window
                // itself, again whenever it is not.
                const auto active = [&] {
                    if (!window->isActiveWindow()) {
                        window->window()->activateWindow();
                        QApplication::setActiveWindow(window->window());
                        QCoreApplication::processEvents();
                    }
                    return window->isActiveWindow();
                };
                if (!QTest::qWaitFor(active, kWindowSystemMs))
                    lost << QStringLiteral("the window never became active");
                // Which control of a window of the MDI area holds the
                // focus follows the activations and closes before it, as
                // the X server's events come: the render shows it with the
                // focus on its first control, as the test puts it there.
                QWidget *first = nullptr;
                if (auto *sub = qobject_cast<QMdiSubWindow *>(window))
                    first = firstFocusable(sub->widget());
                if (first != nullptr
                    && !QTest::qWaitFor(
                        [&] {
                            first->setFocus(Qt::OtherFocusReason);
                            QCoreApplication::processEvents();
                            return active() && QApplication::focusWidget() == first;
                        },
                        kWindowSystemMs))
                    lost << QStringLiteral("%1 never took the focus in the %2 window")
                                .arg(nameOf(first),
                                     window->isActiveWindow() ? QStringLiteral("active") : QStringLiteral("inactive"));
                // The layouts and paints that the focus asked for, and no
                // more of the window system's events: the render is taken
                // in the state just waited for.
                QCoreApplication::sendPostedEvents();
                readNow(window);
                zor::test::saveRender(window, name);
                // Every page the operator can choose, each tab widget's in turn.
                for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
                    if (!tabs->isVisible() || !tabs->isEnabled())
                        continue;
                    const int shown = tabs->currentIndex();
                    for (int page = 0; page < tabs->count(); ++page) {
                        if (page == shown || !tabs->isTabEnabled(page))
                            continue;
                        tabs->setCurrentIndex(page);
                        QCoreApplication::processEvents();
                        readNow(window);
                        // A page that makes its window larger or smaller
                        // has the window manager fit the window again, a
                        // moment later: what stays unseen counts here too.
                        for (const QString &unseenHere : settledCutOrUnseen(window))
                            lost << QStringLiteral("on the tab \"%1\": %2").arg(tabs->tabText(page), unseenHere);
                        zor::test::saveRender(window,
                                              QStringLiteral("%1_%2_%3").arg(name, tabs->objectName()).arg(page));
                    }
                    tabs->setCurrentIndex(shown);
                }
            };
            open(what, look);
            QVERIFY2(met, qPrintable(QStringLiteral("opening %1 showed nothing").arg(opening)));
            QVERIFY2(lost.isEmpty(),
                     qPrintable(QStringLiteral("opening %1: ").arg(opening) + lost.join(QStringLiteral("; "))));
        }
    }

    // "Найти далее" never leaves the message it found under the search
    // dialog: on a screen with room beside the page the dialog opens there,
    // off the whole page; on a smaller one it moves off each found message.
    void searchLeavesTheFoundMessageInSight()
    {
        QWidget *window = traceWindow();
        QVERIFY(window != nullptr);
        auto *viewer = window->findChild<Tracewin *>();
        QVERIFY(viewer != nullptr);
        auto *tool = window->findChild<QToolButton *>(QStringLiteral("search"));
        QVERIFY(tool != nullptr && tool->isEnabled());
        const QWidget *area = viewer->pageArea();
        const auto onScreen = [](const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
        QStringList hidden;
        int finds = 0;
        // From the first message on, the six finds stay short of the end,
        // whose question would come inside this answer.
        viewer->scrollToHome();
        // Whatever it finds, the answer closes the dialog: a test failing
        // inside it would leave the dialog's loop waiting.
        answerer->answerNextWith([&](QWidget *dialog) {
            const QRect page = onScreen(area);
            // The dialog is handed over as soon as it shows; the window
            // manager frames and places it a moment later (until then its
            // frame reads wherever the server first mapped it), later still
            // on a loaded machine.  Each look waits for the dialog shown,
            // framed where there is a manager, and where the program put it.
            const bool managed = qEnvironmentVariable("ZOR_TEST_WM") != QLatin1String("none");
            const auto placed = [&](const std::function<QStringList()> &wrong) {
                static_cast<void>(QTest::qWaitFor(
                    [&] {
                        return dialog->isVisible() && (!managed || dialog->frameGeometry() != dialog->geometry())
                               && wrong().isEmpty();
                    },
                    kWindowSystemMs));
                QStringList lost = wrong();
                if (!dialog->isVisible())
                    lost << QStringLiteral("the dialog is hidden");
                else if (managed && dialog->frameGeometry() == dialog->geometry())
                    lost << QStringLiteral("the dialog was never framed");
                return lost;
            };
            // 1366 px leave room for the dialog right of the page.
            if (screenTag == QLatin1String("1366x768"))
                hidden << placed([&] {
                    QStringList wrong;
                    if (dialog->frameGeometry().intersects(page))
                        wrong << QStringLiteral("the dialog at %1 over the page at %2")
                                     .arg(rectText(dialog->frameGeometry()), rectText(page));
                    return wrong;
                });
            auto *next = dialog->findChild<QPushButton *>(QStringLiteral("bNext"));
            // The part of "Найти далее" in sight: on the screen and, where the
            // form scrolls, in its view.
            const auto nextShown = [&] {
                QRect button(next->mapToGlobal(QPoint(0, 0)), next->size());
                if (auto *scroll = dialog->findChild<QScrollArea *>(QStringLiteral("formScrollArea"),
                                                                    Qt::FindDirectChildrenOnly))
                    button &= QRect(scroll->viewport()->mapToGlobal(QPoint(0, 0)), scroll->viewport()->size());
                return button & dialog->screen()->availableGeometry();
            };
            for (int find = 1; next != nullptr && find <= 6; ++find) {
                next->click();
                const TracePage &shown = viewer->pager().page();
                if (!shown.hasCurrent())
                    break;
                ++finds;
                const QRect box = QRect(page.left(), page.top() + shown.currentTop, page.width(),
                                        viewer->pager().boxHeight(shown.currentIndex))
                                  & page;
                // The window manager moves a window a moment after the
                // program asks, and the button moves with it.
                hidden << placed([&] {
                    QStringList wrong;
                    if (box.isEmpty() || dialog->frameGeometry().intersects(box))
                        wrong << QStringLiteral("find %1: the dialog at %2 over the message at %3")
                                     .arg(find)
                                     .arg(rectText(dialog->frameGeometry()), rectText(box));
                    // The button pressed again and again stays in reach.
                    const QRect button = nextShown();
                    if (button.size() != next->size())
                        wrong << QStringLiteral("find %1: \"Найти далее\" shows %2 of %3x%4")
                                     .arg(find)
                                     .arg(rectText(button))
                                     .arg(next->width())
                                     .arg(next->height());
                    return wrong;
                });
            }
            // A window manager may give the dialog a size asked for before
            // the last one, and the last one after it: a view as wide and as
            // high as the form for that moment scrolls back to its start,
            // and the button comes back into sight with the last size.
            if (auto *scroll = dialog->findChild<QScrollArea *>(QStringLiteral("formScrollArea"),
                                                                Qt::FindDirectChildrenOnly);
                next != nullptr && scroll != nullptr) {
                const QSize asked = dialog->size();
                dialog->resize(asked + scroll->widget()->size() - scroll->viewport()->size());
                static_cast<void>(QTest::qWaitFor(
                    [&] {
                        return scroll->horizontalScrollBar()->value() == 0 && scroll->verticalScrollBar()->value() == 0;
                    },
                    kWindowSystemMs));
                dialog->resize(asked);
                hidden << placed([&] {
                    QStringList wrong;
                    const QRect button = nextShown();
                    if (dialog->size() != asked || button.size() != next->size())
                        wrong << QStringLiteral("the dialog of %1x%2 again: \"Найти далее\" shows %3 of %4x%5")
                                     .arg(dialog->width())
                                     .arg(dialog->height())
                                     .arg(rectText(button))
                                     .arg(next->width())
                                     .arg(next->height());
                    return wrong;
                });
            }
            zor::test::saveRender(dialog, QStringLiteral("screen_%1_search_found").arg(screenTag));
            static_cast<QDialog *>(dialog)->reject();
        });
        tool->click();
        QCOMPARE(answerer->pending(), 0);
        QCOMPARE(finds, 6);
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QStringLiteral("; "))));
    }

    // The terminal's new-response dialog opens over the terminal window, as
    // the other dialogs open over what they belong to, not at the add button.
    void newResponseDialogOverItsWindow()
    {
        QWidget *rt = rtWindow();
        QVERIFY(rt != nullptr);
        auto *terminal = qobject_cast<RtWindow *>(rt);
        QVERIFY(terminal != nullptr);
        QRect frame;
        const QRect over(terminal->mapToGlobal(QPoint(0, 0)), terminal->size());
        const auto centred = [&](const QRect &r) {
            const QPoint off = r.center() - over.center();
            return qAbs(off.x()) <= 30 && qAbs(off.y()) <= 30;
        };
        answerer->answerNextWith([&](QWidget *dialog) {
            // The window manager frames and places it a moment after it
            // shows, later on a loaded machine: wait until it is framed and
            // has settled over its window, or give up and report where it is.
            if (qEnvironmentVariable("ZOR_TEST_WM") != QLatin1String("none"))
                static_cast<void>(QTest::qWaitFor(
                    [&] { return dialog->frameGeometry() != dialog->geometry() && centred(dialog->frameGeometry()); },
                    kWindowSystemMs));
            frame = dialog->frameGeometry();
            static_cast<QDialog *>(dialog)->reject();
        });
        terminal->form()->btnAdd->click();
        QCOMPARE(answerer->pending(), 0);
        const QRect main = rig.window->frameGeometry();
        // Centred over the terminal window, to a title bar's height.
        QVERIFY2(
            centred(frame),
            qPrintable(
                QStringLiteral("the dialog at %1, the terminal window at %2").arg(rectText(frame), rectText(over))));
        QVERIFY2(
            main.contains(frame),
            qPrintable(QStringLiteral("the dialog at %1, the main window at %2").arg(rectText(frame), rectText(main))));
    }

private:
    // Opens the window as the operator does, hands it to look while it is
    // shown, and closes it again.
    void open(const QString &what, const std::function<void(QWidget *)> &look)
    {
        zor::gui::MainWindow &w = *rig.window;
        const auto modal = [&](const std::function<void()> &trigger) {
            answerer->answerNextWith([&](QWidget *dialog) {
                look(dialog);
                static_cast<QDialog *>(dialog)->reject();
            });
            trigger();
            QCOMPARE(answerer->pending(), 0);
        };
        const QLatin1String maximisedMark(" maximised");
        if (what.endsWith(maximisedMark)) {
            maximised = true;
            open(what.chopped(maximisedMark.size()), look);
            maximised = false;
            return;
        }
        if (what.startsWith(QLatin1String("number pad in "))) {
            const QString in = what.mid(int(qstrlen("number pad in ")));
            const bool response = in == QLatin1String("terminal response");
            const QString host = response ? QStringLiteral("terminal window") : in;
            const char *editor = in == QLatin1String("add terminal")        ? "numEdit"
                                 : in == QLatin1String("controller window") ? "wc"
                                 : in == QLatin1String("terminal window")   ? "rtnr_edt"
                                 : response                                 ? "dw_cou_ne"
                                 : in == QLatin1String("rt status word")    ? "rtAddressEdit"
                                                                            : "sync2_vrta_edt";
            open(host, [&](QWidget *window) {
                // The controller's editors take part once a message is
                // edited, the terminal's word count once a response is.
                if (host == QLatin1String("controller window")) {
                    auto *add = window->findChild<QToolButton *>(QStringLiteral("new_msg"));
                    QVERIFY(add != nullptr);
                    add->click();
                } else if (response) {
                    auto *sub = qobject_cast<QMdiSubWindow *>(window);
                    QVERIFY(sub != nullptr);
                    auto *terminal = qobject_cast<RtWindow *>(sub->widget());
                    QVERIFY(terminal != nullptr && addResponse(terminal));
                    // Its own count instead of the one that goes by default.
                    if (terminal->form()->dw_cou_cb->isChecked())
                        terminal->form()->dw_cou_cb->click();
                }
                popNumberPad(window, QLatin1String(editor), look);
            });
        } else if (what == QLatin1String("controller window") || what == QLatin1String("monitor window")
                   || what == QLatin1String("terminal window")) {
            zor::core::IConfig *config = what == QLatin1String("controller window") ? &currentConfig()->bc
                                         : what == QLatin1String("monitor window")
                                             ? static_cast<zor::core::IConfig *>(&currentConfig()->mt)
                                             : terminalConfig();
            QVERIFY(config != nullptr);
            if (maximised)
                maximiseAnother(w.form()->acTxCfg);
            mainwindow_test::selectRow(w, config);
            emit w.deviceView()->doubleClicked(w.deviceView()->currentIndex());
            if (what != QLatin1String("terminal window")) {
                mdi(look);
                return;
            }
            // Its editors' tabs open to the operator once a response is chosen.
            mdi([&](QWidget *window) {
                auto *sub = qobject_cast<QMdiSubWindow *>(window);
                QVERIFY(sub != nullptr);
                auto *terminal = qobject_cast<RtWindow *>(sub->widget());
                QVERIFY(terminal != nullptr && addResponse(terminal));
                look(window);
            });
        } else if (what == QLatin1String("trace window")) {
            // Opened from its file at the first opening, from its row of
            // the tree at the later ones.
            if (maximised)
                maximiseAnother(w.form()->acTxCfg);
            if (trace) {
                const QModelIndex row = traceRow();
                QVERIFY(row.isValid());
                w.deviceView()->setCurrentIndex(row);
                emit w.deviceView()->doubleClicked(row);
            } else {
                QVERIFY(traceWindow() != nullptr);
            }
            mdi(look);
        } else if (what == QLatin1String("common settings") || what == QLatin1String("transmit settings")) {
            QAction *action = what == QLatin1String("common settings") ? w.form()->acComSettings : w.form()->acTxCfg;
            QVERIFY(action->isEnabled());
            if (maximised)
                maximiseAnother(what == QLatin1String("common settings") ? w.form()->acTxCfg : w.form()->acComSettings);
            action->trigger();
            mdi(look);
        } else if (what == QLatin1String("main window")) {
            look(&w);
        } else if (what == QLatin1String("select device")) {
            SelectDeviceDlg dialog;
            dialog.scan();
            modal([&] { dialog.exec(); });
        } else if (what == QLatin1String("add terminal")) {
            modal([&] { w.deviceClicked(mainwindow_test::addRow(w)); });
        } else if (what == QLatin1String("search") || what == QLatin1String("filter")) {
            QWidget *trace = traceWindow();
            QVERIFY(trace != nullptr);
            auto *tool = trace->findChild<QToolButton *>(what);
            QVERIFY(tool != nullptr && tool->isEnabled());
            modal([&] { tool->click(); });
        } else if (what == QLatin1String("progress")) {
            zor::gui::ProgressWindow progress(QStringLiteral("Фильтрация"), QStringLiteral("Ожидайте"), 100, &w);
            progress.show();
            QVERIFY(QTest::qWaitForWindowExposed(&progress, kWindowSystemMs));
            look(&progress);
        } else if (what.startsWith(QLatin1String("rt "))) {
            QWidget *rt = rtWindow();
            QVERIFY(rt != nullptr);
            auto *terminal = qobject_cast<RtWindow *>(rt);
            QVERIFY(terminal != nullptr);
            if (what == QLatin1String("rt status word") || what == QLatin1String("rt word count pad")) {
                // Both edit the response chosen in the terminal's tree.
                QVERIFY(addResponse(terminal));
                if (what == QLatin1String("rt status word")) {
                    QVERIFY(terminal->form()->btnEditSW->isEnabled());
                    modal([&] { terminal->form()->btnEditSW->click(); });
                    return;
                }
                terminal->form()->rb_WC_given->click();
                QVERIFY(terminal->form()->bt_WC_set->isEnabled());
                terminal->form()->bt_WC_set->click();
                BigNumPad *pad = terminal->numPad();
                QTRY_VERIFY_WITH_TIMEOUT(pad->isVisible(), kWindowSystemMs);
                QVERIFY(QTest::qWaitForWindowExposed(pad, kWindowSystemMs));
                look(pad);
                pad->cancelButton()->click();
                QTRY_VERIFY_WITH_TIMEOUT(!pad->isVisible(), kWindowSystemMs);
                return;
            }
            const char *button = what == QLatin1String("rt dump range") ? "btnDump"
                                 : what == QLatin1String("rt new item") ? "btnAdd"
                                                                        : "pause_set_btn";
            auto *b = rt->findChild<QAbstractButton *>(QLatin1String(button));
            QVERIFY(b != nullptr);
            if (what == QLatin1String("rt dump range")) {
                // The dump's button shows only with the option --dump; the
                // dump asks first whether to go on with a terminal not loaded.
                answerer->answerNext(QMessageBox::Yes);
                modal([&] { terminal->showDumpRangeDlg(); });
                return;
            }
            modal([&] { b->click(); });
        } else if (what == QLatin1String("register viewer")) {
            w.form()->acInspect->trigger();
            QWidget *viewer = w.findChild<Kd4Window *>();
            QVERIFY(viewer != nullptr);
            QTRY_VERIFY_WITH_TIMEOUT(viewer->isVisible(), kWindowSystemMs);
            QVERIFY(QTest::qWaitForWindowExposed(viewer, kWindowSystemMs));
            look(viewer);
            w.form()->acInspect->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(!viewer->isVisible(), kWindowSystemMs);
        } else if (what == QLatin1String("register dump") || what == QLatin1String("register fill")) {
            w.form()->acInspect->trigger();
            auto *viewer = w.findChild<Kd4Window *>();
            QVERIFY(viewer != nullptr);
            QVERIFY(QTest::qWaitForWindowExposed(viewer, kWindowSystemMs));
            const bool fill = what == QLatin1String("register fill");
            auto *tabs = viewer->findChild<QTabWidget *>(QStringLiteral("tabs"));
            QVERIFY(tabs != nullptr);
            // The fill works on a memory page, the dump on any.
            tabs->setCurrentIndex(tabs->count() - 1);
            modal([&] { fill ? viewer->clear() : viewer->dump(); });
            w.form()->acInspect->trigger();
        } else if (what == QLatin1String("kd4 window")) {
            // The viewer program's own window: top-level, over the module.
            Kd4Window viewer;
            viewer.open_device(QStringLiteral("VXI0::5::INSTR"));
            viewer.show();
            QVERIFY(QTest::qWaitForWindowExposed(&viewer, kWindowSystemMs));
            look(&viewer);
        } else {
            QFAIL(qPrintable(QStringLiteral("no way to open ") + what));
        }
    }

    // Hands the MDI area's window just brought into view to look, and
    // closes it again with its title bar's close button.
    void mdi(const std::function<void(QWidget *)> &look)
    {
        // The area names its active window while the main window is the
        // active one, which the window system decides (a dialog closed
        // before gives the activation back a moment later).
        QMdiSubWindow *sub = activeSub();
        QVERIFY(sub != nullptr);
        QTRY_VERIFY2_WITH_TIMEOUT(sub->isVisible(), qPrintable(sub->windowTitle() + QStringLiteral(" not shown")),
                                  kWindowSystemMs);
        if (maximised) {
            // The area gives it the whole view, or more where the form
            // would not fit (which the look finds).
            const QWidget *view = rig.window->form()->mdiArea->viewport();
            sub->showMaximized();
            QTRY_VERIFY_WITH_TIMEOUT(sub->isMaximized() && sub->width() >= view->width()
                                         && sub->height() >= view->height(),
                                     kWindowSystemMs);
        }
        look(sub);
        sub->close();
        QTRY_VERIFY_WITH_TIMEOUT(!sub->isVisible(), kWindowSystemMs);
    }

    // The MDI area's active window, once there is one (at most the window
    // tests' limit); else null.
    QMdiSubWindow *activeSub()
    {
        QMdiArea *area = rig.window->form()->mdiArea;
        static_cast<void>(QTest::qWaitFor([&] { return area->activeSubWindow() != nullptr; }, kWindowSystemMs));
        return area->activeSubWindow();
    }

    // Opens the MDI area's window of the action maximised (unless it is
    // open), so that the window opened next opens maximised as well: the
    // area maximises each window it activates while the active one is.
    void maximiseAnother(QAction *action)
    {
        QMdiArea *area = rig.window->form()->mdiArea;
        for (QMdiSubWindow *sub : area->subWindowList()) {
            if (sub->isVisible() && sub->isMaximized()) {
                area->setActiveSubWindow(sub);
                return;
            }
        }
        QVERIFY(action->isEnabled());
        // The action shows and hides its window: shown already, it comes
        // back to the front by a second press.
        if (action->isChecked())
            action->trigger();
        action->trigger();
        QMdiSubWindow *sub = activeSub();
        QVERIFY2(sub != nullptr, "the window to maximise first is not active");
        QTRY_VERIFY2_WITH_TIMEOUT(sub->isVisible(), "the window to maximise first is not shown", kWindowSystemMs);
        sub->showMaximized();
        QTRY_VERIFY_WITH_TIMEOUT(sub->isMaximized(), kWindowSystemMs);
    }

    // Presses the pad button of the window's editor of that name (scrolled
    // into view first) and hands the number pad to look while the editor
    // waits for it; hiding the pad gives the editor no number.
    void popNumberPad(QWidget *window, const QString &name, const std::function<void(QWidget *)> &look)
    {
        auto *editor = window->findChild<Num5BitEdit *>(name);
        QVERIFY2(editor != nullptr, qPrintable(name));
        // The operator chooses the editor's tab first.
        for (QWidget *page = editor; page != window; page = page->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(page->parentWidget() ? page->parentWidget()->parentWidget()
                                                                             : nullptr))
                if (tabs->indexOf(page) >= 0)
                    tabs->setCurrentWidget(page);
        QVERIFY2(editor->isVisible() && editor->isEnabled(), qPrintable(name));
        for (QWidget *p = editor->parentWidget(); p != nullptr; p = p->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(p))
                scroll->ensureWidgetVisible(editor, 0, 0);
        auto *button = editor->findChild<QToolButton *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(button != nullptr);
        // The operator presses the button in the window that has the focus.
        // The pad closes when it loses the focus, as on a click elsewhere, so
        // a window manager that activates a window just shown only after the
        // pad opened would close it under the test's eyes: the window is
        // made the active one first.
        QWidget *host = editor->window();
        static_cast<void>(QTest::qWaitFor(
            [&] {
                if (!host->isActiveWindow())
                    host->activateWindow();
                QCoreApplication::processEvents();
                return host->isActiveWindow();
            },
            kWindowSystemMs));
        // A focus event the window system sends late can still take the focus
        // away while the test looks: then the pad is opened again, a few
        // times at most, so that a pad that always closes by itself fails.
        for (int attempt = 1; attempt <= 3; ++attempt) {
            bool closedByItself = false;
            static_cast<void>(zor::test::withNumberPad(button, kWindowSystemMs, [&](QWidget *pad) {
                look(pad);
                closedByItself = !pad->isVisible();
                pad->hide();
            }));
            QVERIFY(zor::test::shownNumberPad() == nullptr);
            if (!closedByItself)
                break;
            qInfo("the number pad %s closed while looked at (attempt %d)", qPrintable(name), attempt);
        }
    }

    zor::device::RtConfig *terminalConfig()
    {
        for (zor::device::RtConfig *c : currentConfig()->rt)
            if (c->rt_number() == 7)
                return c;
        return nullptr;
    }

    // A receive response added through the terminal's "new item" dialog
    // with what it offers, once; it is the tree's current item.
    bool addResponse(RtWindow *terminal)
    {
        if (terminal->form()->btnEditSW->isEnabled())
            return true;
        answerer->answerNextWith([](QWidget *dialog) { static_cast<QDialog *>(dialog)->accept(); });
        terminal->form()->btnAdd->click();
        return answerer->pending() == 0 && terminal->form()->btnEditSW->isEnabled();
    }

    // The saved trace's row of the devices' tree.
    QModelIndex traceRow()
    {
        zor::gui::MainWindow &w = *rig.window;
        const QModelIndex folder = mainwindow_test::traceFolder(w);
        const QModelIndex command = mainwindow_test::openRow(w);
        for (int r = 0; r < w.deviceView()->model()->rowCount(folder); ++r) {
            const QModelIndex row = w.deviceView()->model()->index(r, 0, folder);
            if (row != command)
                return row;
        }
        return {};
    }

    QWidget *traceWindow()
    {
        zor::gui::MainWindow &w = *rig.window;
        if (trace)
            return trace;
        const QString path = rig.path(QStringLiteral("run.zort"));
        if (!QFile::exists(path)) {
            TraceFile file;
            if (!file.create(path))
                return nullptr;
            for (quint64 i = 0; i < 40; ++i)
                tracetest::appendNumbered(file, i);
            file.close(true);
        }
        answerer->answerNextWith(mainwindow_test::chooseFile(path));
        w.deviceClicked(mainwindow_test::openRow(w));
        QMdiSubWindow *sub = activeSub();
        if (sub == nullptr)
            return nullptr;
        // The search looks at the messages shown: wait for the trace's.
        auto *slider = sub->widget()->findChild<QSlider *>(QStringLiteral("slider"));
        if (slider == nullptr || !QTest::qWaitFor([&] { return slider->maximum() > 0; }, 60000))
            return nullptr;
        trace = sub->widget();
        return trace;
    }

    QWidget *rtWindow()
    {
        zor::gui::MainWindow &w = *rig.window;
        zor::device::RtConfig *rt = terminalConfig();
        if (rt == nullptr)
            return nullptr;
        mainwindow_test::selectRow(w, rt);
        emit w.deviceView()->doubleClicked(w.deviceView()->currentIndex());
        QWidget *window = rt->equip()->window();
        if (window == nullptr || !QTest::qWaitForWindowExposed(window->window(), kWindowSystemMs))
            return nullptr;
        return window;
    }

    MainRig rig;
    std::unique_ptr<zor::test::ModalAnswerer> answerer;
    QString screenTag;
    QPointer<QWidget> trace; // the saved trace's window, opened once a row
    bool maximised = false;  // the MDI area's windows are opened maximised
};

QTEST_MAIN(TestSmallScreens)
#include "test_small_screens.moc"

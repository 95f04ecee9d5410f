// The controller window "КШ" as a new operator uses it, from a fresh open by
// a double click on its row: Down walks 40 messages of mixed formats, the
// current row moving at every press however the window's height follows the
// message's form (the list keeps the keyboard through every resize), with
// the status line and the width buttons in the visible part of the window at
// every step; put against the area's right edge, the form after a press of
// "Шире" is seen whole or has its sideways bar; maximised and restored, the
// current row stays in the list's view; and one width mode gives one width:
// "Шире", "Шире", "Уже", "Уже" and a selection leave the window as wide as it
// opened, a walk through every message keeps it as wide in each mode, and
// it opens as narrow as its form lets it.  Maximised and
// restored by each of the operator's ways (a double click on the title, its
// buttons, the window menu), minimised and back, its title clicked, another
// window worked in between: the list keeps the keyboard, Down moves the
// current row and the row is whole in view.  The walk changes nothing in the
// configuration.  Offscreen at
// each screen size; run by tests/support/on_screens.sh, on the X server's
// screen, bare and under a window manager.
#include "bcwindow.h"
#include "bcwindowform.h"
#include "devicesession.h"
#include "frame_list_rig.h"
#include "framemodel.h"
#include "look_check.h"
#include "mainwindow.h"
#include "mt_window_rig.h"
#include "mtwindow.h"
#include "panelforms.h"
#include "settle.h"
#include "width_screens.h"

#include <QAbstractButton>
#include <QMenu>
#include <QMenuBar>
#include <QStyleOptionTitleBar>
#include <QLayout>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>
#include <QtTest>

using widthscreens::kWindowSystemMs;
using widthscreens::Place;

namespace {

// The formats the operator walks: two and 32 data words, mode commands
// without and with their data word, terminal to terminal, a coding error's
// detail line and warnings in red, each with an editor of its own height.
std::vector<bctest::Msg> walkFrame(int n)
{
    using namespace bctest;
    std::vector<Msg> frame;
    for (int i = 0; i < n; ++i) {
        Msg m;
        switch (i % 8) {
        case 0:
            m = twoWords(376);
            break;
        case 1:
            m = manyWords(32, 3000);
            break;
        case 2:
            // Synchronise, no data word.
            m.format = 4;
            m.gap = 3000;
            m.commands = {cw(kStart | gapField(3000), command(1, true, 0, 1))};
            break;
        case 3:
            m = twoWords(3000, true);
            m.data[1].co_da |= 0x20000u;
            break;
        case 4:
            m.format = 3;
            m.gap = 3000;
            m.commands = {cw(kStart | gapField(3000), 0x0822), cw(false, 0x1442)};
            break;
        case 5:
            // Synchronise with its data word: the controller sends the word,
            // so the frame holds it (a code whose word the terminal sends
            // holds none).
            m.format = 6;
            m.gap = 3000;
            m.commands = {cw(kStart | gapField(3000), command(1, false, 0, 17))};
            m.data = {dw(false, 0x1234)};
            break;
        case 6:
            m = manyWords(7, 3000);
            break;
        default:
            m = twoWords(100);
            break;
        }
        frame.push_back(m);
    }
    return frame;
}

// Counts the sub-window's resizes.
class ResizeCount : public QObject
{
public:
    explicit ResizeCount(QWidget *watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            ++count;
        return false;
    }
};

// How the operator maximises the window and restores it, and the other
// changes of its state.
enum class Change {
    // Maximised by a double click on its title, by its title's button or by
    // its window menu; restored by the menu bar's button or the window menu
    // there.
    TitleClickedTwiceMenuBarButton,
    TitleClickedTwiceWindowMenu,
    TitleButtonMenuBarButton,
    TitleButtonWindowMenu,
    WindowMenuMenuBarButton,
    WindowMenuWindowMenu,
    // Minimised and back by its title's buttons.
    Minimised,
    // A click on its title.
    TitleClicked,
    // Another window of the area worked in, then a click on this one's title.
    AnotherWindow,
};

// The title bar's look as the sub-window draws it.
QStyleOptionTitleBar titleBar(const QMdiSubWindow *sub)
{
    QStyleOptionTitleBar option;
    option.initFrom(sub);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = sub->windowFlags();
    option.titleBarState = sub->windowState();
    const int height = sub->contentsMargins().top();
    const int border = sub->style()->styleHint(QStyle::SH_TitleBar_NoBorder, &option, sub) ? 0 : 4;
    option.rect = QRect(border, border, sub->width() - 2 * border, height - border);
    return option;
}

// The pointer brought to at, in w's coordinates, and, with a click count,
// clicked there once or twice: through w's window, as the operator's
// pointer, which the sub-window's title follows to know the button under it.
void pointAt(QWidget *w, const QPoint &at, int clicks = 0)
{
    QWindow *window = w->window()->windowHandle();
    const QPoint place = w->mapTo(w->window(), at);
    QTest::mouseMove(window, place);
    if (clicks == 1)
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, place);
    else if (clicks == 2)
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, place);
}

// Clicks a button of the sub-window's title bar.
void clickTitle(QMdiSubWindow *sub, QStyle::SubControl control)
{
    const QStyleOptionTitleBar option = titleBar(sub);
    pointAt(sub, QPoint(sub->width() / 2, sub->height() / 2));
    pointAt(sub, sub->style()->subControlRect(QStyle::CC_TitleBar, &option, control, sub).center(), 1);
}

// Clicks the title's text, away from its buttons, once or twice.
void clickTitleText(QMdiSubWindow *sub, int clicks)
{
    const QStyleOptionTitleBar option = titleBar(sub);
    const QPoint at =
        sub->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, sub).center();
    pointAt(sub, at);
    pointAt(sub, at, clicks);
}

// Chooses the item of the sub-window's window menu that Qt names source
// (its own text, in whatever language it speaks), the menu opened as the
// operator opens it: by the title's icon, or by the menu bar's where the
// window is maximised.
void chooseFromWindowMenu(QMainWindow *main, QMdiSubWindow *sub, const char *source)
{
    QMenu *menu = sub->systemMenu();
    QVERIFY(menu != nullptr);
    if (sub->isMaximized()) {
        QWidget *icon = main->menuBar()->cornerWidget(Qt::TopLeftCorner);
        QVERIFY(icon != nullptr && icon->isVisible());
        pointAt(icon, icon->rect().center(), 1);
    } else {
        clickTitle(sub, QStyle::SC_TitleBarSysMenu);
    }
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), kWindowSystemMs);
    const QString text = QCoreApplication::translate("QMdiSubWindow", source);
    QAction *item = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            item = action;
    }
    if (item == nullptr || !item->isEnabled())
        menu->close();
    QVERIFY2(item != nullptr && item->isEnabled(), source);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
    QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), kWindowSystemMs);
}

// Clicks a button that a maximised window shows at the menu bar's right.
void clickMenuBarButton(QMenuBar *bar, QStyle::SubControl control)
{
    QWidget *buttons = bar->cornerWidget(Qt::TopRightCorner);
    QVERIFY(buttons != nullptr && buttons->isVisible());
    QStyleOptionComplex option;
    option.initFrom(buttons);
    option.subControls = QStyle::SC_MdiMinButton | QStyle::SC_MdiNormalButton | QStyle::SC_MdiCloseButton;
    const QPoint at = buttons->style()->subControlRect(QStyle::CC_MdiControls, &option, control, buttons).center();
    pointAt(buttons, QPoint(0, 0));
    pointAt(buttons, at, 1);
}

} // namespace

Q_DECLARE_METATYPE(Change)

class TestBcWindowWalk : public QObject
{
    Q_OBJECT

private:
    mtwindowtest::MainRig rig;

    // The screen sizes the program runs at, by their rows' names: those of
    // screens offscreen, the X server's where it is one of them.  On
    // another X server's size what these tests check holds all the same, so
    // the row is that screen's.
    static QList<QPair<QByteArray, QSize>> screensToRun(const QList<QSize> &screens)
    {
        const QString tag = widthscreens::screenTag();
        QList<QPair<QByteArray, QSize>> run;
        for (const QSize &screen : screens) {
            const QByteArray size = QByteArray::number(screen.width()) + 'x' + QByteArray::number(screen.height());
            if (tag.isEmpty() || tag == QLatin1String(size))
                run.append({size, screen});
        }
        if (run.isEmpty()) {
            const QStringList sides = tag.split(QLatin1Char('x'));
            const QSize screen = sides.size() == 2 ? QSize(sides[0].toInt(), sides[1].toInt()) : QSize();
            run.append({tag.toLatin1(), screen});
        }
        return run;
    }
    // A row for each screen size the program runs at.
    static void addScreenRows(const QList<QSize> &screens)
    {
        QTest::addColumn<QSize>("screen");
        for (const auto &[size, screen] : screensToRun(screens))
            QTest::newRow(size.constData()) << screen;
    }
    // The renders' name: what, at the row's screen size, under which window
    // manager.
    static QString renderName(const char *what)
    {
        QFETCH(QSize, screen);
        return QStringLiteral("bc_%1_%2x%3_%4")
            .arg(QLatin1String(what))
            .arg(screen.width())
            .arg(screen.height())
            .arg(qEnvironmentVariable("ZOR_TEST_WM", QStringLiteral("offscreen")));
    }

    // "КШ" over `messages` messages at the row's screen size, opened as the
    // operator opens it, the list with the keyboard.  Null when the opening
    // failed (the calling test's failure): the caller returns.
    BcWindow *openFresh(int messages)
    {
        QFETCH(QSize, screen);
        [&] { QVERIFY2(screen.isValid(), "ZOR_TEST_SCREEN names no size (WIDTHxHEIGHT)"); }();
        if (QTest::currentTestFailed())
            return nullptr;
        widthscreens::showMain(rig, screen, walkFrame(messages));
        if (QTest::currentTestFailed())
            return nullptr;
        auto *window = static_cast<BcWindow *>(currentConfig()->bc.equip()->window());
        widthscreens::openByRow(rig, &currentConfig()->bc);
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(window->subWindow()->isVisible(), kWindowSystemMs);
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), window->form()->frameView, kWindowSystemMs);
        }();
        zor::test::settle();
        return QTest::currentTestFailed() ? nullptr : window;
    }
    // A key as the operator presses it: to the main window, which hands it
    // to the widget that has the keyboard, if any.
    void pressKey(Qt::Key key) { QTest::keyClick(rig.window->windowHandle(), key); }
    // A width button's press, waited for until the list's mode follows.
    static void pressWidth(BcWindow *window, QAbstractButton *button)
    {
        const int mode = int(window->frameModel()->widthMode());
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(int(window->frameModel()->widthMode()) != mode, kWindowSystemMs);
        zor::test::settle();
    }
    static void click(BcWindow *window, int row)
    {
        QListView *list = window->form()->frameView;
        const QModelIndex index = window->frameModel()->index(row);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(index).center());
        QTRY_COMPARE_WITH_TIMEOUT(window->current(), row, kWindowSystemMs);
        zor::test::settle();
    }

    // The part of w, in w's coordinates, that the operator sees: inside the
    // area's view and inside what the window shows of its form.
    static QRect seen(const BcWindow *window, const QWidget *w)
    {
        const auto within = [w](const QWidget *view) { return QRect(w->mapFrom(view, QPoint(0, 0)), view->size()); };
        QRect part = w->rect().intersected(within(window->subWindow()->mdiArea()->viewport()));
        if (const QScrollArea *scroll = window->scrollArea())
            part = part.intersected(within(scroll->viewport()));
        return part;
    }
    // Whether w is seen whole from top to bottom (a widget that stretches
    // with the form may reach past the view's sides), and, with across, from
    // side to side too.
    static bool seenWhole(const BcWindow *window, const QWidget *w, bool across)
    {
        const QRect part = seen(window, w);
        if (part.isEmpty())
            return false;
        return part.height() == w->height() && (!across || part.width() == w->width());
    }
    // The current row within the list's view, and seen.
    static bool currentInView(const BcWindow *window)
    {
        const QListView *list = window->form()->frameView;
        const QRect row = list->visualRect(list->currentIndex());
        return list->currentIndex().row() == window->current() && !row.isEmpty()
               && list->viewport()->rect().intersects(row) && list->selectionModel()->isSelected(list->currentIndex());
    }

    // The current row seen whole from top to bottom: in the list's view,
    // the form's and the area's.
    static bool currentWhole(const BcWindow *window)
    {
        const QListView *list = window->form()->frameView;
        const QRect row = list->visualRect(list->currentIndex());
        const QRect part = seen(window, list->viewport());
        return currentInView(window) && part.top() <= row.top() && row.bottom() <= part.bottom();
    }
    // Where the current row stands, for a failure's message.
    static QString rowPlace(const BcWindow *window)
    {
        const QListView *list = window->form()->frameView;
        const QRect row = list->visualRect(list->currentIndex());
        const QRect part = seen(window, list->viewport());
        return QStringLiteral("row %1 at %2..%3, seen %4..%5")
            .arg(list->currentIndex().row())
            .arg(row.top())
            .arg(row.bottom())
            .arg(part.top())
            .arg(part.bottom());
    }
    // The current row is whole in view, Down moves it by one, the list
    // keeping the keyboard, and the row is whole in view again.  A failure
    // is the calling test's.
    void downMoves(BcWindow *window, const char *when)
    {
        const int row = window->current();
        QVERIFY2(
            currentWhole(window),
            qPrintable(QStringLiteral("%1: the current row is cut (%2)").arg(QLatin1String(when), rowPlace(window))));
        const QWidget *focused = QApplication::focusWidget();
        QVERIFY2(focused == window->form()->frameView,
                 qPrintable(QStringLiteral("%1: the keyboard is on %2, not on the list")
                                .arg(QLatin1String(when))
                                .arg(focused != nullptr ? focused->objectName() : QStringLiteral("nothing"))));
        pressKey(Qt::Key_Down);
        zor::test::settle();
        QVERIFY2(window->current() == row + 1,
                 qPrintable(QStringLiteral("%1: Down left message %2 current").arg(QLatin1String(when)).arg(row)));
        QVERIFY2(currentWhole(window), qPrintable(QStringLiteral("%1: after Down, the current row is cut (%2)")
                                                      .arg(QLatin1String(when), rowPlace(window))));
    }

    // The least width of the window that shows its form whole across, or
    // the area's where that is narrower.
    static int narrowestWidth(const BcWindow *window)
    {
        const QMdiSubWindow *sub = window->subWindow();
        const QScrollArea *scroll = window->scrollArea();
        const QWidget *view = scroll != nullptr ? scroll->viewport() : window;
        const int frame = sub->width() - view->width();
        const int form = window->formLayout()->minimumSize().width();
        return qMin(form + frame, sub->mdiArea()->viewport()->width());
    }

    // Whether the window could show the status line and the width buttons
    // with the current row: false only where the list stands at its end
    // and the form is scrolled no further than the row's bottom needs.
    static bool formOnlyForRow(const BcWindow *window)
    {
        const QScrollArea *scroll = window->scrollArea();
        const QListView *list = window->form()->frameView;
        if (scroll == nullptr || scroll->verticalScrollBar()->value() == 0)
            return true;
        const QRect row = list->visualRect(list->currentIndex());
        const int bottom = list->viewport()->mapTo(scroll->viewport(), row.bottomLeft()).y();
        return !(list->verticalScrollBar()->value() == list->verticalScrollBar()->maximum()
                 && bottom == scroll->viewport()->height() - 1);
    }

private slots:
    void initTestCase() { widthscreens::checkScreen(); }
    void cleanup() { rig.close(); }

    // Down from the first message to the last: the row moves at every press
    // and the list keeps the keyboard; the status line and the width buttons
    // stay in sight; the configuration stays unmodified.
    void walk_data() { addScreenRows({QSize(1366, 768), QSize(1920, 1080), QSize(2560, 1600)}); }
    void walk()
    {
        const int messages = 40;
        BcWindow *window = openFresh(messages);
        if (window == nullptr)
            return;
        const Ui_BcWindow &ui = *window->form();
        QListView *list = ui.frameView;
        QCOMPARE(window->current(), 0);
        QVERIFY(!currentConfig()->bc.is_modified());
        ResizeCount resizes(window->subWindow());
        int resizedSteps = 0;
        const QWidget *buttons[] = {ui.frameIncrement, ui.frameDecrement};
        for (int row = 1; row < messages; ++row) {
            const int before = resizes.count;
            pressKey(Qt::Key_Down);
            zor::test::settle();
            const QWidget *focused = QApplication::focusWidget();
            QVERIFY2(focused == list,
                     qPrintable(QStringLiteral("the list lost the keyboard at step %1 to %2")
                                    .arg(row)
                                    .arg(focused != nullptr ? focused->objectName() : QStringLiteral("nobody"))));
            QVERIFY2(window->current() == row, qPrintable(QStringLiteral("Down did not move at step %1").arg(row)));
            // Showing a message as the operator's editor made it rewrites
            // nothing.
            QVERIFY2(!currentConfig()->bc.is_modified(),
                     qPrintable(QStringLiteral("showing message %1 marked the configuration modified").arg(row)));
            QCOMPARE(list->currentIndex().row(), row);
            QVERIFY2(currentInView(window), qPrintable(QStringLiteral("message %1 out of the list's view").arg(row)));
            const bool rowNeedsForm = !formOnlyForRow(window);
            QVERIFY2(rowNeedsForm || seenWhole(window, ui.topPanel, false),
                     qPrintable(QStringLiteral("the status line out of sight at step %1").arg(row)));
            for (const QWidget *w : buttons)
                QVERIFY2(rowNeedsForm || seenWhole(window, w, true),
                         qPrintable(QStringLiteral("%1 out of sight at step %2").arg(w->objectName()).arg(row)));
            if (resizes.count != before)
                ++resizedSteps;
            if (row == 9)
                QVERIFY(zor::test::saveRender(rig.window.get(), renderName("walk")));
        }
        qInfo("%s: the window resized on %d of %d steps", QTest::currentDataTag(), resizedSteps, messages - 1);
    }

    // Against the area's right edge, the form is whole or has its sideways
    // bar, before and after each press of "Шире".
    void rightEdgeWider_data() { addScreenRows({QSize(1366, 768), QSize(1920, 1080)}); }
    void rightEdgeWider()
    {
        BcWindow *window = openFresh(40);
        if (window == nullptr)
            return;
        widthscreens::place(window, Place::AtRightEdge);
        zor::test::settle();
        const auto wholeOrBar = [window](const char *when) {
            const QScrollArea *scroll = window->scrollArea();
            const QWidget *content = scroll != nullptr ? scroll->widget() : window;
            const QWidget *view = scroll != nullptr ? scroll->viewport() : window;
            const int least = window->formLayout()->minimumSize().width();
            QVERIFY2(content->width() >= least, qPrintable(QStringLiteral("%1: the form is %2 wide, cut at its %3")
                                                               .arg(QLatin1String(when))
                                                               .arg(content->width())
                                                               .arg(least)));
            const bool whole = content->width() <= view->width();
            QVERIFY2(whole || (scroll != nullptr && scroll->horizontalScrollBar()->isVisible()),
                     qPrintable(QStringLiteral("%1: the form is %2 wide in a view of %3, with no sideways bar")
                                    .arg(QLatin1String(when))
                                    .arg(content->width())
                                    .arg(view->width())));
            const QMdiSubWindow *sub = window->subWindow();
            QVERIFY(sub->mdiArea()->viewport()->rect().contains(sub->geometry()));
        };
        wholeOrBar("at the right edge");
        if (QTest::currentTestFailed())
            return;
        const Ui_BcWindow &ui = *window->form();
        for (int press = 1; ui.frameIncrement->isEnabled(); ++press) {
            QVERIFY(press <= 2);
            pressWidth(window, ui.frameIncrement);
            wholeOrBar(press == 1 ? "after one press" : "after two presses");
            if (QTest::currentTestFailed())
                return;
            if (press == 1)
                QVERIFY(zor::test::saveRender(rig.window.get(), renderName("right_edge")));
        }
    }

    // A message far down the list chosen, the window maximised and restored:
    // the row stays in the list's view and Down goes on from it.
    void maximiseKeepsCurrent_data() { addScreenRows({QSize(1366, 768), QSize(1920, 1080)}); }
    void maximiseKeepsCurrent()
    {
        BcWindow *window = openFresh(2000);
        if (window == nullptr)
            return;
        QListView *list = window->form()->frameView;
        QTRY_COMPARE_WITH_TIMEOUT(list->layoutMode(), QListView::SinglePass, kWindowSystemMs);
        const int row = 300;
        click(window, row);
        QVERIFY(currentInView(window));
        QMdiSubWindow *sub = window->subWindow();
        const QSize room = sub->mdiArea()->viewport()->size();
        sub->showMaximized();
        QTRY_COMPARE_WITH_TIMEOUT(sub->size(), room, kWindowSystemMs);
        zor::test::settle();
        QVERIFY2(currentInView(window), "the current row out of view after maximising");
        sub->showNormal();
        QTRY_VERIFY_WITH_TIMEOUT(!sub->isMaximized(), kWindowSystemMs);
        zor::test::settle();
        QVERIFY2(currentInView(window), "the current row out of view after restoring");
        list->setFocus();
        pressKey(Qt::Key_Down);
        QTRY_COMPARE_WITH_TIMEOUT(window->current(), row + 1, kWindowSystemMs);
    }

    // "Шире" as far as it goes, "Уже" as often, and a selection: the window
    // as wide as it opened after the presses and after the selection.
    void widthAsOpened_data() { addScreenRows({QSize(1366, 768), QSize(1920, 1080)}); }
    void widthAsOpened()
    {
        BcWindow *window = openFresh(40);
        if (window == nullptr)
            return;
        const Ui_BcWindow &ui = *window->form();
        const QMdiSubWindow *sub = window->subWindow();
        const int narrowest = narrowestWidth(window);
        QVERIFY2(
            sub->width() == narrowest,
            qPrintable(
                QStringLiteral("the window opened %1 wide, its form lets it be %2").arg(sub->width()).arg(narrowest)));
        click(window, 1);
        const int opened = sub->width();
        QCOMPARE(opened, narrowest);
        int presses = 0;
        for (; presses < 2 && ui.frameIncrement->isEnabled(); ++presses)
            pressWidth(window, ui.frameIncrement);
        // Only the smallest screen leaves no room for a wider list.
        QFETCH(QSize, screen);
        QVERIFY(presses > 0 || screen.width() <= 800);
        for (int k = 0; k < presses; ++k) {
            QVERIFY(ui.frameDecrement->isEnabled());
            pressWidth(window, ui.frameDecrement);
        }
        QCOMPARE(sub->width(), opened);
        click(window, 3);
        QCOMPARE(sub->width(), opened);
        click(window, 2);
        QCOMPARE(sub->width(), opened);
    }

    // In each width mode, a walk through every message, Down in one mode and
    // Up in the next: the window keeps one width and the list its mode,
    // whichever message's form is shown, however tall, and whether or not
    // the form scrolls.
    void oneWidthPerMode_data() { addScreenRows({QSize(1366, 768), QSize(1920, 1080), QSize(2560, 1600)}); }
    void oneWidthPerMode()
    {
        const int messages = 40;
        BcWindow *window = openFresh(messages);
        if (window == nullptr)
            return;
        const Ui_BcWindow &ui = *window->form();
        const QMdiSubWindow *sub = window->subWindow();
        for (int presses = 0;; ++presses) {
            const int mode = int(window->frameModel()->widthMode());
            const int width = sub->width();
            const bool down = window->current() == 0;
            for (int step = 1; step < messages; ++step) {
                const int row = window->current();
                pressKey(down ? Qt::Key_Down : Qt::Key_Up);
                zor::test::settle();
                QVERIFY2(
                    window->current() == row + (down ? 1 : -1),
                    qPrintable(QStringLiteral("width mode %1: the key left message %2 current").arg(mode).arg(row)));
                QVERIFY2(sub->width() == width, qPrintable(QStringLiteral("width mode %1: message %2 made the window "
                                                                          "%3 wide, %4 before")
                                                               .arg(mode)
                                                               .arg(window->current())
                                                               .arg(sub->width())
                                                               .arg(width)));
                QVERIFY2(int(window->frameModel()->widthMode()) == mode,
                         qPrintable(QStringLiteral("width mode %1: message %2 changed the mode to %3")
                                        .arg(mode)
                                        .arg(window->current())
                                        .arg(int(window->frameModel()->widthMode()))));
            }
            if (presses == 2 || !ui.frameIncrement->isEnabled())
                break;
            pressWidth(window, ui.frameIncrement);
        }
    }

    // The window's state changed as the operator changes it, between
    // presses of Down: the list keeps the keyboard, Down moves the current
    // row at every press and the row is whole in view after every change.
    void stateChangeKeepsKeys_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<Change>("change");
        const struct
        {
            const char *name;
            Change change;
        } changes[] = {
            {"title clicked twice, menu bar's restore", Change::TitleClickedTwiceMenuBarButton},
            {"title clicked twice, window menu's restore", Change::TitleClickedTwiceWindowMenu},
            {"title's maximise, menu bar's restore", Change::TitleButtonMenuBarButton},
            {"title's maximise, window menu's restore", Change::TitleButtonWindowMenu},
            {"window menu's maximise, menu bar's restore", Change::WindowMenuMenuBarButton},
            {"window menu's maximise and restore", Change::WindowMenuWindowMenu},
            {"minimised and back", Change::Minimised},
            {"title clicked", Change::TitleClicked},
            {"another window between", Change::AnotherWindow},
        };
        for (const auto &[size, screen] : screensToRun({QSize(800, 600), QSize(1366, 768), QSize(1920, 1080)})) {
            for (const auto &c : changes)
                QTest::newRow(size + ", " + c.name) << screen << c.change;
        }
    }
    void stateChangeKeepsKeys()
    {
        QFETCH(Change, change);
        BcWindow *window = openFresh(40);
        if (window == nullptr)
            return;
        QMdiSubWindow *sub = window->subWindow();
        QMainWindow *main = rig.window.get();
        for (int k = 0; k < 3; ++k) {
            downMoves(window, "before the change");
            if (QTest::currentTestFailed())
                return;
        }
        const auto maximise = [&](Change how) {
            switch (how) {
            case Change::TitleClickedTwiceMenuBarButton:
            case Change::TitleClickedTwiceWindowMenu:
                clickTitleText(sub, 2);
                break;
            case Change::TitleButtonMenuBarButton:
            case Change::TitleButtonWindowMenu:
                clickTitle(sub, QStyle::SC_TitleBarMaxButton);
                break;
            default:
                chooseFromWindowMenu(main, sub, "Ma&ximize");
                break;
            }
            QTRY_VERIFY_WITH_TIMEOUT(sub->isMaximized(), kWindowSystemMs);
            zor::test::settle();
        };
        const auto restore = [&](Change how) {
            if (how == Change::TitleClickedTwiceMenuBarButton || how == Change::TitleButtonMenuBarButton
                || how == Change::WindowMenuMenuBarButton)
                clickMenuBarButton(main->menuBar(), QStyle::SC_MdiNormalButton);
            else
                chooseFromWindowMenu(main, sub, "&Restore");
            QTRY_VERIFY_WITH_TIMEOUT(!sub->isMaximized(), kWindowSystemMs);
            zor::test::settle();
        };
        switch (change) {
        case Change::Minimised:
            clickTitle(sub, QStyle::SC_TitleBarMinButton);
            QTRY_VERIFY_WITH_TIMEOUT(sub->isMinimized(), kWindowSystemMs);
            zor::test::settle();
            clickTitle(sub, QStyle::SC_TitleBarNormalButton);
            QTRY_VERIFY_WITH_TIMEOUT(!sub->isMinimized(), kWindowSystemMs);
            zor::test::settle();
            downMoves(window, "minimised and back");
            break;
        case Change::TitleClicked:
            clickTitleText(sub, 1);
            zor::test::settle();
            downMoves(window, "after a click on the title");
            break;
        case Change::AnotherWindow: {
            zor::gui::MdiChild *other = rig.mtWindow();
            other->bringIntoView();
            QTRY_COMPARE_WITH_TIMEOUT(sub->mdiArea()->activeSubWindow(), other->subWindow(), kWindowSystemMs);
            // Below this window's title, where the operator clicks next.
            other->subWindow()->move(other->subWindow()->x(), sub->y() + sub->contentsMargins().top() + 1);
            QWidget *field = other->focusWidget() != nullptr ? other->focusWidget() : other->nextInFocusChain();
            pointAt(field, field->rect().center(), 1);
            zor::test::settle();
            clickTitleText(sub, 1);
            QTRY_COMPARE_WITH_TIMEOUT(sub->mdiArea()->activeSubWindow(), sub, kWindowSystemMs);
            zor::test::settle();
            downMoves(window, "back from another window");
            break;
        }
        default:
            maximise(change);
            if (QTest::currentTestFailed())
                return;
            downMoves(window, "maximised");
            if (QTest::currentTestFailed())
                return;
            restore(change);
            if (QTest::currentTestFailed())
                return;
            if (change == Change::TitleClickedTwiceMenuBarButton)
                QVERIFY(zor::test::saveRender(rig.window.get(), renderName("restored")));
            downMoves(window, "restored");
            if (QTest::currentTestFailed())
                return;
            downMoves(window, "restored, a second press");
            break;
        }
    }

    // The sub-window as wide as the area before its first showing (as an
    // arrangement of the area's windows leaves it): it opens as narrow as
    // its form lets it all the same.
    void opensNarrow_data() { addScreenRows({QSize(800, 600), QSize(1366, 768), QSize(1920, 1080)}); }
    void opensNarrow()
    {
        QFETCH(QSize, screen);
        widthscreens::showMain(rig, screen, walkFrame(40));
        if (QTest::currentTestFailed())
            return;
        auto *window = static_cast<BcWindow *>(currentConfig()->bc.equip()->window());
        QMdiSubWindow *sub = window->subWindow();
        QVERIFY(!sub->isVisible());
        sub->resize(sub->mdiArea()->viewport()->width(), sub->height());
        widthscreens::openByRow(rig, &currentConfig()->bc);
        QTRY_VERIFY_WITH_TIMEOUT(sub->isVisible(), kWindowSystemMs);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), window->form()->frameView, kWindowSystemMs);
        zor::test::settle();
        QVERIFY2(sub->width() == narrowestWidth(window),
                 qPrintable(QStringLiteral("the window opened %1 wide, its form lets it be %2")
                                .arg(sub->width())
                                .arg(narrowestWidth(window))));
    }
};

QTEST_MAIN(TestBcWindowWalk)
#include "test_window_walk.moc"

// The controller window "КШ" as a new operator uses it, from a fresh open by
// a double click on its row: Down walks 40 messages of mixed formats, the
// current row moving at every press however the window's height follows the
// message's form (the list keeps the keyboard through every resize), with
// the status line and the width buttons in the visible part of the window at
// every step; put against the area's right edge, the form after a press of
// "Шире" is seen whole or has its sideways bar; maximised and restored, the
// current row stays in the list's view; and one width mode gives one width:
// "Шире", "Шире", "Уже", "Уже" and a selection leave the window as wide as it
// opened.  The walk changes nothing in the configuration.  Offscreen at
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
#include "panelforms.h"
#include "settle.h"
#include "width_screens.h"

#include <QAbstractButton>
#include <QLayout>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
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

} // namespace

class TestBcWindowWalk : public QObject
{
    Q_OBJECT

private:
    mtwindowtest::MainRig rig;

    // A row for each screen size the program runs at.
    static void addScreenRows(const QList<QSize> &screens)
    {
        QTest::addColumn<QSize>("screen");
        const QString tag = widthscreens::screenTag();
        bool any = false;
        for (const QSize &screen : screens) {
            const QByteArray size = QByteArray::number(screen.width()) + 'x' + QByteArray::number(screen.height());
            if (tag.isEmpty() || tag == QLatin1String(size)) {
                QTest::newRow(size.constData()) << screen;
                any = true;
            }
        }
        // Another X server's size: what these tests check holds at any size,
        // so the row is that screen's.
        if (!any) {
            const QStringList sides = tag.split(QLatin1Char('x'));
            const QSize screen = sides.size() == 2 ? QSize(sides[0].toInt(), sides[1].toInt()) : QSize();
            QTest::newRow(qPrintable(tag)) << screen;
        }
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
        click(window, 1);
        const int opened = sub->width();
        int presses = 0;
        for (; presses < 2 && ui.frameIncrement->isEnabled(); ++presses)
            pressWidth(window, ui.frameIncrement);
        QVERIFY(presses > 0);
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
};

QTEST_MAIN(TestBcWindowWalk)
#include "test_window_walk.moc"

// The controller window "КШ" while the operator walks its messages: 20
// messages of mixed formats, chosen by the Down key and by a click in turn.
// The editor shows and hides its rows by the message's format, and the
// window's height follows: it is the form's (the area's where that is
// shorter, the form scrolling), its width never shrinks, two walks over the
// same messages give the same sizes, and a maximised window stays as large as
// the area.  A press of "Шире" or "Уже" leaves the keyboard on the list with
// the chosen message current, and a maximised window narrows its list back
// with "Уже" from any wider width.  A freshly opened window has its first
// message current in the list, where the Down key goes on from it; a walk by
// keyboard in a window shorter than its form keeps the message in view and
// the width buttons and the status line with it.
#include "bcwindow.h"
#include "bcwindowform.h"
#include "devicesession.h"
#include "frame_list_rig.h"
#include "framemodel.h"
#include "mainwindow.h"
#include "mt_window_rig.h"
#include "panelforms.h"
#include "settle.h"
#include "width_screens.h"

#include <QAbstractButton>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using msglayout::WidthMode;
using widthscreens::kWindowSystemMs;
using widthscreens::Place;

class TestBcWindowSelectionSize : public QObject
{
    Q_OBJECT

private:
    mtwindowtest::MainRig rig;

    // The size the window must keep: its own, or the area's when maximised.
    static QSize kept(const QMdiSubWindow *sub, const QSize &opened)
    {
        return sub->isMaximized() ? sub->mdiArea()->viewport()->size() : opened;
    }

    // The window's height is its form's: the form seen whole with nothing
    // to spare, or, where the area is shorter, the area's height with the
    // form scrolling inside.  A maximised window is as large as the area.
    static void checkHeightIsForms(BcWindow *window)
    {
        const QMdiSubWindow *sub = window->subWindow();
        const QSize area = sub->mdiArea()->viewport()->size();
        if (sub->isMaximized()) {
            QCOMPARE(sub->size(), area);
            return;
        }
        const QScrollArea *scroll = window->scrollArea();
        const QWidget *content = scroll != nullptr ? scroll->widget() : window;
        const QWidget *view = scroll != nullptr ? scroll->viewport() : window;
        const int form = qMax(content->minimumSizeHint().height(), content->minimumHeight());
        if (form > view->height()) {
            QCOMPARE(sub->height(), area.height());
            QVERIFY(scroll != nullptr);
        } else {
            QCOMPARE(view->height(), form);
        }
    }

    // "КШ" over 40 messages, opened and put where the row says, its list
    // laid out whole.  A failure is the calling test's.
    BcWindow *openLaidOut(const QSize &screen, Place where)
    {
        widthscreens::showMain(rig, screen, 40);
        auto *window = static_cast<BcWindow *>(currentConfig()->bc.equip()->window());
        widthscreens::place(window, where);
        zor::test::settle();
        QListView *list = window->form()->frameView;
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(list->visualRect(window->frameModel()->index(39)).isValid(), kWindowSystemMs);
            QTRY_COMPARE_WITH_TIMEOUT(list->layoutMode(), QListView::SinglePass, kWindowSystemMs);
        }();
        return window;
    }
    // A key as the operator presses it: to the widget that has the keyboard.
    void pressKey(Qt::Key key)
    {
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr ? target : rig.window.get(), key);
    }
    // Whether w is seen whole from top to bottom: in the area's view and in
    // what the window shows of its form.
    static bool seenDown(const BcWindow *window, const QWidget *w, const QRect &part)
    {
        const auto inside = [w, &part](const QWidget *view) {
            const QRect place(w->mapTo(view, part.topLeft()), part.size());
            return place.top() >= 0 && place.bottom() < view->height();
        };
        const QScrollArea *scroll = window->scrollArea();
        return inside(window->subWindow()->mdiArea()->viewport()) && (scroll == nullptr || inside(scroll->viewport()));
    }

private slots:
    void cleanup() { rig.close(); }

    void walk_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<Place>("where");
        QTest::newRow("1366x768, as opened") << QSize(1366, 768) << Place::AsOpened;
        QTest::newRow("1366x768, maximised") << QSize(1366, 768) << Place::Maximised;
        QTest::newRow("1920x1080, as opened") << QSize(1920, 1080) << Place::AsOpened;
        QTest::newRow("1920x1080, maximised") << QSize(1920, 1080) << Place::Maximised;
    }
    void walk()
    {
        QFETCH(QSize, screen);
        QFETCH(Place, where);
        if (!widthscreens::screenTag().isEmpty())
            QSKIP("runs offscreen, where the test sizes the main window");
        BcWindow *window = openLaidOut(screen, where);
        if (QTest::currentTestFailed())
            return;
        const Ui_BcWindow &ui = *window->form();
        QListView *list = ui.frameView;
        QMdiSubWindow *sub = window->subWindow();
        // The width a selection never takes away; a press gives another.
        int width = sub->width();
        // The sizes of each walk by keyboard, by row.
        QList<QSize> sizes;
        QSet<int> heights;

        const auto chosen = [&](int row) {
            QTRY_COMPARE_WITH_TIMEOUT(window->current(), row, kWindowSystemMs);
            zor::test::settle();
            QCOMPARE(window->current(), row);
            checkHeightIsForms(window);
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(sub->width() >= width, "a selection made the window narrower");
            width = sub->width();
            sizes << sub->size();
            heights << sub->height();
        };
        const auto click = [&](int row) {
            const QModelIndex index = window->frameModel()->index(row);
            list->scrollTo(index);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(index).center());
        };
        const auto pressKeepsList = [&](QAbstractButton *button) {
            const int row = window->current();
            const int mode = int(window->frameModel()->widthMode());
            QTest::mouseClick(button, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(int(window->frameModel()->widthMode()) != mode, kWindowSystemMs);
            zor::test::settle();
            QCOMPARE(rig.window->focusWidget(), list);
            QCOMPARE(window->current(), row);
            QCOMPARE(list->currentIndex().row(), row);
        };

        // Two walks by keyboard over the same messages give the same sizes.
        QList<QSize> walks[2];
        for (QList<QSize> &walked : walks) {
            sizes.clear();
            click(0);
            chosen(0);
            QCOMPARE(rig.window->focusWidget(), list);
            for (int row = 1; row < 20; ++row) {
                QTest::keyClick(list, Qt::Key_Down);
                chosen(row);
                if (QTest::currentTestFailed())
                    return;
            }
            walked = sizes;
        }
        QCOMPARE(walks[1], walks[0]);
        // Where the area has the room, the formats' rows of different
        // heights give the window different heights.
        if (!sub->isMaximized() && walks[0].front().height() < sub->mdiArea()->viewport()->height())
            QVERIFY2(heights.size() > 1, "every format gave the window one height");
        QSize opened = sub->size();
        click(0);
        chosen(0);
        for (int row = 1; row < 20; ++row) {
            if (row % 2 == 1)
                QTest::keyClick(list, Qt::Key_Down);
            else
                click(row);
            chosen(row);
            if (QTest::currentTestFailed())
                return;
            // A press now and then, wider where it can, else narrower.
            if (row % 5 == 0) {
                QAbstractButton *button = ui.frameIncrement->isEnabled() ? ui.frameIncrement : ui.frameDecrement;
                QVERIFY(button->isEnabled());
                pressKeepsList(button);
                if (QTest::currentTestFailed())
                    return;
                if (sub->isMaximized())
                    QCOMPARE(sub->size(), kept(sub, opened));
                // A press gives the window the width of the list's next mode.
                width = sub->width();
            }
        }
        // The keyboard goes on where it was.
        QTest::keyClick(list, Qt::Key_Down);
        chosen(20);
        // A maximised window narrows back from any wider width.
        if (sub->isMaximized()) {
            if (ui.frameIncrement->isEnabled())
                pressKeepsList(ui.frameIncrement);
            QVERIFY(int(window->frameModel()->widthMode()) > 0);
            while (int(window->frameModel()->widthMode()) > 0) {
                QVERIFY2(ui.frameDecrement->isEnabled(), "\"Уже\" is disabled in a maximised window");
                pressKeepsList(ui.frameDecrement);
                if (QTest::currentTestFailed())
                    return;
                QCOMPARE(sub->size(), kept(sub, opened));
            }
        }
        QVERIFY(!currentConfig()->bc.is_modified());
    }
    // "КШ" opened by a double click on its row: the list has the keyboard,
    // its first message is current and marked, and Down goes on to the
    // second, before and after a press of a width button.
    void freshWindowGoesDown_data()
    {
        QTest::addColumn<bool>("press");
        QTest::newRow("as opened") << false;
        QTest::newRow("after a width press") << true;
    }
    void freshWindowGoesDown()
    {
        QFETCH(bool, press);
        widthscreens::showMain(rig, QSize(1366, 768), 40);
        auto *window = static_cast<BcWindow *>(currentConfig()->bc.equip()->window());
        widthscreens::openByRow(rig, &currentConfig()->bc);
        QTRY_VERIFY_WITH_TIMEOUT(window->subWindow()->isVisible(), kWindowSystemMs);
        zor::test::settle();
        const Ui_BcWindow &ui = *window->form();
        QListView *list = ui.frameView;
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), list, kWindowSystemMs);
        QCOMPARE(window->current(), 0);
        QCOMPARE(list->currentIndex().row(), 0);
        QCOMPARE(list->selectionModel()->selectedRows(), QModelIndexList{window->frameModel()->index(0)});
        if (press) {
            QAbstractButton *button = ui.frameIncrement->isEnabled() ? ui.frameIncrement : ui.frameDecrement;
            const int mode = int(window->frameModel()->widthMode());
            QTest::mouseClick(button, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(int(window->frameModel()->widthMode()) != mode, kWindowSystemMs);
            zor::test::settle();
        }
        pressKey(Qt::Key_Down);
        QTRY_COMPARE_WITH_TIMEOUT(window->current(), 1, kWindowSystemMs);
        QCOMPARE(list->currentIndex().row(), 1);
        QCOMPARE(list->selectionModel()->selectedRows(), QModelIndexList{window->frameModel()->index(1)});
        QVERIFY(!currentConfig()->bc.is_modified());
    }

    // A walk by keyboard through 20 messages in a window shorter than its
    // form: after every step the message is seen whole, and so are the width
    // buttons beside the list and the status line above it.
    void keyboardWalkKeepsButtons_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<Place>("where");
        widthscreens::forEachPlacement([](const QByteArray &size, const QSize &screen, const char *place, Place where) {
            if (screen.height() <= 768)
                QTest::newRow(size + ", " + place) << screen << where;
        });
    }
    void keyboardWalkKeepsButtons()
    {
        QFETCH(QSize, screen);
        QFETCH(Place, where);
        BcWindow *window = openLaidOut(screen, where);
        if (QTest::currentTestFailed())
            return;
        const Ui_BcWindow &ui = *window->form();
        QListView *list = ui.frameView;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualRect(window->frameModel()->index(0)).center());
        QTRY_COMPARE_WITH_TIMEOUT(window->current(), 0, kWindowSystemMs);
        zor::test::settle();
        // The case: a form that scrolls inside its window, as every row has
        // it offscreen (an X server's area may have the room).
        if (widthscreens::screenTag().isEmpty()) {
            QVERIFY(window->scrollArea() != nullptr);
            QVERIFY(window->scrollArea()->verticalScrollBar()->isVisible());
        }
        const QWidget *kept[] = {ui.frameIncrement, ui.frameDecrement, ui.topPanel};
        for (const QWidget *w : kept)
            QVERIFY2(seenDown(window, w, w->rect()), qPrintable(w->objectName() + QStringLiteral(" not seen")));
        for (int row = 1; row <= 20; ++row) {
            pressKey(Qt::Key_Down);
            QTRY_COMPARE_WITH_TIMEOUT(window->current(), row, kWindowSystemMs);
            zor::test::settle();
            const QRect shown = list->visualRect(window->frameModel()->index(row));
            QVERIFY2(list->viewport()->rect().contains(shown) && seenDown(window, list->viewport(), shown),
                     qPrintable(QStringLiteral("message %1 out of sight").arg(row)));
            for (const QWidget *w : kept)
                QVERIFY2(seenDown(window, w, w->rect()),
                         qPrintable(QStringLiteral("%1 out of sight after step %2").arg(w->objectName()).arg(row)));
        }
    }
};

QTEST_MAIN(TestBcWindowSelectionSize)
#include "test_window_selection_size.moc"

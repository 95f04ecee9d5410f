// The controller window "КШ" keeps its size while the operator walks its
// messages: 20 messages of mixed formats, chosen by the Down key and by a
// click in turn, leave the window as it was (a maximised one as large as the
// area), though the editor shows and hides its rows by the message's format;
// a window grows only where a format's rows need more than it has, never
// shrinks.  A press of "Шире" or "Уже" leaves the keyboard on the list with
// the chosen message current, and a maximised window narrows its list back
// with "Уже" from any wider width.
#include "bcwindow.h"
#include "bcwindowform.h"
#include "devicesession.h"
#include "frame_list_rig.h"
#include "framemodel.h"
#include "mainwindow.h"
#include "mt_window_rig.h"
#include "settle.h"
#include "width_screens.h"

#include <QAbstractButton>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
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
        widthscreens::showMain(rig, screen, 40);
        auto *window = static_cast<BcWindow *>(currentConfig()->bc.equip()->window());
        widthscreens::place(window, where);
        zor::test::settle();
        const Ui_BcWindow &ui = *window->form();
        QListView *list = ui.frameView;
        QMdiSubWindow *sub = window->subWindow();
        QTRY_VERIFY_WITH_TIMEOUT(list->visualRect(window->frameModel()->index(39)).isValid(), kWindowSystemMs);
        QTRY_COMPARE_WITH_TIMEOUT(list->layoutMode(), QListView::SinglePass, kWindowSystemMs);
        QSize opened = sub->size();
        QCOMPARE(opened, kept(sub, opened));
        // The first walk may find a format whose editor rows need more
        // height than the one the window opened with: the window grows to
        // it, never shrinks, and keeps its width.  The second walk finds
        // every size needed already there.
        bool firstWalk = true;

        const auto chosen = [&](int row) {
            QTRY_COMPARE_WITH_TIMEOUT(window->current(), row, kWindowSystemMs);
            zor::test::settle();
            QCOMPARE(window->current(), row);
            if (firstWalk && !sub->isMaximized()) {
                QCOMPARE(sub->width(), opened.width());
                QVERIFY2(sub->height() >= opened.height(), "a selection made the window shorter");
                opened = sub->size();
            }
            QCOMPARE(sub->size(), kept(sub, opened));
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

        click(0);
        chosen(0);
        QCOMPARE(rig.window->focusWidget(), list);
        for (int row = 1; row < 20; ++row) {
            QTest::keyClick(list, Qt::Key_Down);
            chosen(row);
            if (QTest::currentTestFailed())
                return;
        }
        firstWalk = false;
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
                opened = sub->size();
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
};

QTEST_MAIN(TestBcWindowSelectionSize)
#include "test_window_selection_size.moc"

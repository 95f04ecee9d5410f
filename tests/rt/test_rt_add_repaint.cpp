// A response added while the controller's window is open too, on an X
// server with the main window maximised (tests/support/on_screens.sh runs
// it at 1024 x 600, bare and under a window manager), as an operator works:
// the controller's window opened, maximised and scrolled, the terminal's
// window opened and maximised, a response chosen and its tabs looked
// through, a response added from the transmit section's add item with the
// subaddress picked from the number pad.  Afterwards the terminal's window
// is the one on top, it takes the click, and its area is drawn again when
// asked to.  Renders go to renders/rt_add_repaint_*.
#include "config.h"
#include "devicesession.h"
#include "dlgnewnavitem.h"
#include "look_check.h"
#include "mainwindow.h"
#include "mainwindow_rig.h"
#include "mainwindowform.h"
#include "modal_answerer.h"
#include "number_pad.h"
#include "on_screen.h"
#include "mt_window_rig.h"
#include "Num5BitEdit.h"
#include "rt_config.h"
#include "rtterminaleditor.h"
#include "rtwindow.h"
#include "rtwindowform.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

using namespace mtwindowtest;

namespace {

constexpr int kSettle = 60000; // ms a window manager may take

// Presses the editor's pad button and, once the pad is up, hands it to
// act, which must close it; the pad's own event loop runs meanwhile.
// False when no pad came up or it stayed open.
bool withPad(Num5BitEdit *editor, const std::function<void(QWidget *)> &act)
{
    auto *button = editor->findChild<QToolButton *>(QString(), Qt::FindDirectChildrenOnly);
    if (button == nullptr)
        return false;
    const bool met = zor::test::withNumberPad(button, kSettle, [&](QWidget *pad) {
        // The window manager shows it a moment later than the program asks.
        static_cast<void>(QTest::qWaitForWindowExposed(pad, kSettle));
        act(pad);
    });
    return met && zor::test::shownNumberPad() == nullptr;
}

// The widget of the main window drawn at the point (global): what a click
// there reaches.
QWidget *clickedAt(const QPoint &global)
{
    return QApplication::widgetAt(global);
}

} // namespace

class TestRtAddRepaint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("VELNORA"));
        if (qEnvironmentVariable("ZOR_TEST_SCREEN").isEmpty())
            QSKIP("run by tests/support/on_screens.sh, which sets the screen");
        QApplication::setCursorFlashTime(0);
    }

    void init()
    {
        QVERIFY(rig.open());
        terminal = mainwindow_test::addTerminal(1);
        // "ПА 1" of the receive section, which the operator chooses first.
        QVERIFY(RtTerminalEditor(*terminal).add({RtSection::Receive, 0, 1, 0}, 0) != nullptr);
        rig.build();
        answerer = std::make_unique<zor::test::ModalAnswerer>();
        zor::test::showMaximisedOnScreen(rig.window.get(), kSettle);
    }

    void cleanup()
    {
        QCOMPARE(answerer->unexpected(), 0);
        answerer.reset();
        rig.close();
    }

    void addedResponseLeavesTheTerminalDrawnAndClickable()
    {
        zor::gui::MainWindow &w = *rig.window;
        QMdiArea *area = w.form()->mdiArea;

        // "КШ": opened, maximised, its form scrolled.
        QMdiSubWindow *bc = open(&currentConfig()->bc, currentConfig()->bc.equip()->window());
        QVERIFY(bc != nullptr);
        // A frame of messages to scroll through.
        auto *addMessage = bc->widget()->findChild<QToolButton *>(QStringLiteral("new_msg"));
        QVERIFY(addMessage != nullptr);
        for (int i = 0; i < 16; ++i)
            addMessage->click();
        bc->showMaximized();
        QTRY_VERIFY_WITH_TIMEOUT(bc->isMaximized(), kSettle);
        scrollThrough(bc->widget());
        if (auto *list = bc->widget()->findChild<QAbstractItemView *>(QStringLiteral("frameView"))) {
            list->scrollToBottom();
            QCoreApplication::processEvents();
            list->scrollToTop();
        }

        // "ОУ 1": opened, maximised.
        QMdiSubWindow *rt = open(terminal, terminal->equip()->window());
        QVERIFY(rt != nullptr);
        auto *window = qobject_cast<RtWindow *>(rt->widget());
        QVERIFY(window != nullptr);
        rt->showMaximized();
        QTRY_VERIFY_WITH_TIMEOUT(rt->isMaximized() && area->activeSubWindow() == rt, kSettle);

        // "ПА 1" under "Прием", its tabs and its form scrolled.
        Ui_RtWindow *ui = window->form();
        QTreeWidget *tree = ui->treeWidget;
        QTreeWidgetItem *sa1 = window->sectionItem(RtSection::Receive)->child(0);
        QVERIFY(sa1 != nullptr);
        clickItem(tree, sa1, false);
        QTRY_COMPARE_WITH_TIMEOUT(tree->currentItem(), sa1, kSettle);
        QTabWidget *tabs = ui->tabWidget;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QStringLiteral("ОС / СД"))
                tabs->setCurrentIndex(i);
        scrollThrough(window);
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QStringLiteral("Правила реагирования"))
                tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();

        // "Добавить..." under "Передача" double-clicked; in the dialog the
        // pad opened and closed by Escape, opened and closed by a click
        // outside it, opened again and a subaddress picked; OK.
        QTreeWidgetItem *transmit = window->sectionItem(RtSection::Transmit);
        QTreeWidgetItem *add = transmit->child(transmit->childCount() - 1);
        bool picked = false;
        answerer->answerNextWith([&](QWidget *dialog) {
            auto *d = qobject_cast<DlgNewNavItem *>(dialog);
            QVERIFY(d != nullptr);
            static_cast<void>(QTest::qWaitForWindowExposed(d, kSettle));
            auto *sa = d->findChild<Num5BitEdit *>(QStringLiteral("sa_ne"));
            QVERIFY(sa != nullptr && sa->isEnabled());
            QVERIFY(withPad(sa, [](QWidget *pad) {
                QTest::keyClick(pad, Qt::Key_Escape);
                QTRY_VERIFY_WITH_TIMEOUT(!pad->isVisible(), kSettle);
            }));
            QVERIFY(withPad(sa, [](QWidget *pad) {
                // Just outside the pad, where the dialog is.
                QTest::mouseClick(pad, Qt::LeftButton, {}, QPoint(-4, -4));
                QTRY_VERIFY_WITH_TIMEOUT(!pad->isVisible(), kSettle);
            }));
            QVERIFY(withPad(sa, [&](QWidget *pad) {
                QAbstractButton *five = nullptr;
                for (QAbstractButton *b : pad->findChildren<QAbstractButton *>())
                    if (b->text() == QLatin1String("5"))
                        five = b;
                QVERIFY(five != nullptr);
                QTest::mouseClick(five, Qt::LeftButton);
                QTRY_VERIFY_WITH_TIMEOUT(!pad->isVisible(), kSettle);
                picked = true;
            }));
            QCOMPARE(sa->value(), 5);
            d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        clickItem(tree, add, true);
        QTRY_COMPARE_WITH_TIMEOUT(answerer->pending(), 0, kSettle);
        QVERIFY(picked);
        QCOMPARE(transmit->childCount(), 2);
        QVERIFY(terminal->is_modified());

        // The terminal's window is on top where its tree is drawn: a click
        // there reaches it, and its area is drawn again when it changes.
        QTRY_VERIFY_WITH_TIMEOUT(area->activeSubWindow() == rt, kSettle);
        const QPoint onTree = tree->viewport()->mapToGlobal(tree->viewport()->rect().center());
        QTRY_VERIFY2_WITH_TIMEOUT(clickedAt(onTree) != nullptr && rt->isAncestorOf(clickedAt(onTree)),
                                  qPrintable(describe(clickedAt(onTree))), kSettle);
        int paints = 0;
        PaintCounter counter(tree->viewport(), &paints);
        tree->viewport()->update();
        QTRY_VERIFY_WITH_TIMEOUT(paints > 0, kSettle);
        // What the X server shows there is the tree as it stands now, the
        // added response included, not an older picture.
        QTRY_VERIFY2_WITH_TIMEOUT(screenShows(tree->viewport()), "the screen shows an older picture of the tree",
                                  kSettle);
        for (QWidget *p = tree->viewport(); p != nullptr; p = p->parentWidget()) {
            QVERIFY2(p->updatesEnabled(), qPrintable(describe(p) + QStringLiteral(" paints nothing")));
            // A native window inside the main window keeps its own picture
            // on the screen, over what the window on top draws.
            QVERIFY2(p->isWindow() || p->internalWinId() == 0,
                     qPrintable(describe(p) + QStringLiteral(" is a native window")));
        }
        zor::test::saveRender(&w,
                              QStringLiteral("rt_add_repaint_%1_%2")
                                  .arg(qEnvironmentVariable("ZOR_TEST_SCREEN"), qEnvironmentVariable("ZOR_TEST_WM")));
        // The click on the tree chooses there, in the terminal's window.
        QTreeWidgetItem *added = transmit->child(0);
        clickItem(tree, sa1, false);
        QTRY_COMPARE_WITH_TIMEOUT(tree->currentItem(), sa1, kSettle);
        // The area names its active window while the main window is active,
        // which the window system decides.
        QTRY_COMPARE_WITH_TIMEOUT(area->activeSubWindow(), rt, kSettle);
        QVERIFY(added != nullptr);
    }

private:
    class PaintCounter : public QObject
    {
    public:
        PaintCounter(QWidget *watched, int *count) : watched_(watched), count_(count)
        {
            watched_->installEventFilter(this);
        }
        ~PaintCounter() override
        {
            if (watched_)
                watched_->removeEventFilter(this);
        }
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (o == watched_ && e->type() == QEvent::Paint)
                ++*count_;
            return false;
        }

    private:
        QPointer<QWidget> watched_;
        int *count_;
    };

    // Whether the screen's pixels where the widget lies are the widget as
    // it draws itself.
    static bool screenShows(QWidget *w)
    {
        const QImage drawn = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint at = w->mapToGlobal(QPoint(0, 0));
        const QImage shown = w->screen()
                                 ->grabWindow(0, at.x(), at.y(), w->width(), w->height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        return !drawn.isNull() && drawn == shown;
    }

    static QString describe(const QWidget *w)
    {
        if (w == nullptr)
            return QStringLiteral("nothing");
        QString text = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
        if (const QWidget *top = w->window())
            text += QStringLiteral(" in ") + top->windowTitle();
        for (const QWidget *p = w; p != nullptr; p = p->parentWidget())
            if (auto *sub = qobject_cast<const QMdiSubWindow *>(p))
                return text + QStringLiteral(" of \"%1\"").arg(sub->windowTitle());
        return text;
    }

    // The window of the configuration's tree row, double-clicked.
    QMdiSubWindow *open(zor::core::IConfig *config, QWidget *window)
    {
        zor::gui::MainWindow &w = *rig.window;
        mainwindow_test::selectRow(w, config);
        emit w.deviceView()->doubleClicked(w.deviceView()->currentIndex());
        QMdiSubWindow *sub = nullptr;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                sub = w.form()->mdiArea->activeSubWindow();
                return sub != nullptr && sub->isVisible() && sub->widget() == window;
            },
            kSettle));
        return sub != nullptr && sub->widget() == window ? sub : nullptr;
    }

    // Clicks (or double-clicks) an item of the tree as the operator does.
    static void clickItem(QTreeWidget *tree, QTreeWidgetItem *item, bool twice)
    {
        tree->scrollToItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        if (twice)
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    }

    // The form scrolled down, right and back, as far as it goes.
    static void scrollThrough(QWidget *window)
    {
        for (QScrollArea *scroll : window->findChildren<QScrollArea *>()) {
            QScrollBar *down = scroll->verticalScrollBar();
            QScrollBar *right = scroll->horizontalScrollBar();
            down->setValue(down->maximum());
            QCoreApplication::processEvents();
            right->setValue(right->maximum());
            QCoreApplication::processEvents();
            down->setValue(0);
            right->setValue(0);
            QCoreApplication::processEvents();
        }
    }

    MainRig rig;
    zor::device::RtConfig *terminal = nullptr;
    std::unique_ptr<zor::test::ModalAnswerer> answerer;
};

QTEST_MAIN(TestRtAddRepaint)
#include "test_rt_add_repaint.moc"

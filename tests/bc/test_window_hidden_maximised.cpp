// Windows of the main window's area that hide instead of closing, hidden
// while maximised: the settings windows "Параметры конфигурации ЗОР" and
// "Параметры передатчиков" by "Закрыть", the controller "КШ" and the monitor
// "МШ" by "Закрыть окно", each also by the close box the menu bar shows for
// a maximised window.  Afterwards the main window is as with no window
// maximised: its own title, and none of the window's buttons in the menu bar.
// Opened again, the window and the main window agree.  Each window is opened,
// and hidden by clicks on the real buttons, offscreen and on an X
// server, bare and under a window manager.
#include "comcfg.h"
#include "devicesession.h"
#include "mainwindow.h"
#include "mainwindowform.h"
#include "mt_window_rig.h"
#include "mtwindow.h"
#include "settle.h"
#include "txcfg.h"
#include "width_screens.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComplex>
#include <QToolBar>
#include <QtTest>

using widthscreens::kWindowSystemMs;

namespace {

enum class Which { Settings, Transmitters, Controller, Monitor };
enum class Way { OwnButton, CloseBox };

const QString kMainTitle = QStringLiteral("ЗОР-ТК");

// The menu bar's corner widgets that are shown: a maximised window's
// buttons and its system menu.
int shownCorners(const QMenuBar *bar)
{
    int shown = 0;
    for (const Qt::Corner corner : {Qt::TopLeftCorner, Qt::TopRightCorner}) {
        if (const QWidget *w = bar->cornerWidget(corner))
            shown += w->isVisible() ? 1 : 0;
    }
    return shown;
}

// Clicks the close box a maximised window shows at the menu bar's right.
void clickMenuBarClose(QMenuBar *bar)
{
    QWidget *buttons = bar->cornerWidget(Qt::TopRightCorner);
    QVERIFY(buttons != nullptr && buttons->isVisible());
    QStyleOptionComplex option;
    option.initFrom(buttons);
    option.subControls = QStyle::SC_MdiMinButton | QStyle::SC_MdiNormalButton | QStyle::SC_MdiCloseButton;
    const QPoint at =
        buttons->style()->subControlRect(QStyle::CC_MdiControls, &option, QStyle::SC_MdiCloseButton, buttons).center();
    QTest::mouseMove(buttons, QPoint(0, 0));
    QTest::mouseMove(buttons, at);
    QTest::mouseClick(buttons, Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

Q_DECLARE_METATYPE(Which)
Q_DECLARE_METATYPE(Way)

class TestBcWindowHiddenMaximised : public QObject
{
    Q_OBJECT

private:
    mtwindowtest::MainRig rig;

    // Opens the window as the operator does: the settings by their tool
    // bar buttons, a role's window by a double click on its row.
    void open(Which which)
    {
        if (which == Which::Settings || which == Which::Transmitters) {
            QAction *action = which == Which::Settings ? rig.form().acComSettings : rig.form().acTxCfg;
            QTest::mouseClick(rig.form().mainToolBar->widgetForAction(action), Qt::LeftButton);
            return;
        }
        if (which == Which::Controller)
            widthscreens::openByRow(rig, &currentConfig()->bc);
        else
            widthscreens::openByRow(rig, &currentConfig()->mt);
    }
    zor::gui::MdiChild *window(Which which) const
    {
        switch (which) {
        case Which::Settings:
            return currentConfig()->common.com_cfg_dlg();
        case Which::Transmitters:
            return currentConfig()->common.tx_cfg();
        case Which::Controller:
            return currentConfig()->bc.equip()->window();
        case Which::Monitor:
            break;
        }
        return rig.mtWindow();
    }
    // The window's own button that hides it.
    static QAbstractButton *ownButton(Which which, zor::gui::MdiChild *window)
    {
        if (which == Which::Settings)
            return window->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Close);
        const QString name = which == Which::Transmitters ? QStringLiteral("btnClose") : QStringLiteral("btnHide");
        return window->findChild<QPushButton *>(name);
    }
    // The main window's title and menu bar as with no window maximised,
    // or with sub maximised.
    void checkMainWindow(const QMdiSubWindow *sub, bool maximised)
    {
        const QString title = maximised ? QStringLiteral("%1 - [%2]").arg(kMainTitle, sub->windowTitle()) : kMainTitle;
        QTRY_COMPARE_WITH_TIMEOUT(rig.window->windowTitle(), title, kWindowSystemMs);
        QTRY_COMPARE_WITH_TIMEOUT(shownCorners(rig.window->menuBar()), maximised ? 2 : 0, kWindowSystemMs);
    }

private slots:
    void initTestCase() { widthscreens::checkScreen(); }
    void cleanup() { rig.close(); }

    void hiddenWhileMaximised_data()
    {
        QTest::addColumn<Which>("which");
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("title");
        const struct
        {
            Which which;
            const char *title;
            const char *button;
        } windows[] = {{Which::Settings, "Параметры конфигурации ЗОР", "Закрыть"},
                       {Which::Transmitters, "Параметры передатчиков", "Закрыть"},
                       {Which::Controller, "КШ", "Закрыть окно"},
                       {Which::Monitor, "МШ", "Закрыть окно"}};
        for (const auto &w : windows) {
            const QByteArray name = QByteArray(w.title);
            QTest::newRow(name + ", \"" + w.button + "\"") << w.which << Way::OwnButton << QString::fromUtf8(w.title);
            QTest::newRow(name + ", the close box") << w.which << Way::CloseBox << QString::fromUtf8(w.title);
        }
    }
    void hiddenWhileMaximised()
    {
        QFETCH(Which, which);
        QFETCH(Way, way);
        QFETCH(QString, title);
        widthscreens::showMain(rig, widthscreens::screenTag().isEmpty() ? QSize(1366, 768) : QSize(), 40);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(rig.window->windowTitle(), kMainTitle);
        zor::gui::MdiChild *child = window(which);
        QVERIFY(child != nullptr);
        QMdiSubWindow *sub = child->subWindow();
        open(which);
        QTRY_VERIFY_WITH_TIMEOUT(sub->isVisible(), kWindowSystemMs);
        QCOMPARE(sub->windowTitle(), title);
        zor::test::settle();
        sub->showMaximized();
        QTRY_VERIFY_WITH_TIMEOUT(sub->isMaximized(), kWindowSystemMs);
        checkMainWindow(sub, true);

        if (way == Way::OwnButton)
            QTest::mouseClick(ownButton(which, child), Qt::LeftButton);
        else
            clickMenuBarClose(rig.window->menuBar());
        QTRY_VERIFY_WITH_TIMEOUT(!sub->isVisible(), kWindowSystemMs);
        zor::test::settle();
        checkMainWindow(sub, false);
        for (const QMdiSubWindow *other : sub->mdiArea()->subWindowList())
            QVERIFY(!(other->isVisible() && other->isMaximized()));

        // Opened again: the main window follows the window as it shows.
        open(which);
        QTRY_VERIFY_WITH_TIMEOUT(sub->isVisible(), kWindowSystemMs);
        zor::test::settle();
        checkMainWindow(sub, sub->isMaximized());
    }
};

QTEST_MAIN(TestBcWindowHiddenMaximised)
#include "test_window_hidden_maximised.moc"

// The controller window's frame list keeps every row as high as its text.
// A seeded script of the operator's own edits in the window (its spin boxes,
// check boxes and buttons, and the common settings' "Применить"), after each
// of which every row of the shown list is compared with its text typeset
// afresh: the frame settings change the rows' texts without naming a row.
// And the first opening of a frame too large to lay out at once.
#include "bccontrol.h"
#include "bcwindow.h"
#include "bcwindowform.h"
#include "devicesession.h"
#include "frame_list_rig.h"
#include "framemodel.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

using namespace bctest;

namespace {

using BcEquip = zor::core::ISDEquipImpl<zor::device::BcConfig, BcControl, BcWindow>;

zor::device::BcConfig &bc()
{
    return currentConfig()->bc;
}

zor::device::CommonConfig &common()
{
    return currentConfig()->common;
}

// Replaces a spin box's text as the operator types it.
void typeInto(QAbstractSpinBox *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// Types one of the values into the frame's own setting, taken off the common
// one first; the value typed.
QString typeOwn(QCheckBox *common, QAbstractSpinBox *box, std::initializer_list<const char *> values,
                QRandomGenerator &random)
{
    if (!box->isEnabled())
        QTest::mouseClick(common, Qt::LeftButton);
    const QString value = QLatin1String(values.begin()[random.bounded(int(values.size()))]);
    typeInto(box, value);
    return value;
}

} // namespace

class TestWindowRowSizes : public QObject
{
    Q_OBJECT

private:
    void open(const std::vector<Msg> &frame)
    {
        resetConfig();
        setFrame(frame);
        window = openControllerWindow();
        window->resize(900, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    const Ui_BcWindow &ui() const { return *window->form(); }
    QListView *list() const { return ui().frameView; }

    // Waits until the list has laid out its last row.
    bool laidOut() const
    {
        const int rows = list()->model()->rowCount();
        return rows == 0 || list()->visualRect(list()->model()->index(rows - 1, 0)).isValid();
    }

    void clickRow(int row)
    {
        const QModelIndex index = list()->model()->index(row, 0);
        list()->scrollTo(index);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, list()->visualRect(index).center());
    }

    // Clicks the button when the window lets it be clicked.
    static void press(QAbstractButton *button)
    {
        if (button->isEnabled())
            QTest::mouseClick(button, Qt::LeftButton);
    }

    BcWindow *window = nullptr;

private slots:
    void cleanup()
    {
        if (window != nullptr)
            bc().equip()->destroy();
        window = nullptr;
        BcEquip::factories() = zor::core::RoleFactories();
        resetConfig();
    }

    // The case that showed the fault: a longer minimum pause gives each of
    // three close messages the note that it lacks it, and no row was told.
    void aLongerMinimumPauseAddsTheNote()
    {
        open({twoWords(376), twoWords(376), twoWords(376)});
        QTRY_VERIFY(laidOut());
        QVERIFY(!list()->model()->index(2, 0).data().toString().contains(QStringLiteral("НЕТ МИНИМАЛЬНОЙ")));
        const int before = list()->visualRect(list()->model()->index(2, 0)).height();
        QTest::mouseClick(ui().minPause_cb, Qt::LeftButton);
        QVERIFY(ui().minPause->isEnabled());
        typeInto(ui().minPause, QStringLiteral("100"));
        QCOMPARE(bc().min_pause, 400u);
        QVERIFY(list()->model()->index(2, 0).data().toString().contains(QStringLiteral("НЕТ МИНИМАЛЬНОЙ")));
        clickRow(0);
        QCOMPARE(window->current(), 0);
        const QString mismatch = rowHeightMismatch(*list());
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        QVERIFY(list()->visualRect(list()->model()->index(2, 0)).height() > before);
    }

    // The list follows the common settings as they arrive, yet the window
    // still sees the common minimum pause and timeout change: it shows
    // them and marks the frame modified.
    void theCommonTimingStillReachesTheWindow()
    {
        open({twoWords(376), twoWords(376)});
        QVERIFY(ui().minPause_cb->isChecked());
        QVERIFY(ui().timeout_cb->isChecked());
        common().min_pqnc = 100;
        common().resp_tout = 40;
        common().set_modified(true);
        QCOMPARE(ui().minPause->value(), 25.0);
        QCOMPARE(ui().timeout->value(), 40);
        QVERIFY(bc().is_modified());
        const QString mismatch = rowHeightMismatch(*list());
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    void seededScriptOfTheWindowsEdits()
    {
        open(mixedFrame(9));
        QTRY_VERIFY(laidOut());
        QRandomGenerator random(20261216);
        for (int step = 0; step < 160; ++step) {
            const int rows = list()->model()->rowCount();
            QString label;
            switch (random.bounded(11)) {
            case 0:
                label = QStringLiteral("minimum pause %1 us")
                            .arg(typeOwn(ui().minPause_cb, ui().minPause, {"2", "8", "25", "60", "94", "100"}, random));
                break;
            case 1:
                QTest::mouseClick(ui().minPause_cb, Qt::LeftButton);
                label = QStringLiteral("common minimum pause %1").arg(ui().minPause_cb->isChecked());
                break;
            case 2:
                label = QStringLiteral("response timeout %1 us")
                            .arg(typeOwn(ui().timeout_cb, ui().timeout, {"4", "14", "50", "300", "1000"}, random));
                break;
            case 3:
                QTest::mouseClick(ui().timeout_cb, Qt::LeftButton);
                label = QStringLiteral("common response timeout %1").arg(ui().timeout_cb->isChecked());
                break;
            case 4: {
                static const char *const periods[] = {"0", "300", "5000", "100000"};
                const char *period = periods[random.bounded(4)];
                ui().frametime->setFocus();
                ui().frametime->selectAll();
                QTest::keyClicks(ui().frametime, QLatin1String(period));
                QTest::keyClick(ui().frametime, Qt::Key_Return);
                label = QStringLiteral("period %1 us").arg(QLatin1String(period));
                break;
            }
            case 5: { // the bus of a message
                if (rows == 0)
                    break;
                const int row = int(random.bounded(rows));
                clickRow(row);
                press(random.bounded(2) ? ui().selChnB : ui().selChnA);
                label = QStringLiteral("bus of %1").arg(row);
                break;
            }
            case 6:
                QTest::mouseClick(ui().cbDetails, Qt::LeftButton);
                label = QStringLiteral("details %1").arg(ui().cbDetails->isChecked());
                break;
            case 7: { // the common settings, as their window's "Применить" leaves them
                static const std::uint16_t pauses[] = {8, 16, 100, 400};
                static const std::uint16_t timeouts[] = {4, 14, 200, 1000};
                common().min_pqnc = pauses[random.bounded(4)];
                common().resp_tout = timeouts[random.bounded(4)];
                common().bc_brcst_dis = random.bounded(4) == 0;
                common().mc_dis = random.bounded(4) == 0;
                common().set_modified(false);
                common().set_modified(true);
                label = QStringLiteral("common settings %1 %2 %3 %4")
                            .arg(common().min_pqnc)
                            .arg(common().resp_tout)
                            .arg(common().bc_brcst_dis)
                            .arg(common().mc_dis);
                break;
            }
            case 8: { // a list button on a message
                if (rows > 0)
                    clickRow(int(random.bounded(rows)));
                QAbstractButton *const buttons[] = {ui().new_msg, ui().paste_msg, ui().del_msg,
                                                    ui().msg_up,  ui().msg_down,  ui().copy_msg};
                // Frames of 2 to 14 messages: no insert in a long one.
                QAbstractButton *button = buttons[random.bounded(rows > 14 ? 2 : 0, rows < 2 ? 2 : 6)];
                press(button);
                label = QStringLiteral("%1 at %2").arg(button->objectName()).arg(window->current());
                break;
            }
            case 9: {
                QAbstractButton *button = random.bounded(2) ? ui().frameIncrement : ui().frameDecrement;
                press(button);
                label = button->objectName();
                break;
            }
            default: { // the gap of a message
                if (rows == 0)
                    break;
                const int row = int(random.bounded(rows));
                clickRow(row);
                const QString gap = QString::number(random.bounded(4000));
                ui().edGap->setFocus();
                ui().edGap->selectAll();
                QTest::keyClicks(ui().edGap, gap);
                QTest::keyClick(ui().edGap, Qt::Key_Return);
                label = QStringLiteral("gap of %1: %2").arg(row).arg(gap);
                break;
            }
            }
            QCoreApplication::processEvents();
            const QString mismatch = rowHeightMismatch(*list());
            QVERIFY2(mismatch.isEmpty(), qPrintable(QStringLiteral("step %1, %2: %3").arg(step).arg(label, mismatch)));
        }
    }

    // The maximal frame opens before its rows are all measured; once they
    // are, every row and the scroll range are those of its texts.
    void aLargeFrameIsLaidOutWhole()
    {
        std::vector<Msg> frame = mixedFrame(1500);
        open(frame);
        QTRY_VERIFY_WITH_TIMEOUT(laidOut(), 120000);
        // From then on the list lays out in one pass.
        QTRY_COMPARE(list()->layoutMode(), QListView::SinglePass);
        const QString mismatch = rowHeightMismatch(*list());
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        int total = 0;
        for (int i = 0; i < list()->model()->rowCount(); ++i)
            total += list()->visualRect(list()->model()->index(i, 0)).height();
        QCOMPARE(list()->verticalScrollBar()->maximum(), total - list()->viewport()->height());
        // An edit far down, laid out at once in one pass.
        clickRow(1400);
        QCOMPARE(window->current(), 1400);
        QTest::mouseClick(ui().new_msg, Qt::LeftButton);
        QCOMPARE(window->current(), 1401);
        QCOMPARE(list()->model()->rowCount(), 1501);
        const QString after = rowHeightMismatch(*list());
        QVERIFY2(after.isEmpty(), qPrintable(after));
    }
};

QTEST_MAIN(TestWindowRowSizes)
#include "test_window_row_sizes.moc"

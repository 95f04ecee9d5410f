// The bus controller window over the session's configuration: its
// construction, the list operations with the rules that keep neighbouring
// messages consistent, and the frame settings.
#include "bccontrol.h"
#include "bcwindow.h"
#include "bcwindowform.h"
#include "devicesession.h"
#include "frame_list_rig.h"
#include "frameitemdelegate.h"
#include "framemodel.h"
#include "look_check.h"
#include "panelforms.h"

#include <QAbstractEventDispatcher>
#include <QAbstractItemModelTester>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace bctest;
using zor::device::BcConfig;

namespace {

using BcEquip = zor::core::ISDEquipImpl<zor::device::BcConfig, BcControl, BcWindow>;

BcConfig &bc()
{
    return currentConfig()->bc;
}

// Message i is told apart by its first word's value.
std::uint16_t tag(int i)
{
    // Terminal 2, receive, subaddress 1, count i: a message the editor
    // shows as it stands.
    return std::uint16_t(0x1020 + i);
}

// A frame of n format-1 messages on bus A, each with a gap far above any
// minimum, whose first words carry tag(i).
void plainFrame(int n)
{
    std::vector<Msg> frame;
    for (int i = 0; i < n; ++i) {
        Msg m;
        m.format = 1;
        m.gap = 3000;
        m.commands = {cw(kStart | gapField(3000), tag(i))};
        m.data = {dw(false, std::uint16_t(0x1000 + i))};
        frame.push_back(m);
    }
    setFrame(frame);
}

// The messages' tags in list order.
QList<int> order()
{
    QList<int> tags;
    for (auto *m : bc().messages) {
        // A tagged message carries its number in the count field; the
        // default message (0x0021) its whole low byte.
        const std::uint32_t word = m->commandwords.at(0).co_da;
        tags << int((word & 0xF800) == 0x1000 ? word & 0x1F : word & 0xFF);
    }
    return tags;
}

QStringList &testerFindings()
{
    static QStringList findings;
    return findings;
}

void collectFindings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    // A row's text begins with its number and tells how it follows the row
    // before it: an insert or a removal changes the texts of the rows after
    // it, so the tester's check that the neighbours keep their data cannot
    // hold.  The offscreen platform's note is no finding either.
    if (message.contains(QLatin1String("(c.next)")) || message.contains(QLatin1String("(c.last)"))
        || message.contains(QLatin1String("propagateSizeHints")))
        return;
    testerFindings() << message;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A terminal-to-terminal message (format 3) on bus A, gap far above any
// minimum.
Msg rtToRt()
{
    Msg m;
    m.format = 3;
    m.gap = 3000;
    m.commands = {cw(kStart | gapField(3000), command(1, false, 1, 2)), cw(false, command(2, true, 1, 2))};
    m.data = {dw(false, 0x1111), dw(false, 0x2222)};
    return m;
}

} // namespace

class TestBcWindow : public QObject
{
    Q_OBJECT

private:
    void open(int messages)
    {
        resetConfig();
        if (messages > 0)
            plainFrame(messages);
        window = openControllerWindow();
        tester = std::make_unique<QAbstractItemModelTester>(window->frameModel(),
                                                            QAbstractItemModelTester::FailureReportingMode::Warning);
        window->resize(900, 700);
        window->show();
    }
    void select(int row)
    {
        auto *view = window->form()->frameView;
        view->selectionModel()->setCurrentIndex(window->frameModel()->index(row), QItemSelectionModel::ClearAndSelect);
    }
    const Ui_BcWindow &ui() const { return *window->form(); }

    BcWindow *window = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
    QtMessageHandler previousHandler = nullptr;

private slots:
    void init()
    {
        testerFindings().clear();
        previousHandler = qInstallMessageHandler(collectFindings);
    }
    void cleanup()
    {
        tester.reset();
        qInstallMessageHandler(previousHandler);
        bc().equip()->destroy();
        window = nullptr;
        BcEquip::factories() = zor::core::RoleFactories();
        resetConfig();
        QVERIFY2(testerFindings().isEmpty(), qPrintable(testerFindings().join(QLatin1Char('\n'))));
    }

    void construction_data()
    {
        QTest::addColumn<int>("repeat");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("commonTiming");
        QTest::newRow("unlimited") << 0 << "unlimitedRepeat" << 10 << true;
        QTest::newRow("single") << 1 << "singleFrame" << 10 << false;
        QTest::newRow("five") << 5 << "limitedRepeat" << 5 << true;
    }
    void construction()
    {
        QFETCH(int, repeat);
        QFETCH(QString, radio);
        QFETCH(int, shown);
        QFETCH(bool, commonTiming);
        resetConfig();
        currentConfig()->common.min_pqnc = 40;
        currentConfig()->common.resp_tout = 20;
        bc().min_pause = 60;
        bc().response_timeout = 30;
        bc().min_pause_common = commonTiming;
        bc().response_timeout_common = commonTiming;
        bc().repeat = std::uint32_t(repeat);
        bc().set_period(1500000000ull);
        bc().deferred_start = true;
        bc().common_start = false;
        window = openControllerWindow();
        QVERIFY(window != nullptr);

        QVERIFY(window->findChild<QRadioButton *>(radio)->isChecked());
        QCOMPARE(ui().framecount->value(), qint64(shown));
        QCOMPARE(ui().frametime->value(), qint64(1500000000ll));
        QVERIFY(ui().deferred_start_cb->isChecked());
        QVERIFY(!bc().is_modified());
        QCOMPARE(window->current(), -1);
        QVERIFY(!ui().gboxMdgEd->isEnabled());

        // Min pause in microseconds (a tick is 0.25 us) and timeout: the
        // common values greyed, or the controller's own ones open to edit.
        QCOMPARE(ui().minPause_cb->isChecked(), commonTiming);
        QCOMPARE(ui().timeout_cb->isChecked(), commonTiming);
        QCOMPARE(ui().minPause->isEnabled(), !commonTiming);
        QCOMPARE(ui().timeout->isEnabled(), !commonTiming);
        QCOMPARE(ui().minPause->value(), commonTiming ? 10.0 : 15.0);
        QCOMPARE(ui().timeout->value(), commonTiming ? 20 : 30);

        // The terminal number and Dump are not the controller's.
        const Ui_BottomPanel *bottom = window->bottomForm();
        QVERIFY(bottom->btnDump->isHidden());
        auto *rtnr = window->findChild<QWidget *>("rtnr_edt");
        QVERIFY(rtnr != nullptr && rtnr->isHidden());
        auto *comstart = window->findChild<QAbstractButton *>("comstart_cb");
        QVERIFY(!comstart->isChecked());

        // Stop at end of frame: before the row's last item, usable while running.
        QLayout *row = bottom->horizontalLayout;
        QCOMPARE(row->indexOf(ui().bStopFrame), row->count() - 2);
        QVERIFY(!ui().bStopFrame->isEnabled());
        emit bc().equipImpl()->ctl()->running_changed(true);
        QVERIFY(ui().bStopFrame->isEnabled());
        emit bc().equipImpl()->ctl()->running_changed(false);
        QVERIFY(!ui().bStopFrame->isEnabled());
    }

    // Each operation: the message order, the current row, the buttons.
    void listOperations_data()
    {
        QTest::addColumn<int>("messages");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<int>("currentAfter");
        // tag 0x21 is the default message (command word 0x0021).
        QTest::newRow("new on empty") << 0 << -1 << "new" << QList<int>{0x21} << 0;
        QTest::newRow("new with 2 current") << 4 << 2 << "new" << QList<int>{0, 1, 2, 2, 3} << 3;
        QTest::newRow("new with none current") << 2 << -1 << "new" << QList<int>{0, 1, 0x21} << 2;
        QTest::newRow("paste at 0") << 3 << 0 << "paste" << QList<int>{1, 0, 1, 2} << 0;
        QTest::newRow("paste with none current") << 3 << -1 << "paste" << QList<int>{0, 1, 2, 1} << 3;
        QTest::newRow("delete first") << 3 << 0 << "delete" << QList<int>{1, 2} << 0;
        QTest::newRow("delete middle") << 3 << 1 << "delete" << QList<int>{0, 2} << 1;
        QTest::newRow("delete last") << 3 << 2 << "delete" << QList<int>{0, 1} << 1;
        QTest::newRow("delete only") << 1 << 0 << "delete" << QList<int>{} << -1;
        QTest::newRow("up at top") << 3 << 0 << "up" << QList<int>{0, 1, 2} << 0;
        QTest::newRow("up at bottom") << 3 << 2 << "up" << QList<int>{0, 2, 1} << 1;
        QTest::newRow("down at top") << 3 << 0 << "down" << QList<int>{1, 0, 2} << 1;
        QTest::newRow("down at bottom") << 3 << 2 << "down" << QList<int>{0, 1, 2} << 2;
    }
    void listOperations()
    {
        QFETCH(int, messages);
        QFETCH(int, current);
        QFETCH(QString, operation);
        QFETCH(QList<int>, after);
        QFETCH(int, currentAfter);
        open(messages);
        if (operation == "paste") {
            // The clipboard holds message 1.
            select(1);
            ui().copy_msg->click();
        }
        if (current >= 0)
            select(current);
        else
            window->form()->frameView->selectionModel()->clear();
        QCOMPARE(window->current(), current);
        const bool changes = order().size() != after.size() || order() != after;

        QToolButton *button = operation == "new"      ? ui().new_msg
                              : operation == "paste"  ? ui().paste_msg
                              : operation == "delete" ? ui().del_msg
                              : operation == "up"     ? ui().msg_up
                                                      : ui().msg_down;
        if (button->isEnabled())
            button->click();

        QCOMPARE(order(), after);
        QCOMPARE(window->current(), currentAfter);
        QCOMPARE(window->form()->frameView->currentIndex().row(), currentAfter);
        QCOMPARE(window->frameModel()->rowCount(), after.size());
        QCOMPARE(bc().is_modified(), changes);
        QCOMPARE(ui().del_msg->isEnabled(), currentAfter >= 0);
        QCOMPARE(ui().msg_up->isEnabled(), currentAfter > 0);
        QCOMPARE(ui().msg_down->isEnabled(), currentAfter >= 0 && currentAfter < after.size() - 1);
        QCOMPARE(ui().gboxMdgEd->isEnabled(), currentAfter >= 0);
    }

    // The new row is announced where it goes in, not one further on.
    void insertAnnouncesTheRowTaken_data()
    {
        QTest::addColumn<int>("messages");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("row");
        QTest::newRow("append on empty") << 0 << -1 << 0;
        QTest::newRow("append") << 3 << -1 << 3;
        QTest::newRow("at 0") << 3 << 0 << 0;
        QTest::newRow("at 2") << 3 << 2 << 2;
    }
    void insertAnnouncesTheRowTaken()
    {
        QFETCH(int, messages);
        QFETCH(int, current);
        QFETCH(int, row);
        open(messages);
        if (current >= 0)
            select(current);
        QSignalSpy inserted(window->frameModel(), &QAbstractItemModel::rowsInserted);
        ui().new_msg->click();
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), row);
        QCOMPARE(inserted.at(0).at(2).toInt(), row);
    }

    void copyKeepsEveryField()
    {
        // The copied message overlays and waits: it follows a
        // terminal-to-terminal message on the other bus, as the editor
        // requires of both when it shows the message.
        std::vector<Msg> frame(2);
        frame[0] = rtToRt();
        frame[1].format = 3;
        frame[1].busB = true;
        frame[1].gap = 4000;
        frame[1].overlay = true;
        frame[1].wait1rt = true;
        frame[1].commands = {cw(kStart | kBusB | kAact | gapField(4000), 0x0822), cw(true, 0x1C22)};
        frame[1].data = {dw(true, 0x1234), dw(true, 0x5678)};
        resetConfig();
        setFrame(frame);
        window = openControllerWindow();
        select(1);
        ui().copy_msg->click();
        // Edit the original after the copy.
        auto *original = bc().messages[1];
        original->gap = 5;
        original->overlay = false;
        original->commandwords[1].co_da = 0x10000;
        original->datawords.pop_back();
        ui().paste_msg->click();
        QCOMPARE(int(bc().messages.size()), 3);
        auto *copy = bc().messages[1];
        QCOMPARE(bc().messages[2], original);
        QCOMPARE(int(copy->format), 3);
        QVERIFY(copy->chn);
        QVERIFY(copy->overlay);
        QVERIFY(copy->wait_1rt);
        QCOMPARE(copy->gap, 4000u);
        QCOMPARE(int(copy->commandwords.size()), 2);
        QCOMPARE(copy->commandwords[1].co_da, 0x11C22u);
        QCOMPARE(int(copy->datawords.size()), 2);
        QCOMPARE(copy->datawords[0].co_da, 0x1234u);
        QCOMPARE(copy->datawords[1].co_da, 0x5678u);
    }

    // Bus-change bits around a move: one that follows the rule is restored,
    // one the operator set against it stays, also in a two-message frame
    // where the message after the pair is one of the pair.
    void moveKeepsBusBitsSetAgainstTheRule_data()
    {
        QTest::addColumn<int>("messages");
        QTest::addColumn<int>("moved");
        QTest::addColumn<bool>("down");
        QTest::newRow("two, down") << 2 << 0 << true;
        QTest::newRow("two, up") << 2 << 1 << false;
        QTest::newRow("three, down") << 3 << 0 << true;
    }
    void moveKeepsBusBitsSetAgainstTheRule()
    {
        QFETCH(int, messages);
        QFETCH(int, moved);
        QFETCH(bool, down);
        open(messages);
        // Message 0 on bus B; every other on A.  The bits: message 0 follows
        // the rule (bus differs from the last one), the other of the pair
        // has its bit cleared against the rule.
        bc().messages[0]->chn = true;
        bc().messages[0]->commandwords[0].wg_pw |= kAlt | kBusB;
        auto *against = bc().messages[1];
        against->commandwords[0].wg_pw &= ~kAlt;
        select(moved);
        (down ? ui().msg_down : ui().msg_up)->click();
        QVERIFY((against->commandwords[0].wg_pw & kAlt) == 0);
        if (messages == 3) {
            // Message 2 followed the rule (same bus as message 1); now message
            // 0 on bus B comes before it, and its bit follows.
            QCOMPARE(bc().messages[2]->commandwords[0].co_da & 0x1F, 2u);
            QVERIFY((bc().messages[2]->commandwords[0].wg_pw & kAlt) != 0);
        }
        QVERIFY(bc().is_modified());
    }

    // A bus change made by an edit of message k: message k + 1's bit follows
    // when it followed the rule before, and stays when it did not.
    void busBitAfterInsert_data()
    {
        QTest::addColumn<bool>("followed");
        QTest::newRow("with the rule") << true;
        QTest::newRow("against the rule") << false;
    }
    void busBitAfterInsert()
    {
        QFETCH(bool, followed);
        // Message 0 on B, message 1 on A, message 2 on A.  Paste a copy of
        // message 0 (bus B) before message 2: message 2's previous message
        // then changes bus.
        open(3);
        bc().messages[0]->chn = true;
        bc().messages[0]->commandwords[0].wg_pw |= kAlt | kBusB;
        bc().messages[1]->commandwords[0].wg_pw |= kAlt;
        if (!followed)
            bc().messages[2]->commandwords[0].wg_pw |= kAlt; // against: same bus
        auto *third = bc().messages[2];
        select(0);
        ui().copy_msg->click();
        select(2);
        const bool before = (third->commandwords[0].wg_pw & kAlt) != 0;
        QCOMPARE(before, !followed);
        ui().paste_msg->click();
        QCOMPARE(bc().messages[3], third);
        // Set in both cases: followed, or left as the operator set it.
        QVERIFY((third->commandwords[0].wg_pw & kAlt) != 0);
    }

    void frameCount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<int>("repeat");
        QTest::newRow("1") << "1"
                           << "singleFrame" << 1;
        QTest::newRow("0") << "0"
                           << "unlimitedRepeat" << 0;
        QTest::newRow("7") << "7"
                           << "limitedRepeat" << 7;
    }
    void frameCount()
    {
        QFETCH(QString, typed);
        QFETCH(QString, radio);
        QFETCH(int, repeat);
        open(1);
        ui().framecount->setFocus();
        ui().framecount->selectAll();
        QTest::keyClicks(ui().framecount, typed);
        QTest::keyClick(ui().framecount, Qt::Key_Return);
        QCOMPARE(int(bc().repeat), repeat);
        QVERIFY(window->findChild<QRadioButton *>(radio)->isChecked());
        QVERIFY(bc().is_modified());
    }

    void repetitionRadios()
    {
        open(1);
        ui().framecount->setValue(4);
        ui().limitedRepeat->click();
        QCOMPARE(bc().repeat, 4u);
        ui().unlimitedRepeat->click();
        QCOMPARE(bc().repeat, 0u);
        ui().singleFrame->click();
        QCOMPARE(bc().repeat, 1u);
        QVERIFY(bc().is_modified());
    }

    void timingFollowsTheCommonFlag()
    {
        open(1);
        currentConfig()->common.min_pqnc = 40;
        currentConfig()->common.resp_tout = 20;
        QVERIFY(!ui().minPause->isEnabled());
        ui().minPause_cb->click();
        QVERIFY(ui().minPause->isEnabled());
        ui().minPause->setValue(12.5);
        QCOMPARE(bc().min_pause, 50u);
        ui().minPause_cb->click();
        QCOMPARE(ui().minPause->value(), 10.0);
        ui().timeout_cb->click();
        ui().timeout->setValue(30);
        QCOMPARE(int(bc().response_timeout), 30);
        ui().timeout_cb->click();
        QCOMPARE(ui().timeout->value(), 20);
    }

    // A list button clicked while a list operation runs (from the model's
    // own signals, as the editor's pause would deliver it) does nothing.
    void buttonsInsideAnOperation_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("new") << "new";
        QTest::newRow("paste") << "paste";
        QTest::newRow("delete") << "delete";
        QTest::newRow("up") << "up";
        QTest::newRow("down") << "down";
    }
    void buttonsInsideAnOperation()
    {
        QFETCH(QString, operation);
        open(4);
        select(1);
        ui().copy_msg->click();
        select(2);
        const QList<int> expected = operation == "new"      ? QList<int>{0, 1, 2, 2, 3}
                                    : operation == "paste"  ? QList<int>{0, 1, 1, 2, 3}
                                    : operation == "delete" ? QList<int>{0, 1, 3}
                                    : operation == "up"     ? QList<int>{0, 2, 1, 3}
                                                            : QList<int>{0, 1, 3, 2};
        QList<QToolButton *> buttons{ui().new_msg, ui().paste_msg, ui().del_msg,        ui().copy_msg,
                                     ui().msg_up,  ui().msg_down,  ui().frameIncrement, ui().frameDecrement};
        int clicks = 0;
        auto clickAll = [&] {
            for (QToolButton *b : buttons) {
                // Clicked as the signal would arrive, enabled or not.
                QMetaObject::invokeMethod(b, "clicked", Q_ARG(bool, false));
                ++clicks;
            }
        };
        FrameModel *m = window->frameModel();
        connect(m, &QAbstractItemModel::rowsInserted, this, clickAll);
        connect(m, &QAbstractItemModel::rowsRemoved, this, clickAll);
        connect(m, &QAbstractItemModel::rowsMoved, this, clickAll);
        connect(m, &QAbstractItemModel::dataChanged, this, clickAll);
        QToolButton *button = operation == "new"      ? ui().new_msg
                              : operation == "paste"  ? ui().paste_msg
                              : operation == "delete" ? ui().del_msg
                              : operation == "up"     ? ui().msg_up
                                                      : ui().msg_down;
        button->click();
        disconnect(m, nullptr, this, nullptr);
        QVERIFY(clicks > 0);
        QCOMPARE(order(), expected);
    }

    // The window is built hidden at start-up: until it is shown, its list
    // measures no row, however long the event loop runs; once shown, every
    // row gets its place.
    void hiddenListMeasuresNothing()
    {
        resetConfig();
        setFrame(mixedFrame(300));
        window = openControllerWindow();
        QListView *view = ui().frameView;
        auto *rows = qobject_cast<FrameItemDelegate *>(view->itemDelegate());
        QVERIFY(rows != nullptr);
        QAbstractEventDispatcher *events = QAbstractEventDispatcher::instance();
        while (events->processEvents(QEventLoop::AllEvents)) {}
        QVERIFY(!view->isVisible());
        QCOMPARE(rows->rowsMeasured(), 0);

        window->resize(900, 700);
        window->show();
        const QModelIndex last = window->frameModel()->index(299);
        QTRY_VERIFY_WITH_TIMEOUT(view->visualRect(last).isValid(), 30000);
        QVERIFY(rows->rowsMeasured() >= 300);
    }

    // Width modes: the list's width picks the mode; expand and shrink step
    // through them, and the buttons follow.
    void widthModes()
    {
        open(5);
        window->resize(200, 600);
        QCoreApplication::processEvents();
        QCOMPARE(int(window->frameModel()->widthMode()), 0);
        QVERIFY(!ui().frameDecrement->isEnabled());
        QVERIFY(ui().frameIncrement->isEnabled());
        ui().frameIncrement->click();
        QCoreApplication::processEvents();
        QCOMPARE(int(window->frameModel()->widthMode()), 1);
        ui().frameIncrement->click();
        QCoreApplication::processEvents();
        QCOMPARE(int(window->frameModel()->widthMode()), 2);
        QVERIFY(!ui().frameIncrement->isEnabled());
        ui().frameDecrement->click();
        QCoreApplication::processEvents();
        QCOMPARE(int(window->frameModel()->widthMode()), 1);
        QVERIFY(ui().frameIncrement->isEnabled());
        QVERIFY(ui().frameDecrement->isEnabled());
        QVERIFY(!bc().is_modified());
    }

    // A change of mc_dis in the common settings visits every message once
    // and comes back to the current one; the window is not left locked.
    void commonChangeRestoresTheCurrent()
    {
        open(4);
        select(2);
        QSignalSpy changed(window->frameModel(), &QAbstractItemModel::dataChanged);
        currentConfig()->common.mc_dis = !currentConfig()->common.mc_dis;
        currentConfig()->common.set_modified(true);
        QCOMPARE(window->current(), 2);
        QCOMPARE(window->form()->frameView->currentIndex().row(), 2);
        QVERIFY(window->updatesEnabled());
        QVERIFY(changed.count() >= 1);
        // The same settings again: nothing to re-check.
        changed.clear();
        currentConfig()->common.set_modified(true);
        QCOMPARE(changed.count(), 0);
    }

    void looks_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("running");
        QTest::newRow("mode0_stopped") << 0 << false;
        QTest::newRow("mode2_running") << 2 << true;
    }
    void looks()
    {
        QFETCH(int, width);
        QFETCH(bool, running);
        open(0);
        setFrame(mixedFrame(5));
        window->frameModel()->refreshAll();
        tester.reset();
        // Rebuilt rows: the model saw the frame replaced behind its back.
        bc().equip()->destroy();
        bc().equip()->create();
        window = static_cast<BcWindow *>(bc().equip()->window());
        window->show();
        window->adjustSize();
        for (int i = 0; i < width; ++i) {
            ui().frameIncrement->click();
            QCoreApplication::processEvents();
        }
        select(1);
        emit bc().equipImpl()->ctl()->running_changed(running);
        QCoreApplication::processEvents();
        QCOMPARE(int(window->frameModel()->widthMode()), width);
        QVERIFY(zor::test::saveRender(window, QStringLiteral("bc_window_%1").arg(QTest::currentDataTag())));
        const QStringList clipped = zor::test::clippedTexts(window);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
    }

    // The re-check builds the editor's page only for the message it shows at
    // its end: that page and word are the ones selecting the message shows.
    void commonChangeShowsTheCurrentPage_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("transmitterShown"); // the second terminal of an RT-RT message
        QTest::newRow("RT-RT, before a BC-RT one") << 3 << true;
        QTest::newRow("BC-RT, first") << 0 << false;
    }
    void commonChangeShowsTheCurrentPage()
    {
        QFETCH(int, row);
        QFETCH(bool, transmitterShown);
        open(0);
        setFrame(mixedFrame(5));
        tester.reset();
        bc().equip()->destroy();
        bc().equip()->create();
        window = static_cast<BcWindow *>(bc().equip()->window());
        window->show();
        const auto page = [this] {
            QStringList state;
            for (QWidget *w : std::initializer_list<QWidget *>{ui().xRxRt, ui().rxFrame, ui().xTxRt, ui().txFrame,
                                                               ui().srvFrame, ui().wcFrame, ui().cwFrame, ui().cw2,
                                                               ui().dwFrame, ui().cbWaitResponse, ui().grp})
                state << w->objectName() + (w->isVisibleTo(window) ? QLatin1Char('+') : QLatin1Char('-'));
            state << ui().xCurrentWord->text() << ui().cw1->text() << ui().cw2->text();
            return state;
        };
        select(row);
        // A page gone stale: the one shown at the end is built afresh.
        ui().txFrame->setVisible(!transmitterShown);
        currentConfig()->common.mc_dis = !currentConfig()->common.mc_dis;
        currentConfig()->common.set_modified(true);
        QCOMPARE(window->current(), row);
        const QStringList afterRecheck = page();
        QCOMPARE(ui().txFrame->isVisibleTo(window), transmitterShown);
        QCOMPARE(ui().cw2->isVisibleTo(window), transmitterShown);
        select((row + 1) % 5);
        select(row);
        QCOMPARE(afterRecheck, page());
    }

    // A re-check that changes many messages tells the rest of the program
    // (the device tree, the control, the title) once, at its end: here every
    // mode command becomes a plain transfer when mode commands are turned off.
    void commonChangeMarksModifiedOnce()
    {
        open(0);
        std::vector<Msg> frame(5);
        for (std::size_t i = 0; i < frame.size(); ++i) {
            frame[i].format = gost::MF_MODE;
            frame[i].gap = 3000;
            // Terminal 5, transmit, subaddress 0, mode code 2.
            frame[i].commands = {cw(kStart | gapField(3000), 0x2C02)};
        }
        setFrame(frame);
        tester.reset();
        bc().equip()->destroy();
        bc().equip()->create();
        window = static_cast<BcWindow *>(bc().equip()->window());
        window->show();
        select(1);
        bc().set_modified(false);
        QSignalSpy marks(&bc(), &zor::core::IConfig::was_modified);
        QSignalSpy flags(&bc(), &zor::core::IConfig::modified_changed);

        currentConfig()->common.mc_dis = true;
        currentConfig()->common.set_modified(true);

        int reclassed = 0;
        for (const zor::device::BcMessage *m : bc().messages)
            reclassed += m->format != gost::MF_MODE ? 1 : 0;
        QCOMPARE(reclassed, 5);
        QCOMPARE(marks.count(), 1);
        QCOMPARE(flags.count(), 1);
        QVERIFY(bc().is_modified());
        QCOMPARE(window->current(), 1);
    }

    // The re-check of every message after an mc_dis change paints the list
    // once, at its end, not once per message.
    void commonChangePaintsOnce()
    {
        open(6);
        // Data-word areas of different heights, so that a fill on its own
        // would pause for the layout between them.
        for (int i = 0; i < 6; i += 2)
            bc().messages[std::size_t(i)]->datawords.resize(std::size_t(4 * i + 1), dw(false, 0x5555));
        select(3);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCoreApplication::processEvents();
        PaintCounter counter;
        QWidget *viewport = window->form()->frameView->viewport();
        viewport->installEventFilter(&counter);
        // Nothing runs inside the re-check: no pause of any fill.
        bool delivered = false;
        QTimer::singleShot(0, this, [&delivered] { delivered = true; });
        currentConfig()->common.mc_dis = !currentConfig()->common.mc_dis;
        currentConfig()->common.set_modified(true);
        QVERIFY(!delivered);
        QCOMPARE(counter.paints, 0);
        QTRY_VERIFY(counter.paints >= 1);
        QCoreApplication::processEvents();
        QCOMPARE(counter.paints, 1);
        QCOMPARE(window->current(), 3);
        viewport->removeEventFilter(&counter);
    }

    // The gap rule after each list operation: message M, whose gap stands at
    // the minimum behind a one-word message, ends behind a 32-word message.
    // A gap at the minimum follows to the new minimum; one the operator set
    // under it, or one far over it, stays.
    void gapRuleAfterEachOperation_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("gap");
        for (const char *op : {"new", "paste", "delete", "up", "down"})
            for (const char *g : {"at", "under", "over"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(op, g))) << op << g;
    }
    void gapRuleAfterEachOperation()
    {
        QFETCH(QString, operation);
        QFETCH(QString, gap);
        // L, S, M: a 32-word message, a one-word one and M (one word, or
        // 32 words for "new", whose copy of M goes before M).
        const bool isNew = operation == "new";
        std::vector<Msg> frame{manyWords(32, 3000), manyWords(1, 3000), manyWords(isNew ? 32 : 1, 3000)};
        resetConfig();
        setFrame(frame);
        window = openControllerWindow();
        BcControl *control = bc().equipImpl()->ctl();
        BcMessage *m = bc().messages[2];
        const std::uint32_t before = control->minimumGap(2, true);
        const std::uint32_t set = gap == "at" ? before : gap == "under" ? before - 8 : 60000;
        m->gap = set;
        m->commandwords[0].wg_pw = (m->commandwords[0].wg_pw & 0xFFFFu) | (set << 16);

        if (operation == "new") {
            select(2);
            ui().new_msg->click();
        } else if (operation == "paste") {
            select(0);
            ui().copy_msg->click();
            select(2);
            ui().paste_msg->click();
        } else if (operation == "delete") {
            select(1);
            ui().del_msg->click();
        } else if (operation == "up") {
            select(2);
            ui().msg_up->click();
        } else {
            select(1);
            ui().msg_down->click();
        }

        int at = -1;
        for (int i = 0; i < int(bc().messages.size()); ++i)
            if (bc().messages[std::size_t(i)] == m)
                at = i;
        QVERIFY(at > 0);
        QCOMPARE(bc().messages[std::size_t(at - 1)]->datawords.size(), std::size_t(32));
        const std::uint32_t after = control->minimumGap(at, true);
        QVERIFY(after > before);
        const std::uint32_t expected = gap == "at" ? after : set;
        QCOMPARE(m->gap, expected);
        QCOMPARE(m->commandwords[0].wg_pw >> 16, expected);
    }

    // The wait case: a message whose first word waits for the previous
    // terminal-to-terminal message.  Moved behind format 3 it waits on its
    // own unless it was there already; moved away, its wait goes.
    void waitCaseAfterFormat3_data()
    {
        QTest::addColumn<bool>("wasBehindFormat3");
        QTest::addColumn<bool>("wait");
        QTest::addColumn<bool>("waitAfter");
        QTest::newRow("comes behind format 3") << false << false << true;
        QTest::newRow("stays behind format 3, no wait") << true << false << false;
        QTest::newRow("stays behind format 3, waits") << true << true << true;
        QTest::newRow("leaves format 3") << true << true << false;
    }
    void waitCaseAfterFormat3()
    {
        QFETCH(bool, wasBehindFormat3);
        QFETCH(bool, wait);
        QFETCH(bool, waitAfter);
        const bool leaves = wasBehindFormat3 && wait && !waitAfter;
        // Frame: A, B, M, where B is format 3 when M starts behind it.  M
        // moves up once: behind A, which is format 3 unless M leaves.
        Msg a = leaves ? manyWords(1, 3000) : rtToRt();
        Msg b = wasBehindFormat3 ? rtToRt() : manyWords(1, 3000);
        Msg mm = manyWords(1, 3000);
        mm.commands[0].wg_pw |= kAact;
        mm.wait1rt = wait;
        resetConfig();
        setFrame({a, b, mm});
        window = openControllerWindow();
        BcMessage *m = bc().messages[2];
        select(2);
        ui().msg_up->click();
        QCOMPARE(bc().messages[1], m);
        QCOMPARE(m->wait_1rt, waitAfter);
        QVERIFY((m->commandwords[0].wg_pw & kAact) != 0);
    }

    void periodEditRaisesTheFirstGap()
    {
        // Message 0's gap at its minimum with no idle time; the period then
        // shrinks the idle credit away, and the rule keeps the gap.
        open(2);
        BcControl *control = bc().equipImpl()->ctl();
        const std::uint16_t g = control->minimumGap(0, true);
        QVERIFY(g > 0);
        bc().messages[0]->gap = 0;
        bc().messages[0]->commandwords[0].wg_pw &= 0xFFFF;
        // A period long enough that its idle time covers the minimum.
        ui().frametime->setValue(1000000);
        emit ui().frametime->valueEdited(1000000);
        QCOMPARE(bc().messages[0]->gap, 0u);
        // Gap 0 counted as fine through the idle credit: a short period
        // raises it to the minimum.
        emit ui().frametime->valueEdited(1);
        QCOMPARE(bc().messages[0]->gap, std::uint32_t(g));
        QCOMPARE(bc().messages[0]->commandwords[0].wg_pw >> 16, std::uint32_t(g));
        QCOMPARE(bc().full_period(), 1ull);
    }
};

QTEST_MAIN(TestBcWindow)
#include "test_window.moc"

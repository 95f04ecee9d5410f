// The role windows' status and button strips: their forms, and StdSlots,
// which keeps the two state labels and the Load, Start and Stop buttons in
// step with an equipment and routes those buttons to the shared actions.
#include "deviceactionblock.h"
#include "devicesession.h"
#include "frame_test_roles.h"
#include "panelforms.h"
#include "stdslots.h"

#include <QAction>
#include <QMdiArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using frame_test::bcControl;
using frame_test::controlOf;
using frame_test::WaitingBcControl;
using zor::core::HControl;
using zor::core::ISDConfig;
using zor::device::Config;

namespace {

// Decodes the literals as UTF-8 explicitly, so the Cyrillic texts compare the same whatever 8-bit
// locale the test runs in.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// The colours the state labels are checked against: black for stopped or saved, dark green for
// running or loaded, red for modified, brown for running while waiting for a signal.
const QColor kRed(0xff, 0x00, 0x00);
const QColor kDarkGreen(0x00, 0x80, 0x00);
const QColor kBlack(0x00, 0x00, 0x00);
const QColor kBrown(120, 40, 0);

// The label's text colour, when every colour group has the same one.
QColor textColour(const QLabel *label)
{
    // Reading one colour group would miss a label that was recoloured for that group only. The
    // invalid colour returned on a difference equals none of the four constants above, so the
    // comparison in the calling test then fails.
    const QPalette &p = label->palette();
    const QColor active = p.color(QPalette::Active, QPalette::WindowText);
    if (p.color(QPalette::Inactive, QPalette::WindowText) != active
        || p.color(QPalette::Disabled, QPalette::WindowText) != active)
        return QColor(); // invalid: the groups differ
    return active;
}

} // namespace

class TestStdSlots : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so rows do not
    // see one another's state. The MDI area, the roles and the action block are in place before
    // createGui() runs, and both forms are built by then; bind() relies on them.
    void init()
    {
        area = std::make_unique<QMdiArea>();
        zor::gui::sharedMdiArea = area.get();
        frame_test::installRoles();
        // Seven plain actions stand in for the main window's.
        actions.clear();
        for (int i = 0; i < 7; ++i)
            actions.push_back(std::make_unique<QAction>());
        // The block takes plain pointers, while the actions vector keeps ownership. Positions 0, 1
        // and 2 are the ones the button test expects for Load, Start and Stop, so the order here
        // and the numbers in its table belong together.
        block = zor::gui::DeviceActionBlock{actions[0].get(), actions[1].get(), actions[2].get(), actions[3].get(),
                                            actions[4].get(), actions[5].get(), actions[6].get()};
        zor::gui::deviceActionBlock = &block;
        host = std::make_unique<QWidget>();
        // Both strips are children of host and die with it, which is why they are held as plain
        // pointers.
        topHost = new QWidget(host.get());
        bottomHost = new QWidget(host.get());
        top.setupUi(topHost);
        bottom.setupUi(bottomHost);
        DeviceSession::instance().createGui();
    }
    // Takes the fixture down from the users to the used. The binder goes first, while the labels
    // and buttons it was set up with still exist, since resetting host deletes them. The global
    // block pointer is cleared before its actions are destroyed, and the global area pointer
    // before the area.
    void cleanup()
    {
        binder.reset();
        DeviceSession::instance().destroyGui();
        host.reset();
        zor::gui::deviceActionBlock = nullptr;
        actions.clear();
        currentConfig()->reset();
        frame_test::removeRoles();
        zor::gui::sharedMdiArea = nullptr;
        area.reset();
        // Carries out deletions that were merely scheduled with deleteLater(), so that they happen
        // here and not in the middle of a later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void topPanelForm();
    void bottomPanelForm();
    void beforeSetupNothingHappens();
    void afterSetupTheDeviceIsStopped();
    void configurationState_data();
    void configurationState();
    void runningState_data();
    void runningState();
    void waitingIsReadOnlyWhenTheRunningStateArrives();
    void saveLoadEdit();
    void buttonsTriggerTheSharedActionsOnly_data();
    void buttonsTriggerTheSharedActionsOnly();

private:
    // Connects a new StdSlots to the forms and to the equipment of one of the two configurations,
    // and returns that configuration so a test can change it. It needs the forms from init(). The
    // casts give both branches of the conditional the same pointer type.
    ISDConfig *bind(bool busController)
    {
        Config &c = *currentConfig();
        ISDConfig *config = busController ? static_cast<ISDConfig *>(&c.bc) : static_cast<ISDConfig *>(&c.mt);
        binder = std::make_unique<StdSlots>();
        binder->setup(&top, &bottom, config->equip());
        return config;
    }

    std::unique_ptr<QMdiArea> area;
    std::vector<std::unique_ptr<QAction>> actions;
    zor::gui::DeviceActionBlock block;
    std::unique_ptr<QWidget> host;
    QWidget *topHost = nullptr;
    QWidget *bottomHost = nullptr;
    // The forms hold pointers to widgets that live in the hosts. They dangle once cleanup() has
    // reset host, until the next init() sets the forms up again.
    Ui_TopPanel top;
    Ui_BottomPanel bottom;
    // Null until a test calls bind(), so the two form tests see the strips exactly as setupUi()
    // left them.
    std::unique_ptr<StdSlots> binder;
};

// Runs without bind(), so the texts are the form's own. The configuration label says "not loaded"
// here, whereas it says "saved" as soon as StdSlots is set up.
void TestStdSlots::topPanelForm()
{
    QCOMPARE(topHost->objectName(), QStringLiteral("TopPanel"));
    QCOMPARE(topHost->windowTitle(), QStringLiteral("Form"));
    QCOMPARE(topHost->size(), QSize(688, 43));
    QCOMPARE(topHost->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(topHost->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(top.horizontalLayout_2->contentsMargins(), QMargins(4, 2, 4, 2));
    QCOMPARE(top.horizontalLayout->spacing(), 4);
    QCOMPARE(top.devStatus_lbl->text(), u("УСТРОЙСТВО ОСТАНОВЛЕНО"));
    QCOMPARE(top.confStatus_lbl->text(), u("КОНФИГУРАЦИЯ НЕ ЗАГРУЖЕНА"));
    QVERIFY(top.devStatus_lbl->font().bold());
    QVERIFY(top.confStatus_lbl->font().bold());
    QCOMPARE(top.line->frameShape(), QFrame::VLine);
    QCOMPARE(top.numPLayout->spacing(), 2);
    QCOMPARE(top.rtnr_lbl->text(), u("Адрес ОУ"));
    // 31 is the largest number that fits in five bits (2^5 - 1), in line with the tool tip checked
    // below.
    QCOMPARE(top.rtnr_edt->maxValue(), 31);
    QVERIFY(!top.rtnr_edt->editable());
    QCOMPARE(top.rtnr_edt->toolTip(), QStringLiteral("5-bit number editor"));
    QCOMPARE(top.comstart_cb->text(), u("Участвует в групповом пуске"));
    // Left to right: the two states, the spacer, the address, the box.
    QLayout *row = top.horizontalLayout;
    // The count covers every layout item, not just widgets: four widgets, one spacer and one
    // nested layout make six.
    QCOMPARE(row->count(), 6);
    QCOMPARE(row->itemAt(0)->widget(), top.devStatus_lbl);
    QCOMPARE(row->itemAt(1)->widget(), top.line);
    QCOMPARE(row->itemAt(2)->widget(), top.confStatus_lbl);
    QVERIFY(row->itemAt(3)->spacerItem() != nullptr);
    QCOMPARE(row->itemAt(4)->layout(), top.numPLayout);
    QCOMPARE(row->itemAt(5)->widget(), top.comstart_cb);
    QCOMPARE(top.numPLayout->itemAt(0)->widget(), top.rtnr_lbl);
    QCOMPARE(top.numPLayout->itemAt(1)->widget(), top.rtnr_edt);
}

void TestStdSlots::bottomPanelForm()
{
    QCOMPARE(bottomHost->objectName(), QStringLiteral("BottomPanel"));
    QCOMPARE(bottomHost->size(), QSize(529, 42));
    // The row sits in a layout of the host, so it is as wide as its buttons
    // need (a fixed width cuts off the last button with wider fonts).
    QCOMPARE(bottomHost->layout(), bottom.panelLayout);
    QCOMPARE(bottom.panelLayout->itemAt(0)->widget(), bottom.horizontalLayoutWidget);
    QVERIFY(bottom.panelLayout->itemAt(1)->spacerItem() != nullptr);
    QCOMPARE(bottom.horizontalLayout->contentsMargins(), QMargins(0, 0, 0, 4));
    // The lists run in parallel and in the order of the row, so index i serves as layout position,
    // button and text at once. A button inserted in the form shifts those behind it and needs an
    // entry in both lists.
    const QList<QPushButton *> buttons{bottom.btnDump, bottom.btnLoad, bottom.btnStart, bottom.btnStop, bottom.btnHide};
    const QStringList texts{u("Дамп..."), u("Загрузить"), u("Пуск"), u("Стоп"), u("Закрыть окно")};
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(bottom.horizontalLayout->itemAt(i)->widget(), buttons[i]);
        QCOMPARE(buttons[i]->text(), texts[i]);
        QVERIFY(!buttons[i]->icon().isNull());
    }
}

// Both slots have to return quietly when setup() was never called and there is no panel or
// equipment to work on. The labels keep the form's texts, even though the second call reports a
// running device.
void TestStdSlots::beforeSetupNothingHappens()
{
    StdSlots idle;
    idle.config_state_changed();
    idle.running_state_changed(true);
    QCOMPARE(top.devStatus_lbl->text(), u("УСТРОЙСТВО ОСТАНОВЛЕНО"));
    QCOMPARE(top.confStatus_lbl->text(), u("КОНФИГУРАЦИЯ НЕ ЗАГРУЖЕНА"));
}

// setup() itself brings the strip up to date: no state is changed here, yet the configuration
// label has moved from the form's "not loaded" to "saved". Start is enabled although nothing is
// loaded.
void TestStdSlots::afterSetupTheDeviceIsStopped()
{
    bind(true);
    QCOMPARE(top.devStatus_lbl->text(), u("УСТРОЙСТВО ОСТАНОВЛЕНО"));
    QCOMPARE(textColour(top.devStatus_lbl), kBlack);
    QCOMPARE(top.confStatus_lbl->text(), u("КОНФИГУРАЦИЯ СОХРАНЕНА"));
    QCOMPARE(textColour(top.confStatus_lbl), kBlack);
    QVERIFY(bottom.btnLoad->isEnabled());
    QVERIFY(bottom.btnStart->isEnabled());
    QVERIFY(!bottom.btnStop->isEnabled());
}

// The four combinations show two independent rules. Text and colour look at the modified flag
// first and at the loaded state second, while the Load button follows the loaded state alone. The
// last row separates them: a red "modified" label together with a disabled Load button.
void TestStdSlots::configurationState_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("loadEnabled");
    QTest::newRow("saved") << false << false << u("КОНФИГУРАЦИЯ СОХРАНЕНА") << kBlack << true;
    QTest::newRow("loaded") << false << true << u("КОНФИГУРАЦИЯ ЗАГРУЖЕНА") << kDarkGreen << false;
    QTest::newRow("modified") << true << false << u("КОНФИГУРАЦИЯ ИЗМЕНЕНА") << kRed << true;
    QTest::newRow("modified, still loaded") << true << true << u("КОНФИГУРАЦИЯ ИЗМЕНЕНА") << kRed << false;
}

void TestStdSlots::configurationState()
{
    QFETCH(bool, modified);
    QFETCH(bool, loaded);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QFETCH(bool, loadEnabled);

    ISDConfig *config = bind(false);
    HControl *control = controlOf(config);
    // Marking the configuration modified unloads the control, so the load
    // comes after it; both reach the strip through their signals.
    config->set_modified(modified);
    if (loaded)
        control->load();
    // Confirms that the row's starting state was really reached, so a failure further down points
    // at the strip and not at the control.
    QCOMPARE(control->is_loaded(), loaded);
    QCOMPARE(top.confStatus_lbl->text(), text);
    QCOMPARE(textColour(top.confStatus_lbl), colour);
    QCOMPARE(bottom.btnLoad->isEnabled(), loadEnabled);
    // The device side is untouched.
    QCOMPARE(top.devStatus_lbl->text(), u("УСТРОЙСТВО ОСТАНОВЛЕНО"));
    QVERIFY(bottom.btnStart->isEnabled());
}

// The waiting flag is varied for the bus controller rows alone; the monitor rows leave it false.
// The row "bc stopped, waiting flag" shows that waiting counts only while the device runs: the
// label stays black and says stopped.
void TestStdSlots::runningState_data()
{
    QTest::addColumn<bool>("busController");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("monitor stopped") << false << false << false << u("УСТРОЙСТВО ОСТАНОВЛЕНО") << kBlack;
    QTest::newRow("monitor running") << false << true << false << u("УСТРОЙСТВО РАБОТАЕТ") << kDarkGreen;
    QTest::newRow("bc stopped") << true << false << false << u("УСТРОЙСТВО ОСТАНОВЛЕНО") << kBlack;
    QTest::newRow("bc stopped, waiting flag") << true << false << true << u("УСТРОЙСТВО ОСТАНОВЛЕНО") << kBlack;
    QTest::newRow("bc running") << true << true << false << u("УСТРОЙСТВО РАБОТАЕТ") << kDarkGreen;
    QTest::newRow("bc waiting") << true << true << true << u("УСТРОЙСТВО ЖДЕТ СИГНАЛА") << kBrown;
}

void TestStdSlots::runningState()
{
    QFETCH(bool, busController);
    QFETCH(bool, running);
    QFETCH(bool, waiting);
    QFETCH(QString, text);
    QFETCH(QColor, colour);

    ISDConfig *config = bind(busController);
    // The flag has to be set before set_running(), because the strip looks at it when the running
    // state arrives and not afterwards.
    if (busController)
        bcControl(*currentConfig())->waiting = waiting;
    HControl *control = controlOf(config);
    control->set_running(running);
    QCOMPARE(top.devStatus_lbl->text(), text);
    QCOMPARE(textColour(top.devStatus_lbl), colour);
    // Start and Stop are opposites: exactly one of them is enabled in each row.
    QCOMPARE(bottom.btnStart->isEnabled(), !running);
    QCOMPARE(bottom.btnStop->isEnabled(), running);
    // Start stays enabled while nothing is loaded: the shared start loads.
    QVERIFY(!control->is_loaded());
}

// Setting the flag, or a change of the loaded state, leaves the device label as it was. The second
// set_running(true) repeats the current value and must still reach the strip, since that is when
// "waiting" appears. A control that stayed silent on an unchanged value would break this.
void TestStdSlots::waitingIsReadOnlyWhenTheRunningStateArrives()
{
    bind(true);
    WaitingBcControl *control = bcControl(*currentConfig());
    control->set_running(true);
    QCOMPARE(top.devStatus_lbl->text(), u("УСТРОЙСТВО РАБОТАЕТ"));
    control->waiting = true;
    control->set_loaded(true);
    QCOMPARE(top.devStatus_lbl->text(), u("УСТРОЙСТВО РАБОТАЕТ"));
    control->set_running(true);
    QCOMPARE(top.devStatus_lbl->text(), u("УСТРОЙСТВО ЖДЕТ СИГНАЛА"));
    control->set_running(false);
    QCOMPARE(top.devStatus_lbl->text(), u("УСТРОЙСТВО ОСТАНОВЛЕНО"));
}

// Save a configuration that was never loaded, load it, edit it.
void TestStdSlots::saveLoadEdit()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DeviceSession &session = DeviceSession::instance();
    // Puts the session's file inside the temporary directory, so the saves below leave nothing
    // behind once dir is destroyed.
    session.confFile()->save_as(dir.filePath(QStringLiteral("panels.zorcfg")).toStdString());
    ISDConfig *config = bind(true);
    HControl *control = controlOf(config);

    config->set_modified(true);
    QCOMPARE(top.confStatus_lbl->text(), u("КОНФИГУРАЦИЯ ИЗМЕНЕНА"));
    QCOMPARE(textColour(top.confStatus_lbl), kRed);

    // Saving clears the modified state. The control was never loaded, so the label falls back to
    // "saved" in black and not to "loaded", and Load stays available.
    session.saveConfig();
    QCOMPARE(top.confStatus_lbl->text(), u("КОНФИГУРАЦИЯ СОХРАНЕНА"));
    QCOMPARE(textColour(top.confStatus_lbl), kBlack);
    QVERIFY(bottom.btnLoad->isEnabled());

    control->load();
    QCOMPARE(top.confStatus_lbl->text(), u("КОНФИГУРАЦИЯ ЗАГРУЖЕНА"));
    QCOMPARE(textColour(top.confStatus_lbl), kDarkGreen);
    QVERIFY(!bottom.btnLoad->isEnabled());

    // Saving again while nothing changed since the load keeps "loaded".
    session.saveConfig();
    QCOMPARE(top.confStatus_lbl->text(), u("КОНФИГУРАЦИЯ ЗАГРУЖЕНА"));

    // An edit unloads the control through the equipment's connection.
    config->set_modified(true);
    QVERIFY(!control->is_loaded());
    QCOMPARE(top.confStatus_lbl->text(), u("КОНФИГУРАЦИЯ ИЗМЕНЕНА"));
    QCOMPARE(textColour(top.confStatus_lbl), kRed);
    QVERIFY(bottom.btnLoad->isEnabled());
}

// The button column holds the object name that findChild() looks up. An action of -1 equals no
// index in the checking loop, so for Dump and Hide all seven actions must stay untriggered.
void TestStdSlots::buttonsTriggerTheSharedActionsOnly_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("action"); // position in the block, -1 none
    QTest::newRow("Load") << "btnLoad" << 0;
    QTest::newRow("Start") << "btnStart" << 1;
    QTest::newRow("Stop") << "btnStop" << 2;
    QTest::newRow("Dump") << "btnDump" << -1;
    QTest::newRow("Hide") << "btnHide" << -1;
}

void TestStdSlots::buttonsTriggerTheSharedActionsOnly()
{
    QFETCH(QString, button);
    QFETCH(int, action);

    ISDConfig *config = bind(false);
    HControl *control = controlOf(config);
    // Stop is only enabled while running.
    control->set_running(true);
    bottom.btnStart->setEnabled(true); // Start is disabled while running
    // The click is delivered as a real mouse event, so the window is shown and exposed first.
    host->show();
    QVERIFY(QTest::qWaitForWindowExposed(host.get()));

    // The spies are created after bind() and set_running(), so they count what the click causes
    // and nothing from the preparation. They sit behind unique_ptr because a QSignalSpy, being a
    // QObject, cannot be copied into a vector.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (auto &a : actions)
        spies.push_back(std::make_unique<QSignalSpy>(a.get(), &QAction::triggered));
    QSignalSpy controlChanged(control, &zor::core::IHControl::changed);
    auto *target = bottomHost->findChild<QPushButton *>(button);
    QVERIFY(target != nullptr);
    // A disabled button would swallow the click. Load is enabled because nothing is loaded, Stop
    // because the control runs, and Start because it was enabled by hand above.
    QTest::mouseClick(target, Qt::LeftButton);
    // For the Start row, action is 1, so the expected counts are 0, 1, 0, 0, 0, 0, 0: a button
    // wired to a second action fails as well.
    for (int i = 0; i < int(spies.size()); ++i)
        QCOMPARE(spies[std::size_t(i)]->count(), i == action ? 1 : 0);
    // The buttons act only through the actions, never on the equipment.
    QCOMPARE(controlChanged.count(), 0);
}

// Supplies main() with the application object that the widgets need. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestStdSlots)
#include "test_stdslots.moc"

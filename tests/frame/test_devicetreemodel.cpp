// The device tree model over the session's configuration: its shape under
// Qt's model tester (on the model and on a sorting proxy set up as the main
// window sets it up), the texts and pictures of every state, the lookups,
// and adding and removing terminals and traces.
#include "devicetreemodel.h"
#include "frame_test_roles.h"
#include "standin_tracewindow.h"

#include "conffile.h"
#include "devicesession.h"

#include <QAbstractItemModelTester>
#include <QMdiArea>
#include <QPointer>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using frame_test::bcControl;
using frame_test::controlOf;
using zor::core::IConfig;
using zor::device::Config;
using zor::device::RtConfig;
using zor::gui::DeviceTreeModel;

namespace {

// Decodes a literal as UTF-8 whatever the locale, so the Cyrillic texts expected below compare
// equal to the model's strings.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Direct children of one row, first column, top to bottom. An invalid parent stands for the root
// and gives the top-level rows. Taking the abstract model lets one helper read both the tree model
// and its sorting proxy.
QStringList childTexts(const QAbstractItemModel &m, const QModelIndex &parent)
{
    QStringList texts;
    for (int row = 0; row < m.rowCount(parent); ++row)
        texts << m.index(row, 0, parent).data().toString();
    return texts;
}

// The row reached from the root through these row numbers.
QModelIndex at(const QAbstractItemModel &m, std::initializer_list<int> rows)
{
    // Starts invalid, which is the root: {1} gives the second top-level row, {0, 1} the second
    // child of the first.
    QModelIndex index;
    // Each row on the path must exist. A missing one gives an invalid index, and the next step
    // would then count from the root again.
    for (int row : rows)
        index = m.index(row, 0, index);
    return index;
}

// Returns a bare heap object for the caller to hand on. After addRt() it stands in the session's
// list, and removeRt() deletes it, so tests don't delete it themselves.
RtConfig *terminal(unsigned number)
{
    auto *rt = new RtConfig;
    rt->RT_Number = std::uint16_t(number);
    return rt;
}

// Brings an icon to the form resourceImage() gives, since QImage counts images of different
// formats as unequal. The pixmap is asked for at 32 x 32, while the file is loaded at its own
// size, so the comparison relies on the pictures being 32 x 32.
QImage imageOf(const QVariant &decoration)
{
    return qvariant_cast<QIcon>(decoration).pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage resourceImage(const QString &path)
{
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Tests of the tree model against the session's one current configuration. init() and cleanup()
// run around each test function and each of its data rows, so every case starts with a new model,
// proxy and pair of testers. The testers keep watching during the test, so a wrong or missing row
// signal fails the case that caused it.
class TestDeviceTreeModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QSignalSpy stores signal arguments as variants, and layoutChanged carries these two
        // types. They must be known to the meta type system before a spy on that signal is made.
        qRegisterMetaType<QList<QPersistentModelIndex>>();
        qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
    }
    void init()
    {
        area = std::make_unique<QMdiArea>();
        // A bare pointer that owns nothing: the area belongs to this fixture, and cleanup() clears
        // the pointer before the area goes.
        zor::gui::sharedMdiArea = area.get();
        frame_test::installRoles();
        // The roles are installed before the model is built and removed after it is destroyed.
        model = std::make_unique<DeviceTreeModel>();
        // As the main window shows it.
        proxy = std::make_unique<QSortFilterProxyModel>();
        proxy->setSourceModel(model.get());
        // The model's sort key. Rows under the module give 0, 1, 2 and a terminal gives its own
        // number, while the command row under the terminals gives 32 and so sorts behind terminals
        // such as 4 and 9.
        proxy->setSortRole(Qt::UserRole + 1);
        proxy->sort(0, Qt::AscendingOrder);
        // Rows added later are sorted in without another call to sort().
        proxy->setDynamicSortFilter(true);
        // A tester checks the model at once and again on its signals. In QtTest mode a broken rule
        // is reported as a test failure instead of ending the program.
        modelTester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        proxyTester = std::make_unique<QAbstractItemModelTester>(
            proxy.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    // Takes things down in the reverse of their dependence: control objects, testers, proxy,
    // model, configuration, roles, area.
    void cleanup()
    {
        DeviceSession::instance().destroyGui();
        // Testers refer to the models they watch, and the proxy refers to its source, so each goes
        // before what it looks at.
        modelTester.reset();
        proxyTester.reset();
        proxy.reset();
        model.reset();
        // The session's configuration outlives the test. Without this, terminals added here would
        // show up in the next case and shift its rows.
        currentConfig()->reset();
        frame_test::removeRoles();
        zor::gui::sharedMdiArea = nullptr;
        area.reset();
        // Objects given to deleteLater() wait for an event loop, which is not running here.
        // Sending the deferred deletions now keeps them from reaching into the next case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void followsTheSessionThroughTerminalsTracesAndAReset();
    void textsAndPicturesByState_data();
    void textsAndPicturesByState();
    void lookups_data();
    void lookups();
    void indexOfAConfigurationFoundNowhereIsInvalid();
    void invalidIndexGivesNothing();
    void terminalNumberChangeRepaintsTheModuleRows();
    void removingAnUnknownRowChangesNothing();
    void iconsAreMadeOnceAndFollowTheState();

private:
    std::unique_ptr<QMdiArea> area;
    std::unique_ptr<DeviceTreeModel> model;
    std::unique_ptr<QSortFilterProxyModel> proxy;
    std::unique_ptr<QAbstractItemModelTester> modelTester;
    std::unique_ptr<QAbstractItemModelTester> proxyTester;
};

// One long run in which each step builds on the state left by the one before: empty, three
// terminals, a renumbering, a removal, traces, then a loaded file. Model and proxy are compared
// after nearly every step, because the model keeps the session's order and the proxy sorts by
// number.
void TestDeviceTreeModel::followsTheSessionThroughTerminalsTracesAndAReset()
{
    Config &config = *currentConfig();
    // Both folders keep their place while terminals and traces come and go, so these plain indexes
    // can be kept. After the model reset further down they are asked for afresh.
    const QModelIndex rtFolder = at(*model, {0, 1});
    const QModelIndex traceFolder = at(*model, {1});
    // Proxy indexes do not survive its sorting: ask again each time.
    const auto proxyRtFolder = [&] { return at(*proxy, {0, 1}); };
    const auto proxyTraceFolder = [&] { return at(*proxy, {1}); };

    // An empty configuration: each folder holds its command row alone.
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(childTexts(*model, QModelIndex()), QStringList({u("ЗОР-TK"), u("Просмотр")}));
    QCOMPARE(childTexts(*model, at(*model, {0})), QStringList({u("КШ\nСТОП"), u("ОУ"), u("МШ\nСТОП")}));
    QCOMPARE(childTexts(*model, rtFolder), QStringList({u("Добавить")}));
    QCOMPARE(childTexts(*model, traceFolder), QStringList({u("Открыть")}));
    QCOMPARE(childTexts(*proxy, proxyRtFolder()), QStringList({u("Добавить")}));
    QCOMPARE(childTexts(*proxy, proxyTraceFolder()), QStringList({u("Открыть")}));

    // Terminals 5, 1, 3: in the session's order in the model, by number
    // through the proxy.
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    RtConfig *rt5 = terminal(5);
    RtConfig *rt1 = terminal(1);
    RtConfig *rt3 = terminal(3);
    for (RtConfig *rt : {rt5, rt1, rt3})
        model->addRt(rt);
    QCOMPARE(inserted.count(), 3);
    // New terminals go in just before the command row. The three inserts are therefore reported as
    // rows 0, 1 and 2, and "Добавить" moves down from row 0 to row 3.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(inserted.at(i).at(0).value<QModelIndex>(), rtFolder);
        QCOMPARE(inserted.at(i).at(1).toInt(), i);
        QCOMPARE(inserted.at(i).at(2).toInt(), i);
    }
    // The model keeps no list of its own here: the very pointers passed to addRt() stand in the
    // session's configuration.
    QCOMPARE(config.rt, (std::vector<RtConfig *>{rt5, rt1, rt3}));
    QCOMPARE(childTexts(*model, rtFolder),
             QStringList({u("ОУ 5\nСТОП"), u("ОУ 1\nСТОП"), u("ОУ 3\nСТОП"), u("Добавить")}));
    QCOMPARE(childTexts(*proxy, proxyRtFolder()),
             QStringList({u("ОУ 1\nСТОП"), u("ОУ 3\nСТОП"), u("ОУ 5\nСТОП"), u("Добавить")}));

    // Terminal 5 becomes 2; the proxy sorts again when told.
    rt5->RT_Number = 2;
    // Writing the field alone signals nothing, so the change has to be announced.
    rt5->notifyRtNumberChanged();
    // The model answers a new number with dataChanged for the rows directly under the module, not
    // for the terminals below the folder. The proxy therefore has no cause to sort those again
    // until it is invalidated.
    proxy->invalidate();
    QCOMPARE(childTexts(*proxy, proxyRtFolder()),
             QStringList({u("ОУ 1\nСТОП"), u("ОУ 2\nСТОП"), u("ОУ 3\nСТОП"), u("Добавить")}));

    // The middle terminal of the session's list goes, and is deleted.
    QPointer<zor::core::IRtConfig> gone(rt1);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    model->removeRt(1);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).value<QModelIndex>(), rtFolder);
    QCOMPARE(removed.at(0).at(1).toInt(), 1);
    QVERIFY(gone.isNull());
    QCOMPARE(config.rt, (std::vector<RtConfig *>{rt5, rt3}));
    QCOMPARE(childTexts(*model, rtFolder), QStringList({u("ОУ 2\nСТОП"), u("ОУ 3\nСТОП"), u("Добавить")}));
    QCOMPARE(childTexts(*proxy, proxyRtFolder()), QStringList({u("ОУ 2\nСТОП"), u("ОУ 3\nСТОП"), u("Добавить")}));

    // Two traces open, the first closes.
    TraceWindow first(QStringLiteral("/data/traces/first run.zort"));
    TraceWindow second(QStringLiteral("/data/other/second.zort"));
    model->addTrace(&first);
    model->addTrace(&second);
    QCOMPARE(childTexts(*model, traceFolder),
             QStringList({u("first run.zort\n/data/traces"), u("second.zort\n/data/other"), u("Открыть")}));
    QCOMPARE(childTexts(*proxy, proxyTraceFolder()), childTexts(*model, traceFolder));
    model->removeTrace(&first);
    QCOMPARE(childTexts(*model, traceFolder), QStringList({u("second.zort\n/data/other"), u("Открыть")}));
    QCOMPARE(childTexts(*proxy, proxyTraceFolder()), childTexts(*model, traceFolder));
    QCOMPARE(model->traceOf(at(*model, {1, 0})), &second);

    // A window that is not in the list: no signal at all.
    {
        QSignalSpy aboutToRemove(model.get(), &QAbstractItemModel::rowsAboutToBeRemoved);
        QSignalSpy layout(model.get(), &QAbstractItemModel::layoutChanged);
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        // The spy still holds the removals of the terminal and of the first trace, which would
        // spoil the sum below.
        removed.clear();
        model->removeTrace(&first);
        model->removeTrace(nullptr);
        // Counts can't be negative, so a sum of zero means that none of the four signals came.
        QCOMPARE(aboutToRemove.count() + removed.count() + layout.count() + changed.count(), 0);
        QCOMPARE(model->rowCount(traceFolder), 2);
    }

    // A file with terminals 4 and 2 replaces the configuration; the traces
    // stay.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("two.zorcfg")).toStdString();
    {
        // A separate configuration, used only to write the file. The scope ends it before the
        // session loads, so the terminals found afterwards can come only from the file.
        Config scratch;
        scratch.rt.push_back(terminal(4));
        scratch.rt.push_back(terminal(2));
        qvo::io::ConfFile file(&scratch);
        file.save_as(path);
    }
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    // Loading replaces the session's terminals without going through addRt() or removeRt(). The
    // reset brackets it, so that the proxy and the testers drop their old indexes instead of using
    // rows that no longer exist.
    model->beginReset();
    DeviceSession::instance().confFile()->load(path);
    model->endReset();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(config.rt.size(), std::size_t(2));
    // The file keeps the order 4, 2 in which the terminals were written, and the proxy shows 2, 4.
    QCOMPARE(childTexts(*model, at(*model, {0, 1})), QStringList({u("ОУ 4\nСТОП"), u("ОУ 2\nСТОП"), u("Добавить")}));
    QCOMPARE(childTexts(*proxy, at(*proxy, {0, 1})), QStringList({u("ОУ 2\nСТОП"), u("ОУ 4\nСТОП"), u("Добавить")}));
    QCOMPARE(childTexts(*proxy, at(*proxy, {1})), QStringList({u("second.zort\n/data/other"), u("Открыть")}));
    // The window is destroyed at the end of this function, while the model lives on until
    // cleanup().
    model->removeTrace(&second);
}

// Each case sets flags on one device and names the text and picture its row must then show. The
// group flag changes the picture, choosing the one that ends in _cs, and leaves the text alone.
void TestDeviceTreeModel::textsAndPicturesByState_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("gui"); // control objects built
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<bool>("group");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("icon");

    const QString d = QStringLiteral(":/icons/devices/");
    // role, gui, running, waiting, group
    QTest::newRow("bc without control") << "bc" << false << false << false << true << u("КШ\nСТОП")
                                        << d + "bc_paused_cs.png";
    QTest::newRow("bc stopped") << "bc" << true << false << false << false << u("КШ\nСТОП") << d + "bc_paused.png";
    QTest::newRow("bc stopped, group") << "bc" << true << false << false << true << u("КШ\nСТОП")
                                       << d + "bc_paused_cs.png";
    // The waiting flag counts only while the controller runs; a stopped one keeps its stopped text
    // and picture.
    QTest::newRow("bc stopped, waiting flag")
        << "bc" << true << false << true << false << u("КШ\nСТОП") << d + "bc_paused.png";
    QTest::newRow("bc running") << "bc" << true << true << false << false << u("КШ\nРAБ") << d + "bc_running.png";
    QTest::newRow("bc running, group") << "bc" << true << true << false << true << u("КШ\nРAБ")
                                       << d + "bc_running_cs.png";
    // Waiting takes the place of the running text and picture. It is tried for the bus controller
    // alone.
    QTest::newRow("bc waiting") << "bc" << true << true << true << false << u("КШ\nЖДЕТ СИГН") << d + "bc_waiting.png";
    QTest::newRow("bc waiting, group") << "bc" << true << true << true << true << u("КШ\nЖДЕТ СИГН")
                                       << d + "bc_waiting_cs.png";
    QTest::newRow("rt without control") << "rt" << false << false << false << false << u("ОУ 7\nСТОП")
                                        << d + "rt_paused.png";
    QTest::newRow("rt stopped") << "rt" << true << false << false << false << u("ОУ 7\nСТОП") << d + "rt_paused.png";
    QTest::newRow("rt stopped, group") << "rt" << true << false << false << true << u("ОУ 7\nСТОП")
                                       << d + "rt_paused_cs.png";
    QTest::newRow("rt running") << "rt" << true << true << false << false << u("ОУ 7\nРАБ") << d + "rt_running.png";
    QTest::newRow("rt running, group") << "rt" << true << true << false << true << u("ОУ 7\nРАБ")
                                       << d + "rt_running_cs.png";
    QTest::newRow("mt stopped") << "mt" << true << false << false << false << u("МШ\nСТОП") << d + "mt_paused.png";
    QTest::newRow("mt stopped, group") << "mt" << true << false << false << true << u("МШ\nСТОП")
                                       << d + "mt_paused_cs.png";
    QTest::newRow("mt running") << "mt" << true << true << false << false << u("МШ\nРАБ") << d + "mt_running.png";
    QTest::newRow("mt running, group") << "mt" << true << true << false << true << u("МШ\nРАБ")
                                       << d + "mt_running_cs.png";
}

void TestDeviceTreeModel::textsAndPicturesByState()
{
    QFETCH(QString, role);
    QFETCH(bool, gui);
    QFETCH(bool, running);
    QFETCH(bool, waiting);
    QFETCH(bool, group);
    QFETCH(QString, text);
    QFETCH(QString, icon);

    Config &config = *currentConfig();
    // The terminal under test is the second one, so a row that wrongly took its state or number
    // from the first would be noticed.
    model->addRt(terminal(12));
    model->addRt(terminal(7));
    // Built after the terminals are added, so both are already in the configuration at that point.
    if (gui)
        DeviceSession::instance().createGui();

    zor::core::ISDConfig *cfg = nullptr;
    QModelIndex index;
    if (role == QLatin1String("bc")) {
        config.bc.common_start = group;
        cfg = &config.bc;
        index = at(*model, {0, 0});
        if (gui)
            bcControl(config)->waiting = waiting;
    } else if (role == QLatin1String("rt")) {
        config.rt[1]->common_start = group;
        cfg = config.rt[1];
        index = at(*model, {0, 1, 1});
    } else {
        config.mt.common_start = group;
        cfg = &config.mt;
        index = at(*model, {0, 2});
    }
    // Each data row that sets running also sets gui, so there is a control object to start.
    if (running)
        controlOf(cfg)->start();

    QCOMPARE(index.data(Qt::DisplayRole).toString(), text);
    QCOMPARE(imageOf(index.data(Qt::DecorationRole)), resourceImage(icon));
    // The same through the proxy.
    const QModelIndex shown = proxy->mapFromSource(index);
    QCOMPARE(shown.data(Qt::DisplayRole).toString(), text);
    // Two-digit numbers at their natural width, beside the first terminal.
    QCOMPARE(at(*model, {0, 1, 0}).data().toString(), u("ОУ 12\nСТОП"));
}

// Expected answers for one row of each kind in the tree. An empty configuration name means that
// configOf() gives null, and folder 0 means that the row is no folder.
void TestDeviceTreeModel::lookups_data()
{
    QTest::addColumn<QList<int>>("path");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("config"); // which configuration configOf gives
    QTest::addColumn<bool>("trace");     // traceOf gives the window
    QTest::addColumn<int>("folder");
    QTest::addColumn<bool>("addRow");
    QTest::addColumn<bool>("openRow");
    QTest::addColumn<int>("sortKey");

    // Terminals 9 and 4, one trace.
    QTest::newRow("module") << QList<int>{0} << 2 << "common" << false << 1 << false << false << 0;
    QTest::newRow("bc") << QList<int>{0, 0} << 3 << "bc" << false << 0 << false << false << 0;
    QTest::newRow("rt folder") << QList<int>{0, 1} << 4 << "" << false << 2 << false << false << 1;
    QTest::newRow("rt 9") << QList<int>{0, 1, 0} << 5 << "rt0" << false << 0 << false << false << 9;
    // Ids carry the row number in steps of 20: the second terminal has 5 + 1 * 20 = 25, and 25 %
    // 20 leads back to 5, the kind of a terminal. The sort key is the terminal's number, 4, not
    // its row.
    QTest::newRow("rt 4") << QList<int>{0, 1, 1} << 25 << "rt1" << false << 0 << false << false << 4;
    // The command row stands after the two terminals, hence row 2 here.
    QTest::newRow("add") << QList<int>{0, 1, 2} << 6 << "" << false << 0 << true << false << 32;
    QTest::newRow("mt") << QList<int>{0, 2} << 7 << "mt" << false << 0 << false << false << 2;
    QTest::newRow("trace folder") << QList<int>{1} << 8 << "" << false << 3 << false << false << 1;
    QTest::newRow("trace") << QList<int>{1, 0} << 9 << "" << true << 0 << false << false << 0;
    QTest::newRow("open") << QList<int>{1, 1} << 10 << "" << false << 0 << false << true << 1;
}

void TestDeviceTreeModel::lookups()
{
    QFETCH(QList<int>, path);
    QFETCH(int, id);
    QFETCH(QString, config);
    QFETCH(bool, trace);
    QFETCH(int, folder);
    QFETCH(bool, addRow);
    QFETCH(bool, openRow);
    QFETCH(int, sortKey);

    Config &c = *currentConfig();
    model->addRt(terminal(9));
    model->addRt(terminal(4));
    TraceWindow window(QStringLiteral("/data/t.zort"));
    model->addTrace(&window);

    QModelIndex index;
    for (int row : path)
        index = model->index(row, 0, index);
    QVERIFY(index.isValid());
    // internalId() is an unsigned pointer-sized integer, and QCOMPARE wants the same type on both
    // sides.
    QCOMPARE(int(index.internalId()), id);
    QCOMPARE(DeviceTreeModel::nodeKind(index), id % 20);
    QCOMPARE(index.flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);

    IConfig *expected = nullptr;
    if (config == QLatin1String("common"))
        expected = &c.common;
    else if (config == QLatin1String("bc"))
        expected = &c.bc;
    else if (config == QLatin1String("mt"))
        expected = &c.mt;
    else if (config == QLatin1String("rt0"))
        expected = c.rt[0];
    else if (config == QLatin1String("rt1"))
        expected = c.rt[1];
    QCOMPARE(model->configOf(index), expected);
    // The way back from configuration to row must end at the same index. Rows without a
    // configuration are left out, because indexOf(nullptr) is invalid.
    if (expected != nullptr)
        QCOMPARE(model->indexOf(expected), index);
    QCOMPARE(model->traceOf(index), trace ? &window : nullptr);
    QCOMPARE(model->folderKind(index), folder);
    // The second argument chooses the command: 0 asks for the row that adds a terminal, 1 for the
    // one that opens a trace.
    QCOMPARE(model->isActionRow(index, 0), addRow);
    QCOMPARE(model->isActionRow(index, 1), openRow);
    QCOMPARE(index.data(Qt::UserRole + 1).toInt(), sortKey);

    // Role 256 gives the model's own index, also through the proxy.
    QCOMPARE(index.data(Qt::UserRole).value<QModelIndex>(), index);
    const QModelIndex shown = proxy->mapFromSource(index);
    QVERIFY(shown.isValid());
    QCOMPARE(shown.data(Qt::UserRole).value<QModelIndex>(), index);

    // The window is local, so it leaves the model before it is destroyed.
    model->removeTrace(&window);
}

// The foreign terminal has the same number, 3, as the session's own. Only the session's object is
// found, so the lookup goes by object and not by number.
void TestDeviceTreeModel::indexOfAConfigurationFoundNowhereIsInvalid()
{
    model->addRt(terminal(3));
    Config foreign;
    foreign.rt.push_back(terminal(3));
    QVERIFY(!model->indexOf(nullptr).isValid());
    QVERIFY(!model->indexOf(&foreign.bc).isValid());
    QVERIFY(!model->indexOf(&foreign.common).isValid());
    QVERIFY(!model->indexOf(foreign.rt[0]).isValid());
    QVERIFY(model->indexOf(currentConfig()->rt[0]).isValid());
}

void TestDeviceTreeModel::invalidIndexGivesNothing()
{
    const QModelIndex none;
    for (int role : {int(Qt::DisplayRole), int(Qt::DecorationRole), int(Qt::UserRole), int(Qt::UserRole + 1)})
        QVERIFY(!model->data(none, role).isValid());
    QCOMPARE(model->flags(none), Qt::NoItemFlags);
    QVERIFY(model->configOf(none) == nullptr);
    QVERIFY(model->traceOf(none) == nullptr);
    QCOMPARE(model->folderKind(none), 0);
    QVERIFY(!model->isActionRow(none, 0));
    QVERIFY(!model->isActionRow(none, 1));
    // An invalid index stands for the root, whose kind is 1. Its internal id is 0, so this answer
    // can't come from id % 20.
    QCOMPARE(DeviceTreeModel::nodeKind(none), 1);
    // Just past the edge both ways: the tree has one column and two top-level rows.
    QVERIFY(!model->index(0, 1).isValid());
    QVERIFY(!model->index(2, 0).isValid());
}

void TestDeviceTreeModel::terminalNumberChangeRepaintsTheModuleRows()
{
    RtConfig *rt = terminal(6);
    model->addRt(rt);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    rt->RT_Number = 8;
    rt->notifyRtNumberChanged();
    QCOMPARE(changed.count(), 1);
    // One signal spans the three rows under the module, from the bus controller to the monitor.
    // The terminal's own row, one level deeper, is not in that range.
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), at(*model, {0, 0}));
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>(), at(*model, {0, 2}));
    // An empty list of roles means that any role may have changed, so views refresh both text and
    // picture.
    QVERIFY(changed.at(0).at(2).value<QVector<int>>().isEmpty());

    changed.clear();
    model->allDataChanged();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(at(*model, {0, 1, 0}).data().toString(), u("ОУ 8\nСТОП"));
}

void TestDeviceTreeModel::removingAnUnknownRowChangesNothing()
{
    model->addRt(terminal(1));
    QSignalSpy aboutToRemove(model.get(), &QAbstractItemModel::rowsAboutToBeRemoved);
    // With one terminal the only valid row is 0. Row 1 is the command row, which must not be taken
    // for a terminal, and -1 lies before the list.
    model->removeRt(1);
    model->removeRt(-1);
    model->addRt(nullptr);
    QCOMPARE(aboutToRemove.count(), 0);
    QCOMPARE(currentConfig()->rt.size(), std::size_t(1));
    // The terminal and the command row.
    QCOMPARE(model->rowCount(at(*model, {0, 1})), 2);
}

// A view asks for a row's icon at every measurement and paint; each picture
// is made once and handed out again, and a row still shows the picture of
// its state as that changes.
void TestDeviceTreeModel::iconsAreMadeOnceAndFollowTheState()
{
    Config &config = *currentConfig();
    // Out of the group, so the pictures expected below are those without _cs.
    config.bc.common_start = false;
    model->addRt(terminal(3));
    model->addRt(terminal(9));
    DeviceSession::instance().createGui();
    const QModelIndex bc = at(*model, {0, 0});
    const QModelIndex rt3 = at(*model, {0, 1, 0});
    const QModelIndex rt9 = at(*model, {0, 1, 1});
    const QModelIndex folder = at(*model, {0, 1});
    const auto iconAt = [](const QModelIndex &index) { return qvariant_cast<QIcon>(index.data(Qt::DecorationRole)); };

    // Copies of one QIcon share a cache key, while an icon built anew gets another even from the
    // same file. Equal keys thus show that the picture was handed out again, which comparing
    // pixels could not.
    const QIcon stopped = iconAt(bc);
    QCOMPARE(iconAt(bc).cacheKey(), stopped.cacheKey());
    QCOMPARE(iconAt(folder).cacheKey(), iconAt(folder).cacheKey());
    // Two terminals in the same state share one picture.
    QCOMPARE(iconAt(rt9).cacheKey(), iconAt(rt3).cacheKey());

    controlOf(&config.bc)->start();
    const QIcon running = iconAt(bc);
    QVERIFY(running.cacheKey() != stopped.cacheKey());
    QCOMPARE(imageOf(running), resourceImage(QStringLiteral(":/icons/devices/bc_running.png")));
    QCOMPARE(iconAt(bc).cacheKey(), running.cacheKey());
    controlOf(&config.bc)->stop();
    // The old key comes back after the stop: the stopped picture was kept while the running one
    // was shown.
    QCOMPARE(iconAt(bc).cacheKey(), stopped.cacheKey());
    QCOMPARE(imageOf(iconAt(bc)), resourceImage(QStringLiteral(":/icons/devices/bc_paused.png")));
}

// Makes the application object that widgets and icons need, then runs the slots. The generated
// .moc is included because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestDeviceTreeModel)
#include "test_devicetreemodel.moc"

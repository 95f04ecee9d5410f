// Bus controller window figures, offscreen unless QT_QPA_PLATFORM says
// otherwise.
//
// First, what the operator waits for after "Применить" in the settings
// window: the main window over the largest configuration (31 terminals with
// every response table full, 2000 bus-controller messages) from its own
// file, the controller's window open, a common setting that makes the
// controller re-check every message and changes row texts (mc_dis, or
// bc_brcst_dis), then "Применить"; the time from the click until the event
// loop has nothing left to do, over several rounds that switch the setting
// on and off, as min/median/max with the load average.  Goal: under 0.5 s.
// A round is over only once the settings window's periodic check has
// saved the configuration a second time (Apply leaves it marked modified
// after its own save, and the check comes up to 5 s later): the CPU time
// from the quiet until that save is done is a figure of its own, and the
// CPU figure covers both.
//
// With "save": "Сохранить" after a change, in the same main window over the
// largest configuration with the controller's window open: each round the
// operator types another frame time in the controller's window, the event
// loop goes quiet, then "Сохранить" is triggered; the time and CPU from the
// trigger until the event loop has nothing left to do (the file replaced
// by one holding the change), as min/median/max with the load average.
//
// With "open": the first opening of the controller's window after start-up,
// each run a process of its own over the same largest configuration: from
// the double-click on "КШ" in the device tree, with the operator's next
// click on the frame list queued behind it, until the list has been drawn
// and has taken that click, and until the event loop has nothing left to
// do.  Goal: drawn and answering within 0.5 s.
//
// Then, with "list": the shown window alone over a frame of mixed messages.
// Each figure is the median over several rounds of one list button (or a
// period keystroke) until the list is laid out and its viewport painted;
// then the re-check of every message after a change of mc_dis, and the
// selection of a message whose data words take as much room as the previous
// one's (no pause for the layout).  The same at twice the frame size shows
// how they grow.
//
//   bc_window_bench [rounds] [mc_dis|bc_brcst_dis]   (default 5, mc_dis)
//   bc_window_bench save [rounds]                    (default 10)
//   bc_window_bench open [runs]                      (default 5)
//   bc_window_bench list [messages]                  (default 2000)
#include "proc_cpu.h"

#include "bc_role.h"
#include "bccontrol.h"
#include "bcwindow.h"
#include "bcwindowform.h"
#include "comcfg.h"
#include "conffile.h"
#include "config_builders.h"
#include "devicesession.h"
#include "frame_list_rig.h"
#include "devicetreemodel.h"
#include "mainwindow_rig.h"
#include "mainwindowform.h"
#include "mt_window_rig.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListView>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

using namespace bctest;

namespace {

using Clock = std::chrono::steady_clock;
using BcEquip = zor::core::ISDEquipImpl<zor::device::BcConfig, BcControl, BcWindow>;

struct Rig
{
    explicit Rig(int messages)
    {
        resetConfig();
        setFrame(mixedFrame(messages));
        installBcRole();
        currentConfig()->bc.equip()->create();
        window = static_cast<BcWindow *>(currentConfig()->bc.equip()->window());
        window->resize(1400, 900);
        window->show();
        // The list's first layout may run in batches: the figures below
        // start once every row has its place and the list has been drawn.
        QListView *view = window->form()->frameView;
        const QModelIndex last = view->model()->index(view->model()->rowCount() - 1, 0);
        while (!view->visualRect(last).isValid())
            QCoreApplication::processEvents();
        settle();
        settle();
    }
    ~Rig()
    {
        currentConfig()->bc.equip()->destroy();
        BcEquip::factories() = zor::core::RoleFactories();
        resetConfig();
    }
    void settle()
    {
        QCoreApplication::processEvents();
        window->form()->frameView->viewport()->repaint();
    }
    void select(int row)
    {
        QListView *view = window->form()->frameView;
        view->selectionModel()->setCurrentIndex(view->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
        settle();
    }
    double measure(int rounds, const std::function<void(int)> &change)
    {
        std::vector<double> wall;
        for (int r = 0; r < rounds; ++r) {
            const auto start = Clock::now();
            change(r);
            settle();
            wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        std::sort(wall.begin(), wall.end());
        return wall[wall.size() / 2];
    }

    BcWindow *window = nullptr;
};

struct Figures
{
    double op[8];
};

const char *const kNames[] = {
    "New", "paste", "Delete", "moveup", "movedown", "period keystroke", "mc_dis re-check", "select, same area"};

Figures run(int messages)
{
    Rig rig(messages);
    const Ui_BcWindow &ui = *rig.window->form();
    const int mid = messages / 2;
    Figures f{};
    rig.select(mid);
    ui.copy_msg->click();
    f.op[0] = rig.measure(11, [&](int) {
        rig.select(mid);
        ui.new_msg->click();
    });
    f.op[1] = rig.measure(11, [&](int) {
        rig.select(mid);
        ui.paste_msg->click();
    });
    f.op[2] = rig.measure(11, [&](int) {
        rig.select(mid);
        ui.del_msg->click();
    });
    rig.select(mid);
    f.op[3] = rig.measure(11, [&](int) { ui.msg_up->click(); });
    f.op[4] = rig.measure(11, [&](int) { ui.msg_down->click(); });
    f.op[5] = rig.measure(11, [&](int r) { emit ui.frametime->valueEdited(1000 + r); });
    auto &common = currentConfig()->common;
    f.op[6] = rig.measure(3, [&](int) {
        common.mc_dis = !common.mc_dis;
        common.set_modified(true);
    });
    // Rows mid and mid + 5 are both of the two-data-word kind.
    const int same = mid - mid % 5;
    rig.select(same);
    f.op[7] = rig.measure(11, [&](int r) { rig.select(r % 2 ? same : same + 5); });
    return f;
}

// Runs the event loop until a pass over it finds nothing to do.
void untilQuiet()
{
    QAbstractEventDispatcher *events = QAbstractEventDispatcher::instance();
    while (events->processEvents(QEventLoop::AllEvents)) {}
}

// Runs the event loop, waiting for events, until done() holds; false when
// it does not within the time.
bool waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        // Sleeps until something happens; the main window's 200 ms poll
        // wakes it at the latest.
        QAbstractEventDispatcher::instance()->processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

QStringList rowTexts(const QListView *view)
{
    QStringList texts;
    const QAbstractItemModel *model = view->model();
    for (int i = 0; i < model->rowCount(); ++i)
        texts << model->index(i, 0).data().toString();
    return texts;
}

double loadAverage()
{
    double load[1] = {-1};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

void printSpread(const char *what, std::vector<double> v, const char *unit)
{
    std::sort(v.begin(), v.end());
    std::printf("  %-22s %9.1f %9.1f %9.1f %s\n", what, v.front(), v[v.size() / 2], v.back(), unit);
}

// The main window over the largest configuration, loaded from its own
// file (named in *file); false, said on the error output, when it is not
// shown.
bool showMaximal(mtwindowtest::MainRig &rig, QString *file)
{
    if (!rig.open()) {
        std::fprintf(stderr, "bc_window_bench: the module did not open\n");
        return false;
    }
    *file = rig.path(QStringLiteral("maximal.zorcfg"));
    {
        zor::device::Config config;
        modeltest::fill_maximal(config);
        qvo::io::ConfFile(&config).save_as(QFile::encodeName(*file).toStdString());
    }
    if (!rig.load(*file)) {
        std::fprintf(stderr, "bc_window_bench: the configuration did not load\n");
        return false;
    }
    rig.build();
    rig.window->resize(1600, 1000);
    rig.window->show();
    if (!QTest::qWaitForWindowExposed(rig.window.get())) {
        std::fprintf(stderr, "bc_window_bench: the main window did not show\n");
        return false;
    }
    return true;
}

// The controller's window of the configuration loaded, shown at the size
// the figures are taken at.
BcWindow *shownController()
{
    auto *bc = static_cast<BcWindow *>(currentConfig()->bc.equip()->window());
    bc->subWindow()->show();
    bc->subWindow()->resize(900, 800);
    return bc;
}

int applyFigures(int rounds, const char *setting)
{
    mtwindowtest::MainRig rig;
    QString file;
    if (!showMaximal(rig, &file))
        return 1;
    BcWindow *bc = shownController();
    rig.form().acComSettings->trigger();
    ComCfgDlg *settings = currentConfig()->common.com_cfg_dlg();
    auto *box = settings->findChild<QCheckBox *>(QStringLiteral("%1_cb").arg(QLatin1String(setting)));
    auto *buttons = settings->findChild<QDialogButtonBox *>();
    if (box == nullptr || buttons == nullptr) {
        std::fprintf(stderr, "bc_window_bench: no check box %s_cb in the settings window\n", setting);
        return 1;
    }
    untilQuiet();

    std::printf("\"Применить\" after a change of %s, %zu messages, %zu terminals, %.1f MB file\n", setting,
                currentConfig()->bc.messages.size(), currentConfig()->rt.size(), QFileInfo(file).size() / 1e6);
    std::printf("load average %.2f at the start\n", loadAverage());
    std::vector<double> wall, saveWait, secondSave, cpu;
    for (int r = 0; r < rounds; ++r) {
        const QStringList before = rowTexts(bc->form()->frameView);
        box->click();
        untilQuiet();
        QElapsedTimer clock;
        const double cpu0 = zor::bench::processCpuSeconds();
        clock.start();
        buttons->button(QDialogButtonBox::Apply)->click();
        untilQuiet();
        wall.push_back(clock.nsecsElapsed() / 1e6);
        // The second save: the settings window's check finds the
        // configuration still marked modified and saves it again.
        const double saveCpu0 = zor::bench::processCpuSeconds();
        QElapsedTimer saveClock;
        saveClock.start();
        if (!waitUntil([] { return !currentConfig()->common.is_modified(); }, 30000)) {
            std::fprintf(stderr, "bc_window_bench: no second save within 30 s\n");
            return 1;
        }
        untilQuiet();
        saveWait.push_back(saveClock.nsecsElapsed() / 1e6);
        secondSave.push_back(1000 * (zor::bench::processCpuSeconds() - saveCpu0));
        cpu.push_back(1000 * (zor::bench::processCpuSeconds() - cpu0));
        const QStringList after = rowTexts(bc->form()->frameView);
        int changed = 0;
        for (int i = 0; i < std::min(before.size(), after.size()); ++i)
            changed += before[i] != after[i] ? 1 : 0;
        std::printf(
            "  round %d (%s %s): %.1f ms wall, second save after %.0f ms (%.1f ms CPU), %.1f ms CPU, %d row texts "
            "changed\n",
            r + 1, setting, box->isChecked() ? "on" : "off", wall.back(), saveWait.back(), secondSave.back(),
            cpu.back(), changed);
    }
    std::printf("min / median / max over %d rounds (load average %.2f at the end)\n", rounds, loadAverage());
    printSpread("until quiet", wall, "ms  (goal < 500 ms)");
    printSpread("second save, CPU", secondSave, "ms  (waiting for it included)");
    printSpread("CPU, both", cpu, "ms");
    rig.close();
    return 0;
}

int saveFigures(int rounds)
{
    mtwindowtest::MainRig rig;
    QString file;
    if (!showMaximal(rig, &file))
        return 1;
    BcWindow *bc = shownController();
    untilQuiet();
    std::printf("\"Сохранить\" after a change of the frame time, %zu messages, %zu terminals, %.1f MB file\n",
                currentConfig()->bc.messages.size(), currentConfig()->rt.size(), QFileInfo(file).size() / 1e6);
    std::printf("load average %.2f at the start\n", loadAverage());
    std::vector<double> wall, cpu;
    for (int r = 0; r < rounds; ++r) {
        const QDateTime before = QFileInfo(file).lastModified();
        emit bc->form()->frametime->valueEdited(1001 + r % 2);
        untilQuiet();
        QElapsedTimer clock;
        const double cpu0 = zor::bench::processCpuSeconds();
        clock.start();
        rig.form().acSave->trigger();
        untilQuiet();
        wall.push_back(clock.nsecsElapsed() / 1e6);
        cpu.push_back(1000 * (zor::bench::processCpuSeconds() - cpu0));
        if (QFileInfo(file).lastModified() == before) {
            std::fprintf(stderr, "bc_window_bench: round %d did not write the file\n", r + 1);
            return 1;
        }
        std::printf("  round %d: %.1f ms wall, %.1f ms CPU\n", r + 1, wall.back(), cpu.back());
    }
    std::printf("min / median / max over %d rounds (load average %.2f at the end)\n", rounds, loadAverage());
    printSpread("until quiet", wall, "ms");
    printSpread("CPU", cpu, "ms");
    rig.close();
    return 0;
}

// Sees the frame list's viewport drawn and taking the queued click.
class ListWatch : public QObject
{
public:
    explicit ListWatch(QWidget *viewport) { viewport->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && drawnMs < 0)
            drawnMs = clock.nsecsElapsed() / 1e6;
        // The release comes once the press has been handled.
        if (event->type() == QEvent::MouseButtonRelease && answeredMs < 0)
            answeredMs = clock.nsecsElapsed() / 1e6;
        return false;
    }

    QElapsedTimer clock;
    double drawnMs = -1;
    double answeredMs = -1;
};

// The longest the event loop went without taking a posted event, which is
// how long a click could wait: it posts itself again on every pass.
class Stalls : public QObject
{
public:
    Stalls()
    {
        clock_.start();
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }
    void stop() { running_ = false; }
    double longestMs() const { return longest_; }

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        longest_ = std::max(longest_, clock_.nsecsElapsed() / 1e6);
        clock_.start();
        if (running_)
            QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        return true;
    }

private:
    QElapsedTimer clock_;
    double longest_ = 0;
    bool running_ = true;
};

// The one opening of a child process, printed as "open" and its figures.
int openChild()
{
    mtwindowtest::MainRig rig;
    QString file;
    if (!showMaximal(rig, &file))
        return 1;
    untilQuiet();
    QTreeView *tree = rig.window->deviceView();
    tree->expandAll();
    const QModelIndex row = mainwindow_test::proxyIndexOf(*rig.window,
                                                          rig.window->deviceModel()->indexOf(&currentConfig()->bc));
    untilQuiet();
    const QRect rect = tree->visualRect(row);
    auto *bc = static_cast<BcWindow *>(currentConfig()->bc.equip()->window());
    QWidget *viewport = bc->form()->frameView->viewport();
    if (!rect.isValid() || bc->subWindow() == nullptr || bc->subWindow()->isVisible()) {
        std::fprintf(stderr, "bc_window_bench: no hidden window under a shown \"КШ\" row\n");
        return 1;
    }
    ListWatch watch(viewport);
    const double cpu0 = zor::bench::processCpuSeconds();
    watch.clock.start();
    Stalls stalls;
    // A double-click as the window system delivers it: a click, then the
    // second press as a double-click.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    // The operator's next click, on the list's first row, waits behind
    // whatever the double-click left to do.
    const QPoint at(20, 10);
    QCoreApplication::postEvent(viewport, new QMouseEvent(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at),
                                                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(viewport, new QMouseEvent(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at),
                                                          Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    QListView *list = bc->form()->frameView;
    const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
    if (!waitUntil([&] { return watch.drawnMs >= 0 && watch.answeredMs >= 0 && list->visualRect(last).isValid(); },
                   120000)) {
        std::fprintf(stderr, "bc_window_bench: the list was not drawn and laid out, or took no click, in 120 s\n");
        return 1;
    }
    stalls.stop();
    untilQuiet();
    const double quietMs = watch.clock.nsecsElapsed() / 1e6;
    const double cpuMs = 1000 * (zor::bench::processCpuSeconds() - cpu0);
    std::printf("open\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%d\n", watch.drawnMs, watch.answeredMs, stalls.longestMs(),
                quietMs, cpuMs, bc->current());
    std::fflush(stdout);
    rig.close();
    return 0;
}

int openFigures(int runs)
{
    std::printf("first opening of \"КШ\" after start-up, largest configuration, %d runs, load average %.2f at the "
                "start\n",
                runs, loadAverage());
    std::vector<double> drawn, answered, stall, quiet, cpu;
    for (int r = 0; r < runs; ++r) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--open-child")});
        if (!process.waitForFinished(600000)) {
            process.kill();
            process.waitForFinished();
        }
        bool found = false;
        for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.split('\t');
            if (f.size() != 7 || f[0] != "open")
                continue;
            drawn.push_back(f[1].toDouble());
            answered.push_back(f[2].toDouble());
            stall.push_back(f[3].toDouble());
            quiet.push_back(f[4].toDouble());
            cpu.push_back(f[5].toDouble());
            found = true;
            std::printf("  run %d: drawn %.1f ms, click taken %.1f ms, longest stall %.1f ms, quiet %.1f ms, %.1f ms "
                        "CPU, current row %s\n",
                        r + 1, drawn.back(), answered.back(), stall.back(), quiet.back(), cpu.back(), f[6].constData());
        }
        if (!found) {
            std::fprintf(stderr, "bc_window_bench: run %d did not open the window\n", r + 1);
            return 1;
        }
    }
    std::printf("min / median / max over %d runs (load average %.2f at the end)\n", runs, loadAverage());
    printSpread("drawn", drawn, "ms");
    printSpread("click taken", answered, "ms  (goal < 500 ms)");
    printSpread("longest stall", stall, "ms  (the longest a click waits until laid out)");
    printSpread("until quiet", quiet, "ms");
    printSpread("CPU", cpu, "ms");
    return 0;
}

int listFigures(int messages)
{
    const Figures small = run(messages);
    const Figures large = run(2 * messages);
    std::printf("bus controller window, mixed messages, median ms until laid out and painted\n");
    std::printf("  %-18s %10d %10d %8s\n", "operation", messages, 2 * messages, "ratio");
    for (int i = 0; i < 8; ++i)
        std::printf("  %-18s %10.2f %10.2f %8.2f\n", kNames[i], small.op[i], large.op[i], large.op[i] / small.op[i]);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const bool list = argc > 1 && std::strcmp(argv[1], "list") == 0;
    const bool open = argc > 1 && std::strcmp(argv[1], "open") == 0;
    const bool save = argc > 1 && std::strcmp(argv[1], "save") == 0;
    const bool openChildRun = argc > 1 && std::strcmp(argv[1], "--open-child") == 0;
    // A home of its own: the rig's folders and the settings go there.
    QTemporaryDir home(QDir::temp().filePath(QStringLiteral("bc-window-bench-XXXXXX")));
    if (!list)
        qputenv("HOME", QFile::encodeName(home.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VELNORA"));
    if (list)
        return listFigures(argc > 2 ? std::max(10, std::atoi(argv[2])) : 2000);
    if (open)
        return openFigures(argc > 2 ? std::max(1, std::atoi(argv[2])) : 5);
    if (openChildRun)
        return openChild();
    if (save)
        return saveFigures(argc > 2 ? std::max(1, std::atoi(argv[2])) : 10);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const char *setting = argc > 2 ? argv[2] : "mc_dis";
    return applyFigures(rounds, setting);
}

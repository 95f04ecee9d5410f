// Bus controller window figures: the shown window over a frame of mixed
// messages, offscreen.  Each figure is the median over several rounds of one
// list button (or a period keystroke) until the list is laid out and its
// viewport painted; then the re-check of every message after a change of
// mc_dis, and the selection of a message whose data words take as much room
// as the previous one's (no pause for the layout).  The same at twice the
// frame size shows how they grow.  The re-check's goal: under 200 ms at
// 2000 messages, printed as the ratio of its time to the goal.
//
//   QT_QPA_PLATFORM=offscreen bc_window_bench [messages]   (default 2000)
#include "bc_role.h"
#include "bccontrol.h"
#include "bcwindow.h"
#include "bcwindowform.h"
#include "devicesession.h"
#include "frame_list_rig.h"

#include <QApplication>
#include <QListView>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int messages = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
    const Figures small = run(messages);
    const Figures large = run(2 * messages);
    std::printf("bus controller window, mixed messages, median ms until laid out and painted\n");
    std::printf("  %-18s %10d %10d %8s\n", "operation", messages, 2 * messages, "ratio");
    for (int i = 0; i < 8; ++i)
        std::printf("  %-18s %10.2f %10.2f %8.2f\n", kNames[i], small.op[i], large.op[i], large.op[i] / small.op[i]);
    constexpr double kRecheckGoalMs = 200;
    std::printf("mc_dis re-check of %d messages: %.2f ms, %.2f of the goal (< %.0f ms at 2000)\n", messages,
                small.op[6], small.op[6] / kRecheckGoalMs, kRecheckGoalMs);
    return 0;
}

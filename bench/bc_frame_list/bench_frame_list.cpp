// Frame list figures: a shown list of mixed messages in the bus controller's
// frame, 800 pixels high, offscreen.  Each figure is the median over several
// rounds of one change with its announcement or refresh, the view's layout
// and a paint of the viewport: a single row's refresh, an insert, a removal,
// a move, and a width-mode switch (every row typeset again).  The single-row
// refresh is measured at two frame sizes to show how it grows with the frame.
//
//   QT_QPA_PLATFORM=offscreen bc_frame_list_bench [messages]   (default 2000)
#include "bccontrol.h"
#include "bcmessagetext.h"
#include "devicesession.h"
#include "frame_list_rig.h"
#include "frameitemdelegate.h"
#include "framemodel.h"

#include <QApplication>
#include <QListView>
#include <QStyle>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

using namespace bctest;

namespace {

using Clock = std::chrono::steady_clock;

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

struct Figure
{
    double wallMs;
    double cpuMs;
};

class ListView : public QListView
{
public:
    void layOutAndPaint()
    {
        executeDelayedItemsLayout();
        viewport()->repaint();
    }
};

struct Rig
{
    explicit Rig(int messages)
    {
        setFrame(mixedFrame(messages));
        model = std::make_unique<FrameModel>(&currentConfig()->bc);
        delegate.html = true;
        view.setWordWrap(true);
        view.setUniformItemSizes(false);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.setItemDelegate(&delegate);
        view.setModel(model.get());
        const int width = delegate.textWidth(BcMessageText::widthSample(msglayout::WidthMode::Wide), 0)
                          + view.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
        view.resize(width, 800);
        view.show();
        model->setWidthMode(msglayout::WidthMode::Wide);
        view.layOutAndPaint();
        QCoreApplication::processEvents();
    }
    ~Rig() { view.setModel(nullptr); }

    // The median of the rounds of one change, each laid out and painted.
    Figure measure(int rounds, const std::function<void(int)> &change)
    {
        std::vector<double> wall, cpu;
        for (int r = 0; r < rounds; ++r) {
            const auto start = Clock::now();
            const double cpuStart = cpuSeconds();
            change(r);
            view.layOutAndPaint();
            cpu.push_back((cpuSeconds() - cpuStart) * 1e3);
            wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            QCoreApplication::processEvents();
        }
        std::sort(wall.begin(), wall.end());
        std::sort(cpu.begin(), cpu.end());
        return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
    }

    std::unique_ptr<FrameModel> model;
    FrameItemDelegate delegate;
    ListView view;
};

void print(const char *what, const Figure &f)
{
    std::printf("  %-34s %9.2f ms wall %9.2f ms cpu\n", what, f.wallMs, f.cpuMs);
}

Figure singleRowRefresh(Rig &rig, int messages)
{
    return rig.measure(21, [&rig, messages](int r) {
        // The word count of a message in the middle changes and back.
        zor::device::BcMessage *m = currentConfig()->bc.messages[std::size_t(messages / 2)];
        if (r % 2)
            m->datawords.pop_back();
        else
            m->datawords.push_back(dw(false, 0x5555));
        rig.model->refreshRow(messages / 2);
    });
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int messages = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
    ControlRig control;
    auto &list = currentConfig()->bc.messages;

    std::printf("frame list, %d mixed messages, view 800 px high, width mode 2\n", messages);
    Figure refresh2000{};
    {
        Rig rig(messages);
        refresh2000 = singleRowRefresh(rig, messages);
        print("refreshRow", refresh2000);
        const int mid = messages / 2;
        print("insert (middle)", rig.measure(11, [&](int) {
            rig.model->beginInsertAfter(mid - 1);
            list.insert(list.begin() + mid, makeMessage(twoWords(3000)));
            rig.model->endInsert();
        }));
        print("removal (middle)", rig.measure(11, [&](int) {
            rig.model->beginRemove(mid);
            delete list[std::size_t(mid)];
            list.erase(list.begin() + mid);
            rig.model->endRemove();
        }));
        print("move down (middle)", rig.measure(11, [&](int) {
            rig.model->beginMoveDown(mid);
            std::swap(list[std::size_t(mid)], list[std::size_t(mid + 1)]);
            rig.model->endMove();
        }));
        print("width-mode switch (all rows)",
              rig.measure(6, [&](int r) { rig.model->setWidthMode(msglayout::WidthMode(r % 2 ? 2 : 1)); }));
    }
    {
        Rig rig(2 * messages);
        const Figure refresh4000 = singleRowRefresh(rig, 2 * messages);
        std::printf("frame list, %d mixed messages\n", 2 * messages);
        print("refreshRow", refresh4000);
        std::printf("  refreshRow at %d / at %d: %.2f (wall), %.2f (cpu)\n", 2 * messages, messages,
                    refresh4000.wallMs / refresh2000.wallMs, refresh4000.cpuMs / refresh2000.cpuMs);
    }
    return 0;
}

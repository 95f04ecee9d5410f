// Trace viewer figures over generated traces of 1M and 100M messages
// (burst appends; four formats on both buses, a parity fault now and
// then), each as a side-index recording and merged:
//   - open, bind and first paint;
//   - showPage to 0, the end, the middle and 1,000 random positions, each
//     with its paint, cold (the files dropped from the page cache) and warm:
//     p50, p99 and max;
//   - the process's peak resident size (VmHWM) after those;
//   - navigation, warm, each step with its paint: PageDown and PageUp
//     runs, line steps, wheel turns, 1,000 slider drags (press, three
//     moves, release) to random places over the whole range, and width
//     changes (expand and shrink with the queued relayout): p50, p99, max
//     and p99 as a ratio to 50 ms; VmHWM again afterwards.
//
//   tracewin_bench [folder] [millions ...]     (default: TMPDIR, 1 100)
//
// The traces stay in the folder (about 4.5 GB for 100M messages) and are
// reused by later runs.
#include "proc_memory.h"
#include "tracefile.h"
#include "tracewin.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <random>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

constexpr quint64 kWordTicks = 80;
constexpr quint64 kSecond = 4000000;
constexpr quint64 kBurst = 100000;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

WordRecord word(quint16 value, bool sync, quint64 start, bool busB)
{
    WordRecord w;
    w.word = value | (sync ? WordRecord::CS_DS : 0u);
    w.stamp = quint32((start + kWordTicks + 4) % kSecond) | quint32((start + 16) & 0x7F) << 24
              | (busB ? WordRecord::CH_B_A : 0u);
    return w;
}

// Message i: BC to RT with 1-4 data words, RT to BC with 2, a mode code,
// or a command left unanswered; odd messages on bus B; every 97th status
// word with a parity fault.
void makeMessage(quint64 i, quint64 start, std::vector<WordRecord> &out)
{
    out.clear();
    const bool busB = i & 1;
    const unsigned rt = 1 + unsigned(i % 30);
    quint64 t = start;
    const auto put = [&](quint16 v, bool sync, quint64 gap) {
        t += gap;
        out.push_back(word(v, sync, t, busB));
        t += kWordTicks;
    };
    switch (i % 4) {
    case 0: {
        const unsigned n = 1 + unsigned(i % 4);
        put(quint16(rt << 11 | 1 << 5 | n), true, 0);
        for (unsigned d = 0; d < n; ++d)
            put(quint16(i + d), false, 0);
        put(quint16(rt << 11), true, 40);
        break;
    }
    case 1:
        put(quint16(rt << 11 | 0x400 | 2 << 5 | 2), true, 0);
        put(quint16(rt << 11), true, 40);
        put(quint16(i), false, 0);
        put(quint16(i >> 16), false, 0);
        break;
    case 2:
        put(quint16(rt << 11 | 0x400 | 2), true, 0);
        put(quint16(rt << 11), true, 40);
        break;
    default:
        put(quint16(rt << 11 | 3 << 5 | 1), true, 0);
        break;
    }
    if (i % 97 == 0 && out.size() > 1)
        out.back().word |= WordRecord::PAR_ERR | WordRecord::WORD_ERROR;
}

bool generate(const QString &path, quint64 count)
{
    TraceFile file;
    if (!file.create(path))
        return false;
    std::vector<WordRecord> words;
    quint64 start = 1000;
    for (quint64 i = 0; i < count; i += kBurst) {
        if (!file.setBuffered(true))
            return false;
        for (quint64 j = i; j < std::min(count, i + kBurst); ++j) {
            makeMessage(j, start, words);
            const quint64 duration = (words.size() + 1) * kWordTicks + 40;
            if (!file.append(words.data(), quint32(words.size()), start, quint16(duration), quint8(j & 1)))
                return false;
            start += duration + 100;
        }
        if (!file.setBuffered(false))
            return false;
    }
    return file.close(false);
}

void dropCache(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd >= 0) {
        // Dirty pages stay cached: write them out first.
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

struct Stats
{
    double p50, p99, max;
};

Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const auto at = [&v](double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size())))]; };
    return {at(0.5), at(0.99), v.back()};
}

} // namespace

// Drives the viewer as its navigation does: the pager's moves, the paint
// area's paints and wheel turns.
class TracewinBench
{
public:
    static QWidget *area(Tracewin &w) { return w.findChild<PaintRedir *>(); }
    static void show(Tracewin &w, quint64 position)
    {
        w.pager().showPage(position, -1);
        area(w)->repaint();
    }
    static void paint(Tracewin &w) { area(w)->repaint(); }
    static QSlider *slider(Tracewin &w);
    static void wheel(Tracewin &w, int dy)
    {
        const QPoint at(20, 20);
        QWheelEvent event(at, area(w)->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(area(w), &event);
    }
    static void settle(Tracewin &w)
    {
        QCoreApplication::processEvents();
        area(w)->repaint();
    }
};

namespace {

struct SliderPeek : QSlider
{
    using QSlider::initStyleOption;
};

void sendMouse(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Presses the slider's handle, moves it in three steps to `value`'s place
// and lets it go, as a person drags it.
void dragSlider(QSlider *slider, int value)
{
    QStyleOptionSlider option;
    (slider->*(&SliderPeek::initStyleOption))(&option);
    QStyle *style = slider->style();
    const QRect handle = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const QRect groove = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
    const QPoint press = handle.center();
    const int span = groove.bottom() - handle.height() + 1 - groove.y();
    const int targetY = groove.y()
                        + QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), value, span,
                                                          option.upsideDown)
                        + (press.y() - handle.y());
    sendMouse(slider, QEvent::MouseButtonPress, press, Qt::LeftButton);
    for (int step = 1; step <= 3; ++step)
        sendMouse(slider, QEvent::MouseMove, QPoint(press.x(), press.y() + (targetY - press.y()) * step / 3),
                  Qt::LeftButton);
    sendMouse(slider, QEvent::MouseButtonRelease, QPoint(press.x(), targetY), Qt::NoButton);
}

double threadCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

void printNavigation(const char *what, const std::vector<double> &wall, const std::vector<double> &cpu)
{
    const Stats s = stats(wall);
    const Stats c = stats(cpu);
    std::printf("    %-18s n %4zu wall p50 %6.2f p99 %6.2f max %7.2f ms p99/50ms %.3f | cpu p50 %6.2f p99 %6.2f ms "
                "p99/50ms %.3f\n",
                what, wall.size(), s.p50, s.p99, s.max, s.p99 / 50.0, c.p50, c.p99, c.p99 / 50.0);
}

} // namespace

QSlider *TracewinBench::slider(Tracewin &w)
{
    return w.findChild<QSlider *>(QStringLiteral("slider"));
}

// Navigation figures, warm: every step is timed with the paint it causes.
static void runNavigation(Tracewin &w, quint64 count)
{
    // Wall time, and the thread's own processor time beside it: on a busy
    // machine the wall time also counts the waits for a processor.
    struct Times
    {
        std::vector<double> wall, cpu;
    };
    const auto timed = [&w](Times &into, const std::function<void()> &step) {
        const double cpu = threadCpuMs();
        const Clock::time_point t = Clock::now();
        step();
        TracewinBench::paint(w);
        into.wall.push_back(msSince(t));
        into.cpu.push_back(threadCpuMs() - cpu);
    };
    Times pageDown, pageUp, lines, wheel, drags, widths;
    TracewinBench::show(w, count / 3);
    for (int i = 0; i < 500; ++i)
        timed(pageDown, [&w] { w.scrollPgDown(); });
    for (int i = 0; i < 500; ++i)
        timed(pageUp, [&w] { w.scrollPgUp(); });
    for (int i = 0; i < 500; ++i)
        timed(lines, [&w] { w.scrollDown(); });
    for (int i = 0; i < 500; ++i)
        timed(lines, [&w] { w.scrollUp(); });
    for (int i = 0; i < 1000; ++i)
        timed(wheel, [&w, i] { TracewinBench::wheel(w, i % 2 ? 120 : -120); });
    std::mt19937 random(1214);
    QSlider *slider = TracewinBench::slider(w);
    for (int i = 0; i < 1000; ++i) {
        const int value = int(random() % 1000);
        timed(drags, [slider, value] { dragSlider(slider, value); });
    }
    for (int i = 0; i < 200; ++i)
        timed(widths, [&w, i] {
            if (i % 4 < 2)
                w.expand();
            else
                w.shrink();
            TracewinBench::settle(w);
        });
    printNavigation("PageDown", pageDown.wall, pageDown.cpu);
    printNavigation("PageUp", pageUp.wall, pageUp.cpu);
    printNavigation("lines (Down, Up)", lines.wall, lines.cpu);
    printNavigation("wheel", wheel.wall, wheel.cpu);
    printNavigation("slider drags", drags.wall, drags.cpu);
    printNavigation("width changes", widths.wall, widths.cpu);
}

static void run(const QString &path, quint64 count, const char *form)
{
    const QStringList files = {path, path + QStringLiteral(".index")};
    for (const QString &f : files)
        dropCache(f);
    const Clock::time_point t0 = Clock::now();
    TraceFile file;
    if (!file.open(path)) {
        std::printf("cannot open %s\n", qPrintable(path));
        return;
    }
    QWidget outer;
    auto *layout = new QHBoxLayout(&outer);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *viewer = new Tracewin(&outer, &outer);
    layout->addWidget(viewer);
    Tracewin &w = *viewer;
    outer.resize(900, 700);
    outer.show();
    // Paints reach only an exposed window.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    w.setTraceFile(&file);
    TracewinBench::paint(w);
    const double first = msSince(t0);

    std::mt19937_64 random(20261214);
    std::vector<quint64> positions = {0, count - 1, count / 2};
    for (int i = 0; i < 1000; ++i)
        positions.push_back(random() % count);
    for (bool cold : {true, false}) {
        std::vector<double> fixed, randoms;
        for (size_t i = 0; i < positions.size(); ++i) {
            if (cold) {
                for (const QString &f : files)
                    dropCache(f);
            }
            const Clock::time_point t = Clock::now();
            TracewinBench::show(w, positions[i]);
            (i < 3 ? fixed : randoms).push_back(msSince(t));
        }
        const Stats s = stats(randoms);
        std::printf("%9llu %-6s %-4s first paint %7.1f ms | 0 %6.2f end %6.2f middle %6.2f | random p50 %6.2f "
                    "p99 %6.2f max %6.2f ms\n",
                    static_cast<unsigned long long>(count), form, cold ? "cold" : "warm", first, fixed[0], fixed[1],
                    fixed[2], s.p50, s.p99, s.max);
    }
    std::printf("    VmHWM after the page moves %ld kB\n", zor::bench::procStatusKiB("VmHWM"));
    runNavigation(w, count);
    std::printf("    VmHWM after navigation     %ld kB\n", zor::bench::procStatusKiB("VmHWM"));
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    std::vector<quint64> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(quint64(std::atoll(argv[i])) * 1000000);
    if (sizes.empty())
        sizes = {1000000, 100000000};
    for (quint64 count : sizes) {
        const QString side = QDir(folder).filePath(QStringLiteral("tracewin_bench_%1.trc").arg(count));
        const QString merged = QDir(folder).filePath(QStringLiteral("tracewin_bench_%1_merged.trc").arg(count));
        if (!QFileInfo::exists(side + QStringLiteral(".index"))) {
            const Clock::time_point t = Clock::now();
            if (!generate(side, count)) {
                std::printf("cannot write %s\n", qPrintable(side));
                return 1;
            }
            std::printf("generated %llu messages in %.1f s\n", static_cast<unsigned long long>(count),
                        msSince(t) / 1000);
        }
        if (!QFileInfo::exists(merged)) {
            QFile::remove(merged + QStringLiteral(".index"));
            if (!QFile::copy(side, merged)
                || !QFile::copy(side + QStringLiteral(".index"), merged + QStringLiteral(".index"))) {
                std::printf("cannot copy %s\n", qPrintable(side));
                return 1;
            }
            TraceFile file;
            if (!file.open(merged) || !file.close(true)) {
                std::printf("cannot merge %s\n", qPrintable(merged));
                return 1;
            }
        }
        run(side, count, "side");
        run(merged, count, "merged");
    }
    std::printf("VmHWM %ld kB\n", zor::bench::procStatusKiB("VmHWM"));
    return 0;
}

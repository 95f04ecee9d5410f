// The program's start-up as the operator meets it, with the largest
// configuration the workbench holds (31 terminals with every response
// table full, 2000 bus-controller messages): the real start-up path on the
// simulated module, OK clicked in the device selection, until the main
// window is shown and the event loop has nothing left to do.  Each run is a
// process of its own (the device session is one per process) with a fresh
// home whose settings name the file.  Printed per run: wall and CPU seconds
// from OK to quiet, resident memory then and at its peak, whether the file
// was written; then min/median/max with the load average.  Goal: under 2 s.
//
// With --other, the file is instead a 200 MB XML document of another
// program, in the configuration's words (then one whose root comes after a
// comment of 200 MB): timed from OK to the start's
// refusal box, with the memory the refusal took (the peak over the resident
// size at OK) and whether the file was left as it was.  Goal: under 1 s and
// under 64 MB.
//
//   startup_bench [--other] [runs]   (default 5; QT_QPA_PLATFORM as given,
//                                     else offscreen)
#include "proc_cpu.h"
#include "proc_memory.h"

#include "config.h"
#include "config_builders.h"
#include "conffile.h"
#include "modal_answerer.h"
#include "startup.h"

#include <QAbstractEventDispatcher>
#include <QDateTime>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Forgets the process's peak resident size, so that VmHWM counts from now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Answers the device choice as the operator does: the first device
// selected, then OK, with atOk run just before the click (where the timing
// starts); a choice without devices is cancelled.
void answerDeviceChoice(zor::test::ModalAnswerer &answerer, std::function<void()> atOk)
{
    answerer.answerNextWith([atOk = std::move(atOk)](QWidget *modal) {
        auto *buttons = modal->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        auto *table = modal->findChild<QTableWidget *>(QStringLiteral("table"));
        if (buttons == nullptr || table == nullptr || table->rowCount() == 0) {
            static_cast<QDialog *>(modal)->reject();
            return;
        }
        table->selectRow(0);
        atOk();
        buttons->button(QDialogButtonBox::Ok)->click();
    });
}

// The child on a document of another kind: from OK to the refusal box.
int refusedChild()
{
    int argc = 1;
    char name[] = "startup_bench";
    char *argv[] = {name, nullptr};
    QApplication application(argc, argv);

    QElapsedTimer wall;
    double cpu0 = 0;
    long rssAtOk = 0;
    zor::test::ModalAnswerer answerer;
    answerDeviceChoice(answerer, [&] {
        rssAtOk = zor::bench::procStatusKiB("VmRSS");
        resetPeak();
        cpu0 = zor::bench::processCpuSeconds();
        wall.start();
    });
    answerer.answerNextWith([&](QWidget *modal) {
        const double seconds = wall.nsecsElapsed() / 1e9;
        const double cpu = zor::bench::processCpuSeconds() - cpu0;
        const auto *box = qobject_cast<QMessageBox *>(modal);
        std::printf("refused\t%.3f\t%.3f\t%ld\t%ld\t%s\n", seconds, cpu, rssAtOk, zor::bench::procStatusKiB("VmHWM"),
                    box != nullptr && box->text().contains(QStringLiteral("не является файлом конфигурации")) ? "yes"
                                                                                                              : "no");
        std::fflush(stdout);
        static_cast<QDialog *>(modal)->accept();
    });
    return runWorkbench(application);
}

// Writes about bytes of another program's XML whose sections bear the
// configuration's names over other content; behind a comment of as many
// bytes where commented, so that the refusal has to read through it all.
bool writeOtherDocument(const QString &file, qint64 bytes, bool commented)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray item = "<item><rsname>VXI0::5::INSTR</rsname><common>x</common><bc><p>" + QByteArray(1000, 'y')
                            + "</p></bc></item>\n";
    const QByteArray piece = commented ? QByteArray(1024 * 1024, 'c') : item.repeated(1024);
    if (out.write(commented ? "<!--" : "<project>\n") < 0)
        return false;
    for (qint64 written = 0; written < bytes; written += piece.size())
        if (out.write(piece) != piece.size())
            return false;
    return out.write(commented ? "-->\n<project>\n" + item + "</project>\n" : QByteArray("</project>\n")) > 0;
}

// The parent's side of --other: runs children on a 200 MB document of each
// shape.
int benchOther(int runs, const QTemporaryDir &dir);
int benchOtherDocument(int runs, const QTemporaryDir &dir, bool commented);

// The child: the program's body, timed from the click on OK.
int child()
{
    int argc = 1;
    char name[] = "startup_bench";
    char *argv[] = {name, nullptr};
    QApplication application(argc, argv);

    QElapsedTimer wall;
    double cpu0 = 0;
    zor::test::ModalAnswerer answerer;
    answerDeviceChoice(answerer, [&] {
        const struct mallinfo2 heap = mallinfo2();
        std::printf("ok\t%ld\t%zu\n", zor::bench::procStatusKiB("VmRSS"), (heap.uordblks + heap.hblkhd) / 1024);
        cpu0 = zor::bench::processCpuSeconds();
        wall.start();
    });

    // Once the main window shows: the event loop is quiet when a pass over
    // it finds nothing to do (the window's own 200 ms poll may still come).
    QTimer watcher;
    watcher.setInterval(1);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *main = qobject_cast<QMainWindow *>(w);
            if (main == nullptr || !main->isVisible())
                continue;
            watcher.stop();
            QAbstractEventDispatcher *events = QAbstractEventDispatcher::instance();
            while (events->processEvents(QEventLoop::AllEvents)) {}
            const double seconds = wall.nsecsElapsed() / 1e9;
            const double cpu = zor::bench::processCpuSeconds() - cpu0;
            // The heap's blocks in use, and what it holds from the system
            // (freed blocks it kept included).
            const struct mallinfo2 heap = mallinfo2();
            std::printf("run\t%.3f\t%.3f\t%ld\t%ld\t%zu\t%zu\n", seconds, cpu, zor::bench::procStatusKiB("VmRSS"),
                        zor::bench::procStatusKiB("VmHWM"), (heap.uordblks + heap.hblkhd) / 1024,
                        (heap.arena + heap.hblkhd) / 1024);
            std::fflush(stdout);
            main->close();
            return;
        }
    });
    watcher.start();
    return runWorkbench(application);
}

struct Figure
{
    double wall, cpu, rssMiB, peakMiB, heapUsedMiB, heapHeldMiB;
};

void printSpread(const char *what, std::vector<double> v, const char *unit)
{
    std::sort(v.begin(), v.end());
    std::printf("  %-26s %9.3f %9.3f %9.3f %s\n", what, v.front(), v[v.size() / 2], v.back(), unit);
}

double loadAverage()
{
    double load[1] = {-1};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}


// A fresh home whose settings name the file, for one child.
QProcessEnvironment childEnvironment(const QTemporaryDir &dir, int run, const QString &file)
{
    const QString home = QDir(dir.path()).filePath(QStringLiteral("home%1").arg(run));
    QDir().mkpath(home + QStringLiteral("/.config"));
    {
        QSettings settings(home + QStringLiteral("/.config/VELNORA/startup_bench.conf"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("devices/VXI#0#5/configfile"), file);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

QString stampOf(const QString &file)
{
    struct stat st;
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return QString();
    return QStringLiteral("%1 %2 %3.%4").arg(st.st_ino).arg(st.st_size).arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec);
}

int benchOther(int runs, const QTemporaryDir &dir)
{
    for (const bool commented : {false, true}) {
        if (benchOtherDocument(runs, dir, commented) != 0)
            return 1;
    }
    return 0;
}

int benchOtherDocument(int runs, const QTemporaryDir &dir, bool commented)
{
    const QString file = QDir(dir.path()).filePath(QStringLiteral("project.zorcfg"));
    if (!writeOtherDocument(file, 200 * 1000 * 1000, commented)) {
        std::fprintf(stderr, "startup_bench: cannot write %s\n", qPrintable(file));
        return 1;
    }
    std::printf("start-up with %s, another program's document (%.1f MB%s), %d runs, load average %.2f at the start\n",
                qPrintable(QFileInfo(file).fileName()), QFileInfo(file).size() / 1e6,
                commented ? ", its root behind a comment of all but a few bytes" : "", runs, loadAverage());
    const QString stamp = stampOf(file);
    std::vector<double> wall, cpu, grown, peak;
    int kept = 0;
    for (int r = 0; r < runs; ++r) {
        QProcess process;
        process.setProcessEnvironment(childEnvironment(dir, r, file));
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--other-child")});
        if (!process.waitForFinished(600000)) {
            process.kill();
            process.waitForFinished();
        }
        bool found = false;
        for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.split('\t');
            if (f.size() != 6 || f[0] != "refused")
                continue;
            found = true;
            wall.push_back(f[1].toDouble());
            cpu.push_back(f[2].toDouble());
            peak.push_back(f[4].toDouble() / 1024);
            grown.push_back((f[4].toDouble() - f[3].toDouble()) / 1024);
            const bool left = stampOf(file) == stamp && !QFileInfo::exists(file + QStringLiteral(".lock"));
            kept += left ? 1 : 0;
            std::printf("  run %d: %.3f s wall, %.3f s CPU, peak %.0f MiB resident (%.1f MiB over OK), refused as no "
                        "configuration: %s, exit %d, file %s\n",
                        r + 1, wall.back(), cpu.back(), peak.back(), grown.back(), f[5].constData(), process.exitCode(),
                        left ? "left as it was" : "CHANGED");
        }
        if (!found) {
            std::fprintf(stderr, "startup_bench: run %d did not reach the refusal\n", r + 1);
            return 1;
        }
    }
    std::printf("OK to the refusal box, min / median / max over %d runs (load average %.2f at the end)\n", runs,
                loadAverage());
    printSpread("wall", wall, "s  (goal < 1 s)");
    printSpread("CPU", cpu, "s");
    printSpread("peak over resident at OK", grown, "MiB  (goal < 64 MiB)");
    printSpread("resident at its peak", peak, "MiB");
    std::printf("  file left as it was, no lock beside it, in %d of %d runs\n", kept, runs);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return child();
    if (argc > 1 && std::strcmp(argv[1], "--other-child") == 0)
        return refusedChild();

    QCoreApplication app(argc, argv);
    const bool other = argc > 1 && std::strcmp(argv[1], "--other") == 0;
    const int at = other ? 2 : 1;
    const int runs = argc > at ? std::max(1, std::atoi(argv[at])) : 5;

    QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("startup-bench-XXXXXX")));
    if (other)
        return benchOther(runs, dir);
    const QString file = QDir(dir.path()).filePath(QStringLiteral("maximal.zorcfg"));
    {
        zor::device::Config config;
        modeltest::fill_maximal(config);
        qvo::io::ConfFile(&config).save_as(QFile::encodeName(file).toStdString());
    }
    std::printf("start-up with %s (%.1f MB), %d runs, load average %.2f at the start\n",
                qPrintable(QFileInfo(file).fileName()), QFileInfo(file).size() / 1e6, runs, loadAverage());

    std::vector<Figure> figures;
    int written = 0;
    for (int r = 0; r < runs; ++r) {
        const QString home = QDir(dir.path()).filePath(QStringLiteral("home%1").arg(r));
        QDir().mkpath(home + QStringLiteral("/.config"));
        {
            QSettings settings(home + QStringLiteral("/.config/VELNORA/startup_bench.conf"), QSettings::IniFormat);
            settings.setValue(QStringLiteral("devices/VXI#0#5/configfile"), file);
        }
        const QDateTime stamp = QFileInfo(file).lastModified();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        if (!process.waitForFinished(600000)) {
            process.kill();
            process.waitForFinished();
        }
        bool found = false;
        double okRssMiB = 0, okHeapMiB = 0;
        for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.split('\t');
            if (f.size() == 3 && f[0] == "ok") {
                okRssMiB = f[1].toDouble() / 1024;
                okHeapMiB = f[2].toDouble() / 1024;
            }
            if (f.size() == 7 && f[0] == "run") {
                figures.push_back({f[1].toDouble(), f[2].toDouble(), f[3].toDouble() / 1024, f[4].toDouble() / 1024,
                                   f[5].toDouble() / 1024, f[6].toDouble() / 1024});
                found = true;
            }
        }
        if (!found) {
            std::fprintf(stderr, "startup_bench: run %d did not reach the main window\n", r + 1);
            return 1;
        }
        const bool rewritten = QFileInfo(file).lastModified() != stamp;
        written += rewritten ? 1 : 0;
        const Figure &g = figures.back();
        std::printf("  run %d: %.3f s wall, %.3f s CPU, %.0f MiB resident (peak %.0f MiB), heap %.0f MiB in use of "
                    "%.0f MiB held, file %s\n",
                    r + 1, g.wall, g.cpu, g.rssMiB, g.peakMiB, g.heapUsedMiB, g.heapHeldMiB,
                    rewritten ? "written again" : "left as it was");
        std::printf("         at OK: %.0f MiB resident, heap %.0f MiB in use\n", okRssMiB, okHeapMiB);
    }
    std::vector<double> wall, cpu, rss, peak, used, held;
    for (const Figure &g : figures) {
        wall.push_back(g.wall);
        cpu.push_back(g.cpu);
        rss.push_back(g.rssMiB);
        peak.push_back(g.peakMiB);
        used.push_back(g.heapUsedMiB);
        held.push_back(g.heapHeldMiB);
    }
    std::printf("OK to the main window quiet, min / median / max over %d runs (load average %.2f at the end)\n", runs,
                loadAverage());
    printSpread("wall", wall, "s  (goal < 2 s)");
    printSpread("CPU", cpu, "s");
    printSpread("resident when quiet", rss, "MiB");
    printSpread("resident at its peak", peak, "MiB");
    printSpread("heap in use when quiet", used, "MiB");
    printSpread("heap held when quiet", held, "MiB");
    std::printf("  file written again in %d of %d runs\n", written, runs);
    return 0;
}

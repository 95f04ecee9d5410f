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
// With --prolog, a moderate configuration the workbench writes (three
// terminals with all their tables, 20 messages of every format) is read
// behind 200 MB of what the reading must pass over: (a) a comment before the
// root, (b) one processing instruction of 200 MB before it and (b') as many
// bytes of short ones, (c) blank space before it and (c') between two of its
// sections, inside it, and (d) a document type whose internal subset holds a
// comment of 200 MB; first the configuration alone, for reference.  Each
// run goes from OK to the main window shown and quiet, or to the box that
// refuses the file, or is killed at the time limit and reported as a
// timeout.  Printed per run: wall and CPU seconds, resident memory at OK and
// the peak over it (at the kill, for a timeout), what came (the box's text
// where one came) and whether the configuration's values loaded: the
// terminals' and messages' counts are those written, and the configuration
// the workbench holds, written out, is byte for byte what it holds when
// started on the configuration alone (the start edits a few values itself
// and writes the file again, without the prolog, which is then written anew
// for the next run).  Then min/median/max per file and a table of medians,
// with the seconds each 100 MB added to the configuration alone's.  Goals:
// time in proportion to the bytes, peak over the resident size at OK under
// the file's size plus 64 MiB, the document type refused past its bound
// (about 64 KiB) with its line and reason.  The files are written one at a
// time into a temporary folder (each before its runs, removed after them),
// the free space checked first; ^C or a closed pipe removes them too.
//
//   startup_bench [--other] [runs]   (default 5; QT_QPA_PLATFORM as given,
//                                     else offscreen)
//   startup_bench --prolog [runs [limit]]   (default 3 runs, a time limit
//                                            of 120 s a run from OK)
#include "proc_cpu.h"
#include "proc_memory.h"

#include "config.h"
#include "config_builders.h"
#include "conffile.h"
#include "devicesession.h"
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
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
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

// Calls then with the main window once it shows and a pass over the event
// loop finds nothing left to do (the window's own 200 ms poll may still
// come), watched by watcher every millisecond; then stops watching.
void whenTheMainWindowIsQuiet(QTimer *watcher, std::function<void(QMainWindow *)> then)
{
    watcher->setInterval(1);
    QObject::connect(watcher, &QTimer::timeout, [watcher, then = std::move(then)] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *main = qobject_cast<QMainWindow *>(w);
            if (main == nullptr || !main->isVisible())
                continue;
            watcher->stop();
            QAbstractEventDispatcher *events = QAbstractEventDispatcher::instance();
            while (events->processEvents(QEventLoop::AllEvents)) {}
            then(main);
            return;
        }
    });
}

// The child's application, named as the bench is.
std::unique_ptr<QApplication> benchApplication()
{
    static int argc = 1;
    static char name[] = "startup_bench";
    static char *argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
}

// A child's clocks from the click on OK: the wall's and the process's CPU
// time.
struct SinceOk
{
    QElapsedTimer wall;
    double cpuAtOk = 0;

    void start()
    {
        cpuAtOk = zor::bench::processCpuSeconds();
        wall.start();
    }
    double seconds() const { return wall.nsecsElapsed() / 1e9; }
    double cpu() const { return zor::bench::processCpuSeconds() - cpuAtOk; }
};

// The child on a document of another kind: from OK to the refusal box.
int refusedChild()
{
    const std::unique_ptr<QApplication> application = benchApplication();
    SinceOk since;
    long rssAtOk = 0;
    zor::test::ModalAnswerer answerer;
    answerDeviceChoice(answerer, [&] {
        rssAtOk = zor::bench::procStatusKiB("VmRSS");
        resetPeak();
        since.start();
    });
    answerer.answerNextWith([&](QWidget *modal) {
        const double seconds = since.seconds();
        const double cpu = since.cpu();
        const auto *box = qobject_cast<QMessageBox *>(modal);
        std::printf("refused\t%.3f\t%.3f\t%ld\t%ld\t%s\n", seconds, cpu, rssAtOk, zor::bench::procStatusKiB("VmHWM"),
                    box != nullptr && box->text().contains(QStringLiteral("не является файлом конфигурации")) ? "yes"
                                                                                                              : "no");
        std::fflush(stdout);
        static_cast<QDialog *>(modal)->accept();
    });
    return runWorkbench(*application);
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
    const std::unique_ptr<QApplication> application = benchApplication();
    SinceOk since;
    zor::test::ModalAnswerer answerer;
    answerDeviceChoice(answerer, [&] {
        const struct mallinfo2 heap = mallinfo2();
        std::printf("ok\t%ld\t%zu\n", zor::bench::procStatusKiB("VmRSS"), (heap.uordblks + heap.hblkhd) / 1024);
        since.start();
    });

    // Once the main window shows and the event loop is quiet.
    QTimer watcher;
    whenTheMainWindowIsQuiet(&watcher, [&](QMainWindow *main) {
        const double seconds = since.seconds();
        const double cpu = since.cpu();
        // The heap's blocks in use, and what it holds from the system
        // (freed blocks it kept included).
        const struct mallinfo2 heap = mallinfo2();
        std::printf("run\t%.3f\t%.3f\t%ld\t%ld\t%zu\t%zu\n", seconds, cpu, zor::bench::procStatusKiB("VmRSS"),
                    zor::bench::procStatusKiB("VmHWM"), (heap.uordblks + heap.hblkhd) / 1024,
                    (heap.arena + heap.hblkhd) / 1024);
        std::fflush(stdout);
        main->close();
    });
    watcher.start();
    return runWorkbench(*application);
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

// The child of --prolog: from OK to the main window shown and quiet, or to
// the first box, whichever comes.  Prints at OK the resident size and the
// CPU time so far, so that the parent can tell a timed-out run's figures;
// once the main window is quiet, the configuration's counts, then writes the
// configuration as loaded to dump for the parent to compare.
int prologChild(const QString &dump)
{
    const std::unique_ptr<QApplication> application = benchApplication();
    SinceOk since;
    zor::test::ModalAnswerer answerer;
    answerDeviceChoice(answerer, [&] {
        const long rss = zor::bench::procStatusKiB("VmRSS");
        resetPeak();
        since.start();
        std::printf("ok\t%ld\t%.3f\n", rss, since.cpuAtOk);
        std::fflush(stdout);
    });
    answerer.answerNextWith([&](QWidget *modal) {
        const double seconds = since.seconds();
        const double cpu = since.cpu();
        const auto *box = qobject_cast<QMessageBox *>(modal);
        QString text = box != nullptr ? box->text() : QString::fromLatin1(modal->metaObject()->className());
        text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QStringLiteral(" / "));
        std::printf("box\t%.3f\t%.3f\t%ld\t%s\t%s\n", seconds, cpu, zor::bench::procStatusKiB("VmHWM"),
                    modal->windowTitle().toUtf8().constData(), text.toUtf8().constData());
        std::fflush(stdout);
        static_cast<QDialog *>(modal)->accept();
    });

    QTimer watcher;
    whenTheMainWindowIsQuiet(&watcher, [&](QMainWindow *main) {
        const double seconds = since.seconds();
        const double cpu = since.cpu();
        zor::device::Config *config = DeviceSession::instance().config();
        std::printf("shown\t%.3f\t%.3f\t%ld\t%zu\t%zu\n", seconds, cpu, zor::bench::procStatusKiB("VmHWM"),
                    config->rt.size(), config->bc.messages.size());
        std::fflush(stdout);
        // Through an object of its own, so that the session's file keeps
        // its name and is not written.
        bool written = true;
        try {
            qvo::io::ConfFile(config).save_as(QFile::encodeName(dump).toStdString());
        } catch (const std::exception &) {
            written = false;
        }
        std::printf("dumped\t%s\n", written ? "yes" : "no");
        std::fflush(stdout);
        main->close();
    });
    watcher.start();
    return runWorkbench(*application);
}

// What stands between the configuration's bytes and the reading.
enum class Prolog {
    None,
    Comment,
    OneInstruction,
    ShortInstructions,
    BlankBefore,
    BlankInside,
    DocumentType,
};

struct PrologCase
{
    Prolog prolog;
    const char *file;
    const char *label;
};

const PrologCase kPrologCases[] = {
    {Prolog::None, "alone.zorcfg", "the configuration alone"},
    {Prolog::Comment, "comment.zorcfg", "(a) a comment of 200 MB before the root"},
    {Prolog::OneInstruction, "instruction.zorcfg", "(b) one processing instruction of 200 MB before the root"},
    {Prolog::ShortInstructions, "instructions.zorcfg", "(b') 200 MB of short processing instructions before it"},
    {Prolog::BlankBefore, "blank.zorcfg", "(c) 200 MB of blank space before the root"},
    {Prolog::BlankInside, "blank_inside.zorcfg", "(c') 200 MB of blank space between two sections inside it"},
    {Prolog::DocumentType, "doctype.zorcfg", "(d) a document type, a comment of 200 MB in its subset"},
};

constexpr qint64 kPrologBytes = 200 * 1000 * 1000;

// Set by an interruption (^C, a closed pipe, a kill): the run under way is
// ended and its child killed, so that the temporary folder, with its file
// of 200 MB, is removed on the way out instead of being left in /tmp.
volatile std::sig_atomic_t prologStopped = 0;

void stopProlog(int)
{
    prologStopped = 1;
}

// Writes lead, then line repeated up to about bytes in all, then tail; piece by
// piece, so that the writer holds one piece at a time.
bool writeFiller(QFile &out, const QByteArray &lead, const QByteArray &line, qint64 bytes, const QByteArray &tail)
{
    if (out.write(lead) != lead.size())
        return false;
    const QByteArray piece = line.repeated(int(std::max<qint64>(1, (1 << 20) / line.size())));
    qint64 written = lead.size() + tail.size();
    while (written + piece.size() <= bytes) {
        if (prologStopped != 0 || out.write(piece) != piece.size())
            return false;
        written += piece.size();
    }
    for (; written + line.size() <= bytes; written += line.size())
        if (out.write(line) != line.size())
            return false;
    return out.write(tail) == tail.size();
}

// Writes the configuration's bytes behind (or, for the blank space inside,
// within) the case's 200 MB.
bool writePrologFile(const QString &file, Prolog prolog, const QByteArray &configuration)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Lines of text as a person writes them, no "--" or "?>" inside.
    const QByteArray words = "note: the module was retuned on the bench, see the log of the shift for the values\n";
    const QByteArray blank = QByteArray(70, ' ') + "\t\t\n";
    QByteArray rest = configuration;
    bool filled = true;
    switch (prolog) {
    case Prolog::None:
        break;
    case Prolog::Comment:
        filled = writeFiller(out, "<!--\n", words, kPrologBytes, "-->\n");
        break;
    case Prolog::OneInstruction:
        filled = writeFiller(out, "<?note\n", words, kPrologBytes, "?>\n");
        break;
    case Prolog::ShortInstructions:
        filled = writeFiller(out, QByteArray(), "<?note " + words.trimmed() + "?>\n", kPrologBytes, QByteArray());
        break;
    case Prolog::BlankBefore:
        filled = writeFiller(out, QByteArray(), blank, kPrologBytes, QByteArray());
        break;
    case Prolog::BlankInside: {
        // Between the common section and the next one.
        const QByteArray after = "</common>\n";
        const int at = configuration.indexOf(after);
        if (at < 0)
            return false;
        const QByteArray head = configuration.left(at + after.size());
        filled = out.write(head) == head.size() && writeFiller(out, QByteArray(), blank, kPrologBytes, QByteArray());
        rest = configuration.mid(at + after.size());
        break;
    }
    case Prolog::DocumentType:
        filled = writeFiller(out, "<!DOCTYPE ZOR_CONFIG [\n<!--\n", words, kPrologBytes, "-->\n]>\n");
        break;
    }
    return filled && out.write(rest) == rest.size() && out.flush();
}

// One size line of a process's status in KiB; -1 where it cannot be read.
long childStatusKiB(qint64 pid, const char *field)
{
    return zor::bench::statusFileKiB(QStringLiteral("/proc/%1/status").arg(pid), field);
}

// The CPU time a process has used, in seconds at the clock tick; -1 where
// it cannot be read.
double childCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

qint64 freeBytes(const QString &folder)
{
    struct statvfs fs;
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return -1;
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}

// The lines of after that differ from written's at the same place, as
// "<tag>old → new", where both have as many lines.
QStringList changedLines(const QByteArray &written, const QByteArray &after)
{
    const QList<QByteArray> a = written.split('\n'), b = after.split('\n');
    if (a.size() != b.size())
        return {QStringLiteral("%1 lines written, %2 as the workbench holds it").arg(a.size()).arg(b.size())};
    QStringList changed;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i] == b[i])
            continue;
        const int end = a[i].indexOf('>') + 1;
        changed << QString::fromUtf8(a[i].left(end) + a[i].mid(end).split('<').value(0) + " → "
                                     + b[i].mid(b[i].indexOf('>') + 1).split('<').value(0));
    }
    return changed;
}

struct PrologRun
{
    enum Outcome { Shown, Box, Timeout, Failed } outcome = Failed;
    double wall = 0, cpu = 0, rssAtOkMiB = 0, peakOverMiB = 0;
    QString title, text;
    std::size_t terminals = 0, messages = 0;
    bool same = false;
};

// Runs one child on file, killing it limitMs after OK (or after its start,
// where OK never comes).
PrologRun runPrologChild(const QTemporaryDir &dir, int run, const QString &file, qint64 limitMs)
{
    const QString dump = QDir(dir.path()).filePath(QStringLiteral("loaded.zorcfg"));
    QFile::remove(dump);
    QProcess process;
    process.setProcessEnvironment(childEnvironment(dir, run, file));
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--prolog-child"), dump});
    PrologRun result;
    QElapsedTimer life, sinceOk;
    life.start();
    QByteArray out;
    long okKiB = -1;
    double okCpu = 0;
    const auto takeOk = [&] {
        for (const QByteArray &line : out.split('\n')) {
            const QList<QByteArray> f = line.split('\t');
            if (f.size() == 3 && f[0] == "ok") {
                okKiB = f[1].toLong();
                okCpu = f[2].toDouble();
                return true;
            }
        }
        return false;
    };
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(20)) {
        if (prologStopped != 0) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        out += process.readAllStandardOutput();
        if (!sinceOk.isValid() && takeOk())
            sinceOk.start();
        const bool over = sinceOk.isValid() ? sinceOk.elapsed() > limitMs : life.elapsed() > limitMs + 60000;
        if (over && process.state() == QProcess::Running) {
            const qint64 pid = process.processId();
            result.outcome = PrologRun::Timeout;
            result.wall = sinceOk.isValid() ? sinceOk.nsecsElapsed() / 1e9 : 0;
            result.cpu = childCpuSeconds(pid) - okCpu;
            result.peakOverMiB = (childStatusKiB(pid, "VmHWM") - okKiB) / 1024.0;
            process.kill();
            process.waitForFinished();
            break;
        }
    }
    out += process.readAllStandardOutput();
    takeOk();
    result.rssAtOkMiB = okKiB / 1024.0;
    if (result.outcome == PrologRun::Timeout)
        return result;
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if ((f[0] == "box" && f.size() == 6) || (f[0] == "shown" && f.size() == 6)) {
            result.outcome = f[0] == "box" ? PrologRun::Box : PrologRun::Shown;
            result.wall = f[1].toDouble();
            result.cpu = f[2].toDouble();
            result.peakOverMiB = (f[3].toDouble() - okKiB) / 1024.0;
        }
        if (f[0] == "box" && f.size() == 6) {
            result.title = QString::fromUtf8(f[4]);
            result.text = QString::fromUtf8(f[5]).replace(file, QFileInfo(file).fileName());
        }
        if (f[0] == "shown" && f.size() == 6) {
            result.terminals = f[4].toULongLong();
            result.messages = f[5].toULongLong();
        }
    }
    return result;
}

void printSpreadIf(const char *what, const std::vector<double> &v, const char *unit)
{
    if (!v.empty())
        printSpread(what, v, unit);
}

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One line of the closing table.
struct PrologSummary
{
    const char *label;
    double megabytes, wall, cpu, peakOver, goalMiB;
    QString outcome;
};

int benchProlog(int runs, qint64 limitMs, const QTemporaryDir &dir)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        std::signal(signal, stopProlog);
    zor::device::Config config;
    modeltest::fill_rich(config);
    const QString alone = QDir(dir.path()).filePath(QStringLiteral("written.zorcfg"));
    qvo::io::ConfFile(&config).save_as(QFile::encodeName(alone).toStdString());
    QFile in(alone);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "startup_bench: cannot read %s\n", qPrintable(alone));
        return 1;
    }
    const QByteArray configuration = in.readAll();
    const std::size_t terminals = config.rt.size(), messages = config.bc.messages.size();

    // One file at a time stands in the folder, with the configuration
    // written back by a run and the locks beside it.
    const qint64 needed = kPrologBytes + 2 * configuration.size() + (64 << 20);
    const qint64 free = freeBytes(dir.path());
    if (free < needed) {
        std::fprintf(stderr, "startup_bench: not enough free space in %s: %.0f MB needed, %.0f MB free\n",
                     qPrintable(dir.path()), needed / 1e6, free / 1e6);
        return 1;
    }
    std::printf("start-up behind 200 MB of prolog: a configuration of %zu terminals and %zu messages (%lld bytes), "
                "%d runs a file, at most %.0f s a run from OK, %.1f GB free in %s, load average %.2f at the start\n",
                terminals, messages, qint64(configuration.size()), runs, limitMs / 1e3, free / 1e9,
                qPrintable(dir.path()), loadAverage());

    // The configuration as the workbench holds it once started on the file
    // alone: the start edits some values itself (and writes the file again),
    // so the values read behind a prolog are compared with these.
    QByteArray reference;
    std::vector<PrologSummary> table;
    for (const PrologCase &c : kPrologCases) {
        const QString file = QDir(dir.path()).filePath(QString::fromLatin1(c.file));
        if (freeBytes(dir.path()) < needed || !writePrologFile(file, c.prolog, configuration) || prologStopped != 0) {
            std::fprintf(stderr, "startup_bench: cannot write %s (%.0f MB free)\n", qPrintable(file),
                         freeBytes(dir.path()) / 1e6);
            QFile::remove(file);
            return 1;
        }
        const double megabytes = QFileInfo(file).size() / 1e6;
        const double goalMiB = QFileInfo(file).size() / 1048576.0 + 64;
        std::printf("%s: %s, %.1f MB\n", c.label, c.file, megabytes);
        std::fflush(stdout);
        std::vector<double> wall, cpu, rss, peak;
        int shown = 0, valued = 0, boxes = 0, timeouts = 0, failed = 0;
        QString firstBox;
        for (int r = 0; r < runs; ++r) {
            const QString stamp = stampOf(file);
            const PrologRun g = runPrologChild(dir, r, file, limitMs);
            if (prologStopped != 0) {
                QFile::remove(file);
                std::fprintf(stderr, "startup_bench: interrupted, the files removed\n");
                return 1;
            }
            const bool kept = stampOf(file) == stamp;
            if (g.outcome == PrologRun::Failed) {
                ++failed;
                std::printf("  run %d: ended with neither the main window nor a box\n", r + 1);
            } else {
                wall.push_back(g.wall);
                cpu.push_back(g.cpu);
                rss.push_back(g.rssAtOkMiB);
                peak.push_back(g.peakOverMiB);
            }
            QString what;
            if (g.outcome == PrologRun::Shown) {
                ++shown;
                QFile dumped(QDir(dir.path()).filePath(QStringLiteral("loaded.zorcfg")));
                const QByteArray loaded = dumped.open(QIODevice::ReadOnly) ? dumped.readAll() : QByteArray();
                if (c.prolog == Prolog::None && reference.isEmpty() && !loaded.isEmpty()) {
                    reference = loaded;
                    const QStringList changed = changedLines(configuration, loaded);
                    std::printf("  the start itself changes the configuration: %s\n",
                                changed.isEmpty() ? "not at all"
                                                  : changed.mid(0, 4).join(QStringLiteral(", ")).toUtf8().constData());
                }
                const bool same = !reference.isEmpty() && loaded == reference;
                const bool counted = g.terminals == terminals && g.messages == messages;
                valued += same && counted ? 1 : 0;
                what = QStringLiteral("loaded, %1 terminals and %2 messages, %3")
                           .arg(g.terminals)
                           .arg(g.messages)
                           .arg(same ? QStringLiteral("values as from the configuration alone")
                                     : QStringLiteral("VALUES DIFFER from the configuration alone's"));
            } else if (g.outcome == PrologRun::Box) {
                ++boxes;
                const QString start = g.text.left(200);
                if (firstBox.isEmpty())
                    firstBox = start;
                what = QStringLiteral("box \"%1\": %2%3")
                           .arg(g.title, start, g.text.size() > 200 ? QStringLiteral("…") : QString());
            } else if (g.outcome == PrologRun::Timeout) {
                ++timeouts;
                what = QStringLiteral("TIMEOUT, killed; CPU and peak as at the kill");
            }
            if (g.outcome != PrologRun::Failed)
                std::printf("  run %d: %.3f s wall, %.3f s CPU, %.0f MiB resident at OK, peak %.1f MiB over it, %s%s\n",
                            r + 1, g.wall, g.cpu, g.rssAtOkMiB, g.peakOverMiB, what.toUtf8().constData(),
                            kept ? "" : ", file CHANGED (written again for the next run)");
            std::fflush(stdout);
            if (!kept && (!writePrologFile(file, c.prolog, configuration) || prologStopped != 0)) {
                std::fprintf(stderr, "startup_bench: cannot write %s again\n", qPrintable(file));
                return 1;
            }
        }
        std::printf("  min / median / max over %d runs%s:\n", runs,
                    timeouts > 0 ? ", timed-out runs at their kill" : "");
        printSpreadIf("wall", wall, "s");
        printSpreadIf("CPU", cpu, "s");
        printSpreadIf("resident at OK", rss, "MiB");
        const QByteArray goal = QStringLiteral("MiB  (goal < %1 MiB)").arg(goalMiB, 0, 'f', 0).toUtf8();
        printSpreadIf("peak over resident at OK", peak, goal.constData());
        QString outcome;
        if (shown > 0)
            outcome += QStringLiteral("loaded %1/%2 (with the values %3/%2)").arg(shown).arg(runs).arg(valued);
        if (boxes > 0)
            outcome += QStringLiteral("%1refused %2/%3").arg(outcome.isEmpty() ? "" : ", ").arg(boxes).arg(runs);
        if (timeouts > 0)
            outcome += QStringLiteral("%1timeout %2/%3").arg(outcome.isEmpty() ? "" : ", ").arg(timeouts).arg(runs);
        if (failed > 0)
            outcome += QStringLiteral("%1no result %2/%3").arg(outcome.isEmpty() ? "" : ", ").arg(failed).arg(runs);
        std::printf("  %s%s%s\n", outcome.toUtf8().constData(),
                    firstBox.isEmpty() ? "" : "; the box: ", firstBox.left(120).toUtf8().constData());
        table.push_back({c.label, megabytes, median(wall), median(cpu), median(peak), goalMiB, outcome});
        QFile::remove(file);
        QFile::remove(file + QStringLiteral(".lock"));
    }
    std::printf("medians (load average %.2f at the end; s/100 MB: wall over the configuration alone's, for each "
                "100 MB; peak+: over the resident size at OK):\n",
                loadAverage());
    std::printf("  %-60s %7s %8s %8s %9s %10s %8s  %s\n", "file", "MB", "wall s", "CPU s", "s/100 MB", "peak+ MiB",
                "goal MiB", "outcome");
    const double aloneWall = table.front().wall;
    for (const PrologSummary &s : table) {
        const double added = s.megabytes - table.front().megabytes;
        std::printf("  %-60s %7.1f %8.3f %8.3f %9s %10.1f %8.0f  %s\n", s.label, s.megabytes, s.wall, s.cpu,
                    added > 1 ? qPrintable(QString::number((s.wall - aloneWall) / added * 100, 'f', 3)) : "-",
                    s.peakOver, s.goalMiB, s.outcome.toUtf8().constData());
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return child();
    if (argc > 1 && std::strcmp(argv[1], "--other-child") == 0)
        return refusedChild();
    if (argc > 2 && std::strcmp(argv[1], "--prolog-child") == 0)
        return prologChild(QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    const bool other = argc > 1 && std::strcmp(argv[1], "--other") == 0;
    const int at = other ? 2 : 1;
    const int runs = argc > at ? std::max(1, std::atoi(argv[at])) : 5;

    QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("startup-bench-XXXXXX")));
    if (argc > 1 && std::strcmp(argv[1], "--prolog") == 0) {
        const int prologRuns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
        const qint64 limitMs = argc > 3 ? std::max(1, std::atoi(argv[3])) * qint64(1000) : 120000;
        return benchProlog(prologRuns, limitMs, dir);
    }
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

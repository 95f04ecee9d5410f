// Figures of the trace viewer's walks over generated traces (the ten
// formats on both buses, a parity fault in every 97th message), each as a
// side-index recording and merged, through an offscreen Tracewin with its
// dialogs answered and its progress window shown:
//   - a search that finds nothing (goal < 2 s for 1M);
//   - a filter that lets about 1 % through, the faulty messages (< 2 s);
//   - the plain-text export (< 10 s; and < 1.5 s for 1M) and the web-page
//     export, each also as a ratio to a plain write of the same bytes into
//     a file of the same folder (what dd would do);
//   - the delay from a confirmed Cancel to the export's return;
//   - the process's peak resident size (VmHWM) after each size.
//
//   tracewin_walks_bench [folder] [millions ...]     (default: TMPDIR, 1 4)
//
// The traces and exports are written into the folder and removed after each
// size (the exports are kept, for comparing them, when the environment has
// TRACEWIN_WALKS_KEEP set).  Run one size per process to compare the peaks.
#include "proc_memory.h"
#include "modal_answerer.h"
#include "searchandfilterdialog.h"
#include "ten_formats.h"
#include "tracefile.h"
#include "tracewin.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

using Clock = std::chrono::steady_clock;
using namespace tenformats;
using zor::test::ModalAnswerer;

namespace {

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Processor time of the calling thread (the walks run in it): on a loaded
// machine it varies far less than the wall-clock time.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

bool record(const QString &path, quint64 messages, bool merge)
{
    TraceFile file;
    if (!file.create(path))
        return false;
    quint64 n = 0;
    while (n < messages) {
        if (!file.setBuffered(true))
            return false;
        for (int i = 0; i < 100000 && n < messages; ++i, ++n) {
            Run r = message(n);
            if (n % 97 == 0)
                r.words.back().word |= WordRecord::PAR_ERR | WordRecord::WORD_ERROR;
            if (!file.append(r.words.data(), quint32(r.words.size()), r.first, quint16(r.end - r.first), (n / 10) % 2))
                return false;
        }
        if (!file.setBuffered(false))
            return false;
    }
    return file.close(merge);
}

void answerFileDialog(ModalAnswerer &answerer, const QString &path)
{
    answerer.answerNextWith([path](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        dialog->setDirectory(QFileInfo(path).absolutePath());
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(path).fileName());
        static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
    });
}

// Seconds to write the bytes of `source` into a new file in 64 KiB pieces,
// from memory, closed: the floor under an export of the same bytes.
double plainWriteSeconds(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = in.readAll();
    QFile out(target);
    const Clock::time_point start = Clock::now();
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return 0;
    constexpr qint64 kPiece = 65536;
    for (qint64 at = 0; at < bytes.size(); at += kPiece)
        out.write(bytes.constData() + at, std::min(kPiece, bytes.size() - at));
    out.close();
    const double seconds = secondsSince(start);
    QFile::remove(target);
    return seconds;
}

void run(const QString &folder, quint64 messages, bool merge)
{
    const QString path = folder + QStringLiteral("/walks.zort");
    Clock::time_point t = Clock::now();
    if (!record(path, messages, merge)) {
        std::printf("cannot write %s\n", qPrintable(path));
        return;
    }
    std::printf("\n%llu messages, %s: recorded in %.1f s\n", (unsigned long long)messages,
                merge ? "merged" : "side index", secondsSince(t));

    TraceFile file;
    if (!file.open(path))
        return;
    Tracewin w(nullptr, nullptr);
    w.resize(900, 700);
    w.show();
    w.setTraceFile(&file);
    QApplication::processEvents();
    ModalAnswerer answerer;
    answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));

    // Search: nothing is on neither bus.
    double searchSeconds = 0;
    answerer.answerNextWith([&](QWidget *modal) {
        auto *dialog = qobject_cast<SearchAndFilterDialog *>(modal);
        MtFilter none;
        none.check_channel = true;
        none.chA = none.chB = false;
        dialog->setFilter(none);
        answerer.answerNext(QMessageBox::Ok);
        const Clock::time_point start = Clock::now();
        dialog->findChild<QPushButton *>(QStringLiteral("bNext"))->click();
        searchSeconds = secondsSince(start);
        dialog->reject();
    });
    w.search();
    std::printf("  search finding nothing   %7.2f s   (goal < 2 s for 1M)\n", searchSeconds);

    // Filter: the faulty messages, about 1 %.
    answerer.answerNextWith([](QWidget *modal) {
        auto *dialog = qobject_cast<SearchAndFilterDialog *>(modal);
        MtFilter faulty;
        faulty.enable_filter = true;
        faulty.errors_only = true;
        dialog->setFilter(faulty);
        dialog->accept();
    });
    // The dialog is answered within 10 ms; the walk starts when it returns.
    t = Clock::now();
    w.filter();
    const double filterSeconds = secondsSince(t);
    std::printf("  filter ~1 %%              %7.2f s   (goal < 2 s for 1M; includes the dialog's answer)\n",
                filterSeconds);

    for (const QString &ending : {QStringLiteral(".txt"), QStringLiteral(".html")}) {
        const QString target = folder + QStringLiteral("/walks-export") + ending;
        answerFileDialog(answerer, target);
        t = Clock::now();
        const double cpuStart = threadCpuSeconds();
        w.exportTrace();
        const double seconds = secondsSince(t), cpu = threadCpuSeconds() - cpuStart;
        const double plain = plainWriteSeconds(target, folder + QStringLiteral("/walks-plain-write"));
        std::printf("  %-24s %7.2f s   %s, %.0f MB, %.1f x a plain write of its bytes (%.3f s); %.2f s of processor\n",
                    ending == QLatin1String(".txt") ? "text export" : "web-page export", seconds,
                    ending == QLatin1String(".txt") ? "(goal < 1.5 s for 1M)" : "(no goal)",
                    QFileInfo(target).size() / 1e6, plain > 0 ? seconds / plain : 0.0, plain, cpu);
        if (qEnvironmentVariableIsEmpty("TRACEWIN_WALKS_KEEP"))
            QFile::remove(target);
        else
            QFile::rename(target, folder
                                      + QStringLiteral("/walks-export-%1-%2%3")
                                            .arg(messages)
                                            .arg(merge ? QStringLiteral("merged") : QStringLiteral("side"), ending));
    }

    // Cancel: pressed after a second of a text export, confirmed at once.
    {
        const QString target = folder + QStringLiteral("/walks-cancel.txt");
        answerFileDialog(answerer, target);
        Clock::time_point confirmed;
        QTimer::singleShot(1000, [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->inherits("zor::gui::ProgressWindow") && top->isVisible()) {
                    answerer.answerNextWith([&](QWidget *box) {
                        confirmed = Clock::now();
                        qobject_cast<QMessageBox *>(box)->button(QMessageBox::Yes)->click();
                    });
                    top->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
                }
            }
        });
        w.exportTrace();
        const Clock::time_point back = Clock::now();
        if (confirmed.time_since_epoch().count() != 0)
            std::printf("  cancel delay             %7.1f ms  (confirmed Yes to the export's return)\n",
                        std::chrono::duration<double, std::milli>(back - confirmed).count());
        else
            std::printf("  cancel delay: the export ended before the cancel\n");
        QFile::remove(target);
    }
    std::printf("  peak resident size       %7ld KiB\n", zor::bench::procStatusKiB("VmHWM"));
    file.close(false);
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".index"));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString folder = args.size() > 1 ? args.at(1) : QDir::tempPath();
    QList<quint64> sizes;
    for (int i = 2; i < args.size(); ++i)
        sizes << args.at(i).toULongLong() * 1000000;
    if (sizes.isEmpty())
        sizes = {1000000, 4000000};
    for (quint64 n : sizes) {
        run(folder, n, false);
        run(folder, n, true);
    }
    return 0;
}

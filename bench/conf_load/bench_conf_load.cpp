// The configuration's load (ConfFile::load, which the start and "Открыть ..."
// make) of files that cost the reading most: the fullest configuration the
// program makes (12.4 MB), a rich configuration behind 200 MB of comment, of
// processing instructions or of blank space, each in UTF-8, UTF-16 and
// windows-1251, and the refusals that end a load: a document type of 200 MB
// and a configuration cut short behind 200 MB of comment (and behind 1 MB,
// for scale).  Each run is a process of its own, timed around the load;
// printed per run: seconds, the peak resident memory over the resident size
// before the load (MiB), the bytes the process read (MiB) and the outcome;
// then min/median/max per file.  Given another build's binary of this bench
// (--against), its runs and this one's alternate, the other's first, each
// on the same file.  The files are written one at a time into a temporary
// folder and removed after their runs.
//
//   conf_load_bench [--against BINARY] [runs [megabytes]]   (3 runs, 200 MB)
//   conf_load_bench --child FILE                            (one load)
#include "proc_memory.h"

#include "config.h"
#include "config_builders.h"
#include "conffile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCodec>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using zor::device::Config;

// Bytes the process read so far (/proc/self/io); -1 where not told.
long long bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// One load: "seconds peak-MiB read-MiB outcome".
int child(const char *file)
{
    Config config;
    qvo::io::ConfFile conf(&config);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    const long before = zor::bench::procStatusKiB("VmRSS");
    const long long readBefore = bytesRead();
    QElapsedTimer timer;
    timer.start();
    std::string outcome = "loaded";
    try {
        conf.load(file);
    } catch (const std::exception &e) {
        const std::string text = e.what();
        const std::size_t line = text.find('\n');
        outcome = "refused: " + (line == std::string::npos ? text : text.substr(line + 1));
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double peak = (zor::bench::procStatusKiB("VmHWM") - before) / 1024.0;
    const double read = (bytesRead() - readBefore) / 1048576.0;
    std::printf("%.3f\t%.1f\t%.1f\t%s\n", seconds, peak, read, outcome.c_str());
    return 0;
}

struct Run
{
    double seconds = -1, peak = -1, read = -1;
    std::string outcome;
};

Run runChild(const QString &binary, const QString &file)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(binary, {QStringLiteral("--child"), file});
    Run run;
    if (!process.waitForFinished(600000))
        return run;
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split('\t');
    if (fields.size() < 4)
        return run;
    run.seconds = fields[0].toDouble();
    run.peak = fields[1].toDouble();
    run.read = fields[2].toDouble();
    run.outcome = fields[3].toStdString();
    return run;
}

// text in the encoding named (a byte-order mark before UTF-16's).
QByteArray encoded(const QByteArray &text, const char *encoding)
{
    if (std::strcmp(encoding, "UTF-8") == 0)
        return text;
    const QString unicode = QString::fromUtf8(text);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return QTextCodec::codecForName(encoding)->fromUnicode(unicode.constData(), unicode.size(), &state);
}

struct Case
{
    std::string name;
    const char *encoding;
    QByteArray before, line, after;
    // The configuration cut short at half its length.
    bool cut = false;
    // Megabytes of lines; -1: those given on the command line.
    int megabytes = -1;
};

// Writes the case's file: before, the line repeated to megabytes, after,
// then the configuration, all in the case's encoding.
bool writeFile(const QString &path, const Case &c, qint64 bytes, const QByteArray &configuration)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool wide = std::strncmp(c.encoding, "UTF-16", 6) == 0;
    const QByteArray declaration = std::strcmp(c.encoding, "windows-1251") == 0
                                       ? QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n")
                                       : QByteArray();
    QByteArray head = wide ? QByteArray("\xFF\xFE") : QByteArray();
    head += encoded(declaration + c.before, c.encoding);
    if (file.write(head) != head.size())
        return false;
    const QByteArray mebibyte = c.line.isEmpty() ? QByteArray()
                                                 : encoded(c.line, c.encoding).repeated(int(1048576 / c.line.size()));
    for (qint64 written = 0; written < bytes && !mebibyte.isEmpty(); written += mebibyte.size())
        if (file.write(mebibyte) != mebibyte.size())
            return false;
    const QByteArray text = c.cut ? configuration.left(configuration.size() / 2) : configuration;
    const QByteArray tail = encoded(c.after + text, c.encoding);
    return file.write(tail) == tail.size() && file.flush();
}

void summary(const char *who, std::vector<Run> runs)
{
    if (runs.empty())
        return;
    auto figure = [&](double Run::*field, const char *format) {
        std::vector<double> v;
        for (const Run &r : runs)
            v.push_back(r.*field);
        std::sort(v.begin(), v.end());
        std::printf(format, v.front(), v[v.size() / 2], v.back());
    };
    std::printf("  %-4s ", who);
    figure(&Run::seconds, "%.3f/%.3f/%.3f s  ");
    figure(&Run::peak, "peak %.1f/%.1f/%.1f MiB  ");
    figure(&Run::read, "read %.1f/%.1f/%.1f MiB  ");
    std::printf("%s\n", runs.front().outcome.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--child") == 0)
        return child(argv[2]);
    QCoreApplication app(argc, argv);
    QString against;
    int at = 1;
    if (argc > 2 && std::strcmp(argv[1], "--against") == 0) {
        against = QString::fromLocal8Bit(argv[2]);
        at = 3;
    }
    const int runs = argc > at ? std::max(1, std::atoi(argv[at])) : 3;
    const qint64 megabytes = argc > at + 1 ? std::max(1, std::atoi(argv[at + 1])) : 200;

    QByteArray rich;
    QByteArray maximal;
    QTemporaryDir dir;
    {
        const std::string path = dir.filePath(QStringLiteral("c.zorcfg")).toStdString();
        Config config;
        modeltest::fill_rich(config);
        qvo::io::ConfFile(&config).save_as(path);
        QFile file(QString::fromStdString(path));
        file.open(QIODevice::ReadOnly);
        rich = file.readAll();
        Config full;
        modeltest::fill_maximal(full);
        qvo::io::ConfFile(&full).save_as(path);
        file.close();
        file.open(QIODevice::ReadOnly);
        maximal = file.readAll();
    }
    const QByteArray comment = QByteArray(79, 'c') + '\n';
    const QByteArray note = QByteArray(79, 'p') + '\n';
    const QByteArray blank = QByteArray(79, ' ') + '\n';
    std::vector<Case> cases = {{"the fullest configuration", "UTF-8", "", "", "", false, 0}};
    for (const char *encoding : {"UTF-8", "UTF-16LE", "windows-1251"}) {
        const std::string e = encoding;
        cases.push_back({"behind a comment, " + e, encoding, "<!--", comment, "-->\n"});
        cases.push_back({"behind an instruction, " + e, encoding, "<?note ", note, "?>\n"});
        cases.push_back({"behind blank space, " + e, encoding, "", blank, ""});
    }
    cases.push_back({"a document type holding a comment", "UTF-8", "<!DOCTYPE ZOR_CONFIG [<!--", comment, "-->]>\n"});
    cases.push_back({"cut short behind a comment", "UTF-8", "<!--", comment, "-->\n", true});
    cases.push_back({"cut short behind a comment of 1 MB", "UTF-8", "<!--", comment, "-->\n", true, 1});
    cases.push_back({"a document type of 1 MB", "UTF-8", "<!DOCTYPE ZOR_CONFIG [<!--", comment, "-->]>\n", false, 1});

    const QString self = QCoreApplication::applicationFilePath();
    const QString file = dir.filePath(QStringLiteral("load.zorcfg"));
    std::printf("%d runs a file%s; figures min/median/max\n", runs,
                against.isEmpty() ? "" : ", old and new alternating");
    for (const Case &c : cases) {
        const qint64 mb = c.megabytes >= 0 ? c.megabytes : megabytes;
        const QByteArray &configuration = c.megabytes == 0 ? maximal : rich;
        if (!writeFile(file, c, mb * 1000000, configuration)) {
            std::printf("%s: the file could not be written\n", c.name.c_str());
            continue;
        }
        std::printf("%s (%lld MB of filler, %lld bytes)\n", c.name.c_str(), mb, QFile(file).size());
        std::vector<Run> old, now;
        for (int r = 0; r < runs; ++r) {
            if (!against.isEmpty())
                old.push_back(runChild(against, file));
            now.push_back(runChild(self, file));
        }
        summary("old", old);
        summary("new", now);
        std::fflush(stdout);
        QFile::remove(file);
    }
    return 0;
}

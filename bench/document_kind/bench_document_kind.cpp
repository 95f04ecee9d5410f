// The decision whether a file is a configuration (document_kind) over 200 MB
// of blank space, of a comment and of a processing instruction before a
// small configuration, against a plain read of the same file in the
// decision's 64 KiB pieces: the decision should cost about what reading the
// bytes does.  And the tag scan over the text of the fullest configuration
// the program makes (12.4 MB): refusing only (oversized_tag), and giving
// what the reading's reader takes, as every load runs it.  Several repetitions each, with their minimum, median and maximum.

#include "config.h"
#include "config_builders.h"
#include "conffile.h"
#include "documentkind.h"
#include "tagscan.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using zor::device::Config;

constexpr qint64 kFiller = 200 * 1024 * 1024;
constexpr qint64 kPiece = 64 * 1024;

// What comes before the configuration.
struct Filler
{
    const char *name;
    QByteArray before, line, after;
};

const Filler kFillers[] = {
    {"blank space", "", QByteArray(79, ' ') + "\n", ""},
    {"a comment", "<!--", QByteArray(79, 'c') + "\n", "-->\n"},
    {"a processing instruction", "<?note ", QByteArray(79, 'p') + "\n", "?>\n"},
};

// The files, made once: each filler of 200 MB before the default
// configuration's text.
class Files
{
public:
    static Files &get()
    {
        static Files files;
        return files;
    }
    QString path(int k) const { return paths_[std::size_t(k)]; }
    bool ok() const { return ok_; }

private:
    Files()
    {
        const QString plain = dir_.filePath(QStringLiteral("plain.zorcfg"));
        Config config;
        qvo::io::ConfFile(&config).save_as(plain.toStdString());
        QFile in(plain);
        ok_ = in.open(QIODevice::ReadOnly);
        const QByteArray text = in.readAll();
        int k = 0;
        for (const Filler &f : kFillers) {
            const QString path = dir_.filePath(QStringLiteral("filler%1.zorcfg").arg(k++));
            QFile out(path);
            ok_ = ok_ && out.open(QIODevice::WriteOnly) && out.write(f.before) == f.before.size();
            const QByteArray piece = f.line.repeated(int(kPiece * 16 / f.line.size()));
            for (qint64 written = 0; ok_ && written < kFiller; written += piece.size())
                ok_ = out.write(piece) == piece.size();
            ok_ = ok_ && out.write(f.after) == f.after.size() && out.write(text) == text.size();
            paths_.push_back(path);
        }
    }

    QTemporaryDir dir_;
    std::vector<QString> paths_;
    bool ok_ = false;
};

void BM_DocumentKind(benchmark::State &state)
{
    const Files &files = Files::get();
    const int k = int(state.range(0));
    Config config;
    const qvo::io::IMetaobject &metaobject = *config.metaobject();
    for (auto _ : state) {
        QFile file(files.path(k));
        if (!files.ok() || !file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot make or open the file");
            return;
        }
        // Fed the file's pieces as the whole reading feeds it.
        qvo::io::DocumentKindScan scan(metaobject);
        std::optional<qvo::io::DocumentKind> kind;
        QByteArray piece(int(kPiece), Qt::Uninitialized);
        for (qint64 n; !kind && (n = file.read(piece.data(), kPiece)) > 0;)
            kind = scan.take(piece.constData(), n);
        if ((kind ? *kind : scan.end()) != qvo::io::DocumentKind::Of) {
            state.SkipWithError("not taken for a configuration");
            return;
        }
    }
    state.SetLabel(kFillers[k].name);
}

void BM_ReadInPieces(benchmark::State &state)
{
    const Files &files = Files::get();
    const int k = int(state.range(0));
    QByteArray piece(int(kPiece), Qt::Uninitialized);
    for (auto _ : state) {
        QFile file(files.path(k));
        if (!files.ok() || !file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot make or open the file");
            return;
        }
        qint64 total = 0;
        for (qint64 n; (n = file.read(piece.data(), kPiece)) > 0;)
            total += n;
        benchmark::DoNotOptimize(total);
    }
    state.SetLabel(kFillers[k].name);
}

// The fullest configuration as the workbench saves it; empty where it
// cannot be written or read back.
QByteArray maximal_configuration()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("max.zorcfg"));
    {
        Config config;
        modeltest::fill_maximal(config);
        qvo::io::ConfFile(&config).save_as(path.toStdString());
    }
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

void BM_TagScanMaximal(benchmark::State &state)
{
    const QByteArray bytes = maximal_configuration();
    if (bytes.isEmpty()) {
        state.SkipWithError("cannot write or read the file");
        return;
    }
    qint64 start_tags = 0;
    for (auto _ : state) {
        if (qvo::io::oversized_tag(bytes, &start_tags).line != 0) {
            state.SkipWithError("refused");
            return;
        }
    }
    state.counters["file_bytes"] = double(bytes.size());
    state.counters["start_tags"] = double(start_tags);
}

// The same scan giving what the reading's reader takes, as every load runs
// it over the file's pieces.
void BM_ReadingScanMaximal(benchmark::State &state)
{
    const QByteArray bytes = maximal_configuration();
    if (bytes.isEmpty()) {
        state.SkipWithError("cannot write or read the file");
        return;
    }
    QByteArray kept;
    for (auto _ : state) {
        qvo::io::TagScan scan(qvo::io::TagScan::Gives::ReadingDocument);
        kept.clear();
        for (qint64 at = 0; at < bytes.size(); at += kPiece)
            scan.feed(bytes.constData() + at, std::min(kPiece, bytes.size() - at), &kept);
        if (scan.finish(&kept).line != 0 || scan.lost()) {
            state.SkipWithError("refused");
            return;
        }
    }
    state.counters["file_bytes"] = double(bytes.size());
    state.counters["kept_bytes"] = double(kept.size());
}

double minimum(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

double maximum(const std::vector<double> &v)
{
    return *std::max_element(v.begin(), v.end());
}

void statistics(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", minimum)
        ->ComputeStatistics("max", maximum);
}

} // namespace

// The tag scan first: run after the 600 MB of files were written, it takes
// nearly twice as long, at the base as here.
BENCHMARK(BM_TagScanMaximal)->Apply(statistics);
BENCHMARK(BM_ReadingScanMaximal)->Apply(statistics);
BENCHMARK(BM_DocumentKind)->DenseRange(0, 2)->Apply(statistics);
BENCHMARK(BM_ReadInPieces)->DenseRange(0, 2)->Apply(statistics);

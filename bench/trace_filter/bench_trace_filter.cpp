// Trace filter figures: FilterContext::evaluate over every message of a
// trace of 1M messages in the ten formats (all switches off, all on; merged
// file and side-index file), the filtering walk with 2 neighbours, and 1M
// FilteredTrace appends followed by 100,000 random reads.
//
//   trace_filter_bench [folder]     (default: the temporary folder)
//
// Needs about 100 MB free in the folder.  Reads run from the page cache:
// they measure the code, not the disk.
#include "filtercontext.h"
#include "filteredtrace.h"
#include "filterwalk.h"
#include "mtfilter.h"
#include "tracefile.h"
#include "ten_formats.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

namespace {

using namespace tenformats;

using Clock = std::chrono::steady_clock;

// The labels printed by views spell out 1M, so they have to change together with this value.
constexpr quint64 kMessages = 1000000;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Writes the generated messages in bursts of 2000, 500 bursts in all. Message n depends on n
// alone, so the merged and the side-index file hold the same trace and differ only in how they are
// closed.
bool record(const QString &path, bool merge)
{
    TraceFile file;
    if (!file.create(path))
        return false;
    quint64 n = 0;
    while (n < kMessages) {
        if (!file.setBuffered(true))
            return false;
        for (int i = 0; i < 2000 && n < kMessages; ++i, ++n) {
            const Run r = message(n);
            // The last argument repeats the bus rule of message(), so the index agrees with the
            // bus bit in the word stamps: messages 10 to 19 are on bus B, 20 to 29 on bus A. The
            // length is in ticks; the longest format takes six words and two gaps of 40, 560
            // ticks, well within 16 bits.
            if (!file.append(r.words.data(), quint32(r.words.size()), r.first, quint16(r.end - r.first), (n / 10) % 2))
                return false;
        }
        if (!file.setBuffered(false))
            return false;
    }
    return file.close(merge);
}

MtFilter allOn()
{
    MtFilter f;
    f.errors_only = f.check_channel = f.check_format = f.check_command_word = f.check_status_bits = true;
    return f;
}

// Runs the same open file through three filters, one row each. The pass count in the row shows
// what each filter let through, and keeps the results of evaluate in use.
void evaluateAll(const QString &path, const char *kind)
{
    TraceFile file;
    if (!file.open(path)) {
        std::printf("evaluate: cannot open %s\n", qPrintable(path));
        return;
    }
    const MtFilter off;
    const MtFilter on = allOn();
    // With errors_only off every message goes through all four other tests.
    MtFilter fourOn = allOn();
    fourOn.errors_only = false;
    // The pairs hold pointers, so the three filters must outlive the loop.
    for (const auto &[name, filter] : {std::pair<const char *, const MtFilter *>{"all switches off", &off},
                                       {"all switches on", &on},
                                       {"all on but errors", &fourOn}}) {
        const auto start = Clock::now();
        // A new context for each filter keeps anything it holds from carrying over to the next
        // row. Its construction is inside the timed part.
        FilterContext context(&file, filter);
        quint64 passed = 0;
        const quint64 count = file.messageCount();
        for (quint64 n = 0; n < count; ++n)
            passed += context.evaluate(n) ? 1 : 0;
        const double s = secondsSince(start);
        std::printf("evaluate %-11s %-17s %7.3f s  %6.0f ns/message  (%llu of %llu pass)\n", kind, name, s,
                    s * 1e9 / double(count), static_cast<unsigned long long>(passed),
                    static_cast<unsigned long long>(count));
    }
}

// For comparison: the three reads of a message straight through TraceFile,
// each a seek and a read of the file, without decoding.
void readEachMessage(const QString &path, const char *kind)
{
    TraceFile file;
    // Returns without a word, as main has already run evaluateAll on the same path, which reports
    // a file that does not open.
    if (!file.open(path))
        return;
    const auto start = Clock::now();
    const quint64 count = file.messageCount();
    WordRecord words[TraceIndexRecord::MAX_WORDS];
    quint64 failed = 0;
    for (quint64 n = 0; n < count; ++n) {
        TraceIndexRecord r, before;
        // Message 0 has none before it and skips the third read, so the whole pass makes 2,999,999
        // reads. A failure is counted and the loop goes on.
        const bool ok = file.readIndex(&r, 1, n) && file.readWords(words, r.word_count, r.offset)
                        && (n == 0 || file.readIndex(&before, 1, n - 1));
        failed += ok ? 0 : 1;
    }
    const double s = secondsSince(start);
    std::printf("3 reads a message, %-11s %7.3f s  (no read ahead, no decoding)%s\n", kind, s,
                failed ? "  (FAILED)" : "");
}

void walk(const QString &path)
{
    TraceFile file;
    if (!file.open(path))
        return;
    MtFilter filter;
    filter.enable_filter = true;
    filter.check_format = true;
    // All formats are cleared first, so the one set next is the only one accepted.
    std::fill(std::begin(filter.accept_formats), std::end(filter.accept_formats), false);
    filter.accept_formats[1] = true; // every tenth message, and 2 on each side
    // Matches lie ten apart and each brings at most four neighbours, so the groups of five never
    // overlap and the view comes to about half the trace.
    filter.additional = 2;
    const auto start = Clock::now();
    const FilterWalkResult r = filterTrace(&file, filter, [](quint64) { return true; });
    const double s = secondsSince(start);
    // The view may be null, and then counts as 0 messages.
    std::printf("walk, 2 neighbours     %7.3f s  view of %llu messages%s\n", s,
                static_cast<unsigned long long>(r.view ? r.view->count() : 0),
                r.status == FilterWalkResult::Status::Finished ? "" : "  (FAILED)");
}

// Stores n * 3 at position n, so the right answer for any position can be computed without a
// second table: position 5 must give 15. Wrong answers and failed appends both end in the FAILED
// mark.
void views()
{
    FilteredTrace view;
    if (!view.isOpen()) {
        std::printf("view: no temporary file\n");
        return;
    }
    auto start = Clock::now();
    bool ok = true;
    for (quint64 n = 0; n < kMessages; ++n)
        ok = view.append(n * 3) && ok;
    const double appendS = secondsSince(start);

    std::mt19937_64 random(7);
    // Both bounds are included, hence the - 1: the last valid position is 999,999.
    std::uniform_int_distribution<quint64> pick(0, kMessages - 1);
    quint64 wrong = 0;
    start = Clock::now();
    for (int i = 0; i < 100000; ++i) {
        const quint64 p = pick(random);
        wrong += view.messageAt(p) != p * 3 ? 1 : 0;
    }
    const double readS = secondsSince(start);
    // The factor 10 turns seconds for 100,000 reads into microseconds for one (1e6 / 100,000):
    // 0.05 s is 0.50 us each. It depends on the loop count above.
    std::printf("view: 1M appends %7.3f s; 100,000 random messageAt %7.3f s  (%.2f us each)%s\n", appendS, readS,
                readS * 10.0, ok && wrong == 0 ? "" : "  (FAILED)");
}

} // namespace

int main(int argc, char **argv)
{
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    // Deleted with both traces when dir goes out of scope, on the early returns too.
    QTemporaryDir dir(folder + QStringLiteral("/trace_filter_bench.XXXXXX"));
    if (!dir.isValid()) {
        std::printf("cannot make a folder in %s\n", qPrintable(folder));
        return 1;
    }
    const QString merged = dir.filePath(QStringLiteral("merged.zort"));
    const QString side = dir.filePath(QStringLiteral("side.zort"));
    auto start = Clock::now();
    // The merged trace is written first, and if that fails the second is not tried. The time
    // printed below covers both, the merge included.
    if (!record(merged, true) || !record(side, false)) {
        std::printf("cannot write the traces in %s\n", qPrintable(dir.path()));
        return 1;
    }
    std::printf("two traces of %llu messages written in %.1f s\n", static_cast<unsigned long long>(kMessages),
                secondsSince(start));
    evaluateAll(merged, "merged");
    evaluateAll(side, "side index");
    readEachMessage(merged, "merged");
    readEachMessage(side, "side index");
    // The walk is timed on the merged file only; views needs neither trace and uses a temporary
    // file of its own.
    walk(merged);
    views();
    return 0;
}
